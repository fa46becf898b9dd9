// Burning the display table into the pixels: every pixel of the area of
// interest (of the current frame, or of each frame of the frame range when
// it is on) through the image's display table, the undo state taken first;
// the display settings reset once every pixel is written, so that the image
// looks as it did.  A failure or a cancel puts the pixels back through that
// undo state and leaves the display settings as they were.  Inverting
// turns the display or the pixels upside down.
#include "apply.h"

#include "lutdlg.h"
#include "tool.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "opxop.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "macrodispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vtlut {

namespace {

// Turns a text id into a string literal, so the pointer stays valid for as long as an undo request
// or the progress display may hold it. An unknown id gives an empty string and not null, so
// callers pass the result on unchecked.
const char* text(int id)
{
    switch (id) {
    case kTextApplyingContrast:
        return "Applying contrast";
    case kTextApplyContrast:
        return "Apply Contrast";
    case kTextAdjusting:
        return "Adjusting automatically";
    case kTextAutoLut:
        return "Automatic LUT Adjustment";
    case 3011:
        return "Apply the lookup table to the image data?";
    case 3018:
        return "Apply Contrast";
    case 3020:
        return "Inverting image data";
    case 3021:
        return "Invert";
    default:
        return "";
    }
}

// The row loop steps through raw memory with this size, so a new pixel type needs its own case
// here or it counts as one byte. Twelve-bit types occupy a full 16-bit word per sample, hence 2
// for IMC_GRAY12 and 3 x 2 = 6 for IMC_RGB36.
int bytesPerPixel(int type)
{
    switch (type) {
    case IMC_RGB:
        return 3;
    case IMC_GRAY12:
    case IMC_GRAY16:
        return 2;
    case IMC_FLOAT:
        return 4;
    case IMC_RGB36:
    case IMC_RGB48:
        return 6;
    default:
        return 1;
    }
}

// Entries of the image core's deep table: u16 outputs per level and plane.
size_t deepEntries(int type)
{
    // The colour types hold three planes one after another, so IMC_RGB36 has 12288 entries with
    // planes starting at 0, 4096 and 8192. Floating point has no levels of its own and is binned
    // into 65536. Zero means that the type is mapped without a deep table.
    switch (type) {
    case IMC_GRAY12:
        return 4096;
    case IMC_FLOAT:
    case IMC_GRAY16:
        return 65536;
    case IMC_RGB36:
        return 3 * 4096;
    case IMC_RGB48:
        return 3 * 65536;
    default:
        return 0;
    }
}

// What maps one run of `count` pixels in place; its kernel is chosen once a
// call by the pixel type (choose()).
struct RowMapper {
    // The three table pointers are borrowed: the buffers belong to the caller and must outlive
    // every call of the mapper.
    const BYTE* table = nullptr;  // the 768-byte display table (8-bit types)
    const BYTE* levels = nullptr; // the display table by level (without a deep table)
    const WORD* deep = nullptr;   // the deep table, null when it could not be made
    double range[2] = {0.0, 1.0}; // the intensity range of floating point
    // Width of one floating point bin, which the floating kernel divides by; it has to be set
    // before that kernel runs.
    float step = 0.0f;
    int type = 0;
    // Until choose() has run this leaves the pixels alone, so the pointer is never null.
    void (*kernel)(const RowMapper&, BYTE*, int) = &none;

    void operator()(BYTE* pixels, int count) const { kernel(*this, pixels, count); }

    // Call this after `deep` is set: it picks between the direct lookup and the image core's own
    // mapping by whether `deep` is null at that moment, and a table set later would not be
    // noticed. The type is stored because rowMapDeep hands it on to the image core.
    void choose(int pixelType)
    {
        type = pixelType;
        switch (pixelType) {
        case IMC_GRAY:
            kernel = &grey8;
            break;
        case IMC_RGB:
            kernel = &rgb24;
            break;
        case IMC_GRAY12:
            kernel = deep ? &grey12 : &rowMapDeep;
            break;
        case IMC_GRAY16:
            kernel = deep ? &grey16 : &rowMapDeep;
            break;
        case IMC_RGB36:
            kernel = deep ? &rgb36 : &rowMapDeep;
            break;
        case IMC_RGB48:
            kernel = deep ? &rgb48 : &rowMapDeep;
            break;
        case IMC_FLOAT:
            kernel = deep ? &floating : &rowMapDeep;
            break;
        default:
            kernel = &none;
            break;
        }
    }

