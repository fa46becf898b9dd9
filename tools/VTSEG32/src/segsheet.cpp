// The tool window: the property sheet around the pages, its buttons, the
// rebuilding of its pages for another image, the load/save dialog, the
// Shift key hook and the settings the sheet writes when it closes.
#include "segsheet.h"

#include "cubepage.h"
#include "histpage.h"
#include "segctl.h"
#include "segfile.h"
#include "segmask.h"
#include "segmodel.h"
#include "segpreview.h"
#include "segtags.h"
#include "segtool.h"

#include "appfw/dialog.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <string>

extern "C" int vtsysIsHeadless(void);

namespace seg {

namespace {

constexpr const char* kSection = "ColorSegmentation";
constexpr const char* kSheetPlacement = "MainWinPos";
constexpr const char* kLoadSavePlacement = "LoadSaveFilePos";

// Texts of the sheet.
constexpr UINT kTextFile = 30;
constexpr UINT kTextNewMask = 31;
constexpr UINT kTextClose = 67;
constexpr UINT kTextApplyMask = 68;
constexpr UINT kTextNoRecord = 90;
constexpr UINT kTextBilevel = 91;

const VtStringEntry kStrings[] = {
    {kTextFile, "ファイル..."},
    {kTextNewMask, "新規マスク"},
    {kTextClose, "閉じる"},
    {kTextApplyMask, "マスクを適用"},
    {kTextNoRecord, "この画像には色抽出のﾚﾝｼﾞ設定がありません｡"},
    {kTextBilevel, "2値画像は色抽出できません"},
};

const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;

const VtDlgItem kLoadSaveItems[] = {
    {-1, "STATIC", "ﾚﾝｼﾞ設定ﾌｧｲﾙ", kLabel, 0, 8, 8, 120, 10},
    {kIdLoad, "BUTTON", "ﾛｰﾄﾞ...", kDefault, 0, 8, 24, 50, 14},
    {kIdSave, "BUTTON", "保存...", kButton, 0, 64, 24, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 120, 24, 50, 14},
};

const VtDlgTemplate kLoadSaveTemplateData = {nullptr, kLoadSaveTemplate, "ﾌｧｲﾙ", kModeless, 40, 40, 178, 46,
    kLoadSaveItems, vtutil::ItemCount(kLoadSaveItems), "MS Sans Serif", 8};

const vtutil::DialogTemplates g_templates {&kLoadSaveTemplateData};

// The sheet's own items in dialog units: the tabs, File, New mask, Apply
// mask, Close (IDOK) and the hidden Cancel.
constexpr int kMargin = 4;
constexpr int kButtonHeight = 14;

std::string loadText(UINT id)
{
    return vtutil::LoadText(vtsysModuleFromAddress(reinterpret_cast<const void*>(&loadText)), id);
}

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&loadText));
}

// The record of the active image, null without one.
CSegProp* activeRecord()
{
    const CORIMG image = ActiveImage();
    return image < 0 ? nullptr : AttachedProp(image);
}

std::string sheetTitle(bool bilevel)
{
    std::string title = std::string(Caption()) + " - " + pfx::WindowTitle(MainWindow(), ActiveWindow()).substr(0, 260);
    if (bilevel)
        title += " (" + loadText(kTextBilevel) + ")";
    return title;
}

// The previews of the image windows other than `keep`'s taken down: colour
// images show their own pixels, the others lose their display table.
void cleanOtherImages(CORIMG keep)
{
    for (const pfx::ImageWindow& w : pfx::ImageWindows(MainWindow())) {
        if (w.image < 0 || w.image == keep)
            continue;
        if (IsColourType(TypeOf(w.image)))
            HideImagePreview(w.image);
        else
            SetDisplayPalette(nullptr, w.image);
        pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, reinterpret_cast<LPARAM>(w.window));
    }
}

// The result of the active image taken for good: a colour image's active
// mask made from the page in use, a grey image's display table removed.
void applyToActiveImage(CSegProp& prop)
{
    if (IsColourType(prop.imageType)) {
        HideActiveMask();
        CSegBuildActiveMask(prop);
        pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
    } else if (SetDisplayPalette(nullptr, -1)) {
        pfx::Request(MainWindow(), REQ_REDRAW_WINDOW, 0);
    }
}

