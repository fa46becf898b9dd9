// The conversion engine.  The user-range converters map every sample
// through one table of 65536 entries filled once per call; everything else
// is the conversion library's, frame by frame where the library cannot
// take the frames at once.
#include "engine.h"

#include "corcnv.h"
#include "corimg_unfilled.h"
#include "opxaoi.h"
#include "opxhst.h"
#include "vtutil/imageprops.h"
#include "vtutil/sharedmem.h"

#include "vtimg/threadpool.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace conv {

// One function-local static serves the whole program, and callers get a reference. What a macro
// command or a dialog writes here is therefore what the next reader finds.
RememberedRanges& Remembered()
{
    static RememberedRanges ranges;
    return ranges;
}

// Shared counters for made, freed, opened and closed handles, with countdowns that make a chosen
// call fail.
TestHook& Hook()
{
    static TestHook hook;
    return hook;
}

CORIMG CreateImage(int width, int height, int frames, int type)
{
    TestHook& h = Hook();
    // A negative countdown is off. Set to 2, it lets two calls pass (2, 1), fails the third at 0
    // and ends at -1, off again. CreateUnfilledImage and Adopt use up the same countdown.
    if (h.failCreate >= 0 && h.failCreate-- == 0)
        return kNoMemory;
    const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
    if (image >= 0)
        ++h.created;
    return image;
}

// For callers that write every sample themselves or free the image; until then the contents must
// not be relied on.
CORIMG CreateUnfilledImage(int width, int height, int frames, int type)
{
    TestHook& h = Hook();
    if (h.failCreate >= 0 && h.failCreate-- == 0)
        return kNoMemory;
    const CORIMG image = CorImgCreateUnfilled(width, height, frames, type);
    if (image >= 0)
        ++h.created;
    return image;
}

// Takes over an image the conversion library has made, so that it is counted like one from
// CreateImage. An error code passes through unchanged and does not use up the countdown.
CORIMG Adopt(CORIMG image)
{
    TestHook& h = Hook();
    if (image < 0)
        return image;
    // The image already exists at this point, so a forced failure has to free it. It goes straight
    // to CorImgFree because it was not counted as created and must not be counted as freed.
    if (h.failCreate >= 0 && h.failCreate-- == 0) {
        CorImgFree(image);
        return kNoMemory;
    }
    ++h.created;
    return image;
}

// Accepts an error code in place of a handle and ignores it, so cleanup paths need no test of
// their own.
void FreeImage(CORIMG image)
{
    if (image < 0)
        return;
    CorImgFree(image);
    ++Hook().freed;
}

// `clipped` chooses between the area library's open call and the core's. Areas from either one are
// closed through CloseArea, which also keeps the opened and closed counts in step.
CORAREA OpenFrameArea(CORIMG image, int access, const RECT* rect, int frame, bool clipped)
{
    TestHook& h = Hook();
    if (h.failOpen >= 0 && h.failOpen-- == 0)
        return nullptr;
    const CORAREA area
        = clipped ? OpxAoiOpenFrameArea(image, access, rect, frame) : CorImgOpenFrameArea(image, access, rect, frame);
    if (area)
        ++h.opened;
    return area;
}

void CloseArea(CORAREA area)
{
    if (!area)
        return;
    OpxAoiCloseArea(area);
    ++Hook().closed;
}

namespace {

// A failed query answers -1; framesOf relies on this and raises it to one frame.
LONG control(CORIMG image, int code)
{
    LONG value = 0;
    return CorImgControl(image, code, 0, 0, &value) == 0 ? value : -1;
}

// A failed query answers -1, which callers then treat as a type they do not support.
LONG areaType(CORAREA area)
{
    LONG type = -1;
    return CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) == 0 ? type : -1;
}

// The frames a conversion covers: the frame range when it is on, else the
// current frame alone.
struct FrameRun {
    int first;
    int count;
    bool range;
};

