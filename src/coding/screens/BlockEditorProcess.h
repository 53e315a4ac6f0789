#pragma once

#include "BlockEditor.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QProcess;

namespace brenlow {

class BlockEditorSocket;

// The block editor page in a process of its own (velmora-blocks), started
// with the coding page and ended when it leaves, so that the web engine and
// all it holds go with it. The page's window joins a native window of the
// coding page's; orders and answers travel over the child's standard input
// and output (BlockEditorChannel.h), the application being its only peer.
// Only where the window system can embed another program's window.
//
// The child ending on its own (a crash, a kill) fails the scripts waiting for
// it and leaves an empty block area; the next visit starts a new child.
class BlockEditorProcess : public BlockEditor {
    Q_OBJECT
public:
    // program: the child's executable; assetsFolder: the folder its server
    // serves; keepWaitMs: the longest wait of a release for a lasting answer.
    BlockEditorProcess(QString program, QString assetsFolder, int keepWaitMs = kKeepWaitMs);
    ~BlockEditorProcess() override;

    // Whether this platform can show another process's window inside ours.
    static bool platformEmbeds();

    QWidget *view() override;
    void loadPage(const QString &languageCode) override;
    void evaluate(const QString &script, Done done = {}) override;
    void evaluateLasting(const QString &script, Done done) override;
    void release() override;
    bool isLoading() const override { return m_loading; }
    QImage viewPicture() override;

    // How long a child told to quit may take before it is killed.
    static constexpr int kQuitWaitMs = 3000;
    // The running child's process id; 0 when none runs.
    qint64 childId() const;
    // Whether the page's window holds the window system's keyboard (a click
    // into it gave it the keys), as the child last said.
    bool pageHasKeys() const { return m_pageHasKeys; }

private:
    void start();
    // Asks a child to end (it also ends when its input closes).
    void tellToQuit(QProcess *process);
    void send(const QJsonObject &message);
    void sendEmbed();
    void sendSize();
    void readAnswers();
    void handle(const QJsonObject &answer);
    // The child ended without being asked to.
    void childEnded(QProcess *process);
    void endIfReleased();
    // A control of the window holds the focus while the page's window has
    // the keys: the page gives them back to the window.
    void giveKeysBackIfTaken();
    // A release's wait has run out: the page ends, unless a lasting answer
    // is still awaited and its own wait has not run out yet.
    void releaseWaitEnded(bool keepWaitEnded);
    quint64 post(const QString &script, Done done);
    // Ends the page: its child is told to quit, and its view goes with it.
    void endPage();
    void failWaiting();
    // Takes a view that the coding page has handed back into the editor's
    // own window (see m_holder).
    void hold(QWidget *view);

    QString m_program;
    QString m_folder;
    QProcess *m_process = nullptr;
    QByteArray m_answers;
    QPointer<QWidget> m_view;
    QPointer<BlockEditorSocket> m_socket;
    // Views of ended pages, kept until their child has gone.
    QList<QPointer<QWidget>> m_retired;
    // A window of the editor's own, never shown, that holds the views handed
    // back by the coding page (released or retired). The socket's native
    // window belongs to the window of the widget it is in; left in the window
    // of the page that handed it back, it would go with that window, which
    // may close before the view's child has ended.
    QPointer<QWidget> m_holder;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_pageHasKeys = false;
    // The language of the run's page, kept for a load after a release.
    QString m_language;
    bool m_releasing = false;
    // A release's waits: kReleaseWaitMs for every answer, then, while a
    // lasting answer is still awaited, up to the keep limit from the release.
    QTimer *m_releaseWait;
    QTimer *m_keepWait;
    int m_keepWaitMs;
    quint64 m_nextScript = 0;
    // Scripts sent to the child and not answered yet; the lasting ones among them.
    QHash<quint64, Done> m_waiting;
    QSet<quint64> m_lasting;
};

} // namespace brenlow
