#pragma once

#include <QtGlobal>

namespace brenlow {

// Samples of the live run on screen that never arrived over the link: their
// numbers were skipped between two rows. The page (and a file saved of it)
// holds what came; the device's memory holds the whole run, which the page
// says once, with the count. A sample numbered as the last row (repeated) or
// numbered back (another run) never becomes a row after it, so it is not
// counted.
class LostSamples {
public:
    // A live sample numbered `number` became the row after one numbered `previous`.
    void landed(qint64 previous, qint64 number)
    {
        if (number - previous > 1)
            m_lost += number - previous - 1;
    }
    // The rows on screen were replaced: what was lost belonged to them.
    void forget() { m_lost = m_said = 0; }
    qint64 count() const { return m_lost; }
    // The count to say now: all of it once it grew since it was last said, else 0.
    qint64 toSay()
    {
        if (m_lost <= m_said)
            return 0;
        m_said = m_lost;
        return m_lost;
    }

private:
    qint64 m_lost = 0;
    qint64 m_said = 0;
};

} // namespace brenlow
