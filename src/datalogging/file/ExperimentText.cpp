#include "ExperimentText.h"

#include <cstdint>
#include <vector>

namespace brenlow::ExperimentText {

namespace {

using OJson = nlohmann::ordered_json;

// Builds the JSON value of the text as the library's own reader does (a
// repeated key keeps its first place and its last value), except for the
// sample rows, whose texts go to `rows`. Stops (gaveUp) at the first row of
// another layout, and (tooDeep) past the nesting limit.
class Reader {
public:
    Reader(OJson &root, DeviceFile::PlainRows &rows, int maxDepth) : m_root(root), m_rows(rows), m_maxDepth(maxDepth) {}

    bool gaveUp = false;
    bool tooDeep = false;
    bool tookRows() const { return m_rowsSeen; }

    bool null() { return scalar(nullptr); }
    bool boolean(bool v) { return scalar(v); }
    bool number_integer(std::int64_t v) { return scalar(v); }
    bool number_unsigned(std::uint64_t v) { return scalar(v); }
    bool number_float(double v, const std::string &) { return scalar(v); }
    bool string(std::string &v) { return m_inRow ? rowText(v) : scalar(v); }
    bool binary(OJson::binary_t &) { return giveUp(); }

    bool start_object(std::size_t)
    {
        if (m_inRow)
            return giveUp();
        if (inRows()) {
            m_inRow = true;
            m_row = {};
            m_have = 0;
            return true;
        }
        return open(OJson::value_t::object);
    }

    bool key(std::string &k)
    {
        if (m_inRow) {
            const int which = k == "sampleNumber" ? kSampleNumber : k == "data" ? kData : 0;
            if (which == 0 || (m_have & which))
                return giveUp();
            m_rowKey = which;
            return true;
        }
        // A repeated half or list would replace the first: leave such a file whole.
        if (m_stack.size() == 1 && k == "deviceController" && m_seen++ > 0)
            return giveUp();
        if (m_deviceHalf && m_stack.back() == m_deviceHalf && k == "onlineData" && m_rowsSeen)
            return giveUp();
        m_key = k;
        return true;
    }

    bool end_object()
    {
        if (m_inRow) {
            if (m_have != (kSampleNumber | kData))
                return giveUp();
            m_rows.rows.push_back(m_row);
            m_inRow = false;
            return true;
        }
        if (m_stack.back() == m_deviceHalf)
            m_deviceHalf = nullptr; // its place may move once its parent grows
        m_stack.pop_back();
        return true;
    }

    bool start_array(std::size_t)
    {
        if (m_inRow || inRows())
            return giveUp();
        const bool rows = m_deviceHalf && !m_stack.empty() && m_stack.back() == m_deviceHalf && m_key == "onlineData";
        if (!open(OJson::value_t::array))
            return false;
        if (rows) {
            m_rowsArray = m_stack.back();
            m_rowsSeen = true;
        }
        return true;
    }

    bool end_array()
    {
        if (m_stack.back() == m_rowsArray)
            m_rowsArray = nullptr;
        m_stack.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    static constexpr int kSampleNumber = 1;
    static constexpr int kData = 2;

    bool giveUp()
    {
        gaveUp = true;
        return false;
    }

    bool inRows() const { return m_rowsArray && m_stack.back() == m_rowsArray; }

    // Where the next value goes: the root, the end of the open list, or the
    // pending key of the open object.
    OJson &place(OJson value)
    {
        if (m_stack.empty())
            return m_root = std::move(value);
        OJson &parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return parent.back();
        }
        return parent[m_key] = std::move(value);
    }

    template<typename V>
    bool scalar(V &&v)
    {
        if (m_inRow || inRows())
            return giveUp();
        place(OJson(std::forward<V>(v)));
        return true;
    }

    bool open(OJson::value_t kind)
    {
        if (int(m_stack.size()) >= m_maxDepth) {
            tooDeep = true;
            return false;
        }
        const bool deviceHalf = m_stack.size() == 1 && m_stack.back()->is_object() && m_key == "deviceController" &&
                                kind == OJson::value_t::object;
        OJson *opened = &place(OJson(kind));
        m_stack.push_back(opened);
        if (deviceHalf)
            m_deviceHalf = opened;
        return true;
    }

    bool rowText(const std::string &v)
    {
        if (m_rowKey == 0)
            return giveUp();
        const std::size_t at = m_rows.texts.size();
        m_rows.texts += v;
        if (m_rowKey == kSampleNumber) {
            m_row.sampleNumber = at;
            m_row.sampleNumberSize = v.size();
        } else {
            m_row.data = at;
            m_row.dataSize = v.size();
        }
        m_have |= m_rowKey;
        m_rowKey = 0;
        return true;
    }

    OJson &m_root;
    DeviceFile::PlainRows &m_rows;
    const int m_maxDepth;
    std::vector<OJson *> m_stack;
    std::string m_key;
    int m_seen = 0;
    OJson *m_deviceHalf = nullptr;
    OJson *m_rowsArray = nullptr;
    bool m_rowsSeen = false;
    bool m_inRow = false;
    int m_rowKey = 0;
    int m_have = 0;
    DeviceFile::PlainRows::Row m_row;
};

} // namespace

Parsed parse(std::string_view text, const JsonRead::Limits &limits)
{
    Parsed parsed;
    if (text.size() > limits.bytes) {
        parsed.root = OJson(OJson::value_t::discarded);
        return parsed;
    }
    DeviceFile::PlainRows rows;
    Reader reader(parsed.root, rows, limits.depth);
    if (OJson::sax_parse(text, &reader)) {
        if (reader.tookRows())
            parsed.rows = std::move(rows);
        return parsed;
    }
    if (reader.gaveUp)
        return Parsed{JsonRead::parse(text, limits), std::nullopt};
    parsed.root = OJson(OJson::value_t::discarded);
    return parsed;
}

} // namespace brenlow::ExperimentText