// The result lies inside the image and covers at least one frame. With 10 frames, a range of first
// 8 and count 5 becomes first 8 and count 2; a first of 12 becomes 9 with count 1.
FrameRun framesOf(CORIMG image)
{
    const LONG frames = std::max<LONG>(1, control(image, COR_CTL_FRAME_COUNT));
    COR_FRAME_RANGE r {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &r) == 0 && r.on && r.count > 0) {
        const int first = static_cast<int>(std::clamp<LONG>(r.first, 0, frames - 1));
        const int count = static_cast<int>(std::clamp<LONG>(r.count, 1, frames - first));
        return {first, count, true};
    }
    return {std::clamp(GetCurrentFrame(image), 0, static_cast<int>(frames - 1)), 1, false};
}

// Makes the range cover the new image from frame 0, so that a later conversion of it takes all the
// frames and not just the current one.
void switchRangeOn(CORIMG image, int count)
{
    COR_FRAME_RANGE r {0, count, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &r);
}

int sourceMaximum(int type)
{
    return type == IMC_GRAY12 || type == IMC_RGB36 ? 4095 : 65535;
}

// The row of one frame through the table: samples limited to the source's
// maximum first (a 12-bit image may hold more than 12 bits).
template<typename Out> void mapRow(Out* dst, const WORD* src, int samples, const Out* table, WORD maximum)
{
    // The limit keeps the lookup within the source's depth: a sample of 5000 in a 12-bit image
    // reads entry 4095. No WORD can index past the 65536 entries.
    for (int i = 0; i < samples; ++i)
        dst[i] = table[std::min(src[i], maximum)];
}

// Rows asked of the progress callback ahead of one shared run: enough work
// for the threads, few enough that a cancel answers soon.
constexpr int kChunkRows = 512;

// The rows of one frame through the table: straight between the core's
// row memory where both areas give it, over the image libraries' threads,
// else row by row through copies.  The progress callback is asked on the
// calling thread ahead of each chunk of rows.
template<typename Out>
int convertRows(
    CORAREA from, CORAREA to, int height, int samples, WORD maximum, const Out* table, ProgressCallback progress)
{
    // All row pointers are collected before any work starts, so the threads only read these
    // vectors. A single row without a pointer in either area sends the whole frame down the
    // copying path.
    std::vector<const WORD*> in(static_cast<size_t>(height));
    std::vector<Out*> out(static_cast<size_t>(height));
    bool direct = true;
    for (int y = 0; y < height && direct; ++y) {
        in[static_cast<size_t>(y)] = static_cast<const WORD*>(CorImgGetRowPtr(from, y));
        out[static_cast<size_t>(y)] = static_cast<Out*>(CorImgGetRowPtr(to, y));
        direct = in[static_cast<size_t>(y)] && out[static_cast<size_t>(y)];
    }
    if (!direct) {
        std::vector<WORD> inRow(static_cast<size_t>(samples));
        std::vector<Out> outRow(static_cast<size_t>(samples));
        for (int y = 0; y < height; ++y) {
            // Asked at rows 0, 10, 20 and so on; an answer other than 0 cancels.
            if (progress && y % 10 == 0 && progress(PROGRESS_STEP, y, 0, 0) != 0)
                return kCancelled;
            if (CorImgReadRow(from, y, inRow.data(), 0) != 0)
                return kNoMemory;
            mapRow(outRow.data(), inRow.data(), samples, table, maximum);
            if (CorImgWriteRow(to, y, outRow.data(), 0) != 0)
                return kNoMemory;
        }
        return 0;
    }
    const int band = vtimg::bandRows(height, static_cast<int64_t>(samples) * 3);
    // Without a callback there is nothing to ask between chunks, so the frame is one run. With
    // one, 1200 rows run as 512, 512 and 176.
    const int chunk = progress ? kChunkRows : height;
    for (int y0 = 0; y0 < height; y0 += chunk) {
        if (progress && progress(PROGRESS_STEP, y0, 0, 0) != 0)
            return kCancelled;
        const int rows = std::min(chunk, height - y0);
        // Band limits count from the start of the chunk, hence y0 is added. Each row is written by
        // one band and the table is only read, so no locking is needed.
        vtimg::forEachBand(rows, std::min(band, rows), [&](int, int b0, int b1) {
            for (int y = y0 + b0; y < y0 + b1; ++y)
                mapRow(out[static_cast<size_t>(y)], in[static_cast<size_t>(y)], samples, table, maximum);
        });
    }
    return 0;
}

