// The composer's page on the real widgets, offscreen, in virtual time.
#include "shell/ShellFixture.h"

#include "composer/ComposerController.h"
#include "composer/MelodyOutput.h"
#include "composer/Synthesiser.h"
#include "composer/screens/ComposerFilesMenu.h"
#include "composer/screens/ComposerFooter.h"
#include "composer/screens/ComposerGrid.h"
#include "composer/screens/ComposerView.h"
#include "composer/screens/SliderComposerWidget.h"
#include "settings/Translations.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/SliderArtWidget.h"
#include "support/Pictures.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QLabel>
#include <QTest>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// Notes the synthesiser is asked to play.
class QuietSynthesiser : public Synthesiser {
public:
    // The log is held by reference, so it must outlive the synthesiser. Passing false for audio
    // makes hasAudioOutput say no, which is how the tests below stand in for a system without
    // sound.
    explicit QuietSynthesiser(QStringList &log, bool audio = true) : m_log(log), m_audio(audio) {}
    bool hasAudioOutput() const override { return m_audio; }
    // Any path loads as font 1, so no sound font file is needed and the load counts as a success.
    std::optional<int> loadSoundFont(const QString &) override { return 1; }
    void selectProgram(int, int, int, int) override {}
    // Just the key reaches the log, as "on 60" or "off 60"; the other arguments are dropped.
    void noteOn(int, int key, int) override { m_log.append(QStringLiteral("on %1").arg(key)); }
    void noteOff(int, int key) override { m_log.append(QStringLiteral("off %1").arg(key)); }

private:
    QStringList &m_log;
    bool m_audio;
};

// The point is rounded to the nearest pixel, so (10.6, 3.2) reads pixel (11, 3). Widget
// coordinates match image coordinates here as long as the device pixel ratio is 1.
QColor pixel(const QImage &image, QPointF at) { return image.pixelColor(at.toPoint()); }

} // namespace