// A new page of `kind` (0 histogram, 1 colour cube), the tool's own when
// it can be had.
std::unique_ptr<appfw::PropertyPage> newPage(int kind)
{
    std::unique_ptr<appfw::PropertyPage> page = kind == 0 ? NewHistogramPage() : NewCubePage();
    tool().sheetState.standInShown = false;
    if (!page && tool().sheetState.standInPages) {
        page.reset(tool().sheetState.standInPages(kind));
        tool().sheetState.standInShown = page != nullptr;
    }
    return page;
}

// ---- The load/save dialog ----

class LoadSaveDialog : public appfw::Dialog {
public:
    explicit LoadSaveDialog(HWND owner)
        : appfw::Dialog(kLoadSaveTemplate, owner, ownModule())
    {
        setAutoDelete(true);
    }

    bool onInitDialog() override
    {
        if (m_owner)
            EnableWindow(m_owner, FALSE);
        RestoreWindowPlacement(m_hwnd, MainWindow(), kSection, kLoadSavePlacement);
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        switch (LOWORD(wParam)) {
        case kIdLoad:
            if (CSegProp* prop = record()) {
                LoadRangesDialog(m_hwnd, *prop, 0);
                if (SheetOpen()) {
                    if (HWND page = CurrentPage())
                        SendMessage(page, WM_COMMAND, kIdRefresh, 0);
                    SendMessage(tool().sheet, appfw::PSM_SETCURSEL, WPARAM(prop->tabPage), 0);
                }
            }
            PostMessage(m_hwnd, WM_CLOSE, 0, 0);
            return true;
        case kIdSave:
            if (CSegProp* prop = record())
                SaveRangesDialog(*prop);
            PostMessage(m_hwnd, WM_CLOSE, 0, 0);
            return true;
        case IDCANCEL:
            PostMessage(m_hwnd, WM_CLOSE, 0, 0);
            return true;
        default:
            return appfw::Dialog::onCommand(wParam, lParam);
        }
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_CLOSE:
            DestroyWindow(m_hwnd);
            return 1;
        case WM_DESTROY:
            if (tool().loadSaveWindow == m_hwnd)
                tool().loadSaveWindow = nullptr;
            SaveWindowPlacement(m_hwnd, MainWindow(), kSection, kLoadSavePlacement);
            if (m_owner && IsWindow(m_owner))
                EnableWindow(m_owner, TRUE);
            break;
        default:
            break;
        }
        return appfw::Dialog::windowProc(msg, wParam, lParam);
    }

private:
    // The active image's record; without one the user hears why nothing
    // is loaded or saved.
    CSegProp* record() const
    {
        CSegProp* prop = activeRecord();
        if (!prop)
            pfx::Message(MainWindow(), m_hwnd, Caption(), loadText(kTextNoRecord), MB_OK | MB_ICONEXCLAMATION);
        return prop;
    }
};

// ---- The sheet ----

class SegSheet : public appfw::PropertySheet {
public:
    SegSheet(const std::string& title, HWND owner, int startPage)
        : appfw::PropertySheet(title, owner, startPage)
    {
    }

    // The window made hidden; the tabs are fitted to the largest page when
    // it initialises.
    bool open(HWND owner)
    {
        const int width = 216, height = 200;
        const int buttonsY = height - kMargin - kButtonHeight;
        const int w = (width - 5 * kMargin) / 4;
        const DWORD push = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER;
        useSheetItems(
            {
                {appfw::IDC_SHEET_TABS, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, 0, kMargin, kMargin,
                    width - 2 * kMargin, buttonsY - 2 * kMargin},
                {kIdFile, "BUTTON", loadTextKept(kTextFile, 0), push, 0, kMargin, buttonsY, w, kButtonHeight},
                {kIdNewMask, "BUTTON", loadTextKept(kTextNewMask, 1), push, 0, 2 * kMargin + w, buttonsY, w,
                    kButtonHeight},
                {kIdApplyMask, "BUTTON", loadTextKept(kTextApplyMask, 2), push, 0, 3 * kMargin + 2 * w, buttonsY, w,
                    kButtonHeight},
                {IDOK, "BUTTON", loadTextKept(kTextClose, 3), WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                    4 * kMargin + 3 * w, buttonsY, w, kButtonHeight},
                {IDCANCEL, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 4 * kMargin + 3 * w, buttonsY, w,
                    kButtonHeight},
            },
            width, height, 40, 40);
        return create(owner);
    }

