// The text of colour segmentation range files; see rangetext.h.
#include "rangetext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace segtext {

const char* const kImageClassNames[kImageClassCount]
    = {"BILEVEL", "GRAY8", "PALETTE", "RGB", "GRAY12", "FLOAT", "GRAY16", "", "RGB36", "RGB48"};

bool IsColourType(int type)
{
    return type == 3 || type == 8 || type == 9;
}

int ChannelMaximum(int type)
{
    switch (type) {
    case 3:
        return 255;
    case 8:
        return 4095;
    case 9:
        return 65535;
    default:
        return 0;
    }
}

int SensitivityOfDivisions(int divisions)
{
    for (size_t i = 0; i < kCubeDivisions.size(); ++i)
        if (kCubeDivisions[i] == divisions)
            return static_cast<int>(i) + 1;
    return 0;
}

int CubeCellOf(long long c0, long long c1, long long c2, int divisions, int maximum)
{
    if (!SensitivityOfDivisions(divisions) || maximum <= 0)
        return -1;
    const long long top = maximum;
    if (c0 < 0 || c1 < 0 || c2 < 0 || c0 > top || c1 > top || c2 > top)
        return -1;
    const long long half = top / 2 + 1;
    auto q = [&](long long v) { return (half + v * (divisions - 1)) / top; };
    return static_cast<int>((q(c0) * divisions + q(c1)) * divisions + q(c2));
}

int CubeCentre(int n, int divisions, int maximum)
{
    if (divisions < 2)
        return 0;
    return static_cast<int>(((divisions - 1) / 2 + static_cast<long long>(n) * maximum) / (divisions - 1));
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t pos = 0;
    const auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    while (pos < text.size()) {
        while (pos < text.size() && isEnd(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] == '\0' || static_cast<unsigned char>(text[pos]) == 0xFF)
            break;
        size_t end = pos;
        while (end < text.size() && !isEnd(text[end]) && text[end] != '\0')
            ++end;
        lines.push_back(text.substr(pos, std::min(end - pos, kMaxLineLength)));
        pos = end;
        if (pos < text.size() && text[pos] == '\0')
            break;
    }
    return lines;
}

namespace {

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

// Decimal conversion that does not follow the user's locale (a comma
// locale would read "0.25" as 0).
double toDouble(const std::string& text)
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
}

int clampInt(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    if (v > hi)
        return hi;
    return static_cast<int>(v);
}

bool contains(std::string_view line, std::string_view what)
{
    return line.find(what) != std::string_view::npos;
}

// The text of a line from a fixed column ("# Name: " is eight characters).
std::string_view from(std::string_view line, size_t column)
{
    return column < line.size() ? line.substr(column) : std::string_view();
}

} // namespace

double ReadValue(std::string_view line, size_t& pos)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\r' || line[pos] == '\n'))
        ++pos;
    std::string taken;
    while (pos < line.size() && isNumberChar(line[pos]))
        taken += line[pos++];
    if (taken.empty())
        return -1;
    return toDouble(taken);
}

double ReadNumber(std::string_view line, size_t& pos)
{
    return std::trunc(ReadValue(line, pos));
}