// Puts the composer page on the shell's router with a synthesiser that writes to a list. The
// composer is a shared controller that outlives a page, so a melody, rate or volume set before a
// page opens is still there when it does.
class ComposerPage : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        composer = &ComposerController::to();
        // The output gets a factory rather than a synthesiser. The lambda holds this fixture and
        // its list of notes, so the output must not make or use a synthesiser once the fixture is
        // gone.
        composer->setMelodyOutput(std::make_unique<MelodyOutput>(
            [this] { return std::make_unique<QuietSynthesiser>(notes); }));
    }

    void TearDown() override
    {
        // Playback loops until it is stopped, so it has to end before the clock is moved on;
        // otherwise the ten seconds below would play the melody over and over.
        if (composer->timerInAction())
            composer->stopTimer();
        // Lets timers that a test left pending, such as those of a notice, run out while the shell
        // and its widgets still exist.
        scheduler->advance(10'000);
        ShellFixture::TearDown();
        // Popped pages go before the registry does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The page on the router, in a window of the given size.
    ComposerView *open(QSize window = {1400, 760})
    {
        // The shell is started once, so a test may start it earlier or call this again. A second
        // call does not reuse the page: it pushes another one on top.
        if (!shell)
            startShell();
        root->resize(window);
        // The cast gives null when the route yields some other widget, which is why several tests
        // assert on the page before using it.
        auto *page = qobject_cast<ComposerView *>(shell->router().push(QStringLiteral("/ComposerView")));
        settle();
        return page;
    }

    // Lets the coalesced rebuilds and the layout run.
    static void settle()
    {
        // Handling one event may queue another, for instance a layout after a rebuild, so one pass
        // may not be enough. This moves no virtual time: timers on the scheduler need advance.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void setMelody(const QList<Tone> &tones)
    {
        // The view goes back to position 0 while both rates and the volume are passed through as
        // they are, so a test can set the length of new notes before or after this call.
        composer->replaceState(tones, 0, composer->composerRate(), composer->musicRate(), composer->volume());
        composer->updateComposerRate();
        settle();
    }

    // Column 0 holds the labels, so with the start index at 0, position p lies in column p + 1.
    // Rows count from the top, and row r stands for tone r + 6: row 4 is tone 10.
    static QPoint cellCentre(ComposerGrid *grid, int k, int row)
    {
        return grid->geometryModel().columnBox(k, row).center().toPoint();
    }

    ComposerController *composer = nullptr;
    QStringList notes;
};

// Checks the arithmetic on its own first, then the same figures on a live page that is resized.
// For the 1400 by 760 window, 640 remain below the header: 16 rows of 35.6 make 569.6, and the
// footer's 70.4 fills the rest.
TEST_F(ComposerPage, GeometryFollowsTheWindowAndIsHandedToThePlayback)
{
    struct Case {
        QSize window;
        double cell;
        int columns;
        double footerWidth;
        double footerHeight;
    };
    // Grid area: the window less the 120 header, less 2.5 % and 1 % of the width.
    const Case cases[] = {
        {{1400, 760}, 35.6, 62, 36 * 35.6, 70.4},
        {{1920, 1080}, 53.4, 57, 33 * 53.4, 105.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.width());
        const double s = c.window.width();
        const ComposerGeometry g =
            ComposerView::geometryFor(QSizeF(s, c.window.height() - 120), s);
        EXPECT_NEAR(g.cell(), c.cell, 1e-9);
        EXPECT_EQ(g.gridColumns(), c.columns);
        EXPECT_NEAR(g.footerWidth(), c.footerWidth, 1e-9);
        EXPECT_NEAR(g.footerHeight(), c.footerHeight, 1e-9);
        // The gap lies on both sides of the inner square: a cell of 35.6 has gaps of about 2.74
        // and leaves about 30.12 inside.
        EXPECT_NEAR(g.gap(), c.cell / 13, 1e-9);
        EXPECT_NEAR(g.inner(), c.cell - 2 * c.cell / 13, 1e-9);
    }
    ComposerView *page = open(cases[0].window);
    ASSERT_NE(page, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.width());
        root->resize(c.window);
        settle();
        // The controller has to learn the column count as well as the grid, because paging steps
        // by it; a resize that reached just the grid would page by the old width.
        EXPECT_EQ(composer->gridColumns(), c.columns);
        EXPECT_EQ(page->grid()->geometryModel().gridColumns(), c.columns);
        // Widget sizes are whole pixels while the computed width is 1281.6, hence the tolerance of
        // one pixel.
        EXPECT_NEAR(page->footer()->width(), c.footerWidth, 1.0);
        EXPECT_NEAR(page->footer()->height(), c.footerHeight, 1.0);
    }
}

TEST_F(ComposerPage, StartPageShowsLabelsPlainCellsAndNothingToPage)
{
    ComposerView *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shell->router().currentRoute(), "/ComposerView");
    EXPECT_EQ(page->footer()->countText()->text(), "0 notes");
    EXPECT_EQ(page->footer()->durationText()->text(), "0.0 s");
    EXPECT_FALSE(page->footer()->previousButton()->isEnabled());
    EXPECT_FALSE(page->footer()->nextButton()->isEnabled());

    // The picture is a snapshot, so it must be taken after the layout has settled; open has
    // already seen to that.
    const QImage image = page->grid()->grab().toImage();
    ComposerGrid *grid = page->grid();
    for (int row : {0, 7, 15})
        for (int k : {1, 2, 30})
            EXPECT_EQ(pixel(image, cellCentre(grid, k, row)), QColor("#f4dec7")) << row << " " << k;
    // The label column holds text, not a cell: its centre area has black ink somewhere.
    const QRect label = grid->geometryModel().columnBox(0, 0).toAlignedRect();
    // A glyph's strokes can fall anywhere in the box, so no fixed pixel will do. The search stops
    // at the first dark one, and both loop conditions test the flag so that the outer loop ends
    // too.
    bool ink = false;
    for (int y = label.top(); y < label.bottom() && !ink; ++y)
        for (int x = label.left(); x < label.right() && !ink; ++x)
            ink = image.pixelColor(x, y).lightness() < 80;
    EXPECT_TRUE(ink);
}

// Tone 6 with length 4 is drawn in row 0 over columns 1 to 4, which leaves column 5 as the first
// plain cell.
TEST_F(ComposerPage, ANoteIsOneJoinedBarAfterItsLabel)
{
    ComposerView *page = open();
    setMelody({{6, 4}});
    ComposerGrid *grid = page->grid();
    const QImage image = grid->grab().toImage();
    const QColor c("#565380");
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(pixel(image, cellCentre(grid, k, 0)), c) << k;
    // Joined: the seams between its cells are filled, the gap after its end is not.
    for (int k = 1; k < 4; ++k) {
        // The right edge of a box is the seam to its neighbour. The loop ends at 3 because column
        // 4 is the note's last cell and has no joint after it.
        const QRectF box = grid->geometryModel().columnBox(k, 0);
        EXPECT_EQ(pixel(image, QPointF(box.right(), box.center().y())), c) << k;
    }
    const QRectF last = grid->geometryModel().columnBox(5, 0);
    // Half a pixel inside the left edge still lies in the gap of column 5, which is wider than two
    // pixels at this window size, so the page colour must show there.
    EXPECT_EQ(pixel(image, QPointF(last.left() + 0.5, last.center().y())), QColor("#fff9f3"));
    EXPECT_EQ(pixel(image, cellCentre(grid, 5, 0)), QColor("#f4dec7"));
    // Other rows stay plain under the note.
    EXPECT_EQ(pixel(image, cellCentre(grid, 1, 1)), QColor("#f4dec7"));
}

