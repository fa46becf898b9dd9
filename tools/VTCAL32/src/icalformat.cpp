// The intensity sections of calibration files: read from a file's text in
// one pass, written whole.
#include "icalformat.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vtcal {
namespace {

// Texts are read whole: the calibration library cuts them (never inside a
// character), and a cut is said.
constexpr size_t kWhole = std::string::npos;
// Numbers of the range, level and point keys are read into 64 characters.
constexpr size_t kNumberBuffer = 64;
// Values are written with 12 significant digits and response values with
// 10, each with more when it needs them to read back the same.
constexpr int kResponseDigits = 10;
constexpr int kValueDigits = 12;
// A response line is written up to 100 characters and a value; it is read
// whole, so that no value is cut in the middle.
constexpr size_t kResponseLine = 100;
// The largest table the calibration library holds (OpxCalIntensityAttr
// code 27 takes at most 65536 values).
constexpr size_t kLibraryTable = 65536;

// Only blanks and tabs go, so a carriage return stays. The answer is a view into the caller's
// characters and is valid no longer than they are.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A whole decimal integer (sign allowed, blanks around it) within int.
bool wholeNumber(std::string_view text, int& out)
{
    text = trimmed(text);
    // std::from_chars takes a minus sign but no plus, so a leading plus is removed before the
    // conversion.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // Read as long long so that a number just outside int, such as 2147483648, still converts and
    // is then turned down by the range check. The check on the end pointer turns down "12x". `out`
    // is written only on success, so a caller's default survives a failure.
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The numbers of a response line: every token a number, at least one.
bool responseNumbers(std::string_view text, std::vector<double>& out)
{
    out.clear();
    size_t pos = 0;
    while (true) {
        // Blanks, tabs and commas separate equally and in runs: "1, 2,,3" gives three numbers, and
        // a comma at either end adds nothing.
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',')
            ++end;
        double v = 0;
        // A bad token fails the whole line. `out` may then hold the numbers before it, so a caller
        // must not use it after false.
        if (!ParseNumbers(text.substr(pos, end - pos), &v, 1))
            return false;
        out.push_back(v);
        pos = end;
    }
    // A line of separators alone answers false as well; the caller looks at the text itself to
    // tell a blank line from a bad one.
    return !out.empty();
}

// Quotes a value for a problem message. A value of 40 bytes is shown whole; one of 41 is shown as
// its first 40 and "...".
std::string shown(const std::string& value)
{
    constexpr size_t kShown = 40;
    if (value.size() <= kShown)
        return "\"" + value + "\"";
    return "\"" + value.substr(0, kShown) + "...\"";
}

std::string text(OPXCAL cal, int code)
{
    // The buffer starts as zeros, so a call that writes nothing gives an empty text. The result of
    // the call is not looked at, and the last byte is set to zero so that the conversion to
    // std::string ends inside the buffer.
    char buffer[OPXCAL_TEXT_SIZE] = {};
    OpxCalIntensityAttr(cal, code, 0, 0, buffer);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

// Reads one 16-bit attribute. `status` is set to -1 on failure and never set back, so a caller can
// make many reads in a row and test it once. The value is sign-extended: a stored 40000 comes back
// as -25536.
int shortValue(OPXCAL cal, int code, int& status)
{
    SHORT v = 0;
    if (OpxCalIntensityAttr(cal, code, 0, 0, &v) != 0)
        status = -1;
    return v;
}

// The counterpart of shortValue for attributes held as double, with the same collecting `status`.
double doubleValue(OPXCAL cal, int code, int& status)
{
    double v = 0;
    if (OpxCalIntensityAttr(cal, code, 0, 0, &v) != 0)
        status = -1;
    return v;
}

// Two numbers in the form that the range, level and point keys have in a file, each with as many
// digits as it needs to read back the same.
std::string pair(double a, double b)
{
    return IntensityNumber(a, kValueDigits) + "," + IntensityNumber(b, kValueDigits);
}

// Undoes the sign extension of shortValue before a value is written: -25536 becomes "40000" and -1
// becomes "65535". The reader takes image classes and flags from 0 to 65535, so they must not be
// written negative.
std::string unsignedText(int v)
{
    return std::to_string(static_cast<uint16_t>(v));
}

// Whether a section header names an intensity section ("INTENSITY" or
// "INTENSITY<n>", without regard to case and blanks).
// The line is cut and trimmed as ProfileText does it.
bool intensityHeader(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty() || line.front() != '[')
        return false;
    const size_t close = line.find(']');
    // A header without a closing bracket counts with all the rest of its line as the name;
    // anything after the bracket is ignored. "[ Intensity2 ] x" gives " Intensity2 ", and the
    // trimming below leaves "Intensity2".
    std::string_view name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
        name.remove_suffix(1);
    constexpr std::string_view kName = "intensity";
    if (name.size() < kName.size())
        return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so the comparison ignores
    // case without depending on the locale.
    for (size_t i = 0; i < kName.size(); ++i)
        if ((name[i] | 0x20) != kName[i])
            return false;
    // Only digits may follow, so "INTENSITY12" matches and "INTENSITY2B" is another section that
    // must be kept. For the bare name the loop has nothing to test.
    for (size_t i = kName.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

} // namespace

// Copies `text` line by line without its intensity sections and puts `sections` at the end. Kept
// lines are copied byte for byte, so the order, comments and line ends of other sections do not
// change. With `sections` empty the old intensity sections are still removed and nothing is added.
std::string ReplaceIntensitySections(const std::string& text, const std::string& sections)
{
    std::string out;
    out.reserve(text.size() + sections.size());
    // Changes only at a header line. Lines before the first header are therefore kept, and
    // everything after an intensity header, comments and empty lines included, goes with it up to
    // the next header of another kind.
    bool dropping = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The line keeps its newline; the last line may have none and then runs to the end of the
        // text.
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + pos, end - pos);
        if (pos == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") {
            // A byte-order mark stays; the line after it counts.
            out.append(line.substr(0, 3));
            line.remove_prefix(3);
        }
        size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
            ++first;
        if (first < line.size() && line[first] == '[')
            dropping = intensityHeader(line);
        if (!dropping)
            out.append(line);
        pos = end;
    }
    // An unfinished last line is ended first, since the new header would otherwise be joined to
    // it; then an empty line sets the new sections apart. "A=1" is followed by two line ends,
    // "A=1\r\n" by one more.
    if (!out.empty() && out.back() != '\n' && !sections.empty())
        out += "\r\n";
    if (!out.empty() && !sections.empty())
        out += "\r\n";
    return out + sections;
}

