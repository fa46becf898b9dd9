// The text of calibration files: read once into sections, written whole.
#include "calformat.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vtcal {
namespace {

// Blanks and tabs at either end (and a carriage return at the end), as the
// profile functions drop them.
std::string_view trimProfile(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Lines are split at '\n' alone, so the '\r' of a CRLF ending is still here and would
    // otherwise become part of the value.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Section and key names pass through here both when stored and when looked up, which makes the
// matching ignore ASCII case. Bytes outside A-Z stay as they are, so multi-byte characters are not
// altered.
std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string unquote(const std::string& v)
{
    // Takes off one matching outer pair only; a lone quote or a mismatched pair stays. ValueText
    // relies on this when it wraps a value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A leading decimal integer (with sign) as GetPrivateProfileInt reads it.
int leadingInt(const std::string& v)
{
    // Reading stops at the first character that is not a digit: "12abc" gives 12, while "abc" or
    // an empty value gives 0, so an absent key counts as 0.
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    long long n = 0;
    bool any = false;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        any = true;
        if (n < 0x7FFFFFFFLL)
            n = n * 10 + (v[i] - '0');
    }
    if (!any)
        return 0;
    return static_cast<int>(negative ? -n : n);
}

bool parseToken(std::string_view token, double& out)
{
    // from_chars does not accept a leading '+', so it is removed first.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    if (token.empty())
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // The whole token must be a number, so "12px" fails. from_chars also reads "inf" and "nan",
    // which the finite test turns away. `out` is written only on success.
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

ProfileText::ProfileText(std::string_view text)
{
    size_t pos = 0;
    // Skips a UTF-8 byte order mark, which would otherwise hide the '[' of a section on the first
    // line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    Section* current = nullptr;
    bool inSection = false;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view t = trimProfile(text.substr(pos, end - pos));
        pos = end + 1;
        if (!t.empty() && t.front() == '[') {
            // A header without its ']' takes the rest of the line as the name.
            const size_t close = t.find(']');
            const std::string name = lowerAscii(
                trimProfile(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            inSection = true;
            // Only the first section of a name is read.
            auto [it, added] = m_sections.try_emplace(name);
            // A repeated section leaves `current` null, so its keys are dropped instead of being
            // merged into the first one.
            current = added ? &it->second : nullptr;
        } else if (inSection && !t.empty() && t.front() != ';' && current) {
            // Only the first '=' divides the line: "CalibName=a=b" has the value "a=b". A line
            // without '=' becomes a key with an empty value. Repeated keys are kept in file order,
            // and lookups take the first.
            const size_t eq = t.find('=');
            std::string key = lowerAscii(trimProfile(t.substr(0, eq)));
            std::string value
                = eq == std::string_view::npos ? std::string() : std::string(trimProfile(t.substr(eq + 1)));
            current->keys.emplace_back(std::move(key), std::move(value));
        }
    }
}

// `bufferSize` counts a terminator as the profile functions do, so 64 gives at most 63 characters,
// cut after the quotes are removed. A missing section, a missing key and an empty value all give
// an empty string; hasKey tells them apart.
std::string ProfileText::value(std::string_view section, std::string_view key, size_t bufferSize) const
{
    const auto it = m_sections.find(lowerAscii(section));
    if (it == m_sections.end() || bufferSize == 0)
        return {};
    const std::string wanted = lowerAscii(key);
    for (const auto& [name, value] : it->second.keys)
        if (name == wanted) {
            std::string v = unquote(value);
            if (v.size() > bufferSize - 1)
                v.resize(bufferSize - 1);
            return v;
        }
    return {};
}

bool ProfileText::hasSection(std::string_view section) const
{
    return m_sections.count(lowerAscii(section)) != 0;
}

bool ProfileText::hasKey(std::string_view section, std::string_view key) const
{
    const auto it = m_sections.find(lowerAscii(section));
    if (it == m_sections.end())
        return false;
    const std::string wanted = lowerAscii(key);
    for (const auto& entry : it->second.keys)
        if (entry.first == wanted)
            return true;
    return false;
}

// Makes a value survive the trip through ProfileText, which trims blanks and removes one pair of
// quotes. A name with a trailing blank is therefore written in quotes, and one already in quotes
// gets a second pair. Line breaks become blanks first, since they would start a new line in the
// file; doing so before the blank test means a trailing break also leads to quoting.
std::string ValueText(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    const bool blankEnd
        = !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t');
    const bool quoted
        = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
    if (blankEnd || quoted)
        return '"' + text + '"';
    return text;
}

// Any run of blanks, tabs and commas separates numbers, so "1.5, 2" and "1.5 2" read alike; text
// after the last wanted number is ignored. On failure the earlier elements of `out` may already be
// written, so callers must go by the answer and not by the array.
bool ParseNumbers(std::string_view text, double* out, int count)
{
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            return false;
        size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',')
            ++end;
        if (!parseToken(text.substr(pos, end - pos), out[i]))
            return false;
        pos = end;
    }
    return true;
}

std::string FormatNumber(double value)
{
    char text[512];
    // Six decimals are preferred but kept only when they read back as the same double: 0.5 becomes
    // "0.500000", while one third would lose digits and falls through to the shortest exact form
    // below. The buffer holds even the largest double in fixed notation, over 300 digits.
    auto fixed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (fixed.ec == std::errc() && fixed.ptr - text < 64) {
        double back = 0;
        const auto read = std::from_chars(text, fixed.ptr, back);
        if (read.ec == std::errc() && back == value)
            return std::string(text, fixed.ptr);
    }
    const auto shortest = std::to_chars(text, text + sizeof text, value);
    return std::string(text, shortest.ptr);
}

SpatialFile ReadSpatialSections(std::string_view text)
{
    return ReadSpatialSections(ProfileText(text));
}

SpatialFile ReadSpatialSections(const ProfileText& profile)
{
    SpatialFile file;
    // Numbers are read into a buffer of 64 characters.
    constexpr size_t kNumberBuffer = 64;
    // Names are cut by the calibration library, never inside a character.
    constexpr size_t kTextBuffer = 1024;
    // A section counts as present only when its PixPerUnit has a non-empty value; a header alone,
    // or one with other keys only, does not.
    auto exists
        = [&](const std::string& section) { return !profile.value(section, "PixPerUnit", kNumberBuffer).empty(); };
    std::string first;
    // [SPATIAL] wins over [SPATIAL1], which is then not read. `single` later makes the loader
    // attach the calibrations to the active image.
    if (exists("SPATIAL")) {
        file.single = true;
        first = "SPATIAL";
    } else if (exists("SPATIAL1")) {
        first = "SPATIAL1";
    } else {
        return file;
    }
    std::string name = first;
    // Both starting names continue with SPATIAL2, and the first missing number ends the reading:
    // with SPATIAL1, SPATIAL2 and SPATIAL4 only two sections are read.
    for (long next = 2;; ++next) {
        SpatialSection s;
        s.section = name;
        auto problem = [&](const char* key, const std::string& value, const char* want) {
            file.problems.push_back("[" + name + "] " + key + " \"" + value + "\" is not " + want + "; it is not used");
        };
        s.name = profile.value(name, "CalibName", kTextBuffer);
        s.hasName = !s.name.empty();
        s.unit = profile.value(name, "UnitName", kTextBuffer);
        s.hasUnit = !s.unit.empty();
        const std::string ppu = profile.value(name, "PixPerUnit", kNumberBuffer);
        s.hasPixelsPerUnit = ParseNumbers(ppu, s.pixelsPerUnit, 2);
        // No test for empty text is needed here, unlike for the optional keys below, because
        // `exists` has already seen a value. A section whose numbers are unreadable is still kept,
        // with the flag false.
        if (!s.hasPixelsPerUnit)
            problem("PixPerUnit", ppu, "two numbers");
        const std::string origin = profile.value(name, "Origin", kNumberBuffer);
        s.hasOrigin = ParseNumbers(origin, s.origin, 2);
        if (!s.hasOrigin && !origin.empty())
            problem("Origin", origin, "two numbers");
        const std::string angle = profile.value(name, "AngleOffset", kNumberBuffer);
        s.hasAngle = ParseNumbers(angle, &s.angle, 1);
        if (!s.hasAngle && !angle.empty())
            problem("AngleOffset", angle, "a number");
        s.system = leadingInt(profile.value(name, "SystemCal", kNumberBuffer));
        s.reference = leadingInt(profile.value(name, "ReferenceCal", kNumberBuffer));
        file.sections.push_back(std::move(s));
        name = "SPATIAL" + std::to_string(next);
        if (!exists(name))
            break;
    }
    return file;
}

// Sets only what the section held, going by the has-flags; everything else stays as the
// calibration was created. `problems` may be null, in which case a refused scale is not reported.
void ApplySection(OPXCAL cal, const SpatialSection& s, std::vector<std::string>* problems)
{
    if (s.hasPixelsPerUnit)
        for (int axis = 0; axis < 2; ++axis) {
            double v = s.pixelsPerUnit[axis];
            // Each axis is set by itself, so a refused x value does not stop y from being set.
            if (OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 0, &v) != 0 && problems)
                problems->push_back("[" + s.section + "] PixPerUnit: " + FormatNumber(v) + " pixels per unit on the "
                    + (axis ? "y" : "x") + " axis is not above 0; 1 is used");
        }
    if (s.hasOrigin)
        for (int axis = 0; axis < 2; ++axis) {
            double v = s.origin[axis];
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ORIGIN, axis, 0, &v);
        }
    if (s.hasAngle) {
        double v = s.angle;
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_ANGLE, 0, 0, &v);
    }
    if (s.hasName)
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(s.name.c_str()));
    if (s.hasUnit)
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(s.unit.c_str()));
}

