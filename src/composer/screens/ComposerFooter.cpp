/*
 * Lays out the controls under the note grid and turns their use into calls on the
 * ComposerController. The composer holds the melody's state; refresh() copies it into the labels,
 * sliders and buttons. The constructor creates the labels and sliders once, while rebuildButtons()
 * replaces the four buttons whenever their size changes, so refresh() has to follow it.
 */
#include "ComposerFooter.h"

#include "SliderComposerWidget.h"

#include "composer/ComposerController.h"
#include "settings/PluralRules.h"
#include "settings/Translations.h"
#include "settings/UnitLabelResolver.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/SliderArtWidget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace brenlow {

namespace {

const QColor kPageButton{QStringLiteral("#E7A900")};
const QColor kPlayButton{QStringLiteral("#0a6d4e")};
const QColor kLightGrey{QStringLiteral("#D3D3D3")};
const QString kTextStyle = QStringLiteral("color: black; font-size: 18px; font-weight: 500;");

// Positions 0 to 7 of the length slider.
QString lengthLabel(int musicRate) { return QString::number(musicRate); }

} // namespace

ComposerFooter::ComposerFooter(ComposerController &composer, QWidget *parent) : QWidget(parent), m_composer(composer)
{
    setObjectName(QStringLiteral("ComposerFooter"));
    // Keeps the previous-page button on the left and the next-page button on the right even when
    // the application runs in a right-to-left language.
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_middle = new QWidget(this);
    auto *middle = new QHBoxLayout(m_middle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);

    m_countBox = new QWidget(m_middle);
    auto *countRow = new QHBoxLayout(m_countBox);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(8);
    m_count = new QLabel(m_countBox);
    m_count->setObjectName(QStringLiteral("ComposerCountText"));
    m_count->setStyleSheet(kTextStyle);
    SliderArtWidget::Options volume;
    // From 0.3 to 1.0 in steps of 0.1 there are eight stops, one for each volume code, 0 to 7,
    // that ToneCode::volumeCode() can produce.
    volume.min = 0.3;
    volume.max = 1.0;
    volume.interval = 0.1;
    volume.stepSize = 0.1;
    volume.iconPath = QStringLiteral("assets/svg/Art/volume.svg");
    volume.activeColor = QColor(QStringLiteral("#E7A900"));
    volume.value = composer.volume();
    volume.onChanged = [this](double v) { onSliderVolumeChanged(v); };
    m_volume = new SliderArtWidget(volume, m_countBox);
    m_volume->setObjectName(QStringLiteral("ComposerVolumeSlider"));
    m_volume->setAccessibleName(translate(QStringLiteral("Volume")));
    countRow->addStretch(1);
    countRow->addWidget(m_count);
    countRow->addWidget(m_volume);

    m_lengthBox = new QWidget(m_middle);
    auto *lengthRow = new QHBoxLayout(m_lengthBox);
    lengthRow->setContentsMargins(0, 0, 0, 0);
    lengthRow->setSpacing(0);
    m_length = new SliderComposerWidget(20, [this](double v) { onSliderRateChanged(v); }, m_lengthBox);
    m_length->setObjectName(QStringLiteral("ComposerLengthSlider"));
    m_length->setAccessibleName(translate(QStringLiteral("Note_length")));
    m_duration = new QLabel(m_lengthBox);
    m_duration->setObjectName(QStringLiteral("ComposerDurationText"));
    m_duration->setStyleSheet(kTextStyle);
    lengthRow->addWidget(m_length);
    lengthRow->addWidget(m_duration);
    lengthRow->addStretch(1);

    // Puts m_middle and its two boxes into their layouts as well as making the buttons, so it
    // needs all three to exist. The area height is still 0 here, so the buttons start at the
    // minimum size of 24.
    rebuildButtons();
    refresh();
}

