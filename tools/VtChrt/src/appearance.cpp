// The appearance file: written and read as plain text, every value checked.
#include "appearance.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace chrt {

namespace {

// Turns a ChartAppearance into key=value text and reads such text back. FormatAppearance builds
// the lines with escape, number, ints and formatAxis; ParseAppearance walks the text line by line
// and hands each value to the matching parser, with axisKey serving both axes. A key is spelled
// once on the writing side and once on the reading side, so the two must change together. Parsers
// report failure by returning false, and only ParseAppearance turns that into a message.
constexpr std::string_view kFirstLine = "[VtChrt appearance 1]";

std::string escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes escape; an unknown escape such as \x fails the value instead of being kept literally.
bool unescape(std::string_view v, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        // Made unsigned first: where char is signed, bytes from 0x80 up would be negative, fall
        // below 0x20 and be refused as control characters.
        const unsigned char c = static_cast<unsigned char>(v[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the value has none
        // and is refused.
        if (++i == v.size())
            return false;
        switch (v[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            return false;
        }
    }
    // The limit counts bytes after unescaping, so 1024 escaped newlines, 2048 bytes in the file,
    // still pass.
    return out.size() <= kAppearanceMaxText;
}

std::string number(double v)
{
    char buf[40];
    // Seventeen significant digits are enough for any finite double to read back as the same
    // value; 0.1 is written as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

bool parseInt(std::string_view v, int& out)
{
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, out);
    // from_chars stops at the first character it can't use, so p must reach the end: "12x" fails,
    // as do " 12" and "+12".
    return ec == std::errc {} && p == end && !v.empty();
}

bool parseDouble(std::string_view v, double& out)
{
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, out);
    // from_chars also accepts "inf" and "nan", which isfinite turns away.
    return ec == std::errc {} && p == end && !v.empty() && std::isfinite(out);
}

bool parseBool(std::string_view v, bool& out)
{
    if (v == "0" || v == "1") {
        out = v == "1";
        return true;
    }
    return false;
}

// A comma-separated list of exactly n integers.
bool parseInts(std::string_view v, int* out, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const size_t comma = v.find(',');
        const bool last = i + 1 == n;
        // A comma must follow each number but the last. With n = 3, "1,2" fails at the second
        // number for want of a comma, and "1,2,3,4" fails at the third for having one. Numbers
        // already stored in out stay there on failure.
        if (last != (comma == std::string_view::npos))
            return false;
        if (!parseInt(last ? v : v.substr(0, comma), out[i]))
            return false;
        if (!last)
            v.remove_prefix(comma + 1);
    }
    return true;
}

std::string ints(const int* v, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ',';
        s += std::to_string(v[i]);
    }
    return s;
}

// The prefix p carries its own dot, as in "x.", which ParseAppearance strips before calling
// axisKey.
void formatAxis(std::string& out, const char* p, const AppearanceAxis& a)
{
    out += std::string(p) + "min=" + number(a.min) + "\n";
    out += std::string(p) + "max=" + number(a.max) + "\n";
    out += std::string(p) + "minAuto=" + (a.minAuto ? "1" : "0") + "\n";
    out += std::string(p) + "maxAuto=" + (a.maxAuto ? "1" : "0") + "\n";
    out += std::string(p) + "title=" + escape(a.title) + "\n";
    out += std::string(p) + "titleShown=" + (a.titleShown ? "1" : "0") + "\n";
    out += std::string(p) + "attr=" + ints(a.attr, 4) + "\n";
    out += std::string(p) + "parts=" + std::to_string(a.parts) + "\n";
}

// One axis key (without its "x." or "y."); false for a bad value or key.
bool axisKey(std::string_view key, std::string_view v, AppearanceAxis& a)
{
    if (key == "min")
        return parseDouble(v, a.min);
    if (key == "max")
        return parseDouble(v, a.max);
    if (key == "minAuto")
        return parseBool(v, a.minAuto);
    if (key == "maxAuto")
        return parseBool(v, a.maxAuto);
    if (key == "title")
        return unescape(v, a.title);
    if (key == "titleShown")
        return parseBool(v, a.titleShown);
    if (key == "attr")
        return parseInts(v, a.attr, 4);
    if (key == "parts")
        return parseInt(v, a.parts);
    return false;
}

} // namespace

