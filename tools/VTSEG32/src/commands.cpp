// The macro commands of colour segmentation, 22500-22620, on the record of
// the active image (made by the prologue, SegTool::beginCommand).
#include "seg.h"
#include "segcube.h"
#include "segfile.h"
#include "segmask.h"
#include "segmodel.h"
#include "segpreview.h"
#include "segtags.h"
#include "segtool.h"

#include "vtproto/appmsg.h"
#include "vtseg32_macro.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace seg {

namespace {

// 0x400 is WM_USER, so the message number is 0x465.
constexpr UINT kPropSheetSetCurSel = 0x400 + 101; // PSM_SETCURSEL

// The arguments of one command.
struct Args {
    // Only a reference is held, so an Args must not outlive the call it was built from.
    const MacroCall& call;

    int count() const { return call.request ? call.request->argCount : 0; }
    bool has(int n) const { return count() >= n; }
    // Only the low 16 bits of a slot count: 0xFFFF reads as -1 here and as 65535 through u16. A
    // missing argument reads as 0, so a command for which 0 has a meaning must check the count
    // first.
    int16_t i16(int i) const { return i < count() ? static_cast<int16_t>(call.request->values[i]) : 0; }
    uint16_t u16(int i) const { return i < count() ? static_cast<uint16_t>(call.request->values[i]) : 0; }
    float f32(int i) const
    {
        // The slot carries the bit pattern of a float, not a number to convert: 0x3F800000 gives
        // 1.0f.
        return i < count() ? std::bit_cast<float>(static_cast<uint32_t>(call.request->values[i])) : 0.0f;
    }
    // A text argument, null when the slot holds none.
    const char* text(int i) const
    {
        if (i >= count() || !call.request->values[i])
            return nullptr;
        // The slot holds the address of the text. The pointer is borrowed, and nothing here copies
        // or frees it.
        return reinterpret_cast<const char*>(call.request->values[i]);
    }
};

const char* name(const MacroCall& call)
{
    return CommandName(call.command);
}

LONG tooFew(const MacroCall& call, int needed)
{
    return Refuse(name(call), kBadArgument, "it takes " + std::to_string(needed) + " arguments");
}

CSegProp& record()
{
    // The pointer is dereferenced without a test, so no handler may get here before the prologue
    // has set it.
    return *tool().prop;
}

void sendPage(int id, LPARAM lParam = 0)
{
    // With no page the message is dropped silently. With one, SendMessage returns only after the
    // page has handled it, so callers can read the changed record on the next line.
    if (HWND page = CurrentPage())
        SendMessage(page, WM_COMMAND, WPARAM(id), lParam);
}

void redrawPage()
{
    if (HWND page = CurrentPage())
        InvalidateRect(page, nullptr, TRUE);
}

// The colour of the current class by an attribute: red, green or blue.
uint8_t& classColour(CSegProp& prop, int attribute)
{
    // The index is clamped so that the returned reference always points into the class array. The
    // caller writes through it.
    CSegClass& c = prop.classes[std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1)];
    return attribute == 129 ? c.red : attribute == 130 ? c.green : c.blue;
}

// Load or merge (22510, 22520).
LONG loadRanges(const MacroCall& call, int merge)
{
    const Args a {call};
    CSegProp& prop = record();
    // In template mode the user picks the file in a dialog, and the command reports success
    // whatever happens there.
    if (tool().templateMode()) {
        LoadRangesDialog(SheetOpen() ? tool().sheet : MainWindow(), prop, merge);
        return 0;
    }
    const char* file = a.text(0);
    if (!file || !*file)
        return Refuse(name(call), kBadArgument, "no range file was given");
    // A record with one undefined class holds no ranges worth keeping. The switch to a plain load
    // must come before LoadRangeFile reads the flag.
    if (merge && prop.classCount <= 1 && prop.classes[0].defined == 0)
        merge = 0; // nothing to merge into: a plain load
    std::string why;
    const int rc = LoadRangeFile(prop, file, merge, &why);
    if (rc != 0) {
        if (!MacroRunning())
            Warn(kTextCannotLoad + ("\n" + why));
        // A negative code from the loader goes to the macro unchanged. A positive one is turned
        // into kBadArgument, so that every failure reaches Refuse as a refusal code.
        return Refuse(name(call), rc < 0 ? rc : kBadArgument,
            std::string("the range file ") + file + " cannot be loaded: " + why);
    }
    if (SheetOpen()) {
        // The page is refreshed before the preview is drawn, and the page in use decides which of
        // the two previews that is. With the sheet closed there is no preview to update, and the
        // mask is built directly.
        sendPage(kIdRefresh);
        if (prop.tabPage == SEG_PAGE_CUBE)
            UpdateCubePreview(prop);
        else
            UpdatePreview(prop);
    } else {
        CSegBuildActiveMask(prop);
    }
    // Both branches end here, but a failed load has returned earlier and commits nothing.
    CSegCommitProp(prop);
    return 0;
}

