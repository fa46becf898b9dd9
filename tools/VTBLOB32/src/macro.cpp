// The macro commands of the Count/Size tool (4000-4330).
//
// Every handler reads its arguments from the request's value slots in
// order; a slot the vocabulary marks `I` carries a 16-bit value in its low
// half, `L` a 32-bit value and `F` the bits of a single.  Outputs are
// written only when the slot is an output block of at least the bytes
// written (the stubs of the macro library size it from the caller's
// variable).  Common results: 0 success, -6 no active image window, -10 no
// object set, -7 bad argument.  The engine operations record their own
// statements; the handlers record nothing.
#include "blob.h"

#include "kspfx/host.h"
#include "macroargs.h"

#include "vtproto/apprequest.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace blob {

namespace {

// Texts the macro commands show: 20006 when VtBlbCount finds no usable colour selection, 20104
// while its template mode waits for the user's own count, and 20105 while VtBlbGet code 110 waits
// for a click.
const VtStringEntry kMacroStrings[] = {
    {20006, "先に色を選択して下さい"},
    {20104, "ｵﾌﾟｼｮﾝを選択してｶｳﾝﾄして下さい"},
    {20105, "ｵﾌﾞｼﾞｪｸﾄをｸﾘｯｸして下さい"},
};

const StringTable g_macroStrings(kMacroStrings);

// ---- The active image and its record ------------------------------------------------------

bool isColourType(int type)
{
    // These three types carry ranges for channels 0 to 2. Any other type is handled with channel 0
    // alone, so VtBlbGet refuses its channels 1 and 2.
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// The set of range `range` of the active image's record, 0 when none.
LONG setOf(const CountState* record, int range)
{
    // A null record is accepted, so callers can pass activeRecord() unchecked. The range is tested
    // before it indexes the sets.
    if (!record || range < 0 || range >= kRanges)
        return 0;
    // A stored handle that is no longer valid also comes back as 0, so callers need a single test
    // against 0.
    return validSet(record->sets[range]) ? record->sets[range] : 0;
}

// Brings the main window's controls in line with the record after a command changed its ranges or
// settings. With the window closed there is nothing to do. The flag passed on is true while the
// active image has no record.
void refreshControls()
{
    if (HWND w = tool().mainWindow)
        RefreshMainWindowControls(w, activeRecord() == nullptr);
}

// The record's ranges into the image's segmentation property, when it has one.
void copyRangesToSegmentation(const CountState& record)
{
    // VtBlbCount reads the ranges back from this property when automatic ranges are off. Ranges
    // set by a macro must therefore be copied here, or the next count would replace them with the
    // older ones in the property. Without a property the record alone holds them.
    CSegProp* seg = segGetProp(activeImage());
    if (!seg)
        return;
    rangesToSegmentation(record, *seg);
}

// One range of channel 0 [low, high], named after its 1-based number.
void setRange(CountState& record, int index, float low, float high)
{
    // The index is not checked here, so callers must keep it within 0 to kRanges - 1. Channels 1
    // and 2 keep their values; index 0 gets the name for number 1.
    RangeRecord& r = record.ranges[index];
    r.low[0] = low;
    r.high[0] = high;
    nameRange(r, index + 1);
}

// Shows the text in the main program's macro message window and waits
// until the user ends it.
void waitInMacroMessage(UINT stringId)
{
    // The string must outlive the call: its pointer travels in the message, and SendMessage does
    // not return until the receiver has handled it.
    const std::string message = text(stringId);
    SendMessage(tool().app, MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>(message.c_str()));
}

// Serves the thread's messages until the segmentation tool's range
// selection has ended (the client procedure clears the flag).
void pumpUntilRangeSelectionEnds()
{
    // A nested message loop: the command must not return to the macro before the selection is
    // over, yet the windows the user works in need their messages. If the flag is already clear on
    // entry, the loop ends at once.
    MSG m;
    while (tool().rangeSelection) {
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            // With an empty queue the loop rests for 5 ms instead of spinning, then looks at the
            // flag again.
            Sleep(5);
            continue;
        }
        // PeekMessage has removed WM_QUIT from the queue, so it is posted again with its exit code
        // for the outer message loop. The flag is cleared as well, because no selection can finish
        // after that.
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            tool().rangeSelection = false;
            break;
        }
        // Dispatching may run the procedure that clears the flag, which is why the loop tests it
        // again after each message.
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// The template-mode range selection of VtBlbSetRange and VtBlbMultiRanges.
void runRangeSelection()
{
    StartRangeSelection();
    pumpUntilRangeSelectionEnds();
}

// A line in the main program's output window (standard output headless).
void outputLine(const std::string& line)
{
    HWND app = tool().app;
    const std::string textLine = line + "\r\n";
    // Without a main program window there is nobody to send to, so the line goes to the standard
    // error stream with a plain line feed.
    if (!app) {
        std::fprintf(stderr, "Count/Size: %s\n", line.c_str());
        return;
    }
    // The request is built as a macro command with two arguments, the text pointer and -1; the
    // other fields stay zero. Both the structure and the text are locals, which is sound because
    // SendMessage waits for the receiver.
    MacroCommandArgs args {};
    args.argCount = 2;
    args.values[0] = reinterpret_cast<LONG_PTR>(textLine.c_str());
    args.values[1] = -1;
    SendMessage(app, MSG_MACRO_COMMAND, static_cast<WPARAM>(kOutputCommand), reinterpret_cast<LPARAM>(&args));
}

// ---- VtBlbGet ------------------------------------------------------------------------------

// The objects of class `cls` (0 all): only those in range with `inRange`,
// of the current macro range only with `macroRangeOnly`.
LONG countObjects(const CountState& record, int cls, bool inRange, bool macroRangeOnly)
{
    // The class goes into bits 16 to 23 and the in-range flag into the low part. Class 3 with
    // inRange gives 0x30000 | OPXBLB_FLAG_OUT. Class bits above the low eight are dropped.
    const LONG parameter = (static_cast<LONG>(cls & 0xFF) << 16) | (inRange ? OPXBLB_FLAG_OUT : 0);
    if (!macroRangeOnly)
        return CountInRange(&record, parameter);
    // The macro range is the one last chosen with VtBlbRange. Without a valid set there, the count
    // is 0 rather than an error.
    const LONG set = setOf(&record, tool().macroRange);
    if (!set)
        return 0;
    const LONG n = OpxBlbObjectAttr(set, 30, 0, parameter, nullptr);
    // A negative answer from the engine is a failure code, not a count, and is given as 0.
    return n > 0 ? n : 0;
}

// A count for a 16-bit answer: counts above 32767 are given as 32767, and
// the first time in a process the output window says so.
int16_t saturatedCount(LONG n)
{
    // The flag lives in the tool's macro state under this local type, so it outlasts the call and
    // the warning is not repeated for later counts.
    struct Warned {
        bool once = false;
    };
    bool& warned = tool().macroPart.as<Warned>().once;
    // 32767 still fits and passes unchanged; 32768 is the first count to be capped and reported.
    if (n <= 32767)
        return static_cast<int16_t>(n);
    if (!warned) {
        // Set before the line is sent, so a further count made while the main program handles the
        // message does not warn again.
        warned = true;
        outputLine("VtBlbGet: " + std::to_string(n)
            + " objects are more than a 16-bit count holds; 32767 is given (bit 2 of the third argument asks for "
              "the full count)");
    }
    return 32767;
}

// Computes a threshold from the active image's area and writes it as a single. Failures before the
// output step, including one in the threshold computation itself, are reported as kNoWindow;
// kBadArgument is left for an unusable output slot.
LONG getAutoThreshold(const MacroCall& c, int out)
{
    const CORIMG image = activeImage();
    if (image < 0)
        return kNoWindow;
    pfx::Request(tool().app, REQ_GET_AOI, 0);
    CORAREA area = OpxAoiOpenArea(image, 1, nullptr);
    if (!area)
        return kNoWindow;
    double t = 0.0;
    const int r = OpxBlbAutoThreshold(area, &t, 0);
    // The area is closed before the result is examined, so a failed threshold does not leave it
    // open.
    OpxAoiCloseArea(area);
    if (r != 0)
        return kNoWindow;
    return put(c, out, static_cast<float>(t)) ? 0 : kBadArgument;
}

// Answers a range's bounds by channel: 0 gives the first channel's pair for any image, 1 and 2
// give the other pairs, and -1 gives six singles as low and high for channels 0, 1 and 2. The last
// three forms need a colour image. The range is checked against kRanges, not rangeCount, so a
// range not in use answers its stored values.
LONG getRangeBounds(const MacroCall& c, const CountState& record, int range, int which, int out)
{
    if (range < 0 || range >= kRanges)
        return kBadArgument;
    const RangeRecord& r = record.ranges[range];
    if (which == 0)
        return put(c, out, std::array<float, 2> {r.low[0], r.high[0]}) ? 0 : kBadArgument;
    if (!isColourType(imageType(activeImage())))
        return kBadArgument;
    if (which == 1 || which == 2)
        return put(c, out, std::array<float, 2> {r.low[which], r.high[which]}) ? 0 : kBadArgument;
    if (which == -1)
        return put(c, out, std::array<float, 6> {r.low[0], r.high[0], r.low[1], r.high[1], r.low[2], r.high[2]})
            ? 0
            : kBadArgument;
    return kBadArgument;
}

LONG getOutlineCount(const MacroCall& c, LONG set, LONG object, int out)
{
    // The points are fetched into a scratch buffer for up to 32000 of them just to learn their
    // number; they are not handed out.
    std::vector<POINT> points(32000);
    const LONG n = OpxBlbGetOutline(set, object, points.data(), static_cast<LONG>(points.size()), 0);
    if (n < 0)
        return kBadArgument;
    // The answer is one more than the engine's number: 12 points are given as 13. The cap keeps it
    // within a 16-bit slot.
    return put(c, out, static_cast<int16_t>(std::min<LONG>(n + 1, 32767))) ? 0 : kBadArgument;
}

// Copies an object's outline into the caller's block and returns the number of points, not 0, on
// success.
LONG getOutlinePoints(const MacroCall& c, LONG set, LONG object, int most, int out)
{
    const size_t room = outputSize(c, out) / sizeof(POINT);
    if (most <= 0 || room == 0)
        return kBadArgument;
    // The smaller of the block's room and the wanted number limits the fetch. With 8-byte points,
    // an 800-byte block has room for 100, so a request for 60 fetches up to 60 and a request for
    // 500 up to 100.
    const LONG capacity = static_cast<LONG>(std::min<size_t>(room, static_cast<size_t>(most)));
    std::vector<POINT> points(static_cast<size_t>(capacity));
    const LONG n = OpxBlbGetOutline(set, object, points.data(), capacity, 0);
    if (n < 0)
        return kBadArgument;
    std::memcpy(
        output(c, out, sizeof(POINT) * static_cast<size_t>(n)), points.data(), sizeof(POINT) * static_cast<size_t>(n));
    return n;
}

LONG getMeasurementName(const MacroCall& c, int id, int out)
{
    // The slot's existence is tested before its flags are read, since the flags are indexed by the
    // slot number.
    if (id < 0 || id >= kMeas || !hasSlot(c, out) || (c.request->flags[out] & MACRO_ARG_OUT) == 0)
        return kBadArgument;
    const size_t room = outputSize(c, out);
    const std::string& name = measName(id);
    // A name is given whole or not at all: a name of 4 bytes needs a block of at least 5, for the
    // terminating zero.
    if (room < name.size() + 1)
        return kBadArgument;
    std::memcpy(output(c, out, name.size() + 1), name.c_str(), name.size() + 1);
    return 0;
}

// Code 110: the user clicks an object while the macro message window waits.
LONG pickObject(const MacroCall& c, int out)
{
    // The output slot is tested first, so the user is not asked to click when the answer could not
    // be delivered.
    if (!output(c, out, sizeof(int16_t)))
        return kBadArgument;
    Tool& t = tool();
    // The last pick is cleared before waiting starts, so an old one cannot be taken for the answer
    // when the user ends the message without clicking. The flag is up just while the message
    // waits.
    t.pickedObject = -1;
    t.pickedRange = -1;
    t.pickWaiting = true;
    waitInMacroMessage(20105);
    t.pickWaiting = false;
    // The answer is 1-based to leave 0 for no pick: object 0 is given as 1.
    const LONG picked = t.pickedObject >= 0 ? t.pickedObject + 1 : 0;
    put(c, out, static_cast<int16_t>(std::min<LONG>(picked, 32767)));
    return 0;
}

// Serves the VtBlbGet codes below 1000. Slots 1 and 2 are read once as a 32-bit and a 16-bit
// parameter, whose meaning depends on the code; for example, code 101 takes an object in slot 1
// and code 108 a measurement in slot 2. Codes that work on a set use the current macro range.
LONG getBelow1000(const MacroCall& c, const CountState& record, int code, int out)
{
    const LONG p1 = arg32(c, 1);
    const int p2 = arg16(c, 2);
    const LONG set = setOf(&record, tool().macroRange);
    if (out < 0)
        return kBadArgument;
    switch (code) {
    case 1: {
        // Bit 0 of the second parameter asks for in-range objects, bit 1 for the macro range
        // alone, bit 2 for a 32-bit answer. A value of 5 thus counts the in-range objects of the
        // whole record and writes a LONG.
        const LONG n = countObjects(record, static_cast<int>(p1), (p2 & 1) != 0, (p2 & 2) != 0);
        if ((p2 & 4) != 0)
            return put(c, out, static_cast<LONG>(n)) ? 0 : kBadArgument;
        return put(c, out, saturatedCount(n)) ? 0 : kBadArgument;
    }
    // Counts like code 1, but the answer is 32-bit whatever bit 2 says, so the output block must
    // hold a LONG.
    case 7: {
        const LONG n = countObjects(record, static_cast<int>(p1), (p2 & 1) != 0, (p2 & 2) != 0);
        return put(c, out, static_cast<LONG>(n)) ? 0 : kBadArgument;
    }
    case 2:
        return put(c, out, static_cast<LONG>(set)) ? 0 : kBadArgument;
    case 3:
        return getAutoThreshold(c, out);
    case 4:
        return put(c, out, static_cast<int16_t>(record.rangeCount)) ? 0 : kBadArgument;
    case 5: {
        LONG sites = 0;
        if (const int r = PopSiteCount(activeRecord(), &sites))
            return r;
        // The site count goes into a 16-bit slot, so it is held within 0 to 32000.
        return put(c, out, static_cast<int16_t>(std::clamp<LONG>(sites, 0, 32000))) ? 0 : kBadArgument;
    }
    case 6: {
        if (p2 < 2000 || p2 > 2003)
            return kBadArgument;
        float summary[4] = {};
        if (const int r = PopSummary(activeRecord(), p2, summary))
            return r;
        return put(c, out, std::array<float, 4> {summary[0], summary[1], summary[2], summary[3]}) ? 0 : kBadArgument;
    }
    case 8: {
        // Here the second parameter is a number of flags, not an id. kMeas itself is allowed and
        // gives the flags of ids 0 to kMeas - 1.
        if (p2 < 0 || p2 > kMeas)
            return kBadArgument;
        void* buffer = output(c, out, sizeof(int16_t) * static_cast<size_t>(p2));
        if (!buffer)
            return kBadArgument;
        for (int id = 0; id < p2; ++id) {
            const int16_t flag = static_cast<int16_t>(record.measEnabled[id] & 0xFFFF);
            // The flags are copied as bytes because the caller's block comes as an untyped
            // pointer.
            std::memcpy(static_cast<char*>(buffer) + sizeof flag * static_cast<size_t>(id), &flag, sizeof flag);
        }
        return 0;
    }
    case 100:
        return set ? getOutlineCount(c, set, p1, out) : kNoWindow;
    case 101: {
        if (!set)
            return kNoWindow;
        LONG box[4] = {};
        if (OpxBlbObjectAttr(set, 4, p1, 0, box) < 0)
            return kBadArgument;
        return put(c, out, std::array<LONG, 4> {box[0], box[1], box[2], box[3]}) ? 0 : kBadArgument;
    }
    case 102:
        return set ? getOutlinePoints(c, set, p1, p2, out) : kNoWindow;
    case 103: {
        if (!set)
            return kNoWindow;
        OPXBLB_STATS stats {};
        // A result of 0 is refused like a failure, so empty statistics do not reach the caller as
        // if they were measured.
        if (OpxBlbMeasStats(set, &stats, p2, static_cast<int>(p1)) <= 0)
            return kBadArgument;
        return put(c, out, stats) ? 0 : kBadArgument;
    }
    case 105:
        return getRangeBounds(c, record, static_cast<int>(p1), p2, out);
    case 107: {
        if (!set)
            return kNoWindow;
        LONG flags = 0;
        // The object number is 0-based and checked against the set's count before its flags are
        // asked for.
        if (p1 < 0 || p1 >= OpxBlbObjectCount(set) || OpxBlbObjectAttr(set, 7, p1, 0, &flags) < 0)
            return kBadArgument;
        // The class is the low byte of the flags. An excluded object answers -1 whatever class it
        // has, so -1 cannot be confused with a class from 0 to 255.
        const int16_t cls = (flags & OPXBLB_FLAG_EXCLUDED) != 0 ? -1 : static_cast<int16_t>(flags & 0xFF);
        return put(c, out, cls) ? 0 : kBadArgument;
    }
    case 108:
        return getMeasurementName(c, p2, out);
    case 110:
        return pickObject(c, out);
    case 112: {
        LONG value = 0;
        // These values are read from the set of range 0, whatever the macro range is. Another
        // parameter, or no set there, answers 0 with success.
        if (p2 >= 1000 && p2 <= 1002) {
            const LONG first = setOf(&record, 0);
            value = first ? OpxBlbParam(first, 26, 0, p2, nullptr) : 0;
        }
        return put(c, out, static_cast<int16_t>(std::clamp<LONG>(value, -32768, 32767))) ? 0 : kBadArgument;
    }
    case 115: {
        // Over range p1 - 1, or all ranges for p1 = 0.
        OPXBLB_STATS stats {};
        // The 1-based range becomes an index, with -1 standing for the whole record: 3 asks for
        // index 2, 0 for all ranges.
        if (Statistics(&record, stats, p2, 0, static_cast<int>(p1) - 1, nullptr) <= 0)
            return kBadArgument;
        return put(c, out, stats) ? 0 : kBadArgument;
    }
    default:
        return MACRO_UNKNOWN_COMMAND;
    }
}

// Runs an action on the active image's counted objects: 0, or the failure
// of needObjects with nothing done.
template<typename Action> LONG onCountedObjects(Action action)
{
    // The action's own outcome is not looked at: 0 means it was run.
    if (const LONG r = needObjects())
        return r;
    action();
    return 0;
}

} // namespace

} // namespace blob

