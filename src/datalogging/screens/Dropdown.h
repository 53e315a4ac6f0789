#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace brenlow {

// A single-choice drop-down of texts for the data-logging dialogs: a rounded
// field 230 wide whose menu opens below it (at most 400 high, longer lists
// scroll). While the menu is open an application-wide Escape handler closes it
// and consumes the key; closed, Escape passes on to the page.
class Dropdown : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 60;
    static constexpr int kMenuMaxHeight = 400;

    static constexpr int kFontPx = 18;
    // A long hint is drawn smaller to fit the field, never below this size.
    static constexpr int kHintMinFontPx = 11;

    // `texts` shown (in the language in force), each standing for the value at
    // its place in `values`, by which the choice is kept and reported.
    // selectedValue none (or a value not among them) shows the hint, at the
    // largest size up to the values' at which it fits the field.
    Dropdown(const QStringList &texts, const QStringList &values, const QString &hint,
             const std::optional<QString> &selectedValue, std::function<void(const QString &value)> onChanged,
             QWidget *parent = nullptr);
    // Items whose value is their text.
    Dropdown(const QStringList &items, const QString &hint, const std::optional<QString> &selectedValue,
             std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
    ~Dropdown() override;

    // A field that must be chosen before the action the user asked for can
    // run: drawn with a red outline and hint while it shows its hint.
    void setMarked(bool marked);
    bool isMarked() const { return property("marked").toBool(); }

    bool isMenuOpen() const { return m_isMenuOpen; }
    bool hasEscapeHandler() const { return bool(m_escapeHandler); }
    // Escape handlers of all drop-downs now registered.
    static int escapeHandlerCount();

    void showPopup() override;
    void hidePopup() override;

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;

private:
    static QString styleSheetFor(bool rtl, int hintPx);
    void handleMenuStateChange(bool isOpen);
    void removeEscapeHandler();

    bool m_isMenuOpen = false;
    QPointer<QObject> m_escapeHandler;
};

} // namespace brenlow
