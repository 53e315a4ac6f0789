/*
 * Shows one then row as a chain of parts that appear step by step: an output drop-down, then a
 * condition drop-down, then the value editors that the condition calls for, and a delete button.
 * The widget works on a copy of the stored row; a choice builds a changed row and hands it to
 * ControlController, and setRow brings a stored row back in. A key made from the row, the language
 * and the direction decides whether the parts are built again or only refreshed. Texts typed into
 * number fields are held apart from the row, so they survive a rebuild before they are stored.
 */
#include "ThenWidget.h"

#include "ControlColorDialog.h"
#include "ControlRowParts.h"

#include "control/ControlFieldRules.h"
#include "core/Registry.h"
#include "settings/ControlRuleIcons.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "settings/UnitLabelResolver.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brenlow {

namespace {
// The first two are strings because the drop-down options and the chooser strip take their fill as
// text; the other two are border colours for round buttons, which take a QColor.
const QString kPink = QStringLiteral("#FD9A9E");
const QString kPurple = QStringLiteral("#D679B3");
const QColor kChosen{QStringLiteral("#569FA8")};
const QColor kOther{QStringLiteral("#D6D6D6")};

// Maps a value index counted from 1 to the row's field and returns a reference, so assigning to
// the result changes the row. An index other than 1 or 2 gives value3, so callers must keep to
// 1..3.
std::optional<QString> &valueAt(ThenObject &row, int index)
{
    return index == 1 ? row.value1 : index == 2 ? row.value2 : row.value3;
}

// The same mapping for a row that is only read, such as m_row inside const methods.
const std::optional<QString> &valueAt(const ThenObject &row, int index)
{
    return index == 1 ? row.value1 : index == 2 ? row.value2 : row.value3;
}

// Falls back to "en" when no LandingController is registered, so a row can be built without one.
QString language()
{
    auto *landing = Registry::find<LandingController>();
    return landing ? landing->language() : QStringLiteral("en");
}
} // namespace

ThenWidget::ThenWidget(ControlController &control, const ThenObject &row, QWidget *parent)
    : QWidget(parent), m_control(control), m_row(row)
{
    setObjectName(QStringLiteral("ThenWidget"));
    // The texts are filled before build(), which copies them into the number fields. Value indexes
    // count from 1 and the array from 0, hence the shift; an unset value becomes an empty text.
    for (int i = 1; i <= 3; ++i)
        m_texts[i - 1] = valueAt(row, i).value_or(QString());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    build();
}

ThenWidget::~ThenWidget()
{
    // Its layer goes later (a press on it may be under way); nothing in it
    // reaches this row any more.
    if (m_popup)
        m_popup->dismiss();
}

// Takes over a stored row without disturbing what is being typed, and rebuilds only when the row
// needs other parts.
void ThenWidget::setRow(const ThenObject &row)
{
    // Another row taking this editor's place keeps nothing typed for the last.
    const bool another = row.id != m_row.id;
    // A choice in an open popup stores through this editor's current row, so a popup left open
    // across the change would write the old row's choice into the new one.
    if (another && m_popup)
        m_popup->dismiss();
    // This must compare before m_row is overwritten below. With "3" stored and "5" typed, a row
    // that still says "3" leaves the "5" alone, while one that says "4" replaces it.
    for (int i = 1; i <= 3; ++i)
        if (another || valueAt(row, i) != valueAt(m_row, i))
            m_texts[i - 1] = valueAt(row, i).value_or(QString());
    m_row = row;
    // build() reads the row and the texts itself, so nothing is left to refresh after it.
    if (structureKey() != m_builtKey) {
        build();
        return;
    }
    // The same parts: the free outputs and the typed texts change in place.
    m_output->setEntries(outputEntries());
    // A slot is null when the present condition has no number editor for that value.
    for (int i = 0; i < 3; ++i)
        if (m_fields[i])
            m_fields[i]->setText(m_texts[i]);
}

// An output's name serves both as its id and as its label, so the name is what comes back from a
// choice and what the row stores.
QList<ControlIconDropdown::Entry> ThenWidget::outputEntries() const
{
    QList<ControlIconDropdown::Entry> entries;
    for (const QString &name : ControlFields::offeredOutputs(m_control.allowedOutputChosenList(),
                                                             m_control.allowedChosenSensorList(), m_row.chosenOutput))
        entries.append({QVariant(name), Helpers::getThenIconStrByName(name), name});
    return entries;
}

