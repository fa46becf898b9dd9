// The colour cube page: the class list, the sensitivity, grow/shrink and
// smallest-region options, the add and subtract tools that pick the
// colours of a square of the image into the current class, three undo
// steps, the preview lists and the colour image.  The page works on the
// record of the active image and does nothing without one.
#include "cubepage.h"

#include "seg.h"
#include "segcube.h"
#include "segmask.h"
#include "segmodel.h"
#include "segpreview.h"
#include "segtags.h"
#include "segtool.h"

#include "appfw/dialog.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "vtproto/apprequest.h"
#include "vtproto/appmsg.h"
#include "vtutil/resources.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace seg {

namespace {

// The numeric edit's messages (KSEDITWCLASS32): the value set by the
// address of a double; its notifications "spin released" and
// "typing ended" carry a new value.
constexpr UINT kEditSetValue = 1030;
constexpr WORD kEditSpinReleased = 3;
constexpr WORD kEditTypingEnded = 6;
constexpr DWORD editCaption(int portion)
{
    return DWORD(portion & 7) << 12; // the caption's share of the width
}

constexpr UINT kTextResetCaption = 61;
constexpr UINT kTextResetQuestion = 62;

const VtStringEntry kCubeStrings[] = {
    {kTextResetCaption, "色の抽出をリセットします"},
    {kTextResetQuestion, "色の抽出をリセットします\n継続しますか?"},
};
const vtutil::StringTable g_cubeStrings(kCubeStrings);

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kOwnerDrawn = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kNameList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kNumber = WS_VISIBLE | WS_TABSTOP;

// Dialog 205, in dialog units.
const VtDlgItem kCubeItems[] = {
    {-1, "STATIC", "ｸﾗｽ", kLabel, 0, 4, 6, 20, 10},
    {kIdClassList, "COMBOBOX", "", kNameList, 0, 26, 4, 74, 90},
    {kIdNewClass, "BUTTON", "新規", kButton, 0, 104, 4, 30, 14},
    {kIdDeleteClass, "BUTTON", "削除", kButton, 0, 136, 4, 30, 14},
    {kIdClassColour, "BUTTON", "", kOwnerDrawn, 0, 170, 4, 22, 14},
    {kIdSensitivity, "KSEDITWCLASS32", "感度", kNumber | editCaption(4), 0, 4, 24, 92, 14},
    {kIdThreshold, "KSEDITWCLASS32", "最小領域", kNumber | editCaption(4), 0, 100, 24, 92, 14},
    {kIdGrowShrink, "BUTTON", "拡張/収縮", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 44, 60, 12},
    {kIdDegree, "KSEDITWCLASS32", "回数", kNumber | editCaption(3), 0, 100, 42, 92, 14},
    {kIdPick, "BUTTON", "", kOwnerDrawn, 0, 4, 62, 22, 20},
    {kIdSubtract, "BUTTON", "", kOwnerDrawn, 0, 28, 62, 22, 20},
    {kIdUndo, "BUTTON", "", kOwnerDrawn, 0, 52, 62, 22, 20},
    {kIdResetClass, "BUTTON", "", kOwnerDrawn, 0, 76, 62, 22, 20},
    {kIdInvert, "BUTTON", "", kOwnerDrawn, 0, 100, 62, 22, 20},
    {kIdCursorSize, "COMBOBOX", "", kDropList, 0, 132, 64, 60, 70},
    {kIdPickBox, "STATIC", "", WS_VISIBLE | SS_BLACKFRAME, 0, 4, 88, 60, 60},
    {-1, "STATIC", "ﾌﾟﾚﾋﾞｭｰ", kLabel, 0, 70, 90, 40, 10},
    {kIdPreviewRange, "COMBOBOX", "", kDropList, 0, 70, 102, 122, 70},
    {kIdPreviewMode, "COMBOBOX", "", kDropList, 0, 70, 118, 122, 110},
    {kIdPreviewText, "STATIC", "", SS_LEFT, 0, 70, 134, 122, 10},
    {kIdColourImage, "BUTTON", "ﾌﾟﾚﾋﾞｭｰ画像作成", kButton, 0, 70, 136, 122, 14},
};

const VtDlgTemplate kCubeTemplate = {nullptr, kIdCubeTemplate, "ｶﾗｰｷｭｰﾌﾞ", WS_CHILD | DS_CONTROL, 0, 0, 196, 154,
    kCubeItems, vtutil::ItemCount(kCubeItems), "MS Sans Serif", 8};
const vtutil::DialogTemplates g_cubeTemplates {&kCubeTemplate};

HINSTANCE moduleOfPage()
{
    return vtsysModuleFromAddress(&kCubeTemplate);
}

std::string pageText(UINT id)
{
    return vtutil::LoadText(moduleOfPage(), id);
}

void showEditValue(HWND page, int id, double value)
{
    SendDlgItemMessage(page, id, kEditSetValue, 0, reinterpret_cast<LPARAM>(&value));
}

void enableUndo(HWND page, bool on)
{
    EnableWindow(GetDlgItem(page, kIdUndo), on);
    RedrawItem(page, kIdUndo);
}

// The undo history belongs to the current class: it goes when another
// class becomes current, the class is reset or the sensitivity changes.
void dropHistory(HWND page, CSegProp& prop)
{
    if (prop.cubeHistory)
        CorImgFreeMem(prop.cubeHistory);
    prop.cubeHistory = nullptr;
    prop.cubeHistoryDepth = 0;
    enableUndo(page, false);
}

// The current class emptied: its cells cleared, not inverted, its history
// gone.  A free function of the page's window: after a colour image is
// made the sheet may have been rebuilt with a new page (the program tells
// of the new image window's drawing), and the page object that asked may
// be gone.
void resetCubeClass(HWND page, CSegProp& prop)
{
    ClearCubeClass(prop.cube, prop.currentClass + 1, 0);
    prop.classes[std::clamp(int(prop.currentClass), 0, SEG_MAX_CLASSES - 1)].invert = 0;
    if (ActiveImage() == prop.image)
        UpdateCubePreview(prop);
    dropHistory(page, prop);
    if (page && IsWindow(page))
        InvalidateRect(page, nullptr, TRUE);
    Record("VtSegReset()");
    RecordPreview(prop);
}

// A list filled with texts of the tool's string table.
void fillList(HWND page, int id, std::initializer_list<UINT> texts)
{
    HWND list = GetDlgItem(page, id);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (UINT text : texts)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadSegText(text)));
}

