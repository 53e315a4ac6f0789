#pragma once

#include "SensorData.h"

#include <QList>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace brenlow {

// The readings of one sample row, one per column in column order. A reading
// is a catalogue entry with its value; the entry (name, unit, labels, range,
// id) is shared by every row whose columns are the same, and only the values
// are the row's own, so a long recording costs about its values. A row still
// behaves as a list of independent entries: changing one row's entry (a new
// unit label) never reaches another row.
class SampleReadings {
public:
    SampleReadings() = default;
    SampleReadings(std::initializer_list<SensorData> entries);
    SampleReadings(const QList<SensorData> &entries); // NOLINT: a list of entries is a row's readings

    qsizetype size() const { return m_values.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    void reserve(qsizetype n) { m_values.reserve(n); }
    void clear();

    // The entry of column k with its value (a copy; the strings are shared).
    SensorData at(qsizetype k) const;
    const SensorData operator[](qsizetype k) const { return at(k); }
    SensorData first() const { return at(0); }
    SensorData last() const { return at(size() - 1); }

    // Column k's entry without its value (shared; absent value).
    const SensorData &column(qsizetype k) const { return (*m_columns)[k]; }
    std::optional<double> value(qsizetype k) const
    {
        const double v = m_values[k];
        if (std::bit_cast<std::uint64_t>(v) == kAbsentBits)
            return std::nullopt;
        return v;
    }
    std::optional<qint64> id(qsizetype k) const { return column(k).ID; }

    void append(const SensorData &entry);
    void append(const SampleReadings &other);
    using Columns = QList<SensorData>;
    // Appends a value to the next column, whose entry is (*columns)[size()]
    // (values absent): a reader that builds every row from one list makes
    // them share it. The list must begin with this row's columns.
    void appendValue(const std::shared_ptr<const Columns> &columns, std::optional<double> value);
    // Replaces column k's entry and value.
    void set(qsizetype k, const SensorData &entry);
    void setValue(qsizetype k, std::optional<double> value);

    // Lets `edit` change every entry (value included) in column order; rows
    // edited alike go on sharing their columns.
    template<typename Edit>
    void edit(Edit &&edit)
    {
        SampleReadings edited;
        edited.reserve(size());
        for (qsizetype k = 0; k < size(); ++k) {
            SensorData entry = at(k);
            edit(entry);
            edited.append(entry);
        }
        *this = std::move(edited);
    }

    QList<SensorData> toList() const;

    bool operator==(const SampleReadings &other) const;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = SensorData;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = SensorData;
        const_iterator() = default;
        const_iterator(const SampleReadings *owner, qsizetype k) : m_owner(owner), m_k(k) {}
        SensorData operator*() const { return m_owner->at(m_k); }
        const_iterator &operator++()
        {
            ++m_k;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_k;
            return before;
        }
        difference_type operator-(const const_iterator &other) const { return m_k - other.m_k; }
        bool operator==(const const_iterator &other) const = default;

    private:
        const SampleReadings *m_owner = nullptr;
        qsizetype m_k = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // Points m_columns at a list whose first k + 1 entries are the first k
    // entries of the current one followed by `entry` (without its value).
    void placeColumn(qsizetype k, const SensorData &entry);
    static double encode(std::optional<double> v);

    // At least size() entries; a longer list is shared with rows that have more columns.
    std::shared_ptr<const Columns> m_columns;
    // An absent value is stored as a NaN of its own payload, apart from any
    // NaN a computation yields (a signalling NaN that no arithmetic yields).
    static constexpr std::uint64_t kAbsentBits = 0x7ff4'0a65'0000'0001ull;
    QList<double> m_values;
};

} // namespace brenlow
