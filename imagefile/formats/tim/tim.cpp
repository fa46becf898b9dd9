// PerkinElmer image sets: a ".tim" text describes the set and the pixels
// lie in one file per group (and z plane) beside it.
//
// The text (lines end at CR, LF or CR LF; tokens split at tab, space,
// comma or semicolon):
//    1  N [second third zcount [sign unit xsize ysize]]
//       (N alone; N + z count; N + second, unit, x, y; or all eight with
//        second and third beginning "0", which calibrates)
//    2  width
//    3  height
//    4 .. N + 3  entries: time second third [group name]
//       an entry whose third token begins at or above 'I' and has no fourth
//       token is a group line; the others are data lines, the first data
//       line's second token being the bit depth.
// Frame files: base.<hex> or base_<zzz>.<hex> with hex = group + G + 1:
//    6 header bytes, then height rows of width bytes (up to 8 bits) or
//    width little-endian 16-bit words.
// base.zpo (with a z stack): Z lines of z positions, 2 Z lines skipped, Z
// lines of time offsets in seconds.
#include "tim_internal.h"

#include "formats.h"
#include "readerkit.h"

#include "corimg.h"
#include "corxfm.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vtfmt::tim {

namespace {

constexpr uint64_t kTextLimit = 4 << 20; // a description is a few kilobytes
constexpr LONG kFrameLimit = 1 << 20;    // frames of one set
constexpr size_t kNameLimit = 127;
constexpr uint64_t kFrameHeaderBytes = 6;
constexpr LONG kTagGroupNumber = -864;
constexpr int64_t kTicksPerSecond = 10000000;

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n')
            ++at;
    }
    return lines;
}

std::vector<std::string> tokensOf(std::string_view line)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of("\t ,;", at);
        if (start == std::string_view::npos)
            break;
        size_t end = line.find_first_of("\t ,;", start);
        if (end == std::string_view::npos)
            end = line.size();
        tokens.emplace_back(line.substr(start, end - start));
        at = end;
    }
    return tokens;
}

// A whole token as an integer within [low, high].
bool integerOf(const std::string& token, int64_t low, int64_t high, int64_t& out)
{
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    out = v;
    return true;
}

// A number at the start of a token (0 when there is none); false when it
// is not finite.
bool decimalOf(const std::string& token, double& out)
{
    out = std::strtod(token.c_str(), nullptr);
    return std::isfinite(out);
}

bool positiveInteger(const std::string& text, double& out)
{
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::strtod(text.c_str(), nullptr);
    return out > 0.0;
}

LONG damaged(std::string& field, std::string what)
{
    field = std::move(what);
    return kStatusDamaged;
}

// Line 1 past N: the z count, the unit and pixel sizes, as its form gives.
LONG parseFirstLine(const std::vector<std::string>& t, TimSet& out, std::string& field)
{
    int64_t v = 0;
    switch (std::min<size_t>(t.size(), 8)) {
    case 1:
        return 0;
    case 4:
        if (!integerOf(t[3], 0, kFrameLimit, v))
            return damaged(field, "line 1: the z count");
        out.zCount = static_cast<LONG>(v);
        out.zCountForm = true;
        return 0;
    case 5:
        out.unit = t[2].substr(0, kNameLimit);
        if (!decimalOf(t[3], out.pixelX) || !decimalOf(t[4], out.pixelY))
            return damaged(field, "line 1: the pixel size");
        return 0;
    case 8:
        if (t[1][0] != '0' || t[2][0] != '0')
            return damaged(field, "line 1: the second and third values");
        if (!integerOf(t[3], 0, kFrameLimit, v))
            return damaged(field, "line 1: the z count");
        out.zCount = static_cast<LONG>(v);
        out.unit = t[5].substr(0, kNameLimit);
        if (!decimalOf(t[6], out.pixelX) || !decimalOf(t[7], out.pixelY))
            return damaged(field, "line 1: the pixel size");
        out.calibrated = true;
        return 0;
    default:
        return damaged(field, "line 1: " + std::to_string(t.size()) + " values");
    }
}

} // namespace

