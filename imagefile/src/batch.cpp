// Batch conversion: the library as a tool.  Its InterfaceFunction opens the
// batch conversion dialog, in which files of a source folder are converted
// row by row through the file-format library into another format and class
// in a destination folder, without opening image windows.  Every converted
// file is recorded as one VtWsConvertFile statement, which the macro entry
// plays back through the same conversion.
//
// Each destination is written by the file-format library into a temporary
// file beside it, which replaces the destination only when the whole file
// was written: a cancelled or failed file leaves whatever was there before.
#include "batchplan.h"
#include "filedialogs.h"

#include "corcnv.h"
#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtutil/errors.h"
#include "vtutil/placement.h"
#include "vtutil/settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace stdfile;
using namespace stdfile::batch;

namespace {

// ---- Texts --------------------------------------------------------------

constexpr const char kTextConverting[] = "Converting";
constexpr const char kTextArrow[] = "to";
constexpr const char kTextReplace[] = "%s already exists.\nDo you want to replace it?";
constexpr const char kTextCancelled[] = "The conversion was cancelled.\nContinue with the next file?";
constexpr const char kTextCannotOpenSource[] = "The source file cannot be opened:\n%s";
constexpr const char kTextCannotOpenDest[] = "The destination file cannot be opened:\n%s";
constexpr const char kTextNoMemory[] = "Not enough memory for the conversion.";
constexpr const char kTextUnknownError[] = "Unknown error during the conversion of %s.\nContinue with the next file?";
constexpr const char kTextCannotConvert[] = "RGBA and planar RGB files cannot be converted:\n%s";
constexpr const char kTextSameFolders[] = "The source and destination folders must differ.";
constexpr const char kTextReadError[] = "The source file cannot be read:\n%s";
constexpr const char kTextWriteError[] = "The destination file cannot be written:\n%s";

std::string withPath(const char* text, const std::string& path)
{
    std::string out = text;
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, path);
    return out;
}