TEST_F(ComposerPage, TapsEditTheMelodyAndTheLabelsDoNothing)
{
    ComposerView *page = open();
    ComposerGrid *grid = page->grid();
    composer->setMusicRate(2); // notes of 4
    // A tap on the label column must not be taken for position -1 or for the first note cell.
    click(grid, cellCentre(grid, 0, 3));
    EXPECT_TRUE(composer->tonsList().isEmpty());
    click(grid, cellCentre(grid, 1, 0));
    EXPECT_EQ(composer->tonsList(), (QList<Tone>{{6, 4}}));
    // Position 6 in the E row: a rest of 2 closes the gap.
    click(grid, cellCentre(grid, 7, 4));
    // Column 7 is position 6, and the first note ends at 4, so a rest of 6 - 4 = 2 goes in
    // between. Tone 0 marks a rest; row 4 gives tone 10.
    EXPECT_EQ(composer->tonsList(), (QList<Tone>{{6, 4}, {0, 2}, {10, 4}}));
    // The same note again removes it.
    click(grid, cellCentre(grid, 2, 0));
    ASSERT_FALSE(composer->tonsList().isEmpty());
    // What fills the freed room at the start is left open: the test pins just that the later note
    // survives as the last entry and that tone 6 is gone.
    EXPECT_EQ(composer->tonsList().last(), (Tone{10, 4}));
    for (const Tone &t : composer->tonsList())
        EXPECT_NE(t.tone, 6);
    settle();
    // The expected number is the size of the list, so rests count as notes in the footer.
    EXPECT_EQ(page->footer()->countText()->text(),
              QString::number(composer->tonsList().size()) + " notes");
}