    static void none(const RowMapper&, BYTE*, int) { }
    static void grey8(const RowMapper& m, BYTE* pixels, int count) { CorCnvRowMap(pixels, pixels, m.table, count); }
    static void rgb24(const RowMapper& m, BYTE* pixels, int count) { CorCnvRowMapRgb(pixels, pixels, m.table, count); }
    // Fallback for the 12-bit, 16-bit and floating point types when there is no deep table; the
    // image core maps through the table by level. The intensity range means something for floating
    // point alone, so the other types pass null.
    static void rowMapDeep(const RowMapper& m, BYTE* pixels, int count)
    {
        CorCnvRowMapDeep(m.type, pixels, m.levels, count, m.type == IMC_FLOAT ? m.range : nullptr);
    }
    // The mask keeps the index inside the 4096 entries even when the upper four bits of the word
    // are set: 0x1005 is looked up as 5.
    static void grey12(const RowMapper& m, BYTE* pixels, int count)
    {
        auto* p = reinterpret_cast<WORD*>(pixels);
        for (int i = 0; i < count; ++i)
            p[i] = m.deep[p[i] & 4095];
    }
    // No mask is needed here, since a WORD cannot exceed 65535 and the table has 65536 entries.
    static void grey16(const RowMapper& m, BYTE* pixels, int count)
    {
        auto* p = reinterpret_cast<WORD*>(pixels);
        const WORD* deep = m.deep;
        for (int i = 0; i < count; ++i)
            p[i] = deep[p[i]];
    }
    // Each sample looks in its own plane of the table. A pixel of (10, 20, 30) reads the entries
    // 10, 4096 + 20 = 4116 and 8192 + 30 = 8222.
    static void rgb36(const RowMapper& m, BYTE* pixels, int count)
    {
        auto* p = reinterpret_cast<WORD*>(pixels);
        for (int i = 0; i < count; ++i) {
            p[3 * i] = m.deep[p[3 * i] & 4095];
            p[3 * i + 1] = m.deep[4096 + (p[3 * i + 1] & 4095)];
            p[3 * i + 2] = m.deep[8192 + (p[3 * i + 2] & 4095)];
        }
    }
    // As rgb36, but with planes of 65536 entries and samples that fill the whole word, so nothing
    // is masked off.
    static void rgb48(const RowMapper& m, BYTE* pixels, int count)
    {
        auto* p = reinterpret_cast<WORD*>(pixels);
        for (int i = 0; i < count; ++i) {
            p[3 * i] = m.deep[p[3 * i]];
            p[3 * i + 1] = m.deep[65536 + p[3 * i + 1]];
            p[3 * i + 2] = m.deep[131072 + p[3 * i + 2]];
        }
    }
    // Clamped into the intensity range, binned into 65536 steps, the bin's
    // output level back into the range.  NaN stays NaN: it has no level.
    static void floating(const RowMapper& m, BYTE* pixels, int count)
    {
        auto* p = reinterpret_cast<float*>(pixels);
        const float low = static_cast<float>(m.range[0]), high = static_cast<float>(m.range[1]);
        for (int i = 0; i < count; ++i) {
            // The test comes before the clamp because std::clamp would let a NaN through, and
            // converting it to an integer below is undefined.
            if (std::isnan(p[i]))
                continue;
            const float v = std::clamp(p[i], low, high);
            // Truncates to the bin below. With a range of 0 to 1 the step is 1/65535, so 0.5 gives
            // 32767.5 and bin 32767; if the table holds 65535 there, the pixel becomes 1.0. The
            // mask keeps the index inside the table.
            const auto bin = static_cast<uint16_t>(static_cast<uint32_t>((v - low) / m.step) & 0xFFFF);
            p[i] = low + m.step * static_cast<float>(m.deep[bin]);
        }
    }
};

// Every display record of the image at its identity values, the display
// range cleared and the display rebuilt.
void resetDisplay(CORIMG image)
{
    // Palette and colour images have four display records to reset, all other types one.
    const int type = CorImgTypeOf(image);
    const int records = type == IMC_PALETTE || type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 4 : 1;
    for (int c = 0; c < records; ++c) {
        COR_DISPLAY_RECORD* record = nullptr;
        // A record that cannot be had is passed over and the rest are still reset. The inner loop
        // takes in both end kinds and relies on the kinds from kBrightness to kFreeForm being
        // numbered without gaps.
        if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, c, 0, &record) == 0 && record)
            for (int k = kBrightness; k <= kFreeForm; ++k)
                ResetLutKind(*record, k, tool().gammaSteps());
    }
    CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, nullptr);
    // Comes last so that the display is rebuilt from the records and the range as just reset.
    CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
}

