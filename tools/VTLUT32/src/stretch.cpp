// Stretch, binarize and equalise: the commands VtLutBinarize, VtLutStretch
// and VtHstEqualize, the equalise menu items, and the level table written
// into the pixels of an area with an undo step.
#include "stretch.h"

#include "apply.h"
#include "leveltables.h"
#include "stretchdlg.h"

#include "corenh.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "opxaoi.h"
#include "opxaoi_guards.h"
#include "opxhst.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vtlut {

namespace {

constexpr int kBinarizeCommand = 13020;
constexpr int kStretchCommand = 13120;
constexpr int kEqualizeCommand = 13130;

// The equalise menu codes (mode = code - first) and their statements.
constexpr int kFirstEqualizeCode = 101;
// Indexed by mode, so the order must follow the EQ_ constants from EQ_BESTFIT (0) to
// EQ_EXPONENTIAL (4).
const char* const kEqualizeStatements[] = {"VtHstEqualize(EQ_BESTFIT)", "VtHstEqualize(EQ_LINEAR)",
    "VtHstEqualize(EQ_BELL)", "VtHstEqualize(EQ_LOGARITHMIC)", "VtHstEqualize(EQ_EXPONENTIAL)"};

// -1 stands for a failed query, so callers need no separate error path.
LONG typeOf(CORAREA area)
{
    LONG type = -1;
    return CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) == 0 ? type : -1;
}

bool colourType(LONG type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// Overlaps colourType: 36-bit and 48-bit colour count as both.
bool deepType(LONG type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_FLOAT || type == IMC_RGB36 || type == IMC_RGB48;
}

const char* typeName(LONG type)
{
    switch (type) {
    case IMC_BILEVEL:
        return "a bilevel image";
    case IMC_PALETTE:
        return "a palette image";
    case IMC_RGB:
        return "a 24-bit colour image";
    case IMC_RGB36:
        return "a 36-bit colour image";
    case IMC_RGB48:
        return "a 48-bit colour image";
    default:
        return "this image";
    }
}

// A value argument (its low 32 bits) and a single-precision one.
int32_t intArgument(const MacroCall& call, int i)
{
    return static_cast<int32_t>(call.request->values[i]);
}

float floatArgument(const MacroCall& call, int i)
{
    // The slot holds the bit pattern of a float, not a number to convert: 0x3F800000 is read as
    // 1.0.
    return std::bit_cast<float>(static_cast<uint32_t>(call.request->values[i]));
}

// A range end of VtLutStretch: the number truncated toward zero, kept
// inside the 32-bit range (beyond it every level is clipped or wrapped the
// same way).
int rangeEnd(float v)
{
    // Limits are applied before the cast because converting an out-of-range double to int is
    // undefined. Double holds 2147483647 exactly, which float does not. NaN would slip through
    // both comparisons, so the caller must rule it out first. -3.7 becomes -3.
    const double t = std::trunc(double(v));
    return t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? -2147483647 - 1 : int(t);
}

// The area of the active image on its area of interest, closed on every
// path.
class ActiveArea {
public:
    // Without an active image both members stay empty. A null area alone therefore does not tell
    // why, and image() has to be tested first.
    explicit ActiveArea(HWND app)
        : m_image(pfx::ActiveImage(app))
    {
        if (m_image < 0)
            return;
        pfx::Request(app, REQ_GET_AOI);
        m_area.reset(OpxAoiOpenArea(m_image, COR_ACCESS_READWRITE, nullptr));
    }

    CORIMG image() const { return m_image; }
    CORAREA area() const { return m_area.get(); }

private:
    CORIMG m_image = -1;
    // Closes the area on destruction, so the handle from area() must not outlive this object.
    opxaoi::AreaOwner m_area;
};

// Equalises the area with an undo step: 0 or the image core's code.
int equalizeArea(HWND app, CORAREA area, int mode, const char* name)
{
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    SaveUndoRequest undo {name, rect, nullptr};
    pfx::Request(app, REQ_SAVE_UNDO, &undo);
    const int result = CorEnhEqualize(area, mode);
    pfx::Request(app, REQ_DISCARD_UNDO);
    if (result == 0) {
        CorImgControl(CorImgAreaImage(area), COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        pfx::Request(app, REQ_NOP);
        pfx::Request(app, REQ_REFRESH_WINDOW);
    }
    return result;
}

void invalidateActive(HWND app)
{
    if (HWND window = pfx::ActiveWindow(app))
        InvalidateRect(window, nullptr, FALSE);
}

// The argument count is checked before the values are read, and every refusal up to the range
// check comes before any pixel is touched. A low above high is not refused here; the pair goes to
// BinarizeTable as given.
LONG binarize(const MacroCall& call, CORAREA area)
{
    const char* name = "VtLutBinarize";
    if (call.request->argCount < 3)
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT, "three arguments are needed (low, high, white-on-black)");
    const LONG type = typeOf(area);
    if (type == IMC_BILEVEL || type == IMC_PALETTE || colourType(type))
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT,
            std::string("binarize works on grey images, not on ") + typeName(type) + ": the image is unchanged");
    const int low = intArgument(call, 0), high = intArgument(call, 1);
    if (low < 0 || low > 255 || high < 0 || high > 255)
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT,
            "low and high must lie in 0-255, not " + std::to_string(low) + " and " + std::to_string(high));
    const LevelTable table = BinarizeTable(low, high, intArgument(call, 2) != 0);
    const int result = ApplyTableToArea(pfx::ProgressOf(call.progress), call.mainWindow, area, table, kNameBinarize);
    return result == 0 ? 0 : pfx::SayRefusal(name, result, ApplyFailure(result));
}

