#pragma once

#include "core/Event.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace brenlow {

class ArtController;
class CustomPointedPopup2;

// The art screen's Files menu: "Share" and "Local" save and open of project
// files, GIF export and import, and the lesson plans. The saves and the lesson
// plans close it first; the opens, the export and the import close it through
// the MyApp::eventHandler broadcast of their file actions, so a cancelled export
// leaves it open. Closing removes only its own subscription.
class ArtFilesMenu : public QObject {
    Q_OBJECT
public:
    explicit ArtFilesMenu(ArtController &art, QObject *parent = nullptr);
    ~ArtFilesMenu() override;

    void open(QWidget *anchor);
    void close();
    bool isOpen() const;
    CustomPointedPopup2 *popup() const;
    // The menu's entries while it is open (null otherwise).
    QAbstractButton *button(const QString &objectName) const;

    void shareSave();
    void shareOpen();
    void saveLocal();
    void openLocal();
    void exportAnimation();
    void importAnimation();
    void openLessonPlans();

private:
    QWidget *buildContent();

    ArtController &m_art;
    QPointer<CustomPointedPopup2> m_popup;
    QPointer<QWidget> m_content;
    Event<>::Subscription m_subscription;
};

} // namespace brenlow