// The index counts from 1, as in valueAt. The result is null outside 1..3, and also when that
// value is edited by something other than a number field or not shown at all. A rebuild replaces
// the fields, so the pointer should not be kept.
ControlValueField *ThenWidget::valueField(int index) const
{
    return index >= 1 && index <= 3 ? m_fields[index - 1] : nullptr;
}

void ThenWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A page is built before the router puts it in the window, whose direction
    // it takes only then: the row's parts are made again at once, in the
    // direction they show in, and not at the row's first edit, which would
    // take the keyboard's place from under the user.
    if (event->type() == QEvent::LayoutDirectionChange && m_body && structureKey() != m_builtKey)
        build();
}

QString ThenWidget::structureKey() const
{
    // What the row's parts are made of; the free outputs that its drop-down
    // offers are not: they change in place (setRow).
    QStringList parts{m_row.chosenOutput.value_or(QStringLiteral("-")),
                      m_row.chosenCondition.value_or(QStringLiteral("-")), m_row.isFirstItem ? "1" : "0", language()};
    // The condition drop-down gets its items only when it is made, so a changed list has to change
    // the key.
    if (m_row.chosenOutput)
        parts += m_control.conditionsForOutput(*m_row.chosenOutput);
    // The choices are drawn from the stored values; the number fields only take texts.
    if (m_row.chosenCondition) {
        // A duration at index 2 with "x" stored adds "2=x", so choosing another one leads to a
        // rebuild that draws it. Number values stay out: storing a typed number must not replace
        // the field being typed in. A colour adds all three values, since it is spread over them.
        for (const auto &e : ControlFields::editorsFor(*m_row.chosenCondition))
            if (e.kind != ControlFields::EditorKind::Number)
                parts.append(QStringLiteral("%1=%2").arg(e.valueIndex).arg(
                    e.kind == ControlFields::EditorKind::Color
                        ? m_row.value1.value_or("-") + m_row.value2.value_or("-") + m_row.value3.value_or("-")
                        : valueAt(m_row, e.valueIndex).value_or(QStringLiteral("-"))));
    }
    // With the direction in the key, changeEvent can tell that the parts were made for the other
    // direction.
    parts.append(QString::number(int(layoutDirection())));
    return parts.join(QLatin1Char('|'));
}