// The sensitivity of the colour cube changed: the current class's cells
// cleared and the cube freed (it is made again at the new division count).
void changeSensitivity(CSegProp& prop, int sensitivity)
{
    prop.sensitivity = sensitivity;
    // The cells can be cleared only while the cube exists, so this stands before FreeCube. A
    // record with no cube yet skips it.
    if (prop.cube)
        ClearCubeClass(prop.cube, prop.currentClass + 1, 0);
    FreeCube(prop);
}

// The common part of VtSegSelect and VtSegSelectArea; 0 or a refusal.
LONG selectPrologue(const MacroCall& call, int needed)
{
    // The count needed also tells the two commands apart: 2 is the plain selection, 5 the area
    // pick with its position and square.
    const Args a {call};
    if (!a.has(needed))
        return tooFew(call, needed);
    CSegProp& prop = record();
    if (!IsColourType(prop.imageType))
        return Refuse(name(call), kNotServed, "colours are selected only on colour images");
    const int mode = a.i16(0), sensitivity = a.i16(1);
    if (mode != 1 && mode != 2)
        return Refuse(name(call), kBadArgument, "the pick mode is neither SEG_SELADD (1) nor SEG_SELSUBTRACT (2)");
    if (sensitivity < 1 || sensitivity > 5)
        return Refuse(name(call), kBadArgument, "the sensitivity is not 1 to 5");
    // Only the area pick carries a square in slot 4. The sizes are odd, so the square has a centre
    // pixel.
    if (needed == 5) {
        const int square = a.i16(4);
        if (square != 1 && square != 3 && square != 5 && square != 7)
            return Refuse(name(call), kBadArgument, "the pick square is not 1, 3, 5 or 7 pixels");
    }
    // The mode is stored only after every check has passed, so a refused command leaves the record
    // as it was. Sensitivity and square are left to the caller, which must compare them with the
    // old values first.
    prop.pickMode = mode;
    return 0;
}

} // namespace

} // namespace seg