// Writes `value` with `digits` significant digits if that text reads back as exactly the same
// double, otherwise in the shortest form that does. With 12 digits 0.1 becomes "0.1", while one
// third would lose digits as "0.333333333333" and becomes "0.3333333333333333". std::to_chars
// ignores the locale, so the decimal sign is a point on every system.
std::string IntensityNumber(double value, int digits)
{
    char out[64];
    const auto fixed = std::to_chars(out, out + sizeof out, value, std::chars_format::general, digits);
    if (fixed.ec == std::errc()) {
        double back = 0;
        const auto read = std::from_chars(out, fixed.ptr, back);
        if (read.ec == std::errc() && back == value)
            return std::string(out, fixed.ptr);
    }
    const auto shortest = std::to_chars(out, out + sizeof out, value);
    return std::string(out, shortest.ptr);
}

IntensityFile ReadIntensitySections(std::string_view text)
{
    return ReadIntensitySections(ProfileText(text));
}

// Collects the sections without touching the calibration library; ApplyIntensitySection hands them
// over later. Bad values do not stop the reading: each is replaced by a default or left out, and a
// line is added to `problems`.
IntensityFile ReadIntensitySections(const ProfileText& profile)
{
    IntensityFile file;
    // A section counts when it has an ImageClass key whose value is not -1. An unreadable value
    // such as "abc" still counts, so that the section is read and the bad value is reported below.
    auto exists = [&](const std::string& section) {
        if (!profile.hasKey(section, "ImageClass"))
            return false;
        int v = 0;
        return !(wholeNumber(profile.value(section, "ImageClass", kNumberBuffer), v) && v == -1);
    };
    std::string name;
    // The unnumbered section wins: when it is there, the numbered ones are not read. Without it
    // the numbering must begin at 1.
    if (exists("INTENSITY")) {
        file.single = true;
        name = "INTENSITY";
    } else if (exists("INTENSITY1")) {
        name = "INTENSITY1";
    } else {
        return file;
    }
    std::vector<double> line;
    // `next` is the number of the section after the current one, so it starts at 2. The lambdas
    // below hold `name` by reference, and `name` changes only at the end of a pass, so messages
    // carry the right section.
    for (long next = 2;; ++next) {
        IntensitySection s;
        s.section = name;
        auto problem = [&](const char* key, const std::string& value, const std::string& what) {
            file.problems.push_back("[" + name + "] " + key + " " + shown(value) + " " + what);
        };
        // An integer key: its default when missing, said when it is there
        // but not a whole number.
        auto integer = [&](const char* key, int fallback) {
            if (!profile.hasKey(name, key))
                return fallback;
            const std::string v = profile.value(name, key, kNumberBuffer);
            int n = 0;
            if (wholeNumber(v, n))
                return n;
            problem(key, v, "is not a whole number; " + std::to_string(fallback) + " is used");
            return fallback;
        };
        auto numbers = [&](const char* key, double* out) {
            if (!profile.hasKey(name, key))
                return false;
            const std::string v = profile.value(name, key, kNumberBuffer);
            if (ParseNumbers(v, out, 2))
                return true;
            problem(key, v, "is not two numbers; it is not used");
            return false;
        };
        {
            const std::string v = profile.value(name, "ImageClass", kNumberBuffer);
            s.hasImageClass = wholeNumber(v, s.imageClass);
            if (!s.hasImageClass) {
                problem("ImageClass", v, "is not a whole number; it is not used");
            } else if (s.imageClass < 0 || s.imageClass > 0xFFFF) {
                problem("ImageClass", v, "is not an image type; it is not used");
                s.hasImageClass = false;
            }
        }
        // A missing SystemCal counts as 1, whereas a missing ReferenceCal further down counts as
        // 0.
        s.system = integer("SystemCal", 1);
        s.name = profile.value(name, "Name", kWhole);
        // An empty name or unit is treated like a missing key, so applying the section leaves the
        // calibration's own text alone.
        s.hasName = !s.name.empty();
        s.unit = profile.value(name, "UnitName", kWhole);
        s.hasUnit = !s.unit.empty();
        s.type = integer("Type", 0);
        s.hasRange = numbers("InputRange", s.range);
        s.hasLevels = numbers("BlackIncident", s.levels);
        s.fitMode = integer("FitMode", 2);
        s.flags = integer("Flags", 0);
        // -1 passes the check because ApplyIntensitySection takes it to mean that the flags are
        // not to be set. FitMode and NumSamples use -1 in the same way.
        if (s.flags != -1 && (s.flags < 0 || s.flags > 0xFFFF)) {
            problem("Flags", std::to_string(s.flags), "is not a set of 16 flags; 0 is used");
            s.flags = 0;
        }
        s.numPoints = integer("NumPoints", 0);
        if (s.numPoints < 0) {
            problem("NumPoints", std::to_string(s.numPoints), "is below 0; 0 is used");
            s.numPoints = 0;
        }
        // Points are numbered from 0, so NumPoints=3 needs Point0 to Point2. The loop stops at the
        // first missing key, so a huge NumPoints costs no more than the points that are really
        // there.
        for (int i = 0; i < s.numPoints; ++i) {
            const std::string key = "Point" + std::to_string(i);
            double p[2] = {0, 0};
            if (!profile.hasKey(name, key)) {
                problem("NumPoints", std::to_string(s.numPoints),
                    "names more points than the section holds (" + key + " is missing); the points are not used");
                break;
            }
            const std::string v = profile.value(name, key, kNumberBuffer);
            if (!ParseNumbers(v, p, 2)) {
                problem(key.c_str(), v, "is not two numbers; the points are not used");
                break;
            }
            s.points.emplace_back(p[0], p[1]);
        }
        // Points are used all or not at all: a curve through part of them would be a different
        // calibration. NumPoints=0 also counts as complete, which is why the list is tested for
        // being empty as well before it is applied.
        s.pointsComplete = static_cast<int>(s.points.size()) == s.numPoints;
        if (!s.pointsComplete)
            s.points.clear();
        s.numSamples = integer("NumSamples", -1);
        size_t offered = 0;
        // Response lines are numbered from 1 and no key gives their count, so the first missing
        // number ends the table.
        for (long r = 1;; ++r) {
            const std::string key = "Response" + std::to_string(r);
            if (!profile.hasKey(name, key))
                break;
            const std::string v = profile.value(name, key, kWhole);
            // A blank line ends the table silently, a bad one with a message. In both cases the
            // values of earlier lines are kept.
            if (!responseNumbers(v, line)) {
                if (!trimmed(v).empty())
                    problem(key.c_str(), v, "is not a line of numbers; the table ends before it");
                break;
            }
            // Counts every value read, also those that no longer fit into the table, so that the
            // message can name the full size.
            offered += line.size();
            for (double d : line)
                if (s.table.size() < kLargestResponseTable)
                    s.table.push_back(d);
        }
        if (offered > kLargestResponseTable)
            file.problems.push_back("[" + name + "] the response table of " + std::to_string(offered)
                + " values is cut to its first " + std::to_string(kLargestResponseTable));
        if (s.table.size() == 1) {
            file.problems.push_back(
                "[" + name + "] a response table of one value is not used; the type is taken from Type");
            s.table.clear();
        }
        s.reference = integer("ReferenceCal", 0);
        file.sections.push_back(std::move(s));
        // A numbered file goes on with the next number and ends at the first gap: with INTENSITY1,
        // INTENSITY2 and INTENSITY4, the last is not read.
        if (file.single)
            break;
        name = "INTENSITY" + std::to_string(next);
        if (!exists(name))
            break;
    }
    return file;
}