template<typename Out>
int convertFrames(CORIMG source, CORIMG target, const FrameRun& run, const RECT& rect, int channels, WORD maximum,
    const std::vector<Out>& table, ProgressCallback progress)
{
    // The rectangle includes its right and bottom edges: left 0 and right 99 make 100 columns.
    const int width = rect.right - rect.left + 1;
    const int height = rect.bottom - rect.top + 1;
    // Colour samples lie side by side in the row, so one table serves all channels and a row is
    // simply three times as long.
    const int samples = width * channels;
    for (int f = 0; f < run.count; ++f) {
        // Source frames count from the start of the run, target frames from 0. The target is
        // opened without a rectangle because it was created at exactly the size of the source
        // rectangle.
        AreaGuard from(OpenFrameArea(source, COR_ACCESS_READ, &rect, run.first + f, false));
        AreaGuard to(OpenFrameArea(target, COR_ACCESS_READWRITE, nullptr, f, false));
        if (!from.get() || !to.get())
            return kNoMemory;
        // Rows are reported only when there is a single frame. With several, the step after each
        // frame is reported instead, matching the PROGRESS_RANGE that ConvertUserRange announced.
        if (const int rc = convertRows(
                from.get(), to.get(), height, samples, maximum, table.data(), run.count == 1 ? progress : nullptr);
            rc != 0)
            return rc;
        KsCopyFrameProperties(target, f, source, run.first + f);
        if (run.count > 1 && progress && progress(PROGRESS_STEP, f + 1, 0, 0) != 0)
            return kCancelled;
    }
    return 0;
}