using namespace blob;

// ---- Attributes, counting and ranges --------------------------------------------------------

LONG vtblob32::serveVtBlbSetAttr(const MacroCall& c)
{
    // The value is read unsigned, so 40000 arrives as 40000 and not as -25536.
    return setAttribute(arg16(c, 0), argU16(c, 1));
}

// Counts the objects and answers how many are in range. In template mode the user does the
// counting in the main window while the macro waits; otherwise the ranges are brought up to date
// and the count runs directly.
LONG vtblob32::serveVtBlbCount(const MacroCall& c)
{
    (void)c;
    Tool& t = tool();
    if (!activeWindow())
        return kNoWindow;
    if (templateMode()) {
        // Remembered so that a window the user already had open stays open afterwards; one opened
        // for this command is closed again.
        const bool wasOpen = t.mainWindow != nullptr;
        // The main program's window takes no mouse or keyboard input while the user works in the
        // count window. It must be enabled again once the wait ends, or it would stay dead to the
        // user.
        EnableWindow(t.app, FALSE);
        OpenFromMenu(t.app, kMainWindowCode, t.progress);
        waitInMacroMessage(20104);
        EnableWindow(t.app, TRUE);
        if (!wasOpen && t.mainWindow)
            SendMessage(t.mainWindow, WM_CLOSE, 0, 0);
        return CountInRange(activeRecord(), OPXBLB_FLAG_OUT);
    }
    CountState& record = recordOrDefault();
    // With automatic ranges on, the segmentation is not consulted. With them off, the image's
    // segmentation property, when present, overrides the ranges held in the record.
    if (!record.autoRange) {
        const CORIMG image = activeImage();
        if (const CSegProp* seg = segGetProp(image)) {
            // A colour selection made before the image became grey holds
            // no ranges of its intensities.
            if (isColourType(seg->imageType) && !isColourType(imageType(image))) {
                messageBox(t.app, text(20006), MB_OK | MB_ICONEXCLAMATION);
                return kNoArea;
            }
            rangesFromSegmentation(*seg, record);
        }
    }
    const int result = CountObjects(-1, -1);
    // Result 2 gets the same message as a stale colour selection; other non-zero results are
    // returned as kNoArea without a message.
    if (result == 2) {
        messageBox(t.app, text(20006), MB_OK | MB_ICONEXCLAMATION);
        return kNoArea;
    }
    if (result != 0)
        return kNoArea;
    return CountInRange(activeRecord(), OPXBLB_FLAG_OUT);
}