LONG stretch(const MacroCall& call, CORAREA area)
{
    const char* name = "VtLutStretch";
    if (call.request->argCount < 5)
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT,
            "five arguments are needed (input start, input end, output start, output end, mode)");
    int ends[4];
    for (int i = 0; i < 4; ++i) {
        // The four range ends arrive as float bits, the mode after them as an integer. Infinity
        // and NaN are refused here because rangeEnd relies on a number.
        const float v = floatArgument(call, i);
        if (!std::isfinite(v))
            return pfx::SayRefusal(name, MCR_BAD_ARGUMENT, "the range ends must be numbers");
        ends[i] = rangeEnd(v);
    }
    // Only the low 16 bits count: 65537 is mode 1.
    const int mode = static_cast<uint16_t>(intArgument(call, 4));
    const LevelTable table
        = StretchTable(StretchAppliedRange(mode), ends[0], ends[1], ends[2], ends[3], StretchWrap(mode));
    // Deep samples keep their precision: they go through the display as
    // the stretch dialog's OK writes them, so that a recorded stretch
    // replays to the same pixels.
    const int result = deepType(typeOf(area))
        ? BurnThroughDisplay(call.mainWindow, area, table)
        : ApplyTableToArea(pfx::ProgressOf(call.progress), call.mainWindow, area, table, kNameAutoLut);
    return result == 0 ? 0 : pfx::SayRefusal(name, result, ApplyFailure(result));
}

LONG equalize(const MacroCall& call, CORAREA area)
{
    const char* name = "VtHstEqualize";
    if (call.request->argCount < 1)
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT, "the argument mode is missing");
    // The low 16 bits are taken as signed: 65535 becomes -1 and is refused, while 65538 becomes 2
    // and is accepted.
    const int mode = static_cast<int16_t>(intArgument(call, 0));
    if (mode < EQ_BESTFIT || mode > EQ_EXPONENTIAL)
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT,
            "mode must be EQ_BESTFIT, EQ_LINEAR, EQ_BELL, EQ_LOGARITHMIC or EQ_EXPONENTIAL (0-4), not "
                + std::to_string(mode));
    const int result = equalizeArea(call.mainWindow, area, mode, kNameEqualize);
    // A type the core cannot equalise is reported as a bad argument instead of the core's own
    // code, with the image type named.
    if (result == COR_ERR_BAD_TYPE)
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT,
            std::string("equalise does not work on ") + typeName(typeOf(area)) + ": the image is unchanged");
    if (result != 0)
        return pfx::SayRefusal(name, result, "a row of the image could not be read or written");
    return 0;
}

} // namespace

