#pragma once

#include <QCoroTask>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

namespace brenlow {

// What the coding logic needs of the coding page and its web view. The coding
// page implements it and registers itself with CodingController while it
// exists (together with the web view's controller, its creation and the key of
// its content area, which stay on the page's side); the logic never sees a
// widget. Tests register a fake.
class CodingPage {
public:
    // The content area as a picture, and its rectangle on the screen in
    // screen pixels: what is shown in the web view's place under a menu.
    struct Capture {
        QImage image;
        QRectF rect;
    };

    virtual ~CodingPage() = default;

    // The block workspace as the page gives it (window.sendJsonToHost()), to
    // be stored and passed back unchanged; none when the page cannot answer.
    virtual QCoro::Task<std::optional<QString>> workspace() = 0;
    // Loads a workspace: window.readJsonFromHost(<json>), where json is the
    // workspace already re-encoded as a JSON value (workspaceArgument).
    virtual void loadWorkspace(const QString &json) = 0;
    // The coding page is the page on screen.
    virtual bool isShown() const = 0;
    // Grabs the content area; none when it cannot be grabbed.
    virtual std::optional<Capture> grabContentArea() = 0;

    // A saved workspace text as the argument of window.readJsonFromHost: the
    // text decoded as JSON and written back as JSON text; none when it is not
    // JSON (such a text never reaches the page).
    static std::optional<QString> workspaceArgument(const QString &text);
};

} // namespace brenlow
