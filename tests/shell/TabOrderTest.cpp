// The keyboard reaches only what the user sees. On every page the router
// shows (the home page, the section pages, each mode's page) and in the
// data-logging set-up dialog, Tab pressed through the window goes round the
// controls of that page or dialog once, in English and in Hebrew. Each stop
// must lie inside the page or dialog in sight (never on a page the router
// keeps under it), be in sight itself (nothing drawn over its middle), follow
// the one before it in reading order (lines from the top, each line from the
// start edge: the left, or the right in Hebrew; a new column may start higher
// up at the end side) and show a mark of its focus: it looks otherwise while
// it holds the focus than once the focus has gone on.

#include "KeyboardPagesFixture.h"

#include "control/ControlController.h"
#include "protocol/CommonFunctions.h"
#include "sensing/SensingController.h"
#include "shell/Shell.h"
#include "shell/widgets/NoticeBar.h"
#include "shell/widgets/TabStops.h"
#include "shell/widgets/A11y.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPropertyAnimation>

#include <functional>

namespace brenlow::test {
namespace {

// Whether `b`, reached by Tab right after `a`, reads before it: on the same
// line and nearer its start, or higher up in the same column or one nearer
// the start. Boxes are in window coordinates.
bool readsBefore(const QRect &b, const QRect &a, bool rightToLeft)
{
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    if (overlap >= std::min(a.height(), b.height()) / 2)
        return rightToLeft ? b.center().x() > a.center().x() : b.center().x() < a.center().x();
    if (b.bottom() > a.top())
        return false;
    const bool laterColumn = rightToLeft ? b.right() <= a.left() : b.left() >= a.right();
    return !laterColumn;
}

class TabThroughPages : public KeyboardPagesFixture {
protected:
    // Where a control stands in the window now (a list scrolled to show the
    // stop moves the one before it too).
    QRect boxOf(const QWidget *w) const { return QRect(w->mapTo(root.get(), QPoint(0, 0)), w->size()); }

    // In an overlay over every page whose controls are stops of the page in
    // sight while it is shown (the stop-first notice).
    static bool joinsTheLayer(const QWidget *focus)
    {
        for (const QWidget *w = focus; w; w = w->parentWidget())
            if (w->property(TabStops::kJoinsTabOrder).toBool())
                return true;
        return false;
    }

    // Back to the home page with nothing open, then the route.
    void open(const QString &route)
    {
        home();
        if (route != QLatin1String("/")) {
            // Through the pages a user passes on the way, each left under the next.
            if (route == QLatin1String("/Sensing") || route == QLatin1String("/DataLoggingView"))
                shell->router().push(QStringLiteral("/ScienceNavigationView"));
            else if (route == QLatin1String("/Control") || route == QLatin1String("/CodingView"))
                shell->router().push(QStringLiteral("/EngineeringNavigationView"));
            else if (route == QLatin1String("/Art") || route == QLatin1String("/ComposerView"))
                shell->router().push(QStringLiteral("/ArtNavigationView"));
            settle();
            shell->router().push(route);
        }
        settle();
    }