// The palette of a palette image through the display table.
int applyToPalette(HWND mainWindow, CORIMG image, CORAREA area, const char* undoName)
{
    // Palette pixels are indices, so they stay untouched here and the colours behind them change
    // instead. The undo state is requested before the palette is replaced.
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    SaveUndoRequest undo {undoName, rect, pfx::ActiveWindow(mainWindow)};
    pfx::Request(mainWindow, REQ_SAVE_UNDO_EX, &undo);
    // The image core passes the palette through the display records.
    BYTE palette[768] = {};
    CorImgControl(image, COR_CTL_PALETTE, 1, 0, palette);
    CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
    pfx::Request(mainWindow, REQ_DISCARD_UNDO, 0);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    // Must follow the reading of the palette: reset earlier, the records would pass the colours
    // through unchanged. Left out, the display settings would act a second time on colours that
    // already contain them.
    resetDisplay(image);
    return 0;
}

// A row as it was before the call changed it.
struct KeptRow {
    // The frame is numbered within the image, while the row counts from the top of the opened
    // area. The bytes span the area's full width, even where a shape lets only part of the row
    // change.
    int frame;
    int row;
    std::vector<BYTE> bytes;
};

// The rows kept put back, frame by frame.
void putBack(CORIMG image, const std::vector<KeptRow>& kept)
{
    // Relies on the rows of one frame standing next to each other, as the apply loop pushes them,
    // so that each frame is opened once for all of its rows.
    size_t i = 0;
    while (i < kept.size()) {
        const int frame = kept[i].frame;
        CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
        // The index moves on even when the frame did not open, otherwise the outer loop would
        // never end.
        for (; i < kept.size() && kept[i].frame == frame; ++i)
            if (area)
                if (auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, kept[i].row)))
                    std::memcpy(row, kept[i].bytes.data(), kept[i].bytes.size());
        if (area)
            CorImgCloseArea(area);
    }
}

// The pixels put back through the undo state the call took first.
void restoreThroughUndo(const char* why)
{
    // Any result but 0 counts as a failed undo, which is reported on stderr and not returned to
    // the caller.
    if (VtWsUndo(0) != 0)
        std::fprintf(
            stderr, "Vistrel Prime: VtLutApply: %s, and the pixels could not be put back (undo is off)\n", why);
}

} // namespace