// The count names its notes in the form that the language in force gives the
// number ("1 note", Hebrew "1 תו", Arabic "2 نغمتان"), as the user reads it
// after choosing the language and tapping notes in, at both window sizes.
TEST_F(ComposerPage, TheCountNamesItsNotesInTheFormOfItsNumber)
{
    startShell();
    composer->setMusicRate(2); // notes of 4: one at each fourth column
    const struct {
        const char *language;
        QSize window;
        // The index is the number of notes in the melody, from none to three.
        const char *counts[4];
    } cases[] = {
        {"English", {1400, 760}, {"0 notes", "1 note", "2 notes", "3 notes"}},
        {"עברית", {1100, 700}, {"0 תווים", "1 תו", "2 תווים", "3 תווים"}},
        {"العربية", {1400, 760}, {"0 نغمة", "1 نغمة", "2 نغمتان", "3 نغمات"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is chosen from the home page, so each round has to end with the Home
        // button; otherwise the next choice would start from the composer.
        ASSERT_TRUE(chooseLanguageFromHome(QString::fromUtf8(c.language)));
        root->resize(c.window);
        auto *page = qobject_cast<ComposerView *>(shell->router().push(QStringLiteral("/ComposerView")));
        ASSERT_NE(page, nullptr);
        settle();
        // The melody belongs to the composer and not to the page, so the three notes of the last
        // round would still be there.
        setMelody({});
        for (int n = 0; n < 4; ++n) {
            // The clicks fall on columns 1, 5 and 9. Notes of length 4 then touch without a rest
            // between them, which keeps the list size equal to n.
            if (n > 0)
                click(page->grid(), cellCentre(page->grid(), 1 + 4 * (n - 1), 0));
            settle();
            ASSERT_EQ(composer->tonsList().size(), n);
            EXPECT_EQ(page->footer()->countText()->text(), QString::fromUtf8(c.counts[n]));
        }
        click(page->homeButton());
        settle();
    }
}

TEST_F(ComposerPage, PagesStepByTheColumnsLessTheLabel)
{
    ComposerView *page = open();
    setMelody(QList<Tone>(10, Tone{6, 4}));
    // As if the page had laid out 20 columns (the layout writes them and refreshes).
    composer->setGridColumns(20);
    page->footer()->refresh();
    ComposerFooter *footer = page->footer();
    ASSERT_EQ(composer->getListTonsTotalLength(), 40);
    EXPECT_FALSE(footer->previousButton()->isEnabled());
    // Ten notes of 4 fill 40 positions, and 20 columns less the label show 19 at a time: pages
    // start at 0, 19 and 38. The page at 38 already reaches past the end at 40, so there is no
    // next one.
    for (int expected : {19, 38}) {
        ASSERT_TRUE(footer->nextButton()->isEnabled()) << composer->startIndex() << " " << composer->gridColumns();
        click(footer->nextButton());
        settle();
        EXPECT_EQ(composer->startIndex(), expected);
    }
    EXPECT_FALSE(footer->nextButton()->isEnabled());
    for (int expected : {19, 0}) {
        ASSERT_TRUE(footer->previousButton()->isEnabled());
        click(footer->previousButton());
        settle();
        EXPECT_EQ(composer->startIndex(), expected);
    }
    EXPECT_FALSE(footer->previousButton()->isEnabled());
}

TEST_F(ComposerPage, LengthSliderShowsTheLengthAndItsStop)
{
    ComposerView *page = open();
    SliderComposerWidget *slider = page->footer()->lengthSlider();
    // Stops are not spaced by value: 4 is at stop 2, 8 at stop 5 and 16 at stop 7. A length of 10
    // shows stop 0 although it lies between 8 and 16, while the label still gives the real number.
    const struct {
        int musicRate;
        int stop;
    } cases[] = {{8, 5}, {10, 0}, {4, 2}, {16, 7}};
    for (const auto &c : cases) {
        // The state is replaced directly instead of through the slider, which tests that the
        // slider follows the composer.
        composer->replaceState({}, 0, 0.0, c.musicRate, composer->volume());
        settle();
        EXPECT_EQ(slider->value(), c.stop) << c.musicRate;
        EXPECT_EQ(slider->label(), QString::number(c.musicRate));
    }
    // Dragging to the last stop sets the length of new notes.
    click(slider, QPoint(slider->width() - 2, slider->height() / 2));
    EXPECT_EQ(composer->musicRate(), 16);
    // The volume slider writes the volume, snapped to tenths.
    SliderArtWidget *volume = page->footer()->volumeSlider();
    click(volume, QPoint(volume->width() - 2, volume->height() / 2));
    EXPECT_DOUBLE_EQ(composer->volume(), 1.0);
    // One key press moves one step of 0.1, so it also shows that the click before it landed
    // exactly on the last step.
    pressKey(volume, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(composer->volume(), 0.9);
}

// Walks through one loop of a note, a rest and a note. At each entry it checks the count, the
// dashed look of the sounding cells and that editing is refused, then moves the clock to the next
// entry.
TEST_F(ComposerPage, PlayingFollowsThePlayheadAndRefusesEditing)
{
    ComposerView *page = open();
    setMelody({{6, 4}, {0, 2}, {10, 4}});
    ComposerFooter *footer = page->footer();
    ComposerGrid *grid = page->grid();
    composer->setMusicRate(2);
    // Kept for comparison: the click on the length slider during playback must leave this value
    // alone.
    const int musicRate = composer->musicRate();
    click(footer->playButton());
    settle();
    ASSERT_TRUE(composer->timerInAction());
    EXPECT_TRUE(footer->stopButton()->isVisible());
    EXPECT_FALSE(footer->playButton()->isVisible());

    const QStringList counts = {"1/3 notes", "2/3 notes", "3/3 notes"};
    // Each start is the one before plus its length: 1, then 1 + 4 = 5, then 5 + 2 = 7.
    const int starts[] = {1, 5, 7};
    const int lengths[] = {4, 2, 4};
    // A rest has no row of its own, marked here by -1; row 2 is looked at instead, since the
    // rest's columns must show as sounding too.
    const int rows[] = {0, -1, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(footer->countText()->text(), counts[i]);
        const QImage image = grid->grab().toImage();
        for (int k = starts[i]; k < starts[i] + lengths[i]; ++k) {
            const int row = rows[i] >= 0 ? rows[i] : 2;
            const ComposerGrid::CellLook look = grid->cellLook(k, row);
            EXPECT_TRUE(look.sounding) << k;
            // The cell is page-coloured between its dashes, which take the fill colour.
            const QList<QRectF> dashes = ComposerGrid::dashes(look.rect, grid->geometryModel().cell());
            ASSERT_GE(dashes.size(), 2);
            // At this window size the cell is 35.6, so (0.84 * 35.6 + 2) / 4 = 7.976, which rounds
            // to 8 dashes.
            EXPECT_EQ(dashes.size(), int(std::lround((0.84 * grid->geometryModel().cell() + 2) / 4)));
            const QPointF inDash = dashes[1].center();
            // The dashes are stacked from top to bottom, so the point halfway between the bottom
            // of one and the top of the next lies in the gap.
            const QPointF between((dashes[1].center().x()), (dashes[1].bottom() + dashes[2].top()) / 2);
            EXPECT_EQ(pixel(image, inDash), look.color);
            EXPECT_EQ(pixel(image, between), QColor("#fff9f3"));
        }
        EXPECT_FALSE(grid->cellLook(starts[i] + lengths[i], 0).sounding);

        // Refused while playing: taps, Clear, the length slider, the menu, paging.
        const QList<Tone> before = composer->tonsList();
        // The melody ends in column 10, so column 12 is free and the tap would add a note if
        // playback did not refuse it.
        click(grid, cellCentre(grid, 12, 9));
        click(page->clearButton());
        click(footer->lengthSlider(),
              QPoint(footer->lengthSlider()->width() - 2, footer->lengthSlider()->height() / 2));
        click(page->menuButton());
        EXPECT_EQ(composer->tonsList(), before);
        EXPECT_EQ(composer->musicRate(), musicRate);
        // The slider must also show the old stop again; a thumb left at the clicked end would
        // disagree with the composer.
        EXPECT_EQ(footer->lengthSlider()->value(), ComposerController::musicRatePosition(musicRate));
        EXPECT_FALSE(page->filesMenu()->isOpen());
        EXPECT_FALSE(footer->previousButton()->isEnabled());
        EXPECT_FALSE(footer->nextButton()->isEnabled());
        // The volume stays usable.
        footer->volumeSlider()->setFocus(Qt::TabFocusReason);
        pressKey(footer->volumeSlider(), Qt::Key_Right);

        // One position lasts a sixteenth of a second, so 4 positions take 250 ms and 2 take 125.
        // Advancing by exactly that brings the playhead to the start of the next entry.
        scheduler->advance(lengths[i] * 1000 / 16);
        settle();
    }
    // The Right key was pressed once in each of the three rounds, 0.1 at a time, so the volume has
    // gone from 0.4 to 0.7.
    EXPECT_NEAR(composer->volume(), 0.7, 1e-9);
    EXPECT_EQ(footer->countText()->text(), "1/3 notes"); // the loop starts over
    click(footer->stopButton());
    settle();
    EXPECT_FALSE(composer->timerInAction());
    EXPECT_EQ(footer->countText()->text(), "3 notes");
}

// A system without an audio output: the melody would play in silence, so the
// user is told, once, in the page's language, when the playback starts (a note
// tapped on the grid says nothing); the notice stays long enough to read and
// goes at the user's next press after that. The playback itself runs as usual,
// but no note reaches the synthesiser, which nothing would pull.
TEST_F(ComposerPage, WithoutAnAudioOutputTheUserIsToldOnceWhenThePlaybackStarts)
{
    // Replaces the output from SetUp with one whose synthesisers report no audio; this has to
    // happen before the playback that should tell the user.
    composer->setMelodyOutput(std::make_unique<MelodyOutput>(
        [this] { return std::make_unique<QuietSynthesiser>(notes, false); }));
    landing->setLanguage(QStringLiteral("ru"));
    ComposerView *page = open();
    ComposerGrid *grid = page->grid();
    click(grid, cellCentre(grid, 1, 0));
    settle();
    ASSERT_EQ(composer->tonsList().size(), 1);
    EXPECT_FALSE(page->messageBar()->isVisible()) << "told at a tap: " << page->messageBar()->text().toStdString();

    ComposerFooter *footer = page->footer();
    click(footer->playButton());
    settle();
    ASSERT_TRUE(composer->timerInAction());
    EXPECT_TRUE(page->messageBar()->isVisible());
    EXPECT_EQ(page->messageBar()->text(), translate(QStringLiteral("No_audio_output")));
    // If the language had no entry and translate gave back the key, the comparison above would
    // pass all the same; this line makes sure that a real text is shown.
    EXPECT_NE(page->messageBar()->text(), QStringLiteral("No_audio_output"));
    scheduler->advance(1000); // four loops of the one note
    settle();
    EXPECT_TRUE(composer->timerInAction());
    EXPECT_EQ(notes.join(QStringLiteral(", ")).toStdString(), "");
    const int reading = MessageBar::readingMs(page->messageBar()->text());
    // Guards the test itself: were the reading time no longer than the usual one, the next steps
    // could not tell the two apart.
    ASSERT_GT(reading, MessageBar::kShowMs);
    // One second has passed already, so this stops one millisecond short of the reading time: with
    // 4000 ms it advances 2999 and lands at 3999.
    scheduler->advance(reading - 1000 - 1);
    settle();
    EXPECT_TRUE(page->messageBar()->isVisible()) << "gone before its reading time";
    scheduler->advance(60'000); // the user looked away
    settle();
    EXPECT_TRUE(page->messageBar()->isVisible()) << "gone unread";
    // This press does two things: it stops the playback, and as the first press after the reading
    // time it also dismisses the notice.
    click(footer->stopButton());
    settle();
    EXPECT_FALSE(composer->timerInAction());
    EXPECT_FALSE(page->messageBar()->isVisible());
    // The same output is played a second time, and the notice must stay away.
    click(footer->playButton());
    settle();
    EXPECT_TRUE(composer->timerInAction());
    EXPECT_FALSE(page->messageBar()->isVisible());
    click(footer->stopButton());
    settle();
    EXPECT_FALSE(composer->timerInAction());
}

// The no-audio notice stands on one line, clear of every control of the page,
// in short and long languages, in every direction and at both window sizes.
TEST_F(ComposerPage, TheNoAudioNoticeStandsOnOneLineClearOfTheControls)
{
    for (const QSize window : {QSize(1400, 760), QSize(1100, 700)}) {
        for (const char *language : {"en", "de", "ru", "he", "ar"}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(language)).arg(window.width()).toStdString());
            // The notice comes once for an output, so each round needs a new one to see it again.
            composer->setMelodyOutput(std::make_unique<MelodyOutput>(
                [this] { return std::make_unique<QuietSynthesiser>(notes, false); }));
            landing->setLanguage(QString::fromLatin1(language));
            // Pages from earlier rounds are popped, down to the first, so that one composer page
            // is on the router. In the very first round the shell does not exist yet and open
            // starts it.
            if (shell)
                while (shell->router().depth() > 1)
                    shell->router().pop();
            ComposerView *page = open(window);
            ASSERT_NE(page, nullptr);
            setMelody({{6, 4}});
            click(page->footer()->playButton());
            settle();
            MessageBar *notice = page->messageBar();
            ASSERT_TRUE(notice->isVisible());
            const int line = notice->fontMetrics().lineSpacing();
            EXPECT_LT(notice->height(), 2 * line + 24) << notice->width() << " wide: " << notice->text().toStdString();
            // Both rectangles are taken in window coordinates, since the notice and the controls
            // may have different parents and their own positions could not be compared.
            const QRect place = placeInWindow(notice);
            EXPECT_TRUE(placeInWindow(page).contains(place));
            for (QWidget *control : page->findChildren<QWidget *>()) {
                // Plain containers are left out: one that holds the notice would overlap it by
                // nature. Hidden controls are skipped too, such as Play while Stop is shown.
                const bool isControl = qobject_cast<QAbstractButton *>(control)
                                       || qobject_cast<QAbstractSlider *>(control) || control == page->grid();
                if (isControl && control->isVisible()) {
                    EXPECT_FALSE(placeInWindow(control).intersects(place)) << control->objectName().toStdString();
                }
            }
            // Ends the playback before the next round swaps the output and the language.
            click(page->footer()->stopButton());
            settle();
        }
    }
}

// The notice comes as the playback starts: Stop, and every other control the
// page offers, stays in sight while it shows, and a click on Stop through the
// window ends the playback.
TEST_F(ComposerPage, TheNoAudioNoticeLeavesStopInSightAndInReach)
{
    composer->setMelodyOutput(std::make_unique<MelodyOutput>(
        [this] { return std::make_unique<QuietSynthesiser>(notes, false); }));
    ComposerView *page = open();
    setMelody({{6, 4}, {10, 4}, {13, 8}});
    ComposerFooter *footer = page->footer();
    click(footer->playButton());
    settle();
    ASSERT_TRUE(composer->timerInAction());
    MessageBar *notice = page->messageBar();
    ASSERT_TRUE(notice->isVisible());
    const QRect noticePlace = placeInWindow(notice);
    EXPECT_TRUE(placeInWindow(page).contains(noticePlace));
    for (QWidget *control : page->findChildren<QWidget *>()) {
        const bool isControl = qobject_cast<QAbstractButton *>(control) || qobject_cast<QAbstractSlider *>(control)
                               || control == page->grid();
        if (isControl && control->isVisible()) {
            EXPECT_FALSE(placeInWindow(control).intersects(noticePlace)) << control->objectName().toStdString();
        }
    }
    // Stop as the user sees it: the same with the notice as once it has gone
    // (read, and a key pressed).
    const QImage withNotice = windowPicture(page);
    scheduler->advance(MessageBar::readingMs(notice->text()));
    // Shift counts as the key press that dismisses a notice already read, yet it triggers no
    // control, so the playback goes on for the second picture.
    pressKey(page, Qt::Key_Shift);
    settle();
    ASSERT_FALSE(notice->isVisible());
    ASSERT_TRUE(composer->timerInAction());
    // Just the rectangle of Stop is compared, because the playhead has moved in the meantime and
    // the grid differs.
    EXPECT_EQ(differingPixels(withNotice, windowPicture(page), placeInWindow(footer->stopButton()), 8), 0);

    // A new output brings the notice back at the next start; the old one has already told the
    // user.
    composer->setMelodyOutput(std::make_unique<MelodyOutput>(
        [this] { return std::make_unique<QuietSynthesiser>(notes, false); }));
    click(footer->stopButton());
    settle();
    click(footer->playButton());
    settle();
    ASSERT_TRUE(notice->isVisible());
    assertHitOwner(footer->stopButton());
    click(footer->stopButton());
    settle();
    EXPECT_FALSE(composer->timerInAction());
}

TEST_F(ComposerPage, HomeAndEscapeStopThePlaybackAndLeave)
{
    startShell();
    setMelody({{6, 4}});
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        auto *page = qobject_cast<ComposerView *>(shell->router().push(QStringLiteral("/ComposerView")));
        ASSERT_NE(page, nullptr);
        settle();
        // Started on the composer and not with the Play button, so leaving the page must stop a
        // playback that the page did not start itself.
        composer->startTimer();
        if (escape)
            pressKey(page, Qt::Key_Escape);
        else
            click(page->homeButton());
        settle();
        EXPECT_FALSE(composer->timerInAction());
        EXPECT_EQ(shell->router().currentRoute(), "/");
    }
}

TEST_F(ComposerPage, UploadAndDownloadNeedAnIdleDevice)
{
    // The page opens with no device, and its buttons must come alive when one is set later,
    // without being opened again.
    device->clearDevice();
    ComposerView *page = open();
    EXPECT_FALSE(page->uploadButton()->isEnabled());
    EXPECT_FALSE(page->downloadButton()->isEnabled());

    device->setDevice(QStringLiteral("device"), QStringLiteral("Velmora"), QStringLiteral("USB"));
    // In this mode the buttons stay enabled, but a click brings up the notice to stop first and
    // writes nothing.
    device->setMainMode(QStringLiteral("02"));
    settle();
    ASSERT_TRUE(page->uploadButton()->isEnabled());
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(page->uploadButton()),
                                    static_cast<QAbstractButton *>(page->downloadButton())}) {
        // The notice and the written packets are cleared before each click, so that the checks see
        // what this button did and not the one before.
        control->closeNotice();
        takeWritten();
        click(button);
        EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
        EXPECT_TRUE(takeWritten().isEmpty());
    }
    control->closeNotice();
    // Python mode refuses the upload by itself, even with the main mode at 00.
    coding->setIsPythonMode(true);
    device->setMainMode(QStringLiteral("00"));
    click(page->uploadButton());
    EXPECT_EQ(control->notice().kind, Notice::Kind::StopFirst);
    coding->setIsPythonMode(false);
    control->closeNotice();

    // Idle: playing stops first, the melody goes out, the circle stands in for the button.
    setMelody({{6, 4}});
    composer->startTimer();
    // Empties the record so that the count of one below covers the upload alone.
    takeWritten();
    usb.onWrite = nullptr;
    click(page->uploadButton());
    settle();
    EXPECT_FALSE(composer->timerInAction());
    const QStringList written = takeWritten();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].startsWith("4714718000000001" "41ff"));
    EXPECT_FALSE(page->uploadButton()->isVisible());
    EXPECT_TRUE(page->uploadCircle()->isVisible());
    EXPECT_EQ(page->uploadCircle()->text(), "0%");
    // The test ends the upload by hand, in place of the device's answer. The flag and the wait for
    // a response are both cleared before the download is tried.
    composer->setPresentUpload(100);
    composer->setIsOnUpload(false);
    device->setNeedGetResponse(false); // the upload is answered
    click(page->downloadButton());
    settle();
    // Comparing the whole list also proves that the request was sent once and that nothing else
    // went out with it.
    EXPECT_EQ(takeWritten(), QStringList{withCs("47147280")});
    EXPECT_TRUE(page->downloadCircle()->isVisible());
    EXPECT_FALSE(page->downloadButton()->isVisible());
    EXPECT_TRUE(page->uploadButton()->isVisible());
    composer->setIsOnDownload(false);
    // TearDown moves the clock ten seconds on, and a response timer still running would fire then
    // for a download that nobody answers.
    device->stopResponseTimer();
}