// Gives an empty string when there is no calibration to write, which writeSpatial takes as the
// sign to leave the file alone.
std::string SpatialSectionsText(const std::vector<SpatialOut>& calibrations, bool single, int flags)
{
    std::string out;
    int number = 0;
    for (const SpatialOut& c : calibrations) {
        if (!c.calibration)
            continue;
        // Counted after null entries are skipped, so the numbers have no gaps; ReadSpatialSections
        // would stop at one.
        ++number;
        // The section before already ends its last line, so this adds an empty line between the
        // two.
        if (!out.empty())
            out += "\r\n";
        out += single ? std::string("[SPATIAL]") : "[SPATIAL" + std::to_string(number) + "]";
        out += "\r\nCalibName=";
        // With kNoNames the key stays with an empty value, which the reader treats as no name.
        if (!(flags & kNoNames))
            out += ValueText(OpxCalSpatialText(c.calibration, OPXCAL_SP_NAME));
        out += "\r\nUnitName=" + ValueText(OpxCalSpatialText(c.calibration, OPXCAL_SP_UNIT));
        out += "\r\nPixPerUnit=" + FormatNumber(OpxCalSpatialValue(c.calibration, OPXCAL_SP_PIXELS_PER_UNIT, 0)) + ", "
            + FormatNumber(OpxCalSpatialValue(c.calibration, OPXCAL_SP_PIXELS_PER_UNIT, 1));
        out += "\r\nOrigin=" + FormatNumber(OpxCalSpatialValue(c.calibration, OPXCAL_SP_ORIGIN, 0)) + ", "
            + FormatNumber(OpxCalSpatialValue(c.calibration, OPXCAL_SP_ORIGIN, 1));
        out += "\r\nAngleOffset=" + FormatNumber(OpxCalSpatialValue(c.calibration, OPXCAL_SP_ANGLE, 0));
        out += std::string("\r\nSystemCal=") + (c.system && !(flags & kNoSystem) ? "1" : "0");
        out += c.reference ? "\r\nReferenceCal=1\r\n" : "\r\nReferenceCal=0\r\n";
        if (single)
            break;
    }
    return out;
}

// Callers split folder from file name at the last '/', so backslashes must be turned before that.
std::string CalibrationPath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

int ReadCalibrationFile(const std::string& path, std::string& text, std::string& why)
{
    const int err = vtbase::readRegularFile(path, text, kLargestCalibrationFile);
    if (err)
        why = vtbase::fileReadFailure("The calibration file", path, err, kLargestCalibrationFile);
    return err;
}

// A file that already holds exactly this text is not written again and counts as a success. If the
// old file cannot be read, for instance because it does not exist yet, the write goes ahead.
int ReplaceCalibrationFile(const std::string& path, const std::string& text, std::string& why)
{
    std::string old;
    if (vtbase::readRegularFile(path, old, kLargestCalibrationFile) == 0 && old == text)
        return 0;
    const int err = vtbase::writeFileSafely(path, text);
    if (err)
        why = "The calibration file \"" + path + "\" cannot be written: " + std::strerror(err)
            + "; the file is as it was";
    return err;
}

} // namespace vtcal