// Nobody is at the screen while a macro runs: messages go to the error
// output and questions take the answer that stops.
bool unattended(HWND window)
{
    return window && IsWindow(window) && SendMessage(window, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0;
}

void tell(HWND window, const std::string& text)
{
    stdfile::showError(window, text);
}

bool askYes(HWND window, const std::string& text, UINT icon)
{
    if (unattended(window)) {
        std::fprintf(stderr, "%s: %s\n", stdfile::appCaption(window).c_str(), text.c_str());
        return false;
    }
    return MessageBox(window, text.c_str(), stdfile::appCaption(window).c_str(), MB_YESNO | icon) == IDYES;
}

// ---- Row converters -----------------------------------------------------
//
// One signature for every converter of the table, chosen once per file by
// its ordinal; the conversion library's own converters where it has them.

using RowFn = void (*)(void* dst, const void* src, int count, const double* range);

template<typename T> const T* in(const void* p)
{
    return static_cast<const T*>(p);
}
template<typename T> T* out(void* p)
{
    return static_cast<T*>(p);
}

// Colour to grey, as the conversion library weighs it (to the nearest).
inline unsigned luma(unsigned r, unsigned g, unsigned b)
{
    return (77 * r + 150 * g + 29 * b + 128) >> 8;
}
// Depth changes: up by scaling with rounding (as the conversion library
// expands bytes), down by dropping the low bits.
inline WORD up12to16(unsigned v)
{
    return static_cast<WORD>((std::min(v, 4095u) * 65535u + 2047u) / 4095u);
}
inline WORD up8to12(unsigned v)
{
    return static_cast<WORD>((v * 4095u + 127u) / 255u);
}
// A floating-point value placed on 0..top by the range, clamped; NaN 0.
inline unsigned fromFloat(float v, const double* range, unsigned top)
{
    const double low = range ? range[0] : 0, high = range ? range[1] : 1;
    if (!(v == v) || !(high > low))
        return 0;
    const double t = (static_cast<double>(v) - low) / (high - low) * top + 0.5;
    return t <= 0 ? 0u : t >= top ? top : static_cast<unsigned>(t);
}
// The changes of one sample the converters below apply.
WORD same(unsigned v)
{
    return static_cast<WORD>(v);
}
WORD up12(unsigned v)
{
    return up12to16(v);
}
WORD down16to12(unsigned v)
{
    return static_cast<WORD>(v >> 4);
}
WORD up8to16(unsigned v)
{
    return static_cast<WORD>(v * 257u);
}
float asFloat(unsigned v)
{
    return static_cast<float>(v);
}

// Every sample of a row (`Samples` to a pixel) through the change `F`.
template<typename In, typename Out, Out (*F)(unsigned), int Samples>
void eachSample(void* d, const void* s, int n, const double*)
{
    const In* p = in<In>(s);
    Out* q = out<Out>(d);
    for (int i = 0; i < Samples * n; ++i)
        q[i] = F(p[i]);
}
// Colour to grey: the weighting on the samples themselves, then the change
// `F`.
template<typename In, typename Out, Out (*F)(unsigned)> void colourToGrey(void* d, const void* s, int n, const double*)
{
    const In* p = in<In>(s);
    Out* q = out<Out>(d);
    for (int i = 0; i < n; ++i, p += 3)
        q[i] = F(luma(p[0], p[1], p[2]));
}

void c14(void* d, const void* s, int n, const double*)
{
    CorCnvRowGrayToRgb(out<BYTE>(d), in<BYTE>(s), n);
}
void c16(void* d, const void* s, int n, const double*)
{
    CorCnvRowRgbToGray(out<BYTE>(d), in<BYTE>(s), n);
}
void c20(void* d, const void* s, int n, const double*)
{
    CorCnvRowRgbTo332(out<BYTE>(d), in<BYTE>(s), nullptr, n);
}
void c33(void* d, const void* s, int n, const double*)
{
    CorCnvRowGrayToDeep(IMC_GRAY12, d, in<BYTE>(s), n, nullptr);
}
void c34(void* d, const void* s, int n, const double* range)
{
    CorCnvRowGrayToDeep(IMC_FLOAT, d, in<BYTE>(s), n, range);
}
void c35(void* d, const void* s, int n, const double*)
{
    CorCnvRowGray12ToRgb(out<BYTE>(d), in<WORD>(s), n);
}
void c37(void* d, const void* s, int n, const double*)
{
    CorCnvRowGray12ToGray(out<BYTE>(d), in<WORD>(s), n);
}
void c38(void* d, const void* s, int n, const double* range)
{
    CorCnvRowFloatToRgb(out<BYTE>(d), in<float>(s), n, range);
}
void c39(void* d, const void* s, int n, const double* range)
{
    CorCnvRowFloatToGray(out<BYTE>(d), in<float>(s), n, range);
}
template<unsigned Top> void floatToDeep(void* d, const void* s, int n, const double* range)
{
    const float* p = in<float>(s);
    WORD* q = out<WORD>(d);
    for (int i = 0; i < n; ++i)
        q[i] = static_cast<WORD>(fromFloat(p[i], range, Top));
}
void c46(void* d, const void* s, int n, const double*)
{
    CorCnvRowGrayToDeep(IMC_GRAY16, d, in<BYTE>(s), n, nullptr);
}
void c50(void* d, const void* s, int n, const double*)
{
    CorCnvRowGray16ToGray(out<BYTE>(d), in<WORD>(s), n);
}
void c53(void* d, const void* s, int n, const double*)
{
    CorCnvRowGray16ToRgb(out<BYTE>(d), in<WORD>(s), n);
}
void c62(void* d, const void* s, int n, const double*)
{
    CorCnvRowGrayToDeep(IMC_RGB36, d, in<BYTE>(s), n, nullptr);
}
void c63(void* d, const void* s, int n, const double*)
{
    CorCnvRowGrayToDeep(IMC_RGB48, d, in<BYTE>(s), n, nullptr);
}
// A grey word row into three equal samples, through `f`.
template<WORD (*F)(unsigned)> void greyToColour(void* d, const void* s, int n, const double*)
{
    const WORD* p = in<WORD>(s);
    WORD* q = out<WORD>(d);
    for (int i = 0; i < n; ++i, q += 3)
        q[0] = q[1] = q[2] = F(p[i]);
}
template<unsigned Top> void floatToColour(void* d, const void* s, int n, const double* range)
{
    const float* p = in<float>(s);
    WORD* q = out<WORD>(d);
    for (int i = 0; i < n; ++i, q += 3)
        q[0] = q[1] = q[2] = static_cast<WORD>(fromFloat(p[i], range, Top));
}
void c74(void* d, const void* s, int n, const double*)
{
    CorCnvRowRgb36ToGray(out<BYTE>(d), in<WORD>(s), n);
}
void c78(void* d, const void* s, int n, const double*)
{
    CorCnvRowRgb36To24(out<BYTE>(d), in<WORD>(s), n);
}
void c82(void* d, const void* s, int n, const double*)
{
    CorCnvRowRgb48ToGray(out<BYTE>(d), in<WORD>(s), n);
}
void c86(void* d, const void* s, int n, const double*)
{
    CorCnvRowRgb48To24(out<BYTE>(d), in<WORD>(s), n);
}

struct Converter {
    int ordinal;
    RowFn fn;
};
constexpr Converter kConverters[] = {
    {14, c14},
    {16, c16},
    {20, c20},
    {31, colourToGrey<BYTE, float, asFloat>},
    {32, colourToGrey<BYTE, WORD, up8to12>},
    {33, c33},
    {34, c34},
    {35, c35},
    {36, eachSample<WORD, float, asFloat, 1>},
    {37, c37},
    {38, c38},
    {39, c39},
    {40, floatToDeep<4095>},
    {46, c46},
    {47, eachSample<WORD, WORD, up12, 1>},
    {48, floatToDeep<65535>},
    {49, colourToGrey<BYTE, WORD, up8to16>},
    {50, c50},
    {51, eachSample<WORD, WORD, down16to12, 1>},
    {52, eachSample<WORD, float, asFloat, 1>},
    {53, c53},
    {62, c62},
    {63, c63},
    {64, greyToColour<same>},
    {65, greyToColour<up12>},
    {66, greyToColour<down16to12>},
    {67, greyToColour<same>},
    {68, floatToColour<4095>},
    {69, floatToColour<65535>},
    {72, eachSample<BYTE, WORD, up8to12, 3>},
    {73, eachSample<BYTE, WORD, up8to16, 3>},
    {74, c74},
    {75, colourToGrey<WORD, WORD, same>},
    {76, colourToGrey<WORD, WORD, up12>},
    {77, colourToGrey<WORD, float, asFloat>},
    {78, c78},
    {79, eachSample<WORD, WORD, up12, 3>},
    {82, c82},
    {83, colourToGrey<WORD, WORD, down16to12>},
    {84, colourToGrey<WORD, WORD, same>},
    {85, colourToGrey<WORD, float, asFloat>},
    {86, c86},
    {87, eachSample<WORD, WORD, down16to12, 3>},
};

RowFn converterOf(int ordinal)
{
    for (const Converter& c : kConverters)
        if (c.ordinal == ordinal)
            return c.fn;
    return nullptr;
}

// ---- One file -----------------------------------------------------------

constexpr WORD kTagIntensityRange = 40003;
constexpr WORD kShortType = 3;
constexpr LONG kNoResolutionDpi = 96;
constexpr LONG kLeastDpi = 25;
constexpr size_t kBlockBytes = 1 << 20;

struct FileGuard {
    CorFflFile* file;
    bool discard;
    ~FileGuard()
    {
        if (file && file->internal) {
            if (discard)
                CorFflControl(file, CORFFL_CTL_DISCARD, 0, 0, nullptr);
            CorFflClose(file);
        }
    }
};

bool fileExists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The float source's intensity range from its private tag, else 0..255.
void sourceRange(CorFflFile& file, double range[2])
{
    range[0] = 0;
    range[1] = 255;
    LONG size = 0;
    double stored[2] = {};
    if (CorFflControl(&file, CORFFL_CTL_TAG_SIZE, kTagIntensityRange, 0, &size) == 0
        && size == static_cast<LONG>(sizeof stored)
        && CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTagIntensityRange), size, stored) == 0
        && stored[1] > stored[0]) {
        range[0] = stored[0];
        range[1] = stored[1];
    }
}

void copyTexts(CorFflFile& from, CorFflFile& to)
{
    for (const LONG field :
        {CORFFL_CTL_ARTIST, CORFFL_CTL_DESCRIPTION, CORFFL_CTL_SOFTWARE, CORFFL_CTL_DATE, CORFFL_CTL_TITLE}) {
        LONG length = 0;
        if (CorFflControl(&from, field | CORFFL_CTL_LENGTH, 0, 0, &length) != 0 || length <= 0 || length > 65535)
            continue;
        std::vector<char> text(static_cast<size_t>(length) + 1, 0);
        if (CorFflControl(&from, field, 0, length + 1, text.data()) == 0 && text[0])
            CorFflControl(&to, field, 0, 0, text.data());
    }
}

// The palette a palette destination gets.
void destinationPalette(int sourceCls, const BYTE* sourcePalette, BYTE palette[768])
{
    for (int i = 0; i < 256; ++i) {
        BYTE* p = palette + 3 * i;
        if (sourceCls == kPalette) {
            std::memcpy(p, sourcePalette + 3 * i, 3);
        } else if (sourceCls == kRgb || sourceCls == kRgb36 || sourceCls == kRgb48) {
            // The 3-3-2 cube: MulDiv(level, 3643, 100) for red and green.
            p[0] = static_cast<BYTE>(((i >> 5) * 3643 + 50) / 100);
            p[1] = static_cast<BYTE>((((i >> 2) & 7) * 3643 + 50) / 100);
            p[2] = static_cast<BYTE>((i & 3) * 85);
        } else {
            p[0] = p[1] = p[2] = static_cast<BYTE>(i);
        }
    }
}

