#pragma once

// The block editor page of the screen tests: a plain widget in place of the
// web view, every script recorded and answered from a table (no browser is
// started offscreen). As the real page, it answers on a later turn of the
// event loop, never inside evaluate(): an await on it is suspended.

#include "coding/CodingController.h"
#include "coding/screens/BlockEditor.h"
#include "core/Registry.h"

#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace brenlow::test {

class FakeBlockEditor : public BlockEditor {
public:
    ~FakeBlockEditor() override { delete m_view.data(); }
    QWidget *view() override
    {
        if (!m_view) {
            m_view = new QWidget;
            m_view->setObjectName(QStringLiteral("FakeBlockView"));
        }
        return m_view;
    }
    void loadPage(const QString &language) override
    {
        loads.append(language);
        auto *coding = Registry::find<CodingController>();
        if (!coding || coding->isUrlLoaded)
            return;
        coding->isUrlLoaded = true;
        loading = holdsLoading;
        coding->setIsPageRequested(true);
    }
    bool isLoading() const override { return loading; }
    // The page's load ends (as the web view's does, a second or two later).
    void finishLoading()
    {
        loading = false;
        emit loadFinished(true);
    }
    void evaluate(const QString &script, Done done) override
    {
        scripts.append(script);
        // A workspace loaded: the page gives its program from then on.
        static const QString load = QStringLiteral("window.readJsonFromHost(");
        if (script.startsWith(load)) {
            const QString json = script.mid(load.size(), script.size() - load.size() - 1);
            if (codeOfWorkspace.contains(json))
                answers[BlockEditor::getCodeScript()] = codeOfWorkspace.value(json);
        }
        if (!done)
            return;
        ++unanswered;
        // The answer the page had when asked. At a press the page closes
        // an open field's editor and gives what getCode gives.
        const QString asked = script == BlockEditor::takeCodeScript() ? BlockEditor::getCodeScript() : script;
        auto answer = [this, done = std::move(done), value = answers.value(asked)] {
            --unanswered;
            done(value);
        };
        if (holdsAnswers)
            held.append(std::move(answer));
        else
            QTimer::singleShot(0, this, std::move(answer));
    }
    // A slow page: the answers held so far come, on a later turn, in order.
    void answerHeld()
    {
        holdsAnswers = false;
        for (auto &answer : std::exchange(held, {}))
            QTimer::singleShot(0, this, std::move(answer));
    }
    // Ends the view, as the real page ends when the coding page goes.
    void release() override
    {
        ++releases;
        delete m_view.data();
    }
    // The scripts recorded that start with a prefix; the record starts anew.
    QStringList take(const QString &prefix)
    {
        const QStringList found =
            scripts.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
        scripts.clear();
        return found;
    }

    QMap<QString, QVariant> answers;
    // The program of a workspace (as readJsonFromHost gets it), given by
    // getCode once that workspace is loaded.
    QMap<QString, QString> codeOfWorkspace;
    QStringList scripts;
    QStringList loads;
    int releases = 0;
    // Scripts asked with a callback and not answered yet.
    int unanswered = 0;
    // When set, a load stays under way until finishLoading.
    bool holdsLoading = false;
    // When set, answers wait for answerHeld.
    bool holdsAnswers = false;
    QList<std::function<void()>> held;
    bool loading = false;

private:
    QPointer<QWidget> m_view;
};

} // namespace brenlow::test
