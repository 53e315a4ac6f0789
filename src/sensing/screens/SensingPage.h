#pragma once

#include "shell/Page.h"
#include "shell/widgets/CoalescedCall.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

namespace brenlow {

class HeaderUsbBluetooth;
class IconButtonWidget;

// The display button of the sensing toolbar: a rounded pill with the display
// kind's icon in a white circle, its name and a drop-down arrow.
class SensingDisplayButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SensingDisplayButton(QWidget *parent = nullptr);
    void setKind(const QString &kind);
    const QString &kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_kind;
};

// The sensing toolbar: Home, then the display-kind button and its menu.
class SensingToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPopupHeight = 145;
    static constexpr double kPopupElevation = 15;
    static constexpr int kPopupColumns = 2;
    // The menu opens below the display button, never over it.
    static inline const QPointF kPopupOffset{50, 0};
    static inline const QColor kCurrentEntry{QStringLiteral("#0a6d4e")};

    explicit SensingToolbar(double height, QWidget *parent = nullptr);
    ~SensingToolbar() override;

    // The menu's extra width and its column's width by the language code.
    static double popupAdditionalWidth(const QString &language);
    static double menuWidth(const QString &language);
    // The icon of a display kind.
    static QString kindIcon(const QString &kind);

    IconButtonWidget *homeButton() const { return m_home; }
    SensingDisplayButton *displayButton() const { return m_display; }
    // Opens the display-kind menu at the display button.
    void getCustomDisplayPopup();
    CustomPointedPopup2 *popup() const { return m_popup; }
    // The menu's entries while it is open.
    QList<QAbstractButton *> menuEntries() const;

    void refresh();

private:
    IconButtonWidget *m_home;
    SensingDisplayButton *m_display;
    QPointer<CustomPointedPopup2> m_popup;
    QPointer<QWidget> m_menu;
};

// Spinning lines, one turn every 3 seconds: the device's sensor list is on its way.
class SensingLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SensingLoadingIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {80, 80}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_turn;
};

// The live-sensing screen ("/Sensing"): the toolbar and the header bar over the
// page of the display kind. It owns the poll while it is open: opening starts
// it, every rebuild restarts it for the page shown (so the next request leaves
// one period after the last answer), closing stops it.
class SensingPage : public Page {
    Q_OBJECT
public:
    static constexpr double kBandHeight = 110;

    explicit SensingPage(QWidget *parent = nullptr);
    ~SensingPage() override;

    SensingToolbar *toolbar() const { return m_toolbar; }
    HeaderUsbBluetooth *header() const { return m_header; }
    // The gauges, bar chart or pictographs page; null while loading.
    QWidget *displayPage() const { return m_displayPage; }
    bool isLoading() const { return m_loading && m_loading->isVisible(); }
    int rebuildCount() const { return m_rebuilds; }

public slots:
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Leaving the router's stack hides the page: the poll stops then, not when
    // the page is finally deleted.
    void hideEvent(QHideEvent *event) override;

private:
    // Restarts the poll for the display kind and returns its page.
    QWidget *switchFunction();
    void place();

    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
    SensingToolbar *m_toolbar = nullptr;
    HeaderUsbBluetooth *m_header = nullptr;
    SensingLoadingIndicator *m_loading = nullptr;
    QWidget *m_displayPage = nullptr;
    QString m_displayKind;
    int m_rebuilds = 0;
    bool m_closed = false;
};

} // namespace brenlow