enum class Outcome { Done, Stop, Failed, Internal, Cancelled };

struct FileJob {
    HWND owner;
    const FileFormatEntry* sourceEntry;
    std::string sourcePath;
    const FileFormatEntry* destEntry;
    std::string destPath;
    int compression;
    int cls;
    ProgressCallback progress;
};

LONG openRecord(CorFflFile& file, const FileFormatEntry& entry, const std::string& path, LONG mode)
{
    file.module = entry.Module;
    return (entry.HandlerFlags & FF_DESCRIPTOR) ? CorFflOpenEx(&file, path.c_str(), mode, entry.Descriptor)
                                                : CorFflOpen(&file, path.c_str(), mode);
}

Outcome convertPage(const FileJob& job, CorFflFile& src, CorFflFile& dst, const RowPlan& plan, RowFn first,
    RowFn second, LONG srcBytes, LONG dstBytes, const BYTE* sourcePalette, const double* range, bool storedAsIntegers,
    std::vector<BYTE>& srcBlock, std::vector<BYTE>& dstBlock, std::vector<BYTE>& work, LONG blockRows);

Outcome convertRows(const FileJob& job)
{
    CorFflFile src {};
    FileGuard srcGuard {&src, false};
    if (openRecord(src, *job.sourceEntry, job.sourcePath, CORFFL_READ) != 0) {
        tell(job.owner, withPath(kTextCannotOpenSource, job.sourcePath));
        return Outcome::Stop;
    }
    LONG stored = 0;
    const bool alpha = CorFflControl(&src, CORFFL_CTL_STORED_FORM, 0, 0, &stored) == 0 && (stored & CORFFL_FORM_ALPHA);
    if (src.colorModel < CORFFL_MODEL_BILEVEL || src.colorModel > CORFFL_MODEL_RGB || alpha) {
        tell(job.owner, withPath(kTextCannotConvert, job.sourcePath));
        return Outcome::Stop;
    }
    const int sourceCls = src.colorModel == CORFFL_MODEL_BILEVEL ? kBilevel : stdfile::imageClassFromFileInfo(src);
    const RowPlan plan = rowPlan(sourceCls, job.cls);
    const RowFn first = plan.first ? converterOf(plan.first) : nullptr;
    const RowFn second = plan.second ? converterOf(plan.second) : nullptr;
    if (!plan.valid || (plan.first && !first) || (plan.second && !second))
        return Outcome::Internal;

    LONG dpi = 0;
    if (CorFflControl(&src, CORFFL_CTL_RESOLUTION, 1, 0, &dpi) != 0 || dpi <= 0)
        dpi = kNoResolutionDpi;
    dpi = std::max(dpi, kLeastDpi);

    const FileForm form = fileFormOf(job.cls);
    CorFflFile dst {};
    dst.width = src.width;
    dst.height = src.height;
    dst.colorModel = form.model;
    dst.bitsPerSample = form.bitsPerSample;
    dst.compression = job.compression;
    FileGuard dstGuard {&dst, true};
    if (openRecord(dst, *job.destEntry, job.destPath, CORFFL_WRITE) != 0) {
        tell(job.owner, withPath(kTextCannotOpenDest, job.destPath));
        return Outcome::Stop;
    }
    CorFflControl(&dst, CORFFL_CTL_RESOLUTION, 1, 0, &dpi);
    CorFflControl(&dst, CORFFL_CTL_RESOLUTION, 2, 0, &dpi);

    // Row layouts: bilevel as bytes, floating point as floats, deep samples
    // as words.
    const auto deep = [](int c) { return c == kGrey12 || c == kGrey16 || c == kRgb36 || c == kRgb48; };
    if (sourceCls == kBilevel)
        CorFflControl(&src, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    else if (sourceCls == kFloat)
        CorFflControl(&src, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_FLOAT, 0, nullptr);
    else if (deep(sourceCls))
        CorFflControl(&src, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    bool storedAsIntegers = false;
    if (sourceCls == kFloat && (job.sourceEntry->HandlerFlags & FF_TIFF_FAMILY)) {
        LONG isFloat = 1;
        storedAsIntegers = CorFflControl(&src, CORFFL_CTL_FLOAT_SAMPLES, 0, 0, &isFloat) == 0 && !isFloat;
    }
    if (job.cls == kFloat) {
        CorFflControl(&dst, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_FLOAT, 0, nullptr);
        CorFflControl(&dst, CORFFL_CTL_FLOAT_SAMPLES, 1, 0, nullptr);
    } else if (deep(job.cls)) {
        CorFflControl(&dst, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    }
    LONG srcBytes = 0, dstBytes = 0;
    if (CorFflControl(&src, CORFFL_CTL_ROW_BYTES, 0, 0, &srcBytes) != 0 || srcBytes <= 0
        || CorFflControl(&dst, CORFFL_CTL_ROW_BYTES, 0, 0, &dstBytes) != 0 || dstBytes <= 0)
        return Outcome::Internal;
    BYTE sourcePalette[768] = {};
    if (sourceCls == kPalette)
        CorFflControl(&src, CORFFL_CTL_PALETTE, 0, 0, sourcePalette);
    if (job.cls == kPalette) {
        BYTE palette[768];
        destinationPalette(sourceCls, sourcePalette, palette);
        if (CorFflControl(&dst, CORFFL_CTL_PALETTE, 0, 0, palette) != 0) {
            tell(job.owner, withPath(kTextWriteError, job.destPath));
            return Outcome::Failed;
        }
    }

    const LONG width = src.width, height = src.height;
    // Rows travel in blocks of about a megabyte (a multiple of eight rows,
    // where the cancel test falls).
    const LONG widest = std::max(srcBytes, dstBytes);
    const LONG blockRows = std::max<LONG>(8, static_cast<LONG>(kBlockBytes / static_cast<size_t>(widest)) & ~7);
    std::vector<BYTE> srcBlock, dstBlock, work;
    try {
        srcBlock.assign(static_cast<size_t>(srcBytes) * static_cast<size_t>(blockRows), 0);
        dstBlock.assign(static_cast<size_t>(dstBytes) * static_cast<size_t>(blockRows), 0);
        // The palette expanded to colour, then deep colour reduced behind it.
        work.assign(static_cast<size_t>(width) * 12 + 64, 0);
    } catch (const std::bad_alloc&) {
        tell(job.owner, kTextNoMemory);
        return Outcome::Failed;
    }

    if (job.progress) {
        const std::string text
            = std::string(kTextConverting) + "\n" + job.sourcePath + "\n" + kTextArrow + "\n" + job.destPath + ".";
        job.progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        job.progress(PROGRESS_RANGE, 0, height & 0xFFFF, 0);
    }
    struct EndProgress {
        ProgressCallback p;
        ~EndProgress()
        {
            if (p)
                p(PROGRESS_END, 0, 0, 0);
        }
    } endProgress {job.progress};

    copyTexts(src, dst);
    double range[2] = {plan.fixedRange[0], plan.fixedRange[1]};
    if (sourceCls == kFloat)
        sourceRange(src, range);

    // Every page of the source goes into a destination that holds pages
    // (TIFF), as one more page each; another format keeps the first, and
    // the batch says so.  A page of another size or kind than the first
    // ends the pages converted, with a word.
    LONG pages = 1;
    if (CorFflControl(&src, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages) != 0 || pages < 1)
        pages = 1;
    const LONG pagesWanted = (job.destEntry->HandlerFlags & FF_MULTI_FRAME) ? pages : 1;
    const CorFflFile firstPage = src;
    LONG page = 0;
    for (; page < pagesWanted; ++page) {
        if (page > 0) {
            if (CorFflControl(&src, CORFFL_CTL_SELECT_IMAGE, 0, page, nullptr) != 0) {
                tell(job.owner, withPath(kTextReadError, job.sourcePath));
                return Outcome::Failed;
            }
            if (src.width != firstPage.width || src.height != firstPage.height || src.colorModel != firstPage.colorModel
                || src.bitsPerSample != firstPage.bitsPerSample)
                break;
            LONG rowBytes = 0;
            if (CorFflControl(&src, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes) != 0 || rowBytes != srcBytes)
                break;
            if (CorFflControl(&dst, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr) != 0) {
                tell(job.owner, withPath(kTextWriteError, job.destPath));
                return Outcome::Failed;
            }
        }
        const Outcome rows = convertPage(job, src, dst, plan, first, second, srcBytes, dstBytes, sourcePalette, range,
            storedAsIntegers, srcBlock, dstBlock, work, blockRows);
        if (rows != Outcome::Done)
            return rows;
    }
    if (job.cls == kFloat) {
        // The values the floating-point rows span.
        CorFflTagDescriptor d {kTagIntensityRange, kShortType, 8, 0};
        if (CorFflControl(&dst, CORFFL_CTL_TAG_DESCRIPTOR, kTagIntensityRange, 0, &d) == 0)
            CorFflControl(&dst, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTagIntensityRange), 8, range);
    }
    srcGuard.file = nullptr;
    CorFflClose(&src);
    dstGuard.file = nullptr;
    if (CorFflClose(&dst) != 0) {
        tell(job.owner, withPath(kTextWriteError, job.destPath));
        return Outcome::Failed;
    }
    if (page < pages) {
        const std::string kept = page == 1 ? "only its first page was converted"
                                           : "only its first " + std::to_string(page) + " pages were converted";
        const std::string why = page < pagesWanted
            ? "page " + std::to_string(page + 1) + " differs from the first in size or kind"
            : std::string("the destination format holds one page");
        tell(job.owner,
            job.sourcePath + " has " + std::to_string(pages) + " pages; " + why + ", so " + kept + " to " + job.destPath
                + ".");
    }
    return Outcome::Done;
}

// The rows of the source's current page into the destination's.
Outcome convertPage(const FileJob& job, CorFflFile& src, CorFflFile& dst, const RowPlan& plan, RowFn first,
    RowFn second, LONG srcBytes, LONG dstBytes, const BYTE* sourcePalette, const double* range, bool storedAsIntegers,
    std::vector<BYTE>& srcBlock, std::vector<BYTE>& dstBlock, std::vector<BYTE>& work, LONG blockRows)
{
    const LONG width = src.width, height = src.height;
    // Rows come in the source's row order and go in the destination's:
    // when they differ, the whole source is read first, by image row.
    std::vector<BYTE> whole;
    const bool sameOrder = src.rowOrder == dst.rowOrder;
    if (!sameOrder) {
        try {
            whole.assign(static_cast<size_t>(srcBytes) * static_cast<size_t>(height), 0);
        } catch (const std::bad_alloc&) {
            return Outcome::Internal;
        }
        for (LONG i = 0; i < height; ++i) {
            const LONG row = stdfile::imageRowOf(src.rowOrder, i, height);
            if (row < 0)
                return Outcome::Internal;
            if (CorFflReadRows(&src, whole.data() + static_cast<size_t>(row) * srcBytes, 1) != 0) {
                tell(job.owner, withPath(kTextReadError, job.sourcePath));
                return Outcome::Failed;
            }
        }
    }

    const size_t pixels = static_cast<size_t>(width);
    BYTE* expanded = work.data();
    BYTE* reduced = work.data() + pixels * 3;
    const size_t rowRoom = std::min(static_cast<size_t>(srcBytes), static_cast<size_t>(dstBytes));
    const bool writeRead = plan.copy && srcBytes == dstBytes;
    for (LONG i0 = 0; i0 < height;) {
        const LONG n = std::min(blockRows, height - i0);
        if (sameOrder && CorFflReadRows(&src, srcBlock.data(), n) != 0) {
            tell(job.owner, withPath(kTextReadError, job.sourcePath));
            return Outcome::Failed;
        }
        for (LONG k = 0; k < n; ++k) {
            const LONG i = i0 + k;
            BYTE* row = srcBlock.data() + static_cast<size_t>(k) * srcBytes;
            if (!sameOrder) {
                const LONG wanted = stdfile::imageRowOf(dst.rowOrder, i, height);
                if (wanted < 0)
                    return Outcome::Internal;
                row = whole.data() + static_cast<size_t>(wanted) * srcBytes;
                if (writeRead)
                    std::memcpy(
                        srcBlock.data() + static_cast<size_t>(k) * srcBytes, row, static_cast<size_t>(srcBytes));
            }
            if (storedAsIntegers) {
                // 32-bit integer samples taken as floating point values.
                for (size_t x = 0; x < pixels; ++x) {
                    uint32_t v = 0;
                    std::memcpy(&v, row + 4 * x, 4);
                    const float f = static_cast<float>(v);
                    std::memcpy(row + 4 * x, &f, 4);
                }
                if (writeRead && !sameOrder)
                    std::memcpy(
                        srcBlock.data() + static_cast<size_t>(k) * srcBytes, row, static_cast<size_t>(srcBytes));
            }
            BYTE* out = dstBlock.data() + static_cast<size_t>(k) * dstBytes;
            if (plan.copy) {
                if (!writeRead)
                    std::memcpy(out, row, rowRoom);
            } else {
                const void* normal = row;
                size_t normalBytes = static_cast<size_t>(srcBytes);
                if (plan.expandPalette) {
                    CorCnvRowPaletteToRgb(expanded, row, sourcePalette, width);
                    normal = expanded;
                    normalBytes = pixels * 3;
                }
                const double* r = plan.usesRange ? range : nullptr;
                if (second) {
                    first(reduced, normal, width, r);
                    second(out, reduced, width, r);
                } else if (first) {
                    first(out, normal, width, r);
                } else {
                    std::memcpy(out, normal, std::min(normalBytes, static_cast<size_t>(dstBytes)));
                }
            }
            if ((i & 7) == 0 && job.progress && job.progress(PROGRESS_STEP, i & 0xFFFF, 0, 0) == 1)
                return Outcome::Cancelled;
        }
        if (CorFflWriteRows(&dst, writeRead ? srcBlock.data() : dstBlock.data(), n) != 0) {
            tell(job.owner, withPath(kTextWriteError, job.destPath));
            return Outcome::Failed;
        }
        i0 += n;
    }
    return Outcome::Done;
}

} // namespace

namespace {

// Converts one file.  `outcome` (when given) tells a file converted from
// one that failed after its message.  0 to go on with the next file, -1 to
// stop.
int convertFile(HWND owner, int sourceIndex, const std::string& sourcePath, int destIndex, const std::string& destPath,
    int compression, int cls, ProgressCallback progress, bool askBeforeReplacing, bool* converted)
{
    if (converted)
        *converted = false;
    const FileFormatEntry* from = formatEntry(sourceIndex);
    const FileFormatEntry* to = formatEntry(destIndex);
    if (cls == kBilevel || !from || !to || fileFormOf(cls).model < 0)
        return -1;
    if (askBeforeReplacing && fileExists(destPath) && !unattended(owner)
        && !askYes(owner, withPath(kTextReplace, destPath), MB_ICONQUESTION))
        return -1;
    FileJob job {owner, from, sourcePath, to, destPath, compression, cls, progress};
    switch (convertRows(job)) {
    case Outcome::Done:
        if (converted)
            *converted = true;
        return 0;
    case Outcome::Failed: // said so; the batch goes on
        return 0;
    case Outcome::Stop:
        return -1;
    case Outcome::Internal:
        return askYes(owner, withPath(kTextUnknownError, sourcePath), MB_ICONERROR) ? 0 : -1;
    case Outcome::Cancelled:
        return askYes(owner, kTextCancelled, MB_ICONQUESTION) ? 0 : -1;
    }
    return -1;
}

} // namespace

// ---- The batch conversion dialog ------------------------------------------

namespace {

constexpr int kDlgBatch = 627;
constexpr int kIdSourceFolder = 100; // static: the source folder
constexpr int kIdSourceList = 101;   // files and sub-folders
constexpr int kIdDestFolder = 102;   // static: the destination folder
constexpr int kIdDestList = 103;     // sub-folders
constexpr int kIdClassList = 106;
constexpr int kIdCompressionList = 107;
constexpr int kIdFormatList = 112;
constexpr int kIdDestDrive = 1060;
constexpr int kIdSourceDrive = 1061;
constexpr int kIdPrompt = 1063;

constexpr const char kSection[] = "Batch";
constexpr const char kKeySource[] = "SourcePath";
constexpr const char kKeyDest[] = "DestPath";
constexpr const char kKeyFormat[] = "DestFormat";
constexpr const char kKeyClass[] = "DestClass";
constexpr const char kKeyPrompt[] = "DestOverwritePrompt";
constexpr const char kKeyPlacement[] = "BatchWinPos";

// The class list's texts, by class code.
const char* classText(int cls)
{
    switch (cls) {
    case kGrey:
        return "Grey scale";
    case kPalette:
        return "Palette";
    case kRgb:
        return "Full colour";
    case kGrey12:
        return "12-bit grey scale";
    case kGrey16:
        return "16-bit grey scale";
    case kRgb36:
        return "36-bit full colour";
    case kRgb48:
        return "48-bit full colour";
    case kFloat:
        return "32-bit floating point";
    default:
        return "";
    }
}

const char* compressionText(int code)
{
    switch (code) {
    case 0:
        return "None";
    case 2:
        return "RLE";
    case 4:
        return "CCITT Group 3";
    case 5:
        return "CCITT Group 4";
    case 6:
        return "LZW";
    case 7:
        return "LZW with differencing";
    case 8:
        return "JPEG";
    default:
        return "";
    }
}

constexpr DWORD kListStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_SORT;
constexpr DWORD kComboStyle = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

const VtDlgItem kBatchItems[] = {
    {IDC_STATIC, "STATIC", "Source folder:", WS_VISIBLE, 0, 7, 6, 155, 9},
    {kIdSourceFolder, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 16, 155, 9},
    {kIdSourceList, "LISTBOX", "", kListStyle | LBS_MULTICOLUMN | LBS_EXTENDEDSEL | WS_HSCROLL, 0, 7, 28, 155, 112},
    {IDC_STATIC, "STATIC", "Drive:", WS_VISIBLE, 0, 7, 146, 52, 9},
    {kIdSourceDrive, "COMBOBOX", "", kComboStyle, 0, 62, 144, 100, 80},
    {IDC_STATIC, "STATIC", "Destination folder:", WS_VISIBLE, 0, 172, 6, 155, 9},
    {kIdDestFolder, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 172, 16, 155, 9},
    {kIdDestList, "LISTBOX", "", kListStyle | WS_VSCROLL, 0, 172, 28, 155, 112},
    {IDC_STATIC, "STATIC", "Drive:", WS_VISIBLE, 0, 172, 146, 30, 9},
    {kIdDestDrive, "COMBOBOX", "", kComboStyle, 0, 205, 144, 122, 80},
    {IDC_STATIC, "STATIC", "Format:", WS_VISIBLE, 0, 7, 167, 52, 9},
    {kIdFormatList, "COMBOBOX", "", kComboStyle, 0, 62, 165, 100, 120},
    {IDC_STATIC, "STATIC", "Class:", WS_VISIBLE, 0, 172, 167, 30, 9},
    {kIdClassList, "COMBOBOX", "", kComboStyle, 0, 205, 165, 122, 100},
    {IDC_STATIC, "STATIC", "Compression:", WS_VISIBLE, 0, 7, 185, 54, 9},
    {kIdCompressionList, "COMBOBOX", "", kComboStyle, 0, 62, 183, 100, 100},
    {kIdPrompt, "BUTTON", "Ask before replacing files", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 172, 185, 155,
        10},
    {IDOK, "BUTTON", "Convert", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 216, 206, 52, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 275, 206, 52, 14},
};
const VtDlgTemplate kBatchTemplate
    = {nullptr, kDlgBatch, "Batch Conversion", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 334, 228,
        kBatchItems, static_cast<int>(std::size(kBatchItems)), "MS Sans Serif", 8};

// What the dialog keeps while the library is loaded.
struct BatchState {
    HWND mainWindow = nullptr;
    ProgressCallback progress = nullptr;
    bool running = false;
    std::string defaultFolder;
    std::string sourceFolder; // ending in '/'
    std::string destFolder;   // ending in '/'
    int formatPosition = 0;
    int cls = kGrey;
    bool prompt = true;
    std::vector<int> formatMap;      // registry row of each format position
    std::vector<int> classWords;     // option word of each class position
    std::vector<int> compressionMap; // compression code of each position
    int compression = 0;
    WNDPROC destListProc = nullptr; // list 103's own procedure
};
BatchState g_batch;

std::string withSlash(std::string folder)
{
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string withoutSlash(const std::string& folder)
{
    return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

bool isFolder(const std::string& path)
{
    struct stat st { };
    return ::stat(withoutSlash(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder a folder entry names ("[..]" the parent, "[-x-]" a drive,
// "[name]" a sub-folder); empty when it cannot be reached.
std::string openFolderEntry(const std::string& folder, const std::string& entry)
{
    const std::string name = entry.substr(1, entry.size() - 2);
    if (name == "..") {
        const std::string bare = withoutSlash(folder);
        const size_t slash = bare.find_last_of('/');
        return slash == std::string::npos ? folder : bare.substr(0, slash + 1);
    }
    if (name.size() >= 2 && name.front() == '-' && name.back() == '-') {
        // A drive: its current folder.  Here there is one file tree, so a
        // drive is its root.
        const std::string root = name.substr(1, name.size() - 2);
        const std::string place = root == "/" ? std::string("/") : withSlash(root + ":");
        return isFolder(place) ? place : std::string();
    }
    return folder + name + "/";
}

bool isFolderEntry(const std::string& text)
{
    return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

std::string listText(HWND dialog, int id, int index)
{
    const LRESULT length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::vector<int> chosenEntries(HWND dialog)
{
    const LRESULT count = SendDlgItemMessage(dialog, kIdSourceList, LB_GETSELCOUNT, 0, 0);
    std::vector<int> items(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0)
        SendDlgItemMessage(
            dialog, kIdSourceList, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items.data()));
    std::sort(items.begin(), items.end());
    return items;
}

void fillDrives(HWND dialog, int comboId, const std::string& folder)
{
    char spec[MAX_PATH] = "*";
    DlgDirListComboBox(dialog, spec, comboId, 0, DDL_DRIVES | DDL_EXCLUSIVE);
    HWND combo = GetDlgItem(dialog, comboId);
    if (SendMessage(combo, CB_GETCOUNT, 0, 0) <= 0)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[-/-]"));
    AdjustComboBoxSize(combo);
    // The drive of the folder: its letter, or the root.
    const std::string prefix = folder.size() >= 2 && folder[1] == ':'
        ? std::string("[-") + static_cast<char>(std::tolower(static_cast<unsigned char>(folder[0])))
        : std::string("[-/");
    const LRESULT at
        = SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix.c_str()));
    SendMessage(combo, CB_SETCURSEL, at >= 0 ? static_cast<WPARAM>(at) : 0, 0);
}

// Sub-folders, then the files of every readable format offered.
void listSourceFolder(HWND dialog, bool withDrives)
{
    HWND list = GetDlgItem(dialog, kIdSourceList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const std::string folders = g_batch.sourceFolder + "*";
    SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(folders.c_str()));
    std::vector<std::string> done;
    for (int i = 0; i < stdfile::formatCount(); ++i) {
        const FileFormatEntry* e = stdfile::formatEntry(i);
        if (!e || (e->Options[6] & 0x2) || (e->HandlerFlags & FF_NO_BATCH) || !e->Pattern[0])
            continue;
        std::string pattern = e->Pattern;
        for (char& c : pattern)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::find(done.begin(), done.end(), pattern) != done.end())
            continue;
        done.push_back(pattern);
        const std::string spec = g_batch.sourceFolder + e->Pattern;
        SendMessage(list, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(spec.c_str()));
    }
    SendMessage(list, LB_SETCOLUMNWIDTH, 150, 0);
    SetDlgItemText(dialog, kIdSourceFolder, withoutSlash(g_batch.sourceFolder).c_str());
    if (withDrives)
        fillDrives(dialog, kIdSourceDrive, g_batch.sourceFolder);
}

void listDestFolder(HWND dialog, bool withDrives)
{
    HWND list = GetDlgItem(dialog, kIdDestList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const std::string folders = g_batch.destFolder + "*";
    SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(folders.c_str()));
    SetDlgItemText(dialog, kIdDestFolder, withoutSlash(g_batch.destFolder).c_str());
    if (withDrives)
        fillDrives(dialog, kIdDestDrive, g_batch.destFolder);
}

void updateConvertButton(HWND dialog)
{
    bool file = false;
    for (int item : chosenEntries(dialog))
        file = file || !isFolderEntry(listText(dialog, kIdSourceList, item));
    EnableWindow(GetDlgItem(dialog, IDOK), file);
}

// The folder a list's folder entry names, entered from `folder`; false,
// with a beep, when it cannot be opened.
bool enterFolderEntry(std::string& folder, const std::string& entry)
{
    const std::string next = openFolderEntry(folder, entry);
    if (next.empty() || !isFolder(next)) {
        MessageBeep(0);
        return false;
    }
    folder = withSlash(next);
    return true;
}

void openSourceEntry(HWND dialog)
{
    bool fileBefore = false;
    for (int item : chosenEntries(dialog)) {
        const std::string text = listText(dialog, kIdSourceList, item);
        if (!isFolderEntry(text)) {
            fileBefore = true;
            continue;
        }
        if (!enterFolderEntry(g_batch.sourceFolder, text))
            return;
        listSourceFolder(dialog, false);
        EnableWindow(GetDlgItem(dialog, IDOK), fileBefore);
        return;
    }
}

void openDestEntry(HWND dialog)
{
    const LRESULT item = SendDlgItemMessage(dialog, kIdDestList, LB_GETCURSEL, 0, 0);
    if (item < 0)
        return;
    const std::string text = listText(dialog, kIdDestList, static_cast<int>(item));
    if (isFolderEntry(text) && enterFolderEntry(g_batch.destFolder, text))
        listDestFolder(dialog, false);
}

void changeDrive(HWND dialog, int comboId, std::string& folder, bool source)
{
    HWND combo = GetDlgItem(dialog, comboId);
    const LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
    char text[MAX_PATH] = {};
    if (at < 0 || SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text)) < 0)
        return;
    const std::string next = isFolderEntry(text) ? openFolderEntry(folder, text) : std::string();
    if (next.empty()) {
        MessageBeep(0);
        return;
    }
    folder = withSlash(next);
    if (source)
        listSourceFolder(dialog, false);
    else
        listDestFolder(dialog, false);
}

const FileFormatEntry* chosenFormat()
{
    if (g_batch.formatPosition < 0 || g_batch.formatPosition >= static_cast<int>(g_batch.formatMap.size()))
        return nullptr;
    return stdfile::formatEntry(g_batch.formatMap[static_cast<size_t>(g_batch.formatPosition)]);
}

void fitList(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    const bool any = SendMessage(list, CB_GETCOUNT, 0, 0) > 0;
    EnableWindow(list, any);
    if (any)
        AdjustComboBoxSize(list);
}

void fillCompressionList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kIdCompressionList);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    g_batch.compressionMap.clear();
    const FileFormatEntry* e = chosenFormat();
    const LRESULT at = SendDlgItemMessage(dialog, kIdClassList, CB_GETCURSEL, 0, 0);
    if (e && at >= 0 && at < static_cast<LRESULT>(g_batch.classWords.size())) {
        g_batch.compressionMap
            = offeredCompressions(e->Options, g_batch.classWords[static_cast<size_t>(at)], g_batch.cls);
        for (int code : g_batch.compressionMap)
            SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(compressionText(code)));
    }
    SendMessage(list, CB_SETCURSEL, 0, 0);
    g_batch.compression = g_batch.compressionMap.empty() ? 0 : g_batch.compressionMap.front();
    fitList(dialog, kIdCompressionList);
}

void fillClassList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kIdClassList);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    g_batch.classWords.clear();
    int chosen = -1;
    if (const FileFormatEntry* e = chosenFormat()) {
        for (const OfferedClass& c : offeredClasses(e->Options)) {
            const LRESULT at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(classText(c.cls)));
            SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), c.cls);
            g_batch.classWords.push_back(c.word);
            if (c.cls == g_batch.cls)
                chosen = static_cast<int>(at);
        }
    }
    if (chosen < 0 && !g_batch.classWords.empty()) {
        chosen = 0;
        g_batch.cls = static_cast<int>(SendMessage(list, CB_GETITEMDATA, 0, 0));
    }
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    fillCompressionList(dialog);
    fitList(dialog, kIdClassList);
}

