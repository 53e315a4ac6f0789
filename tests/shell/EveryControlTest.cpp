// The guard over every page: on each page and dialog that the tour shows, every
// visible, enabled control is clicked through the window at its centre, as a
// user would. A control fails when something else owns the point, when the
// click does nothing where it should act, or when one click runs its action
// twice (the same frame sent twice, two routes popped or pushed, the same layer
// opened twice). A click that opens a layer (a dialog, a menu, a popup) makes
// a new state whose own controls are walked the same way; each trial starts
// from a fresh window, so nothing one click opened is left for the next.

#include "datalogging/screens/ScreensFixture.h"

#include "art/ArtController.h"
#include "datalogging/screens/SetupModal.h"
#include "protocol/CommonFunctions.h"
#include "sensing/SensingController.h"
#include "settings/files/PrintFacility.h"
#include "shell/widgets/A11y.h"
#include "support/MenuChecks.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QImage>
#include <QScrollBar>
#include <QTabBar>

#include <iostream>

namespace brenlow::test {
namespace {

class CancelledPrint : public PrintFacility {
public:
    Outcome layoutPdf(const QString &, const Layout &) override { return Outcome::Cancelled; }
};

// A page of the tour: its route and the state its picture shows.
struct Page {
    const char *name;
    const char *route;
    std::function<void()> prepare = {};
};

// Controls whose click rightly shows nothing at the walk's starting state, each
// with its reason (object name, or class name when it has none).
const QHash<QString, const char *> &quietControls()
{
    static const QHash<QString, const char *> quiet = {
    };
    return quiet;
}

// Known faults that another change mends; each names its fault.
const QHash<QString, const char *> &knownFaults()
{
    static const QHash<QString, const char *> known = {
    };
    return known;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool isControl(QWidget *w)
{
    if (qobject_cast<QScrollBar *>(w))
        return false;
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<A11yFocusable *>(w) || qobject_cast<QComboBox *>(w) ||
        qobject_cast<QAbstractSlider *>(w) || qobject_cast<QTabBar *>(w))
        return true;
    for (const char *kind : {"ChartPlot", "ArtCanvas", "ComposerGrid"})
        if (w->inherits(kind))
            return true;
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// The direct child of the window that holds w: its layer (a page, a dialog, a
// popup's layer).
QWidget *layerOf(QWidget *w)
{
    QWidget *top = w->window();
    while (w && w->parentWidget() && w->parentWidget() != top)
        w = w->parentWidget();
    return w;
}

struct Layers {
    QList<QWidget *> widgets;
    QStringList kinds; // class and geometry, to tell the same layer twice
};

Layers openLayers(QWidget *window)
{
    Layers layers;
    auto add = [&](QWidget *w) {
        layers.widgets.append(w);
        const QRect g = w->geometry();
        layers.kinds.append(QStringLiteral("%1 %2,%3 %4x%5")
                                .arg(QString::fromLatin1(w->metaObject()->className()))
                                .arg(g.x())
                                .arg(g.y())
                                .arg(g.width())
                                .arg(g.height()));
    };
    for (QObject *child : window->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow() && w->isVisible())
            add(w);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible())
            add(w);
    return layers;
}

QByteArray pixels(const Layers &layers, QWidget *window)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QImage image = window->grab().toImage();
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    for (QWidget *w : layers.widgets)
        if (w->isWindow()) {
            const QImage popup = w->grab().toImage();
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(popup.constBits()), popup.sizeInBytes()));
        }
    return hash.result();
}