// Works in the order: refuse what cannot be mapped, fetch the tables, take the undo state, map the
// rows, then either restore or reset the display. The caller keeps ownership of `area`, which
// tells the image, type and frame; the pixels are written through areas opened here frame by
// frame. Returns 0 or one of the kApply codes.
int ApplyDisplayLut(HWND mainWindow, CORAREA area, int progressTextId, int undoNameId)
{
    const CORIMG image = CorImgAreaImage(area);
    if (image < 0)
        return kApplyNoImage;
    LONG type = 0;
    CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type);
    // Refused before any undo state is requested, so there is nothing to clean up.
    if (type == IMC_BILEVEL)
        return kApplyBilevel;
    BYTE table[768] = {};
    CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, table);
    HWND window = pfx::ActiveWindow(mainWindow);
    const char* undoName = text(undoNameId);
    const char* progressText = text(progressTextId);
    // Leaves before the frame loop, since for a palette image there are no pixel values to map.
    if (type == IMC_PALETTE)
        return applyToPalette(mainWindow, image, area, undoName);

    // A progress callback in the hook takes the place of the main window's. Either may leave
    // `progress` null, so each use below checks it first.
    const ApplyTestHook& hook = tool().applyHook();
    auto progress = hook.progress
        ? hook.progress
        : reinterpret_cast<ProgressCallback>(pfx::Request(mainWindow, REQ_GET_PROGRESS_CALLBACK, 0));
    RowMapper map;
    map.table = table;
    if (type == IMC_FLOAT)
        CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, map.range);
    // This size decides whether rows report progress and how far that runs; the mapping loop
    // measures each frame's own rectangle instead.
    WORD size[2] = {0, 0};
    CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size);
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    const int width = size[0], height = size[1];
    const int pixelBytes = bytesPerPixel(type);
    // Null means no shape, in which case whole rows are mapped.
    const AOISHAPE shape = OpxAoiGetImageAoi(image);

    COR_FRAME_RANGE frames {};
    CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &frames);
    const bool rangeOn = frames.on != 0 && frames.count > 0;
    int first = 0, count = 1, step = 1;
    bool undoKept = false;
    if (rangeOn) {
        first = frames.first;
        count = frames.count;
        FrameUndoRequest undo {window, FRAME_UNDO_CHANGED, undoName, -1, first, count, shape ? &rect : nullptr};
        // The answer decides how a cancel or failure is repaired: 1 means through undo, anything
        // else means that rows are copied before they change.
        undoKept = pfx::Request(mainWindow, REQ_SAVE_UNDO_KIND, &undo) == 1;
        if (progress) {
            // Thins the progress steps so that their number stays below 32000: 31999 frames give
            // step 1, 32000 give step 2 and a range of 16000, 100000 give step 4 and 25000.
            step = count >= 32000 ? count / 32000 + 1 : 1;
            progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(progressText));
            progress(PROGRESS_RANGE, 0, count / step, 0);
        }
    } else {
        // With the frame range off, `count` stays 1 and the loop below runs once, on the frame the
        // given area belongs to.
        LONG frame = 0;
        CorImgAreaInfo(area, COR_CTL_AREA_FRAME, 0, 0, &frame);
        first = frame;
        SaveUndoRequest undo {undoName, rect, nullptr};
        pfx::Request(mainWindow, REQ_SAVE_UNDO, &undo);
        // The save request's own answer is not used here; whether undo is enabled decides if the
        // rows must be copied.
        undoKept = pfx::Request(mainWindow, REQ_UNDO_ENABLED, 0) != 0;
    }
    // Without an undo state the rows are kept here before they change, to
    // be put back when the call cannot finish.
    std::vector<KeptRow> kept;

    std::vector<OPXAOI_RUN> runs;
    // Room for the longest possible list of runs is reserved before a pixel changes, so running
    // out of memory here needs no restoring.
    try {
        runs.resize(AOI_MAX_ROW_RUNS);
    } catch (const std::bad_alloc&) {
        if (!rangeOn)
            pfx::Request(mainWindow, REQ_DISCARD_UNDO, 0);
        return kApplyNoMemory;
    }
    // Small single frames skip the progress display: 500 x 400 grey bytes make exactly 200000 and
    // show none, one more row does. The 64-bit product keeps large images from overflowing. A
    // frame range reports by frame instead, never by row.
    const bool rowProgress = !rangeOn && progress && int64_t(pixelBytes) * width * height > 200000;
    if (rowProgress) {
        progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(progressText));
        progress(PROGRESS_RANGE, 0, height - 1, 0);
    }

    // The deep table of the image core; without it the display table by
    // level.
    std::vector<WORD> deep;
    // Both buffers are declared outside the block below because `map` keeps plain pointers into
    // them throughout the frame loop.
    std::vector<BYTE> levels;
    if (const size_t entries = deepEntries(type); entries > 0) {
        try {
            // A failed allocation and a refusal by the image core end alike, with an empty vector,
            // which selects the table by level.
            deep.assign(entries, 0);
            if (CorImgControl(image, COR_CTL_DEEP_TABLE, 0, 0, deep.data()) != 0)
                deep.clear();
        } catch (const std::bad_alloc&) {
            deep.clear();
        }
        if (!deep.empty()) {
            map.deep = deep.data();
        } else {
            LONG bytes = 0;
            CorImgControl(image, COR_CTL_TABLE_BYTES, 0, 0, &bytes);
            // The image core states the table's size in bytes; a negative answer is taken as 0,
            // since cast to size_t it would ask for a huge buffer.
            levels.assign(static_cast<size_t>(std::max<LONG>(bytes, 0)), 0);
            CorImgControl(image, COR_CTL_SHOWN_TABLE, 0, 0, levels.data());
            map.levels = levels.data();
        }
    }
    // Dividing by 65535 and not 65536 puts level 0 on the low end of the range and level 65535 on
    // the high end.
    if (type == IMC_FLOAT)
        map.step = static_cast<float>(map.range[1] - map.range[0]) * (1.0f / 65535.0f);
    // Has to stay below the table set-up, as the choice depends on `map.deep`.
    map.choose(type);

    bool cancelled = false, failed = false, noMemory = false;
    const int failFrame = hook.failingFrame;
    for (int f = 0; f < count && !cancelled && !failed; ++f) {
        const int frame = first + f;
        // Any answer but 0 is a cancel. It is asked before the frame is opened, so no area is left
        // open; frames already mapped are restored after the loop.
        if (rangeOn && progress && progress(PROGRESS_STEP, f / step, 0, 0) != 0) {
            cancelled = true;
            break;
        }
        // A frame number matching the hook's failing frame is treated just like a frame that would
        // not open.
        CORAREA frameArea
            = frame == failFrame ? nullptr : OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
        if (!frameArea) {
            failed = true;
            break;
        }
        RECT frameRect {};
        CorImgAreaInfo(frameArea, COR_CTL_AREA_RECT, 0, 0, &frameRect);
        // The rectangle's edges are inclusive, hence the + 1: left 10 and right 19 make 10 pixels,
        // or 20 bytes at two bytes each.
        const int rows = static_cast<int>(frameRect.bottom - frameRect.top + 1);
        const size_t rowBytes = static_cast<size_t>(frameRect.right - frameRect.left + 1) * size_t(pixelBytes);
        for (int j = 0; j < rows; ++j) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(frameArea, j));
            if (!row) {
                // Leaves the row loop alone, so the area is still closed below before the frame
                // loop sees `failed` and ends.
                failed = true;
                break;
            }
            // The copy must be made before the row is mapped. If it cannot be made, this row is
            // still unchanged and the rows before it are all in `kept`.
            if (!undoKept) {
                try {
                    kept.push_back(KeptRow {frame, j, std::vector<BYTE>(row, row + rowBytes)});
                } catch (const std::bad_alloc&) {
                    noMemory = failed = true;
                    break;
                }
            }
            if (!shape) {
                map(row, static_cast<int>(frameRect.right - frameRect.left + 1));
            } else {
                // Runs are asked for by image row, whereas the pixels are fetched by row of the
                // area, so the top is added to `j`.
                const LONG got = OpxAoiGetRowRuns(shape, runs.data(), frameRect.top + j);
                // The number of runs is in the low word; a negative answer counts as no runs and
                // leaves the row as it is.
                const int n = got < 0 ? 0 : static_cast<int>(got & 0xFFFF);
                for (int r = 0; r < n; ++r) {
                    // Run ends are image columns, both inclusive, and are cut to the opened area
                    // so that nothing outside the row is written. With a run of 5 to 30 and an
                    // area of 10 to 19, the mapper starts at byte 0 and takes 10 pixels.
                    const LONG from = std::max<LONG>(runs[static_cast<size_t>(r)].first, frameRect.left);
                    const LONG to = std::min<LONG>(runs[static_cast<size_t>(r)].last, frameRect.right);
                    if (to >= from)
                        map(row + (from - frameRect.left) * pixelBytes, static_cast<int>(to - from + 1));
                }
            }
            // Asked after the row is mapped; by then its old bytes are in `kept` or in the undo
            // state, so a cancel here restores this row too.
            if (rowProgress && progress(PROGRESS_STEP, j, 0, 0) != 0) {
                cancelled = true;
                break;
            }
        }
        CorImgCloseArea(frameArea);
    }
    // Sent after a cancel or failure as well, and only where a progress display was begun.
    if (progress && (rangeOn || rowProgress))
        progress(PROGRESS_END, 0, 0, 0);
    if (!rangeOn)
        pfx::Request(mainWindow, REQ_DISCARD_UNDO, 0);
    // Returns before the display reset below, so the restored pixels are still seen through the
    // settings the user had. With no row changed yet, `kept` is empty and putBack does nothing.
    if (cancelled || failed) {
        if (undoKept)
            restoreThroughUndo(failed ? "a frame or a row of the image could not be opened" : "cancelled");
        else
            putBack(image, kept);
        pfx::Request(mainWindow, REQ_REDRAW_WINDOW, 0);
        // Tested first because running out of memory sets `failed` too and would otherwise be
        // reported as a row that could not be opened.
        if (noMemory) {
            std::fprintf(
                stderr, "Vistrel Prime: VtLutApply: no memory; the pixels are as they were (%d)\n", kApplyNoMemory);
            return kApplyNoMemory;
        }
        if (failed)
            std::fprintf(stderr,
                "Vistrel Prime: VtLutApply: a frame or a row of the image could not be opened; the "
                "pixels are as they were (%d)\n",
                kApplyFailed);
        return failed ? kApplyFailed : kApplyCancelled;
    }
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    // Follows the last written pixel: the values now contain the table, and leaving the settings
    // in place would apply it twice on screen.
    resetDisplay(image);
    // The tool's state, if this window has one, is bound again because the records it works with
    // have just been reset.
    if (ContrastToolState* state = tool().state(mainWindow))
        BindToActiveImage(*state);
    pfx::Request(mainWindow, REQ_REFRESH_WINDOW, 0);
    pfx::Request(mainWindow, REQ_REDRAW_WINDOW, 0);
    return 0;
}