// ---- Settings

SettingHandle* openSettings(REGSAM access)
{
    return g_batch.mainWindow ? OpenSetting(g_batch.mainWindow, 1, access) : nullptr;
}

void readBatchSettings()
{
    SettingHandle* s = openSettings(KEY_READ);
    char text[MAX_PATH + 1] = {};
    GetSettingString(kSection, kKeySource, g_batch.defaultFolder.c_str(), text, sizeof text, s);
    g_batch.sourceFolder = text;
    GetSettingString(kSection, kKeyDest, g_batch.defaultFolder.c_str(), text, sizeof text, s);
    g_batch.destFolder = text;
    g_batch.formatPosition = static_cast<int>(GetSettingInt(kSection, kKeyFormat, 0, s));
    g_batch.cls = static_cast<int>(GetSettingInt(kSection, kKeyClass, kGrey, s));
    g_batch.prompt = GetSettingInt(kSection, kKeyPrompt, 1, s) != 0;
    if (s)
        CloseSetting(s);
}

void saveBatchSettings()
{
    SettingHandle* s = openSettings(KEY_ALL_ACCESS);
    SetSettingString(kSection, kKeySource, g_batch.sourceFolder.c_str(), s);
    SetSettingString(kSection, kKeyDest, g_batch.destFolder.c_str(), s);
    SetSettingInt(kSection, kKeyFormat, g_batch.formatPosition, s);
    SetSettingInt(kSection, kKeyClass, g_batch.cls, s);
    SetSettingInt(kSection, kKeyPrompt, g_batch.prompt ? 1 : 0, s);
    if (s)
        CloseSetting(s);
}