class EveryControl : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        Registry::put<PrintFacility>(std::make_unique<CancelledPrint>());
        baseData();
        samples(12);
    }

    // The window shows the page, then each click of the path has opened its layer.
    QWidget *reach(const Page &page, const QList<int> &path)
    {
        root.reset();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        startShell();
        if (page.prepare)
            page.prepare();
        if (QLatin1String(page.route) != QLatin1String("/"))
            shell->router().push(QString::fromLatin1(page.route));
        settle();
        for (int index : path) {
            const QList<QWidget *> found = controls();
            if (index >= found.size())
                return nullptr;
            click(found[index]);
            settle();
        }
        return root.get();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scheduler->advance(50);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The controls a pointer can reach now, in the topmost layer, or in the
    // open menu when one is open.
    QList<QWidget *> controls() const
    {
        QWidget *window = root.get();
        QList<QWidget *> found;
        QList<QWidget *> candidates;
        if (QWidget *popup = QApplication::activePopupWidget())
            window = popup;
        candidates = window->findChildren<QWidget *>();
        for (QWidget *w : candidates) {
            if (!w->isVisible() || !w->isEnabled() || w->width() < 4 || w->height() < 4 || !isControl(w))
                continue;
            bool nested = false;
            for (QWidget *up = w->parentWidget(); up && up != window; up = up->parentWidget())
                if (isControl(up))
                    nested = true;
            if (nested || !w->visibleRegion().contains(centreOf(w)))
                continue;
            // Under another layer (a dialog over the page): out of reach by design.
            QWidget *hit = widgetAt(w, centreOf(w));
            if (!hit || (hit != w && !w->isAncestorOf(hit) && layerOf(hit) != layerOf(w)))
                continue;
            found.append(w);
        }
        return found;
    }

    struct Snapshot {
        int depth = 0;
        QWidget *top = nullptr;
        Layers layers;
        qsizetype written = 0;
        QByteArray pixels;
    };
    Snapshot snapshot() const
    {
        Snapshot s;
        s.depth = shell->router().depth();
        s.top = shell->router().top();
        s.layers = openLayers(root.get());
        s.written = usb.written.size();
        s.pixels = pixels(s.layers, root.get());
        return s;
    }

    // Walks one state of a page; new layers that a click opens are walked
    // next, to the given depth.
    void walk(const Page &page, const QList<int> &path, int depthLeft)
    {
        if (!reach(page, path))
            return;
        const QList<QWidget *> first = controls();
        QStringList names;
        for (QWidget *w : first)
            names << nameOf(w);
        for (int i = 0; i < names.size(); ++i) {
            const QString where = QStringLiteral("%1/%2").arg(QString::fromLatin1(page.name), state(path));
            if (!reach(page, path))
                return;
            const QList<QWidget *> now = controls();
            if (i >= now.size() || nameOf(now[i]) != names[i]) {
                ADD_FAILURE() << where.toStdString() << ": the controls differ between two visits at "
                              << names[i].toStdString();
                continue;
            }
            QWidget *control = now[i];
            const QString id = nameOf(control);
            ++tried;
            const QString fault = trial(control);
            if (fault.isEmpty()) {
                const Snapshot after = snapshot();
                if (depthLeft > 0 && after.layers.widgets.size() > before.layers.widgets.size())
                    pending.append({&page, path + QList<int>{i}, depthLeft - 1});
                continue;
            }
            if (knownFaults().contains(id)) {
                ++known;
                std::cout << "known fault " << where.toStdString() << " " << id.toStdString() << ": "
                          << fault.toStdString() << " (" << knownFaults().value(id) << ")\n";
                continue;
            }
            ++faulty;
            ADD_FAILURE() << where.toStdString() << " " << id.toStdString() << ": " << fault.toStdString();
        }
    }

    static QString state(const QList<int> &path)
    {
        QStringList parts;
        for (int i : path)
            parts << QString::number(i);
        return parts.join(QLatin1Char('.'));
    }

    // Clicks the control once; the fault found, or empty.
    QString trial(QWidget *control)
    {
        QPointer<QWidget> guard(control);
        const QString id = nameOf(control);
        if (!assertHitOwner(control)) {
            QWidget *hit = widgetAt(control, centreOf(control));
            return QStringLiteral("covered by %1").arg(hit ? nameOf(hit) : QStringLiteral("nothing"));
        }
        // The pointer rests on the control and it holds the focus before the
        // first picture, so hover and focus marks alone are no effect.
        moveTo(control, centreOf(control));
        if (control->focusPolicy() & Qt::ClickFocus)
            control->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        before = snapshot();
        const QStringList writtenBefore = usb.written;
        click(control);
        settle();
        const Snapshot after = snapshot();

        const QStringList sent = usb.written.mid(writtenBefore.size());
        for (qsizetype k = 1; k < sent.size(); ++k)
            if (sent[k] == sent[k - 1])
                return QStringLiteral("one click sent %1 twice").arg(sent[k]);
        if (std::abs(after.depth - before.depth) > 1)
            return QStringLiteral("one click moved the routes by %1").arg(after.depth - before.depth);
        QStringList opened = after.layers.kinds;
        for (const QString &kind : before.layers.kinds)
            opened.removeOne(kind);
        for (qsizetype k = 1; k < opened.size(); ++k)
            if (opened.indexOf(opened[k]) < k)
                return QStringLiteral("one click opened %1 twice").arg(opened[k]);
        if (auto *combo = qobject_cast<QComboBox *>(guard.data()); combo && combo->view()->isVisible())
            expectMenuFitsWindow(combo);
        const bool acted = after.depth != before.depth || after.top != before.top || !opened.isEmpty() ||
                           after.layers.kinds != before.layers.kinds || after.written != before.written ||
                           after.pixels != before.pixels;
        if (!acted && !quietControls().contains(id))
            return QStringLiteral("the click has no effect");
        return {};
    }

    struct Pending {
        const Page *page;
        QList<int> path;
        int depthLeft;
    };
    QList<Pending> pending;
    Snapshot before;
    int tried = 0;
    int faulty = 0;
    int known = 0;
};

