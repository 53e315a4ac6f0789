#include "RunWords.h"

#include <utility>

namespace brenlow {

RunWords::RunWords(Show show, Withdraw withdraw, ReadingMs readingMs)
    : m_show(std::move(show)), m_withdraw(std::move(withdraw)), m_readingMs(std::move(readingMs))
{
}

bool RunWords::stillRead(qint64 nowMs) const
{
    return !m_shown.isEmpty() && nowMs - m_shownAtMs < m_readingMs(m_shown);
}

void RunWords::show(qint64 nowMs)
{
    m_shown = m_words.join(QLatin1Char('\n'));
    m_shownAtMs = nowMs;
    m_show(m_shown);
}

void RunWords::say(const QString &word, qint64 nowMs)
{
    // Words whose message has been read join no more.
    if (!stillRead(nowMs))
        m_words.clear();
    // Said again: it stands once, as the latest.
    m_words.removeAll(word);
    m_words.append(word);
    show(nowMs);
}

void RunWords::withdraw(const QString &word, qint64 nowMs)
{
    if (!m_words.contains(word)) {
        // Said before the words now standing: it goes, if it still shows.
        m_withdraw(word);
        return;
    }
    const bool read = stillRead(nowMs);
    m_words.removeAll(word);
    // The message with that word goes; the rest stand on while they are read.
    m_withdraw(std::exchange(m_shown, QString()));
    if (read && !m_words.isEmpty())
        show(nowMs);
    else
        m_words.clear();
}

} // namespace brenlow