// A remembered folder that is no longer there becomes the default one.
std::string usableFolder(const std::string& folder)
{
    std::string f = folder;
    std::replace(f.begin(), f.end(), '\\', '/');
    return isFolder(f) ? withSlash(f) : withSlash(g_batch.defaultFolder);
}

LRESULT CALLBACK dlgColorBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            SendMessage(
                GetParent(window), WM_COMMAND, MAKEWPARAM(kIdDestList, LBN_DBLCLK), reinterpret_cast<LPARAM>(window));
            return 0;
        }
        if (wParam == VK_TAB) {
            PostMessage(GetParent(window), WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return g_batch.destListProc ? CallWindowProc(g_batch.destListProc, window, message, wParam, lParam)
                                : DefWindowProc(window, message, wParam, lParam);
}

void initBatchDialog(HWND dialog)
{
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    readBatchSettings();
    g_batch.sourceFolder = usableFolder(g_batch.sourceFolder);
    g_batch.destFolder = usableFolder(g_batch.destFolder);
    listSourceFolder(dialog, true);
    listDestFolder(dialog, true);
    HWND formats = GetDlgItem(dialog, kIdFormatList);
    g_batch.formatMap.clear();
    for (int i = 0; i < stdfile::formatCount(); ++i) {
        const FileFormatEntry* e = stdfile::formatEntry(i);
        if (!e || (e->Options[6] & 0x1) || (e->HandlerFlags & FF_NO_BATCH) || !e->Module[0])
            continue;
        SendMessage(formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->DisplayName));
        g_batch.formatMap.push_back(i);
    }
    AdjustComboBoxSize(formats);
    if (g_batch.formatPosition < 0 || g_batch.formatPosition >= static_cast<int>(g_batch.formatMap.size()))
        g_batch.formatPosition = 0;
    SendMessage(formats, CB_SETCURSEL, static_cast<WPARAM>(g_batch.formatPosition), 0);
    fillClassList(dialog);
    CheckDlgButton(dialog, kIdPrompt, g_batch.prompt ? BST_CHECKED : BST_UNCHECKED);
    CenterDlgBox(dialog, GetParent(dialog));
    RestoreWindowPlacement(dialog, g_batch.mainWindow, kSection, kKeyPlacement);
    HWND destList = GetDlgItem(dialog, kIdDestList);
    g_batch.destListProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtr(destList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&dlgColorBar)));
}