// Precondition: input[0] is less than input[1], since their difference is the divisor;
// ConvertUserRange checks it. False means there is no table, which the caller turns into
// kNoMemory.
template<typename Out> bool fillTable(std::vector<Out>& table, const WORD* input, const WORD* output)
{
    if (Hook().failTable)
        return false;
    try {
        table.resize(65536);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const long inLow = input[0], inHigh = input[1], outLow = output[0], outHigh = output[1];
    for (long v = 0; v < 65536; ++v) {
        // Values outside the input range take the nearest end's output, and the division drops the
        // fraction. With input 100-1100 and output 0-255, 600 gives 500 * 255 / 1000 = 127, 50
        // gives 0 and 2000 gives 255. The largest product, 65535 * 4095, still fits a 32-bit long.
        long o = outLow + (std::clamp(v, inLow, inHigh) - inLow) * (outHigh - outLow) / (inHigh - inLow);
        table[static_cast<size_t>(v)] = static_cast<Out>(o);
    }
    return true;
}

struct UserKind {
    // The accepted source types; a target with only one source repeats it so that the check can
    // compare both entries.
    int sources[2];
    int target;
    int channels;
    // Besides bounding the output range, this selects the table's element type: 255 means BYTE
    // samples, anything else WORD.
    int outMaximum;
    bool codeOnFailure; // the colour converters answer the code itself
};

UserKind kindOf(UserTarget t)
{
    switch (t) {
    case UserTarget::Gray8:
        return {{IMC_GRAY12, IMC_GRAY16}, IMC_GRAY, 1, 255, false};
    case UserTarget::Rgb24:
        return {{IMC_RGB36, IMC_RGB48}, IMC_RGB, 3, 255, true};
    case UserTarget::Gray12:
        return {{IMC_GRAY16, IMC_GRAY16}, IMC_GRAY12, 1, 4095, false};
    case UserTarget::Rgb36:
        return {{IMC_RGB48, IMC_RGB48}, IMC_RGB36, 3, 4095, true};
    }
    return {{-1, -1}, -1, 1, 0, false};
}

// The palette of a pseudo-colour table held as a pointer tag (image or
// frame); false when there is none.
bool paletteOfTag(CORIMG image, int frame, BYTE* palette)
{
    // A negative `frame` asks for the table of the image as a whole. A failed query and a null
    // pointer both count as having no table.
    const BYTE* table = nullptr;
    const int got = frame < 0 ? CorImgGetData(image, COR_TAG_LUT_PTR, &table)
                              : CorImgGetFrameData(image, COR_TAG_LUT_PTR, frame, &table);
    if (got != 0 || !table)
        return false;
    return CorCnvPaletteFromTable(palette, table, 256) == 0;
}

// Fills all 768 bytes. Entry 128 becomes 128, 128, 128, so the order of the colour components does
// not matter.
void greyRamp(BYTE* palette)
{
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<BYTE>(i);
}

// One frame's area through a palette image that carries the pseudo-colour
// palette, so that the target sees the colours the table gives.
CORIMG throughPalette(CORAREA area, int code, const BYTE* palette, const ProgressRecord* record)
{
    // No progress record is passed here, so only the second conversion reports.
    ImageGuard indexed(Adopt(CorCnvToType(area, IMC_PALETTE, nullptr)));
    if (indexed.get() < 0)
        return indexed.get();
    // The palette has to be in place before the second conversion reads the image, or the target
    // would get the colours of the first conversion instead of the table's.
    CorImgControl(indexed.get(), COR_CTL_SET_PALETTE, 0, 0, const_cast<BYTE*>(palette));
    AreaGuard read(OpenFrameArea(indexed.get(), COR_ACCESS_READ, nullptr, 0, false));
    if (!read.get())
        return kNoMemory;
    return Adopt(CorCnvToType(read.get(), code, const_cast<ProgressRecord*>(record)));
}

// Completes an automatic input range and checks both halves: false gives
// -7 to the command.
bool completeRange(CORAREA area, int sourceType, int outputType, ConversionRange& range)
{
    // An input high of 0 marks an automatic range, with input low holding a percentage: 5 cuts
    // 0.05 of the samples at each end. The limits found are written back for the caller to use.
    // ImageRange handles grey types only, so an automatic range on a colour source ends in false.
    if (range.inHigh == 0) {
        const float fraction = static_cast<float>(range.inLow) / 100.0f;
        WORD low = 0, high = 0;
        if (ImageRange(area, fraction, fraction, &low, &high) != 1)
            return false;
        range.inLow = low;
        range.inHigh = high;
    }
    return IsRangeValid(sourceType, range.inLow, range.inHigh) && IsRangeValid(outputType, range.outLow, range.outHigh);
}

CORIMG userRange(UserTarget t, CORAREA area, ConversionRange& range)
{
    const WORD in[2] = {range.inLow, range.inHigh};
    const WORD out[2] = {range.outLow, range.outHigh};
    return ConvertUserRange(t, area, in, out, nullptr);
}

} // namespace

// Checks the area, the type and then the ranges before anything is allocated. The caller owns the
// returned image; a negative value is an error code.
CORIMG ConvertUserRange(UserTarget t, CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    const UserKind kind = kindOf(t);
    const CORIMG source = area ? CorImgAreaImage(area) : -1;
    if (source < 0)
        return kBadArea;
    const LONG type = areaType(area);
    if (type != kind.sources[0] && type != kind.sources[1])
        return kWrongType;
    // Stricter than IsRangeValid, which lets equal ends pass: a range of 100-100 is refused here
    // because fillTable would divide by zero.
    if (!input || !output || input[0] >= input[1] || output[0] >= output[1] || output[1] > kind.outMaximum
        || input[1] > sourceMaximum(static_cast<int>(type)))
        return kBadRange;
    RECT rect {};
    if (CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect) != 0)
        return kBadArea;
    const FrameRun run = framesOf(source);
    // Every sample of every frame is written below (or the image freed).
    ImageGuard made(
        CreateUnfilledImage(rect.right - rect.left + 1, rect.bottom - rect.top + 1, run.count, kind.target));
    if (made.get() < 0)
        return kNoMemory;
    const WORD maximum = static_cast<WORD>(sourceMaximum(static_cast<int>(type)));
    if (progress) {
        progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>("変換中"));
        // For a single frame the upper end is the index of the last row, 511 for 512 rows, because
        // convertRows reports row indices.
        progress(PROGRESS_RANGE, 0, run.count > 1 ? run.count : rect.bottom - rect.top, 0);
    }
    int rc = 0;
    // The table's element type must match the target's samples, as mapRow writes them straight
    // into the target rows.
    if (kind.outMaximum == 255) {
        std::vector<BYTE> table;
        rc = fillTable(table, input, output)
            ? convertFrames(source, made.get(), run, rect, kind.channels, maximum, table, progress)
            : kNoMemory;
    } else {
        std::vector<WORD> table;
        rc = fillTable(table, input, output)
            ? convertFrames(source, made.get(), run, rect, kind.channels, maximum, table, progress)
            : kNoMemory;
    }
    // Reached after success, failure and cancel alike, so each PROGRESS_BEGIN gets its
    // PROGRESS_END.
    if (progress)
        progress(PROGRESS_END, 0, 0, 0);
    // Grey targets answer kFailed for everything that goes wrong in the loop, a cancel included;
    // only the colour targets let the caller tell the causes apart.
    if (rc != 0)
        return kind.codeOnFailure ? rc : kFailed;
    switchRangeOn(made.get(), run.count);
    return made.release();
}