// Sets the section's values on an existing calibration. A refused value is noted and the rest
// still applied, so the calibration may end up with a mixture of file values and its own defaults.
// `problems` may be null; the refusals are then dropped.
void ApplyIntensitySection(OPXCAL cal, const IntensitySection& s, std::vector<std::string>* problems)
{
    auto refused = [&](const std::string& what) {
        if (problems)
            problems->push_back("[" + s.section + "] " + what);
    };
    auto setText = [&](int set, int get, const std::string& value, const char* key) {
        if (OpxCalIntensityAttr(cal, set, 0, 1, const_cast<char*>(value.c_str())) != 0) {
            refused(std::string(key) + " is refused by the calibration library; it is not used");
            return;
        }
        // The text is read back because the library can shorten it and still report success;
        // comparing the two is how a cut is noticed.
        const std::string kept = text(cal, get);
        if (kept != value)
            refused(std::string(key) + " of " + std::to_string(value.size()) + " bytes is cut to its first "
                + std::to_string(kept.size()));
    };
    auto setDouble = [&](int code, double v, const char* what) {
        if (OpxCalIntensityAttr(cal, code, 0, 1, &v) != 0)
            refused(std::string(what) + " " + IntensityNumber(v, kValueDigits) + " is refused; it is not used");
    };
    // Here the value travels in the call's first parameter and the data pointer is null, unlike
    // setDouble, which passes the address of the value.
    auto setShort = [&](int code, int v, const char* key, LONG p2) {
        if (OpxCalIntensityAttr(cal, code, v, p2, nullptr) != 0)
            refused(std::string(key) + " " + std::to_string(v)
                + " is refused by the calibration library; the calibration keeps its default");
    };
    if (s.hasImageClass)
        setShort(OPXCAL_IN_SET_CLASS, s.imageClass, "ImageClass", 0);
    if (s.hasName)
        setText(OPXCAL_IN_SET_NAME, OPXCAL_IN_NAME, s.name, "Name");
    if (s.hasUnit)
        setText(OPXCAL_IN_SET_UNIT, OPXCAL_IN_UNIT, s.unit, "UnitName");
    if (s.hasRange) {
        setDouble(OPXCAL_IN_SET_LOW, s.range[0], "InputRange low");
        setDouble(OPXCAL_IN_SET_HIGH, s.range[1], "InputRange high");
    }
    if (s.hasLevels) {
        setDouble(OPXCAL_IN_SET_BLACK, s.levels[0], "BlackIncident black");
        setDouble(OPXCAL_IN_SET_INCIDENT, s.levels[1], "BlackIncident incident");
    }
    if (s.fitMode != -1)
        setShort(OPXCAL_IN_SET_FIT, s.fitMode, "FitMode", 1);
    if (s.flags != -1)
        setShort(OPXCAL_IN_SET_FLAGS, s.flags, "Flags", 1);
    // The type is 0 while the sample count and the points go in. The wanted type comes as the very
    // last step, when it is known whether the response table was taken.
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, 0, 1, nullptr);
    if (s.numSamples != -1)
        setShort(OPXCAL_IN_SET_SAMPLE_COUNT, s.numSamples, "NumSamples", 1);
    if (s.pointsComplete && !s.points.empty()) {
        // The library gets one flat array of alternating input and output values, but the count of
        // pairs: (1,2),(3,4) goes as 1,2,3,4 with a count of 2.
        std::vector<double> flat;
        flat.reserve(2 * s.points.size());
        for (const auto& [in, out] : s.points) {
            flat.push_back(in);
            flat.push_back(out);
        }
        if (OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, static_cast<LONG>(s.points.size()), 1, flat.data()) != 0)
            refused("the " + std::to_string(s.points.size()) + " points are refused by the calibration library");
    }
    int type = s.type;
    // A table that is accepted overrides the Type key with 2; a refused one leaves the section's
    // own type in force.
    if (s.table.size() > 1) {
        if (OpxCalIntensityAttr(
                cal, OPXCAL_IN_SET_TABLE, static_cast<LONG>(s.table.size()), 0, const_cast<double*>(s.table.data()))
            == 0) {
            type = 2;
            // The table is the calibration's samples: as many as it holds.
            const LONG count = static_cast<LONG>(s.table.size());
            // With NumSamples=100 and 256 table values, 100 was set above; the difference is
            // reported here and the count is then set to 256.
            if (s.numSamples != -1 && s.numSamples != count)
                refused("NumSamples " + std::to_string(s.numSamples) + " is not the " + std::to_string(count)
                    + " values of the response table; " + std::to_string(count) + " is used");
            OpxCalIntensityAttr(cal, OPXCAL_IN_SET_SAMPLE_COUNT, count, 1, nullptr);
        } else {
            refused("the response table is refused by the calibration library; the type is taken from Type");
        }
    }
    setShort(OPXCAL_IN_SET_TYPE, type, "Type", 0);
}