RangeText ParseRangeText(std::string_view text)
{
    RangeText file;
    const std::vector<std::string_view> lines = SplitLines(text);
    size_t i = 0;
    // The header: lines that begin with '#' up to the first "Name:".
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line[0] != '#' || contains(line, "Name:"))
            break;
        if (contains(line, "Divisions:")) {
            size_t pos = line.rfind(':') + 1;
            file.divisions = clampInt(ReadNumber(line, pos), -1, 1 << 20);
        } else if (contains(line, "Color Model:")) {
            if (contains(line, "HSI"))
                file.hsi = true;
        } else if (contains(line, "Histogram Output:")) {
            if (contains(line, "HSI"))
                file.hsi = true;
            file.histogramOutput = true;
            file.histogramOutputHsi = file.hsi;
        } else if (contains(line, "Image Class:")) {
            // Compared exactly, after "# Image Class: ".
            if (line.size() >= 15) {
                const std::string_view name = line.substr(15);
                for (int t = 0; t < kImageClassCount; ++t) {
                    if (name == kImageClassNames[t]) {
                        file.imageClass = t;
                        break;
                    }
                }
            }
        } else if (contains(line, "V.1")) {
            file.v1 = true;
        }
    }
    const bool colour = IsColourType(file.imageClass);
    const bool exact = file.imageClass == kTypeFloat;

    if (file.v1) {
        for (; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            if (!line.empty() && line[0] == '#')
                continue;
            size_t pos = 0;
            Colour3 c;
            for (double& v : c)
                v = ReadNumber(line, pos);
            file.v1Colours.push_back(c);
        }
        return file;
    }

    ClassText* current = &file.leading;
    bool cubeSection = true;
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line[0] != '#') {
            if (!current)
                continue;
            size_t pos = 0;
            if (colour && cubeSection) {
                Colour3 c;
                for (double& v : c)
                    v = ReadNumber(line, pos);
                current->cube.push_back(c);
            } else if (current->channels < 3) {
                const int ch = current->channels++;
                const double a = ReadValue(line, pos);
                const double b = ReadValue(line, pos);
                current->low[ch] = exact ? a : std::trunc(a);
                current->high[ch] = exact ? b : std::trunc(b);
            }
            continue;
        }
        if (contains(line, "Name")) {
            // Classes past the table's size are read (and dropped by the
            // caller) so that their lines never reach another class.
            file.classes.emplace_back();
            current = &file.classes.back();
            const std::string_view name = from(line, 8);
            current->name = std::string(name.substr(0, std::min(name.size(), kMaxNameLength)));
        } else if (contains(line, "Overlay")) {
            if (!current)
                continue;
            size_t pos = 17;
            if (pos > line.size())
                pos = line.size();
            for (int& c : current->colour)
                c = clampInt(ReadNumber(line, pos), 0, 255);
            current->hasColour = true;
        } else if (contains(line, "Color Cube")) {
            cubeSection = true;
        } else if (contains(line, "Histogram")) {
            cubeSection = false;
            if (current)
                current->channels = 0;
        } else if (contains(line, "Invert All")) {
            if (!current || !colour)
                continue;
            size_t pos = std::min<size_t>(14, line.size());
            const double v = ReadNumber(line, pos);
            // Taken modulo 256; a missing number (-1) is no inversion.
            current->invert = v >= 1 && std::fmod(v, 256.0) != 0 ? 1 : 0;
            current->hasInvert = true;
        }
    }
    return file;
}

namespace {

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendf(std::string& out, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0)
        out.append(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

// A class name as one line of the file: it cannot hold a line end.
std::string oneLine(const std::string& name)
{
    std::string s = name.substr(0, std::min(name.size(), kMaxNameLength));
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// A bound of a floating-point image: nine significant digits read back
// to the same float; never the locale's decimal comma.
std::string exactBound(float v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9);
    std::string digits(buffer, r.ptr);
    return digits.size() < 12 ? std::string(12 - digits.size(), ' ') + digits : digits;
}

long truncated(float v)
{
    if (!(v > -2147483648.0f))
        return v != v ? 0 : -2147483647L - 1;
    if (v >= 2147483648.0f)
        return 2147483647L;
    return static_cast<long>(v);
}

} // namespace

std::string FormatRangeText(const RangeOut& out)
{
    const bool colour = IsColourType(out.imageType);
    std::string text;
    text += "# VTWindows Color Segmentation ranges\r\n";
    text += "# Do not edit this file\r\n";
    text += "# V.4\r\n";
    if (colour) {
        appendf(text, "# Color Cube Divisions: %d\r\n", out.divisions);
        text += "# Color Cube Output: RGB HSI\r\n";
        appendf(text, "# Histogram Output: %s\r\n", out.hsi ? "HSI" : "RGB");
    }
    const char* name = out.imageType >= 0 && out.imageType < kImageClassCount ? kImageClassNames[out.imageType] : "";
    appendf(text, "# Image Class: %s\r\n", name);
    const int channels = colour ? 3 : 1;
    for (const ClassOut& c : out.classes) {
        appendf(text, "\n# Name: %s\r\n", oneLine(c.name).c_str());
        appendf(text, "# Overlay color: %d %d %d\r\n", c.colour[0], c.colour[1], c.colour[2]);
        if (colour)
            appendf(text, "# Invert All: %d\r\n", c.invert);
        if (colour && out.hasCube) {
            text += "# RGB Color Cube Based:\r\n";
            for (const auto& v : c.cube)
                appendf(text, "%6d %6d %6d %6d %6d %6d\r\n", v[0], v[1], v[2], v[3], v[4], v[5]);
        }
        text += "# Histogram Based:\r\n";
        for (int ch = 0; ch < channels; ++ch) {
            if (out.imageType == kTypeFloat)
                text += exactBound(c.high[ch]) + " " + exactBound(c.low[ch]) + "\n";
            else
                appendf(text, "%12ld %12ld\n", truncated(c.high[ch]), truncated(c.low[ch]));
        }
        text += "\r\n";
    }
    return text;
}

} // namespace segtext