LONG vtblob32::serveVtBlbDelete(const MacroCall&)
{
    return onCountedObjects([] { DeleteAllObjects(nullptr); });
}

LONG vtblob32::serveVtBlbSetRange(const MacroCall& c)
{
    CountState& record = recordOrDefault();
    // Automatic ranges go off in both branches, or a later count would not take its ranges from
    // the selection made here. Template mode without an active window falls through to the given
    // values.
    record.autoRange = 0;
    if (templateMode() && activeWindow()) {
        runRangeSelection();
        return 0;
    }
    // The command leaves one range in use: ranges beyond the first keep their stored bounds but no
    // longer count.
    record.rangeCount = 1;
    setRange(record, 0, static_cast<float>(argU16(c, 0)), static_cast<float>(argU16(c, 1)));
    copyRangesToSegmentation(record);
    refreshControls();
    return 0;
}

LONG vtblob32::serveVtBlbMultiRanges(const MacroCall& c)
{
    const int count = arg16(c, 1);
    // The number of ranges is checked before the template branch, so a bad one is refused there
    // too.
    if (count < 1 || count > kRanges)
        return kBadArgument;
    CountState& record = recordOrDefault();
    if (templateMode() && activeWindow()) {
        record.autoRange = 0;
        runRangeSelection();
        return 0;
    }
    // Each range takes two singles, low then high: three ranges need 24 bytes.
    const size_t bytes = sizeof(float) * 2 * static_cast<size_t>(count);
    // The slot must be a non-null input block of at least that size. The record is untouched until
    // these checks pass, so a refused call keeps the old ranges.
    if (!hasSlot(c, 0) || c.request->values[0] == 0 || (c.request->flags[0] & MACRO_ARG_IN) == 0
        || c.request->sizes[0] < static_cast<LONG>(bytes))
        return kBadArgument;
    std::vector<float> bounds(static_cast<size_t>(count) * 2);
    std::memcpy(bounds.data(), reinterpret_cast<const void*>(c.request->values[0]), bytes);
    record.autoRange = 0;
    record.rangeCount = count;
    for (int i = 0; i < count; ++i)
        setRange(record, i, bounds[2 * static_cast<size_t>(i)], bounds[2 * static_cast<size_t>(i) + 1]);
    copyRangesToSegmentation(record);
    refreshControls();
    return 0;
}