QString ComposerFooter::countText(const ComposerController &composer)
{
    static constexpr PluralKeys kNotes = {"notes.zero", "notes.one", "notes.two", "notes.few", "notes.many", "notes"};
    const qsizetype total = composer.tonsList().size();
    // The word takes the form of the melody's length, also while it plays ("2/3").
    const QString notes = translateCount(kNotes, total);
    // The playing index counts from 0, so the second of three notes shows as "2/3".
    if (composer.timerInAction())
        return QStringLiteral("%1/%2 %3").arg(composer.playingToneIndex() + 1).arg(total).arg(notes);
    return QStringLiteral("%1 %2").arg(total).arg(notes);
}

QString ComposerFooter::durationText(const ComposerController &composer)
{
    // The shortest text that reads back exactly, with at least one decimal.
    QString number = QString::number(composer.composerRate(), 'g', 15);
    // A whole number such as 2 becomes "2.0"; a text in exponent form is left alone, since ".0"
    // after the exponent would spoil it.
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    return number + QLatin1Char(' ') + UnitLabelResolver::label(UnitKey::second);
}

bool ComposerFooter::canGoBack() const { return !m_composer.timerInAction() && m_composer.startIndex() > 0; }

bool ComposerFooter::canGoForward() const
{
    // gridColumns() includes the label column, so a page shows one note column fewer. With 30
    // columns and a start index of 0, a total length of 29 fits and 30 allows a step forward.
    return !m_composer.timerInAction() &&
           m_composer.startIndex() + m_composer.gridColumns() - 1 < m_composer.getListTonsTotalLength();
}

void ComposerFooter::previousPage()
{
    // Checked here as well as in refresh(), because the method is public and can be called without
    // the button. A page step is gridColumns() - 1, the same amount that nextPage() adds.
    if (canGoBack())
        m_composer.setStartIndex(m_composer.startIndex() - m_composer.gridColumns() + 1);
}

void ComposerFooter::nextPage()
{
    if (canGoForward())
        m_composer.setStartIndex(m_composer.startIndex() + m_composer.gridColumns() - 1);
}

// Serves both the play and the stop button: the composer's timer decides which action applies. An
// empty melody does not start.
void ComposerFooter::playOrStop()
{
    if (m_composer.timerInAction())
        m_composer.stopTimer();
    else if (!m_composer.tonsList().isEmpty())
        m_composer.startTimer();
}

void ComposerFooter::onSliderRateChanged(double value)
{
    // The slider has already moved when this runs, so refusing the change also means putting the
    // thumb back. setStop() takes a slider position, hence the conversion from the rate.
    if (m_composer.timerInAction()) {
        // Refused while playing: the thumb goes back to the length in force.
        m_length->setStop(ComposerController::musicRatePosition(m_composer.musicRate()));
        return;
    }
    m_composer.setMusicRate(int(value));
}

void ComposerFooter::onSliderVolumeChanged(double value) { m_composer.setVolume(value); }

void ComposerFooter::setMeasures(double areaHeight, double footerWidth, double startInset)
{
    // Compared in whole pixels, and before m_areaHeight is overwritten. Going from a height of 400
    // to 405 keeps the size at 32 and spares the rebuild.
    const bool buttonsChange = int(areaHeight * 0.08) != int(m_areaHeight * 0.08);
    m_areaHeight = areaHeight;
    m_footerWidth = footerWidth;
    m_startInset = startInset;
    // Both boxes get the same width, which keeps the play button in the middle. For a footer 1200
    // wide each box is 435 and the middle part 920, leaving 50 for the button; each slider takes
    // 300 of its box and leaves 135 for the text.
    const double box = 135 + footerWidth / 4;
    m_middle->setFixedWidth(int(footerWidth * 0.6 + 200));
    m_countBox->setFixedWidth(int(box));
    m_lengthBox->setFixedWidth(int(box));
    m_volume->setFixedWidth(int(footerWidth / 4));
    m_volume->setTrackHeight(0.04 * areaHeight);
    m_length->setFixedWidth(int(footerWidth / 4));
    m_length->setThickness(0.04 * areaHeight);
    if (buttonsChange)
        rebuildButtons();
    refresh();
}

