// The caliper's tool window: the sampler toolbar, the detector list with
// its buttons, and the four pages in a tab control.
//
// The window object (CaliperDialog) holds the page objects and lives from
// the first need of the window until the task ends it; closing the window
// only hides it.  Without a screen no window is made and every Window…
// function works on the engine alone.
#include "window.h"

#include "kspfx/buttonbar.h"
#include "kspfx/glyph.h"
#include "kspfx/standinpage.h"
#include "kspfx/tabsheet.h"
#include "vtproto/appmsg.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <ksovr50.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

// Builds the tool window on first demand and passes its events on to the caliper's other parts.
// WindowOf makes the four pages and gives them to MakeWindowWithPages, which puts the new object
// in task.dialog before creating the window, so code that runs during creation can already find
// it. That pointer is the state shared by the free functions at the end, which reach the window,
// its list and its pages through it and cope with null. Input arrives in onCommand and windowProc;
// page changes meet in ShowPage, whichever side asks for them. Close hides the window, and
// DestroyCaliperWindow ends the object.
extern "C" int vtsysIsHeadless(void);

namespace clpr {

namespace {

// ---- Texts ----

enum : UINT {
    kTipNewDetector = 32787,
    kTipEditDetector = 32788,
    kTipDeleteDetector = 32789,
    // The four tab tips must stay consecutive and in page order, because addTips computes them:
    // tab 2 gives 32790 + 2 = 32792, the output tab's tip.
    kTipProfileTab = 32790,
    kTipMeasurementTab = 32791,
    kTipOutputTab = 32792,
    kTipOptionsTab = 32793,
    kTextProfileTab = 32800,
    kTextMeasurementTab = 32801,
    kTextOutputTab = 32802,
    kTextOptionsTab = 32803,
};

// A toolbar button's command id is also the id of its tip text, since createToolbar calls ToolText
// with it. A new button therefore needs an entry here under the same id.
const VtStringEntry kStrings[] = {
    {kTextCaliper, "キャリパー"},
    {kToolSelect, "ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを選択します"},
    {kToolLine, "直線のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
    {kToolCwCircle, "時計回りの円のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
    {kToolCcwCircle, "反時計回りの円のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
    {kToolPolyline, "任意形状のｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを作成します"},
    {kCmdCut, "選択したｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを切り取ります"},
    {kCmdCopy, "選択したｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙをコピーします"},
    {kCmdPaste, "ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを貼り付けます"},
    {kCmdDelete, "選択したｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙを削除します"},
    {kToolMarker, "ﾏｰｶﾗｲﾝを追加または削除します"},
    {kTipNewDetector, "新しいエッジディテクタを作成します"},
    {kTipEditDetector, "選択したエッジディテクタを編集します"},
    {kTipDeleteDetector, "選択したエッジディテクタを削除します"},
    {kTipProfileTab, "ｻﾝﾌﾟﾘﾝｸﾞﾂｰﾙに沿った輝度プロファイルを表示します"},
    {kTipMeasurementTab, "測定を行い、結果を表示します"},
    {kTipOutputTab, "測定データを出力し、設定ファイルを保存、ロードします"},
    {kTipOptionsTab, "キャリパーのオプションを設定します"},
    {kTextProfileTab, "輝度プロファイル"},
    {kTextMeasurementTab, "測定"},
    {kTextOutputTab, "入力/出力"},
    {kTextOptionsTab, "オプション"},
};
const vtutil::StringTable g_strings(kStrings);

// ---- The template ----

constexpr int kIdDetectorCaption = 1004;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The two frames lack WS_VISIBLE because they just mark places: createToolbar puts the bar at the
// first one's corner, and keepMargins measures the second. The sheet frame has the tab control's
// own rectangle, so the margins measured are the tab control's: 334 - (92 + 241) = 1 unit at the
// right and 172 - 171 = 1 at the bottom. Change both rectangles together.
const VtDlgItem kItems[] = {
    {kIdToolbarFrame, "STATIC", "", WS_CHILD | SS_LEFT, 0, 3, 3, 87, 32},
    {kIdDetectorCaption, "STATIC", "エッジディテクタ：", kChild | SS_LEFT, 0, 3, 40, 87, 8},
    {kIdDetectorList, "LISTBOX", "",
        kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS, 0, 3, 50, 87, 98},
    {kIdDetectorNew, "BUTTON", "新規", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 3, 152, 27, 14},
    {kIdDetectorEdit, "BUTTON", "編集", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 33, 152, 27, 14},
    {kIdDetectorDelete, "BUTTON", "削除", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 63, 152, 27, 14},
    {kIdHiddenButton, "BUTTON", "", kChild | BS_PUSHBUTTON, 0, 0, 0, 1, 1},
    {kIdSheetFrame, "STATIC", "", WS_CHILD | SS_LEFT, 0, 92, 0, 241, 171},
    {kIdTabs, WC_TABCONTROL, "", kChild | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 92, 0, 241, 171},
};
// Without WS_VISIBLE the window starts hidden, and ShowWindowPage shows it once its page is in
// place. WS_THICKFRAME lets the user resize it, which is what layOut answers.
const VtDlgTemplate kTemplate
    = {nullptr, 10, "キャリパー", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, 334, 172,
        kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

// ---- The toolbar ----

// The tools in the first row, the clipboard, delete and the marker tool in
// the second.
constexpr UINT kButtons[] = {kToolSelect, kToolLine, kToolCwCircle, kToolCcwCircle, kToolPolyline, 0, kCmdCut, kCmdCopy,
    kCmdPaste, kCmdDelete, kToolMarker};

// A circle sampler: the circle with its start arrow turning one way.
void circleGlyph(pfx::Glyph& g, bool clockwise)
{
    g.circle(7.5, 7.5, 6, '#', 20, 340);
    // y grows downwards. Clockwise, tipY is 9: the shaft runs from y 6 to 12 and the barbs go from
    // y 10 to the tip at 12, so the arrow points down on the circle's right side. Otherwise tipY
    // is 6, the shaft spans 3 to 9 and the barbs meet at 3, pointing up.
    const int tipY = clockwise ? 9 : 6;
    g.line(13, tipY - 3, 13, tipY + 3, 'r');
    g.line(11, clockwise ? tipY + 1 : tipY - 1, 13, clockwise ? tipY + 3 : tipY - 3, 'r');
    g.line(15, clockwise ? tipY + 1 : tipY - 1, 13, clockwise ? tipY + 3 : tipY - 3, 'r');
}

// An id without a picture yields an untouched glyph instead of an error, so a new entry in
// kButtons also needs a case here.
pfx::Glyph glyphOf(UINT id)
{
    pfx::Glyph g;
    switch (id) {
    case kToolSelect:
        g.line(4, 1, 4, 12);
        g.line(4, 1, 11, 8);
        g.line(11, 8, 7, 8);
        g.line(7, 8, 10, 13);
        g.line(7, 9, 4, 12);
        break;
    case kToolLine:
        g.line(2, 12, 13, 2);
        g.box(1, 11, 3, 13, 'b');
        g.box(12, 1, 14, 3, 'b');
        break;
    case kToolCwCircle:
        circleGlyph(g, true);
        break;
    case kToolCcwCircle:
        circleGlyph(g, false);
        break;
    case kToolPolyline:
        g.line(1, 12, 4, 3);
        g.line(4, 3, 9, 10);
        g.line(9, 10, 14, 2);
        break;
    case kCmdCut:
        g.circle(4, 11, 2);
        g.circle(11, 11, 2);
        g.line(5, 9, 11, 1);
        g.line(10, 9, 4, 1);
        break;
    case kCmdCopy:
        g.box(1, 1, 8, 9);
        g.box(6, 5, 13, 13, 'b');
        break;
    case kCmdPaste:
        g.box(2, 2, 11, 13);
        g.box(5, 1, 8, 3);
        g.box(7, 6, 14, 13, 'b');
        break;
    case kCmdDelete:
        g.line(3, 3, 12, 12, 'r');
        g.line(12, 3, 3, 12, 'r');
        break;
    case kToolMarker:
        g.line(1, 7, 14, 7);
        g.line(5, 2, 5, 12, 'r');
        g.line(10, 2, 10, 12, 'r');
        break;
    default:
        break;
    }
    return g;
}

// The pictures' colours: '#' black, 'r' red, 'b' blue, 'g' grey.
COLORREF glyphColour(char c, bool enabled)
{
    // A disabled button is drawn in one system colour whatever the picture's characters are, so
    // its red and blue parts go grey too.
    if (!enabled)
        return GetSysColor(COLOR_GRAYTEXT);
    switch (c) {
    case 'r':
        return RGB(208, 0, 0);
    case 'b':
        return RGB(0, 0, 192);
    case 'g':
        return RGB(128, 128, 128);
    // '#' is handled here, together with any character that has no case of its own.
    default:
        return RGB(0, 0, 0);
    }
}

// A page that is not there: an empty child window in the page's place.
class EmptyPage : public CaliperPage {
public:
    // The tool window takes its child windows with it, so the handle may already be dead when this
    // object goes. Window() filters out that case.
    ~EmptyPage() override
    {
        if (Window())
            ::DestroyWindow(m_window);
    }
    HWND Create(HWND toolWindow, const RECT& area) override
    {
        // Created hidden, since ShowPage does the showing. The size is held to at least 1 by 1, as
        // the area can be empty or negative in a very small window.
        m_window = CreateWindowEx(0, "STATIC", "", WS_CHILD | SS_LEFT, area.left, area.top,
            std::max<int>(1, area.right - area.left), std::max<int>(1, area.bottom - area.top), toolWindow, nullptr,
            nullptr, nullptr);
        return m_window;
    }
    // Null before Create, after a failed Create, and once the parent has destroyed the child.
    HWND Window() const override { return m_window && IsWindow(m_window) ? m_window : nullptr; }
    void Place(const RECT& area) override
    {
        if (Window())
            SetWindowPos(m_window, nullptr, area.left, area.top, std::max<int>(1, area.right - area.left),
                std::max<int>(1, area.bottom - area.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Refresh() override { }

private:
    HWND m_window = nullptr;
};

} // namespace

// ---- The window ----

class CaliperDialog : public CkTaskDlg {
public:
    // Takes over the pages. Any of them may be null; page() then supplies an EmptyPage in its
    // place.
    CaliperDialog(CaliperTask& task, WindowPages pages);
    ~CaliperDialog() override;
    CaliperDialog(const CaliperDialog&) = delete;
    CaliperDialog& operator=(const CaliperDialog&) = delete;

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter and Escape leave the window as it is; its close box hides it.
    void onOK() override { }
    void onCancel() override { }
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows `number`; false when the page shown refused to be left.
    bool ShowPage(int number);
    int CurrentPage() const { return m_currentPage; }
    CaliperPage* page(int number);
    HWND Toolbar() const { return m_toolbar.hwnd(); }
    // The window's close: the images' samplers deselected, the window
    // hidden; false when the page shown refused to be left.
    bool Close();

    // Must outlive this object, because the destructor still reads it.
    CaliperTask& task;
    std::unique_ptr<ProfilePage> profile;
    std::unique_ptr<MeasurementPage> measurements;
    std::unique_ptr<OutputPage> output;
    std::unique_ptr<OptionsPage> options;

protected:
    void OnDestroy() override;

private:
    void createToolbar();
    void addTips();
    void layOut();
    RECT pageArea() const;
    void deselectAll();

    std::array<std::unique_ptr<CaliperPage>, kPageCount> m_empty;
    pfx::ButtonBar m_toolbar;
    pfx::GlyphList m_glyphs;
    // Owns the characters that the toolbar buttons' tip pointers refer to while the bar is
    // created.
    std::vector<std::string> m_tipTexts;
    HWND m_tips = nullptr;
    // Zero-based page number, -1 until ShowPage first succeeds. task.shownPage counts from 1
    // instead and uses 0 for a closed window.
    int m_currentPage = -1;
    pfx::TabSheet m_sheet;
    // False while onInitDialog runs, so the pages that ShowPage passes through during set-up are
    // made and placed but not refreshed.
    bool m_initialised = false;
};

CaliperDialog::CaliperDialog(CaliperTask& t, WindowPages pages)
    : CkTaskDlg(&kTemplate, t.MainWindow(), nullptr)
    , task(t)
    , profile(std::move(pages.profile))
    , measurements(std::move(pages.measurements))
    , output(std::move(pages.output))
    , options(std::move(pages.options))
{
    // The object is deleted along with its window. Code holding a pointer to it must not use that
    // pointer after DestroyWindow.
    setAutoDelete(true);
}

CaliperDialog::~CaliperDialog()
{
    // Cleared only if it still points here: DestroyCaliperWindow has already nulled it, and a
    // later window's pointer must not be wiped out.
    if (task.dialog == this)
        task.dialog = nullptr;
}

CaliperPage* CaliperDialog::page(int number)
{
    // The list must follow the page numbers, which are also the tab indexes used in onInitDialog.
    return pfx::PageOrStandIn<CaliperPage, kPageCount>({profile.get(), measurements.get(), output.get(), options.get()},
        m_empty, number, [] { return std::unique_ptr<CaliperPage>(new (std::nothrow) EmptyPage); });
}

RECT CaliperDialog::pageArea() const
{
    return pfx::TabSheet::pageArea(m_hwnd, item(kIdTabs));
}

bool CaliperDialog::onInitDialog()
{
    // Measured before the base class's set-up and the first layOut, while the controls still lie
    // as the template placed them.
    m_sheet.keepMargins(m_hwnd, item(kIdSheetFrame));
    // At the screen's lower right corner, off the images, unless a place of
    // the user's is kept.
    RECT outer {};
    GetWindowRect(m_hwnd, &outer);
    // On a 1920 by 1080 screen a 500 by 300 window goes to x 1920 - 500 = 1420 and y 1080 - 300 -
    // 40 = 740. The lower limit of 0 keeps the title bar reachable when the window is larger than
    // the screen.
    SetWindowPos(m_hwnd, nullptr, std::max<int>(0, GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)),
        std::max<int>(0, GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top) - 40), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CkTaskDlg::onInitDialog();
    // Its template style includes WS_VISIBLE, so it has to be hidden here. onCommand swallows
    // whatever it sends.
    ShowWindow(item(kIdHiddenButton), SW_HIDE);
    createToolbar();
    HWND tabs = item(kIdTabs);
    // The position in this array becomes the tab's index and thus the page number that ShowPage
    // receives.
    constexpr UINT kCaptions[kPageCount] = {kTextProfileTab, kTextMeasurementTab, kTextOutputTab, kTextOptionsTab};
    for (int tab = 0; tab < kPageCount; ++tab)
        pfx::addTab(tabs, tab, ToolText(kCaptions[tab]), tab);
    // No page has been shown yet, so this call just stretches the tab control. It comes before the
    // ShowPage calls because they take the page area from that control.
    layOut();
    // The first two pages are made at once, then the one shown last.
    ShowPage(kPageProfile);
    ShowPage(kPageMeasurements);
    const int stored = CkSetting(task.MainWindow(), kSection).GetInt("ActivePage", kPageProfile);
    // The stored number is checked first, since ShowPage would refuse one out of range and leave
    // the measurement page in front. A stored 7 or -1 gives the profile page.
    ShowPage(stored >= 0 && stored < kPageCount ? stored : kPageProfile);
    // One tab stop at 70 dialog units: the detector's name, then its kind.
    const int stops[1] = {70};
    // Takes effect because the list box has LBS_USETABSTOPS in the template.
    SendMessage(item(kIdDetectorList), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    RegisterReportObject(task);
    addTips();
    m_initialised = true;
    // Comes after the controls exist. task.dialog was set before Create, so DetectorListOf already
    // finds the list from here.
    FillDetectorList(task);
    UpdateToolbar(task);
    return true;
}

void CaliperDialog::createToolbar()
{
    std::vector<pfx::BarButton> buttons;
    for (const UINT id : kButtons) {
        if (id == 0) {
            // An id of 0 in kButtons marks a gap: it has no picture and no tip, and is left out of
            // m_tipTexts.
            buttons.push_back(pfx::BarButton {0, -1, nullptr});
            continue;
        }
        m_tipTexts.push_back(ToolText(id));
        buttons.push_back(pfx::BarButton {id, m_glyphs.add(glyphOf(id)), nullptr});
    }
    // The tip pointers are set in a second pass. Growing m_tipTexts in the first pass can move its
    // strings, and short strings keep their characters inside the object, so pointers taken
    // earlier could dangle. The counter advances on real buttons alone, to match how the texts
    // were added.
    size_t tip = 0;
    for (pfx::BarButton& b : buttons)
        if (b.id != 0)
            b.tip = m_tipTexts[tip++].c_str();
    const pfx::BarGlyphs glyphs = m_glyphs.glyphs(glyphColour);
    const RECT frame = pfx::childRect(m_hwnd, item(kIdToolbarFrame));
    // If the bar cannot be made the window goes on without it, and m_toolbar.hwnd() must be
    // expected to be null.
    if (!m_toolbar.Create(
            m_hwnd, kIdToolbar, frame.left, frame.top, buttons.data(), static_cast<int>(buttons.size()), glyphs))
        return;
    RECT outer {};
    SendMessage(m_toolbar.hwnd(), pfx::kTbSetRows, MAKEWPARAM(2, TRUE), reinterpret_cast<LPARAM>(&outer));
}

void CaliperDialog::addTips()
{
    m_tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
        m_hwnd, nullptr, nullptr, nullptr);
    // Tips are optional; the window works without them.
    if (!m_tips)
        return;
    // A control's tip is the text of its own id.
    for (const auto& [id, text] : {std::pair {kIdDetectorNew, kTipNewDetector},
             std::pair {kIdDetectorEdit, kTipEditDetector}, std::pair {kIdDetectorDelete, kTipDeleteDetector}}) {
        std::string tip = ToolText(text);
        TOOLINFO ti {};
        // The older, shorter structure size is accepted by both old and new versions of the common
        // controls, whereas old ones reject the longer size.
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        // The tool is the button itself, named by its handle in uId. With TTF_SUBCLASS the tooltip
        // watches the button's mouse messages, so nothing has to relay them.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = m_hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(item(id));
        // The string lasts for this pass of the loop alone, which is enough because the tooltip
        // control copies the text when the tool is added.
        ti.lpszText = tip.data();
        SendMessage(m_tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    HWND tabs = item(kIdTabs);
    for (int tab = 0; tab < kPageCount; ++tab) {
        std::string tip = ToolText(kTipProfileTab + static_cast<UINT>(tab));
        TOOLINFO ti {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        // A tab is not a window, so here the tool is a rectangle inside the tab control and uId is
        // merely a distinct number. The captions must be in place first, as they decide the
        // rectangles.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = tabs;
        ti.uId = kTipProfileTab + static_cast<UINT>(tab);
        SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&ti.rect));
        ti.lpszText = tip.data();
        SendMessage(m_tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// The tab control keeps its left and top and the margins to the window's
// right and bottom edges it had when made; the page fills its display area.
void CaliperDialog::layOut()
{
    // WM_SIZE can arrive before the controls exist.
    HWND tabs = item(kIdTabs);
    if (!tabs)
        return;
    // Must come before pageArea, which reads the tab control's new size. The hidden pages are left
    // alone, as ShowPage places each one when it is shown.
    m_sheet.stretch(m_hwnd, tabs);
    if (CaliperPage* p = page(m_currentPage); p && p->Window())
        p->Place(pageArea());
}

bool CaliperDialog::ShowPage(int number)
{
    if (number < 0 || number >= kPageCount)
        return false;
    // Asking for the page already shown skips both the CanLeave question and the hiding, and
    // simply places and refreshes it again.
    CaliperPage* was = page(m_currentPage);
    if (number != m_currentPage && was && !was->CanLeave()) {
        // Puts the tab back in step with the page that stays. TCM_SETCURSEL sends no
        // TCN_SELCHANGE, so this does not call ShowPage again.
        SendMessage(item(kIdTabs), TCM_SETCURSEL, static_cast<WPARAM>(m_currentPage), 0);
        return false;
    }
    if (was && number != m_currentPage)
        if (HWND w = was->Window())
            ShowWindow(w, SW_HIDE);
    CaliperPage* p = page(number);
    const RECT area = pageArea();
    // A page's window is made when the page is first shown, and again if its window has gone
    // since.
    if (p && !p->Window())
        p->Create(m_hwnd, area);
    m_currentPage = number;
    if (static_cast<int>(SendMessage(item(kIdTabs), TCM_GETCURSEL, 0, 0)) != number)
        SendMessage(item(kIdTabs), TCM_SETCURSEL, static_cast<WPARAM>(number), 0);
    if (p && p->Window()) {
        // The window may have been resized while this page was hidden, so an existing page is
        // placed anew as well.
        p->Place(area);
        // The page and the tab control are siblings, so the page must be on top to be seen. The
        // tab control's WS_CLIPSIBLINGS then stops it from painting over the page.
        SetWindowPos(p->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(p->Window(), SW_SHOW);
        if (m_initialised)
            p->Refresh();
    }
    // Set-up runs through several pages while the window is hidden. Those must not overwrite the
    // page number that the task keeps.
    if (IsWindowVisible(m_hwnd))
        task.shownPage = number + 1;
    return true;
}

void CaliperDialog::deselectAll()
{
    for (const pfx::ImageWindow& w : pfx::ImageWindows(task.MainWindow())) {
        CaliperImageState* state = task.stateOf(w.image, false);
        CkGraphOverlay* overlay = state ? state->overlay : nullptr;
        if (!overlay)
            continue;
        // A copy is walked, because Deselect may change the overlay's own selection list during
        // the loop.
        const std::vector<CkGraphObj*> selected = overlay->GetSelList();
        for (CkGraphObj* o : selected)
            overlay->Deselect(o);
        overlay->InvalObjAll();
    }
}

bool CaliperDialog::Close()
{
    // Asked before anything is recorded or changed, so a refusal leaves the window, the tool and
    // the selection as they were.
    if (CaliperPage* p = page(m_currentPage); p && !p->CanLeave())
        return false;
    RecordUnlessMacro(task, "VtClprShow(0)");
    if (CaliperImageState* state = task.activeState(false))
        if (state->overlay)
            state->overlay->SetToolUnknown();
    // -1 stands for no tool chosen.
    task.currentTool = -1;
    deselectAll();
    ShowWindow(m_hwnd, SW_HIDE);
    task.shownPage = 0;
    return true;
}

bool CaliperDialog::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kIdDetectorList:
    case kIdDetectorNew:
    case kIdDetectorEdit:
    case kIdDetectorDelete:
        RunDetectorCommand(task, id, code);
        // Runs after the command, so the buttons reflect the detectors and selection it left
        // behind.
        UpdateToolbar(task);
        return true;
    case kIdHiddenButton:
        return true;
    default:
        break;
    }
    // The bar is known by its window handle, as the id in wParam is that of the button pressed.
    // The test for a zero lParam keeps menu and accelerator commands from matching a bar that was
    // not made.
    if (lParam && reinterpret_cast<HWND>(lParam) == m_toolbar.hwnd()) {
        RunToolbarCommand(task, id);
        return true;
    }
    return CkTaskDlg::onCommand(wParam, lParam);
}

LRESULT CaliperDialog::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(kIdTabs)) {
            if (header->code == TCN_SELCHANGING) {
                // TRUE keeps the tab: the page shown refuses to be left.
                CaliperPage* p = page(m_currentPage);
                // A refusal here prevents the change, and no TCN_SELCHANGE follows. When the
                // change goes ahead, ShowPage asks the same page once more, so CanLeave must bear
                // being called twice for one click.
                return p && !p->CanLeave() ? TRUE : FALSE;
            }
            if (header->code == TCN_SELCHANGE) {
                ShowPage(static_cast<int>(SendMessage(item(kIdTabs), TCM_GETCURSEL, 0, 0)));
                return 0;
            }
        }
        break;
    }
    case WM_SIZE:
        // A minimised window has no useful client area, and laying out for it would squeeze the
        // tabs and the page.
        if (wParam != SIZE_MINIMIZED) {
            layOut();
            if (CaliperPage* p = page(m_currentPage); p && p->Window())
                p->Refresh();
        }
        break;
    case WM_CLOSE:
        // Returning without the base class keeps the window from being destroyed. If the page
        // refuses, it simply stays open.
        Close();
        return 0;
    case WM_ACTIVATE:
        if (TakeFrontWhenActivated(wParam, task.GetClientId()))
            UpdateToolbar(task);
        break;
    case WM_SHOWWINDOW: {
        // The base class handles the message first, then the samplers are deselected, both on
        // showing and on hiding.
        const LRESULT result = CkTaskDlg::windowProc(msg, wParam, lParam);
        deselectAll();
        return result;
    }
    default:
        break;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void CaliperDialog::OnDestroy()
{
    // Without this test a window whose set-up never reached a page would overwrite the stored
    // number with -1.
    if (m_currentPage >= 0)
        CkSetting(task.MainWindow(), kSection).SetInt("ActivePage", m_currentPage);
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
    // The tooltip window is owned by this one and may already have gone with it, hence the
    // IsWindow test.
    if (m_tips && IsWindow(m_tips))
        ::DestroyWindow(m_tips);
    m_tips = nullptr;
    CkTaskDlg::OnDestroy();
}

// ---- What the other parts ask ----

namespace {

CaliperDialog* dialogOf(CaliperTask& task)
{
    // Also null while the object exists without a window, so callers may use hwnd() unchecked. The
    // page accessors read task.dialog directly and can therefore return a page even then.
    return task.dialog && task.dialog->hwnd() ? task.dialog : nullptr;
}

// A macro run without a screen: nobody could see or use the window, and
// the commands work on the caliper's records alone.
bool windowWanted(CaliperTask& task)
{
    // Both conditions must hold for the window to be left out: with a screen, a macro still gets
    // one.
    return !(vtsysIsHeadless() && pfx::MacroRunning(task.MainWindow()));
}

} // namespace

HWND MakeWindowWithPages(CaliperTask& task, WindowPages pages)
{
    // An existing window wins, and the pages passed in are then discarded.
    if (CaliperDialog* made = dialogOf(task))
        return made->hwnd();
    if (!windowWanted(task))
        return nullptr;
    auto* made = new (std::nothrow) CaliperDialog(task, std::move(pages));
    if (!made)
        return nullptr;
    made->SetTask(&task);
    // Must precede Create, since onInitDialog fills the detector list through this pointer.
    task.dialog = made;
    if (!made->Create()) {
        // A failed creation may already have deleted the object through its auto-delete. Its
        // destructor then cleared task.dialog, so the comparison tells whether there is still
        // something to delete.
        if (task.dialog == made)
            delete made;
        task.dialog = nullptr;
        return nullptr;
    }
    // Read afresh from the task rather than from the local pointer, as the object may have ended
    // during creation.
    return task.dialog ? task.dialog->hwnd() : nullptr;
}

HWND WindowOf(CaliperTask& task, bool create)
{
    if (CaliperDialog* made = dialogOf(task))
        return made->hwnd();
    // With create false this is a mere question, and neither pages nor a window are made.
    if (!create || !windowWanted(task))
        return nullptr;
    WindowPages pages;
    pages.profile = MakeProfilePage(task);
    pages.measurements = MakeMeasurementPage(task);
    pages.output = MakeOutputPage(task);
    pages.options = MakeOptionsPage(task);
    return MakeWindowWithPages(task, std::move(pages));
}

bool WindowVisible(CaliperTask& task)
{
    const CaliperDialog* d = dialogOf(task);
    return d && IsWindowVisible(d->hwnd());
}

HWND ToolbarOf(CaliperTask& task)
{
    CaliperDialog* d = dialogOf(task);
    return d ? d->Toolbar() : nullptr;
}

HWND DetectorListOf(CaliperTask& task)
{
    CaliperDialog* d = dialogOf(task);
    return d ? d->item(kIdDetectorList) : nullptr;
}

ProfilePage* ProfilePageOf(CaliperTask& task)
{
    return task.dialog ? task.dialog->profile.get() : nullptr;
}

MeasurementPage* MeasurementPageOf(CaliperTask& task)
{
    return task.dialog ? task.dialog->measurements.get() : nullptr;
}

OutputPage* OutputPageOf(CaliperTask& task)
{
    return task.dialog ? task.dialog->output.get() : nullptr;
}

OptionsPage* OptionsPageOf(CaliperTask& task)
{
    return task.dialog ? task.dialog->options.get() : nullptr;
}

int WindowPage(CaliperTask& task)
{
    CaliperDialog* d = dialogOf(task);
    return d ? d->CurrentPage() : -1;
}

bool ShowWindowPage(CaliperTask& task, int page)
{
    // A negative page hides the window without asking CanLeave and without recording a statement,
    // unlike Close.
    if (page < 0) {
        if (CaliperDialog* d = dialogOf(task))
            ShowWindow(d->hwnd(), SW_HIDE);
        task.shownPage = 0;
        return true;
    }
    // Set before the window is asked for, so the wish survives when none can be made.
    task.shownPage = page + 1;
    HWND window = WindowOf(task, true);
    if (!window)
        return true; // the page is kept for a window made later
    const bool shown = dialogOf(task)->ShowPage(page);
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    // Corrects the number to the page really in front. If page 2 is asked for while page 0 refuses
    // to be left, the value goes from 3 to 1, and the result is false although the window is
    // shown.
    task.shownPage = dialogOf(task)->CurrentPage() + 1;
    return shown;
}

bool CloseCaliperWindow(CaliperTask& task)
{
    CaliperDialog* d = dialogOf(task);
    // With no window there is nothing that could refuse, so the close counts as done.
    return d ? d->Close() : true;
}

void DestroyCaliperWindow(CaliperTask& task)
{
    CaliperDialog* ending = task.dialog;
    // Cleared before the window is destroyed, so code running during the destruction no longer
    // finds the dying dialog through the task.
    task.dialog = nullptr;
    if (!ending)
        return;
    if (ending->hwnd())
        ::DestroyWindow(ending->hwnd()); // the object goes with its window
    else
        delete ending;
}

void AnnounceToolChange(CaliperTask& task)
{
    // True just for the length of the broadcast, so code reached by it can tell this change of
    // tool from others.
    task.switchingTool = true;
    PfxSendPluginMessage(REQ_VIEW_OP_BROADCAST, 0);
    task.switchingTool = false;
}

void WindowRefreshAll(CaliperTask& task, bool currentOnly)
{
    // Profiles and edges read once; the chart and the grids show them.
    task.refreshAll(currentOnly);
    // The page refreshes draw on the data read just before, so the order matters. Without a window
    // the data is still read and the page steps are skipped.
    if (ProfilePage* p = ProfilePageOf(task))
        p->Refresh();
    if (MeasurementPage* p = MeasurementPageOf(task))
        p->RefreshGrids();
}

void WindowRefreshMeasurements(CaliperTask& task, bool notify)
{
    if (MeasurementPage* p = MeasurementPageOf(task))
        p->RefreshGrids();
    if (notify)
        UpdateCollectorRegistration(task);
}

void WindowRebuildAll(CaliperTask& task)
{
    // The chart is emptied here rather than redrawn; the grids and the list are filled again from
    // the task.
    if (ProfilePage* p = ProfilePageOf(task))
        p->ClearChart();
    if (MeasurementPage* p = MeasurementPageOf(task))
        p->RefreshGrids();
    if (dialogOf(task))
        FillDetectorList(task);
}

int AskUser(CaliperTask& task, const std::string& text, const char* caption, UINT style, int scripted)
{
    // A macro must not stop at a box, so the caller's scripted answer is returned at once.
    if (pfx::MacroRunning(task.MainWindow()))
        return scripted;
    const std::string title = caption && *caption ? caption : ToolText(kTextCaliper);
    // Asks for an existing window only, so that a question does not bring the tool window into
    // being.
    HWND owner = WindowOf(task, false);
    return MessageBox(owner ? owner : task.MainWindow(), text.c_str(), title.c_str(), style);
}

void RecordUnlessMacro(CaliperTask& task, const std::string& statement, int kind)
{
    // Statements are kept out of the record while a macro runs, otherwise playing one back would
    // record it again.
    if (!pfx::MacroRunning(task.MainWindow()))
        pfx::Record(task.MainWindow(), statement, kind);
}

HINSTANCE ToolModule()
{
    // Looked up from an address inside this code, which finds the module holding it even when that
    // is not the program's main one. The static keeps the result after the first call.
    static const HINSTANCE instance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&ToolModule));
    return instance;
}

std::string ToolText(UINT id)
{
    return vtutil::LoadText(ToolModule(), id);
}

} // namespace clpr
