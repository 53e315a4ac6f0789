#pragma once

#include "core/Event.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace brenlow {

class CustomPointedPopup2;

// One entry of a Files menu.
struct FilesMenuEntry {
    QString objectName;
    // Empty: the translated text.
    QString accessibleName;
    // An SVG drawn left of the text, if any.
    QString icon;
    QString textKey;
    bool enabled = true;
    std::function<void()> action;
};

// A group of entries under an optional heading; several entries share one row.
struct FilesMenuSection {
    // Empty: no heading.
    QString headingKey;
    std::vector<FilesMenuEntry> entries;
    // Length of the line drawn below the section (not below the last one);
    // 0 draws it across the whole menu.
    int lineLength = 0;
};

// headingKey ("Share", "Local") over a row of "Save" and "Open", named
// prefix + "Save" and prefix + "Open". withHeading: their accessible names
// start with the heading's word.
FilesMenuSection saveOpenSection(const QString &headingKey, const QString &prefix, std::function<void()> save,
                                 std::function<void()> open, int lineLength, bool withHeading = false);
// The "Lesson_Plans" entry alone, with its icon.
FilesMenuSection lessonPlansSection(const QString &objectName, bool enabled, std::function<void()> action);
// Lesson plans are not offered while the device records.
bool lessonPlansAllowed();

// How a mode's Files menu looks and where it stands. By default right of its
// button, pointing left at it, starting below the row of page actions so that it
// covers none of them.
struct FilesMenuLook {
    QPointF offset{120, 0};
    // 0: as tall as its entries.
    double height = 250;
    QString headingIcon = QStringLiteral("assets/svg/General/computer.svg");
    // The heading's text stands behind three blanks, close to its icon.
    bool blanksBeforeHeading = false;
    QString lineColor = QStringLiteral("#f4dec7");
    // Lone entries fill the width, their text at the start edge.
    bool fullWidthEntries = false;
};

// The popup shell shared by the modes' Files menus: a pointed popup right of
// the anchor with "Share"/"Local" style sections of entries, a menu for the
// keys and the pointer (PointedPopupOptions::menu). An entry pressed closes
// the menu before its action runs. While shown any MyApp::eventHandler
// broadcast closes it, as Escape does; closing removes only its own
// subscription.
class FilesMenuPopup : public QObject {
    Q_OBJECT
public:
    explicit FilesMenuPopup(FilesMenuLook look, QObject *parent = nullptr);
    ~FilesMenuPopup() override;

    // Called once the popup closed, before it goes.
    void setOnDismiss(std::function<void()> onDismiss) { m_onDismiss = std::move(onDismiss); }

    // contentName: the object name of the menu's panel. beforeShow runs once
    // the content is built, before the popup shows.
    bool open(QWidget *anchor, const QString &contentName, const std::vector<FilesMenuSection> &sections,
              const std::function<void(QWidget *content)> &beforeShow = {});
    void close();
    bool isOpen() const;
    CustomPointedPopup2 *popup() const;
    const Event<>::Subscription &subscription() const { return m_subscription; }
    // The menu's entries while it is open (null otherwise).
    QAbstractButton *button(const QString &objectName) const;

private:
    QWidget *buildContent(const QString &contentName, const std::vector<FilesMenuSection> &sections);
    void removeSubscription();

    FilesMenuLook m_look;
    std::function<void()> m_onDismiss;
    QPointer<CustomPointedPopup2> m_popup;
    QPointer<QWidget> m_content;
    Event<>::Subscription m_subscription;
};

} // namespace brenlow