    bool onInitDialog() override
    {
        tool().sheet = m_hwnd;
        appfw::PropertySheet::onInitDialog();
        alignButtons();
        // No context help on this sheet.
        SetWindowLong(m_hwnd, GWL_EXSTYLE, GetWindowLong(m_hwnd, GWL_EXSTYLE) & ~LONG(WS_EX_CONTEXTHELP));
        return true;
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && activeRecord())
                pfx::TakeFrontWhenActivated(MainWindow(), m_hwnd, wParam, tool().clientSlot);
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessage(m_hwnd, WM_COMMAND, IDOK, 0);
                return 0;
            }
            break;
        case WM_CLOSE:
            SendMessage(m_hwnd, WM_COMMAND, IDOK, 0);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                break;
            switch (LOWORD(wParam)) {
            case IDOK:
            case IDCANCEL: // Escape: the sheet has no Cancel
                close();
                return 1;
            case kIdFile:
                openLoadSave();
                return 0;
            case kIdNewMask:
            case kIdApplyMask:
                makeMask(LOWORD(wParam));
                return 0;
            default:
                break;
            }
            break;
        case WM_SIZE: {
            const LRESULT r = appfw::PropertySheet::windowProc(msg, wParam, lParam);
            alignButtons();
            return r;
        }
        case WM_DESTROY:
            closing();
            break;
        default:
            break;
        }
        return appfw::PropertySheet::windowProc(msg, wParam, lParam);
    }

    // Close: the result applied to the active image, the record published,
    // the other images' previews taken down, then the window goes.
    void close()
    {
        if (CSegProp* prop = activeRecord()) {
            applyToActiveImage(*prop);
            CSegCommitProp(*prop);
            cleanOtherImages(prop->image);
        }
        DestroyWindow(m_hwnd);
    }