LONG parseTimText(const std::string& text, TimSet& out, std::string& field)
{
    out = TimSet {};
    const std::vector<std::string_view> lines = splitLines(text);
    if (lines.size() < 3)
        return damaged(field, "the width and height lines");
    const std::vector<std::string> first = tokensOf(lines[0]);
    int64_t v = 0;
    if (first.empty() || !integerOf(first[0], 1, kFrameLimit, v))
        return damaged(field, "line 1: the entry count");
    out.lineCount = static_cast<LONG>(v);
    if (const LONG status = parseFirstLine(first, out, field); status != 0)
        return status;
    const std::vector<std::string> w = tokensOf(lines[1]);
    if (w.empty() || !integerOf(w[0], 1, 65535, v))
        return damaged(field, "line 2: the width");
    out.width = static_cast<LONG>(v);
    const std::vector<std::string> h = tokensOf(lines[2]);
    if (h.empty() || !integerOf(h[0], 1, 65535, v))
        return damaged(field, "line 3: the height");
    out.height = static_cast<LONG>(v);
    if (lines.size() - 3 < static_cast<size_t>(out.lineCount))
        return damaged(field,
            "the entry lines: " + std::to_string(out.lineCount) + " promised, " + std::to_string(lines.size() - 3)
                + " present");

    bool haveBits = false;
    std::vector<std::string> dataNames;
    for (LONG i = 0; i < out.lineCount; ++i) {
        const std::vector<std::string> t = tokensOf(lines[static_cast<size_t>(i) + 3]);
        const std::string where = "line " + std::to_string(i + 4);
        if (t.size() < 3)
            return damaged(field, where + ": fewer than three values");
        if (static_cast<unsigned char>(t[2][0]) >= 'I' && t.size() < 4) {
            ++out.groups;
            continue;
        }
        if (t.size() < 4 && !out.zCountForm)
            return damaged(field, where + ": the group name");
        if (!haveBits) {
            if (!integerOf(t[1], 1, 64, v))
                return damaged(field, where + ": the bit depth");
            out.bits = static_cast<LONG>(v);
            haveBits = true;
        }
        double seconds = 0.0;
        if (!decimalOf(t[0], seconds))
            return damaged(field, where + ": the time");
        out.times.push_back(seconds);
        dataNames.push_back(t.size() >= 4 ? t[3].substr(0, kNameLimit) : std::string());
    }
    if (out.groups == 0)
        return damaged(field, "the group lines: none");
    if (!haveBits)
        return damaged(field, "the data lines: none");
    out.points = out.lineCount / out.groups - 1;
    if (out.points < 1)
        return damaged(field, "the point count: " + std::to_string(out.points));
    // The frame files are named by group and plane only: the points of a
    // group would all read the same file.
    if (out.points > 1)
        return damaged(field, "the point count: " + std::to_string(out.points) + " points share each group's file");
    const int64_t total = static_cast<int64_t>(out.points) * out.groups * out.planes();
    if (total > kFrameLimit)
        return damaged(field, "the frame count: " + std::to_string(total));
    out.frameTotal = static_cast<LONG>(total);
    out.names.assign(static_cast<size_t>(out.groups), std::string());
    for (size_t g = 0; g < out.names.size() && g < dataNames.size(); ++g)
        out.names[g] = dataNames[g];
    return 0;
}

Position positionOf(const TimSet& set, LONG fileFrame)
{
    const LONG planes = set.planes();
    const LONG points = std::max<LONG>(set.points, 1);
    Position at;
    at.z = fileFrame % planes;
    at.point = fileFrame / planes % points;
    at.group = fileFrame / (planes * points);
    return at;
}