LONG vtblob32::serveVtBlbRange(const MacroCall& c)
{
    const int index = arg16(c, 0);
    if (index < 0 || index >= kRanges)
        return kBadArgument;
    // The index is 0-based and stays in force for later VtBlbGet and VtBlbData calls. The range
    // need not hold a set yet; those commands test that themselves.
    tool().macroRange = index;
    return 0;
}

LONG vtblob32::serveVtBlbSetRangeEx(const MacroCall& c)
{
    const int index = arg16(c, 0);
    CountState& record = recordOrDefault();
    // An index equal to the number of ranges appends one, and a larger one is refused so no gap
    // can arise. With two ranges in use, 0 and 1 overwrite, 2 appends, and 3 is a bad argument.
    if (index < 0 || index >= kRanges || index > record.rangeCount)
        return kBadArgument;
    if (index == record.rangeCount)
        record.rangeCount = index + 1;
    setRange(record, index, argFloat(c, 1), argFloat(c, 2));
    record.autoRange = 0;
    copyRangesToSegmentation(record);
    refreshControls();
    return 0;
}

// ---- Settings files ----------------------------------------------------------------------

namespace blob {

namespace {

constexpr LONG kCancelled = -12;

// VtBlbSaveSetting and VtBlbLoadSetting: the settings file of the record or
// the default record; in template mode the file dialog on the given name
// first.  0, -7 without a name or when the file cannot be used, -12 dialog
// cancelled.
LONG serveSettingsFile(const MacroCall& c, bool save)
{
    std::string name = argText(c, 0);
    Tool& t = tool();
    if (templateMode()) {
        // The dialog starts from the macro's name and may replace it, so the empty-name test has
        // to come after it.
        if (!ChooseSettingsFile(t.mainWindow ? t.mainWindow : t.app, name, save))
            return kCancelled;
    }
    if (name.empty())
        return kBadArgument;
    CountState& record = recordOrDefault();
    const int r = save ? SaveSettingsFile(name.c_str(), record) : LoadSettingsFile(name.c_str(), record);
    if (r != 0) {
        ReportSettingsFileError(t.mainWindow ? t.mainWindow : t.app, name, save);
        return fileRefused(r);
    }
    // Loading changes the record behind the controls; saving does not, so the refresh is left out
    // there.
    if (!save)
        refreshControls();
    return 0;
}

} // namespace

} // namespace blob