void enableDialog(HWND dialog, bool on)
{
    for (const VtDlgItem& item : kBatchItems)
        if (item.id != IDC_STATIC)
            EnableWindow(GetDlgItem(dialog, item.id), on);
    if (on) {
        fitList(dialog, kIdClassList);
        fitList(dialog, kIdCompressionList);
        updateConvertButton(dialog);
    }
}

// Converts the files chosen in the dialog: 0 when every file was handled,
// else the first non-zero result of a file, -1 for a refused start.
int batchConvertFiles(HWND dialog, ProgressCallback progress)
{
    const HWND owner = GetParent(dialog) ? GetParent(dialog) : dialog;
    std::string a = g_batch.sourceFolder, b = g_batch.destFolder;
    for (std::string* s : {&a, &b})
        for (char& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (a == b) {
        tell(owner, kTextSameFolders);
        return -1;
    }
    const FileFormatEntry* dest = chosenFormat();
    if (!dest)
        return -1;
    const int destIndex = g_batch.formatMap[static_cast<size_t>(g_batch.formatPosition)];
    const std::string destExt = extensionOf(*dest);
    g_batch.prompt = IsDlgButtonChecked(dialog, kIdPrompt) == BST_CHECKED;
    for (int item : chosenEntries(dialog)) {
        const std::string name = listText(dialog, kIdSourceList, item);
        if (name.empty() || isFolderEntry(name))
            continue;
        const std::string source = g_batch.sourceFolder + name;
        const int sourceIndex = formatIndexFromFile(source.c_str(), nullptr);
        if (sourceIndex < 0) {
            tell(owner, withPath(kTextCannotOpenSource, source));
            return -1;
        }
        const std::string target = g_batch.destFolder + destinationName(name, dest->Pattern);
        bool converted = false;
        const int rc = convertFile(owner, sourceIndex, source, destIndex, target, g_batch.compression, g_batch.cls,
            progress, g_batch.prompt, &converted);
        if (rc != 0)
            return rc;
        if (converted)
            recordStatement(g_batch.mainWindow,
                convertStatement(
                    target, destExt, source, extensionOf(*formatEntry(sourceIndex)), g_batch.compression, g_batch.cls));
    }
    return 0;
}

INT_PTR CALLBACK batchDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        initBatchDialog(dialog);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            enableDialog(dialog, false);
            if (batchConvertFiles(dialog, g_batch.progress) != 0) {
                enableDialog(dialog, true);
                return TRUE;
            }
            saveBatchSettings();
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            g_batch.prompt = IsDlgButtonChecked(dialog, kIdPrompt) == BST_CHECKED;
            saveBatchSettings();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kIdSourceList:
            if (code == LBN_SELCHANGE)
                updateConvertButton(dialog);
            else if (code == LBN_DBLCLK)
                openSourceEntry(dialog);
            return TRUE;
        case kIdDestList:
            if (code == LBN_DBLCLK)
                openDestEntry(dialog);
            return TRUE;
        case kIdSourceDrive:
            if (code == CBN_SELCHANGE)
                changeDrive(dialog, kIdSourceDrive, g_batch.sourceFolder, true);
            return TRUE;
        case kIdDestDrive:
            if (code == CBN_SELCHANGE)
                changeDrive(dialog, kIdDestDrive, g_batch.destFolder, false);
            return TRUE;
        case kIdFormatList:
            if (code == CBN_SELCHANGE) {
                g_batch.formatPosition
                    = static_cast<int>(SendDlgItemMessage(dialog, kIdFormatList, CB_GETCURSEL, 0, 0));
                fillClassList(dialog);
            }
            return TRUE;
        case kIdClassList:
            if (code == CBN_SELCHANGE) {
                const LRESULT at = SendDlgItemMessage(dialog, kIdClassList, CB_GETCURSEL, 0, 0);
                if (at >= 0)
                    g_batch.cls = static_cast<int>(SendDlgItemMessage(dialog, kIdClassList, CB_GETITEMDATA, at, 0));
                fillCompressionList(dialog);
            }
            return TRUE;
        case kIdCompressionList:
            if (code == CBN_SELCHANGE) {
                const LRESULT at = SendDlgItemMessage(dialog, kIdCompressionList, CB_GETCURSEL, 0, 0);
                if (at >= 0 && at < static_cast<LRESULT>(g_batch.compressionMap.size()))
                    g_batch.compression = g_batch.compressionMap[static_cast<size_t>(at)];
            }
            return TRUE;
        case kIdPrompt:
            g_batch.prompt = IsDlgButtonChecked(dialog, kIdPrompt) == BST_CHECKED;
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        SaveWindowPlacement(dialog, g_batch.mainWindow, kSection, kKeyPlacement);
        if (g_batch.destListProc)
            SetWindowLongPtr(
                GetDlgItem(dialog, kIdDestList), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_batch.destListProc));
        g_batch.destListProc = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