// A client point of an image window in image coordinates (application
// request 59); false when the program converts none.
bool toImage(HWND window, POINT at, POINT& image)
{
    constexpr LONG kUnset = LONG(0x80000000);
    image = POINT {kUnset, kUnset};
    PointListRequest request {window, &image, &at, 1};
    pfx::Request(MainWindow(), REQ_POINTS_TO_IMAGE, &request);
    return image.x != kUnset || image.y != kUnset;
}

// Whether a pick at client point `at` of the image window counts: inside
// its client area and, on the screen, not over the sheet.
bool pickPoint(HWND window, POINT at)
{
    return PickPointCounts(window, at, SheetOpen() ? tool().sheet : nullptr);
}

// ---- The page ----

class CubePage : public appfw::PropertyPage {
public:
    CubePage()
        : appfw::PropertyPage(&kCubeTemplate, moduleOfPage())
    {
    }

    bool onInitDialog() override;
    bool onSetActive() override;
    bool onKillActive() override;
    void onReset() override { }
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static CSegProp* record() { return CSegGetProp(-1); }
    CubePageState& state() const { return tool().cubePage; }
    void redraw() const { InvalidateRect(m_hwnd, nullptr, TRUE); }

    void sensitivityChanged(CSegProp& prop);
    void newClass(CSegProp& prop, LPARAM lParam);
    void deleteClass(CSegProp& prop, LPARAM lParam);
    void classList(CSegProp& prop, WORD code);
    void toggleTool(CSegProp& prop, int id);
    void pick(CSegProp& prop, LPARAM lParam);
    void movePickSquare(CSegProp& prop, LPARAM lParam);
    void forgetPickSquare(bool clearView);
};