namespace {

std::string basePath(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

} // namespace

std::string frameFilePath(const std::string& timPath, const TimSet& set, const Position& at)
{
    char suffix[48];
    const unsigned number = static_cast<unsigned>(at.group) + static_cast<unsigned>(set.groups) + 1u;
    if (set.zCount < 2)
        std::snprintf(suffix, sizeof suffix, ".%x", number);
    else
        std::snprintf(suffix, sizeof suffix, "_%03d.%x", static_cast<int>(at.z), number);
    return basePath(timPath) + suffix;
}

bool dateOfName(const char* path, NameDate& out)
{
    const std::string name = baseNameOf(path, 4096);
    if (name.size() < 14)
        return false;
    const std::string digits = name.substr(name.size() - 14);
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const auto number = [&](size_t at, size_t n) { return std::atoi(digits.substr(at, n).c_str()); };
    out = NameDate {number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), number(12, 2)};
    return true;
}

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Ticks since 1 January 1601 of the name's date; false when the fields
// are no calendar time.
bool ticksOfDate(const NameDate& d, int64_t& ticks)
{
    if (d.year < 1601 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59
        || d.second > 59)
        return false;
    const int64_t days = daysFromCivil(d.year, d.month, d.day) + 134774;
    ticks = ((days * 24 + d.hour) * 60 + d.minute) * 60 + d.second;
    ticks *= kTicksPerSecond;
    return true;
}

