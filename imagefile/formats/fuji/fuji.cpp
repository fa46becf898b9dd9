// Fuji imaging-plate scanner images: a text header "x.inf" and the pixels in
// "x.img" (or "x" without extension).  The scanners store values
// logarithmically; they are turned back into a linear 16-bit grey image
// unless the header names a scanner whose values are kept as stored.
//
// The header, one item a line (lines end at CR LF, CR or LF; every line
// used must end):
//    1 "BAS_IMAGE_FILE"        4, 5 pixel width, height (micrometres)
//    6 bits per pixel          7, 8 width, height in pixels
//    9 sensitivity            10 latitude (decimal)
//   11 text (63 characters)   12 integer
//   14 scanner name ("BAS"; "FLA" or "IPR"; "LAS")
//   15 comment (255 characters)
// The data file has no header: height rows of width values, 16-bit
// big-endian when more than 8 bits are stored, else one byte each.
#include "fuji_header.h"

#include "formats.h"
#include "readerkit.h"

#include "corimg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vtfmt::fuji {

namespace {

constexpr int kLinesUsed = 15;
constexpr uint64_t kHeaderLimit = 1 << 20; // a header is a few hundred bytes

// The first `count` lines of the text, each ended by CR LF, CR or LF;
// false when the text ends before the last of them is ended.
bool splitLines(const std::string& text, int count, std::vector<std::string_view>& lines)
{
    lines.clear();
    size_t at = 0;
    while (static_cast<int>(lines.size()) < count) {
        const size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            return false;
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n')
            ++at;
    }
    return true;
}

// The integer at the start of a line (blanks before it allowed), 0 when
// there is none; values beyond 64 bits are held at the limit.
int64_t integerOf(std::string_view line)
{
    const std::string s(line);
    return static_cast<int64_t>(std::strtoll(s.c_str(), nullptr, 10));
}

double decimalOf(std::string_view line)
{
    const std::string s(line);
    return std::strtod(s.c_str(), nullptr);
}

std::string cut(std::string_view line, size_t limit)
{
    return std::string(line.substr(0, std::min(line.size(), limit)));
}

} // namespace

LONG parseInf(const std::string& text, InfHeader& out)
{
    out = InfHeader {};
    std::vector<std::string_view> lines;
    if (!splitLines(text, kLinesUsed, lines) || lines[0] != "BAS_IMAGE_FILE")
        return kStatusDamaged;
    out.pixelWidth = integerOf(lines[3]);
    out.pixelHeight = integerOf(lines[4]);
    out.bits = integerOf(lines[5]);
    if (out.bits > 16)
        return kStatusDamaged;
    out.maxStored = out.bits <= 8 ? 255
        : out.bits <= 10          ? 1023
        : out.bits <= 12          ? 4095
        : out.bits <= 14          ? 16383
                                  : 65535;
    out.width = integerOf(lines[6]);
    out.height = integerOf(lines[7]);
    out.sensitivity = integerOf(lines[8]);
    out.latitude = decimalOf(lines[9]);
    if (!std::isfinite(out.latitude))
        return kStatusDamaged;
    out.line11 = cut(lines[10], 63);
    out.line12 = integerOf(lines[11]);
    out.scanner = std::string(lines[13]);
    out.comment = cut(lines[14], 255);
    const auto names = [&](const char* part) { return out.scanner.find(part) != std::string::npos; };
    if (names("BAS"))
        out.kind = Kind::Bas;
    else if (names("FLA") || names("IPR"))
        out.kind = out.sensitivity == 4000 ? Kind::Bas : Kind::Fla;
    else if (names("LAS"))
        out.kind = Kind::Las;
    else
        return kStatusDamaged;
    return 0;
}

uint16_t convertValue(uint32_t stored, uint32_t maxStored, double latitude)
{
    if (stored == 0)
        return 0;
    const double m = maxStored;
    const double scale = m / std::pow(10.0, (m / (m + 1.0) - 0.5) * latitude);
    const double v = scale * std::pow(10.0, (stored / (m + 1.0) - 0.5) * latitude);
    // A latitude far out of range gives infinities or NaN; NaN reads as 0.
    if (!(v >= 0.0))
        return 0;
    if (v > 65535.0)
        return 65535;
    return static_cast<uint16_t>(v);
}