namespace stdfile {

int runConvertFileCommand(HWND mainWindow, const void* args, ProgressCallback progress)
{
    // The main program's argument block: a count, two reserved bytes, then
    // pointer-sized values; texts are addresses.
    struct Block {
        SHORT argCount;
        WORD reserved;
        LONG_PTR values[20];
    };
    const auto* block = static_cast<const Block*>(args);
    const HWND window = libraryWindow(mainWindow);
    const auto text = [&](int i) -> const char* {
        return block && i < block->argCount ? reinterpret_cast<const char*>(block->values[i]) : nullptr;
    };
    const auto number
        = [&](int i) { return block && i < block->argCount ? static_cast<int>(block->values[i] & 0xFFFF) : 0; };
    if (!block || block->argCount < 6 || !text(0) || !text(1) || !text(2) || !text(3)) {
        showError(window, "VtWsConvertFile: the destination, its format, the source and its format are needed.");
        return STDFILE_MACRO_BAD_ARGUMENT;
    }
    const int cls = static_cast<SHORT>(number(5));
    const int destIndex = formatIndexFromExt(text(1));
    const int sourceIndex = formatIndexFromExt(text(3));
    if (cls == 0 || fileFormOf(cls).model < 0) {
        showError(window, "VtWsConvertFile: the image class " + std::to_string(cls) + " cannot be a destination.");
        return STDFILE_MACRO_BAD_ARGUMENT;
    }
    if (destIndex < 0 || sourceIndex < 0) {
        showError(
            window, std::string("VtWsConvertFile: unknown file format ") + (destIndex < 0 ? text(1) : text(3)) + ".");
        return STDFILE_MACRO_BAD_ARGUMENT;
    }
    const FileFormatEntry* dest = formatEntry(destIndex);
    if (!dest->Module[0] || (dest->Options[6] & 0x1)) {
        showError(window, std::string("VtWsConvertFile: files of the type ") + text(1) + " cannot be written here.");
        return STDFILE_MACRO_BAD_ARGUMENT;
    }
    bool converted = false;
    const int rc = convertFile(window, sourceIndex, text(2), destIndex, text(0), static_cast<SHORT>(number(4)), cls,
        progress, false, &converted);
    return rc == 0 && converted ? 0 : STDFILE_MACRO_BAD_ARGUMENT;
}

} // namespace stdfile