private:
    // Item texts must live as long as the template.
    const char* loadTextKept(UINT id, int slot)
    {
        m_texts[slot] = loadText(id);
        return m_texts[slot].c_str();
    }

    // File, New mask, Apply mask and Close in one row below the pages, each
    // at least 9 / 2 of the dialog's vertical base unit wide and 5 / 4 of
    // it high, spread over the sheet's width so that their texts fit (the
    // row itself follows the tabs, which fit the pages).
    void alignButtons()
    {
        HWND ok = GetDlgItem(m_hwnd, IDOK);
        if (!ok)
            return;
        RECT r {};
        GetWindowRect(ok, &r);
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&r), 2);
        RECT client {};
        GetClientRect(m_hwnd, &client);
        const int u = std::max(1, int(HIWORD(GetDialogBaseUnits())));
        const int gap = u / 2;
        const int w = std::max(9 * u / 2, (int(client.right) - 5 * gap) / 4), h = 5 * u / 4;
        const int ids[] = {kIdFile, kIdNewMask, kIdApplyMask, IDOK};
        for (int i = 0; i < 4; ++i)
            if (HWND b = GetDlgItem(m_hwnd, ids[i]))
                SetWindowPos(b, nullptr, gap + i * (w + gap), r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        if (HWND cancel = GetDlgItem(m_hwnd, IDCANCEL))
            ShowWindow(cancel, SW_HIDE);
    }

    void openLoadSave()
    {
        SegTool& t = tool();
        if (t.loadSaveWindow && IsWindow(t.loadSaveWindow)) {
            ShowWindow(t.loadSaveWindow, SW_RESTORE);
            SetActiveWindow(t.loadSaveWindow);
            BringWindowToTop(t.loadSaveWindow);
            SetForegroundWindow(t.loadSaveWindow);
            return;
        }
        auto* dialog = new LoadSaveDialog(m_hwnd);
        if (!dialog->create(m_hwnd)) {
            delete dialog;
            return;
        }
        t.loadSaveWindow = dialog->hwnd();
        ShowWindow(t.loadSaveWindow, SW_SHOW);
    }

    void makeMask(int id)
    {
        CSegProp* prop = activeRecord();
        if (!prop)
            return;
        prop->maskType = id == kIdNewMask ? SEG_MASK_NEW : SEG_MASK_IN_PLACE;
        const int type = prop->maskType, classes = prop->classCount;
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        CreateSegMask(*prop, prop->tabPage, classes, 0);
        Record("VtSegCreateMask(" + std::to_string(type) + ", 0, " + std::to_string(classes) + ")");
        if (id == kIdNewMask)
            if (HWND page = CurrentPage())
                SendMessage(page, WM_COMMAND, kIdResetClass, 0);
        SetCursor(old);
    }

    void closing()
    {
        SegTool& t = tool();
        SaveWindowPlacement(m_hwnd, MainWindow(), kSection, kSheetPlacement);
        pfx::Request(MainWindow(), REQ_SET_FRONT_WINDOW, 0);
        pfx::Request(MainWindow(), REQ_SET_ACTIVE_SLOT, -1);
        if (t.loadSaveWindow && IsWindow(t.loadSaveWindow))
            DestroyWindow(t.loadSaveWindow);
        // Opened by the Count/Size tool, the sheet's end is the end of that
        // tool's range selection, which it records itself (its ranges):
        // "VtSegShow(0)" after them would have a replay count with the
        // ranges of a new segmentation record instead.
        bool forCounting = false;
        if (CSegProp* prop = activeRecord()) {
            SavePropSettings(*prop);
            forCounting = prop->openedByCounting == SEG_OPENED_BY_COUNTING;
            prop->openedByCounting = 0;
        }
        t.toolCode = 100;
        DeleteSegDrawingTools();
        if (t.sheetState.keyHook) {
            UnhookWindowsHookEx(t.sheetState.keyHook);
            t.sheetState.keyHook = nullptr;
        }
        t.sheetState.disabled = false;
        SendMessage(MainWindow(), MSG_MACRO_MESSAGE, WPARAM(-1), 0);
        t.sheet = nullptr;
        if (!forCounting)
            Record("VtSegShow(0)");
    }

    std::string m_texts[4];
};

SegSheet* sheetObject()
{
    std::unique_ptr<appfw::PropertySheet>& s = tool().sheetState.sheet;
    return s ? static_cast<SegSheet*>(s.get()) : nullptr;
}

// The page area on or off (a bilevel image is active: nothing on the
// pages belongs to it).
void enablePages(bool on)
{
    SheetState& s = tool().sheetState;
    s.disabled = !on;
    HWND sheet = tool().sheet;
    if (HWND tabs = GetDlgItem(sheet, appfw::IDC_SHEET_TABS))
        EnableWindow(tabs, on ? TRUE : FALSE);
    for (const auto& p : s.pages)
        if (p && p->hwnd())
            EnableWindow(p->hwnd(), on ? TRUE : FALSE);
    for (int id : {kIdNewMask, kIdApplyMask})
        if (HWND b = GetDlgItem(sheet, id))
            EnableWindow(b, on ? TRUE : FALSE);
}

} // namespace

LRESULT CALLBACK KeyDown(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == VK_SHIFT)
        if (HWND page = CurrentPage())
            SendMessage(page, WM_SETCURSOR, 0, 0);
    return CallNextHookEx(tool().sheetState.keyHook, code, wParam, lParam);
}

bool SheetCanBeShown()
{
    return !vtsysIsHeadless() || tool().sheetState.withoutScreen;
}