bool CubePage::onInitDialog()
{
    CSegProp* prop = record();
    if (!prop)
        return true;
    SetEditRange(item(kIdSensitivity), 1, 5, prop->sensitivity);
    // The preview range (current class, all classes, none) and the
    // preview mode's eight pairs of colours, as on the histogram page.
    fillList(m_hwnd, kIdPreviewRange, {49, 50, 73});
    fillList(m_hwnd, kIdPreviewMode, {51, 52, 53, 54, 55, 56, 57, 58});
    SetPreviewCombos(m_hwnd, prop->previewMode, prop->previewRange);
    FillCursorSizeCombo(m_hwnd, prop->cursorSize);
    SetEditRange(item(kIdDegree), 0, 10, prop->degree);
    check(kIdGrowShrink, prop->growShrink != 0);
    EnableWindow(item(kIdDegree), prop->growShrink != 0);
    SetEditRange(item(kIdThreshold), 1, 100, prop->threshold);
    if (prop->classCount < 1 || prop->classCount > SEG_MAX_CLASSES)
        prop->classCount = 1;
    if (prop->currentClass < 0 || prop->currentClass >= prop->classCount)
        prop->currentClass = 0;
    RedrawItem(m_hwnd, kIdInvert);
    FillClassCombo(m_hwnd, *prop);
    UpdateCubePreview(*prop);
    enableUndo(m_hwnd, false);
    RestoreSheetPlacement(m_hwnd);
    return true;
}

bool CubePage::onSetActive()
{
    CSegProp* prop = record();
    if (!prop)
        return true;
    FillClassCombo(m_hwnd, *prop);
    SetPreviewCombos(m_hwnd, prop->previewMode, prop->previewRange);
    FillCursorSizeCombo(m_hwnd, prop->cursorSize);
    HideActiveMask();
    UpdateCubePreview(*prop);
    RedrawActiveWindow();
    prop->tabPage = SEG_PAGE_CUBE;
    prop->activeTool = 0;
    Record("VtSegShow(2)");
    RecordAttribute("SETCURSEL", prop->currentClass);
    RecordPreview(*prop);
    return true;
}

bool CubePage::onKillActive()
{
    if (CSegProp* prop = record()) {
        prop->activeTool = 0;
        // The tool is disarmed: the image window's mouse goes back to the program.
        ArmPickSlot(m_hwnd, 0);
        forgetPickSquare(true);
    }
    return true;
}

void CubePage::sensitivityChanged(CSegProp& prop)
{
    const int value = std::clamp(int(EditValue(m_hwnd, kIdSensitivity)), 1, 5);
    if (value == prop.sensitivity)
        return;
    if (prop.cube) {
        const int answer = pfx::Message(MainWindow(), SheetOpen() ? tool().sheet : m_hwnd, pageText(kTextResetCaption),
            pageText(kTextResetQuestion), MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES) {
            showEditValue(m_hwnd, kIdSensitivity, prop.sensitivity);
            return;
        }
        ClearCubeClass(prop.cube, prop.currentClass + 1, 0);
        UpdateCubePreview(prop);
        prop.sensitivity = value;
        FreeCube(prop);
        enableUndo(m_hwnd, false);
        return;
    }
    prop.sensitivity = value;
}

void CubePage::newClass(CSegProp& prop, LPARAM lParam)
{
    dropHistory(m_hwnd, prop);
    if (!AddClass(prop, reinterpret_cast<const char*>(lParam))) {
        MessageBeep(MB_OK);
        return;
    }
    prop.currentClass = prop.classCount - 1;
    FillClassCombo(m_hwnd, prop);
    UpdateCubePreview(prop);
    if (prop.activeTool == kSubtractTool) {
        // The new class is empty: there is nothing to subtract from it.
        prop.activeTool = kPickTool;
        prop.pickMode = 1;
        ArmPickSlot(m_hwnd, 1);
        RedrawItem(m_hwnd, kIdSubtract);
    }
    redraw();
    RecordPreview(prop);
}

