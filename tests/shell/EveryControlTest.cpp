// The guard over every page: on each page and dialog that the tour shows, every
// visible, enabled control is clicked through the window at its centre, as a
// user would. A control fails when something else owns the point, when the
// click does nothing where it should act, or when one click runs its action
// twice (the same frame sent twice, two routes popped or pushed, the same layer
// opened twice). A click that opens a layer (a dialog, a menu, a popup) makes
// a new state whose own controls are walked the same way; each trial starts
// from a fresh window, so nothing one click opened is left for the next.
//
// The wheel walk goes over the same pages and layers: a wheel notch over a
// value control (a drop-down, a spin box, a slider) that no click has focused
// leaves its value alone and scrolls the page or dialog that holds it. A
// closed drop-down does so whatever has the keyboard: after Escape closed its
// list, after a choice by click, and focused without ever being opened.

#include "datalogging/screens/ScreensFixture.h"

#include "art/ArtController.h"
#include "control/screens/ControlRowParts.h"
#include "control/screens/IfWidget.h"
#include "core/Navigation.h"
#include "datalogging/screens/Dropdown.h"
#include "datalogging/screens/SetupModal.h"
#include "protocol/CommonFunctions.h"
#include "sensing/SensingController.h"
#include "settings/Translations.h"
#include "settings/files/PrintFacility.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/A11y.h"
#include "support/MenuChecks.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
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
// with its reason (object name, or class name when it has none; a page's name
// and a slash before it when only that page's state makes the click quiet).
const QHash<QString, const char *> &quietControls()
{
    static const QHash<QString, const char *> quiet = {
        {"HeaderUsbButton", "no serial port in the test: the link finds no device to open"},
        {"ConfigurationCelsius", "already the chosen unit"},
        {"ConfigurationCentimetre", "already the chosen unit"},
        {"DialogStyleRadialGauge", "already the card's style"},
        {"DialogStyleLinearGauge", "already the card's style"},
        {"DialogStyleCircleColorGauge", "already the card's style"},
        {"DialogSensor54", "already the card's sensor"},
        {"DialogSensor30", "already the card's sensor"},
        {"GaugeCount4", "already four gauges"},
        {"ThenDelete", "the only row stays: its rule is emptied, and it was empty"},
        {"IfDelete", "the only row stays: its condition is emptied, and it was empty"},
        {"ComposerVolumeSlider", "the click lands on the current value"},
        {"FilesShareSave", "the file dialog is cancelled in the test"},
        {"ArtChooseSound", "the file dialog is cancelled in the test"},
        {"ComposerClear", "the melody is empty"},
        {"ArtClear", "the frame is empty"},
        {"ArtUndo", "nothing to undo"},
        {"ArtRedo", "nothing to redo"},
        {"ArtTool_edit", "already the chosen tool"},
        {"ArtPaletteColor0", "already the chosen colour"},
        {"ArtLayer1", "already the active layer"},
        {"ArtStripForward", "one frame: nothing to page to"},
        {"ArtVolumeSlider", "the click lands on the current value"},
        {"ArtFrameRateSlider", "the click lands on the current value"},
        {"Down", "the average's window starts at its smallest"},
        {"LegendName30", "already the active series"},
        {"NoteAddImage", "the file dialog is cancelled in the test"},
        {"datalogging/SplinePlot", "neither markers nor notes are on: a tap places nothing"},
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

bool isControl(QWidget *w)
{
    if (qobject_cast<QScrollBar *>(w))
        return false;
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<A11yFocusable *>(w) || qobject_cast<QComboBox *>(w) ||
        qobject_cast<QAbstractSlider *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTabBar *>(w))
        return true;
    for (const char *kind : {"brenlow::ChartPlot", "brenlow::ArtCanvas", "brenlow::ComposerGrid"})
        if (w->inherits(kind))
            return true;
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// A control that holds a value the wheel could turn.
bool isValueControl(const QWidget *w)
{
    return !qobject_cast<const QScrollBar *>(w) &&
           (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
            qobject_cast<const QAbstractSlider *>(w));
}

QString valueOf(const QWidget *w)
{
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return QStringLiteral("%1 \"%2\"").arg(combo->currentIndex()).arg(combo->currentText());
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->text();
    if (auto *slider = qobject_cast<const QAbstractSlider *>(w))
        return QString::number(slider->value());
    return {};
}

// The scroll area whose contents hold w (not a list inside the control).
QAbstractScrollArea *scrollAreaOf(QWidget *w)
{
    for (QWidget *up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up); area && area->viewport()->isAncestorOf(w))
            return area;
    return nullptr;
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

// A dialog, a modal or a popup that a page shows over itself.
bool isDialog(const QWidget *w)
{
    const QString kind = QString::fromLatin1(w->metaObject()->className()) + w->objectName();
    return kind.contains(QLatin1String("Dialog")) || kind.contains(QLatin1String("Modal")) ||
           kind.contains(QLatin1String("Popup"));
}

bool inDialog(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (isDialog(w))
            return true;
    return false;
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

// Each picture is drawn into one kept image (a new window-sized picture before
// and after every click cost the sanitizers' allocator a mapping each) and
// summed with Qt's hash, several times faster than a cryptographic one.
QByteArray pixels(const Layers &layers, QWidget *window)
{
    QByteArray sums;
    static QImage canvas;
    const auto add = [&sums](QWidget *w) {
        const QSize size = w->size() * w->devicePixelRatio();
        if (canvas.size() != size)
            canvas = QImage(size, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(w->devicePixelRatio());
        canvas.fill(Qt::transparent);
        w->render(&canvas);
        const size_t sum = qHashBits(canvas.constBits(), size_t(canvas.sizeInBytes()));
        sums.append(reinterpret_cast<const char *>(&sum), sizeof sum);
    };
    add(window);
    for (QWidget *w : layers.widgets)
        if (w->isWindow())
            add(w);
    return sums;
}

class EveryControl : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        Registry::put<PrintFacility>(std::make_unique<CancelledPrint>());
        // The coding page's block editor without a browser.
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        baseData();
        samples(kSamples);
        // A rate and a count: the set-up's choices are sent to the device.
        device->setOnlineRate(CommonFunctions::getRate("02"));
        device->setOnlineSamples(100);
    }

    // The pages of the tour, each with the state its picture shows.
    std::vector<Page> tourPages()
    {
        auto *sensing = &SensingController::to();
        return {
            {"home", "/"},
            {"science", "/ScienceNavigationView"},
            {"engineering", "/EngineeringNavigationView"},
            {"art-section", "/ArtNavigationView"},
            {"sensing-gauges", "/Sensing", [sensing] {
                 sensing->setActiveDisplay("Gauges");
                 sensing->setNumbersOfGaugesToDisplay(4);
             }},
            {"sensing-bars", "/Sensing", [sensing] { sensing->setActiveDisplay("Bars"); }},
            {"sensing-pictographs", "/Sensing", [sensing] { sensing->setActiveDisplay("Pictographs"); }},
            {"datalogging", "/DataLoggingView"},
            // A click on the plot places a marker, or a note.
            {"datalogging-markers", "/DataLoggingView", [this] { dataLogging->setMarkActive(true); }},
            {"datalogging-notes", "/DataLoggingView", [this] { dataLogging->setNoteActive(true); }},
            {"datalogging-bars", "/DataLoggingView", [this] { dataLogging->setActiveFunction(QStringLiteral("Bars")); }},
            {"datalogging-bar-notes", "/DataLoggingView", [this] {
                 dataLogging->setActiveFunction(QStringLiteral("Bars"));
                 dataLogging->setBarNoteActive(true);
             }},
            {"datalogging-table", "/DataLoggingView", [this] { dataLogging->setActiveFunction(QStringLiteral("Table")); }},
            {"control", "/Control"},
            {"coding", "/CodingView"},
            {"art", "/Art"},
            {"composer", "/ComposerView"},
        };
    }

    // The window shows the page, then each click of the path has opened its
    // layer. What the last trial opened is closed first: menus, dialogs,
    // routes, and the layers that popups put over the window.
    QWidget *reach(const Page &page, const QList<int> &path)
    {
        if (!root) {
            startShell();
            settle();
            for (QObject *child : root->children())
                baseline.append(child);
        }
        // Escape closes dialogs and menus, as a user would.
        for (int i = 0; i < 3 && (shell->router().depth() > 1 || QApplication::activePopupWidget()); ++i)
            pressKey(root.get(), Qt::Key_Escape);
        for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i) {
            QApplication::activePopupWidget()->close();
            QCoreApplication::processEvents();
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != root.get() && w->isVisible())
                w->hide();
        for (int i = 0; i < 10 && shell->router().depth() > 1; ++i)
            shell->router().pop();
        settle();
        for (QObject *child : root->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow() && !baseline.contains(child))
                delete w;
        settle();
        resetDataLogging();
        if (page.prepare)
            page.prepare();
        if (QLatin1String(page.route) != QLatin1String("/"))
            shell->router().push(QString::fromLatin1(page.route));
        settle();
        scope.clear();
        for (int index : path) {
            const QList<QWidget *> found = controls();
            if (index >= found.size())
                return nullptr;
            const QList<QWidget *> before = everything();
            click(found[index]);
            settle();
            // The state's controls are those of what the click opened.
            scope.clear();
            for (QWidget *w : everything())
                if (!before.contains(w) && (!w->parentWidget() || before.contains(w->parentWidget())))
                    scope.append(w);
        }
        return root.get();
    }

    // The data-logging state lives in its controllers and outlives the page:
    // a dialog left open would cover the page's controls when it is pushed
    // again, and a recording started by an earlier trial clears the samples
    // that the plot's clicks act on.
    void resetDataLogging()
    {
        // Record's start from an earlier trial, which nothing answers here, is
        // over: while a start is awaited Record and Set-up rightly send nothing.
        device->startBelief().linkEnded();
        dataLogging->withdrawMsg(translate(QStringLiteral("Device_did_not_start")));
        dataLogging->resetAllModals();
        dataLogging->setMarkActive(false);
        dataLogging->setNoteActive(false);
        dataLogging->setBarNoteActive(false);
        dataLogging->setMarkBarActive(false);
        dataLogging->resetBarNoteAnnotations();
        dataLogging->setActiveFunction(QStringLiteral("Line"));
        dataLogging->setSmoothSize(3);
        dataLogging->resetMarkAnnotations();
        dataLogging->resetNoteAnnotations();
        if (dataLogging->splitLineActive())
            dataLogging->setSplitLineActive();
        if (device->onlineData().size() != kSamples) {
            device->resetOnlineData();
            samples(kSamples);
        }
    }
    static constexpr int kSamples = 12;

    // Half a second of virtual time: long enough for a tap that waits to
    // tell itself from a pinch, short of a message bar's time-out.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            scheduler->advance(50);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Every widget of the window and of the other shown windows.
    QList<QWidget *> everything() const
    {
        QList<QWidget *> all = root->findChildren<QWidget *>();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != root.get() && top->isVisible()) {
                all.append(top);
                all.append(top->findChildren<QWidget *>());
            }
        return all;
    }

    // The controls a pointer can reach now: those of what the state's last
    // click opened, or of the page.
    QList<QWidget *> controls() const
    {
        QList<QWidget *> candidates;
        for (QWidget *w : scope) {
            candidates.append(w);
            candidates.append(w->findChildren<QWidget *>());
        }
        if (scope.isEmpty())
            candidates = root->findChildren<QWidget *>();
        QList<QWidget *> found;
        for (QWidget *w : candidates) {
            QWidget *window = w->window();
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
            if (!hit || (hit != w && !w->isAncestorOf(hit) && (layerOf(hit) != layerOf(w) || inDialog(hit))))
                continue;
            found.append(w);
        }
        return found;
    }

    struct Snapshot {
        int depth = 0;
        QWidget *top = nullptr;
        QString route;
        Layers layers;
        qsizetype widgets = 0; // shown widgets, to see a dialog open inside a page
        QStringList dialogs;   // the dialogs shown inside pages
        qsizetype written = 0;
        QByteArray pixels;
    };
    Snapshot snapshot() const
    {
        Snapshot s;
        s.depth = shell->router().depth();
        s.top = shell->router().top();
        s.route = Registry::get<Navigation>().currentRoute();
        s.layers = openLayers(root.get());
        for (QWidget *w : everything()) {
            s.widgets += w->isVisible() && inDialog(w) ? 1 : 0;
            if (w->isVisible() && isDialog(w))
                s.dialogs.append(nameOf(w));
        }
        s.written = usb.written.size();
        // The wheel walk clicks only to find the layers.
        if (!wheelWalk)
            s.pixels = pixels(s.layers, root.get());
        return s;
    }

    // Walks one state of a page; new layers that a click opens are walked
    // next, to the given depth.
    void walk(const Page &page, const QList<int> &path, int depthLeft)
    {
        if (wheelWalk)
            wheelAll(page, path);
        if (!reach(page, path))
            return;
        const QList<QWidget *> first = controls();
        QStringList names;
        for (QWidget *w : first)
            if (!wheelWalk || !isValueControl(w)) // a value control opens no layer with controls
                names << nameOf(w);
        for (int i = 0; i < names.size(); ++i) {
            const QString where = QStringLiteral("%1/%2").arg(QString::fromLatin1(page.name), state(path));
            if (!reach(page, path))
                return;
            // Earlier clicks may have changed what the controllers hold (a
            // rule added, a view chosen): the control is found again by its
            // name and its place among controls of that name.
            const qsizetype occurrence = names.mid(0, i).count(names[i]);
            QWidget *control = nullptr;
            qsizetype seen = 0;
            for (QWidget *w : controls())
                if (nameOf(w) == names[i] && seen++ == occurrence)
                    control = w;
            if (!control) {
                ++skipped;
                continue;
            }
            const QString id = nameOf(control);
            ++tried;
            const QString fault = trial(control, QString::fromLatin1(page.name));
            if (qEnvironmentVariableIsSet("EVERY_CONTROL_LOG"))
                std::cout << "tried " << where.toStdString() << " " << id.toStdString() << "\n";
            if (fault.isEmpty() || wheelWalk) {
                // What the click opened is walked next, once: the same dialog
                // opened from another page is not walked again.
                const QString opened = lastOpened.join(',');
                if (depthLeft > 0 && lastAfter.route == before.route &&
                    lastAfter.layers.widgets.size() + lastAfter.widgets > before.layers.widgets.size() + before.widgets &&
                    !explored.contains(opened)) {
                    explored.insert(opened);
                    pending.append({&page, path + QList<int>{i}, depthLeft - 1});
                }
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

    // The value controls of the state, those scrolled out of view included.
    QList<QWidget *> valueControls() const
    {
        QList<QWidget *> candidates;
        for (QWidget *w : scope) {
            candidates.append(w);
            candidates.append(w->findChildren<QWidget *>());
        }
        if (scope.isEmpty())
            candidates = root->findChildren<QWidget *>();
        QList<QWidget *> found;
        for (QWidget *w : candidates)
            if (isValueControl(w) && w->isVisible() && w->isEnabled() && w->width() >= 4 && w->height() >= 4 &&
                (w->visibleRegion().contains(centreOf(w)) || scrollAreaOf(w)))
                found.append(w);
        return found;
    }

    // A control on its state's own layer, not under another one.
    static bool reachable(QWidget *w)
    {
        QWidget *hit = widgetAt(w, centreOf(w));
        return hit && (hit == w || w->isAncestorOf(hit) || (layerOf(hit) == layerOf(w) && !inDialog(hit)));
    }

    // Every value control of one state, each from a fresh window.
    void wheelAll(const Page &page, const QList<int> &path)
    {
        if (!reach(page, path))
            return;
        QStringList names;
        for (QWidget *w : valueControls())
            names << nameOf(w);
        for (int i = 0; i < names.size(); ++i) {
            if (!reach(page, path))
                return;
            const qsizetype occurrence = names.mid(0, i).count(names[i]);
            // A choice may rebuild the control: it is found again by its name
            // and its place among controls of that name.
            const auto find = [this, name = names[i], occurrence]() -> QWidget * {
                qsizetype seen = 0;
                for (QWidget *w : valueControls())
                    if (nameOf(w) == name && seen++ == occurrence)
                        return w;
                return nullptr;
            };
            QWidget *control = find();
            if (!control) {
                ++skipped;
                continue;
            }
            const QString where = QStringLiteral("%1/%2 %3").arg(QString::fromLatin1(page.name), state(path), names[i]);
            if (const QString fault = wheelTrial(control, find); !fault.isEmpty())
                ADD_FAILURE() << where.toStdString() << ": " << fault.toStdString();
        }
    }

    // One notch over a control that no click has focused; then, over a
    // drop-down, the same over its closed field in each state a user leaves
    // it in with the keyboard on it. The fault found, or empty.
    QString wheelTrial(QWidget *control, const std::function<QWidget *()> &find)
    {
        if (!control->visibleRegion().contains(centreOf(control)) && !wheelIntoView(control))
            return QStringLiteral("cannot be scrolled into view");
        settle();
        if (!reachable(control))
            return {};
        ++wheeled;
        if (control->hasFocus())
            return QStringLiteral("holds the focus before any click");
        if (QString fault = notches(control); !fault.isEmpty())
            return fault;
        // In a state whose click opened a drop-down's list, that list holds
        // the pointer and the keyboard: no field can be left closed there.
        if (!qobject_cast<QComboBox *>(control) || QApplication::activePopupWidget())
            return {};
        const struct {
            const char *when;
            bool opensList; // what a field without entries cannot do
            std::function<QString(QComboBox *)> leave;
        } states[] = {
            {"its list opened by a click and closed by Escape", true,
             [this](QComboBox *combo) {
                 click(combo);
                 if (!combo->view()->isVisible())
                     return QStringLiteral("a click did not open its list");
                 QPointer<QComboBox> guard(combo);
                 pressKey(combo, Qt::Key_Escape);
                 settle();
                 if (!guard)
                     return QStringLiteral("Escape closed more than its list");
                 return combo->view()->isVisible() ? QStringLiteral("Escape left its list open") : QString();
             }},
            // The entry it shows, or its first one under the hint.
            {"an entry chosen by a click", true,
             [this](QComboBox *combo) {
                 chooseItem(combo, combo->itemText(std::max(0, combo->currentIndex())));
                 settle();
                 return QString();
             }},
            {"focused by the keyboard, never opened", false,
             [](QComboBox *combo) {
                 combo->setFocus(Qt::TabFocusReason);
                 return combo->hasFocus() ? QString() : QStringLiteral("takes no keyboard focus");
             }},
        };
        for (const auto &state : states) {
            const QString when = QString::fromLatin1(state.when);
            auto *combo = qobject_cast<QComboBox *>(find());
            if (!combo)
                return QStringLiteral("gone before it was %1").arg(when);
            if (state.opensList && combo->count() == 0)
                continue;
            if (!combo->visibleRegion().contains(centreOf(combo)) && !wheelIntoView(combo))
                return QStringLiteral("cannot be scrolled into view before it was %1").arg(when);
            QString fault = state.leave(combo);
            if (fault.isEmpty()) {
                // A choice may have rebuilt it.
                QWidget *field = find();
                fault = !field ? QStringLiteral("gone") : notches(field, field->hasFocus());
            }
            if (!fault.isEmpty())
                return QStringLiteral("%1: %2").arg(when, fault);
        }
        return {};
    }

    // One notch over the control the way its page can scroll, then one back
    // (a value at either end of its range could still move one way); the
    // fault found, or empty. focused: the control holds the keyboard.
    QString notches(QWidget *control, bool focused = false)
    {
        QPointer<QWidget> guard(control);
        const QString value = valueOf(control);
        QAbstractScrollArea *area = scrollAreaOf(control);
        QPointer<QScrollBar> bar = area ? area->verticalScrollBar() : nullptr;
        const int from = bar ? bar->value() : 0;
        const bool down = bar && from < bar->maximum();
        const bool up = bar && from > bar->minimum();
        const qsizetype written = usb.written.size();
        moveTo(control, centreOf(control));
        const int first = down || !up ? -120 : 120;
        for (const int delta : {first, -first}) {
            if (!guard->visibleRegion().contains(centreOf(guard)))
                break; // scrolled out from under the pointer
            wheel(guard, centreOf(guard), delta);
            settle();
            if (!guard)
                return QStringLiteral("the wheel replaced the control (a new value), it was %1").arg(value);
            if (valueOf(guard) != value)
                return QStringLiteral("the wheel changed the value from %1 to %2").arg(value, valueOf(guard));
            if (usb.written.size() != written)
                return QStringLiteral("the wheel sent %1").arg(usb.written.mid(written).join(u' '));
            if (delta == first && (down || up) && bar && bar->value() == from)
                return QStringLiteral("the wheel did not scroll the page");
            if (!focused && guard->hasFocus())
                return QStringLiteral("the wheel gave the control the focus");
        }
        return {};
    }

    static QString state(const QList<int> &path)
    {
        QStringList parts;
        for (int i : path)
            parts << QString::number(i);
        return parts.join(QLatin1Char('.'));
    }

    // Clicks the control once; the fault found, or empty.
    QString trial(QWidget *control, const QString &pageName)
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
        // A command is its header and opcode, the frame's first three bytes: no
        // control sends one command twice for a click, and an action run twice
        // sends its command twice, with the same payload or a toggled one.
        QStringList commands;
        for (const QString &frame : sent) {
            if (commands.contains(frame.left(6)))
                return QStringLiteral("one click sent command %1 twice (%2)").arg(frame.left(6), sent.join(u' '));
            commands.append(frame.left(6));
        }
        if (std::abs(after.depth - before.depth) > 1)
            return QStringLiteral("one click moved the routes by %1").arg(after.depth - before.depth);
        QStringList opened = after.layers.kinds;
        for (const QString &kind : before.layers.kinds)
            opened.removeOne(kind);
        for (qsizetype k = 1; k < opened.size(); ++k)
            if (opened.indexOf(opened[k]) < k)
                return QStringLiteral("one click opened %1 twice").arg(opened[k]);
        lastAfter = after;
        // What opened, by kind: a layer, or a dialog inside the page.
        lastOpened.clear();
        for (const QString &kind : opened)
            lastOpened.append(kind.section(QLatin1Char(' '), 0, 0));
        for (const QString &dialog : after.dialogs)
            if (!before.dialogs.contains(dialog))
                lastOpened.append(dialog);
        if (lastOpened.isEmpty())
            lastOpened.append(before.route + id);
        if (auto *combo = qobject_cast<QComboBox *>(guard.data()); combo && combo->view()->isVisible())
            expectMenuFitsWindow(combo);
        const bool acted = after.depth != before.depth || after.top != before.top || !opened.isEmpty() ||
                           after.layers.kinds != before.layers.kinds || after.written != before.written ||
                           after.pixels != before.pixels;
        if (!acted && !quietControls().contains(id) && !quietControls().contains(pageName + u'/' + id))
            return QStringLiteral("the click has no effect");
        return {};
    }

    // Walks every page of the tour and, one level deep, what its clicks open.
    void walkEveryPage()
    {
        const std::vector<Page> pages = tourPages();
        for (const Page &page : pages) {
            SCOPED_TRACE(page.name);
            pending = {{&page, {}, 1}};
            while (!pending.isEmpty()) {
                const Pending next = pending.takeFirst();
                walk(*next.page, next.path, next.depthLeft);
            }
        }
    }

    struct Pending {
        const Page *page;
        QList<int> path;
        int depthLeft;
    };
    QList<Pending> pending;
    QList<QObject *> baseline;
    QList<QWidget *> scope;
    Snapshot lastAfter;
    QStringList lastOpened;
    QSet<QString> explored;
    Snapshot before;
    bool wheelWalk = false;
    int wheeled = 0;
    int tried = 0;
    int faulty = 0;
    int known = 0;
    int skipped = 0;
};

TEST_F(EveryControl, EveryControlOfEveryPageAnswersOneClickOnce)
{
    walkEveryPage();
    std::cout << "controls tried: " << tried << ", faulty: " << faulty << ", known faults: " << known
              << ", gone before their turn: " << skipped << "\n";
    RecordProperty("controls_tried", tried);
    RecordProperty("controls_faulty", faulty);
    EXPECT_GT(tried, 150);
}

TEST_F(EveryControl, EveryValueControlOfEveryPageLeavesAnUnfocusedWheelToThePage)
{
    wheelWalk = true;
    walkEveryPage();
    std::cout << "value controls wheeled: " << wheeled << ", gone before their turn: " << skipped << "\n";
    RecordProperty("controls_wheeled", wheeled);
    // The set-up's rate and samples, the configuration's drop-downs and
    // sliders, the art and composer sliders at least.
    EXPECT_GT(wheeled, 10);
}

// The walk's drop-down trials in the right-to-left languages, one field of
// each kind: the set-up's rate, the control page's sensor field, and the
// Configuration dialog's language and auto-off fields.
TEST_F(EveryControl, ClosedDropDownsLeaveTheWheelToThePageRightToLeft)
{
    const auto setupRate = [this]() -> QWidget * {
        auto *dialog = root->findChild<SetupModal *>();
        return dialog ? dialog->box()->rateDropdown() : nullptr;
    };
    const auto ifSensor = [this]() -> QWidget * {
        auto *row = root->findChild<IfWidget *>();
        return row ? row->sensorDropdown() : nullptr;
    };
    const auto named = [this](const char *name) {
        return [this, name]() -> QWidget * { return root->findChild<QComboBox *>(QLatin1String(name)); };
    };
    const auto openConfiguration = [this] {
        auto *header = root->findChild<HeaderUsbBluetooth *>();
        if (header)
            click(header->configurationButton());
    };
    const struct {
        const char *field;
        Page page;
        std::function<void()> open;
        std::function<QWidget *()> find;
    } fields[] = {
        {"set-up rate", {"datalogging", "/DataLoggingView"}, [this] { dataLogging->setShowSetupModal(true); },
         setupRate},
        {"if-row sensor", {"control", "/Control"}, [] {}, ifSensor},
        {"language", {"home", "/"}, openConfiguration, named("ConfigurationLanguage")},
        {"auto off", {"home", "/"}, openConfiguration, named("ConfigurationAutoOff")},
    };
    for (const char *language : {"he", "ar"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const auto &f : fields) {
            SCOPED_TRACE(std::string(language) + " " + f.field);
            ASSERT_TRUE(reach(f.page, {}));
            f.open();
            settle();
            QWidget *control = f.find();
            ASSERT_TRUE(control && control->isEnabled());
            const int before = wheeled;
            const QString fault = wheelTrial(control, f.find);
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
            EXPECT_EQ(wheeled, before + 1) << "out of reach";
        }
    }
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
    click(rate); // a second click closes it
    ASSERT_FALSE(rate->view()->isVisible());
    const QString chosen = rate->itemText(rate->count() - 1);
    QPointer<QComboBox> guard(rate);
    ASSERT_TRUE(chooseItem(rate, chosen));
    settle();
    auto *shown = qobject_cast<SetupModal *>(page->setupDialog());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->box()->rateDropdown()->currentText(), chosen);
}

} // namespace
} // namespace brenlow::test
