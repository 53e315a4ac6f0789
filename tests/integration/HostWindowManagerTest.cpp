// The real velmora under a real window manager (openbox) on a virtual X server
// of its own, the size of a school laptop's or a projector's screen, with a
// desktop panel along its bottom edge that reserves its strip. Only a window
// manager draws a frame and a title bar, so only here can the test see whether
// the window, frame included, stays inside the screen's available area. The
// test reads the window's place as the X server holds it, from outside the
// process.

#include "HostOnXServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGenerousMs = brenlow::test::kHostGenerousMs;
// A desktop panel along the screen's bottom edge.
constexpr int kPanelHeight = 32;

std::string describe(const QRect &r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

using Child = brenlow::test::HostChild;

// A client of the virtual X server: reads the windows' places and properties
// the window manager set, and plays the desktop's panel and a user's
// window-manager actions.
class XClient {
public:
    explicit XClient(const QByteArray &display) : m_connection(xcb_connect(display.constData(), nullptr))
    {
        if (connected())
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XClient() { xcb_disconnect(m_connection); }
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool connected() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // A property of 32-bit items (cardinals, atoms, windows); empty when absent.
    std::vector<uint32_t> items(xcb_window_t window, const char *name)
    {
        auto *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_ANY, 0, 1024), nullptr);
        std::vector<uint32_t> out;
        if (reply && reply->format == 32) {
            const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            out.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return out;
    }

    QByteArray text(xcb_window_t window, const char *name)
    {
        auto *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_ANY, 0, 1024), nullptr);
        QByteArray out;
        if (reply && reply->format == 8)
            out = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                             xcb_get_property_value_length(reply));
        std::free(reply);
        return out;
    }

    // The client area's rectangle on the screen; null when the window is gone.
    QRect clientRect(xcb_window_t window)
    {
        auto *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        auto *origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QRect out;
        if (geometry && origin)
            out = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(origin);
        return out;
    }

    // The desktop's panel: a dock window along the bottom edge that reserves
    // its strip of the screen.
    void addPanel(QSize screen)
    {
        const xcb_window_t panel = xcb_generate_id(m_connection);
        const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, panel, m_root, 0, int16_t(screen.height() - kPanelHeight),
                          uint16_t(screen.width()), kPanelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                          XCB_CW_BACK_PIXEL, &s->black_pixel);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &dock);
        const uint32_t strut[12] = {0, 0, 0, kPanelHeight, 0, 0, 0, 0, 0, 0, 0, uint32_t(screen.width() - 1)};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                            strut);
        xcb_map_window(m_connection, panel);
        xcb_flush(m_connection);
    }

    // Asks the window manager to take the window out of its maximised state,
    // as its title bar's button does.
    void restore(xcb_window_t window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_WM_STATE");
        message.data.data32[0] = 0; // remove
        message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        message.data.data32[3] = 2; // asked for by the user
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

    // Until `done` holds or the time is up, looking again at every event of
    // the server's and at least every 50 ms.
    bool waitUntil(const std::function<bool()> &done, int ms)
    {
        QDeadlineTimer deadline(ms);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_connection);
        while (!done()) {
            if (deadline.hasExpired() || !connected())
                return false;
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<qint64>(50, deadline.remainingTime())));
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                std::free(event);
        }
        return true;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// The window's place as the X server and the window manager hold it.
struct Placed {
    QRect client, frame;
    QSize minimum;
    bool framed = false, maximised = false;
    QByteArray title;

    std::string describe() const
    {
        return "frame " + ::describe(frame) + ", client " + ::describe(client) + ", minimum " +
               std::to_string(minimum.width()) + "x" + std::to_string(minimum.height()) +
               (maximised ? ", maximised" : "") + (framed ? "" : ", not framed");
    }
};

struct ScreenCase {
    QSize size;
};

void PrintTo(const ScreenCase &c, std::ostream *os) { *os << c.size.width() << "x" << c.size.height(); }

class HostUnderWindowManager : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override
    {
        m_openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (m_openbox.isEmpty())
            GTEST_SKIP() << "no window manager (openbox) installed";
        ASSERT_TRUE(m_home.isValid());
    }

    // The X server of the case's size, its display's name once it accepts clients.
    QByteArray startServer(QSize size) { return brenlow::test::startXServer(*m_server.process, size); }

    QProcessEnvironment environment(const QByteArray &display) const
    {
        return brenlow::test::hostEnvironment(display, m_home);
    }

    // Reads velmora's standard error until it holds `text` or the process ends.
    bool waitForOutput(const QByteArray &text)
    {
        return brenlow::test::readErrorUntil(*m_velmora.process, m_output, text);
    }

    // velmora's window among the window manager's clients (none yet: 0).
    xcb_window_t velmoraWindow(XClient &x)
    {
        const auto pid = uint32_t(m_velmora.process->processId());
        for (const uint32_t window : x.items(x.root(), "_NET_CLIENT_LIST")) {
            const auto windowPid = x.items(window, "_NET_WM_PID");
            if (!windowPid.empty() && windowPid.front() == pid)
                return window;
        }
        return 0;
    }

    static Placed placed(XClient &x, xcb_window_t window)
    {
        Placed out;
        out.client = x.clientRect(window);
        out.frame = out.client;
        const auto extents = x.items(window, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
        if (extents.size() == 4) {
            out.framed = true;
            out.frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        }
        const auto hints = x.items(window, "WM_NORMAL_HINTS"); // flags, x, y, w, h, min w, min h, ...
        constexpr uint32_t kMinimumGiven = 1 << 4;
        if (hints.size() >= 7 && (hints[0] & kMinimumGiven))
            out.minimum = QSize(int(hints[5]), int(hints[6]));
        const auto state = x.items(window, "_NET_WM_STATE");
        const auto has = [&](const char *name) {
            return std::find(state.begin(), state.end(), x.atom(name)) != state.end();
        };
        out.maximised = has("_NET_WM_STATE_MAXIMIZED_HORZ") && has("_NET_WM_STATE_MAXIMIZED_VERT");
        out.title = x.text(window, "_NET_WM_NAME");
        return out;
    }

    static QRect workArea(XClient &x)
    {
        const auto area = x.items(x.root(), "_NET_WORKAREA");
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
    }

    QTemporaryDir m_home;
    QString m_openbox;
    Child m_server, m_windowManager, m_velmora;
    QByteArray m_output;
};