void CubePage::deleteClass(CSegProp& prop, LPARAM lParam)
{
    const int index = HIWORD(lParam) == 1 ? int(LOWORD(lParam)) : int(prop.currentClass);
    if (DeleteClass(prop, index)) {
        // The classes after it moved: the history's bit may be another class's now.
        dropHistory(m_hwnd, prop);
        FillClassCombo(m_hwnd, prop);
        UpdateCubePreview(prop);
        redraw();
    } else {
        MessageBeep(MB_OK);
    }
    RecordPreview(prop);
}

void CubePage::classList(CSegProp& prop, WORD code)
{
    CubePageState& st = state();
    if (!ClassListNoticeEnds(st.editingName, code))
        return;
    if (st.editingName) {
        char name[SEG_NAME_CHARS] {};
        GetWindowText(item(kIdClassList), name, int(sizeof name));
        st.editingName = false;
        if (name[0]) {
            const int k = std::clamp(int(prop.currentClass), 0, SEG_MAX_CLASSES - 1);
            CopyClassName(prop.classes[k].name, name);
            FillClassCombo(m_hwnd, prop);
            Record("VtSegRename(" + std::to_string(k) + ", \"" + prop.classes[k].name + "\")");
        }
    } else if (code == CBN_SELCHANGE) {
        const int selected = ListSelection(m_hwnd, kIdClassList);
        if (selected >= 0 && selected < prop.classCount)
            prop.currentClass = selected;
        RedrawItem(m_hwnd, kIdInvert);
        redraw();
        UpdateCubePreview(prop);
        RecordAttribute("SETCURSEL", prop.currentClass);
    } else {
        return;
    }
    dropHistory(m_hwnd, prop);
}

void CubePage::forgetPickSquare(bool clearView)
{
    CubePageState& st = state();
    if (st.pickWindow && IsWindow(st.pickWindow) && !IsRectEmpty(&st.pickSquare))
        InvalidateRect(st.pickWindow, &st.pickSquare, TRUE);
    st.pickSquare = RECT {};
    st.pickWindow = nullptr;
    if (clearView)
        DrawPickBox(m_hwnd, -1, POINT {}, 0, true);
}

void CubePage::toggleTool(CSegProp& prop, int id)
{
    if (id == kIdPick) {
        if (prop.activeTool == kPickTool) {
            prop.activeTool = 0;
            ArmPickSlot(m_hwnd, 0);
        } else {
            prop.activeTool = kPickTool;
            ArmPickSlot(m_hwnd, 1);
            if (tool().pickSlot >= 0)
                pfx::Request(MainWindow(), REQ_SET_ACTIVE_SLOT, tool().pickSlot);
        }
        prop.pickMode = 1;
    } else {
        prop.activeTool = prop.activeTool == kSubtractTool ? 0 : kSubtractTool;
        if (prop.activeTool == 0)
            ArmPickSlot(m_hwnd, 0);
        prop.pickMode = 2;
    }
    RedrawItem(m_hwnd, kIdPick);
    RedrawItem(m_hwnd, kIdSubtract);
    forgetPickSquare(true);
}

// A button released on the image with a tool armed: the colours of the
// pick square go into (or out of) the current class.  Only a pick that
// changes the cube is recorded, so that a recording holds no empty steps.
void CubePage::pick(CSegProp& prop, LPARAM lParam)
{
    const HWND window = ActiveWindow();
    const POINT at {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!pickPoint(window, at))
        return;
    POINT image {};
    if (!toImage(window, at, image))
        return;
    if (!PickCubeColor(prop, int(image.x), int(image.y)))
        return;
    Record(std::string("VtSegSelectArea (") + (prop.pickMode == 2 ? "SEG_SELSUBTRACT" : "SEG_SELADD") + ", "
        + std::to_string(prop.sensitivity) + ", " + std::to_string(image.x) + ", " + std::to_string(image.y) + ", "
        + std::to_string(prop.cursorSize) + ")");
    enableUndo(m_hwnd, true);
    UpdateCubePreview(prop);
    RecordPreview(prop);
}