// Replaces the whole body with parts made from m_row and m_texts. The key is recorded first, so it
// describes the row these parts are made from.
void ThenWidget::build()
{
    m_builtKey = structureKey();
    if (m_popup)
        m_popup->dismiss();
    // The old body may hold the button whose press led here, so it is deleted only once control is
    // back in the event loop. Hiding it at once keeps it from taking room in the column beside the
    // new body until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // These parts exist only in some states of the row. Without the reset, a part that is not made
    // again would leave a pointer into the body about to be deleted.
    m_fields = {};
    m_condition = m_duration = m_note = nullptr;
    m_directionButtons.clear();
    m_directionButton = m_colorButton = nullptr;

    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, m_row.isFirstItem ? 20 : 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_body);
    auto *rowWidget = new QWidget(m_body);
    auto *row = new ControlRowLayout(rowWidget, 10);
    column->addWidget(rowWidget);

    const QList<ControlIconDropdown::Entry> entries = outputEntries();
    // The drop-down reports a choice even when it is the current output; chooseOutput tells the
    // two cases apart.
    m_output = new ControlIconDropdown(
        QStringLiteral("DropdownControlThenWidget"), m_row.chosenOutput ? QVariant(*m_row.chosenOutput) : QVariant(),
        m_row.chosenOutput ? Helpers::getThenIconStrByName(*m_row.chosenOutput) : QString(),
        translate(QStringLiteral("Choose_output")), entries, 265,
        [this](const QVariant &name) { chooseOutput(name.toString()); }, rowWidget);
    row->addWidget(m_output);

    if (m_row.chosenOutput) {
        const QStringList conditions = m_control.conditionsForOutput(*m_row.chosenOutput);
        QVariantList items;
        for (const QString &c : conditions)
            items.append(c);
        DropdownControlOptions o;
        // White marks a step still to be done; the fill turns pink once a condition is chosen.
        o.fillColor = m_row.chosenCondition ? kPink : QStringLiteral("white");
        const QString hint = translate(QStringLiteral("Condition"));
        // A condition that only a file brings is shown, though not offered.
        const bool listed = m_row.chosenCondition && conditions.contains(*m_row.chosenCondition);
        // An unlisted condition goes in as the hint, with no selection. The row then reads with
        // its real condition, while the menu still offers only the listed ones.
        m_condition = new DropdownControl(listed ? QVariant(*m_row.chosenCondition) : QVariant(),
                                          m_row.chosenCondition && !listed ? *m_row.chosenCondition : hint, items,
                                          [this](const QVariant &c) { chooseCondition(c.toString()); }, o, rowWidget);
        m_condition->setObjectName(QStringLiteral("ThenCondition"));
        m_condition->setAccessibleName(hint);
        const QString shown = m_row.chosenCondition.value_or(hint);
        // The text's measured width is scaled by 18/13, then 60 is added, with 150 as the least. A
        // measure of 130 gives 180 + 60 = 240; one of 52 gives 72 + 60 = 132 and is raised to 150.
        m_condition->setFixedWidth(std::max(150, m_condition->fontMetrics().horizontalAdvance(shown) * 18 / 13 + 60));
        row->addWidget(m_condition);
    }

    if (m_row.chosenOutput && m_row.chosenCondition) {
        // The condition alone decides which editors appear and in what order; each entry names the
        // value it edits, and that index is what the callbacks store under.
        for (const auto &e : ControlFields::editorsFor(*m_row.chosenCondition)) {
            const int index = e.valueIndex;
            switch (e.kind) {
            case ControlFields::EditorKind::Number: {
                const QString hint = translate(e.hintKey);
                // The field grows with its unit and with the digits beyond two: a suffix of 2
                // characters and a maximum length of 3 give 110 + 22 + 8 = 140.
                const int width = 110 + 11 * int(e.suffix.size()) + 8 * std::max(0, e.maxLength - 2);
                // The callbacks copy what they need from the entry, because they run long after
                // this loop and its entries are gone. An emptied field is stored as an unset
                // value, not as an empty string.
                auto *field = new ControlValueField(
                    hint, QString(), e.suffix, e.maxLength, width,
                    [max = e.maxLength](const QString &previous, const QString &edited) {
                        return ControlFields::thenEditedText(max, previous, edited);
                    },
                    [e](const QString &text, bool gained) { return ControlFields::thenValueFocus(e, text, gained); },
                    [this, index](const QString &text) {
                        storeValue(index, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
                    },
                    rowWidget);
                field->setObjectName(QStringLiteral("ThenValue%1").arg(index));
                field->setText(m_texts[index - 1]);
                // Follows the text at each change, ahead of any store, so a rebuild in the middle
                // of typing can put the same text into the new field.
                connect(field->edit(), &QLineEdit::textChanged, this,
                        [this, index](const QString &t) { m_texts[index - 1] = t; });
                m_fields[index - 1] = field;
                row->addWidget(field);
                break;
            }
            case ControlFields::EditorKind::Duration: {
                QVariantList items;
                for (const auto &d : ControlFields::durations())
                    items.append(d.shown);
                // A negative position means that the stored code is unset or unknown; the
                // drop-down then shows its hint. The items are listed in the order of durations(),
                // so the position fits both lists.
                const int at = ControlFields::durationIndex(valueAt(m_row, index));
                DropdownControlOptions o;
                o.fillColor = kPurple;
                o.dropdownMaxHeight = 250;
                // The language's own word for milliseconds, as on every page.
                o.sufix = UnitLabelResolver::label(UnitKey::millisecond);
                m_duration = new DropdownControl(
                    at >= 0 ? items.at(at) : QVariant(), translate(QStringLiteral("Duration")), items,
                    [this, index](const QVariant &shown) {
                        // The menu works with the shown text while the row stores the code, so the
                        // choice is translated back here. A text that matches no duration stores
                        // nothing.
                        for (const auto &d : ControlFields::durations())
                            if (d.shown == shown.toString())
                                storeValue(index, d.code);
                    },
                    o, rowWidget);
                m_duration->setObjectName(QStringLiteral("ThenDuration"));
                m_duration->setFixedWidth(190);
                row->addWidget(m_duration);
                break;
            }
            case ControlFields::EditorKind::Note: {
                QVariantList items;
                for (const QString &n : ControlFields::noteNames())
                    items.append(n);
                // A note is stored as its position in noteNames(), counted from 0 and written as
                // text: the fourth name is stored as "3". An unset result leaves the hint showing.
                const auto at = ControlFields::noteIndex(valueAt(m_row, index));
                const QString hint = translate(QStringLiteral("Play_note"));
                DropdownControlOptions o;
                o.dropdownMaxHeight = 200;
                o.fillColor = at ? kPink : QStringLiteral("white");
                o.dropdownWidth = std::max(ControlFields::noteChoiceWidth(hint, language()), 120);
                m_note = new DropdownControl(
                    at ? items.at(*at) : QVariant(), hint, items,
                    [this, index](const QVariant &name) {
                        // indexOf gives -1 for a name not in the list, which must not be stored as
                        // a position.
                        const int position = int(ControlFields::noteNames().indexOf(name.toString()));
                        if (position >= 0)
                            storeValue(index, QString::number(position));
                    },
                    o, rowWidget);
                m_note->setObjectName(QStringLiteral("ThenNote"));
                row->addWidget(m_note);
                break;
            }
            case ControlFields::EditorKind::Direction:
                row->addWidget(directionEditor(index, rowWidget));
                break;
            case ControlFields::EditorKind::Color: {
                // A colour takes up all three values, so the entry's index plays no part here. The
                // button is black when the values give no colour.
                const auto colour = ControlFields::rowColor(m_row.value1, m_row.value2, m_row.value3);
                IconButtonOptions o;
                o.borderColor = Qt::black;
                o.borderWidth = 2;
                o.tooltip = translate(QStringLiteral("Choose_color"));
                m_colorButton = new IconButtonWidget(colour.value_or(QColor(Qt::black)), Qt::black,
                                                     [this] { changeColor(); }, 50, o, rowWidget);
                m_colorButton->setObjectName(QStringLiteral("ThenColor"));
                row->addWidget(m_colorButton);
                break;
            }
            }
        }
    }

    m_delete = controlRoundButton(QStringLiteral("assets/svg/DataLogging/general/delete.svg"), 0.8,
                                  QColor(QStringLiteral("#fff9f3")), Qt::transparent, [this] { remove(); }, 50,
                                  translate(QStringLiteral("Delete")), rowWidget);
    m_delete->setObjectName(QStringLiteral("ThenDelete"));
    row->addWidget(m_delete);
    // A child added to a parent that is already visible stays hidden until it is shown, which is
    // the case at each rebuild on screen.
    m_body->show();
}