// Finds the sample values left after cutting a fraction of the samples at each end of the
// histogram. Answers 1 on success and 0 for a missing argument, a type that is not grey or a
// failed histogram; low and high are then left untouched.
int ImageRange(CORAREA area, float lowFraction, float highFraction, WORD* low, WORD* high)
{
    if (!area || !low || !high)
        return 0;
    const LONG type = areaType(area);
    // 16-bit images are counted in 4096 bins too, so each bin stands for 16 sample values.
    const int bins = type == IMC_GRAY12 || type == IMC_GRAY16 ? 4096 : type == IMC_GRAY ? 256 : 0;
    if (bins == 0)
        return 0;
    std::vector<DWORD> counts(static_cast<size_t>(bins), 0);
    if (OpxHstCompute(area, counts.data(), bins, 0) != 0)
        return 0;
    double total = 0;
    for (DWORD c : counts)
        total += c;
    const double lowLimit = static_cast<double>(lowFraction) * total;
    const double highLimit = static_cast<double>(highFraction) * total;
    // Walks up until the running count exceeds the limit, then steps back one bin. With 1000
    // samples and a fraction of 0.05 the limit is 50; if bin 40 is the first to pass it, lo is 39.
    // An empty histogram passes no limit and leaves the full range.
    int lo = 0;
    double sum = 0;
    for (int b = 0; b < bins; ++b) {
        sum += counts[static_cast<size_t>(b)];
        if (sum > lowLimit) {
            lo = std::max(b - 1, 0);
            break;
        }
    }
    // The same walk from the top, stepping one bin up and stopping at the last bin.
    int hi = bins - 1;
    sum = 0;
    for (int b = bins - 1; b >= 0; --b) {
        sum += counts[static_cast<size_t>(b)];
        if (sum > highLimit) {
            hi = std::min(b + 1, bins - 1);
            break;
        }
    }
    // Turns bins back into sample values. The highest automatic limit of a 16-bit image is thus
    // 4095 * 16 = 65520, not 65535.
    const int scale = type == IMC_GRAY16 ? 16 : 1;
    *low = static_cast<WORD>(lo * scale);
    *high = static_cast<WORD>(hi * scale);
    return 1;
}

// Equal ends pass. Types without a range of their own, such as palette and float, accept anything.
bool IsRangeValid(int type, int low, int high)
{
    switch (type) {
    case IMC_GRAY:
    case IMC_RGB:
        return low <= 255 && high <= 255 && low <= high;
    case IMC_GRAY12:
    case IMC_RGB36:
        return low <= 4095 && high <= 4095 && low <= high;
    case IMC_GRAY16:
    case IMC_RGB48:
        return low <= high;
    default:
        return true;
    }
}