// Reads everything into a local record and moves it to `v` only when each status-checked read
// succeeded, so after false the caller's record is as it was.
bool ReadIntensityValues(OPXCAL cal, IntensityRecord& v)
{
    int status = 0;
    IntensityRecord r;
    r.type = shortValue(cal, OPXCAL_IN_TYPE, status);
    // The type is read first and tested at once, so a calibration that cannot be read is given up
    // before the other calls.
    if (status != 0)
        return false;
    r.name = text(cal, OPXCAL_IN_NAME);
    r.unit = text(cal, OPXCAL_IN_UNIT);
    r.low = doubleValue(cal, OPXCAL_IN_LOW, status);
    r.high = doubleValue(cal, OPXCAL_IN_HIGH, status);
    r.black = doubleValue(cal, OPXCAL_IN_BLACK, status);
    r.incident = doubleValue(cal, OPXCAL_IN_INCIDENT, status);
    r.fitMode = shortValue(cal, OPXCAL_IN_FIT, status);
    r.flags = shortValue(cal, OPXCAL_IN_FLAGS, status);
    r.imageClass = shortValue(cal, OPXCAL_IN_CLASS, status);
    r.sampleCount = shortValue(cal, OPXCAL_IN_SAMPLE_COUNT, status);
    // The count is taken as unsigned, as a count above 32767 arrives negative and would otherwise
    // look like no points.
    const int points = static_cast<uint16_t>(shortValue(cal, OPXCAL_IN_POINT_COUNT, status));
    if (points > 0) {
        std::vector<double> flat(2 * static_cast<size_t>(points));
        if (OpxCalIntensityAttr(cal, OPXCAL_IN_POINTS, 0, 0, flat.data()) != 0)
            status = -1;
        for (int i = 0; i < points; ++i)
            r.points.emplace_back(flat[2 * i], flat[2 * i + 1]);
    }
    if (r.type == 2) {
        // The library writes as many values as the calibration has
        // samples, a count its 16-bit answer cannot always carry; its
        // values are finite, and it holds at most kLibraryTable of them, so
        // a buffer of that many not-a-numbers ends where the table does.
        // The buffer is kept between calls (the tool runs on one thread),
        // with the part a table filled made not-a-number again.
        static std::vector<double> buffer;
        // Starts at the full size because resize fills the new buffer with zeros, which would pass
        // for table values. Later calls reset only what was used: after a table of 256 values, the
        // first 257 entries.
        static size_t used = kLibraryTable;
        buffer.resize(kLibraryTable);
        std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(std::min(used + 1, kLibraryTable)),
            std::numeric_limits<double>::quiet_NaN());
        if (OpxCalIntensityAttr(cal, OPXCAL_IN_TABLE, 0, 0, buffer.data()) != 0)
            status = -1;
        // A table that fills the whole buffer leaves no not-a-number; the search then gives the
        // end of the buffer, which is the right end of the table too.
        const auto end = std::find_if(buffer.begin(), buffer.end(), [](double d) { return std::isnan(d); });
        used = static_cast<size_t>(end - buffer.begin());
        r.table.assign(buffer.begin(), end);
    }
    if (status != 0)
        return false;
    v = std::move(r);
    return true;
}