// Returns one of two parts: a strip with both directions while none is stored, or a single button
// with the stored one, which opens a popup to change it. Storing a value changes the key, which is
// how the row moves from the first to the second.
QWidget *ThenWidget::directionEditor(int index, QWidget *parent)
{
    // Kept for openDirectionPopup, which runs later from a press and has no index passed to it.
    m_directionIndex = index;
    const QString output = m_row.chosenOutput.value_or(QString());
    const auto icons = ControlFields::directionIcons(output);
    const double scale = Helpers::getConditionsThenIconScaleByName(output);
    const auto &value = valueAt(m_row, index);
    if (!value) {
        QList<QWidget *> buttons;
        const QString codes[2] = {ControlFields::kFirstDirection, ControlFields::kSecondDirection};
        for (int i = 0; i < 2; ++i) {
            // Icons and codes are paired by position. The code is copied into the callback, since
            // the array ends with this function.
            auto *b = controlRoundButton(icons[i], scale, Qt::white, kOther,
                                         [this, index, code = codes[i]] { storeValue(index, code); }, 50,
                                         QStringLiteral("ThenDirection%1").arg(i + 1), nullptr);
            m_directionButtons.append(b);
            buttons.append(b);
        }
        return controlChooserStrip(kPurple, buttons, parent);
    }
    const QString shown = Helpers::getConditionsThenIconByName(output, *value);
    m_directionButton = controlRoundButton(shown, scale, QColor(kPink), Qt::transparent,
                                           [this] { openDirectionPopup(); }, 60,
                                           QStringLiteral("ThenDirection"), parent);
    return m_directionButton;
}

