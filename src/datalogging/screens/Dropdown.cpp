/*
 * Builds a combo box whose items carry a shown text and, as item data, the value by which a choice
 * is looked up and reported. The constructor does the one-time work: style sheet, items, starting
 * choice, hint size, arrow and the callback for picks. Whether the field shows its hint lives in
 * the dynamic property "placeholder", which the style sheet matches, so a change of it needs a
 * repolish. Opening and closing both run through handleMenuStateChange(), which ties the life of
 * the application-wide Escape filter to the open menu.
 */
#include "Dropdown.h"

#include "settings/LanguageHelpers.h"
#include "shell/widgets/Dropdowns.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/Glyph.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace brenlow {

namespace {

// Raised and lowered only by EscapeHandler's constructor and destructor, so it counts the live
// filters of all fields together.
int g_escapeHandlers = 0;

// Closes the open menu on Escape and keeps the key from everyone else.
class EscapeHandler : public QObject {
public:
    explicit EscapeHandler(Dropdown *dropdown) : QObject(dropdown), m_dropdown(dropdown)
    {
        ++g_escapeHandlers;
        qApp->installEventFilter(this);
    }
    ~EscapeHandler() override
    {
        qApp->removeEventFilter(this);
        --g_escapeHandlers;
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        if (!m_dropdown->isMenuOpen())
            return false;
        // This call ends in removeEscapeHandler(), which deletes this very object, so nothing
        // after it may touch a member.
        m_dropdown->hidePopup();
        return true;
    }

private:
    Dropdown *m_dropdown;
};

} // namespace

// The two side paddings add up to 66 px in either direction, so the text room is the same
// mirrored. hintPx reaches only the placeholder rule; values and list keep kFontPx. The red rule
// needs both properties, so a marked field that holds a choice looks normal.
QString Dropdown::styleSheetFor(bool rtl, int hintPx)
{
    // The arrow stands at the field's end edge, the value starts at the other.
    return QStringLiteral(
               "QComboBox { combobox-popup: 0; background: white; border: 1.2px solid black; border-radius: 30px;"
               " padding: 0 %1px 0 %2px; font-size: %3px; font-weight: bold; color: black; }"
               "QComboBox[placeholder=\"true\"] { color: #9E9E9E; font-size: %4px; }"
               "QComboBox[placeholder=\"true\"][marked=\"true\"] { color: #DD2121; border: 2px solid #DD2121; }"
               "QComboBox::drop-down { width: 0px; border: none; }"
               "QComboBox::down-arrow { image: none; width: 0px; }"
               "QComboBox QAbstractItemView { background: white; border: 1px solid #BDBDBD; border-radius: 14px; padding: 6px;"
               " font-size: %3px;"
               " font-weight: bold; color: black; selection-background-color: #eeefef; selection-color: black; outline: 0; }"
               "QComboBox QAbstractItemView::item { min-height: 44px; padding: 0 12px; }")
        .arg(rtl ? 22 : 44)
        .arg(rtl ? 44 : 22)
        .arg(kFontPx)
        .arg(hintPx);
}

void Dropdown::setMarked(bool marked)
{
    if (isMarked() == marked)
        return;
    setProperty("marked", marked);
    // The style sheet reads the property only when polished again.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

Dropdown::Dropdown(const QStringList &items, const QString &hint, const std::optional<QString> &selectedValue,
                   std::function<void(const QString &)> onChanged, QWidget *parent)
    : Dropdown(items, items, hint, selectedValue, std::move(onChanged), parent)
{
}

Dropdown::Dropdown(const QStringList &texts, const QStringList &values, const QString &hint,
                   const std::optional<QString> &selectedValue, std::function<void(const QString &)> onChanged,
                   QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("Dropdown"));
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(hint);
    const bool rtl = Helpers::getTextDirection() == Qt::RightToLeft;
    setStyleSheet(styleSheetFor(rtl, kFontPx));
    new FocusRingLayer(this, kHeight / 2.0);
    setPlaceholderText(hint);
    // A list of values shorter than the texts is allowed: an item without a value of its own gets
    // its text instead.
    for (qsizetype i = 0; i < texts.size(); ++i)
        addItem(texts[i], values.value(i, texts[i]));
    alignItemsToStart(this);
    // findData() gives -1 for an unknown value, so that case and no value at all both leave the
    // hint showing.
    setCurrentIndex(selectedValue ? findData(*selectedValue) : -1);
    setProperty("placeholder", currentIndex() < 0);
    // The hint is never cut: a long one (as some languages word it) is drawn
    // smaller, in the room the padding leaves.
    ensurePolished();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    int hintPx = kFontPx;
    // Sizes 18 down to 12 are measured; if none fits, the loop ends at 11, which is used
    // unmeasured.
    for (; hintPx > kHintMinFontPx; --hintPx) {
        QFont f = font();
        f.setPixelSize(hintPx);
        f.setBold(true);
        if (QFontMetrics(f).horizontalAdvance(hint) <= room - 4) // the label keeps a pixel or two aside
            break;
    }
    if (hintPx != kFontPx)
        setStyleSheet(styleSheetFor(rtl, hintPx));
    auto *arrow = new QLabel(this);
    // Clicks on the arrow must reach the combo box beneath it.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setPixmap(renderSvg(glyphAssetPath(Glyph::DropDownArrow), QSizeF(30, 30), Qt::black, devicePixelRatioF()));
    arrow->setGeometry(rtl ? 14 : kWidth - 44, (kHeight - 30) / 2, 30, 30);
    // activated comes only from the user's picks, the same item again included; setCurrentIndex()
    // in code neither runs the callback nor updates "placeholder".
    connect(this, qOverload<int>(&QComboBox::activated), this, [this, onChanged = std::move(onChanged)](int index) {
        setProperty("placeholder", false);
        style()->unpolish(this);
        style()->polish(this);
        if (index >= 0 && onChanged)
            onChanged(itemData(index).toString());
    });
}

// Removes the filter while the Dropdown it points to is still whole, rather than leaving it to
// QObject's deletion of children.
Dropdown::~Dropdown() { removeEscapeHandler(); }

void Dropdown::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    layOutFieldText(this, option);
}

int Dropdown::escapeHandlerCount() { return g_escapeHandlers; }

void Dropdown::showPopup()
{
    prepareListToOpen(this);
    QComboBox::showPopup();
    // The base call has just shown the list at its own place, so this has to come after it.
    placeMenuInWindow(this, kMenuMaxHeight);
    handleMenuStateChange(true);
}

// QComboBox calls this virtual itself after a pick, so the filter goes then too, not only on
// Escape.
void Dropdown::hidePopup()
{
    QComboBox::hidePopup();
    handleMenuStateChange(false);
}

void Dropdown::handleMenuStateChange(bool isOpen)
{
    m_isMenuOpen = isOpen;
    if (isOpen) {
        // Showing an already open menu again replaces the filter, so a field has one at most.
        removeEscapeHandler();
        m_escapeHandler = new EscapeHandler(this);
    } else {
        removeEscapeHandler();
    }
}

void Dropdown::removeEscapeHandler()
{
    delete m_escapeHandler.data();
    m_escapeHandler = nullptr;
}

} // namespace brenlow