// ---- Windows ----------------------------------------------------------------------------------

LONG vtblob32::serveVtBlbShow(const MacroCall& c)
{
    const int mode = arg16(c, 0);
    Tool& t = tool();
    // Mode 0 does not open a window merely to close it. Any other mode opens a closed one first,
    // even a mode the switch below does not know.
    if (!t.mainWindow && mode != 0)
        blob::OpenFromMenu(t.app, kMainWindowCode, t.progress);
    // Read again after the opening, which may not have produced a window; the command then ends
    // with success.
    HWND w = t.mainWindow;
    if (!w)
        return 0;
    switch (mode) {
    case 0:
        SendMessage(w, WM_CLOSE, 0, 0);
        break;
    case 1:
        ShowWindow(w, SW_SHOW);
        SetActiveWindow(w);
        break;
    case 2:
        ShowWindow(w, SW_MINIMIZE);
        break;
    case 5:
        ShowWindow(w, SW_RESTORE);
        break;
    default:
        break;
    }
    return 0;
}

LONG vtblob32::serveVtBlbShowObjectWindow(const MacroCall& c)
{
    Tool& t = tool();
    // Any value but 1 closes the window, and closing needs no counted objects. Opening does, since
    // the window shows the currently selected object.
    if (arg16(c, 0) != 1) {
        if (t.objectWindow)
            SendMessage(t.objectWindow, WM_CLOSE, 0, 0);
        return 0;
    }
    if (const LONG r = needObjects())
        return r;
    OpenObjectWindow(t.selObject, t.selRange);
    return 0;
}