TEST_F(EveryControl, EveryControlOfEveryPageAnswersOneClickOnce)
{
    auto *sensing = &SensingController::to();
    const std::vector<Page> pages = {
        {"home", "/"},
        {"science", "/ScienceNavigationView"},
        {"engineering", "/EngineeringNavigationView"},
        {"art-section", "/ArtNavigationView"},
        {"sensing-gauges", "/Sensing", [sensing] { sensing->setActiveDisplay("Gauges"); }},
        {"sensing-bars", "/Sensing", [sensing] { sensing->setActiveDisplay("Bars"); }},
        {"sensing-pictographs", "/Sensing", [sensing] { sensing->setActiveDisplay("Pictographs"); }},
        {"datalogging", "/DataLoggingView"},
        {"control", "/Control"},
        {"coding", "/CodingView"},
        {"art", "/Art"},
        {"composer", "/ComposerView"},
    };
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        pending = {{&page, {}, 1}};
        while (!pending.isEmpty()) {
            const Pending next = pending.takeFirst();
            walk(*next.page, next.path, next.depthLeft);
        }
    }
    std::cout << "controls tried: " << tried << ", faulty: " << faulty << ", known faults: " << known << "\n";
    RecordProperty("controls_tried", tried);
    RecordProperty("controls_faulty", faulty);
    EXPECT_GT(tried, 150);
}

// The recording set-up's rate list at the smallest window: inside it, and its
// last rate reached with the wheel and chosen with a click.
TEST_F(EveryControl, TheSetUpRateListReachesItsLastRateAtTheSmallestWindow)
{
    device->setOnlineRate(CommonFunctions::getRate("02"));
    device->setOnlineSamples(100);
    startShell();
    auto *page = qobject_cast<DataLoggingPage *>(shell->router().push(QStringLiteral("/DataLoggingView")));
    ASSERT_TRUE(page);
    settle();
    dataLogging->setShowSetupModal(true);
    settle();
    auto *dialog = qobject_cast<SetupModal *>(page->setupDialog());
    ASSERT_TRUE(dialog);
    QComboBox *rate = dialog->box()->rateDropdown();
    ASSERT_TRUE(assertHitOwner(rate));
    click(rate);
    ASSERT_TRUE(rate->view()->isVisible());
    expectMenuFitsWindow(rate);
    QAbstractItemView *view = rate->view();
    const int last = rate->count() - 1;
    const auto lastShown = [&] {
        return view->viewport()->rect().contains(view->visualRect(view->model()->index(last, 0)));
    };
    for (int turn = 0; turn < 30 && !lastShown(); ++turn)
        wheel(view->viewport(), centreOf(view->viewport()), -120);
    ASSERT_TRUE(lastShown());
    const QString chosen = rate->itemText(last);
    click(view->viewport(), view->visualRect(view->model()->index(last, 0)).center());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(rate->currentText(), chosen);
}

} // namespace
} // namespace brenlow::test