namespace vtseg32 {

using namespace seg;

// Unlike the other commands here, which return 0 on success, this one returns the document number
// of the window that is active once the mask is made.
LONG serveVtSegCreateMask(const MacroCall& call)
{
    const Args a {call};
    if (!a.has(3))
        return tooFew(call, 3);
    CSegProp& prop = record();
    const int type = a.i16(0);
    if (type != SEG_MASK_NEW && type != SEG_MASK_IN_PLACE && type != SEG_MASK_COLOUR)
        return Refuse(name(call), kBadArgument, "the mask type is not 4 (new), 5 (in place) or 6 (colour)");
    prop.maskType = type;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int made = CreateSegMask(prop, a.i16(1), a.i16(2), type == SEG_MASK_COLOUR ? 1 : 0);
    // The cursor is restored before any result is looked at, so the refusals below cannot leave
    // the wait cursor showing.
    SetCursor(previous);
    if (made == kNotServed)
        return Refuse(name(call), kNotServed, "masks cannot be made");
    if (made == kNoMemory)
        return Refuse(name(call), kNoMemory, "memory or an area of the image could not be had; the image is as it was");
    if (type == SEG_MASK_NEW)
        sendPage(kIdResetClass);
    // The active window is asked for only now, since making the mask may have changed it.
    const HWND window = ActiveWindow();
    if (!window)
        return Refuse(name(call), kNoImage, "no image window is active after the mask");
    return static_cast<LONG>(pfx::Request(MainWindow(), REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
}

LONG serveVtSegLoad(const MacroCall& call)
{
    return loadRanges(call, 0);
}

LONG serveVtSegMerge(const MacroCall& call)
{
    return loadRanges(call, 1);
}

LONG serveVtSegReset(const MacroCall& /*call*/)
{
    CSegProp& prop = record();
    ResetCurrentClass(prop);
    // The cube page keeps its selection in cube cells, the histogram page in cursor ranges, so
    // each needs its own clearing after the common reset.
    if (prop.tabPage == SEG_PAGE_CUBE) {
        // The class goes to ClearCubeClass as a number counted from one: class 0 is passed as 1.
        if (prop.cube)
            ClearCubeClass(prop.cube, prop.currentClass + 1, 0);
        if (prop.cubeHistory)
            CorImgFreeMem(prop.cubeHistory);
        // Pointer and depth are reset together with the free. A depth left above zero would
        // promise undo steps in memory that is gone.
        prop.cubeHistory = nullptr;
        prop.cubeHistoryDepth = 0;
    } else {
        ApplyCursorsToClass(prop);
        if (SheetOpen()) {
            UpdatePreview(prop);
            redrawPage();
        }
    }
    RefreshPreview(prop);
    return 0;
}

LONG serveVtSegSave(const MacroCall& call)
{
    const Args a {call};
    CSegProp& prop = record();
    if (tool().templateMode()) {
        SaveRangesDialog(prop);
        return 0;
    }
    const char* file = a.text(0);
    if (!file || !*file)
        return Refuse(name(call), kBadArgument, "no range file was given");
    // Only an exact 1 sets the flag. A missing second argument reads as 0 and clears it.
    prop.saveFlag = a.i16(1) == 1 ? 1 : 0;
    std::string why;
    const int rc = SaveRangeFile(prop, file, &why);
    // Only negative codes are failures here, while loadRanges takes any non-zero code as one.
    if (rc < 0)
        return Refuse(name(call), rc, std::string("the range file ") + file + " cannot be written: " + why);
    return 0;
}

LONG serveVtSegSelect(const MacroCall& call)
{
    if (const LONG refused = selectPrologue(call, 2))
        return refused;
    const Args a {call};
    CSegProp& prop = record();
    // The comparison needs the old sensitivity, which is why selectPrologue does not store the new
    // one. An equal value keeps the cube and the colours already picked in it.
    if (a.i16(1) != prop.sensitivity)
        changeSensitivity(prop, a.i16(1));
    const int rc = SelectCubeFromAoi(prop);
    // Only these two codes refuse the command. Any other result counts as success and goes on to
    // the preview.
    if (rc == kNotServed || rc == kNoMemory)
        return Refuse(name(call), rc, rc == kNoMemory ? "no memory for the colour cube" : "colours cannot be selected");
    if (CurrentPage()) {
        if (prop.tabPage == SEG_PAGE_CUBE)
            UpdateCubePreview(prop);
        else
            UpdatePreview(prop);
    }
    return 0;
}

LONG serveVtSegSelectArea(const MacroCall& call)
{
    if (const LONG refused = selectPrologue(call, 5))
        return refused;
    const Args a {call};
    CSegProp& prop = record();
    const int square = a.i16(4);
    if (square != prop.cursorSize)
        prop.cursorSize = square;
    if (a.i16(1) != prop.sensitivity) {
        changeSensitivity(prop, a.i16(1));
        UpdateCubePreview(prop);
    }
    // The colour cube in use picks with the sheet closed too: a pick the
    // sheet recorded replays without a screen.
    if (prop.tabPage == SEG_PAGE_CUBE) {
        // The position is read unsigned, so coordinates above 32767 do not turn negative. The pick
        // comes before the preview, which would otherwise show the cube without it.
        PickCubeColor(prop, a.u16(2), a.u16(3));
        UpdateCubePreview(prop);
    } else if (CurrentPage()) {
        UpdatePreview(prop);
    }
    return 0;
}

LONG serveVtSegShow(const MacroCall& call)
{
    const Args a {call};
    if (!a.has(1))
        return tooFew(call, 1);
    CSegProp& prop = record();
    const int what = a.u16(0);
    // 1 and 2 go to ShowSegTool and 0 applies the segmentation below. Any other value is accepted
    // and does nothing.
    if (what == 1 || what == 2) {
        ShowSegTool(what);
        return 0;
    }
    if (what != 0)
        return 0;
    if (tool().templateMode()) {
        SendMessage(MainWindow(), MSG_MACRO_MESSAGE, 0, reinterpret_cast<LPARAM>(kTextGoOn));
        return 0;
    }
    if (SheetOpen()) {
        // An open sheet is closed as if OK had been pressed. The send is synchronous, so the sheet
        // has handled it before the record is committed.
        SendMessage(tool().sheet, WM_COMMAND, IDOK, 0);
    } else if (IsColourType(prop.imageType)) {
        // The old mask is hidden before a new one is built from the current ranges.
        HideActiveMask();
        CSegBuildActiveMask(prop);
    } else {
        // A grey image is shown through the display palette, so no mask is built. A redraw is
        // requested only when SetDisplayPalette returns non-zero.
        if (SetDisplayPalette(nullptr, -1))
            pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
    }
    CSegCommitProp(prop);
    return 0;
}

LONG serveVtSegPreview(const MacroCall& call)
{
    const Args a {call};
    if (!a.has(1))
        return tooFew(call, 1);
    CSegProp& prop = record();
    // PreviewOfValue works on local copies, so a refused value leaves the range and mode of the
    // record untouched.
    int range = prop.previewRange, mode = prop.previewMode;
    if (!PreviewOfValue(a.u16(0), range, mode))
        return Refuse(name(call), kBadArgument, "the preview is not PREVIEW_NONE to ALL_T_B (0 to 16)");
    prop.previewRange = range;
    prop.previewMode = mode;
    if (CurrentPage())
        RefreshPreview(prop);
    return 0;
}

LONG serveVtSegSetAttr(const MacroCall& call)
{
    const Args a {call};
    if (!a.has(2))
        return tooFew(call, 2);
    CSegProp& prop = record();
    const bool colour = IsColourType(prop.imageType);
    const int attribute = a.u16(0);
    const int value = a.i16(1);
    // The same slot is read both ways. A negative argument becomes a large unsigned number (-1 is
    // 65535), so a single upper bound on uvalue rejects it too.
    const unsigned uvalue = a.u16(1);
    const auto bad = [&](const char* why) { return Refuse(name(call), kBadArgument, why); };
    const auto refresh = [&] {
        if (CurrentPage()) {
            redrawPage();
            RefreshPreview(prop);
        }
    };
    switch (attribute) {
    case 100: // COLORMODEL
        // Colour-only attributes are ignored on a grey image and not refused, so one macro can run
        // on both kinds.
        if (!colour)
            return 0;
        if (value != SEG_MODEL_RGB && value != SEG_MODEL_HSI)
            return bad("the colour model is neither CM_RGB (0) nor CM_HSI (1)");
        SwitchColorModel(prop, value, true);
        redrawPage();
        return 0;
    case 118: // CHANNEL
        if (!colour)
            return 0;
        if (uvalue > 5)
            return bad("the channel is not 0 to 5");
        // 0 to 2 choose a channel, and the current class is selected again after the new channel
        // is stored. 4 shows all channels and 5 turns that off. 3 passes the check and changes
        // nothing.
        if (uvalue <= 2) {
            prop.currentChannel = int(uvalue);
            SelectClass(prop, prop.currentClass);
        } else if (uvalue >= 4) {
            prop.showAllChannels = uvalue == 4 ? 1 : 0;
            redrawPage();
        }
        return 0;
    case 124: // SETCURSEL
        if (uvalue >= unsigned(prop.classCount))
            return bad("there is no class of that index");
        SelectClass(prop, int(uvalue));
        return 0;
    case 125: // SEG_TABPAGE
        if (uvalue > 1)
            return bad("the page is neither 0 (histogram) nor 1 (colour cube)");
        if (uvalue == 1 && !colour)
            return bad("a grey image has no colour cube page");
        // With the sheet open the page is changed by message, and tabPage is not written here.
        // Only with the sheet closed is it set directly.
        if (SheetOpen())
            SendMessage(tool().sheet, kPropSheetSetCurSel, WPARAM(uvalue), 0);
        else {
            prop.tabPage = int(uvalue);
            RefreshPreview(prop);
        }
        return 0;
    case 128: { // INVERT
        if (value < 0)
            return bad("the value is negative");
        CSegClass& c = prop.classes[std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1)];
        c.defined = 1;
        // 6 sets the flag and 7 clears it. Other non-negative values leave the flag alone and skip
        // the redraw.
        if (value == 6)
            c.invert = 1;
        else if (value == 7)
            c.invert = 0;
        else
            return 0;
        if (CurrentPage()) {
            redrawPage();
            RefreshPreview(prop);
        }
        return 0;
    }
    case 129: // SEGCLR_RED
    case 130: // SEGCLR_GREEN
    case 131: // SEGCLR_BLUE
        // Only the low byte is kept: 255 stays 255, and 256 becomes 0.
        classColour(prop, attribute) = uint8_t(value & 0xFF);
        refresh();
        return 0;
    case 132: // CURSORSIZE
        prop.cursorSize = int(uvalue);
        return 0;
    case 133: // DEGREE
        if (uvalue > 10)
            return bad("the degree is not 0 to 10");
        prop.degree = int(uvalue);
        return 0;
    case 134: // THRESHOLD
        if (uvalue == 0 || uvalue > 100)
            return bad("the threshold is not 1 to 100");
        prop.threshold = int(uvalue);
        return 0;
    case 135: // SEG_SENSITIVITY
        if (uvalue == 0 || uvalue > 5)
            return bad("the sensitivity is not 1 to 5");
        prop.sensitivity = int(uvalue);
        refresh();
        return 0;
    // An unknown attribute is ignored and reported as success.
    default:
        return 0;
    }
}

LONG serveVtSegNew(const MacroCall& call)
{
    const Args a {call};
    CSegProp& prop = record();
    const char* given = a.text(0);
    // The flag is set before the page gets its message, because the page handles it before
    // SendMessage returns.
    tool().takeMacroName = true;
    if (HWND page = CurrentPage()) {
        const int before = prop.classCount;
        SendMessage(page, WM_COMMAND, kIdNewClass, reinterpret_cast<LPARAM>(given));
        // The page's answer is not used. A class count that has grown is the proof of success.
        return prop.classCount > before ? 0 : Refuse(name(call), kNotServed, "no class could be added");
    }
    std::string why;
    if (!AddClass(prop, given, &why))
        return Refuse(name(call), kNotServed, "no class can be added: " + why);
    // A new class is appended, so with three classes afterwards it is index 2.
    SelectClass(prop, prop.classCount - 1);
    RefreshPreview(prop);
    return 0;
}

LONG serveVtSegDelete(const MacroCall& call)
{
    const Args a {call};
    CSegProp& prop = record();
    // A record keeps at least one class, and code that indexes the current class relies on it.
    if (prop.classCount <= 1)
        return Refuse(name(call), kNotServed, "the only class cannot be deleted");
    int index = -1;
    const char* given = a.text(0);
    // A name wins over an index. The search ignores case and takes the first match, and slot 1 is
    // read only when the name is absent or empty.
    if (given && *given) {
        for (int k = 0; k < prop.classCount && index < 0; ++k)
            if (strcasecmp(prop.classes[k].name, given) == 0)
                index = k;
        if (index < 0)
            return Refuse(name(call), kBadArgument, std::string("there is no class named ") + given);
    } else {
        index = a.i16(1);
        if (index < 0 || index >= prop.classCount)
            return Refuse(name(call), kBadArgument, "there is no class of that index");
    }
    if (HWND page = CurrentPage()) {
        const int before = prop.classCount;
        // The index sits in the low word with bit 16 set, so even class 0 sends a non-zero lParam.
        SendMessage(page, WM_COMMAND, kIdDeleteClass, LPARAM(0x10000 + index));
        return prop.classCount < before ? 0 : Refuse(name(call), kNotServed, "the class could not be deleted");
    }
    if (!DeleteClass(prop, index))
        return Refuse(name(call), kNotServed, "the class could not be deleted");
    // currentClass is read again after the deletion, since the indexes of the classes may have
    // moved.
    SelectClass(prop, prop.currentClass);
    RefreshPreview(prop);
    return 0;
}

LONG serveVtSegRename(const MacroCall& call)
{
    const Args a {call};
    if (!a.has(2))
        return tooFew(call, 2);
    CSegProp& prop = record();
    const int index = a.i16(0);
    const char* given = a.text(1);
    if (index < 0 || index >= prop.classCount)
        return Refuse(name(call), kBadArgument, "there is no class of that index");
    if (!given || !*given)
        return Refuse(name(call), kBadArgument, "the new name is empty");
    CopyClassName(prop.classes[index].name, given);
    redrawPage();
    return 0;
}

LONG serveVtSegSetRange(const MacroCall& call)
{
    const Args a {call};
    if (!a.has(3))
        return tooFew(call, 3);
    CSegProp& prop = record();
    const int channel = a.i16(0);
    float low = a.f32(1), high = a.f32(2);
    // Channel -1 is let through as the request to reset every class. Other values must name a
    // channel the image has.
    if (channel >= prop.channels || channel < -1)
        return Refuse(name(call), kBadArgument, "the image has no channel " + std::to_string(channel));
    if (channel == -1) {
        if (CurrentPage()) {
            sendPage(kIdResetAll);
            return 0;
        }
        // Deleting from the end keeps the lower indexes valid while the loop runs. Class 0 is
        // never deleted.
        for (int k = prop.classCount - 1; k >= 1; --k)
            DeleteClass(prop, k);
        ResetClasses(prop);
        prop.histogramZoom = 1;
        prop.currentClass = 0;
        // The full range of levels is the fallback. When AutoThreshold succeeds, the pair becomes
        // 0 to the threshold, scaled to image values.
        double pair[2] = {double(LevelToValue(prop, 0)), double(LevelToValue(prop, unsigned(prop.levels - 1)))};
        double threshold = 0.0;
        if (AutoThreshold(prop.image, threshold)) {
            pair[0] = 0.0;
            pair[1] = threshold;
            ScaleToImageValues(prop.image, pair, 1);
        }
        CSegClass& c = prop.classes[prop.currentClass];
        for (int ch = 0; ch < 3; ++ch) {
            c.low[ch] = float(pair[0]);
            c.high[ch] = float(pair[1]);
        }
        // In the HSI model channel 0 takes the full range back, so the automatic threshold narrows
        // only channels 1 and 2.
        if (prop.colorModel == SEG_MODEL_HSI && IsColourType(prop.imageType)) {
            c.low[0] = float(LevelToValue(prop, 0));
            c.high[0] = float(LevelToValue(prop, unsigned(prop.levels - 1)));
        }
        c.defined = 1;
        SelectClass(prop, prop.currentClass);
        return 0;
    }
    const double origin = prop.levelOrigin, top = double(LevelToValue(prop, unsigned(prop.levels)));
    const auto outside = [&](float v) {
        // NaN makes every comparison false and would pass the bounds, so it is tested by name.
        return double(v) < origin || double(v) > top || double(v) >= double(prop.levels) || std::isnan(v);
    };
    if (outside(low) || outside(high))
        return Refuse(name(call), kBadArgument, "the range lies outside the levels of the image");
    // The limits may come in either order: 200 and 50 are stored as 50 to 200.
    if (high <= low)
        std::swap(low, high);
    const int k = std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1);
    // On a grey image a level may belong to one class only. Classes of a colour image are not
    // tested for overlap.
    if (!IsColourType(prop.imageType) && OverlapsOtherClass(prop, low, high, k)) {
        if (!MacroRunning())
            Warn(kTextOverlap);
        return Refuse(name(call), kBadArgument, "the range overlaps the range of another class");
    }
    CSegClass& c = prop.classes[k];
    c.low[channel] = low;
    c.high[channel] = high;
    c.defined = 1;
    // The cursors hold levels while the class holds image values, hence the conversion. They
    // follow only the channel being shown.
    if (channel == prop.currentChannel) {
        prop.cursorLow = ValueToLevel(prop, low);
        prop.cursorHigh = ValueToLevel(prop, high);
    }
    // The cursors were brought up to date just above, before ApplyCursorsToClass runs. The preview
    // comes last so that it shows the new range.
    if (CurrentPage() && prop.tabPage == SEG_PAGE_HISTOGRAM) {
        ApplyCursorsToClass(prop);
        redrawPage();
        UpdatePreview(prop);
    }
    return 0;
}

} // namespace vtseg32