// The outline file commands take the name as given, also in template mode
// (whose file dialog is not offered); an empty name is a bad argument.
LONG vtblob32::serveVtBlbLoadOutline(const MacroCall& c)
{
    if (!activeWindow())
        return kNoWindow;
    const std::string file = argText(c, 0);
    if (file.empty() || file.size() >= kLongestName)
        return kBadArgument;
    const int read = LoadOutlineObjects(file.c_str());
    // The number of objects read is not passed on; success is plain 0.
    return read < 0 ? fileRefused(read) : 0;
}
LONG vtblob32::serveVtBlbLoadSetting(const MacroCall& c)
{
    return serveSettingsFile(c, false);
}
LONG vtblob32::serveVtBlbSaveOutline(const MacroCall& c)
{
    if (!activeWindow())
        return sayNoObjects("VtBlbSaveOutline", kNoWindow);
    const CountState* record = activeRecord();
    if (!hasValidSet(record))
        return sayNoObjects("VtBlbSaveOutline", kNoSet);
    const std::string file = argText(c, 0);
    if (file.empty() || file.size() >= kLongestName)
        return sayFailure("VtBlbSaveOutline", kBadArgument, "the file name is empty or too long");
    const int written = WriteOutlineFile(file.c_str(), *record);
    // Zero is success, and two results get their own text. Any other result is returned as it
    // came, with the memory message.
    switch (written) {
    case 0:
        return 0;
    case -985:
        // Objects, but none in range: nothing to write, as without objects.
        return sayFailure("VtBlbSaveOutline", kNoSet, "no counted object is in range; nothing was written");
    case -992:
        return sayFailure("VtBlbSaveOutline", fileRefused(written), ("the file cannot be written: " + file).c_str());
    default:
        return sayFailure("VtBlbSaveOutline", written, "not enough memory");
    }
}
LONG vtblob32::serveVtBlbSaveSetting(const MacroCall& c)
{
    return serveSettingsFile(c, true);
}

// ---- Editing ----------------------------------------------------------------------------------

LONG blob::needObjects()
{
    // The window is tested first, so a missing image is told apart from an image without objects.
    // Callers treat 0 as leave to go on; VtBlbGet then dereferences activeRecord() without a test
    // of its own.
    if (!activeWindow())
        return kNoWindow;
    return hasValidSet(activeRecord()) ? 0 : kNoSet;
}

LONG vtblob32::serveVtBlbSplitObjects(const MacroCall& c)
{
    if (const LONG r = needObjects())
        return r;
    const int mode = arg16(c, 0);
    // Mode 0 splits automatically. Modes 1 to 127 run the watershed with mode - 1, so 1 passes 0
    // and 127 passes 126. Any other mode changes nothing and still returns 0.
    if (mode == 0)
        SplitObjectsAuto();
    else if (mode == 1)
        SplitObjectsWatershed(0);
    else if (mode >= 2 && mode <= 127)
        SplitObjectsWatershed(mode - 1);
    return 0;
}

