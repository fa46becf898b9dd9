// The text of a counting settings file (*.env), an INI file: writing it
// from a record and reading it into one.  Nothing here touches a file or
// the main program (settingsfile.cpp does), so the reader runs alone under
// the fuzzer.
//
// Measurements are keyed by their fixed keywords ("AREA", ...), which do
// not change with the interface language; files of earlier versions keyed
// them by display names and are still read by those.  A value that is not
// a number leaves its field as it was; numbers outside what a field holds
// are limited to it.
#include "blob.h"

#include "vtbase/text.h"
#include "vtutil/files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace blob {

namespace {

// ---- Reading INI text ---------------------------------------------------------------------

struct IniKey {
    std::string_view name;
    std::string_view value;
};

struct IniSection {
    std::string_view name;
    std::vector<IniKey> keys;
};

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Sections and keys in file order; lines that are neither are skipped.
std::vector<IniSection> parseIni(std::string_view text)
{
    std::vector<IniSection> sections;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close != std::string_view::npos)
                sections.push_back({trimmed(line.substr(1, close - 1)), {}});
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || sections.empty())
            continue;
        sections.back().keys.push_back({trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1))});
    }
    return sections;
}

class Profile {
public:
    explicit Profile(std::string_view text)
        : m_sections(parseIni(text))
    {
    }

    const IniSection* section(std::string_view name) const
    {
        for (const IniSection& s : m_sections)
            if (vtbase::equalNoCase(s.name, name))
                return &s;
        return nullptr;
    }

    // The first value of the key in the first section of that name (as the
    // profile functions answer), or null.
    static const std::string_view* find(const IniSection* s, std::string_view key)
    {
        if (!s || key.empty())
            return nullptr;
        for (const IniKey& k : s->keys)
            if (vtbase::equalNoCase(k.name, key))
                return &k.value;
        return nullptr;
    }

private:
    std::vector<IniSection> m_sections;
};

// A whole decimal number at the start of the value (sign, digits; what
// follows is ignored), false when there is none or it does not fit.
bool parseInteger(std::string_view s, long long& out)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc();
}

// A finite decimal number with a point as decimal sign, limited to what a
// single holds.
bool parseReal(std::string_view s, float& out)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v))
        return false;
    if (!trimmed(std::string_view(r.ptr, static_cast<size_t>(s.data() + s.size() - r.ptr))).empty())
        return false;
    const double most = std::numeric_limits<float>::max();
    out = static_cast<float>(std::clamp(v, -most, most));
    return true;
}

// The profile functions read such values into a buffer of 64 bytes.
std::string_view first63(std::string_view s)
{
    return s.substr(0, std::min<size_t>(s.size(), 63));
}

// ---- The keys ------------------------------------------------------------------------------

struct LibKey {
    const char* name;
    LONG CountState::*field; // null: a tool-wide option word
    LONG low, high;
};

// [BLOBLIB] after "NumRanges", in the order written.  "MaxErosions",
// "AutoClassOpt" and "RangeStatOpt" are handled beside the table.
const LibKey kLibKeys[] = {
    {"Labels", &CountState::labelMode, 0, 3},
    {"MeasLabel", &CountState::labelMeasurement, 0, kMeas - 1},
    {"DisplayMode", &CountState::outlineMode, 0, 7},
    {"MinArea", &CountState::minArea, 0, 1},
    {"ConvexHull", &CountState::convexHull, 0, 1},
    {"FillHoles", &CountState::fillHoles, 0, 1},
    {"CleanBorder", &CountState::cleanBorder, 0, 127},
    {"Smoothing", &CountState::smoothing, 0, 100},
    {"AutoRange", &CountState::autoRange, 0, 1},
    {"BrightOnDark", &CountState::brightObjects, 0, 1},
    {"LabelColor", &CountState::labelColor, 0, kLabelColours - 1},
    {"Connect8", &CountState::connect8, 0, 1},
    {"Measure", &CountState::measureObjects, 0, 1},
    {"Filter", &CountState::filterObjects, 0, 1},
    {"FeatureSize", &CountState::featureSize, 1, 32767},
    {"AddCount", &CountState::overwrite, 0, 1},
    {"NumClasses", &CountState::classCount, 0, 16},
    {"Iterate", &CountState::iterations, 1, 32767},
};