// Answers 1 for a table on the whole image, 2 when at least one frame of the run has its own, and
// 0 for none. The image's table wins, as it does in ConvertAreaFrames.
int PseudoColourState(CORIMG image)
{
    const void* table = nullptr;
    if (CorImgGetData(image, COR_TAG_LUT_PTR, &table) == 0 && table)
        return 1;
    const FrameRun run = framesOf(image);
    for (int f = run.first; f < run.first + run.count; ++f) {
        table = nullptr;
        if (CorImgGetFrameData(image, COR_TAG_LUT_PTR, f, &table) == 0 && table)
            return 2;
    }
    return 0;
}

// Converts the frames framesOf selects, within the area's rectangle. `code` may carry method bits
// beside the image type, and `pseudoColour` sends each frame through its table's palette first.
CORIMG ConvertAreaFrames(CORAREA area, CORIMG image, int code, bool pseudoColour, const ProgressRecord* record)
{
    RECT rect {};
    if (!area || CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect) != 0)
        return kBadArea;
    std::array<BYTE, 768> palette {};
    const bool imageTable = pseudoColour && paletteOfTag(image, -1, palette.data());
    const FrameRun run = framesOf(image);
    // An image-wide table is loaded once and kept. Otherwise the buffer is refilled for each
    // frame, and one without a table gets the grey ramp; without that it would inherit the colours
    // of the frame before.
    auto framePalette = [&](int frame) {
        if (!imageTable && !paletteOfTag(image, frame, palette.data()))
            greyRamp(palette.data());
    };
    auto* libRecord = const_cast<ProgressRecord*>(record);
    if (run.count == 1) {
        AreaGuard read(OpenFrameArea(image, COR_ACCESS_READ, &rect, run.first, true));
        if (!read.get())
            return kNoArea;
        CORIMG made = -1;
        if (pseudoColour) {
            framePalette(run.first);
            made = throughPalette(read.get(), code, palette.data(), record);
        } else {
            made = Adopt(CorCnvToType(read.get(), code, libRecord));
        }
        if (made >= 0)
            KsCopyFrameProperties(made, 0, image, run.first);
        return made;
    }
    ImageGuard made;
    // Without tables the library takes the whole run in one call, starting from an area on its
    // first frame.
    if (!pseudoColour) {
        AreaGuard read(OpenFrameArea(image, COR_ACCESS_READ, &rect, run.first, true));
        if (!read.get())
            return kNoArea;
        made.reset(Adopt(CorCnvToTypeEx(read.get(), code, run.first, run.count, nullptr)));
        if (made.get() < 0)
            return made.release();
    } else {
        // Palettes can differ from frame to frame, so each frame is converted into an image of its
        // own and the results are joined.
        for (int i = 0; i < run.count; ++i) {
            AreaGuard read(OpenFrameArea(image, COR_ACCESS_READ, &rect, run.first + i, true));
            if (!read.get())
                return kNoArea;
            framePalette(run.first + i);
            ImageGuard frame(throughPalette(read.get(), code, palette.data(), record));
            if (frame.get() < 0)
                return frame.release();
            // The first converted frame becomes the result image. Later ones are copied into it,
            // and their own images are released at the end of each pass.
            if (made.get() < 0) {
                made.reset(frame.release());
                continue;
            }
            const int copied = CorImgCopyFrames(made.get(), frame.get(), 0, 1, -1);
            if (copied < 0)
                return copied;
        }
    }
    // Properties are copied last, once the result holds all its frames: result frame j takes those
    // of source frame run.first + j.
    switchRangeOn(made.get(), run.count);
    for (int j = 0; j < run.count; ++j)
        KsCopyFrameProperties(made.get(), j, image, run.first + j);
    return made.release();
}

