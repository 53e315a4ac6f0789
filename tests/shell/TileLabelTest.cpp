// The landing tiles' labels drawn whole: on the landing page and the three
// section pages, reached by clicks through the window, in languages whose
// labels are long, at 1400 x 760 and 1100 x 700. Read from the window's
// pixels: the label's white letters stand inside the part of the label bar
// that the tile's frame leaves in sight, none of them run into the frame, the
// bar's edge or the tile's rounded corners (where a letter is cut, its white
// strokes run up to the cut), and they are tall enough to read.

#include "datalogging/screens/ScreensFixture.h"

#include "settings/Translations.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/LottieButton.h"
#include "support/Pictures.h"
#include "support/UserInput.h"

#include <QDir>
#include <QPainterPath>
#include <QTransform>

namespace brenlow::test {
namespace {

// The tile's inside as its frame leaves it in sight, from the frame's given
// look: a 15-wide border with corners of radius 25, scaled by 1.025 about the
// tile's centre (its inner side lies 15 inside, its corners 7.5 less round).
QPainterPath insideTheFrame(const QRectF &tile)
{
    QPainterPath inside;
    inside.addRoundedRect(tile.adjusted(15, 15, -15, -15), 17.5, 17.5);
    QTransform scale;
    scale.translate(tile.center().x(), tile.center().y());
    scale.scale(1.025, 1.025);
    scale.translate(-tile.center().x(), -tile.center().y());
    return scale.map(inside);
}

// A pixel of the label's white letters (the frame and the page are #fff9f3).
bool white(QRgb p)
{
    return (p & 0xffffff) == 0xffffff;
}

// The letters' black shadow within 3 pixels of (x, y).
bool shadowBeside(const QImage &picture, int x, int y)
{
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (picture.rect().contains(x + dx, y + dy) && qGray(picture.pixel(x + dx, y + dy)) < 80)
                return true;
    return false;
}

class TileLabel : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        // The tiles stand on their first frame: one picture per page.
        landing->setLottieAnimationsEnabled(false);
        startShell();
        settle();
    }

    LandingView *page() const { return qobject_cast<LandingView *>(shell->router().top()); }

    // The window as drawn, and its tiles' labels and places in it.
    struct Shot {
        QImage picture;
        // Each tile's label, the text it shows and its place.
        struct Tile {
            QString label, text;
            QRectF box;
        };
        QList<Tile> tiles;
    };
    Shot shoot(const QString &name)
    {
        Shot shot{windowPicture(root.get()), {}};
        if (LandingView *view = page())
            for (LottieButton *tile : view->tiles())
                shot.tiles.append({tile->label(), translate(tile->label()),
                                   QRectF(tile->mapTo(root.get(), QPoint(0, 0)), QSizeF(tile->size()))});
        const QString folder = qEnvironmentVariable("BRENLOW_TEST_PICTURES");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            shot.picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        return shot;
    }