// Opened maximised as the application opens it, the window (frame and title
// bar included) lies inside the screen's available area, and its minimum
// leaves room for the frame there, so the page's bottom bar stays on the
// screen; restored by the window manager, the window keeps to the area too.
TEST_P(HostUnderWindowManager, TheFramedWindowStaysInsideTheAvailableArea)
{
    const QSize screen = GetParam().size;
    const QByteArray display = startServer(screen);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start: " << m_server.process->readAllStandardError().constData();
    XClient x(display);
    ASSERT_TRUE(x.connected());
    ASSERT_TRUE(QDir(m_home.path()).mkdir("runtime"));
    QFile::setPermissions(m_home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);

    // The desktop's panel is there before the window manager, which takes it
    // over at its start and reserves its strip.
    x.addPanel(screen);
    m_windowManager.process->setProcessEnvironment(environment(display));
    m_windowManager.process->start(m_openbox, {});
    const QRect area(0, 0, screen.width(), screen.height() - kPanelHeight);
    ASSERT_TRUE(x.waitUntil(
        [&] { return !x.items(x.root(), "_NET_SUPPORTING_WM_CHECK").empty() && workArea(x) == area; }, kGenerousMs))
        << "openbox did not start, or the panel's strip is not reserved: work area " << describe(workArea(x)) << "\n"
        << m_windowManager.process->readAllStandardError().constData();

    m_velmora.process->setProcessEnvironment(environment(display));
    m_velmora.process->start(BRENLOW_VELMORA_PATH, {});
    ASSERT_TRUE(waitForOutput("first frame painted")) << m_output.constData();
    xcb_window_t window = 0;
    // The application's window-ready step maximises the window and titles it
    // with the version last.
    ASSERT_TRUE(x.waitUntil(
        [&] {
            window = velmoraWindow(x);
            const Placed now = window ? placed(x, window) : Placed{};
            return now.framed && now.maximised && now.title.startsWith("Brenlow (");
        },
        kGenerousMs))
        << "the window did not open framed and maximised: " << (window ? placed(x, window).describe() : "no window")
        << " titled " << (window ? placed(x, window).title.constData() : "") << "\n"
        << m_output.constData();

    // The frame inside the area, and room there for the minimum with its frame.
    const auto fits = [&](const Placed &now) {
        const QSize framedMinimum = now.minimum + (now.frame.size() - now.client.size());
        return area.contains(now.frame) && !now.minimum.isEmpty() && framedMinimum.width() <= area.width() &&
               framedMinimum.height() <= area.height();
    };
    // The window is fitted once the window manager has framed it: a short
    // wait for that, not for a fixed time.
    constexpr int kFittedMs = 15000;
    EXPECT_TRUE(x.waitUntil([&] { return fits(placed(x, window)); }, kFittedMs))
        << "maximised: " << placed(x, window).describe() << ", available area " << describe(area);
    const Placed maximised = placed(x, window);
    EXPECT_EQ(maximised.frame, area) << "the maximised window does not take the whole area";

    x.restore(window);
    ASSERT_TRUE(x.waitUntil([&] { return !placed(x, window).maximised; }, kGenerousMs));
    EXPECT_TRUE(x.waitUntil([&] { return fits(placed(x, window)); }, kFittedMs))
        << "restored: " << placed(x, window).describe() << ", available area " << describe(area);

    ::kill(pid_t(m_velmora.process->processId()), SIGTERM);
    EXPECT_TRUE(m_velmora.process->waitForFinished(kGenerousMs));
}

// A school laptop's screens and a projector's.
INSTANTIATE_TEST_SUITE_P(SchoolScreens, HostUnderWindowManager,
                         ::testing::Values(ScreenCase{{1366, 768}}, ScreenCase{{1280, 720}}, ScreenCase{{1100, 700}}),
                         [](const auto &info) {
                             return std::to_string(info.param.size.width()) + "x" +
                                    std::to_string(info.param.size.height());
                         });

} // namespace