// Writes the table into the pixels by making it the image's display map for a moment and letting
// ApplyDisplayLut apply that map. The old map is read first, and failure to read it ends the call
// before anything is changed.
int BurnThroughDisplay(HWND app, CORAREA area, const LevelTable& table)
{
    const CORIMG image = CorImgAreaImage(area);
    std::array<BYTE, 768> kept {};
    if (CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, kept.data()) != 0)
        return COR_ERR_BAD_IMAGE;
    // The same 256 levels serve red, green and blue, so a colour image is treated alike in its
    // three channels.
    std::array<uint8_t, 768> map = Triple(table);
    CorImgControl(image, COR_CTL_SET_DISPLAY_MAP, 0, 0, map.data());
    const int result = ApplyDisplayLut(app, area, kTextAdjusting, kTextAutoLut);
    if (result == 0) {
        // The table is in the pixels and the display records are neutral
        // again: so is the display map.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint8_t(i % 256);
        CorImgControl(image, COR_CTL_SET_DISPLAY_MAP, 0, 0, map.data());
    } else {
        // The pixels were not fully converted, so the display gets back the map it had before the
        // call.
        CorImgControl(image, COR_CTL_SET_DISPLAY_MAP, 0, 0, kept.data());
    }
    return result;
}

// Covers the codes of both ApplyTableToArea and BurnThroughDisplay. A code without its own case
// gets the text for a failed row.
const char* ApplyFailure(int code)
{
    switch (code) {
    case kApplyFailed:
        return "a frame or a row of the image could not be opened: the image is unchanged";
    case COR_ERR_CANCELLED:
        return "cancelled: the rows done so far stay changed (Undo restores them)";
    case COR_ERR_NO_MEMORY:
        return "out of memory for a row: the image is unchanged";
    default:
        return "a row of the image could not be read or written: the rows before it are changed (Undo restores them)";
    }
}

// Replaces each 8-bit sample of the area by its table entry, row by row. Returns 0 or a COR_ERR
// code; rows written before a failure or a cancel stay changed.
int ApplyTableToArea(ProgressCallback progress, HWND app, CORAREA area, const LevelTable& table, const char* name)
{
    WORD size[2] = {0, 0};
    if (CorImgAreaInfo(area, COR_CTL_AREA_SIZE, 0, 0, size) != 0)
        return COR_ERR_BAD_IMAGE;
    const int width = size[0], height = size[1];
    const LONG type = typeOf(area);
    // Colour rows carry three bytes per pixel: 640 pixels take 1920 bytes in colour and 640 in
    // grey.
    const size_t rowBytes = size_t(width) * (colourType(type) ? 3 : 1);
    std::vector<uint8_t> row;
    // The buffer is allocated before the undo request and the first write, so running out of
    // memory leaves nothing to take back.
    try {
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        return COR_ERR_NO_MEMORY;
    }
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    SaveUndoRequest undo {name, rect, nullptr};
    pfx::Request(app, REQ_SAVE_UNDO, &undo);
    const AOISHAPE shape = OpxAoiGetAreaShape(area);
    if (progress) {
        progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(name));
        progress(PROGRESS_RANGE, 0, height - 1, 0);
    }
    int result = 0;
    for (int y = 0; y < height && result == 0; ++y) {
        if (CorImgReadRow(area, y, row.data(), 1) != 0) {
            result = COR_ERR_BAD_LINE;
            break;
        }
        // Byte values 0-255 index the table directly, whichever channel a byte belongs to.
        for (uint8_t& b : row)
            b = table[b];
        if (OpxAoiWriteRow(area, shape, y, row.data(), 1) != 0)
            result = COR_ERR_BAD_LINE;
        else if (progress && y % 10 != 0 && progress(PROGRESS_STEP, y, 0, 0) == 1)
            result = COR_ERR_CANCELLED;
    }
    // Also sent after an error or a cancel, so each PROGRESS_BEGIN gets its end.
    if (progress)
        progress(PROGRESS_END, 0, 0, 0);
    pfx::Request(app, REQ_DISCARD_UNDO);
    // Set whatever the result, because rows before a failure may already hold new values.
    CorImgControl(CorImgAreaImage(area), COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return result;
}