std::string FormatAppearance(const ChartAppearance& a)
{
    std::string out(kFirstLine);
    out += "\n";
    out += "header=" + escape(a.header) + "\n";
    out += std::string("headerShown=") + (a.headerShown ? "1" : "0") + "\n";
    out += std::string("legendShown=") + (a.legendShown ? "1" : "0") + "\n";
    out += "plotType=" + std::to_string(a.plotType) + "\n";
    out += "object5=" + ints(a.object5, 2) + "\n";
    out += "view3d=" + ints(a.view3d, 3) + "\n";
    formatAxis(out, "x.", a.x);
    formatAxis(out, "y.", a.y);
    // The count goes before the look lines because the reader sizes its list from it and refuses a
    // look that comes earlier.
    out += "looks=" + std::to_string(a.looks.size()) + "\n";
    for (size_t i = 0; i < a.looks.size(); ++i) {
        int v[6];
        for (int k = 0; k < 3; ++k) {
            // style1 fills places 0 to 2 and style3 places 3 to 5: {1,2,3} and {4,5,6} become
            // "1,2,3,4,5,6".
            v[k] = a.looks[i].style1[k];
            v[3 + k] = a.looks[i].style3[k];
        }
        out += "look." + std::to_string(i) + "=" + ints(v, 6) + "\n";
    }
    return out;
}

bool ParseAppearance(std::string_view text, ChartAppearance& target, std::string& why)
{
    if (text.size() > kAppearanceMaxFile) {
        why = "the file is larger than an appearance file can be";
        return false;
    }
    // Parsers may leave a half-read value behind, so all of them write to this copy; it starts
    // from target so that absent keys keep their values.
    ChartAppearance a = target;
    std::set<std::string, std::less<>> seen;
    bool first = true, looksGiven = false;
    size_t lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Without a final newline the rest of the text is the last line. At least one byte goes
        // each time, so the loop ends.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Blank and comment lines count too, so the number in a message matches the file.
        ++lineNo;
        // Accepts CRLF line ends; a carriage return left in place would make the values fail.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto fail = [&](const char* reason) {
            why = "line " + std::to_string(lineNo) + ": " + reason;
            return false;
        };
        // Tested before blank and comment lines are skipped, so nothing may precede the first
        // line.
        if (first) {
            if (line != kFirstLine)
                return fail("not a chart appearance file");
            first = false;
            continue;
        }
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // Splits at the first equals sign: "header=a=b" gives the value "a=b", and "header=" gives
        // an empty one.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return fail("not a key=value line");
        const std::string_view key = line.substr(0, eq), v = line.substr(eq + 1);
        if (!seen.insert(std::string(key)).second)
            return fail("a key given twice");
        bool ok = false;
        if (key == "header")
            ok = unescape(v, a.header);
        else if (key == "headerShown")
            ok = parseBool(v, a.headerShown);
        else if (key == "legendShown")
            ok = parseBool(v, a.legendShown);
        else if (key == "plotType")
            ok = parseInt(v, a.plotType) && (a.plotType == 1 || a.plotType == 2 || a.plotType == 5);
        else if (key == "object5")
            ok = parseInts(v, a.object5, 2);
        else if (key == "view3d")
            ok = parseInts(v, a.view3d, 3);
        else if (key.substr(0, 2) == "x.")
            ok = axisKey(key.substr(2), v, a.x);
        else if (key.substr(0, 2) == "y.")
            ok = axisKey(key.substr(2), v, a.y);
        else if (key == "looks") {
            int n = 0;
            // Checked before the list is allocated; n >= 0 must come before the cast, which would
            // turn a negative count into a huge one.
            ok = parseInt(v, n) && n >= 0 && static_cast<size_t>(n) <= kAppearanceMaxLooks;
            if (ok) {
                // Replaces the looks copied from target, so one without its own line ends up all
                // zeros. Without a "looks" key the old list stays.
                a.looks.assign(static_cast<size_t>(n), AppearanceLook {});
                looksGiven = true;
            }
        } else if (key.substr(0, 5) == "look.") {
            int i = -1, vals[6];
            if (!looksGiven)
                return fail("a series look before the number of looks");
            // The index is zero-based: after "looks=2" only look.0 and look.1 are in range.
            ok = parseInt(key.substr(5), i) && i >= 0 && static_cast<size_t>(i) < a.looks.size()
                && parseInts(v, vals, 6);
            if (ok)
                for (int k = 0; k < 3; ++k) {
                    a.looks[static_cast<size_t>(i)].style1[k] = vals[k];
                    a.looks[static_cast<size_t>(i)].style3[k] = vals[3 + k];
                }
        } else {
            return fail("an unknown key");
        }
        if (!ok)
            return fail("a bad value");
    }
    // Still set only when the text had no bytes at all; a lone newline already fails as a wrong
    // first line.
    if (first) {
        why = "the file is empty";
        return false;
    }
    // The only write to target, reached after every line has passed.
    target = std::move(a);
    return true;
}

} // namespace chrt