VT_EXPORT int WINAPI InterfaceFunction(HINSTANCE, HWND mainWindow, UINT, LPARAM, LPARAM, int, ProgressCallback progress)
try {
    if (g_batch.running)
        return -1;
    struct Running {
        Running() { g_batch.running = true; }
        ~Running() { g_batch.running = false; }
    } running;
    g_batch.mainWindow = mainWindow ? mainWindow : StdFileMainWindow();
    g_batch.progress = progress;
    char folder[REQ_TEXT_BUFFER_SIZE] = {};
    if (g_batch.mainWindow)
        SendMessage(g_batch.mainWindow, MSG_APP_REQUEST, REQ_GET_PROGRAM_PATH, reinterpret_cast<LPARAM>(folder));
    g_batch.defaultFolder = withSlash(withSlash(folder) + "Images");
    if (!isFolder(g_batch.defaultFolder))
        g_batch.defaultFolder = withSlash(folder);
    // F1 while the dialog is up opens its help topic.
    constexpr LPARAM kHelpContext = 50;
    if (g_batch.mainWindow)
        SendMessage(g_batch.mainWindow, MSG_APP_REQUEST, REQ_SET_BUSY_CODE, kHelpContext);
    const HINSTANCE self = vtsysModuleFromAddress(reinterpret_cast<const void*>(&batchDlgProc));
    DialogBoxIndirectParam(self, &kBatchTemplate, g_batch.mainWindow, &batchDlgProc, 0);
    return -1;
}
VT_EXPORT_GUARD(-1)
