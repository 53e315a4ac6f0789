/*
 * Keeps a row in two parts: its own array of numbers, and a list of columns (the entries without
 * their values) that rows can share. Storing an entry first finds or makes a list that describes
 * it, then writes the number; reading one joins the two again. A shared list is not altered in
 * place, so a row that departs from its list moves to another. A list may hold more columns than
 * the row has values.
 */
#include "SampleReadings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace brenlow {

namespace {


bool sameEntry(const SensorData &column, const SensorData &entry)
{
    // The column holds no value; compare everything else.
    if (!entry.value)
        return column == entry;
    SensorData bare = entry;
    bare.value.reset();
    return column == bare;
}

// Column lists made lately: a new row's entries usually match one of them, so
// its columns are shared with the rows before it.
std::array<std::shared_ptr<const QList<SensorData>>, 4> &recentColumns()
{
    // One set per thread, so no lock is needed; rows made on different threads may hold equal but
    // separate lists.
    thread_local std::array<std::shared_ptr<const QList<SensorData>>, 4> recent;
    return recent;
}

} // namespace

SampleReadings::SampleReadings(std::initializer_list<SensorData> entries)
{
    m_values.reserve(qsizetype(entries.size()));
    for (const SensorData &e : entries)
        append(e);
}

SampleReadings::SampleReadings(const QList<SensorData> &entries)
{
    m_values.reserve(entries.size());
    for (const SensorData &e : entries)
        append(e);
}

void SampleReadings::clear()
{
    m_values.clear();
}

SensorData SampleReadings::at(qsizetype k) const
{
    SensorData entry = column(k);
    entry.value = value(k);
    return entry;
}

double SampleReadings::encode(std::optional<double> v) { return v ? *v : std::bit_cast<double>(kAbsentBits); }

void SampleReadings::placeColumn(qsizetype k, const SensorData &entry)
{
    if (m_columns && k < m_columns->size() && sameEntry((*m_columns)[k], entry))
        return;
    // A list fits when it agrees with this row on columns 0 to k, however long it is. With [A, B,
    // C] kept here, a new row starting with A takes that list at once, and B and C then pass the
    // check at the top.
    auto prefixMatches = [&](const Columns &list) {
        if (list.size() <= k || !sameEntry(list[k], entry))
            return false;
        if (m_columns.get() == &list)
            return true;
        for (qsizetype i = 0; i < k; ++i)
            if (!(list[i] == (*m_columns)[i]))
                return false;
        return true;
    };
    auto &recent = recentColumns();
    for (const auto &list : recent) {
        if (list && prefixMatches(*list)) {
            m_columns = list;
            return;
        }
    }
    auto made = std::make_shared<Columns>();
    made->reserve(std::max<qsizetype>(k + 1, m_columns ? m_columns->size() : 0));
    for (qsizetype i = 0; i < k; ++i)
        made->append((*m_columns)[i]);
    made->append(entry);
    // Other rows will use this list too, so it must not carry this row's reading.
    made->last().value.reset();
    m_columns = std::move(made);
    // The newest list goes in front and the oldest of the four drops out; rows that use it keep it
    // alive.
    std::move_backward(recent.begin(), recent.end() - 1, recent.end());
    recent.front() = m_columns;
}

void SampleReadings::append(const SensorData &entry)
{
    // The column comes first: size() is the new entry's index only until its value is stored.
    placeColumn(size(), entry);
    m_values.append(encode(entry.value));
}

void SampleReadings::appendValue(const std::shared_ptr<const Columns> &columns, std::optional<double> value)
{
    // This swaps the list under the whole row without a check: the caller's list must match the
    // columns already in use and have one for the new value.
    m_columns = columns;
    m_values.append(encode(value));
}

void SampleReadings::append(const SampleReadings &other)
{
    for (qsizetype k = 0; k < other.size(); ++k)
        append(other.at(k));
}

void SampleReadings::set(qsizetype k, const SensorData &entry)
{
    if (!sameEntry(column(k), entry)) {
        // Only this row changes; rows changed alike share the changed list.
        Columns changed = m_columns->mid(0, size());
        changed[k] = entry;
        changed[k].value.reset();
        auto &recent = recentColumns();
        // A kept list may be longer than the row; only its first size() columns have to match.
        const auto same = std::find_if(recent.begin(), recent.end(), [&](const auto &list) {
            return list && list->size() >= changed.size() && std::equal(changed.begin(), changed.end(), list->begin());
        });
        if (same != recent.end()) {
            m_columns = *same;
        } else {
            m_columns = std::make_shared<const Columns>(std::move(changed));
            std::move_backward(recent.begin(), recent.end() - 1, recent.end());
            recent.front() = m_columns;
        }
    }
    m_values[k] = encode(entry.value);
}

void SampleReadings::setValue(qsizetype k, std::optional<double> value) { m_values[k] = encode(value); }

QList<SensorData> SampleReadings::toList() const
{
    QList<SensorData> list;
    list.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        list.append(at(k));
    return list;
}

bool SampleReadings::operator==(const SampleReadings &other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype k = 0; k < size(); ++k) {
        const std::optional<double> a = value(k), b = other.value(k);
        // As optional<double> compares: two NaNs differ.
        if (a.has_value() != b.has_value() || (a && !(*a == *b)))
            return false;
        // Rows on the same list have equal columns without a comparison; separate lists may still
        // hold equal ones.
        if (m_columns != other.m_columns && !(column(k) == other.column(k)))
            return false;
    }
    return true;
}

} // namespace brenlow