void CubePage::movePickSquare(CSegProp& prop, LPARAM lParam)
{
    forgetPickSquare(false);
    const HWND window = ActiveWindow();
    const POINT at {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!pickPoint(window, at)) {
        DrawPickBox(m_hwnd, -1, POINT {}, 0, true);
        return;
    }
    int zoom = int(pfx::Request(MainWindow(), REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(window)));
    if (zoom == 0)
        zoom = 1;
    const int size = prop.cursorSize;
    const int h = PickSquareReach(zoom, size);
    if (h >= 2) {
        CubePageState& st = state();
        // The square runs to (x + h - 1, y + h - 1).
        st.pickSquare = RECT {at.x - h, at.y - h, at.x + h, at.y + h};
        st.pickWindow = window;
        DrawPickSquare(window, st.pickSquare);
    }
    POINT image {};
    if (toImage(window, at, image))
        DrawPickBox(m_hwnd, ActiveImage(), image, size, false);
}

bool CubePage::onCommand(WPARAM wParam, LPARAM lParam)
{
    CSegProp* found = record();
    if (!found)
        return true;
    CSegProp& prop = *found;
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    const bool newValue = code == kEditSpinReleased || code == kEditTypingEnded;
    switch (id) {
    case kIdSensitivity:
        if (newValue)
            sensitivityChanged(prop);
        return true;
    case kIdGrowShrink:
        prop.growShrink = isChecked(kIdGrowShrink) ? 1 : 0;
        EnableWindow(item(kIdDegree), prop.growShrink != 0);
        return true;
    case kIdDegree:
        if (newValue) {
            prop.degree = int(EditValue(m_hwnd, kIdDegree));
            RecordAttribute("DEGREE", prop.degree);
        }
        return true;
    case kIdThreshold:
        if (newValue) {
            prop.threshold = int(EditValue(m_hwnd, kIdThreshold));
            RecordAttribute("THRESHOLD", prop.threshold);
        }
        return true;
    case kIdNewClass:
        newClass(prop, lParam);
        return true;
    case kIdDeleteClass:
        deleteClass(prop, lParam);
        return true;
    case kIdResetClass:
        resetCubeClass(m_hwnd, prop);
        return true;
    case kIdCursorSize:
        if (code == CBN_SELCHANGE)
            CursorSizeChosen(m_hwnd, prop);
        return true;
    case kIdPreviewRange:
    case kIdPreviewMode:
        if (code == CBN_SELCHANGE)
            PreviewChosen(m_hwnd, prop, id, &UpdateCubePreview);
        return true;
    case kIdClassList:
        classList(prop, code);
        return true;
    case kIdRefresh:
        FillClassCombo(m_hwnd, prop);
        SetPreviewCombos(m_hwnd, prop.previewMode, prop.previewRange);
        prop.activeTool = 0;
        ArmPickSlot(m_hwnd, 0);
        redraw();
        return true;
    case kIdClassColour:
        if (ChooseClassColor(m_hwnd, prop, kIdClassColour)) {
            UpdateCubePreview(prop);
            redraw();
            RecordPreview(prop);
        }
        return true;
    case kIdPick:
    case kIdSubtract:
        toggleTool(prop, id);
        return true;
    case kIdUndo:
        PopCubeHistory(prop);
        UpdateCubePreview(prop);
        enableUndo(m_hwnd, prop.cubeHistoryDepth > 0);
        return true;
    case kIdColourImage: {
        const HWND page = m_hwnd;
        CreateSegMask(prop, 0, prop.currentClass, 1);
        Record(
            "VtSegCreateMask(" + std::to_string(SEG_MASK_COLOUR) + ", 0, " + std::to_string(prop.currentClass) + ")");
        // The colour image's window is active now: the class reset is that
        // of the record the image was made from, not of the active image.
        resetCubeClass(page, prop);
        return true;
    }
    case kIdInvert: {
        CSegClass& c = prop.classes[std::clamp(int(prop.currentClass), 0, SEG_MAX_CLASSES - 1)];
        c.invert = c.invert ? 0 : 1;
        RedrawItem(m_hwnd, kIdInvert);
        RecordAttribute("INVERT", c.invert ? 6 : 7);
        UpdateCubePreview(prop);
        return true;
    }
    default:
        return appfw::PropertyPage::onCommand(wParam, lParam);
    }
}