TEST_F(ComposerPage, FilesMenuRunsTheFileActionsAndClosesOnABroadcast)
{
    ComposerView *page = open();
    ComposerFilesMenu *menu = page->filesMenu();
    // Another screen's wait on the same event survives the menu.
    int otherCalls = 0;
    // The returned token is kept so that the test can ask about this very subscription and remove
    // it at the end.
    const auto other = MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++otherCalls; });

    click(page->menuButton());
    ASSERT_TRUE(menu->isOpen());
    EXPECT_TRUE(menu->button("ComposerMenuLessonPlans")->isEnabled());
    MyApp::to().eventHandler.raise();
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(MyApp::to().eventHandler.isSubscribed(other));
    // The menu's own handler is gone once the broadcast has closed it, which leaves the test's as
    // the single one.
    EXPECT_EQ(MyApp::to().eventHandler.handlerCount(), 1u);
    EXPECT_EQ(otherCalls, 1);

    // Recording: no lesson plans.
    device->setMainMode(QStringLiteral("01"));
    click(page->menuButton());
    ASSERT_TRUE(menu->isOpen());
    EXPECT_FALSE(menu->button("ComposerMenuLessonPlans")->isEnabled());
    menu->close();
    device->setMainMode(QStringLiteral("00"));

    // Share / Open through the file dialog: the menu closes and the melody is read.
    QDir().mkpath(temp.filePath("Downloads"));
    locations->downloadsDir = temp.filePath("Downloads");
    const QString file = temp.filePath("Downloads/tune.json");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The single values are stored as strings and those of the tones as numbers, so reading has to
    // convert them: the musicRate "8" ends up at stop 5 of the length slider.
    out.write(R"({"composerController" :{"tonsList":[{"tone":6,"length":4}],"startIndex":"0","composerRate":"0.25","musicRate":"8","volume":"0.4"}})");
    out.close();
    picker->answer = file;
    click(page->menuButton());
    click(menu->button("ComposerMenuShareOpen"));
    settle();
    EXPECT_FALSE(menu->isOpen());
    ASSERT_EQ(picker->asked.size(), 1);
    EXPECT_EQ(picker->asked[0][1], locations->downloadsDir);
    EXPECT_EQ(composer->tonsList(), (QList<Tone>{{6, 4}}));
    EXPECT_EQ(page->footer()->lengthSlider()->value(), 5);

    // Lesson plans: the composer's lesson-plan folder, then the PDF page.
    const QString pdf = temp.filePath("plan.pdf");
    // No file is written at this path; the test follows the choice up to the route of the PDF page
    // and no further.
    picker->answer = pdf;
    click(page->menuButton());
    click(menu->button("ComposerMenuLessonPlans"));
    settle();
    ASSERT_EQ(picker->asked.size(), 2);
    EXPECT_TRUE(picker->asked[1][1].contains("Composer")) << picker->asked[1][1].toStdString();
    EXPECT_EQ(shell->router().currentRoute(), "/Pdf");
    // The handler refers to a local counter, while the event belongs to the application object;
    // left subscribed, a later raise would write to a dead variable.
    MyApp::to().eventHandler.remove(other);
}