void ValueTable::build(const InfHeader& h)
{
    m_values.resize(h.wide() ? 65536 : 256);
    // An 8-bit file's bytes go through the formula with M = 255.
    for (size_t v = 0; v < m_values.size(); ++v)
        m_values[v] = convertValue(static_cast<uint32_t>(v), h.maxStored, h.latitude);
}

namespace {

// "x.inf" -> "x.img"; without an extension "x" -> "x.img".
std::string dataPath(const std::string& inf)
{
    const size_t slash = inf.find_last_of("/\\");
    const size_t dot = inf.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return inf + ".img";
    return inf.substr(0, dot) + ".img";
}

// "x.inf" -> "x"; "" when the path has no extension (that would be the
// header itself).
std::string barePath(const std::string& inf)
{
    const size_t slash = inf.find_last_of("/\\");
    const size_t dot = inf.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return inf.substr(0, dot);
}

// Reads and parses the header: 0; kStatusCancelled when it cannot be
// opened (shown when `tell`); kStatusNoMemory; kStatusDamaged.
LONG readInf(HWND window, bool tell, const char* path, InfHeader& out)
{
    BinaryFile file;
    if (!file.open(path)) {
        if (tell)
            showReadError(window, kTextNoHeaderFile, path);
        return kStatusCancelled;
    }
    if (file.size() > kHeaderLimit)
        return kStatusDamaged;
    std::string text;
    if (!file.readAll(text, kHeaderLimit))
        return kStatusNoMemory;
    return parseInf(text, out);
}

enum class Check { Fine, Damaged, TooLarge, EndsEarly };

// The header's sizes against each other, the core's limits and the data
// file's length, before anything is allocated.
Check checkSizes(const InfHeader& h, uint64_t dataBytes)
{
    if (h.width <= 0 || h.height <= 0)
        return Check::Damaged;
    if (!dimensionsAllowed(static_cast<uint64_t>(h.width), static_cast<uint64_t>(h.height), 1, IMC_GRAY16))
        return Check::TooLarge;
    if (dataBytes / h.rowBytes() < static_cast<uint64_t>(h.height))
        return Check::EndsEarly;
    return Check::Fine;
}

std::string checkText(Check check, const char* path)
{
    switch (check) {
    case Check::Damaged:
        return readErrorText(kStatusDamaged, path);
    case Check::TooLarge:
        return readErrorText(-15, path);
    case Check::EndsEarly:
        return std::string(path) + ": the file ends early; the image data holds fewer rows than the header gives. (12)";
    case Check::Fine:
        break;
    }
    return {};
}

// The row kernels: each chosen once per image by the data's width and the
// scanner's kind.
void convertWide(const uint8_t* in, uint16_t* out, size_t n, const ValueTable& t)
{
    for (size_t x = 0; x < n; ++x)
        out[x] = t.convert(be16(in + 2 * x));
}
void convertNarrow(const uint8_t* in, uint16_t* out, size_t n, const ValueTable& t)
{
    for (size_t x = 0; x < n; ++x)
        out[x] = t.convert(in[x]);
}
void keepWide(const uint8_t* in, uint16_t* out, size_t n, const ValueTable&)
{
    for (size_t x = 0; x < n; ++x)
        out[x] = be16(in + 2 * x);
}
void keepNarrow(const uint8_t* in, uint16_t* out, size_t n, const ValueTable&)
{
    for (size_t x = 0; x < n; ++x)
        out[x] = in[x];
}

using RowKernel = void (*)(const uint8_t*, uint16_t*, size_t, const ValueTable&);

RowKernel kernelFor(const InfHeader& h)
{
    if (h.kind == Kind::Las)
        return h.wide() ? keepWide : keepNarrow;
    return h.wide() ? convertWide : convertNarrow;
}

enum class ReadResult { Done, Cancelled, Failed };

// Every row of the data file into the image, converted by the kind.
ReadResult readRows(BinaryFile& data, const InfHeader& h, CORIMG image, Progress* progress)
{
    ValueTable table;
    if (h.kind != Kind::Las)
        table.build(h);
    const RowKernel kernel = kernelFor(h);
    std::vector<uint8_t> row(static_cast<size_t>(h.rowBytes()));
    Area area(CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr));
    if (!area || !data.seek(0))
        return ReadResult::Failed;
    const size_t width = static_cast<size_t>(h.width);
    for (int64_t y = 0; y < h.height; ++y) {
        auto* out = static_cast<uint16_t*>(CorImgGetRowPtr(area.get(), static_cast<int>(y)));
        if (!out || !data.read(row.data(), row.size()))
            return ReadResult::Failed;
        kernel(row.data(), out, width, table);
        if (progress && progress->report(static_cast<LONG>(y + 1)))
            return ReadResult::Cancelled;
    }
    return ReadResult::Done;
}

} // namespace

LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const char* path = request->Path;
    fuji::InfHeader h;
    const LONG status = fuji::readInf(mainWindow, true, path, h);
    if (status != 0) {
        if (status != kStatusCancelled)
            showReadError(mainWindow, status, path);
        return status;
    }

    BinaryFile data;
    if (!data.open(fuji::dataPath(path).c_str())) {
        const std::string bare = fuji::barePath(path);
        if (bare.empty() || !data.open(bare.c_str())) {
            showReadError(mainWindow, kStatusCannotOpen, fuji::dataPath(path).c_str());
            return kStatusCancelled;
        }
    }
    if (const fuji::Check check = fuji::checkSizes(h, data.size()); check != fuji::Check::Fine) {
        showText(mainWindow, fuji::checkText(check, path));
        return kStatusCancelled;
    }

    MadeImage made;
    const CORIMG image = imageToFill(mainWindow, target, made, static_cast<LONG>(h.width), static_cast<LONG>(h.height),
        1, IMC_GRAY16, Frames::Exactly, path);
    if (image < 0)
        return kStatusCancelled;

    Progress report(progress, path);
    report.range(static_cast<LONG>(h.height));
    const fuji::ReadResult read = fuji::readRows(data, h, image, &report);
    if (read == fuji::ReadResult::Cancelled)
        return kStatusCancelled;
    if (read == fuji::ReadResult::Failed) {
        showReadError(mainWindow, kStatusReadError, path);
        return kStatusCancelled;
    }
    data.close();

    offerPixelSize(
        mainWindow, image, nullptr, static_cast<double>(h.pixelWidth), static_cast<double>(h.pixelHeight), "um");
    report.end();
    announceLoaded(mainWindow, path, image);
    made.release();
    return image;
}

LONG fileInfo(HWND window, LPCSTR path, ImageInfoRecord* info)
{
    fuji::InfHeader h;
    if (fuji::readInf(window, window != nullptr, path, h) != 0)
        return 0;
    describeFile(*info, path, static_cast<LONG>(std::clamp<int64_t>(h.width, 0, 65535)),
        static_cast<LONG>(std::clamp<int64_t>(h.height, 0, 65535)), IMC_GRAY16, 16, 0.0, 255.0, 1);
    std::snprintf(info->comment, sizeof info->comment, "%s", h.comment.c_str());
    return 1;
}

LONG previewFile(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    fuji::InfHeader h;
    BinaryFile data;
    // The preview takes only "x.img": no other name and no message.
    if (fuji::readInf(nullptr, false, path, h) != 0 || !data.open(fuji::dataPath(path).c_str())
        || fuji::checkSizes(h, data.size()) != fuji::Check::Fine)
        return kStatusCancelled;
    MadeImage image(CorImgCreate(static_cast<int>(h.width), static_cast<int>(h.height), IMC_GRAY16, 0));
    if (!image || fuji::readRows(data, h, image.get(), nullptr) != fuji::ReadResult::Done)
        return kStatusCancelled;
    return drawPreview(dc, left, top, width, height, image.get(), false) == 0 ? 0 : kStatusCancelled;
}

LONG isMultiFrame(LPCSTR)
{
    return 0;
}

} // namespace vtfmt::fuji

VT_FORMAT_ENTRIES(FujiInf, vtfmt::fuji)