LRESULT CubePage::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    CSegProp* prop = record();
    switch (msg) {
    case kMsgPickAdd:
    case kMsgPickSubtract:
        if (prop && (prop->activeTool == kPickTool || prop->activeTool == kSubtractTool))
            pick(*prop, lParam);
        return 0;
    case kMsgPickMove:
        if (prop && (prop->activeTool == kPickTool || prop->activeTool == kSubtractTool))
            movePickSquare(*prop, lParam);
        return 0;
    case kMsgPickLeave:
        if (prop)
            forgetPickSquare(true);
        return 0;
    case WM_DRAWITEM:
        if (prop) {
            DrawSegButton(m_hwnd, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), prop);
            return TRUE;
        }
        break;
    case WM_SYSCOLORCHANGE:
        for (int id : {kIdSensitivity, kIdDegree, kIdThreshold})
            SendDlgItemMessage(m_hwnd, id, WM_SYSCOLORCHANGE, wParam, lParam);
        break;
    case WM_DESTROY:
        if (prop && (prop->activeTool == kPickTool || prop->activeTool == kSubtractTool)) {
            prop->activeTool = 0;
            ArmPickSlot(nullptr, 0);
        }
        forgetPickSquare(false);
        break;
    default:
        break;
    }
    return appfw::PropertyPage::windowProc(msg, wParam, lParam);
}

// A sheet of the cube page alone, for the in-process tests while the
// tool's own sheet is not open.
class CubeTestSheet : public appfw::PropertySheet {
public:
    explicit CubeTestSheet(HWND owner)
        : appfw::PropertySheet(kTextCaption, owner)
    {
    }
    bool open(HWND owner)
    {
        useSheetItems({{appfw::IDC_SHEET_TABS, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 204, 176},
                          {IDOK, "BUTTON", "閉じる", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 158, 184, 50, 14}},
            212, 202, 400, 40);
        return create(owner);
    }
};

} // namespace

std::unique_ptr<appfw::PropertyPage> NewCubePage()
{
    return std::make_unique<CubePage>();
}

} // namespace seg

// Test entries: a sheet of the colour cube page alone over the active
// image (its record made when missing); the page's window, null when no
// record or window can be had or a sheet is open already.
PFX_EXPORT(HWND, SegCubeSheetOpenForTest, (), (), nullptr)
{
    seg::SegTool& t = seg::tool();
    if (seg::SheetOpen() || !seg::CSegGetOrCreateProp(-1))
        return nullptr;
    auto sheet = std::make_unique<seg::CubeTestSheet>(seg::MainWindow());
    auto page = seg::NewCubePage();
    sheet->addPage(page.get());
    t.cubePage.testPage = std::move(page);
    if (!sheet->open(seg::MainWindow())) {
        t.cubePage.testPage.reset();
        return nullptr;
    }
    t.sheet = sheet->hwnd();
    t.cubePage.testSheet = std::move(sheet);
    return seg::CurrentPage();
}

PFX_EXPORT(int, SegCubeSheetCloseForTest, (), (), 0)
{
    seg::SegTool& t = seg::tool();
    if (!t.cubePage.testSheet)
        return 0;
    if (HWND h = t.cubePage.testSheet->hwnd(); h && IsWindow(h))
        DestroyWindow(h);
    if (t.sheet == t.cubePage.testSheet->hwnd() || !IsWindow(t.sheet))
        t.sheet = nullptr;
    t.cubePage.testSheet.reset();
    t.cubePage.testPage.reset();
    t.cubePage.pickSquare = RECT {};
    t.cubePage.pickWindow = nullptr;
    return 1;
}

// The pick square drawn on the image window (left, top, right, bottom,
// the right and bottom edges outside it) into `rect`; 0 when none is drawn.
PFX_EXPORT(int, SegCubePickSquareForTest, (LONG * rect), (rect), 0)
{
    const RECT& r = seg::tool().cubePage.pickSquare;
    if (rect) {
        rect[0] = r.left;
        rect[1] = r.top;
        rect[2] = r.right;
        rect[3] = r.bottom;
    }
    return IsRectEmpty(&r) ? 0 : 1;
}
