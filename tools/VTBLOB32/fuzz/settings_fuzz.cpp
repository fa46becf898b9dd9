// Fuzz target of the counting settings file reader: the input is a
// settings file's text, read into a record.  Whatever the text, every field
// read must lie in what the tool relies on, and the record written again
// must read back to the same ranges, flags and options.
#include "blob.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace blob;

// A naming of the fuzzer's own: the first measurement under its real
// keyword and display name, the others under made-up ones.
const char* const* fuzzKeywords()
{
    static std::string names[kMeas];
    static const char* table[kMeas];
    for (int id = 0; id < kMeas; ++id) {
        names[id] = id == 0 ? "AREA" : id == 18 ? "PERIMETER" : "M" + std::to_string(id);
        table[id] = names[id].c_str();
    }
    return table;
}

const std::string& fuzzDisplayName(int id)
{
    static std::string names[kMeas];
    if (names[0].empty())
        for (int i = 0; i < kMeas; ++i)
            names[i] = i == 0 ? "面積" : i == 18 ? "周囲長" : "N" + std::to_string(i);
    static const std::string none;
    return id >= 0 && id < kMeas ? names[id] : none;
}

COLORREF fuzzPalette(int index)
{
    return RGB(index * 5, 255 - index * 5, index);
}

int fuzzPaletteIndex(const RangeRecord& r)
{
    for (int i = 0; i < kPaletteSize; ++i)
        if (fuzzPalette(i) == RGB(r.colour[2], r.colour[1], r.colour[0]))
            return i;
    return -1;
}

bool within(LONG v, LONG low, LONG high)
{
    return v >= low && v <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const SettingsNaming naming {fuzzKeywords(), &fuzzDisplayName, &fuzzPalette, &fuzzPaletteIndex};
    CountState record {};
    record.rangeCount = 1;
    record.iterations = 1;
    record.featureSize = 20;
    SettingsWords words {7, 131};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ReadSettingsText(text, record, words, naming) != 0)
        return 0;
    if (!within(record.rangeCount, 1, kRanges) || !within(record.labelMode, 0, 3)
        || !within(record.labelMeasurement, 0, kMeas - 1) || !within(record.outlineMode, 0, 7)
        || !within(record.labelColor, 0, kLabelColours - 1) || !within(record.classCount, 0, 16)
        || !within(record.maxErosions, 0, 126) || !within(words.autoClassOptions, 0, 0xFFFF)
        || !within(words.rangeStatOptions, 0, 0xFFFF))
        std::abort();
    for (int id = 0; id < kMeas; ++id)
        if (!within(record.measEnabled[id], 0, 1) || !within(record.classifierFlags[id], 0, 1)
            || !std::isfinite(record.filterRange[id][0]) || !std::isfinite(record.filterRange[id][1]))
            std::abort();

    CountState again {};
    SettingsWords wordsAgain {0, 0};
    if (ReadSettingsText(SettingsText(record, words, naming), again, wordsAgain, naming) != 0)
        std::abort();
    if (again.rangeCount != record.rangeCount || again.labelMode != record.labelMode
        || again.cleanBorder != record.cleanBorder || again.maxErosions != record.maxErosions
        || wordsAgain.autoClassOptions != words.autoClassOptions
        || wordsAgain.rangeStatOptions != words.rangeStatOptions)
        std::abort();
    for (int id = 0; id < kMeas; ++id)
        if (again.measEnabled[id] != record.measEnabled[id] || again.classifierFlags[id] != record.classifierFlags[id])
            std::abort();
    for (int i = 0; i < record.rangeCount; ++i)
        if (fuzzPaletteIndex(record.ranges[i]) >= 0
            && std::memcmp(again.ranges[i].colour, record.ranges[i].colour, 3) != 0)
            std::abort();
    return 0;
}