TEST_F(ComposerPage, NoteCellsAreAccessibleButtons)
{
    ComposerView *page = open();
    ComposerGrid *grid = page->grid();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(node, nullptr);
    const int columns = grid->geometryModel().gridColumns();
    // The label column has no buttons: with 62 columns there are 16 * 61 = 976 children.
    ASSERT_EQ(node->childCount(), 16 * (columns - 1));
    // Children run down one column before the next begins, so the index is 16 * (column - 1) +
    // row. Index 15 is the bottom of the first column, tone 21, and 16 is the top of the second,
    // tone 6 again.
    struct {
        int index;
        const char *name;
    } cases[] = {{0, "Play note 6"}, {15, "Play note 21"}, {16, "Play note 6"}, {16 * (columns - 1) - 1, "Play note 21"}};
    for (const auto &c : cases) {
        QAccessibleInterface *cell = node->child(c.index);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), c.name);
        EXPECT_EQ(cell->role(), QAccessible::Button);
        EXPECT_EQ(node->indexOfChild(cell), c.index);
    }
    // Pressing the first cell of the C row places a note at position 0.
    node->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(composer->tonsList().size(), 1);
    EXPECT_EQ(composer->tonsList()[0].tone, 6);
}

TEST_F(ComposerPage, ArabicKeepsTheGridLeftToRight)
{
    ComposerView *page = open();
    // The locale changes while the page is open, so the layout has to adapt in place.
    shell->router().setLocale(QStringLiteral("ar"));
    settle();
    // Without this, the checks below would also pass if the direction had never changed.
    ASSERT_EQ(root->layoutDirection(), Qt::RightToLeft);
    ComposerGrid *grid = page->grid();
    EXPECT_EQ(grid->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->footer()->layoutDirection(), Qt::LeftToRight);
    // The label column is at the left, the Home button before the Menu button.
    EXPECT_LT(grid->mapTo(page, QPoint(0, 0)).x(), page->width() / 10);
    EXPECT_LT(page->homeButton()->x(), page->menuButton()->x());
    EXPECT_LT(page->footer()->previousButton()->x(), page->footer()->nextButton()->x());
    setMelody({{6, 4}});
    const QImage image = grid->grab().toImage();
    // The note starts in column 1, right beside the labels, so the cells are not mirrored in
    // painting either.
    EXPECT_EQ(pixel(image, cellCentre(grid, 1, 0)), QColor("#565380"));
}

