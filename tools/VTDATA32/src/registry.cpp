// Measurement entries and their lists: lookups, layout, and the texts
// derived from an entry (column header, list line, variable name).
#include "registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vtdata {

namespace {

// Bytes of a title that are kept; updateFrom() passes one more as the slot size, because
// slotText() keeps at most size - 1.
constexpr size_t kLongestTitle = 4095;

char lower(char c)
{
    // tolower() is defined only for unsigned char values and EOF, so the bytes of non-ASCII text
    // must not reach it as negative chars.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again and the loop ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void removeAll(std::string& text, std::string_view characters)
{
    std::erase_if(text, [&](char c) { return characters.find(c) != std::string_view::npos; });
}

} // namespace

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter b.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The result is a view into `text` and lives no longer than it. Cutting the three bytes of "aé" to
// 2 finds a continuation byte at index 2, steps back to 1 and yields "a".
std::string_view cutText(std::string_view text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    // A continuation byte (10xxxxxx) at the cut belongs to the character
    // that started before it: that character goes as a whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string slotText(const char* slot, size_t size)
{
    if (!slot || size == 0)
        return {};
    const size_t length = strnlen(slot, size);
    // Text that ends within the slot passes unchanged; only a slot without a NUL has length ==
    // size and loses its last byte, or the whole character that byte belongs to.
    return std::string(cutText(std::string_view(slot, length), size - 1));
}

MeasurementEntry::~MeasurementEntry() = default;

std::optional<std::string> MeasurementEntry::variant(int n) const
{
    if (n < 0)
        n = subIndex;
    // Checked after the substitution, since subIndex itself may lie outside the current list, for
    // instance after an update brought fewer variants.
    if (!subLabels || n < 0 || static_cast<size_t>(n) >= subLabels->size())
        return std::nullopt;
    return (*subLabels)[static_cast<size_t>(n)];
}

std::optional<std::string> MeasurementEntry::columnLabel(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= columnLabels.size())
        return std::nullopt;
    return columnLabels[static_cast<size_t>(i)];
}

// Name, data set, sub-index, kind and layout stay untouched, so the entry keeps its identity and
// its place in the list.
void MeasurementEntry::updateFrom(
    const DataCollectorMeasDesc& d, const char* title, DataCollectorHandlerProc newHandler)
{
    code = d.code;
    param = d.param;
    std::string text = slotText(d.label, sizeof d.label);
    label = text.empty() ? std::nullopt : std::optional<std::string>(text);
    // A title is read no further than a long one reaches.
    sourceTitle = title ? std::optional<std::string>(slotText(title, kLongestTitle + 1)) : std::nullopt;
    subLabels.reset();
    // An empty list leaves subLabels without a value, the same as no list at all.
    if (d.subLabels && *d.subLabels) {
        std::vector<std::string> list;
        // The list ends at its empty text; a variant is a text slot's worth
        // at most, so that no variant can run on past the source's list.
        for (const char* p = d.subLabels; *p && list.size() < 65536;) {
            // "Area\0Mean\0\0" gives "Area" and "Mean": p stops on each text's NUL, the ++p below
            // steps over it, and the empty text that follows ends the loop.
            const size_t n = strnlen(p, DATA_COLLECTOR_TEXT_SLOT);
            list.emplace_back(cutText(std::string_view(p, n), DATA_COLLECTOR_TEXT_SLOT - 1));
            p += n;
            if (*p) // a variant longer than a slot: skip to its end
                p += std::strlen(p);
            ++p;
        }
        subLabels = std::move(list);
    }
    handler = newHandler;
    columnLabels.clear();
}

// A name set in varName is returned as it stands. Otherwise the order of the steps counts: "Mean
// Values (%)" without a variant becomes "MeanValues%", then "MeanValuesPr", then "MeanVPr".
std::string MeasurementEntry::variableName() const
{
    if (!varName.empty())
        return varName;
    std::string text = label.value_or("");
    if (const auto v = variant())
        text += "_" + *v;
    removeAll(text, " ()-.");
    replaceAll(text, ",", "_");
    replaceAll(text, "%", "Pr");
    removeAll(text, "/");
    replaceAll(text, "Values", "V");
    return text;
}

std::string MeasurementEntry::headerText(int column, bool withTitle) const
{
    std::string text = label.value_or("");
    if (const auto v = variant(); v && !v->empty())
        text += "\n(" + *v + ")";
    // Position within the entry, from 0: with firstColumn 4, table column 6 gives 2 and, lacking a
    // column label, the line "3". A single column without a label gets no such line.
    const int b = column - firstColumn;
    if (const auto l = columnLabel(b))
        text += "\n" + *l;
    else if (columns > 1)
        text += "\n" + std::to_string(b + 1);
    if (withTitle && sourceTitle)
        text += "\n" + *sourceTitle;
    return text;
}

// A tab parts the two halves of the line. An entry with a label takes the first form, even a user
// column; one with neither label nor user bit is shown like ">> Area (0)", then its data set.
std::string MeasurementEntry::listText() const
{
    if (label) {
        std::string text = *label;
        if (const auto v = variant())
            text += " (" + *v + ")";
        return text + "\t" + sourceTitle.value_or("");
    }
    if (isUserColumn())
        return "ﾏｸﾛ " + ownerText + "\t" + name.value_or("");
    return ">> " + name.value_or("") + " (" + std::to_string(subIndex) + ")\t" + dataSet;
}

// To go on to the next match, pass the last result + 1 as start; a negative start counts as 0.
int MeasurementList::find(std::string_view name, const char* dataSet, int subIndex, int start) const
{
    for (int i = std::max(start, 0); i < count(); ++i) {
        const MeasurementEntry& e = *m_entries[static_cast<size_t>(i)];
        if (e.isUserColumn() || !e.name || !equalNoCase(*e.name, name))
            continue;
        if (dataSet && !equalNoCase(e.dataSet, dataSet))
            continue;
        if (subIndex >= 0 && e.subIndex != subIndex)
            continue;
        return i;
    }
    return -1;
}

int MeasurementList::findByLabel(std::string_view label, std::string_view title, int subIndex, int start) const
{
    for (int i = std::max(start, 0); i < count(); ++i) {
        const MeasurementEntry& e = *m_entries[static_cast<size_t>(i)];
        // An entry without a title compares as if its title were empty.
        if (e.isUserColumn() || !e.label || !equalNoCase(*e.label, label)
            || !equalNoCase(e.sourceTitle.value_or(""), title))
            continue;
        if (subIndex >= 0 && e.subIndex != subIndex)
            continue;
        return i;
    }
    return -1;
}

// Here a negative subIndex is no wildcard: it is compared like any other value.
int MeasurementList::findExact(std::string_view name, std::string_view dataSet, int subIndex) const
{
    for (int i = 0; i < count(); ++i) {
        const MeasurementEntry& e = *m_entries[static_cast<size_t>(i)];
        if (!e.isUserColumn() && e.name && *e.name == name && e.dataSet == dataSet && e.subIndex == subIndex)
            return i;
    }
    return -1;
}

int MeasurementList::findUserColumn(int32_t id) const
{
    for (int i = 0; i < count(); ++i)
        if (m_entries[static_cast<size_t>(i)]->isUserColumn() && m_entries[static_cast<size_t>(i)]->userColumnId == id)
            return i;
    return -1;
}

int MeasurementList::entryOfColumn(int column) const
{
    for (int i = 0; i < count(); ++i) {
        const MeasurementEntry& e = *m_entries[static_cast<size_t>(i)];
        // The range is half open: firstColumn 2 with 3 columns covers 2 to 4. An entry with no
        // columns is never found.
        if (column >= e.firstColumn && column < e.firstColumn + e.columns)
            return i;
    }
    return -1;
}

int MeasurementList::markDataSet(std::string_view dataSet, bool clearOthers)
{
    int marked = 0;
    for (const auto& e : m_entries) {
        // Entries without a data set are never marked, even when the name asked for is empty.
        // Without clearOthers, marks from earlier calls remain.
        if (!e->isUserColumn() && !e->dataSet.empty() && equalNoCase(e->dataSet, dataSet)) {
            e->mark = 1;
            ++marked;
        } else if (clearOthers) {
            e->mark = 0;
        }
    }
    return marked;
}

// Neither the entry's firstColumn nor the column count is set here; both are right only after
// layout() has run.
bool MeasurementList::append(std::unique_ptr<MeasurementEntry> entry)
{
    if (!entry)
        return false;
    m_entries.push_back(std::move(entry));
    return true;
}

// The mark, user column id, owner text and user-defined measurement also start at their defaults.
// The list owns the copy; the returned pointer survives growth and swaps, but not the entry's
// removal.
MeasurementEntry* MeasurementList::appendCopyOf(const MeasurementEntry& from)
{
    auto copy = std::make_unique<MeasurementEntry>();
    copy->handler = from.handler;
    copy->columns = from.columns;
    copy->rows = from.rows;
    copy->subIndex = from.subIndex;
    copy->param = from.param;
    copy->kind = from.kind;
    copy->code = from.code;
    copy->label = from.label;
    copy->sourceTitle = from.sourceTitle;
    copy->name = from.name;
    copy->dataSet = from.dataSet;
    copy->subLabels = from.subLabels;
    // Taken before the count grows: the old count is the first free column.
    copy->firstColumn = m_columnCount;
    m_columnCount += copy->columns;
    m_entries.push_back(std::move(copy));
    return m_entries.back().get();
}

// Later entries move down by one index, and pointers to the removed entry become invalid. An index
// outside the list is ignored.
void MeasurementList::remove(int i)
{
    if (i < 0 || i >= count())
        return;
    m_entries.erase(m_entries.begin() + i);
    layout();
}

bool MeasurementList::swap(int i, int j)
{
    if (i < 0 || j < 0 || i >= count() || j >= count())
        return false;
    // Only the owning pointers change places, so pointers to the entries stay valid while indices
    // and first columns change.
    std::swap(m_entries[static_cast<size_t>(i)], m_entries[static_cast<size_t>(j)]);
    layout();
    return true;
}

void MeasurementList::deleteAll()
{
    while (!m_entries.empty())
        m_entries.pop_back();
    m_columnCount = 0;
}

void MeasurementList::layout()
{
    int sum = 0;
    for (const auto& e : m_entries) {
        e->firstColumn = sum;
        // Columns of 2, 0 and 3 give first columns 0, 2 and 2 and a count of 5; a negative number
        // of columns takes no room.
        sum += std::max(e->columns, 0);
    }
    m_columnCount = sum;
}

} // namespace vtdata