// Asks first, except while a macro runs, when nobody may be there to answer. Returns 1 if the user
// declines, MACRO_UNKNOWN_COMMAND without an active image or window, and otherwise the result of
// ApplyDisplayLut.
int ConfirmAndApplyLut(HWND mainWindow)
{
    if (!pfx::MacroRunning(mainWindow)
        && pfx::Message(mainWindow, mainWindow, text(3018), text(3011), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 1;
    const CORIMG image = pfx::ActiveImage(mainWindow);
    HWND window = pfx::ActiveWindow(mainWindow);
    if (image < 0 || !window)
        return MACRO_UNKNOWN_COMMAND;
    pfx::Request(mainWindow, REQ_GET_AOI, 0);
    // Stands as the result when the area cannot be opened.
    int result = kApplyNoImage;
    if (CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr)) {
        result = ApplyDisplayLut(mainWindow, area, kTextApplyingContrast, kTextApplyContrast);
        CorImgCloseArea(area);
    }
    InvalidateRect(window, nullptr, FALSE);
    // A cancelled or failed call is not recorded, so playing the macro back repeats just what took
    // effect.
    if (result == 0)
        pfx::Record(mainWindow, "VtLutApply()", MACRO_KIND_RESULT);
    return result;
}

// Either changes how the image is shown, leaving the pixels alone, or inverts the pixels
// themselves with an undo state requested first. Does nothing without an active window and image.
void InvertLut(HWND mainWindow, int what, ProgressCallback progress)
{
    HWND window = pfx::ActiveWindow(mainWindow);
    const CORIMG image = pfx::ActiveImage(mainWindow);
    if (!window || image < 0)
        return;
    if (what == kInvertDisplay) {
        LONG levels = 0;
        // If the highest level cannot be had, the image is taken as deep and goes through the
        // display range, not the 256-entry record.
        if (CorImgControl(image, COR_CTL_MAX_LEVEL, 0, 0, &levels) != 0)
            levels = 65535;
        if (levels <= 255) {
            COR_DISPLAY_RECORD* record = nullptr;
            if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &record) == 0 && record) {
                // Rebuilds the display first, so that the table read in the loop matches the
                // current settings.
                CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
                // Adds the distance from each output to its mirror value: an output of 200 gets
                // 255 - 400 = -145, and 200 - 145 = 55, which is 255 - 200. Working on the
                // free-form part leaves the record's other settings as they are.
                for (int i = 0; i < 256; ++i)
                    record->freeForm[i] = static_cast<SHORT>(record->freeForm[i] + 255 - 2 * record->table[i]);
                CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
            }
        } else {
            COR_DISPLAY_RANGE range {};
            // Without a display range in force, one covering all levels is set up, so that there
            // is something to invert.
            if (CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range) != 0 || range.noRange != 0)
                range = COR_DISPLAY_RANGE {0, static_cast<WORD>(levels), 0, 0, 0, 255};
            // Switches between 0 and 1, so inverting twice gives the first look back.
            range.inverted = static_cast<WORD>(1 - range.inverted);
            CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
        }
        pfx::Request(mainWindow, REQ_REFRESH_WINDOW, 0);
    } else {
        pfx::Request(mainWindow, REQ_GET_AOI, 0);
        COR_FRAME_RANGE frames {};
        CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &frames);
        const bool rangeOn = frames.on != 0 && frames.count > 0;
        const AOISHAPE shape = OpxAoiGetImageAoi(image);
        RECT rect {};
        pfx::Request(mainWindow, REQ_ACTIVE_IMAGE_RECT, &rect);
        int first = 0, count = 1, step = 1;
        // Handed to the fill as an untyped pointer, so the order of its members matters, and it
        // must live until the loop below is done.
        struct {
            ProgressCallback callback;
            const char* text;
        } record {progress, text(3020)};
        // Stays null for a frame range, where progress is reported here once a frame and not from
        // inside the fill.
        void* progressRecord = nullptr;
        if (rangeOn) {
            first = frames.first;
            count = frames.count;
            FrameUndoRequest undo {window, FRAME_UNDO_CHANGED, text(3021), -1, first, count, shape ? &rect : nullptr};
            pfx::Request(mainWindow, REQ_SAVE_UNDO_KIND, &undo);
            if (progress) {
                // The same thinning of steps as in ApplyDisplayLut.
                step = count >= 32000 ? count / 32000 + 1 : 1;
                progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text(3020)));
                progress(PROGRESS_RANGE, 0, count / step, 0);
            }
        } else {
            LONG current = 0;
            CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
            first = current;
            SaveUndoRequest undo {text(3021), rect, nullptr};
            pfx::Request(mainWindow, REQ_SAVE_UNDO, &undo);
            if (progress)
                progressRecord = &record;
        }
        for (int f = 0; f < count; ++f) {
            if (rangeOn && progress && progress(PROGRESS_STEP, f / step, 0, 0) != 0)
                break;
            // Each frame gets its own area, closed before the next is opened.
            CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, first + f);
            if (!area)
                break;
            const WORD zeros[3] = {0, 0, 0};
            OpxOpFill(area, zeros, OPL_NOT, progressRecord);
            CorImgCloseArea(area);
        }
        if (!rangeOn)
            pfx::Request(mainWindow, REQ_DISCARD_UNDO, 0);
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        pfx::Request(mainWindow, REQ_REDRAW_WINDOW, 0);
        if (rangeOn && progress)
            progress(PROGRESS_END, 0, 0, 0);
    }
    InvalidateRect(window, nullptr, FALSE);
    // The recorded value tells the two ways apart: -1 for the display, -2 for the pixels.
    pfx::Record(mainWindow,
        what == kInvertDisplay ? "VtLutSetAttr(LUT_CONTRAST, -1)" : "VtLutSetAttr(LUT_CONTRAST, -2)",
        MACRO_KIND_RESULT);
}

} // namespace vtlut
