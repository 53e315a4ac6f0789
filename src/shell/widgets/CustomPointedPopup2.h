#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QWidget>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <functional>
#include <optional>

class QWidget;

namespace brenlow {

class A11yDialogFocusScope;
class AnchorFollower;

// Where the pointer's apex sits, as a fraction of its width from the left.
enum class PointerDirection { Straight, Left, Right, FullLeft, FullRight };

// Every member has an initialiser, so callers name only what they set.
struct PointedPopupOptions {
    std::function<void(QWidget *)> onClickWidget = {};
    std::function<void()> onDismiss = {};
    std::optional<double> popupBorderRadius = {};
    std::optional<PointerDirection> triangleDirection = {};
    // The panel stands beside its anchor: right under it, or right over it
    // where the window has no room below, or at its side where the window has
    // room neither below nor over it; the pointer's apex touches the anchor's
    // edge at its centre and its base stands on the panel. The panel stays
    // inside the window and never covers the anchor, and it follows the anchor
    // when the window is resized or the page moves it. The offset's dx only
    // says which way (mirrored right to left) the panel leans from the anchor's
    // centre, its dy is not used.
    bool besideAnchor = false;
    // Beside its anchor, controls the user needs next that the panel leaves in
    // sight where some place beside the anchor allows it: it leans the other
    // way, or stands on another side. At the anchor's side, a narrow one right
    // beside the anchor (a scroll bar) is stepped over: the panel stands past
    // it, the pointer reaching across it to the anchor.
    QList<QPointer<QWidget>> keepInSight = {};
    // More of them, found again each time the panel is placed: the controls of
    // a page that makes them anew while the panel is open.
    std::function<QList<QWidget *>()> findKeepInSight = {};
    // Beside its anchor, at its end side (the right left to right) first, where
    // that side has room and leaves the controls to keep in sight uncovered.
    bool endSideFirst = false;
    // The item is a menu of entries (its buttons), with one mark: the entry
    // that holds the keyboard. Opened by a key, the current entry (the one of
    // this object name where it can act, else the first) takes the keyboard
    // with its ring; the arrows move it from entry to entry, and Return,
    // Enter or Space press it. The pointer moved over an entry makes that
    // one the marked entry (without a ring), and moved off it leaves none
    // marked, so that the pointer and the keys never mark two entries.
    bool menu = false;
    QString currentEntry = {};
};

// A small panel under the control that was clicked, with a triangular pointer
// to it. While shown, a layer over the whole window takes every pointer event
// outside the panel: a left or right press there dismisses it, as Escape does.
class CustomPointedPopup2 : public QObject {
    Q_OBJECT
public:
    using TriangleDirection = PointerDirection;
    static double apexFraction(TriangleDirection direction);

    using Options = PointedPopupOptions;

    static constexpr double kColumnWidth = 72;
    static constexpr double kEdgeMargin = 10;
    // Between the panel's edge and its item.
    static constexpr int kPanelPadding = 5;

    CustomPointedPopup2(QColor backgroundColor, QPointF offsetPopup, int widthColumns, double popupHeight,
                        double popupAdditionalWidth, double popupElevation, Options options = {},
                        QObject *parent = nullptr);
    ~CustomPointedPopup2() override;

    // Shows item (the popup takes it) under anchor.
    void show(QWidget *item, QWidget *anchor);
    // Closes it; a keyboard focus in it goes back to the anchor.
    void dismiss();
    void itemClicked(QWidget *item);
    bool isShown() const { return m_shown; }

    // Requested count below 5, else 4.
    static int columnCount(int requested) { return requested < 5 ? requested : 4; }
    // The panel's size: the columns and the additional width across, the height
    // asked for; larger where its item needs more, so that nothing in it is cut.
    double popupWidth() const { return std::max(m_col * kColumnWidth + m_additionalWidth, m_itemNeeds.width()); }
    double popupHeight() const { return std::max(m_height, m_itemNeeds.height()); }
    // Top-left of the panel for an anchor rectangle and a screen width.
    static QPointF calculateOffset(const QRectF &anchor, double screenWidth, double popupWidth, QPointF offsetPopup,
                                   Qt::LayoutDirection direction);
    // The panel's place in window coordinates while shown.
    QRectF panelRect() const;
    // The pointer's triangle in window coordinates while shown: its apex is
    // the last point.
    QPolygonF pointer() const;
    // Where a panel of size stands beside anchor in a window of size area
    // (see PointedPopupOptions::besideAnchor), and on which side of it.
    enum class Side { Below, Above, Left, Right };
    struct Beside {
        QRectF panel;
        Side side = Side::Below;
    };
    static Beside placeBeside(const QRectF &anchor, QSizeF size, QSizeF area, double lean, double radius,
                              Qt::LayoutDirection direction, const QList<QRectF> &keepInSight = {},
                              bool endSideFirst = false);
    // The pointer from a panel placed so to its anchor: 15 wide at its base on
    // the panel's edge, 10 long (longer across a control the panel stepped
    // over), its apex (the last point) on the anchor's edge at its centre.
    static QPolygonF pointerBeside(const QRectF &panel, const QRectF &anchor, Side side);
    QColor panelColour() const { return m_background; }
    double borderRadius() const { return m_options.popupBorderRadius.value_or(10); }
    QWidget *layer() const { return m_layer; }

private:
    friend class PopupLayer;
    // Measures the anchor (the last place when it has gone) and puts the layer
    // over the whole window and the panel at its place.
    void place();
    // The anchor, where it takes the keyboard, is what the popup gives it back to.
    void keepAnchorAsOpener();
    // A menu's entries follow the pointer; opened by a key, its current entry
    // takes the keyboard.
    void startMenu();

    QColor m_background;
    QPointF m_offsetPopup;
    int m_requestedColumns;
    double m_height;
    // The least size of the panel with its item (padding included), measured
    // when it is placed.
    QSizeF m_itemNeeds;
    double m_additionalWidth;
    double m_elevation;
    Options m_options;

    int m_col = 0;
    bool m_shown = false;
    QPointF m_offset;
    Side m_side = Side::Below;
    QRectF m_anchorRect;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_layer;
    QPointer<QWidget> m_panel;
    QPointer<AnchorFollower> m_follower;
    QPointer<QWidget> m_item;
    QPointer<A11yDialogFocusScope> m_scope;
};

} // namespace brenlow
