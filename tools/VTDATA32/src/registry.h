// The measurements the collector knows: one MeasurementEntry per measurement,
// kept in two lists.  The registry holds every measurement a source has
// registered (one entry per data set and name); the column list holds the
// measurements chosen for collection in the order of the table's columns,
// as copies, so that a column keeps its texts and sizes when its source
// withdraws, besides placeholders (chosen before their source registered)
// and user columns (filled by macros).
#ifndef VTDATA32_REGISTRY_H
#define VTDATA32_REGISTRY_H

#include "vtproto/datacollector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtdata {

// Bits of MeasurementEntry::kind above the value type.
inline constexpr uint16_t kUserColumn = 0x2000;
inline constexpr uint16_t kValueTypeMask = 0x00FF;

// The name and expression of a user-defined measurement and the counts the
// expression yields.
struct UserMeasurementDef {
    std::string name;
    std::string expression;
    int rows = 0;
    int columns = 1;
    int valueCount = 0;
};

// `text` cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string_view cutText(std::string_view text, size_t bytes);
// The NUL-terminated text of a fixed slot of `size` bytes (one that holds no
// NUL is cut to size - 1 bytes at a character boundary).
std::string slotText(const char* slot, size_t size);

class MeasurementEntry {
public:
    virtual ~MeasurementEntry();

    bool isUserColumn() const { return (kind & kUserColumn) != 0; }
    int valueType() const { return kind & kValueTypeMask; }
    void setValueType(int type) { kind = static_cast<uint16_t>((kind & ~kValueTypeMask) | (type & kValueTypeMask)); }

    // Variant n of the list (n < 0: the subIndex-th); none when the list is
    // shorter or absent.
    std::optional<std::string> variant(int n = -1) const;
    // Slot i of the column labels of the last Labels reply; none outside.
    std::optional<std::string> columnLabel(int i) const;
    // The registration's update: code, param, label, title, variants and
    // handler replaced, the fetched column labels dropped.
    void updateFrom(const DataCollectorMeasDesc& d, const char* title, DataCollectorHandlerProc newHandler);
    // The name under which expressions refer to the column.
    std::string variableName() const;
    // The column header of table column `column` (one of the entry's).
    std::string headerText(int column, bool withTitle) const;
    // The entry's line in the column list.
    std::string listText() const;

    int firstColumn = 0;
    int columns = 0;
    int rows = 0;
    std::optional<std::string> label;
    std::optional<std::string> name;
    std::vector<std::string> columnLabels; // from the last Labels reply
    int32_t code = 0;
    int32_t param = 0;
    std::optional<std::string> sourceTitle;
    std::string dataSet;
    DataCollectorHandlerProc handler = nullptr;
    std::optional<std::vector<std::string>> subLabels;
    int subIndex = 0;
    int mark = 0;
    uint16_t kind = DataCollectorSingle;
    int32_t userColumnId = 0;
    std::string ownerText;
    std::unique_ptr<UserMeasurementDef> userMeasurement;
    std::string varName;
};

// An ordered list of entries; index i is the i-th entry from the first.
class MeasurementList {
public:
    int count() const { return static_cast<int>(m_entries.size()); }
    int columnCount() const { return m_columnCount; }
    MeasurementEntry* at(int i) const
    {
        return i >= 0 && i < count() ? m_entries[static_cast<size_t>(i)].get() : nullptr;
    }
    const std::vector<std::unique_ptr<MeasurementEntry>>& entries() const { return m_entries; }

    // The first entry from `start` with this name and data set (without
    // regard to case; a null data set matches any) and, when subIndex >= 0,
    // this sub-index; user columns never match.  -1.
    int find(std::string_view name, const char* dataSet, int subIndex, int start = 0) const;
    // The same with the label and the source title.
    int findByLabel(std::string_view label, std::string_view title, int subIndex, int start = 0) const;
    // The entry with exactly (name, data set, sub-index), case-sensitive.
    int findExact(std::string_view name, std::string_view dataSet, int subIndex) const;
    int findUserColumn(int32_t id) const;
    int entryOfColumn(int column) const;
    // Marks the entries of the data set (clearing the others' with
    // clearOthers); how many were marked.
    int markDataSet(std::string_view dataSet, bool clearOthers);

    // Appends an entry (null stays out: false).
    bool append(std::unique_ptr<MeasurementEntry> entry);
    // Appends a copy of a registry entry (without its column labels and
    // variable name) at the end of the layout; the copy or null.
    MeasurementEntry* appendCopyOf(const MeasurementEntry& entry);
    // Deletes entry i and lays the list out again without Sizes requests.
    void remove(int i);
    // Entries i and j change places and the list is laid out again; false
    // when either is outside the list.
    bool swap(int i, int j);
    void deleteAll();
    // Lays the entries out: each starts where the previous ones end.
    void layout();

private:
    std::vector<std::unique_ptr<MeasurementEntry>> m_entries;
    int m_columnCount = 0;
};

bool equalNoCase(std::string_view a, std::string_view b);

} // namespace vtdata

#endif // VTDATA32_REGISTRY_H