// Writes the keys that ReadIntensitySections looks for. Numbers run from 1 without gaps because
// the reader stops at the first one missing. No calibrations give an empty text, which ICalWrite
// takes as nothing to write. With `single` only the first calibration is written, under the
// unnumbered header.
std::string IntensitySectionsText(const std::vector<IntensityOut>& calibrations, bool single, int flags)
{
    std::string out;
    int number = 0;
    for (const IntensityOut& c : calibrations) {
        const IntensityRecord& v = c.values;
        ++number;
        // Each section ends with its own line end, so this one makes an empty line between two
        // sections.
        if (!out.empty())
            out += "\r\n";
        out += single ? std::string("[INTENSITY]") : "[INTENSITY" + std::to_string(number) + "]";
        out += "\r\nImageClass=" + unsignedText(v.imageClass);
        out += std::string("\r\nSystemCal=") + (c.system && !(flags & kNoSystem) ? "1" : "0");
        out += "\r\nName=";
        // Without names the key is still written, but empty, and the reader treats that as no
        // name.
        if (!(flags & kNoNames))
            out += ValueText(v.name);
        out += "\r\nUnitName=" + ValueText(v.unit);
        out += "\r\nType=" + unsignedText(v.type);
        out += "\r\nInputRange=" + pair(v.low, v.high);
        // Only the keys that belong to the type are written: the levels for 1, the fit and points
        // for 0, the response lines for 2. The reader has a default for each of those left out.
        if (v.type == 1)
            out += "\r\nBlackIncident=" + pair(v.black, v.incident);
        if (v.type == 0) {
            out += "\r\nFitMode=" + unsignedText(v.fitMode);
            out += "\r\nFlags=" + unsignedText(v.flags);
            out += "\r\nNumPoints=" + std::to_string(v.points.size());
            for (size_t i = 0; i < v.points.size(); ++i)
                out += "\r\nPoint" + std::to_string(i) + "=" + pair(v.points[i].first, v.points[i].second);
        }
        out += "\r\nNumSamples=" + unsignedText(v.sampleCount);
        if (v.type == 2) {
            std::string line;
            int lines = 0;
            for (double d : v.table) {
                const std::string value = IntensityNumber(d, kResponseDigits);
                // Tested before the value is added, so a value is never split between lines. With
                // its leading blank a line reaches at most 100 characters after the equals sign:
                // values like "0.5" take 4 each, so 25 fit and the 26th starts a new line.
                if (line.size() + value.size() >= kResponseLine) {
                    out += "\r\nResponse" + std::to_string(++lines) + "=" + line;
                    line.clear();
                }
                line += " " + value;
            }
            // The last, partly filled line; an empty table writes no Response key at all.
            if (!line.empty())
                out += "\r\nResponse" + std::to_string(++lines) + "=" + line;
        }
        out += c.reference ? "\r\nReferenceCal=1\r\n" : "\r\nReferenceCal=0\r\n";
        if (single)
            break;
    }
    return out;
}

} // namespace vtcal