LONG vtblob32::serveVtBlbUpdate(const MacroCall& c)
{
    if (const LONG r = needObjects())
        return r;
    switch (arg16(c, 0)) {
    case 0:
        RedrawActiveObjects();
        break;
    case 1:
        if (HWND w = activeWindow())
            InvalidateRect(w, nullptr, TRUE);
        break;
    case 2:
    case 3:
        // The classes and range statistics tables are refreshed by the
        // count's own refresh; nothing more while they do not exist.
        RefreshToolWindows();
        break;
    case 4:
        // Unlike the other modes, which just refresh the display, this one removes objects.
        DeleteExcludedObjects(nullptr);
        break;
    default:
        break;
    }
    return 0;
}

LONG vtblob32::serveVtBlbRemoveHoles(const MacroCall&)
{
    return onCountedObjects([] { FillObjectHoles(); });
}

LONG vtblob32::serveVtBlbSmoothObjects(const MacroCall& c)
{
    // Without an active window or objects nothing happens; in template mode
    // the user chooses the amount, starting from the given one, and a
    // cancelled dialog smooths nothing.
    if (needObjects() != 0)
        return 0;
    int amount = arg16(c, 0);
    if (templateMode()) {
        amount = RunSmoothingDialog(tool().app, amount);
        // A negative amount is the dialog's sign of cancelling, so 0 remains a usable amount.
        if (amount < 0)
            return 0;
    }
    SmoothObjects(amount);
    return 0;
}

LONG vtblob32::serveVtBlbMeasure(const MacroCall&)
{
    return onCountedObjects([] { MeasureAgain(); });
}

LONG vtblob32::serveVtBlbFilter(const MacroCall&)
{
    return onCountedObjects([] { FilterAgain(activeRecord()); });
}

LONG vtblob32::serveVtBlbHideObject(const MacroCall& c)
{
    Tool& t = tool();
    if (const LONG r = needObjects())
        return r;
    if (templateMode()) {
        // The user picks the objects, so the object, range and mode arguments are not read in this
        // mode.
        ExcludeObjectsByClicking(t.mainWindow);
        return 0;
    }
    const LONG object = arg32(c, 0);
    const int range = arg16(c, 1);
    const int mode = arg16(c, 2);
    const CountState* record = activeRecord();
    const LONG set = setOf(record, range);
    // Checked before the selection changes, so a refused call leaves the selected object as it
    // was.
    if (!set || mode < 0 || mode > 3 || object < 0 || object >= OpxBlbObjectCount(set))
        return kBadArgument;
    // SetObjectExclusion() takes just a mode and works on the tool's selection, so the object has
    // to be selected first. It stays selected afterwards.
    t.selObject = object;
    t.selRange = range;
    SetObjectExclusion(mode);
    return 0;
}

LONG vtblob32::serveVtBlbFromAoi(const MacroCall& c)
{
    // A window is enough here: this command makes objects, so it does not ask for existing ones.
    if (!activeWindow())
        return kNoWindow;
    ObjectsFromAoi(arg16(c, 0));
    return 0;
}

LONG vtblob32::serveVtBlbCreateMask(const MacroCall&)
{
    if (const LONG r = needObjects())
        return r;
    HWND w = CreateObjectMask();
    if (!w)
        return -1;
    // The new window's document id is cut to its low 16 bits and returned as a signed value; -1
    // above reports that no mask was made.
    return static_cast<int16_t>(pfx::Request(tool().app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(w)) & 0xFFFF);
}

LONG vtblob32::serveVtBlbHitTest(const MacroCall& c)
{
    if (const LONG r = needObjects())
        return r;
    const CountState* record = activeRecord();
    const int x = arg16(c, 0);
    const int y = arg16(c, 1);
    // Starts at -1 for a record whose ranges hold no set; otherwise it ends as the engine's answer
    // for the last set tested.
    LONG last = -1;
    for (int range = 0; range < kRanges; ++range) {
        const LONG set = setOf(record, range);
        if (!set)
            continue;
        last = OpxBlbHitTest(set, x, y);
        // The lowest range with a hit wins, and the answer is the object's number without its
        // range.
        if (last >= 0)
            return last;
    }
    return last;
}

// ---- Measurements -----------------------------------------------------------------------------

LONG vtblob32::serveVtBlbSetFilterRange(const MacroCall& c)
{
    // Bit 0x4000 marks the bounds as calibrated and the remaining bits are the measurement: 0x4005
    // is measurement 5 with calibrated bounds. A negative argument stays negative without that bit
    // and is refused.
    const int raw = arg16(c, 0);
    const bool calibrated = (raw & 0x4000) != 0;
    const int id = raw & ~0x4000;
    if (id < 0 || id >= kMeas)
        return kBadArgument;
    double low = argFloat(c, 1);
    double high = argFloat(c, 2);
    if (calibrated) {
        // Without an active calibration, bounds marked as calibrated are stored as given.
        if (OPXCAL cal = activeCalibration()) {
            low = OpxBlbConvertValue(id, cal, low, 0);
            high = OpxBlbConvertValue(id, cal, high, 0);
        }
    }
    CountState& record = recordOrDefault();
    // Stored before the template dialog opens. The return value does not depend on how that dialog
    // ends.
    record.filterRange[id][0] = static_cast<float>(low);
    record.filterRange[id][1] = static_cast<float>(high);
    if (templateMode())
        RunMeasurementDialog(tool().mainWindow ? tool().mainWindow : tool().app, 0);
    return 0;
}

