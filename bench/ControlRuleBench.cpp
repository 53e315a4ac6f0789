// A change of the rule on the Control page ("/Control", 1400 × 760, English),
// timed as the user waits for it: from the change in ControlController to the
// page's rows built, laid out and painted. The timed region holds the change
// (the controller's calls, as a file's open or an editor's choice makes them),
// the event-loop turns until every row of the rule stands shown in its panel
// with its size, what the toolkit still has posted (layouts), and one paint of
// the whole window into an image. The counter "turns" says how many turns of
// the event loop passed before the rows stood shown.
//
// Goals: every change stands shown in the turn of the event loop that makes
// it (turns = 1): a picture taken at any later moment shows full panels, never
// the empty ones that showed while new rows waited a turn to be shown and
// another to be laid out. A choice or an output chosen in a full rule (two if
// rows, eight then rows) within one frame at 60 Hz, 16 ms, on an idle machine.
// A whole rule replaced by another (as when a file is opened) under 100 ms,
// the limit of a response felt as immediate.

#include "BriefRun.h"
#include "BenchSupport.h"
#include "support/ControlRuleEdits.h"

#include "control/ControlController.h"
#include "control/screens/ControlPage.h"
#include "control/screens/IfWidget.h"
#include "control/screens/ThenWidget.h"
#include "core/ManualScheduler.h"
#include "settings/Translations.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

using namespace brenlow;

namespace {

QString tr(const char *key) { return translate(QString::fromLatin1(key)); }

// Two if rows and eight then rows (or the first `thenRows`) with every kind of
// editor; `other` changes the sensors, the note, the sound and the directions.
void fullRule(ControlController &control, bool other, int thenRows = 8)
{
    control.resetIfItems();
    control.resetThenItems();
    IfObject first = control.ifItems().first();
    first.chosenSensor = other ? 21 : 54;
    control.editIfItem(first, true);
    first.chosenCondition = QStringLiteral("> / <");
    first.valueA = QStringLiteral("30");
    first.valueB = QStringLiteral("50");
    control.editIfItem(first);
    control.addIfItem();
    IfObject second = control.ifItems().last();
    second.chosenSensor = other ? 84 : 51;
    control.editIfItem(second, true);
    second.chosenCondition = QStringLiteral(">");
    second.valueA = QStringLiteral("25");
    control.editIfItem(second);
    test::setThenRow(control, 0, "Display", "Animation_speed", "3", "2", "5");
    if (other)
        test::setThenRow(control, 1, "Sound", "Sound", "1000", "5", "04");
    else
        test::setThenRow(control, 1, "Sound", "Note", "13", "50");
    test::setThenRow(control, 2, "Voltage_right", "Toggle", "500", other ? "ff" : "00");
    test::setThenRow(control, 3, "Voltage_left", "On");
    test::setThenRow(control, 4, "Contact_right", "Toggle", "250", other ? "00" : "ff");
    test::setThenRow(control, 5, "Contact_left", "Close");
    test::setThenRow(control, 6, "Servo_right", "Speed_sweep", "10", "60", other ? "ff" : "00");
    if (thenRows > 7)
        test::setThenRow(control, 7, "Servo_left", "Angle", "45");
}

// Every row of the rule stands shown in its panel, with its size.
bool rowsShown(const ControlPage &page, const ControlController &control)
{
    const auto &ifs = page.ifWidgets();
    const auto &thens = page.thenWidgets();
    if (ifs.size() != control.ifItems().size() || thens.size() != control.thenItems().size())
        return false;
    auto shown = [](const QWidget *row) {
        if (!row || !row->isVisible() || row->height() < 40)
            return false;
        const QList<QWidget *> parts = row->findChildren<QWidget *>();
        return std::all_of(parts.begin(), parts.end(), [](const QWidget *w) {
            return !w->isVisible() || !w->geometry().isEmpty();
        });
    };
    for (qsizetype i = 0; i < ifs.size(); ++i)
        if (!shown(ifs[i]) || ifs[i]->row().id != control.ifItems()[i].id)
            return false;
    for (qsizetype i = 0; i < thens.size(); ++i)
        if (!shown(thens[i]) || thens[i]->row().id != control.thenItems()[i].id)
            return false;
    return true;
}

struct Page {
    Page()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ControlPage(&window);
        layout->addWidget(page);
        window.resize(1400, 760);
        window.show();
        image = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    }
    QWidget window;
    ControlPage *page = nullptr;
    QImage image;
};

// Runs the change, then the event loop until the rows stand shown, then paints.
template<class Change>
void timeShown(benchmark::State &state, int thenRows, Change change)
{
    bench::startApplication("control_rule_bench");
    Registry registry;
    bench::NullLink link;
    bench::registerScreensCore(&link);
    auto &control = ControlController::to();
    Page shown;
    fullRule(control, false, thenRows);
    while (!rowsShown(*shown.page, control))
        QCoreApplication::processEvents();
    double turns = 0;
    int step = 0;
    for (auto _ : state) {
        change(control, step++);
        int n = 0;
        while (!rowsShown(*shown.page, control) || n == 0) {
            QCoreApplication::processEvents();
            if (++n > 1000) {
                state.SkipWithError("the rows never stood shown");
                return;
            }
        }
        QCoreApplication::sendPostedEvents();
        QPainter painter(&shown.image);
        shown.window.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(shown.image.constBits());
        turns += n;
    }
    state.counters["turns"] = turns / double(state.iterations());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The whole rule replaced by another one: every row new.
void BM_ControlRuleOpened(benchmark::State &state)
{
    timeShown(state, 8, [](ControlController &control, int step) { fullRule(control, step % 2 == 0); });
}

// In a full rule but the left servo, the servo row's output chosen: the
// outputs that every other then row offers change with it.
void BM_ControlOutputChosen(benchmark::State &state)
{
    timeShown(state, 7, [](ControlController &control, int step) {
        ThenObject r = control.thenItems()[6];
        r.chosenOutput = tr(step % 2 == 0 ? "Servo_left" : "Servo_right");
        control.editThenItem(r, true);
    });
}

// In a full rule, a direction chosen in a then row.
void BM_ControlDirectionChosen(benchmark::State &state)
{
    timeShown(state, 8, [](ControlController &control, int step) {
        ThenObject r = control.thenItems()[2];
        r.value2 = step % 2 == 0 ? QStringLiteral("ff") : QStringLiteral("00");
        control.editThenItem(r);
    });
}

} // namespace

BENCHMARK(BM_ControlRuleOpened)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_ControlOutputChosen)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK(BM_ControlDirectionChosen)->Unit(benchmark::kMillisecond)->Apply(bench::briefInTests);
BENCHMARK_MAIN();
