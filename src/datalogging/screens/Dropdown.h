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

    // selectedValue none (or a text not among the items) shows the hint.
    Dropdown(const QStringList &items, const QString &hint, const std::optional<QString> &selectedValue,
             std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
    ~Dropdown() override;

    bool isMenuOpen() const { return m_isMenuOpen; }
    bool hasEscapeHandler() const { return bool(m_escapeHandler); }
    // Escape handlers of all drop-downs now registered.
    static int escapeHandlerCount();

    void showPopup() override;
    void hidePopup() override;

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;

private:
    void handleMenuStateChange(bool isOpen);
    void removeEscapeHandler();

    bool m_isMenuOpen = false;
    QPointer<QObject> m_escapeHandler;
};

} // namespace brenlow