void ThenWidget::openDirectionPopup()
{
    // The button is missing while the strip of two choices is shown, so there is nothing to anchor
    // a popup to.
    if (!m_directionButton)
        return;
    const int index = m_directionIndex;
    const QString output = m_row.chosenOutput.value_or(QString());
    const auto icons = ControlFields::directionIcons(output);
    const double scale = Helpers::getConditionsThenIconScaleByName(output);
    const auto &value = valueAt(m_row, index);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ThenDirectionPopup"));
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The two choices side by side in the middle of a white card, as in the
    // if rows' popups: on the panel's own colour the card would not show.
    line->addStretch(1);
    const QString codes[2] = {ControlFields::kFirstDirection, ControlFields::kSecondDirection};
    // The stored direction gets the border for the chosen one. If the value is unset, it equals
    // neither code and both borders stay grey.
    for (int i = 0; i < 2; ++i) {
        // The popup may outlive this editor by a turn (a rebuild let it go).
        auto *b = controlRoundButton(icons[i], scale, Qt::white, value == codes[i] ? kChosen : kOther,
                                     [self = QPointer<ThenWidget>(this), index, code = codes[i]] {
                                         if (!self)
                                             return;
                                         // The popup is dismissed before the store, because
                                         // storing can rebuild the row and replace the button the
                                         // popup is anchored to.
                                         if (self->m_popup)
                                             self->m_popup->dismiss();
                                         self->storeValue(index, code);
                                     },
                                     50, QStringLiteral("ThenDirectionChoice%1").arg(i + 1), content);
        line->addWidget(b);
    }
    line->addStretch(1);
    // Kept so that a rebuild, another row or the destructor can dismiss it.
    m_popup = openControlPopup(content, m_directionButton, Qt::white, 2, 70, this);
}

// Sends a copy of the row with one value replaced; an unset value clears it. m_row is left as it
// is, so setRow can still see the difference when the stored row comes back.
void ThenWidget::storeValue(int index, const std::optional<QString> &value)
{
    ThenObject r = m_row;
    valueAt(r, index) = value;
    m_control.editThenItem(r);
}

void ThenWidget::chooseOutput(const QString &output)
{
    // A number typed for one output means nothing for another. Fields on screen hold their own
    // text, so they are emptied along with m_texts. Choosing the current output again keeps what
    // was typed.
    if (m_row.chosenOutput != output) {
        m_texts = {};
        for (auto *f : m_fields)
            if (f)
                f->setText(QString());
    }
    // Starts from the full row, so the condition and the values go along with the new output;
    // chooseCondition starts from an empty one instead.
    ThenObject r = m_row;
    r.chosenOutput = output;
    m_control.editThenItem(r, true);
}

void ThenWidget::chooseCondition(const QString &condition)
{
    if (m_row.chosenCondition != condition) {
        m_texts = {};
        for (auto *f : m_fields)
            if (f)
                f->setText(QString());
    }
    // Only the id, the output and the first-row flag are carried over. The three values are left
    // out, because another condition may read them with different editors.
    ThenObject r;
    r.id = m_row.id;
    r.chosenOutput = m_row.chosenOutput;
    r.isFirstItem = m_row.isFirstItem;
    r.chosenCondition = condition;
    m_control.editThenItem(r);
}

void ThenWidget::changeColor()
{
    // Copied out of the widget so that the callback works without it, even after this editor is
    // gone.
    const qint64 id = m_row.id;
    ControlController *control = &m_control;
    // The dialog outlives a rebuild of this row: it stores through the
    // controller by the row's id.
    ControlColorDialog::open(ControlFields::dialogStartColor(m_row.value1, m_row.value2, m_row.value3),
                             [control, id](const QColor &c) {
                                 // Looks the row up afresh when a colour is chosen, so other
                                 // changes made while the dialog was open are kept. If the row has
                                 // been removed by then, nothing is stored.
                                 for (const ThenObject &row : control->thenItems()) {
                                     if (row.id != id)
                                         continue;
                                     ThenObject r = row;
                                     const auto values = ControlFields::colorValues(c);
                                     r.value1 = values[0];
                                     r.value2 = values[1];
                                     r.value3 = values[2];
                                     // The three parts of the colour go out in one edit, so no
                                     // mixed colour is stored in between. The return follows at
                                     // once, since the edit can change the list being walked.
                                     control->editThenItem(r);
                                     return;
                                 }
                             },
                             [row = QPointer<ThenWidget>(this)]() -> QWidget * {
                                 // The button is looked up when asked for, because a rebuild
                                 // replaces it; the result is null once the editor is gone.
                                 return row ? row->colorButton() : nullptr;
                             });
}

void ThenWidget::remove()
{
    // The last remaining row is reset instead of removed, so deleting from here does not leave the
    // list without a row to fill in.
    if (m_control.thenItems().size() == 1)
        m_control.resetThenItems();
    else
        m_control.removeThenItem(m_row.id, m_row.chosenOutput);
}

} // namespace brenlow