    // One round of Tab from where the focus stands: each stop as it was met,
    // with what was wrong with it.
    QStringList tabRound(QWidget *layer)
    {
        QStringList faults;
        const bool rightToLeft = layer->layoutDirection() == Qt::RightToLeft;
        QList<QPointer<QWidget>> met;
        QPointer<QWidget> previous;
        QImage previousFocused;
        for (int presses = 0; presses < 120; ++presses) {
            pressKey(root.get(), Qt::Key_Tab);
            settle();
            if (previous) {
                if (previous->grab().toImage() == previousFocused)
                    faults << pathOf(previous) + ": no mark of its focus";
            }
            QWidget *focus = QApplication::focusWidget();
            if (!focus) {
                faults << QStringLiteral("Tab left nothing with the focus");
                break;
            }
            if (focus == previous) {
                faults << pathOf(focus) + ": Tab does not move on";
                break;
            }
            if (!met.isEmpty() && focus == met.first())
                break;
            const QString name = pathOf(focus);
            const QRect box = boxOf(focus);
            if (focus->window() != root.get() || !(layer->isAncestorOf(focus) || joinsTheLayer(focus))) {
                faults << name + ": outside the page or dialog in sight";
            } else {
                QWidget *hit = widgetAt(focus, centreOf(focus));
                if (!hit || !(hit == focus || focus->isAncestorOf(hit)))
                    faults << name + ": not in sight (" + pathOf(hit) + " there)";
                // A stop that holds others (a scrolling list) comes before them;
                // from the last stop Tab goes round to the first.
                if (previous && !previous->isAncestorOf(focus) && focus != TabStops::inReadingOrder(layer).value(0)
                    && readsBefore(box, boxOf(previous), rightToLeft))
                    faults << name + ": reads before " + pathOf(previous);
            }
            met.append(focus);
            previous = focus;
            previousFocused = focus->grab().toImage();
        }
        if (met.size() < 2)
            faults << QStringLiteral("fewer than two stops");
        return faults;
    }
};

// Every page and its states that bring stops of their own (the pictographs,
// the coding page's both layout, the stop-first notice over a page), and the
// set-up, graph settings and Configuration dialogs, in English and Hebrew, at
// 1400 x 760.
TEST_F(TabThroughPages, TabGoesRoundThePageInSightInReadingOrderAndMarksEachStop)
{
    const auto clickNamed = [this](const char *name) {
        QWidget *w = visibleNamed(root.get(), QString::fromLatin1(name)).value(0);
        ASSERT_NE(w, nullptr) << name;
        click(w);
        settle();
    };
    // The coding page comes back in the layout it was left in: the switch
    // goes round to the one a case is about.
    const auto codingLayout = [this, &clickNamed](const char *mode) {
        for (int i = 0; i < 3; ++i) {
            QWidget *w = visibleNamed(root.get(), QStringLiteral("CodingLayoutSwitch")).value(0);
            ASSERT_NE(w, nullptr);
            if (w->property("codeMode").toString() == QLatin1String(mode))
                return;
            clickNamed("CodingLayoutSwitch");
        }
        FAIL() << "the layout switch never reached " << mode;
    };
    struct Case {
        const char *name;
        const char *route;
        const char *opener = nullptr; // clicked to open the dialog that holds the keyboard
        std::function<void()> prepare = {}; // once the page is open
    } cases[] = {
        {"home", "/"},
        {"science", "/ScienceNavigationView"},
        {"engineering", "/EngineeringNavigationView"},
        {"art section", "/ArtNavigationView"},
        {"sensing", "/Sensing"},
        {"data logging", "/DataLoggingView"},
        {"set-up dialog", "/DataLoggingView", "SubToolbarSetup"},
        {"graph settings", "/DataLoggingView", "GraphSettingsButton"},
        {"configuration", "/", "HeaderConfigurationButton"},
        {"pictographs", "/Sensing", nullptr,
         [] { SensingController::to().setActiveDisplay(QStringLiteral("Pictographs")); }},
        {"control", "/Control"},
        {"coding", "/CodingView", nullptr, [&codingLayout] { codingLayout("CodeModes.BLOCKLY"); }},
        {"coding both", "/CodingView", nullptr, [&codingLayout] { codingLayout("CodeModes.BOTH"); }},
        {"coding stop first", "/CodingView", nullptr,
         [this, &codingLayout] {
             codingLayout("CodeModes.BLOCKLY");
             control->showStopMsg();
             // Slid into place, as a user sees it.
             for (auto *slide : shell->noticeBar()->findChildren<QPropertyAnimation *>())
                 slide->setCurrentTime(slide->duration());
         }},
        {"art", "/Art"},
        {"composer", "/ComposerView"},
    };
    startShell();
    settle();
    for (const char *language : {"en", "he"}) {
        landing->setLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.name);
            open(QString::fromLatin1(c.route));
            QWidget *layer = shell->router().top();
            ASSERT_NE(layer, nullptr);
            if (c.prepare) {
                c.prepare();
                settle();
            }
            if (c.opener) {
                QWidget *opener = visibleNamed(root.get(), QString::fromLatin1(c.opener)).value(0);
                ASSERT_NE(opener, nullptr) << c.opener;
                click(opener);
                settle();
                layer = nullptr;
                for (auto *scope : root->findChildren<A11yDialogFocusScope *>())
                    if (scope->isVisible())
                        layer = scope;
                ASSERT_NE(layer, nullptr) << "no dialog opened";
            }
            const QStringList faults = tabRound(layer);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
            if (control->notice().isShown()) {
                control->closeNotice();
                settle();
            }
        }
    }
}

} // namespace
} // namespace brenlow::test