// Runs one of the three commands on the active image. The area is opened once here and stays open
// until the handler has returned; the handlers neither open nor close it.
LONG ContrastMacroExec(const MacroCall& call)
{
    // Only the low 16 bits name the command: 78556 (65536 + 13020) is VtLutBinarize.
    const int command = call.command & 0xFFFF;
    if (command != kBinarizeCommand && command != kStretchCommand && command != kEqualizeCommand)
        return MACRO_UNKNOWN_COMMAND;
    const char* name = command == kBinarizeCommand ? "VtLutBinarize"
        : command == kStretchCommand               ? "VtLutStretch"
                                                   : "VtHstEqualize";
    // The handlers read call.request without a test of their own, so null must stop here.
    if (!call.request)
        return pfx::SayRefusal(name, MCR_BAD_ARGUMENT, "the command came without its arguments");
    const ActiveArea active(call.mainWindow);
    // Tested before the area, which is null in this case too; the other order would report a
    // missing image as an area that cannot be opened.
    if (active.image() < 0)
        return pfx::SayRefusal(name, MCR_NOT_FOUND, "no image is open");
    if (!active.area())
        return pfx::SayRefusal(name, MCR_NO_MEMORY, "the image's area of interest cannot be opened");
    LONG result = 0;
    if (command == kBinarizeCommand)
        result = binarize(call, active.area());
    else if (command == kStretchCommand)
        result = stretch(call, active.area());
    else
        result = equalize(call, active.area());
    // Done after a refusal as well, since a command that failed midway may have changed some rows.
    invalidateActive(call.mainWindow);
    return result;
}

// Returns -1 on every path, so the value does not tell whether anything was done. `areaArgument`
// is an area handle passed as a number; a null one ends the call without a message.
int StretchMenu(HWND app, int code, LPARAM areaArgument, ProgressCallback progress)
{
    const auto area = reinterpret_cast<CORAREA>(areaArgument);
    if (code >= kFirstEqualizeCode && code < kFirstEqualizeCode + 5) {
        if (!area)
            return -1;
        const int mode = code - kFirstEqualizeCode;
        if (mode == EQ_BESTFIT && typeOf(area) == IMC_FLOAT) {
            // A floating-point image is spread over the span its area holds.
            double stats[6] = {};
            // The range is set only when the statistics succeeded and the span is not reversed;
            // otherwise equalising goes ahead with the range the image has. The range statement is
            // recorded before the equalise statement, so a replay runs them in the same order.
            if (OpxHstAreaStats(area, stats) == 0 && stats[1] >= stats[0]) {
                CorImgControl(CorImgAreaImage(area), COR_CTL_SET_INTENSITY_RANGE, 0, 0, stats);
                pfx::Record(app, "VtWsChangeDescription(INF_RANGE, \"auto\")");
            }
        }
        // Only a successful equalise is recorded, so a failed one leaves no VtHstEqualize line in
        // the macro. The code test above keeps `mode` within the five statements.
        if (equalizeArea(app, area, mode, kNameEqualize) == 0)
            pfx::Record(app, kEqualizeStatements[mode]);
        invalidateActive(app);
        return -1;
    }
    if (code == kBinarizeMenuCode || code == kStretchMenuCode) {
        if (!area)
            return -1;
        const LONG type = typeOf(area);
        // The types VtLutBinarize refuses with a message end here silently, for the stretch dialog
        // too. The dialogs are not given the area; it serves only for this check.
        if (type == IMC_BILEVEL || type == IMC_PALETTE || colourType(type))
            return -1;
        if (code == kBinarizeMenuCode)
            RunBinarizeDialog(app, progress);
        else
            RunStretchDialog(app, progress);
        return -1;
    }
    return -1;
}

} // namespace vtlut

// The macro entry of the stretch, binarize and equalise commands (also
// reached through MacroExecFunction).
PFX_EXPORT(int, ContrastMacroExecFunction, (HWND mainWindow, int command, void* request, ProgressCallback* progress),
    (mainWindow, command, request, progress), -8)
{
    // The request is cast unchecked, so callers must pass a MacroRequest or null; null is answered
    // with a refusal. The call record is a temporary that lasts until ContrastMacroExec returns.
    return static_cast<int>(
        vtlut::ContrastMacroExec(MacroCall {mainWindow, command, static_cast<MacroRequest*>(request), progress}));
}
