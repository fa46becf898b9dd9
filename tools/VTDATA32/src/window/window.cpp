// The collector's tool window: its buttons, the automatic-collection check
// box, the five pages in a tab control, and what it records.
//
// The window object lives from the first need of the window until the task
// ends it; closing the window only hides it, and the column list, the
// tables and automatic collection stay as they are.
#include "window.h"

#include "kspfx/dialogowner.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <new>

extern "C" int vtsysIsHeadless(void);

namespace vtdata {

namespace {

const VtStringEntry kStrings[] = {
    {kTextDeleteLast, "最後に収集されたデータブロックを削除しますか?"},
    {kTextWarning, "警告"},
    {kTextDeleteAll, "今までに収集した全データを削除しますか?"},
    {kTextTableTitle, "データコレクタ表"},
    {kTextStatsTitle, "データコレクタ統計"},
    {kTextTableMenu, "データコレクタ表"},
    {kTextStatsMenu, "データコレクタ統計"},
    {kTextReportObject, "データコレクタ"},
    {kTextKeepCollecting, "自動収集がオンです。ダイアログを閉じても継続してデータを収集しますか?"},
    {kTextCollector, "データコレクタ"},
};
const vtutil::StringTable g_strings(kStrings);

constexpr const char* kPlacementValue = "WindowPos";

// The buttons in a column at the left, the pages to their right: the pages
// take whatever the window grows by.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
const VtDlgItem kItems[] = {
    {kIdCollectNow, "BUTTON", "収集実行", kPush, 0, 4, 6, 62, 14},
    {kIdDeleteLast, "BUTTON", "直前を削除", kPush, 0, 4, 24, 62, 14},
    {kIdDeleteAll, "BUTTON", "全削除", kPush, 0, 4, 42, 62, 14},
    {kIdAutoCollect, "BUTTON", "自動収集", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 62, 60, 10},
    {kIdDataGraph, "BUTTON", "データグラフ", kPush, 0, 4, 82, 62, 14},
    {kIdHistogram, "BUTTON", "ヒストグラム", kPush, 0, 4, 100, 62, 14},
    {kIdCorrelation, "BUTTON", "相関グラフ", kPush, 0, 4, 118, 62, 14},
    {kIdClose, "BUTTON", "閉じる", kPush, 0, 4, 196, 62, 14},
    {kIdSheetFrame, "STATIC", "", WS_CHILD | SS_LEFT, 0, 70, 4, 276, 206},
    {kIdTabs, WC_TABCONTROL, "", kChild | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 70, 4, 276, 206},
};
const VtDlgTemplate kTemplate
    = {nullptr, 10, "Data Collector", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, 350,
        214, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

// A macro run without a screen: nobody could see or use the window, and
// the commands work on the task's tables alone.
bool windowWanted(CollectorTask& task)
{
    return !(vtsysIsHeadless() && pfx::MacroRunning(task.MainWindow()));
}

} // namespace

// ---- A page ----

CollectorPage::CollectorPage(CollectorTask& task, const VtDlgTemplate& page)
    : m_task(task)
    , m_template(page)
{
}

CollectorPage::~CollectorPage()
{
    if (window())
        DestroyWindow(m_window);
}

HWND CollectorPage::create(HWND toolWindow, const RECT& area)
{
    if (window())
        return m_window;
    m_window = CreateDialogIndirectParam(
        Module(), &m_template, toolWindow, &CollectorPage::dialogProc, reinterpret_cast<LPARAM>(this));
    if (m_window)
        place(area);
    return m_window;
}

HWND CollectorPage::window() const
{
    return m_window && IsWindow(m_window) ? m_window : nullptr;
}

void CollectorPage::place(const RECT& area)
{
    if (window())
        SetWindowPos(m_window, nullptr, area.left, area.top, std::max<int>(1, area.right - area.left),
            std::max<int>(1, area.bottom - area.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string CollectorPage::title() const
{
    return m_template.caption ? m_template.caption : "";
}

bool CollectorPage::message(UINT, WPARAM, LPARAM, INT_PTR&)
{
    return false;
}

bool ControlsPage::message(UINT msg, WPARAM wParam, LPARAM, INT_PTR& result)
{
    switch (msg) {
    case WM_INITDIALOG:
        initialise();
        result = TRUE;
        return true;
    case WM_COMMAND:
        command(LOWORD(wParam), HIWORD(wParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK CollectorPage::dialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* page = pfx::dialogOwner<CollectorPage>(dialog, msg, lParam, DWLP_USER);
    if (!page)
        return FALSE;
    if (msg == WM_INITDIALOG)
        page->m_window = dialog;
    INT_PTR result = 0;
    return pfx::Guarded("the data collector's page", FALSE, [&]() -> INT_PTR {
        if (page->message(msg, wParam, lParam, result))
            return result == 0 ? TRUE : result;
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    });
}

// ---- The window ----

CollectorWindow::CollectorWindow(CollectorTask& t)
    : CkTaskDlg(&kTemplate, t.MainWindow(), nullptr)
    , task(t)
{
    setAutoDelete(true);
    m_pages[kPageDataList] = MakeDataListPage(t);
    m_pages[kPageStatistics] = MakeStatisticsPage(t);
    m_pages[kPageSelection] = MakeSelectionPage(t);
    m_pages[kPageOutput] = MakeOutputPage(t);
    m_pages[kPageOptions] = MakeOptionsPage(t);
}

CollectorWindow::~CollectorWindow()
{
    // Later registrations and updates reach the task's tables alone, and
    // the report objects answer nothing.
    if (task.window == this)
        task.window = nullptr;
}

CollectorPage* CollectorWindow::page(int index) const
{
    return index >= 0 && index < kPageCount ? m_pages[index].get() : nullptr;
}

RECT CollectorWindow::pageArea() const
{
    return pfx::TabSheet::pageArea(m_hwnd, item(kIdTabs));
}

bool CollectorWindow::onInitDialog()
{
    m_sheet.keepMargins(m_hwnd, item(kIdSheetFrame));
    // The placement is kept under the collector's own value (the kit's
    // placement is not read).
    appfw::Dialog::onInitDialog();
    RestoreWindowPlacementShowCmd(m_hwnd, task.MainWindow(), kTaskName, kPlacementValue, SW_HIDE);
    HWND tabs = item(kIdTabs);
    for (int i = 0; i < kPageCount; ++i)
        pfx::addTab(tabs, i, m_pages[i] ? m_pages[i]->title() : std::string(), i);
    layOut();
    // Always the measurement selection first, whatever page was left last.
    showPage(kPageSelection);
    task.settings.autoCollect = false;
    showAutoCollect();
    return true;
}

// The tab control keeps its left and top, and the margins to the window's
// right and bottom edges it had when made; the page fills its display area.
void CollectorWindow::layOut()
{
    HWND tabs = item(kIdTabs);
    if (!tabs)
        return;
    m_sheet.stretch(m_hwnd, tabs);
    if (CollectorPage* p = page(m_activePage))
        p->place(pageArea());
}

bool CollectorWindow::showPage(int index)
{
    CollectorPage* p = page(index);
    if (!p)
        return false;
    const bool changed = index != m_activePage;
    if (changed)
        if (CollectorPage* was = page(m_activePage); was && was->window())
            ShowWindow(was->window(), SW_HIDE);
    const RECT area = pageArea();
    if (!p->window())
        p->create(m_hwnd, area);
    m_activePage = index;
    if (static_cast<int>(SendMessage(item(kIdTabs), TCM_GETCURSEL, 0, 0)) != index)
        SendMessage(item(kIdTabs), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (HWND w = p->window()) {
        p->place(area);
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(w, SW_SHOW);
    }
    if (changed) {
        p->activate();
        if (IsWindowVisible(m_hwnd))
            recordShow();
    }
    return true;
}

void CollectorWindow::showAutoCollect()
{
    check(kIdAutoCollect, task.settings.autoCollect);
}

void CollectorWindow::recordShow() const
{
    RecordWindowStatement(task, "VtDcShow(" + std::to_string(m_activePage + 1) + ")");
}

void CollectorWindow::autoCollectClicked()
{
    task.settings.autoCollect = isChecked(kIdAutoCollect);
    if (CollectorPage* options = page(kPageOptions))
        options->refresh();
    RecordWindowStatement(task, "VtDcSet(DC_AUTO, " + std::to_string(task.settings.autoState()) + ")");
}

bool CollectorWindow::close()
{
    if (CollectorPage* options = page(kPageOptions); m_activePage == kPageOptions && options && !options->acceptInput())
        return false;
    if (task.settings.autoCollect
        && messageBox(task, Text(kTextKeepCollecting), Text(kTextWarning).c_str(), MB_YESNO | MB_ICONQUESTION, IDYES)
            == IDNO) {
        task.settings.autoCollect = false;
        showAutoCollect();
        if (CollectorPage* options = page(kPageOptions))
            options->refresh();
        RecordWindowStatement(task, "VtDcSet(DC_AUTO, 0)");
    }
    RecordWindowStatement(task, "VtDcShow(0)");
    ShowWindow(m_hwnd, SW_HIDE);
    return true;
}

// A 2D chart of the collected data that follows every collection (the
// statement is the chart link's: VtDcCreateChart).
void CollectorWindow::OpenChart(int chartType)
{
    tool().createChart(task, chartType);
}

bool CollectorWindow::onCommand(WPARAM wParam, LPARAM lParam)
{
    CollectorTool& t = tool();
    switch (LOWORD(wParam)) {
    case kIdClose:
        close();
        return true;
    case kIdCollectNow:
        t.collectNow(task);
        return true;
    case kIdDeleteLast:
        // Nobody is there to confirm while a macro runs: nothing is deleted.
        if (messageBox(task, Text(kTextDeleteLast), Text(kTextWarning).c_str(), MB_YESNO | MB_ICONQUESTION, IDNO)
            == IDYES)
            t.resetLast(task);
        return true;
    case kIdDeleteAll:
        if (messageBox(task, Text(kTextDeleteAll), Text(kTextWarning).c_str(), MB_YESNO | MB_ICONQUESTION, IDNO)
            == IDYES)
            t.reset(task);
        return true;
    case kIdAutoCollect:
        if (HIWORD(wParam) == BN_CLICKED)
            autoCollectClicked();
        return true;
    case kIdDataGraph:
        OpenChart(kChartGraph);
        return true;
    case kIdHistogram:
        OpenChart(kChartHistogram);
        return true;
    case kIdCorrelation:
        OpenChart(kChartScatter);
        return true;
    default:
        return CkTaskDlg::onCommand(wParam, lParam);
    }
}

LRESULT CollectorWindow::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The page being left may refuse what it holds (it said why).
        if (header && header->idFrom == static_cast<UINT_PTR>(kIdTabs) && header->code == TCN_SELCHANGING) {
            CollectorPage* was = page(m_activePage);
            return was && was->window() && !was->acceptInput() ? TRUE : FALSE;
        }
        if (header && header->idFrom == static_cast<UINT_PTR>(kIdTabs) && header->code == TCN_SELCHANGE) {
            showPage(static_cast<int>(SendMessage(item(kIdTabs), TCM_GETCURSEL, 0, 0)));
            return 0;
        }
        break;
    }
    case WM_SIZE: {
        const LRESULT result = CkTaskDlg::windowProc(msg, wParam, lParam);
        if (wParam != SIZE_MINIMIZED)
            layOut();
        return result;
    }
    case WM_CLOSE:
        close();
        return 0;
    case WM_ACTIVATE:
        CkSetting(task.MainWindow(), kTaskName).SetInt("AutoCollect", task.settings.autoCollect ? 1 : 0);
        TakeFrontWhenActivated(wParam, task.GetClientId());
        break;
    case WM_SHOWWINDOW:
        // Shown by itself, not because its owner was shown again.
        if (wParam && lParam == 0)
            recordShow();
        break;
    default:
        break;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void CollectorWindow::OnDestroy()
{
    CkSetting(task.MainWindow(), kTaskName).SetInt("ActivePage", m_activePage);
    ::SaveWindowPlacement(m_hwnd, task.MainWindow(), kTaskName, kPlacementValue);
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
}

// ---- What the other parts ask ----

CollectorWindow* WindowOf(CollectorTask& task, bool create)
{
    if (task.window && task.window->hwnd()) {
        // A registration that failed is tried again.
        if (create)
            RegisterReportObjects(task);
        return task.window;
    }
    if (!create || !windowWanted(task))
        return nullptr;
    auto* made = new (std::nothrow) CollectorWindow(task);
    if (!made)
        return nullptr;
    made->SetTask(&task);
    task.window = made;
    if (!made->Create()) {
        if (task.window == made)
            delete made;
        task.window = nullptr;
        return nullptr;
    }
    RegisterReportObjects(task);
    return task.window;
}

BOOL ShowCollectorWindow(CollectorTask& task, BOOL show)
{
    if (!show) {
        if (CollectorWindow* w = WindowOf(task, false))
            ShowWindow(w->hwnd(), SW_HIDE);
        return TRUE;
    }
    CollectorWindow* w = WindowOf(task, true);
    if (!w)
        return windowWanted(task) ? FALSE : TRUE;
    ShowWindow(w->hwnd(), SW_SHOW);
    SetActiveWindow(w->hwnd());
    return TRUE;
}

void ShowCollectorPage(CollectorTask& task, int page)
{
    if (page == 0) {
        ShowCollectorWindow(task, FALSE);
        return;
    }
    if (CollectorWindow* w = WindowOf(task, true); w && page >= 1 && page <= kPageCount)
        w->showPage(page - 1);
    ShowCollectorWindow(task, TRUE);
}

LONG SetAutoCollect(CollectorTask& task, int mode)
{
    CollectSettings& s = task.settings;
    if (mode == 1 || mode == 2) {
        s.autoCollect = true;
        s.collectMode = mode - 1;
    } else {
        s.autoCollect = false;
    }
    if (CollectorWindow* w = WindowOf(task, false)) {
        w->showAutoCollect();
        if (CollectorPage* options = w->page(kPageOptions))
            options->refresh();
    }
    return 0;
}

void RecordWindowStatement(CollectorTask& task, const std::string& statement)
{
    if (task.commandDepth == 0)
        pfx::Record(task.MainWindow(), statement);
}

int messageBox(CollectorTask& task, const std::string& text, const char* title, UINT style, int defaultAnswer)
{
    if (pfx::MacroRunning(task.MainWindow()))
        return defaultAnswer;
    const std::string caption = title && *title ? title : Text(kTextCollector);
    CollectorWindow* w = WindowOf(task, false);
    HWND owner = w && IsWindowVisible(w->hwnd()) ? w->hwnd() : task.MainWindow();
    return MessageBox(owner, text.c_str(), caption.c_str(), style);
}

HINSTANCE Module()
{
    static const HINSTANCE instance = vtsysModuleFromAddress(reinterpret_cast<const void*>(&Module));
    return instance;
}

std::string Text(UINT id)
{
    return vtutil::LoadText(Module(), id);
}

} // namespace vtdata
