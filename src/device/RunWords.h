#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace brenlow {

// What the device layer says of runs until the user has read it (a full
// memory, a run kept in the device, one waiting aside, one going on without
// the link, samples that never came). The page shows one lasting message at a
// time, and a new one takes the place of the one shown; yet one status can
// bring two such words (the page's run ends with samples lost as the device's
// memory is full, or as the device's own run ends), and each is true. So the
// words stand together: a word said while the message of the earlier ones is
// still within its reading time joins them, and the page shows them as one
// message, a line each, in the order said. A word that is over goes, and the
// rest still within their reading time stand on without it.
class RunWords {
public:
    using Show = std::function<void(const QString &text)>;
    using Withdraw = std::function<void(const QString &text)>;
    using ReadingMs = std::function<int(const QString &text)>;
    // `readingMs`: how long the page shows a lasting message before it may
    // give way (the same rule as the page's).
    RunWords(Show show, Withdraw withdraw, ReadingMs readingMs);

    void say(const QString &word, qint64 nowMs);
    void withdraw(const QString &word, qint64 nowMs);

    // The message shown for the words standing ("" none).
    const QString &shown() const { return m_shown; }

private:
    bool stillRead(qint64 nowMs) const;
    void show(qint64 nowMs);

    Show m_show;
    Withdraw m_withdraw;
    ReadingMs m_readingMs;
    QList<QString> m_words;
    QString m_shown;
    qint64 m_shownAtMs = 0;
};

} // namespace brenlow