constexpr LONG kMostErosions = 126;

std::string real(double value, int width)
{
    char buffer[64] = {};
    ftoa(value, buffer, FTOA_FORMAT(width + 1, 0));
    return buffer;
}

void line(std::string& out, std::string_view key, std::string_view value)
{
    out.append(key);
    out.push_back('=');
    out.append(value);
    out.append("\r\n");
}

void sectionHead(std::string& out, std::string_view name)
{
    out.push_back('[');
    out.append(name);
    out.append("]\r\n");
}

// The value of a measurement's key: under its keyword, else under its
// display name (files of earlier versions).
const std::string_view* measValue(const IniSection* s, int id, const SettingsNaming& naming)
{
    if (const std::string_view* v = Profile::find(s, naming.keywords[id]))
        return v;
    return Profile::find(s, naming.displayName(id));
}

// The colour bytes of a range record are blue, green, red.
void giveColour(RangeRecord& range, COLORREF colour)
{
    range.colour[0] = GetBValue(colour);
    range.colour[1] = GetGValue(colour);
    range.colour[2] = GetRValue(colour);
}

LONG flagOf(const IniSection* s, int id, const SettingsNaming& naming)
{
    long long v = 0;
    const std::string_view* value = measValue(s, id, naming);
    return value && parseInteger(*value, v) && v != 0 ? 1 : 0;
}

} // namespace

std::string SettingsText(const CountState& record, const SettingsWords& words, const SettingsNaming& naming)
{
    const int ranges = std::clamp(static_cast<int>(record.rangeCount), 1, kRanges);
    std::string out;
    sectionHead(out, "BLOBLIB");
    line(out, "NumRanges", std::to_string(ranges));
    for (const LibKey& k : kLibKeys)
        line(out, k.name, std::to_string(record.*k.field));
    line(out, "MaxErosions", std::to_string(record.maxErosions & 0xFFFF));
    line(out, "AutoClassOpt", std::to_string(words.autoClassOptions & 0xFFFF));
    line(out, "RangeStatOpt", std::to_string(words.rangeStatOptions & 0xFFFF));

    sectionHead(out, "THRESHOLDS");
    for (int i = 0; i < ranges; ++i) {
        const RangeRecord& r = record.ranges[i];
        line(out, "Range" + std::to_string(i + 1),
            real(r.low[0], 10) + "," + real(r.high[0], 10) + "," + std::to_string(naming.paletteIndex(r)));
    }

    const auto flagged = [&](const char* name, const LONG* flags) {
        std::string body;
        for (int id = 0; id < kMeas; ++id)
            if (flags[id])
                line(body, naming.keywords[id], "1");
        if (!body.empty()) {
            sectionHead(out, name);
            out += body;
        }
    };
    flagged("BLOBENABLE", record.measEnabled);
    flagged("BLOBCLASS", record.classifierFlags);
    std::string body;
    for (int id = 0; id < kMeas; ++id)
        if (record.measEnabled[id])
            line(body, naming.keywords[id],
                real(record.filterRange[id][0], 12) + "," + real(record.filterRange[id][1], 12));
    if (!body.empty()) {
        sectionHead(out, "BLOBRANGE");
        out += body;
    }
    return out;
}

