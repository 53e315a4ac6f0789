#pragma once

#include "core/Event.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace brenlow {

class ComposerController;
class CustomPointedPopup2;
class Router;

// The composer's Files menu: "Share" and "Local" save and open, and the lesson
// plans. While shown it closes on any MyApp::eventHandler broadcast; closing
// removes only its own subscription.
class ComposerFilesMenu : public QObject {
    Q_OBJECT
public:
    explicit ComposerFilesMenu(ComposerController &composer, QObject *parent = nullptr);
    ~ComposerFilesMenu() override;

    void open(QWidget *anchor);
    void close();
    bool isOpen() const;
    // The menu's entries while it is open (null otherwise).
    QAbstractButton *button(const QString &objectName) const;

    void shareSave();
    void shareOpen();
    void saveLocal();
    void openLocal();
    void openLessonPlans();

private:
    QWidget *buildContent();

    ComposerController &m_composer;
    QPointer<CustomPointedPopup2> m_popup;
    QPointer<QWidget> m_content;
    Event<>::Subscription m_subscription;
};

} // namespace brenlow