// Empties both layouts and fills them again with new buttons. Pointers obtained from
// previousButton(), playButton() and the like must not be kept across a call to setMeasures(),
// which may come here.
void ComposerFooter::rebuildButtons()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // Spacers have no widget. m_middle is spared because it is put back below, as are the two
    // boxes in the inner loop.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != m_middle)
            w->deleteLater();
        delete item;
    }
    auto *middle = static_cast<QHBoxLayout *>(m_middle->layout());
    while (QLayoutItem *item = middle->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != m_countBox && w != m_lengthBox)
            w->deleteLater();
        delete item;
    }
    // Areas lower than 300 all get the minimum size: 0.08 × 300 is 24.
    const double size = std::max(24.0, 0.08 * m_areaHeight);
    auto pageButton = [&](const char *svg, const char *name, const QString &key, std::function<void()> action) {
        IconButtonOptions o;
        o.imgPath = QStringLiteral("assets/svg/Composer/%1.svg").arg(QLatin1String(svg));
        o.iconWidth = size * 0.6;
        o.iconHeight = size * 0.6;
        o.tooltipKey = key;
        auto *button = new IconButtonWidget(kPageButton, kLightGrey, std::move(action), size, o, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    auto playButton = [&](Glyph glyph, const char *name, const QString &key) {
        IconButtonOptions o;
        o.icon = glyph;
        o.iconWidth = size * 0.6;
        o.tooltipKey = key;
        auto *button = new IconButtonWidget(kPlayButton, kLightGrey, [this] { playOrStop(); }, size, o, m_middle);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    // The members point to the new buttons from here on, although the old ones exist until their
    // deferred deletion.
    m_previous = pageButton("prev", "ComposerPreviousPage", QStringLiteral("Previous_page"), [this] { previousPage(); });
    m_next = pageButton("next", "ComposerNextPage", QStringLiteral("Next_page"), [this] { nextPage(); });
    // Play and stop sit side by side in the layout; refresh() hides one of them, so they appear to
    // share one place.
    m_play = playButton(Glyph::Play, "ComposerPlay", QStringLiteral("Play"));
    m_stop = playButton(Glyph::Stop, "ComposerStop", QStringLiteral("Stop"));

    row->addSpacing(int(m_startInset));
    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_middle, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    row->addSpacing(5);

    middle->addWidget(m_countBox, 0, Qt::AlignVCenter);
    middle->addStretch(1);
    middle->addWidget(m_play, 0, Qt::AlignVCenter);
    middle->addWidget(m_stop, 0, Qt::AlignVCenter);
    middle->addStretch(1);
    middle->addWidget(m_lengthBox, 0, Qt::AlignVCenter);
}

void ComposerFooter::refresh()
{
    const bool playing = m_composer.timerInAction();
    // The buttons are held by QPointer, which turns null if one has been destroyed.
    if (m_previous)
        m_previous->setEnabled(canGoBack());
    if (m_next)
        m_next->setEnabled(canGoForward());
    if (m_play)
        m_play->setVisible(!playing);
    if (m_stop)
        m_stop->setVisible(playing);
    m_count->setText(countText(m_composer));
    m_duration->setText(durationText(m_composer));
    // While the user drags a thumb it is left alone, otherwise a refresh would pull it out of the
    // user's hand. The length label is updated even then.
    if (!m_volume->isSliderDown())
        m_volume->setSliderValue(m_composer.volume());
    m_length->setLabel(lengthLabel(m_composer.musicRate()));
    if (!m_length->isSliderDown())
        m_length->setStop(ComposerController::musicRatePosition(m_composer.musicRate()));
}

} // namespace brenlow
