#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace brenlow {

// The block editor page of the run, as the coding page uses it: the widget
// that shows it, the one loading of its address, and the scripts evaluated in
// it. The real one (BlockEditorHost) is a web view on the loopback server;
// screen tests register a fake before the coding page opens.
class BlockEditor : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QVariant &result)>;

    ~BlockEditor() override = default;

    // The run's block editor: the registered one, or a new BlockEditorHost.
    static BlockEditor &ensure();

    // The page's widget; it lives for the whole run and is lent to each
    // coding page while that is shown.
    virtual QWidget *view() = 0;
    // Loads the page in a language; only the first call of the run does anything.
    virtual void loadPage(const QString &languageCode) = 0;
    // Evaluates a script in the page; done gets its result (an invalid value
    // when the script failed or the page is gone).
    virtual void evaluate(const QString &script, Done done = {}) = 0;
    // The page was requested and has not finished loading yet (the view is
    // still blank); loadFinished follows.
    virtual bool isLoading() const { return false; }

    // The page's functions as scripts. Every value passed in is a JSON value,
    // so no text reaches the page as script.
    static QString getCodeScript();
    static QString sendTempUnitScript(const QString &label);
    // json: a workspace already re-encoded as a JSON value (CodingPage::workspaceArgument).
    static QString readJsonFromHostScript(const QString &json);
    // The workspace as JSON text.
    static QString sendJsonToHostScript();

signals:
    void loadFinished(bool ok);
};

} // namespace brenlow