int ReadSettingsText(std::string_view text, CountState& record, SettingsWords& words, const SettingsNaming& naming)
{
    const Profile profile(text);
    const IniSection* lib = profile.section("BLOBLIB");
    if (!lib)
        return -1; // not a settings file: nothing is changed

    // Everything is read into copies and applied at the end.
    CountState r = record;
    SettingsWords w = words;
    long long v = 0;

    long long numRanges = -1;
    if (const std::string_view* s = Profile::find(lib, "NumRanges"); s && parseInteger(*s, v))
        numRanges = v;
    float start = 0.0f, end = 128.0f;
    if (const std::string_view* s = Profile::find(lib, "Start"))
        parseReal(first63(*s), start);
    if (const std::string_view* s = Profile::find(lib, "End"))
        parseReal(first63(*s), end);
    if (const std::string_view* s = Profile::find(lib, "DispColor"); s && parseInteger(*s, v))
        if (v >= 0 && v < kPaletteSize)
            giveColour(r.ranges[0], naming.paletteColour(static_cast<int>(v)));
    for (const LibKey& k : kLibKeys)
        if (const std::string_view* s = Profile::find(lib, k.name); s && parseInteger(*s, v))
            r.*k.field = static_cast<LONG>(std::clamp<long long>(v, k.low, k.high));
    if (const std::string_view* s = Profile::find(lib, "MaxErosions"); s && parseInteger(*s, v))
        r.maxErosions = (r.maxErosions & ~0xFFFF) | static_cast<LONG>(std::clamp<long long>(v, 0, kMostErosions));
    if (const std::string_view* s = Profile::find(lib, "AutoClassOpt"); s && parseInteger(*s, v))
        w.autoClassOptions = static_cast<LONG>(std::clamp<long long>(v, 0, 0xFFFF));
    if (const std::string_view* s = Profile::find(lib, "RangeStatOpt"); s && parseInteger(*s, v))
        w.rangeStatOptions = static_cast<LONG>(std::clamp<long long>(v, 0, 0xFFFF));

    const IniSection* enable = profile.section("BLOBENABLE");
    const IniSection* classes = profile.section("BLOBCLASS");
    const IniSection* filters = profile.section("BLOBRANGE");
    for (int id = 0; id < kMeas; ++id) {
        r.measEnabled[id] = flagOf(enable, id, naming);
        r.classifierFlags[id] = flagOf(classes, id, naming);
        const std::string_view* s = measValue(filters, id, naming);
        if (!s)
            continue;
        const std::string_view pair = first63(*s);
        const size_t comma = pair.find(',');
        float low = 0.0f, high = 0.0f;
        if (comma != std::string_view::npos && parseReal(pair.substr(0, comma), low)
            && parseReal(pair.substr(comma + 1), high)) {
            r.filterRange[id][0] = low;
            r.filterRange[id][1] = high;
        }
    }

    if (numRanges < 1) {
        r.rangeCount = 1;
        r.ranges[0].low[0] = start;
        r.ranges[0].high[0] = end;
    } else {
        r.rangeCount = static_cast<LONG>(std::min<long long>(numRanges, kRanges));
        const IniSection* thresholds = profile.section("THRESHOLDS");
        for (int i = 0; i < r.rangeCount; ++i) {
            const std::string_view* s = Profile::find(thresholds, "Range" + std::to_string(i + 1));
            if (!s)
                continue;
            const std::string_view value = first63(*s);
            const size_t c1 = value.find(',');
            const size_t c2 = c1 == std::string_view::npos ? c1 : value.find(',', c1 + 1);
            float low = 0.0f, high = 0.0f;
            if (c2 == std::string_view::npos || !parseReal(value.substr(0, c1), low)
                || !parseReal(value.substr(c1 + 1, c2 - c1 - 1), high))
                continue;
            RangeRecord& range = r.ranges[i];
            range.low[0] = low;
            range.high[0] = high;
            if (parseInteger(value.substr(c2 + 1), v) && v >= 0 && v < kPaletteSize)
                giveColour(range, naming.paletteColour(static_cast<int>(v)));
        }
    }
    record = r;
    words = w;
    return 0;
}

} // namespace blob