// Chooses the conversion from target, method and source type. `range` is both input and output: an
// automatic range is replaced by the limits found. With kMedian its input half carries the two
// numbers for the median palette instead.
CORIMG ConvertImageType(CORAREA area, int target, int method, ConversionRange& range, const ProgressRecord* record)
{
    // Methods from kMColor up build a palette, so they are refused for other targets.
    if (method < 0 || method > kPseudoColour || (method >= kMColor && target != IMC_PALETTE))
        return kBadArgument;
    // Methods other than shift and direct, kUser among them, get the scale bit. That matters for
    // the 16-bit grey target, which has no user-range branch and so scales.
    const int bits = method == kShift ? 0 : method == kDirect ? CORCNV_DIRECT : CORCNV_SCALE;
    const CORIMG image = area ? CorImgAreaImage(area) : -1;
    if (image < 0)
        return kBadArea;
    const int source = static_cast<int>(areaType(area));
    const int state = PseudoColourState(image);
    const bool user = method == kUser;
    // With a pseudo-colour table the colours come from the palette, so the method bits are left
    // out.
    auto colourTarget = [&](int code) {
        return state ? ConvertAreaFrames(area, image, code, true, record)
                     : ConvertAreaFrames(area, image, code | bits, false, record);
    };
    switch (target) {
    case IMC_GRAY:
        if (!user)
            return ConvertAreaFrames(area, image, IMC_GRAY | bits, false, record);
        // The source type is tested first, so a refused source leaves the range as it was given.
        if ((source != IMC_GRAY12 && source != IMC_GRAY16) || !completeRange(area, source, IMC_GRAY, range))
            return kBadArgument;
        return userRange(UserTarget::Gray8, area, range);
    case IMC_PALETTE:
        if (method == kMColor)
            return ConvertAreaFrames(area, image, IMC_PALETTE, false, record);
        if (method == kMedian)
            return Adopt(CorCnvToPaletteMedian(area, range.inLow, range.inHigh, const_cast<ProgressRecord*>(record)));
        // Needs a table on the image or on a frame of the run; without one the request is refused,
        // not answered with a grey palette.
        if (method == kPseudoColour)
            return state ? ConvertAreaFrames(area, image, IMC_PALETTE, true, record) : kBadArgument;
        return kBadArgument;
    case IMC_RGB:
        if (!user)
            return colourTarget(IMC_RGB);
        if ((source != IMC_RGB36 && source != IMC_RGB48) || !completeRange(area, source, IMC_RGB, range))
            return kBadArgument;
        return userRange(UserTarget::Rgb24, area, range);
    case IMC_GRAY12:
        if (!user)
            return ConvertAreaFrames(area, image, IMC_GRAY12 | bits, false, record);
        if (source != IMC_GRAY16 || !completeRange(area, source, IMC_GRAY12, range))
            return kBadArgument;
        return userRange(UserTarget::Gray12, area, range);
    case IMC_FLOAT:
        return ConvertAreaFrames(area, image, IMC_FLOAT, false, record);
    case IMC_GRAY16:
        return ConvertAreaFrames(area, image, IMC_GRAY16 | bits, false, record);
    case IMC_RGB36:
        if (!user)
            return colourTarget(IMC_RGB36);
        if (source != IMC_RGB48 || !completeRange(area, source, IMC_RGB36, range))
            return kBadArgument;
        return userRange(UserTarget::Rgb36, area, range);
    case IMC_RGB48:
        if (!user)
            return colourTarget(IMC_RGB48);
        if (state)
            return ConvertAreaFrames(area, image, IMC_RGB48, true, record);
        // The 24-bit source passes the range checks of a colour target and
        // is then refused by the colour converter itself.
        if (source != IMC_RGB || !completeRange(area, source, IMC_RGB, range))
            return kBadArgument;
        return userRange(UserTarget::Rgb24, area, range);
    default:
        return kBadArgument;
    }
}

// Fits a run of palette entries into 0-255 and sets its end. Answers 0 when usable, 1 for a bad
// colour count, 2 for a bad start and 3 when too few entries remain.
int SettleColourReduction(ColourReduction& c)
{
    if (c.colours < 4 || c.colours > 256)
        return 1;
    if (c.start < 0 || c.start > 255)
        return 2;
    c.end = c.start + c.colours - 1;
    // A run past the last entry is shortened, not refused: start 200 with 100 colours would end at
    // 299, so it becomes end 255 with 56 colours.
    if (c.end > 255) {
        c.end = 255;
        c.colours = 256 - c.start;
    }
    // At least four entries must remain after shortening. Start 253 leaves three and answers 3,
    // with `end` and `colours` already changed.
    if (c.end < c.start + 3)
        return 3;
    return 0;
}

} // namespace conv