TEST(SliderArtWidgetSteps, ValuesSnapToStepsFromTheMinimumAndOnlyUserMovesReport)
{
    // Comes first because this test has no fixture, and a widget cannot be constructed before the
    // application object exists.
    uiApp();
    // The step is (value - min) / step, rounded, after the value is held within the range: 0.46
    // gives 1.6 and so 2, and 1.5 is cut to 1.0, which is step 7. With min equal to max the answer
    // is 0.
    const struct {
        double value, min, max, step;
        int expected;
    } cases[] = {
        {0.4, 0.3, 1.0, 0.1, 1}, {0.44, 0.3, 1.0, 0.1, 1}, {0.46, 0.3, 1.0, 0.1, 2}, {0.2, 0.3, 1.0, 0.1, 0},
        {1.5, 0.3, 1.0, 0.1, 7}, {5, 1, 25, 1, 4},        {25, 1, 25, 1, 24},       {3, 1, 1, 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SliderArtWidget::stepOf(c.value, c.min, c.max, c.step), c.expected) << c.value;

    QList<double> reported;
    SliderArtWidget::Options o;
    o.min = 0.3;
    o.max = 1.0;
    o.stepSize = 0.1;
    o.value = 0.4;
    o.onChanged = [&](double v) { reported.append(v); };
    SliderArtWidget slider(o);
    slider.resize(300, 60);
    slider.show();
    // Setting the value from code must stay silent; a report here could feed a change back to the
    // code that made it.
    slider.setSliderValue(0.8);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_DOUBLE_EQ(slider.sliderValue(), 0.8);
    // Half a thumb from the left edge is where the thumb's centre stands at the minimum, so this
    // click gives 0.3 and is the one move reported.
    click(&slider, QPoint(int(SliderArtWidget::kThumbSize / 2), 30));
    EXPECT_EQ(reported, QList<double>{0.3});
}