    // Each tile's label in `shot` drawn whole. Its letters are its white
    // pixels that have the black of the letters' shadow beside them, where
    // the same page in another language whose label differs (among
    // `others`) is not white: the pictures' own whites (a thermometer, a
    // bubble) have no shadow beside them unless a label stands over them,
    // and are white in the other language unless its label covers them.
    static void expectLabelsWhole(const Shot &shot, const QList<Shot> &others)
    {
        ASSERT_FALSE(shot.tiles.isEmpty());
        for (qsizetype i = 0; i < shot.tiles.size(); ++i) {
            const auto &[label, text, box] = shot.tiles[i];
            SCOPED_TRACE(label.toStdString());
            const auto other = std::find_if(others.begin(), others.end(), [&](const Shot &o) {
                return o.tiles.size() == shot.tiles.size() && o.tiles[i].text != text;
            });
            ASSERT_NE(other, others.end());
            ASSERT_EQ(box, other->tiles[i].box);
            const QPainterPath inside = insideTheFrame(box);
            // Where the letters may stand: a room of the bar's height and
            // width standing on the frame's inner side (which laps over the
            // bar's foot), moved 3 up as the bar's text is.
            const QRectF bar = LottieButton::labelBarRect(box.size(), label).translated(box.topLeft());
            QRectF room = bar;
            room.moveBottom(std::min(bar.bottom(), inside.boundingRect().bottom()));
            room = (room & inside.boundingRect()).translated(0, -3);
            // The letters from well above the room to the tile's foot.
            QRect letters;
            QStringList cut;
            const QRect searched =
                QRectF(box.left(), room.top() - 20, box.width(), box.bottom() - room.top() + 20).toAlignedRect()
                & shot.picture.rect();
            for (int y = searched.top(); y <= searched.bottom(); ++y)
                for (int x = searched.left(); x <= searched.right(); ++x) {
                    if (!white(shot.picture.pixel(x, y)) || white(other->picture.pixel(x, y))
                        || !shadowBeside(shot.picture, x, y))
                        continue;
                    letters |= QRect(x, y, 1, 1);
                    // Clear by a pixel of the room's edges and the frame.
                    const QRectF pixel(x - 1, y - 1, 3, 3);
                    if ((!room.contains(pixel) || !inside.contains(pixel)) && cut.size() < 5)
                        cut.append(QStringLiteral("(%1,%2)").arg(x).arg(y));
                }
            EXPECT_FALSE(letters.isEmpty()) << "no label drawn";
            EXPECT_TRUE(cut.isEmpty()) << "letters run into the frame or the bar's edge at "
                                       << cut.join(' ').toStdString() << "; the room " << room.toRect().y() << ".."
                                       << room.toRect().bottom() << ", the letters " << letters.top() << ".."
                                       << letters.bottom();
            // Large enough to read: letters 12 pixels tall at least (the
            // messages' letters are 18).
            EXPECT_GE(letters.height(), 12) << "letters too small to read";
        }
    }

    void clickTile(const char *label)
    {
        LandingView *view = page();
        ASSERT_NE(view, nullptr);
        for (LottieButton *tile : view->tiles())
            if (tile->label() == QLatin1String(label)) {
                click(tile);
                settle();
                settle();
                return;
            }
        FAIL() << "no tile " << label;
    }

    void clickBack()
    {
        ASSERT_TRUE(page() && page()->backButton());
        click(page()->backButton());
        settle();
        settle();
        ASSERT_EQ(shell->router().currentRoute(), "/");
    }
};

// German, Russian, French and Greek (whose science, data-logging and
// programming words are the longest) and English, on the landing page and
// each section page, at both window sizes.
TEST_F(TileLabel, EveryTilesLabelIsDrawnWholeInLongLanguagesAtBothSizes)
{
    const QList<const char *> languages{"de", "ru", "fr", "el", "en"};
    const QList<const char *> sections{"SCIENCE", "ENGINEERING", "ART"};
    for (const QSize size : {QSize(1400, 760), QSize(1100, 700)}) {
        // Each language's pages: the landing page, then each section page.
        QList<QList<Shot>> shots;
        for (const char *language : languages) {
            landing->setLanguage(QString::fromLatin1(language));
            root->resize(size);
            settle();
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(language)).arg(size.width());
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(shell->router().currentRoute(), "/");
            QList<Shot> pages{shoot(name + QStringLiteral("-landing"))};
            for (const char *section : sections) {
                clickTile(section);
                pages.append(shoot(name + QStringLiteral("-") + QLatin1String(section)));
                clickBack();
                if (HasFatalFailure())
                    return;
            }
            shots.append(pages);
        }
        for (qsizetype l = 0; l < languages.size(); ++l) {
            for (qsizetype p = 0; p < shots[l].size(); ++p) {
                // Against English first, whose labels are short.
                QList<Shot> others;
                for (qsizetype k = languages.size() - 1; k >= 0; --k)
                    if (k != l)
                        others.append(shots[k][p]);
                SCOPED_TRACE(QStringLiteral("%1 at %2, page %3")
                                 .arg(QLatin1String(languages[l]))
                                 .arg(size.width())
                                 .arg(p == 0 ? QStringLiteral("landing") : QLatin1String(sections[p - 1]))
                                 .toStdString());
                expectLabelsWhole(shots[l][p], others);
            }
        }
    }
    landing->setLanguage(QStringLiteral("en"));
}

} // namespace
} // namespace brenlow::test