FILETIME fileTimeOf(uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// Reads and parses the description: 0; kStatusCancelled when it cannot be
// opened (shown when a window is given); kStatusNoMemory; kStatusDamaged.
LONG parseTimSet(HWND window, bool tell, const char* path, TimSet& out, std::string& field)
{
    BinaryFile file;
    if (!path || !file.open(path)) {
        if (tell)
            showReadError(window, kTextNoHeaderFile, path);
        return kStatusCancelled;
    }
    if (file.size() > kTextLimit) {
        field = "the description's length";
        return kStatusDamaged;
    }
    std::string text;
    if (!file.readAll(text, kTextLimit))
        return kStatusNoMemory;
    return parseTimText(text, out, field);
}

std::string damagedText(LONG status, const char* path, const std::string& field)
{
    std::string text = readErrorText(status, path);
    if (status != kStatusDamaged || field.empty())
        return text;
    // The field goes inside the sentence, before its closing code.
    const size_t end = text.rfind(". (");
    return end == std::string::npos ? text + " (" + field + ")"
                                    : text.substr(0, end) + " (" + field + ")" + text.substr(end);
}

int typeOf(LONG bits)
{
    return bits <= 8 ? IMC_GRAY : bits <= 12 ? IMC_GRAY12 : IMC_GRAY16;
}

uint64_t frameFileBytes(const TimSet& set)
{
    const uint64_t row = static_cast<uint64_t>(set.width) * (set.bits <= 8 ? 1 : 2);
    return kFrameHeaderBytes + row * static_cast<uint64_t>(set.height);
}

// The row kernels, chosen once per frame by the depth.
void copyBytes(const uint8_t* in, void* out, size_t n)
{
    std::memcpy(out, in, n);
}
void copyWords12(const uint8_t* in, void* out, size_t n)
{
    auto* row = static_cast<uint16_t*>(out);
    for (size_t x = 0; x < n; ++x)
        row[x] = std::min<uint16_t>(le16(in + 2 * x), 4095);
}
void copyWords16(const uint8_t* in, void* out, size_t n)
{
    auto* row = static_cast<uint16_t*>(out);
    for (size_t x = 0; x < n; ++x)
        row[x] = le16(in + 2 * x);
}

using RowKernel = void (*)(const uint8_t*, void*, size_t);

RowKernel kernelFor(LONG bits)
{
    return bits <= 8 ? copyBytes : bits <= 12 ? copyWords12 : copyWords16;
}

// One frame file into frame `frame` of the image.
bool readFrameFile(const std::string& file, const TimSet& set, CORIMG image, int frame)
{
    BinaryFile in;
    if (!in.open(file.c_str()) || !in.holds(0, frameFileBytes(set)) || !in.seek(kFrameHeaderBytes))
        return false;
    Area area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    if (!area)
        return false;
    const RowKernel kernel = kernelFor(set.bits);
    const size_t width = static_cast<size_t>(set.width);
    std::vector<uint8_t> row(width * (set.bits <= 8 ? 1 : 2));
    for (LONG y = 0; y < set.height; ++y) {
        void* out = CorImgGetRowPtr(area.get(), static_cast<int>(y));
        if (!out || !in.read(row.data(), row.size()))
            return false;
        kernel(row.data(), out, width);
    }
    return true;
}

// Before anything is written: every frame file chosen must be there and
// hold its rows.  "" when all are, else the words of the first fault.
std::string checkFrameFiles(const char* path, const TimSet& set, const FrameChoice& choice)
{
    const uint64_t need = frameFileBytes(set);
    for (LONG k = 0; k < choice.toLoad; ++k) {
        const std::string file = frameFilePath(path, set, positionOf(set, choice.fileFrame(k)));
        BinaryFile in;
        if (!in.open(file.c_str()))
            return readErrorText(kStatusCannotOpen, file.c_str());
        if (in.size() < need)
            return file + ": the file ends early; it holds " + std::to_string(in.size()) + " bytes where the "
                + std::to_string(set.width) + " x " + std::to_string(set.height) + " frame needs "
                + std::to_string(need) + ". (12)";
    }
    return {};
}

// The z positions and time offsets of the planes (0 where the ".zpo" text
// is missing or short).
void readPlaneTable(const char* path, const TimSet& set, std::vector<double>& z, std::vector<double>& offsets)
{
    const size_t planes = static_cast<size_t>(set.planes());
    z.assign(planes, 0.0);
    offsets.assign(planes, 0.0);
    if (set.zCount < 2)
        return;
    BinaryFile file;
    std::string text;
    if (!file.open((basePath(path) + ".zpo").c_str()) || !file.readAll(text, kTextLimit))
        return;
    const std::vector<std::string_view> lines = splitLines(text);
    const auto valueAt = [&](size_t line) {
        if (line >= lines.size())
            return 0.0;
        const std::vector<std::string> t = tokensOf(lines[line]);
        double v = 0.0;
        return !t.empty() && decimalOf(t[0], v) ? v : 0.0;
    };
    for (size_t i = 0; i < planes; ++i) {
        z[i] = valueAt(i);
        offsets[i] = valueAt(3 * planes + i);
    }
}

void tagFrames(const char* path, const TimSet& set, const FrameChoice& choice, CORIMG image)
{
    NameDate date;
    int64_t base = 0;
    if (dateOfName(path, date) && ticksOfDate(date, base)) {
        FILETIME when = fileTimeOf(static_cast<uint64_t>(base));
        CorImgControl(image, COR_CTL_SET_DATE, 2, 0, &when);
    }
    std::vector<double> z, offsets;
    readPlaneTable(path, set, z, offsets);
    for (LONG k = 0; k < choice.toLoad; ++k) {
        const Position at = positionOf(set, choice.fileFrame(k));
        const int frame = static_cast<int>(k);
        if (!set.zCountForm) {
            const std::string& name = set.names[static_cast<size_t>(at.group)];
            setFrameText(image, frame, kTagChannelName, name);
            double number = 0.0;
            if (positiveInteger(name, number))
                setFrameDouble(image, frame, kTagGroupNumber, number);
            const size_t entry
                = static_cast<size_t>(at.point) * static_cast<size_t>(set.groups) + static_cast<size_t>(at.group);
            double seconds = entry < set.times.size() ? set.times[entry] : 0.0;
            if (set.zCount > 1)
                seconds += offsets[static_cast<size_t>(at.z)];
            const double ticks = static_cast<double>(base) + seconds * static_cast<double>(kTicksPerSecond);
            if (ticks >= 0.0 && ticks < 9.2e18) {
                FILETIME when = fileTimeOf(static_cast<uint64_t>(ticks));
                CorImgControl(image, COR_CTL_SET_FRAME_DATE, 2, frame, &when);
            }
        }
        if (set.zCount > 1)
            setFrameDouble(image, frame, kTagZ, z[static_cast<size_t>(at.z)]);
    }
}

} // namespace

LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const char* path = request->Path;
    tim::TimSet set;
    std::string field;
    const LONG status = tim::parseTimSet(mainWindow, true, path, set, field);
    if (status != 0) {
        if (status != kStatusCancelled)
            showText(mainWindow, tim::damagedText(status, path, field));
        return status;
    }
    if (set.bits > 16) {
        showText(mainWindow,
            readErrorText(kStatusNoMemory, path) + " (the bit depth " + std::to_string(set.bits) + " is above 16)");
        return kStatusCancelled;
    }
    const int type = tim::typeOf(set.bits);

    FrameChoice choice;
    if (!chooseFrames(*request, target, set.frameTotal, choice))
        return kStatusCancelled;
    if (const std::string fault = tim::checkFrameFiles(path, set, choice); !fault.empty()) {
        showText(mainWindow, fault);
        return kStatusCancelled;
    }

    if (target >= 0
        && !targetMatches(mainWindow, target, set.width, set.height, type, Frames::Exactly, choice.toLoad, path))
        return kStatusCancelled;
    // The frames are read into an image of the reader's own; a target takes
    // them only once all of them were read, so a cancel or a bad frame file
    // leaves it as it was.
    MadeImage made;
    if (!makeImage(mainWindow, made, set.width, set.height, choice.toLoad, type, path))
        return kStatusCancelled;
    CORIMG image = made.get();

    Progress report(progress, path);
    report.range(choice.toLoad);
    for (LONG k = 0; k < choice.toLoad; ++k) {
        const std::string file = tim::frameFilePath(path, set, tim::positionOf(set, choice.fileFrame(k)));
        if (!tim::readFrameFile(file, set, image, static_cast<int>(k))) {
            showReadError(mainWindow, kStatusReadError, file.c_str());
            return kStatusCancelled;
        }
        if (report.report(k + 1))
            return kStatusCancelled;
    }
    image = intoTarget(mainWindow, made, target, choice.toLoad, set.height, rowBytes(set.width, type), path);
    if (image < 0)
        return kStatusCancelled;

    tim::tagFrames(path, set, choice, image);
    if (set.calibrated)
        offerPixelSize(mainWindow, image, baseNameOf(path).c_str(), set.pixelX, set.pixelY, set.unit.c_str());
    applyStretch(image);
    numberImage(mainWindow, image);
    return finishLoad(mainWindow, image, made, report, path, choice, set.frameTotal);
}

LONG fileInfo(HWND window, LPCSTR path, ImageInfoRecord* info)
{
    tim::TimSet set;
    std::string field;
    if (tim::parseTimSet(window, window != nullptr, path, set, field) != 0)
        return 0;
    describeFile(*info, path, set.width, set.height, tim::typeOf(set.bits), set.bits, 0.0,
        set.bits > 8 ? 65535.0 : 255.0, set.frameTotal);
    info->title[0] = info->artist[0] = info->comment[0] = '\0';
    info->date[0] = '\0';
    tim::NameDate d;
    if (tim::dateOfName(path, d))
        std::snprintf(info->date, sizeof info->date, "%02d/%02d/%04d %02d:%02d:%02d.000", d.month, d.day, d.year,
            d.hour, d.minute, d.second);
    return 1;
}

LONG previewFile(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    tim::TimSet set;
    std::string field;
    if (width <= 0 || height <= 0 || tim::parseTimSet(nullptr, false, path, set, field) != 0 || set.bits > 16)
        return kStatusCancelled;
    const LONG f = previewFrameIndex();
    if (f >= set.frameTotal)
        return kStatusCancelled;
    const std::string file = tim::frameFilePath(path, set, tim::positionOf(set, f));
    // The image is made only for a file that holds its rows.
    BinaryFile probe;
    if (!probe.open(file.c_str()) || probe.size() < tim::frameFileBytes(set))
        return kStatusCancelled;
    probe.close();
    MadeImage frame(CorImgCreate(static_cast<int>(set.width), static_cast<int>(set.height), tim::typeOf(set.bits), 0));
    if (!frame || !tim::readFrameFile(file, set, frame.get(), 0))
        return kStatusCancelled;
    return drawPreview(dc, left, top, width, height, frame.get(), stretchOn()) == 0 ? 0 : kStatusCancelled;
}

LONG isMultiFrame(LPCSTR path)
{
    tim::TimSet set;
    std::string field;
    if (tim::parseTimSet(nullptr, false, path, set, field) != 0)
        return 0;
    storeFileFrames(set.frameTotal);
    return set.frameTotal > 1 ? 1 : 0;
}

} // namespace vtfmt::tim

VT_FORMAT_ENTRIES(Tim, vtfmt::tim)