LONG vtblob32::serveVtBlbEnableMeas(const MacroCall& c)
{
    const int id = arg16(c, 0);
    const LONG on = static_cast<int16_t>(arg16(c, 1));
    if (id < -1 || id >= kMeas)
        return kBadArgument;
    CountState& record = recordOrDefault();
    // An id of -1 sets the same value for the whole table. The value is kept as a signed 16-bit
    // number and not reduced to 0 or 1.
    if (id == -1)
        std::fill(std::begin(record.measEnabled), std::end(record.measEnabled), on);
    else
        record.measEnabled[id] = on;
    if (templateMode())
        RunMeasurementDialog(tool().mainWindow ? tool().mainWindow : tool().app, 0);
    return 0;
}

LONG vtblob32::serveVtBlbGet(const MacroCall& c)
{
    const int code = arg16(c, 0);
    if (const LONG r = needObjects())
        return r;
    const CountState* record = activeRecord();
    const int out = outputSlot(c);
    if (code >= 1000) {
        LONG value = 0;
        // Codes 1000 to 1019 read attribute code - 1000, so 1005 reads attribute 5. Code 1007 and
        // anything above 1019 are refused before the attribute is asked for.
        if (code > 1019 || code == 1000 + 7 || getAttribute(*record, code - 1000, value) != 0)
            return kBadArgument;
        return put(c, out, static_cast<int16_t>(value)) ? 0 : kBadArgument;
    }
    return getBelow1000(c, *record, code, out);
}

// Copies blocks of object data into slot 3. The code picks the source: measurement values up to
// kMeas, object data from 1000, population tables from 2000 and 3000, and the cluster estimate at
// 3005. The result is the source's own count or code, except for the cluster estimate, which
// answers 0.
LONG vtblob32::serveVtBlbData(const MacroCall& c)
{
    const int code = arg16(c, 0);
    const LONG first = arg32(c, 1);
    const LONG last = arg32(c, 2);
    if (!activeWindow())
        return kNoWindow;
    const CountState* record = activeRecord();
    const LONG set = setOf(record, tool().macroRange);
    // The macro range must hold a set whatever the code is, so the table and cluster codes are
    // refused here as well.
    if (!set)
        return kNoSet;
    if (code >= 0 && code <= kMeas) {
        // The object numbers are passed on as WORDs, so the last may not exceed 0xFFFF.
        if (last < first || first < 0 || last > 0xFFFF)
            return kBadArgument;
        // Both ends are included: 10 to 14 is five objects and needs room for five singles.
        const size_t n = static_cast<size_t>(last - first + 1);
        float* out = static_cast<float*>(output(c, 3, sizeof(float) * n));
        if (!out)
            return kBadArgument;
        std::vector<WORD> indices(n);
        for (size_t i = 0; i < n; ++i)
            indices[i] = static_cast<WORD>(first + static_cast<LONG>(i));
        std::vector<float> values(n);
        const int r = OpxBlbGetValues(set, code, indices.data(), static_cast<LONG>(n), values.data());
        // The values go through a local buffer, so a failed read leaves the caller's block as it
        // was.
        if (r >= 0)
            std::memcpy(out, values.data(), sizeof(float) * n);
        return r;
    }
    if (code >= 1000 && code <= 1003) {
        if (last > 32000 || last < first || first < 0)
            return kBadArgument;
        const size_t n = static_cast<size_t>(last - first + 1);
        LONG* out = static_cast<LONG*>(output(c, 3, sizeof(LONG) * n));
        if (!out)
            return kBadArgument;
        std::vector<LONG> values(n);
        const LONG r = OpxBlbGetObjectData(set, code - 1000, first, last, values.data());
        // Just the values reported as read are copied, and no more than the block was checked for.
        if (r > 0)
            std::memcpy(out, values.data(), sizeof(LONG) * std::min(n, static_cast<size_t>(r)));
        return r;
    }
    if ((code >= 2000 && code <= 2003) || (code >= 3000 && code <= 3003)) {
        // The caller's block size, in whole singles, is what limits this copy; first and last are
        // passed on without a check here.
        const size_t capacity = outputSize(c, 3) / sizeof(float);
        float* out = capacity ? static_cast<float*>(output(c, 3, capacity * sizeof(float))) : nullptr;
        if (!out)
            return kBadArgument;
        return PopTableValues(activeRecord(), code, first, last, out, capacity);
    }
    if (code == 3005) {
        // The stored estimate is given out just while it is marked valid. The six singles are the
        // first five results followed by the typical size.
        if (!record->clusterValid)
            return kNoSet;
        const std::array<float, 6> estimate {static_cast<float>(record->clusterResults[0]),
            static_cast<float>(record->clusterResults[1]), static_cast<float>(record->clusterResults[2]),
            static_cast<float>(record->clusterResults[3]), static_cast<float>(record->clusterResults[4]),
            static_cast<float>(record->clusterTypicalSize)};
        return put(c, 3, estimate) ? 0 : kBadArgument;
    }
    return kBadArgument;
}
