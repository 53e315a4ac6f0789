// The real velmora on a virtual X server of its own, on the coding page with
// the block editor up, when the X server goes away under it (a logout, a
// dropped remote session): the window system's plugin ends the process from
// inside the event loop, and the process must end there cleanly, without a
// crash in what is left of the application.

#include "HostOnXServer.h"
#include "support/ProcessTree.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kGenerousMs = brenlow::test::kHostGenerousMs;
constexpr QSize kScreen(1400, 760);

// velmora's top-level window on a server without a window manager: a child of
// the root window that carries the process's id.
QRect velmoraWindow(const QByteArray &display, qint64 pid)
{
    xcb_connection_t *x = xcb_connect(display.constData(), nullptr);
    QRect found;
    if (xcb_connection_has_error(x) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        auto *atomReply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, 11, "_NET_WM_PID"), nullptr);
        auto *tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (atomReply && tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && found.isNull(); ++i) {
                auto *property = xcb_get_property_reply(
                    x, xcb_get_property(x, 0, children[i], atomReply->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
                const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                                  *static_cast<const uint32_t *>(xcb_get_property_value(property)) == uint32_t(pid);
                std::free(property);
                auto *attributes =
                    xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr);
                const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                auto *geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr);
                if (ours && shown && geometry)
                    found = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
                std::free(geometry);
            }
        }
        std::free(tree);
        std::free(atomReply);
    }
    xcb_disconnect(x);
    return found;
}

class VelmoraLosingItsDisplay : public ::testing::Test {
protected:
    void startVelmora(const QByteArray &display)
    {
        auto env = brenlow::test::hostEnvironment(display, m_home);
        // The block editor's web engine cannot start its sandbox as root.
        if (::getuid() == 0)
            env.insert("QTWEBENGINE_CHROMIUM_FLAGS", env.value("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
        QDir(m_home.path()).mkdir("runtime");
        QFile::setPermissions(m_home.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_velmora.process->setProcessEnvironment(env);
        m_velmora.process->start(BRENLOW_VELMORA_PATH, {});
    }

    // A real click of the X server at a place of the window, given as shares
    // of its width and height (the landing and section pages scale with it).
    static void clickAt(const QByteArray &display, const QRect &window, double x, double y)
    {
        QProcess xdotool;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display));
        xdotool.setProcessEnvironment(env);
        const QPoint at(window.x() + int(window.width() * x), window.y() + int(window.height() * y));
        xdotool.start(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                                   "click", "1"});
        ASSERT_TRUE(xdotool.waitForFinished(kGenerousMs));
        EXPECT_EQ(xdotool.exitCode(), 0);
    }

    // Waits for the condition, reading velmora's standard error meanwhile (a
    // full pipe would stop it).
    bool waitUntil(const std::function<bool()> &condition)
    {
        QDeadlineTimer deadline(kGenerousMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            m_velmora.process->waitForReadyRead(50);
            m_output += m_velmora.process->readAllStandardError();
        }
        return true;
    }

    QTemporaryDir m_home;
    brenlow::test::HostChild m_server, m_velmora;
    QByteArray m_output;
};

TEST_F(VelmoraLosingItsDisplay, OnTheCodingPageEndsWithoutACrash)
{
    ASSERT_TRUE(m_home.isValid());
    const QByteArray display = brenlow::test::startXServer(*m_server.process, kScreen);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start: " << m_server.process->readAllStandardError().constData();
    startVelmora(display);
    ASSERT_TRUE(brenlow::test::readErrorUntil(*m_velmora.process, m_output, "first frame painted"))
        << m_output.constData();
    QRect window;
    ASSERT_TRUE(waitUntil([&] { return !(window = velmoraWindow(display, m_velmora.process->processId())).isNull(); }));

    // Engineering on the landing page, then Coding on its section page.
    clickAt(display, window, 0.5, 0.53);
    clickAt(display, window, 0.764, 0.53);
    const auto onCodingPage = [&] {
        // The page starts its block editor's process beside it.
        bool editor = false, engine = false;
        for (qint64 pid : brenlow::test::processTree(m_velmora.process->processId())) {
            editor = editor || brenlow::test::commandLine(pid).contains("velmora-blocks");
            engine = engine || brenlow::test::commandLine(pid).contains("QtWebEngineProcess");
        }
#if BRENLOW_BLOCK_EDITOR_RUNS
        // Its web engine running.
        return editor && engine;
#else
        // The web engine does not run under the sanitizers: the editor's start
        // (or its end) is enough.
        return editor || m_output.contains("the block editor's process");
#endif
    };
    // A click that lands while the section page still slides in opens nothing: the user clicks again.
    for (int attempt = 0; attempt < 3 && !onCodingPage(); ++attempt) {
        if (!waitUntil(onCodingPage))
            clickAt(display, window, 0.764, 0.53);
    }
    ASSERT_TRUE(onCodingPage()) << "the coding page did not open\n" << m_output.constData();

    // The X server goes.
    const qint64 pid = m_velmora.process->processId();
    m_server.process->terminate();
    ASSERT_TRUE(m_server.process->waitForFinished(kGenerousMs));
    ASSERT_TRUE(m_velmora.process->waitForFinished(kGenerousMs)) << "velmora goes on without its display";
    m_output += m_velmora.process->readAllStandardError();
    EXPECT_EQ(m_velmora.process->exitStatus(), QProcess::NormalExit)
        << "ended by a signal: " << m_velmora.process->exitCode() << "\n" << m_output.constData();
    // velmora's own sanitizer reports (the editor's process, which shares the
    // output, is not run under the sanitizers: its reports are not velmora's).
    const QByteArray own = "==" + QByteArray::number(pid) + "==";
    EXPECT_FALSE(m_output.contains(own)) << m_output.constData();
}

} // namespace