HWND CreateSegSheet(CSegProp& prop, HINSTANCE)
{
    SegTool& t = tool();
    SheetState& s = t.sheetState;
    if (SheetOpen())
        return t.sheet;
    // What the last sheet left: its objects, whose windows are gone.
    s.sheet.reset();
    s.retired.clear();
    for (auto& p : s.pages)
        p.reset();
    const bool colour = IsColourType(prop.imageType);
    s.pages[0] = newPage(0);
    if (colour)
        s.pages[1] = newPage(1);
    if (!s.pages[0]) {
        std::fprintf(stderr,
            "Vistrel Prime: colour segmentation: the histogram page cannot be made; the tool works "
            "on the image's classes without a window\n");
        return nullptr;
    }
    CreateSegDrawingTools(MainWindow());
    const int start = colour && s.pages[1] ? std::clamp(prop.tabPage, 0, 1) : 0;
    auto sheet = std::make_unique<SegSheet>(sheetTitle(false), MainWindow(), start);
    for (auto& p : s.pages)
        if (p)
            sheet->addPage(p.get());
    prop.pageCount = s.pages[1] ? 2 : 1;
    t.lastPageCount = prop.pageCount;
    s.placementRestored = false;
    s.disabled = false;
    SegSheet* raw = sheet.get();
    s.sheet = std::move(sheet);
    if (!raw->open(MainWindow())) {
        t.sheet = nullptr;
        s.sheet.reset();
        DeleteSegDrawingTools();
        return nullptr;
    }
    t.sheet = raw->hwnd();
    pfx::Request(MainWindow(), REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(t.sheet));
    pfx::Request(MainWindow(), REQ_SET_ACTIVE_SLOT, t.clientSlot);
    ShowWindow(t.sheet, SW_SHOW);
    RedrawWindow(t.sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
    return t.sheet;
}

void DestroySegSheet()
{
    if (SheetOpen())
        DestroyWindow(tool().sheet);
    tool().sheet = nullptr;
}

void RebuildSegSheet(HWND sheetWindow, CORIMG image, int page)
{
    SegTool& t = tool();
    SheetState& s = t.sheetState;
    if (image < 0)
        image = ActiveImage();
    if (!sheetWindow || !SheetOpen() || !sheetObject()) {
        CSegProp* prop = image >= 0 ? AttachedProp(image) : nullptr;
        if (prop && ActiveImage() >= 0)
            applyToActiveImage(*prop);
        return;
    }
    CSegProp* prop = CSegGetOrCreateProp(image);
    if (!prop) {
        // A bilevel image: the pages still show the last image's classes,
        // which must not be edited for this one.
        enablePages(false);
        SetWindowText(t.sheet, sheetTitle(true).c_str());
        return;
    }
    if (s.disabled)
        enablePages(true);
    SegSheet* sheet = sheetObject();
    s.retired.clear();
    const bool colour = IsColourType(prop->imageType);
    std::unique_ptr<appfw::PropertyPage> histogram = newPage(0);
    std::unique_ptr<appfw::PropertyPage> cube = colour ? newPage(1) : nullptr;
    if (!histogram)
        return;
    // The new pages in, the one to show made current, then the old ones
    // out: the sheet is never without a page, and no old page is made
    // current again on its way out (it would work on the new image).
    const int old = sheet->pageCount();
    sheet->addPage(histogram.get());
    if (cube)
        sheet->addPage(cube.get());
    const int pageCount = cube ? 2 : 1;
    const int shown = !colour ? 0 : std::clamp(page >= 1 ? page - 1 : prop->tabPage, 0, pageCount - 1);
    sheet->setActivePage(old + shown);
    for (auto& p : s.pages)
        if (p) {
            sheet->removePage(p.get());
            s.retired.push_back(std::move(p));
        }
    s.pages[0] = std::move(histogram);
    s.pages[1] = std::move(cube);
    prop->pageCount = pageCount;
    if (page >= 1)
        prop->tabPage = shown;
    t.lastPageCount = prop->pageCount;
    SetWindowText(t.sheet, sheetTitle(false).c_str());
    RedrawWindow(t.sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

void RestoreSheetPlacement(HWND page)
{
    SheetState& s = tool().sheetState;
    if (s.placementRestored)
        return;
    s.placementRestored = true;
    HWND sheet = page ? GetParent(page) : nullptr;
    if (!sheet)
        return;
    // Where it was left; its size stays what its pages need.
    RECT own {};
    GetWindowRect(sheet, &own);
    if (RestoreWindowPlacement(sheet, MainWindow(), kSection, kSheetPlacement)) {
        ++s.placementRestores;
        SetWindowPos(sheet, nullptr, 0, 0, own.right - own.left, own.bottom - own.top,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void InstallShiftHook(HWND mainWindow)
{
    SheetState& s = tool().sheetState;
    if (s.keyHook || !mainWindow)
        return;
    s.keyHook = SetWindowsHookEx(WH_KEYBOARD, &KeyDown, ownModule(), GetWindowThreadProcessId(mainWindow, nullptr));
}

void SavePropSettings(const CSegProp& prop)
{
    CkSetting settings(MainWindow(), kSection);
    settings.SetInt("CursorSize", prop.cursorSize);
    settings.SetInt("Advanced", prop.advanced);
    if (tool().toolCode != kCountingCode)
        settings.SetInt("PreviewMode", prop.previewMode);
    settings.SetInt("PreviewRange", prop.previewRange);
    settings.SetInt("ColorModel", prop.colorModel);
    settings.SetInt("MaskType", prop.maskType);
    settings.SetInt("Sensitivity", prop.sensitivity);
    settings.SetInt("Dilate", prop.dilate);
    settings.SetInt("Degree", prop.degree);
    settings.SetInt("Threshold", prop.threshold);
    settings.SetInt("ShowAllChannels", prop.showAllChannels);
    if (IsColourType(prop.imageType))
        settings.SetInt("TabPage", prop.tabPage);
    char key[40];
    for (int k = 0; k < std::clamp(prop.classCount, 0, SEG_MAX_CLASSES); ++k) {
        const CSegClass& c = prop.classes[k];
        std::snprintf(key, sizeof key, "ClassColorRed[%d]", k);
        settings.SetInt(key, c.red);
        std::snprintf(key, sizeof key, "ClassColorGreen[%d]", k);
        settings.SetInt(key, c.green);
        std::snprintf(key, sizeof key, "ClassColorBlue[%d]", k);
        settings.SetInt(key, c.blue);
    }
}

} // namespace seg

// ---- Exports ----

// The sheet's window procedure (the sheet's object answers).
PFX_EXPORT(LRESULT, PropSheetWndProc, (HWND window, UINT message, WPARAM wParam, LPARAM lParam),
    (window, message, wParam, lParam), 0)
{
    if (auto* sheet = dynamic_cast<appfw::PropertySheet*>(appfw::Window::fromHandle(window)))
        return sheet->windowProc(message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// The Shift key hook.
PFX_EXPORT(LRESULT, KeyDownFunc, (int code, WPARAM wParam, LPARAM lParam), (code, wParam, lParam), 0)
{
    return seg::KeyDown(code, wParam, lParam);
}

// Test hooks: the sheet on the headless backend, stand-in pages where the
// tool's own are not there, and what the sheet holds.
PFX_EXPORT(int, SegSheetWithoutScreenForTest, (int on), (on), -1)
{
    seg::tool().sheetState.withoutScreen = on != 0;
    return 0;
}

PFX_EXPORT(int, SegSheetStandInPagesForTest, (seg::PageMaker maker), (maker), -1)
{
    seg::tool().sheetState.standInPages = maker;
    return 0;
}

PFX_EXPORT(HWND, SegSheetWindowForTest, (), (), nullptr)
{
    return seg::SheetOpen() ? seg::tool().sheet : nullptr;
}

// 0 pages, 1 current page index, 2 whether the page area is enabled,
// 3 placements restored since the library loaded, 4 the keyboard hook set,
// 5 whether a page made last was a stand-in.
PFX_EXPORT(int, SegSheetInfoForTest, (int what), (what), -1)
{
    seg::SheetState& s = seg::tool().sheetState;
    auto* sheet = seg::SheetOpen() ? s.sheet.get() : nullptr;
    switch (what) {
    case 0:
        return sheet ? sheet->pageCount() : 0;
    case 1:
        return sheet ? sheet->activeIndex() : -1;
    case 2:
        return s.disabled ? 0 : 1;
    case 3:
        return s.placementRestores;
    case 4:
        return s.keyHook ? 1 : 0;
    case 5:
        return s.standInShown ? 1 : 0;
    default:
        return -1;
    }
}

PFX_EXPORT(int, SegRestoreSheetPlacementForTest, (HWND page), (page), -1)
{
    seg::RestoreSheetPlacement(page);
    return 0;
}

PFX_EXPORT(HWND, SegLoadSaveWindowForTest, (), (), nullptr)
{
    const HWND w = seg::tool().loadSaveWindow;
    return w && IsWindow(w) ? w : nullptr;
}
