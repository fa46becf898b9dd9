// Caliper settings files (*.cps): options, samplers, detectors,
// measurements and found edges, as an INI text.
//
// The file is read once and whole, and looked up with the reading rules
// of the program's private-profile functions: "[name]" starts a section,
// "key=value" lines belong to the section above, blanks around names and
// values are dropped, one pair of matching quotes around a value is
// removed, ';' starts a comment, names compare without case, and the first
// section and the first key of a name count.  It is written whole through
// a temporary file that replaces the old one only when complete.
#include "caliper.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtbase/text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace clpr {

namespace {

// A settings file holds a few KB; 64 MB leave room for millions of edges.
constexpr uint64_t kLargestSettingsFile = uint64_t(64) << 20;

const char* const kOptions = "Caliper Settings";
const char* const kSamplers = "Samplers";
const char* const kDetectors = "Detectors";
const char* const kMeasurements = "Measurements";

// Section and key names are stored and looked up in this form, so every lookup in IniText has to
// pass its argument through here too; a plain find with "Name" would miss the stored "name".
std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = vtbase::lowerAscii(c);
    return out;
}

// A carriage return is dropped only at the end, which is what lets IniText split at the line feed
// alone and still read CRLF files.
std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Only one outer pair goes, and only when both ends match: "" becomes empty, ""a"" becomes "a"
// with its inner quotes kept, and a lone quote character stays as it is because the length must be
// at least two. Writer::text relies on exactly this.
std::string unquoted(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

// The sections of an INI text, looked up as the private-profile functions do.
class IniText {
public:
    // Splits the whole text in one pass and copies what it keeps, so the caller's buffer is not
    // needed afterwards. Nothing is refused here: odd lines are taken as best they can be, and the
    // complaints come later from Reader when a value is asked for.
    explicit IniText(std::string_view text)
    {
        // A UTF-8 byte order mark would otherwise stand before the first '[' and hide that
        // section.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        // Points at the section that takes the next keys. Lines before the first header find it
        // null and are skipped. It may point into the map because an unordered_map keeps its
        // elements in place when it grows.
        Section* current = nullptr;
        while (!text.empty()) {
            size_t end = text.find('\n');
            const std::string_view line = trimBlanks(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (!line.empty() && line.front() == '[') {
                // For "[ab]" close is 3, so the name is the two characters from position 1. A
                // header without ']' takes the rest of the line as its name.
                const size_t close = line.find(']');
                const std::string name(
                    trimBlanks(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
                // A later section of the same name is never looked at.
                auto [it, fresh] = m_sections.try_emplace(lowered(name));
                // Keys below a repeated header still need somewhere to go, so they are collected
                // in a throwaway section that no lookup reaches.
                current = fresh ? &it->second : &m_ignored;
                current->keys.clear();
                current->present = true;
            } else if (current && !line.empty() && line.front() != ';') {
                // A line without '=' is a key with an empty value. With one, the first '=' splits
                // the line, so a value may itself hold '='.
                const size_t eq = line.find('=');
                const std::string key(trimBlanks(line.substr(0, eq)));
                const std::string value
                    = eq == std::string_view::npos ? std::string() : unquoted(trimBlanks(line.substr(eq + 1)));
                // Each line adds an entry here, even when its key has occurred before, whereas
                // try_emplace below keeps the first value. The key count is therefore a count of
                // lines, which the size checks in readDetector and readEdges use.
                current->keys.push_back(key);
                current->values.try_emplace(lowered(key), value);
            }
        }
    }

    bool has(std::string_view section) const { return m_sections.count(lowered(section)) != 0; }

    // The value, or null when the section or key is missing.
    const std::string* find(std::string_view section, std::string_view key) const
    {
        const auto s = m_sections.find(lowered(section));
        if (s == m_sections.end())
            return nullptr;
        const auto k = s->second.values.find(lowered(key));
        return k == s->second.values.end() ? nullptr : &k->second;
    }

    // The key names of the section in file order.
    const std::vector<std::string>& keys(std::string_view section) const
    {
        // Static, so that the reference returned for a missing section stays valid after the call.
        // The other references point into this object and live as long as it does.
        static const std::vector<std::string> none;
        const auto s = m_sections.find(lowered(section));
        return s == m_sections.end() ? none : s->second.keys;
    }

private:
    struct Section {
        bool present = false;
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::string> values; // first of each (lower-case) key
    };
    std::unordered_map<std::string, Section> m_sections;
    Section m_ignored;
};

// Thrown by the read functions and caught in ReadSettingsFile, which puts the text after "cannot
// be read: its ". The text must therefore start with a noun and carry no full stop, as in "sampler
// "L1" has 1 points; ...".
struct BadFile {
    std::string why;
};

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

std::string where(std::string_view section, std::string_view key)
{
    return "key " + quoted(key) + " of section " + quoted(section);
}

// Whole-text integer in [lo, hi]; false for anything else.
bool parseInteger(std::string_view text, long long lo, long long hi, long long& out)
{
    // The C conversion functions need a terminated string, which a string_view does not promise.
    const std::string s(text);
    // strtoll skips leading white space by itself, so a quoted value such as " 5" would pass
    // without this test.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // A number too large for long long sets errno, an empty conversion leaves end at the start,
    // and trailing text leaves it before the terminator: "12x" stops at 'x' and is refused. The
    // output is written only on success.
    if (errno != 0 || end == s.c_str() || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool parseReal(std::string_view text, double& out)
{
    const std::string s(text);
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0])))
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod also accepts words such as "inf" and "nan", and returns infinity on overflow; the
    // finite test turns all of these away.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The values of a file, each taking its default when its key is missing.
class Reader {
public:
    // Keeps a reference only, so the IniText must outlive the Reader and the names it hands out.
    explicit Reader(const IniText& ini)
        : m_ini(ini)
    {
    }

    std::string text(std::string_view section, std::string_view key, std::string_view fallback) const
    {
        const std::string* v = m_ini.find(section, key);
        return v ? *v : std::string(fallback);
    }

    // The range is applied to a value found in the file, not to the fallback. A key that is
    // present but empty is an error, not a missing key.
    long long integer(std::string_view section, std::string_view key, long long fallback, long long lo = INT_MIN,
        long long hi = INT_MAX) const
    {
        const std::string* v = m_ini.find(section, key);
        if (!v)
            return fallback;
        long long n = 0;
        if (!parseInteger(*v, lo, hi, n))
            throw BadFile {where(section, key) + " holds " + quoted(*v) + ", not a whole number from "
                + std::to_string(lo) + " to " + std::to_string(hi)};
        return n;
    }

    int number(std::string_view section, std::string_view key, int fallback) const
    {
        return static_cast<int>(integer(section, key, fallback));
    }

    // A colour as stored ("%d" of the 32-bit value, so also negative).
    uint32_t colour(std::string_view section, std::string_view key, uint32_t fallback) const
    {
        // Accepts both spellings of one 32-bit value: -1 and 4294967295 both become 0xFFFFFFFF,
        // since the conversion to unsigned wraps.
        return static_cast<uint32_t>(integer(section, key, fallback, INT_MIN, UINT32_MAX));
    }

    double real(std::string_view section, std::string_view key, double fallback) const
    {
        const std::string* v = m_ini.find(section, key);
        if (!v)
            return fallback;
        double d = 0;
        if (!parseReal(*v, d))
            throw BadFile {where(section, key) + " holds " + quoted(*v) + ", not a number"};
        return d;
    }

    // The names a list section holds, as its keys.
    const std::vector<std::string>& names(std::string_view section) const { return m_ini.keys(section); }
    size_t keyCount(std::string_view section) const { return m_ini.keys(section).size(); }
    bool has(std::string_view section) const { return m_ini.has(section); }

private:
    const IniText& m_ini;
};

// The blank-separated words of a text.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Returns exactly count numbers or throws; further words on the line are ignored. The count comes
// from the file, so it is compared with the words really there before the loop starts, and a huge
// NumPoint fails at once instead of driving a long loop.
std::vector<int> coordinates(const Reader& r, const std::string& section, const char* key, size_t count)
{
    const std::string text = r.text(section, key, "");
    const std::vector<std::string_view> items = words(text);
    if (items.size() < count)
        throw BadFile {where(section, key) + " holds " + std::to_string(items.size()) + " coordinates where "
            + std::to_string(count) + " are needed"};
    std::vector<int> out;
    for (size_t i = 0; i < count; ++i) {
        long long v = 0;
        if (!parseInteger(items[i], INT_MIN, INT_MAX, v))
            throw BadFile {where(section, key) + " holds " + quoted(items[i]) + ", not a whole number"};
        out.push_back(static_cast<int>(v));
    }
    return out;
}

SamplerRecord readSampler(const Reader& r, const std::string& section)
{
    SamplerRecord s;
    s.name = r.text(section, "Name", "L1");
    s.shape = r.number(section, "Shape", kToolLine);
    if (TypeOfShape(s.shape) < 0)
        throw BadFile {where(section, "Shape") + " holds " + std::to_string(s.shape) + ", not a sampler shape"};
    s.startAngle = r.real(section, "Angle", 90.0);
    // A missing NumPoint gives 0 and is then refused by the test below, so a listed sampler
    // without a section of its own makes the whole file unreadable.
    const long long n = r.integer(section, "NumPoint", 0, 0, INT_MAX);
    if (n < 2)
        throw BadFile {"sampler " + quoted(section) + " has " + std::to_string(n) + " points; a sampler needs two"};
    if (s.shape != kToolPolyline && n != 2)
        throw BadFile {
            "sampler " + quoted(section) + " has " + std::to_string(n) + " points; a line or a circle is given by two"};
    const std::vector<int> xs = coordinates(r, section, "X", static_cast<size_t>(n));
    const std::vector<int> ys = coordinates(r, section, "Y", static_cast<size_t>(n));
    // Both lists hold exactly n entries here, so they can be paired by index.
    for (size_t i = 0; i < xs.size(); ++i)
        s.vertices.push_back({xs[i], ys[i]});
    return s;
}

// The pattern values of "Pattern0", "Pattern1" ...: at most five a line and
// n in all.
std::vector<double> readPattern(const Reader& r, const std::string& section, long long n)
{
    std::vector<double> values;
    // Rounds up to whole lines: 12 values give (12 + 4) / 5 = 3 keys, Pattern0 to Pattern2, and 0
    // values give none. The sum is made in long long, so a count near INT_MAX does not overflow.
    const long long lines = (n + 4) / 5;
    for (long long k = 0; k < lines; ++k) {
        const std::string key = "Pattern" + std::to_string(k);
        const std::string text = r.text(section, key, "");
        int onLine = 0;
        for (std::string_view item : words(text)) {
            double v = 0;
            if (!parseReal(item, v))
                throw BadFile {where(section, key) + " holds " + quoted(item) + ", not a number"};
            // Values past the fifth on a line or past n in all are dropped, but they are still
            // parsed first, so a word that is no number fails the file even there. Missing lines
            // add nothing, and the result can be shorter than n.
            if (onLine++ < 5 && static_cast<long long>(values.size()) < n)
                values.push_back(v);
        }
    }
    return values;
}

EdgeDetector readDetector(const Reader& r, const std::string& section)
{
    EdgeDetector d;
    d.name = r.text(section, "Name", kUntitled);
    d.label = r.text(section, "Label", "A");
    d.color = r.colour(section, "Color", 16711680);
    d.offset = r.number(section, "Offset", 0);
    d.sensitivity = r.number(section, "Sensitivity", 0);
    d.kind = static_cast<int>(r.integer(section, "Type", kDerivative, kDerivative, kPatternMatch));
    // styleOrLevel has two meanings: the match level of a pattern detector, stored as "Threshold",
    // or the style of a derivative detector, stored as "DerivativeType". The kind must be known
    // before it is read, and composeFile makes the same choice.
    if (d.kind == kPatternMatch) {
        d.styleOrLevel = r.number(section, "Threshold", kDefaultMatchLevel);
        // Each key holds five values at most: a count past that is damage.
        const long long n = r.integer(section, "PatternLength", 0, 0, INT_MAX);
        // A coarse bound, since the count includes keys such as "Name" and "Type" too. It is
        // enough to keep the loop in readPattern no longer than the section itself.
        if ((n + 4) / 5 > static_cast<long long>(r.keyCount(section)))
            throw BadFile {"detector " + quoted(section) + " claims " + std::to_string(n)
                + " pattern values, more than its section holds"};
        d.pattern = readPattern(r, section, n);
    } else {
        d.styleOrLevel = r.number(section, "DerivativeType", kPeak);
    }
    return d;
}

// The detectors are kept as the texts they display, not as links. TakeTaskFromFile turns the texts
// back into pointers once the detectors exist.
MeasurementRecord readMeasurement(const Reader& r, const std::string& section)
{
    MeasurementRecord m;
    m.kind = static_cast<int>(r.integer(section, "Type", kDist, kPosX, kDist2));
    m.detector1 = r.text(section, "From", "");
    m.detector2 = r.text(section, "To", "");
    return m;
}

EdgeList readEdges(const Reader& r, const std::string& section)
{
    EdgeList list;
    // A missing section reads as 0 points and so as an empty list, not as an error.
    const long long n = r.integer(section, "NumberOfPoints", 0, 0, INT_MAX);
    // Every position needs a key of its own, so a larger count cannot be true. Checking first
    // bounds the loop by the size of the file.
    if (n > static_cast<long long>(r.keyCount(section)))
        throw BadFile {
            "section " + quoted(section) + " claims " + std::to_string(n) + " edge positions, more than it holds"};
    for (long long k = 0; k < n; ++k)
        list.push_back(r.real(section, "Point" + std::to_string(k), 0.0));
    return list;
}

// Fills f from the Reader, throwing BadFile on the first bad value, so f may be left half filled.
// ReadSettingsFile passes a fresh object for that reason.
void readFile(const Reader& r, CaliperSettingsFile& f, bool asTemplate)
{
    CaliperSettings& o = f.settings;
    f.settingFile = r.text(kOptions, "SettingFile", "");
    f.profileFile = r.text(kOptions, "ProfileFile", "");
    f.measFile = r.text(kOptions, "MeasFile", "");
    // Missing options take the tool's own defaults.
    const CaliperSettings defaults;
    o.smoothing = r.number(kOptions, "Smoothing", defaults.smoothing);
    o.thickness = r.number(kOptions, "Thickness", defaults.thickness);
    o.applyICal = r.number(kOptions, "ApplyICal", defaults.applyICal);
    o.autoScale = r.number(kOptions, "AutoScale", defaults.autoScale);
    o.precision = r.number(kOptions, "Precision", defaults.precision);
    o.nextLabel = r.text(kOptions, "DetectorLabel", defaults.nextLabel);
    o.defaultColor = r.colour(kOptions, "DetectorColor", defaults.defaultColor);
    o.showLabel = r.number(kOptions, "ShowLabel", defaults.showLabel);
    o.showNumber = r.number(kOptions, "ShowNumber", defaults.showNumber);

    // The mere presence of the section counts, even with no sampler listed in it; composeFile
    // writes it exactly when withImage is set.
    f.withImage = r.has(kSamplers);
    for (const std::string& name : r.names(kSamplers))
        f.samplers.push_back(readSampler(r, name));
    for (const std::string& name : r.names(kDetectors))
        f.detectors.push_back(readDetector(r, name));
    for (const std::string& name : r.names(kMeasurements))
        f.measurements.push_back(readMeasurement(r, name));

    // A template supplies samplers, detectors and measurements but no found edges, so their
    // sections are not even looked at.
    if (asTemplate)
        return;
    bool stored = false;
    for (SamplerRecord& s : f.samplers) {
        for (const EdgeDetector& d : f.detectors) {
            // The edges of a pair are in a section named by both names run together: sampler "L1"
            // and detector "D2" give "L1D2". The names come from the "Name" values, and lists are
            // added in detector order, so edges[j] belongs to detectors[j].
            const std::string section = s.name + d.name;
            stored = stored || r.has(section);
            s.edges.push_back(readEdges(r, section));
        }
    }
    f.edgesFromFile = stored;
    // With no edge section at all, the lists are emptied so that "nothing stored" differs from
    // "stored, none found". If even one pair has a section, every sampler keeps a list per
    // detector, empty where its section is missing.
    if (!stored)
        for (SamplerRecord& s : f.samplers)
            s.edges.clear();
}

// ---- Writing ----

// A name stored as a key and a section name must read back the same.
bool storableName(const std::string& name)
{
    // Each refused form would change on reading: '=' ends a key, ']' ends a section name, a
    // leading '[' looks like a header, a leading ';' makes the line a comment, and outer blanks
    // are trimmed away.
    if (name.empty() || trimBlanks(name) != name || name.find_first_of("=[]\r\n") != std::string::npos
        || name.front() == ';' || name.front() == '"' || name.front() == '\'')
        return false;
    return true;
}

// Builds the text in memory, in call order. It checks nothing: names and values must have passed
// checkWritable, as a line break inside one would start a new line of the file.
class Writer {
public:
    void section(const std::string& name) { m_text += "[" + name + "]\r\n"; }
    void raw(const std::string& key, const std::string& value) { m_text += key + "=" + value + "\r\n"; }
    // A text value: quoted when its blanks or quotes would not read back.
    void text(const std::string& key, const std::string& value)
    {
        // For example, a value that already reads "a" with its quotes gets a second pair, of which
        // the reader removes one; a value with a quote at one end only is left bare.
        const bool bare = trimBlanks(value) == value
            && !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front());
        raw(key, bare ? value : "\"" + value + "\"");
    }
    void integer(const std::string& key, long long v) { raw(key, std::to_string(v)); }
    void real(const std::string& key, double v)
    {
        // The largest double takes 309 digits before the point, so with sign, point and five
        // decimals it fits. The padding blanks in front are trimmed on reading.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%20.5f", v);
        raw(key, buffer);
    }
    const std::string& result() const { return m_text; }

private:
    std::string m_text;
};

// Returns the reason why the file cannot be stored, or an empty string. The aim is that a written
// file reads back, so a rule added to the read functions usually needs its counterpart here.
std::string checkWritable(const CaliperSettingsFile& f)
{
    // Holds every section name the file will use, in lower case because names compare without
    // case. Of two equal names only the first section would be read, and the other's data would be
    // lost.
    std::set<std::string> sections {lowered(kOptions), lowered(kSamplers), lowered(kDetectors), lowered(kMeasurements)};
    auto claim = [&](const std::string& name, const std::string& what) -> std::string {
        if (!storableName(name))
            return what + " " + quoted(name)
                + " cannot be stored: a name must not be empty, start or end with a blank, start with a quote or"
                  " ';', or hold '=', '[', ']' or a line break";
        if (!sections.insert(lowered(name)).second)
            return what + " " + quoted(name)
                + " cannot be stored: its name is also the name of another part of the file (rename it)";
        return {};
    };
    // These names are taken before the detectors and samplers claim theirs, so with one
    // measurement a detector called "measurement0" is refused.
    for (size_t i = 0; i < f.measurements.size(); ++i)
        sections.insert(lowered("Measurement" + std::to_string(i)));
    for (const EdgeDetector& d : f.detectors)
        if (std::string why = claim(d.name, "the detector"); !why.empty())
            return why;
    // Without an image the samplers are not written, so they are not checked either.
    if (f.withImage) {
        for (const SamplerRecord& s : f.samplers) {
            if (std::string why = claim(s.name, "the sampler"); !why.empty())
                return why;
            // The same conditions readSampler enforces; a sampler failing them would make the
            // whole file unreadable.
            if (TypeOfShape(s.shape) < 0 || s.vertices.size() < 2
                || (s.shape != kToolPolyline && s.vertices.size() != 2))
                return "the sampler " + quoted(s.name) + " has no shape a file can hold";
        }
        // Joined names can meet even when the parts differ: "L" with "11" and "L1" with "1" both
        // give "L11".
        for (const SamplerRecord& s : f.samplers)
            for (const EdgeDetector& d : f.detectors)
                if (!sections.insert(lowered(s.name + d.name)).second)
                    return "the edges of detector " + quoted(d.name) + " on sampler " + quoted(s.name)
                        + " cannot be stored: their section name is also the name of another part of the file";
    }
    for (const std::string* t : {&f.settingFile, &f.profileFile, &f.measFile, &f.settings.nextLabel})
        if (t->find_first_of("\r\n") != std::string::npos)
            return "the text " + quoted(*t) + " cannot be stored: it holds a line break";
    for (const EdgeDetector& d : f.detectors) {
        if (d.label.find_first_of("\r\n") != std::string::npos)
            return "the label of detector " + quoted(d.name) + " holds a line break";
        // Such a value would be printed as a word like "inf" or "nan", which parseReal refuses,
        // and the whole file could not be read again.
        if (d.isPattern() && d.pattern)
            for (double v : *d.pattern)
                if (!std::isfinite(v))
                    return "the pattern of detector " + quoted(d.name) + " holds a value that is not a number";
    }
    for (const MeasurementRecord& m : f.measurements)
        if ((m.detector1 + m.detector2).find_first_of("\r\n") != std::string::npos)
            return "a measurement's detector text holds a line break";
    return {};
}

std::string joined(const std::vector<PointI>& points, bool x)
{
    std::string out;
    // Leaves a blank after the last number, as in "10 20 "; trimming and splitting into words make
    // it harmless.
    for (const PointI& p : points)
        out += std::to_string(x ? p.x : p.y) + " ";
    return out;
}

// Relies on checkWritable having found nothing. The list sections hold names as keys with empty
// values, and their order is the order in which the parts are read back, which keeps edges and
// detectors in step.
std::string composeFile(const CaliperSettingsFile& f)
{
    Writer w;
    const CaliperSettings& o = f.settings;
    w.section(kOptions);
    w.text("SettingFile", f.settingFile);
    w.text("ProfileFile", f.profileFile);
    w.text("MeasFile", f.measFile);
    w.integer("Smoothing", o.smoothing);
    w.integer("Thickness", o.thickness);
    w.integer("ApplyICal", o.applyICal);
    w.integer("AutoScale", o.autoScale);
    w.integer("Precision", o.precision);
    w.text("DetectorLabel", o.nextLabel);
    // Cast to signed so that a colour with its top bit set is written as a negative number;
    // Reader::colour converts it back to the same 32 bits.
    w.integer("DetectorColor", static_cast<int32_t>(o.defaultColor));
    w.integer("ShowLabel", o.showLabel);
    w.integer("ShowNumber", o.showNumber);

    if (f.withImage) {
        w.section(kSamplers);
        for (const SamplerRecord& s : f.samplers)
            w.raw(s.name, "");
        for (const SamplerRecord& s : f.samplers) {
            w.section(s.name);
            w.text("Name", s.name);
            w.integer("Shape", s.shape);
            w.real("Angle", s.startAngle);
            w.integer("NumPoint", static_cast<long long>(s.vertices.size()));
            w.raw("X", joined(s.vertices, true));
            w.raw("Y", joined(s.vertices, false));
        }
    }

    w.section(kDetectors);
    for (const EdgeDetector& d : f.detectors)
        w.raw(d.name, "");
    for (const EdgeDetector& d : f.detectors) {
        w.section(d.name);
        w.text("Name", d.name);
        w.text("Label", d.label);
        w.integer("Color", static_cast<int32_t>(d.color));
        w.integer("Offset", d.offset);
        w.integer("Sensitivity", d.sensitivity);
        w.integer("Type", d.isPattern() ? kPatternMatch : kDerivative);
        if (d.isPattern()) {
            const std::vector<double> none;
            const std::vector<double>& p = d.pattern ? *d.pattern : none;
            w.integer("Threshold", d.styleOrLevel);
            w.integer("PatternLength", static_cast<long long>(p.size()));
            // Twelve values give three lines of 5, 5 and 2, matching the rounding in readPattern;
            // an empty pattern writes a length of 0 and no lines.
            for (size_t k = 0; k * 5 < p.size(); ++k) {
                std::string line;
                for (size_t i = k * 5; i < p.size() && i < k * 5 + 5; ++i) {
                    char buffer[400];
                    std::snprintf(buffer, sizeof buffer, "%6.2f ", p[i]);
                    line += buffer;
                }
                w.raw("Pattern" + std::to_string(k), line);
            }
        } else {
            w.integer("DerivativeType", d.styleOrLevel);
        }
    }

    w.section(kMeasurements);
    for (size_t i = 0; i < f.measurements.size(); ++i)
        w.raw("Measurement" + std::to_string(i), "");
    for (size_t i = 0; i < f.measurements.size(); ++i) {
        const MeasurementRecord& m = f.measurements[i];
        w.section("Measurement" + std::to_string(i));
        w.integer("Type", m.kind);
        w.text("From", m.detector1);
        if (!m.detector2.empty())
            w.text("To", m.detector2);
    }

    if (f.withImage) {
        for (const SamplerRecord& s : f.samplers) {
            for (size_t j = 0; j < f.detectors.size(); ++j) {
                static const EdgeList none;
                // A sampler may have fewer lists than there are detectors, or none. Each pair
                // still gets its section, with 0 points, so the edges count as stored when the
                // file is read again.
                const EdgeList& list = j < s.edges.size() ? s.edges[j] : none;
                w.section(s.name + f.detectors[j].name);
                w.integer("NumberOfPoints", static_cast<long long>(list.size()));
                for (size_t k = 0; k < list.size(); ++k)
                    w.real("Point" + std::to_string(k), list[k]);
            }
        }
    }
    return w.result();
}

} // namespace

// On failure the caller's file object is left as it was and error holds a full sentence; on
// success error is not touched.
bool ReadSettingsFile(const std::string& path, CaliperSettingsFile& file, std::string& error, bool asTemplate)
{
    std::string text;
    if (const int err = vtbase::readRegularFile(path, text, kLargestSettingsFile)) {
        error = vtbase::fileReadFailure("The caliper settings file", path, err, kLargestSettingsFile);
        return false;
    }
    try {
        const IniText ini(text);
        // Read into a local object first, since readFile can throw halfway; only a complete result
        // is moved to the caller.
        CaliperSettingsFile read;
        readFile(Reader(ini), read, asTemplate);
        file = std::move(read);
        return true;
    } catch (const BadFile& bad) {
        error = "The caliper settings file \"" + path + "\" cannot be read: its " + bad.why + ".";
    } catch (const std::bad_alloc&) {
        error = "The caliper settings file \"" + path + "\" cannot be read: there is not enough memory.";
    }
    return false;
}

bool WriteSettingsFile(const std::string& path, const CaliperSettingsFile& file, std::string& error)
{
    // Checked before the disk is touched, so a refused name leaves an existing file alone.
    if (std::string why = checkWritable(file); !why.empty()) {
        error = "The caliper settings file \"" + path + "\" is not written: " + why + ".";
        return false;
    }
    if (const int err = vtbase::writeFileSafely(path, composeFile(file))) {
        error = "The caliper settings file \"" + path + "\" cannot be written: " + std::strerror(err)
            + " (any earlier file there is kept).";
        return false;
    }
    return true;
}

// Replaces only the settings, detectors and measurements. Samplers, edges, withImage and the three
// file names keep what the caller has put there.
void StoreTaskInFile(const CaliperTaskData& task, CaliperSettingsFile& file)
{
    // Copies the settings part of the task as one object, so a new setting is carried over here by
    // itself, unlike in TakeTaskFromFile, readFile and composeFile, which name each one.
    file.settings = static_cast<const CaliperSettings&>(task);
    file.detectors.clear();
    for (const auto& d : task.detectors)
        file.detectors.push_back(*d);
    file.measurements.clear();
    for (const CaliperMeasurement& m : task.measurements) {
        MeasurementRecord r;
        r.kind = m.kind;
        // A measurement with no detector in a place stores an empty text, which byText in
        // TakeTaskFromFile turns back into null.
        if (m.detector1)
            r.detector1 = m.detector1->displayText();
        if (m.detector2)
            r.detector2 = m.detector2->displayText();
        file.measurements.push_back(std::move(r));
    }
}

void TakeTaskFromFile(const CaliperSettingsFile& file, CaliperTaskData& task)
{
    const CaliperSettings& o = file.settings;
    // Copied one by one: a setting added to CaliperSettings must be added here as well, or the
    // task keeps its old value.
    task.smoothing = o.smoothing;
    task.thickness = o.thickness;
    task.applyICal = o.applyICal;
    task.autoScale = o.autoScale;
    task.precision = o.precision;
    task.nextLabel = o.nextLabel;
    task.defaultColor = o.defaultColor;
    task.showLabel = o.showLabel;
    task.showNumber = o.showNumber;
    // Measurements point into the detectors, so they go first; otherwise they would point at
    // deleted objects for a moment.
    task.measurements.clear();
    task.detectors.clear();
    for (const EdgeDetector& d : file.detectors)
        task.detectors.push_back(std::make_unique<EdgeDetector>(d));
    // The first detector showing the text wins, so detectors with equal display texts cannot be
    // told apart. A text that matches none gives null, and the measurement is still added. The
    // pointers stay good when the vector grows, because each detector is allocated on its own.
    auto byText = [&](const std::string& text) -> const EdgeDetector* {
        if (text.empty())
            return nullptr;
        for (const auto& d : task.detectors)
            if (d->displayText() == text)
                return d.get();
        return nullptr;
    };
    for (const MeasurementRecord& r : file.measurements) {
        CaliperMeasurement m;
        m.kind = r.kind;
        m.detector1 = byText(r.detector1);
        m.detector2 = byText(r.detector2);
        task.measurements.push_back(m);
    }
}

} // namespace clpr
