// The wizard frame (wizard.h) and the task's wizard: made on request with
// the spatial calibration wizard's page table (wizardpages.h), one run at a
// time.
#include "wizard.h"

#include "caldialogs.h"
#include "task.h"

#include "kspfx/host.h"
#include "vtutil/placement.h"

#include <vtsys/winctrl.h>

#include <new>

namespace vtcal {
namespace {

// Runs a modeless wizard: a frame window that shows one page at a time and moves between pages
// through next and back links. ShowCalibrationWizard takes the page table kept by the task, copies
// its records into a frame with setUp, and run creates the window, whose onInitDialog completes
// the links and opens the start page. Every page change ends in switchTo, whether it comes from a
// button, a jump or a closing image. The frame's window and object last for one run, while the
// table and its page objects stay with the task until WizardDestroy.
constexpr int kFrameId = 24;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// The etched line at y 144 and the buttons at y 151 lie below the page area, which ends at 142, so
// a page never covers them.
const VtDlgItem kFrameItems[] = {
    {-1, "STATIC", "", kChild | SS_ETCHEDHORZ, 0, 7, 144, 262, 1},
    {kWizardBack, "BUTTON", "< 戻る", kButton, 0, 67, 151, 50, 14},
    {kWizardNext, "BUTTON", "次へ >", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 117, 151, 50, 14},
    {kWizardFinish, "BUTTON", "終了", kButton, 0, 171, 151, 48, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 221, 151, 48, 14},
};

const VtDlgTemplate kFrameTemplate = {nullptr, kFrameId, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 276, 172,
    kFrameItems, static_cast<int>(sizeof kFrameItems / sizeof kFrameItems[0]), "MS Sans Serif", 8};

// The page area of the frame (dialog units).
constexpr RECT kPageUnits = {0, 0, 276, 142};

} // namespace

// ---- Pages ----

bool WizardPage::createIn(CalibrationWizard& frame)
{
    // Set before the window is created, because the page's own initialisation may already need the
    // frame.
    m_frame = &frame;
    if (!create(frame.hwnd()))
        return false;
    const RECT area = frame.pageArea();
    SetWindowPos(m_hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool WizardPage::onInitDialog()
{
    appfw::Dialog::onInitDialog();
    return false;
}

// Cancel in a page is passed on as a click on the frame's Cancel button. It is posted, not sent,
// so the page's handler has returned before the frame destroys the page window.
void WizardPage::onCancel()
{
    if (m_frame)
        PostMessage(m_frame->hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// ---- Frame ----

CalibrationWizard::CalibrationWizard(SpatialCalTask& task, HWND owner)
    : appfw::Dialog(&kFrameTemplate, task.MainWindow())
    , m_task(task)
    , m_ownerDialog(owner != task.MainWindow() ? owner : nullptr)
{
    m_autoDelete = true;
}

CalibrationWizard::~CalibrationWizard()
{
    if (m_task.wizard() == this)
        m_task.wizard() = nullptr;
}

// Checks the descriptor and copies its page records, so links changed during a run never reach the
// task's table; the page objects themselves are shared. A start index out of range becomes 0 (7
// with five pages, say), and a string id takes precedence over the literal text. An empty table
// passes here but is refused by run.
bool CalibrationWizard::setUp(const WizardDescriptor& d)
{
    if (d.size != kWizardDescriptorSize || d.pageCount < 0 || (d.pageCount > 0 && !d.pages))
        return false;
    m_pages.assign(d.pages, d.pages + d.pageCount);
    m_start = d.startIndex >= 0 && d.startIndex < d.pageCount ? d.startIndex : 0;
    m_caption = d.titleId ? WizardString(d.titleId) : std::string(d.titleText ? d.titleText : "");
    m_question = d.questionId ? WizardString(d.questionId) : std::string(d.questionText ? d.questionText : "");
    m_section = d.section && *d.section ? d.section : "Wizard";
    m_key = d.key && *d.key ? d.key : "WizardPosition";
    m_standalone = d.standalone != 0;
    m_created = false;
    m_ready = true;
    return true;
}

bool CalibrationWizard::run()
{
    if (!m_ready || m_pages.empty())
        return false;
    return create(m_task.MainWindow());
}

// Converts dialog units with the frame's own font, so the frame window must exist.
RECT CalibrationWizard::pageArea() const
{
    RECT area = kPageUnits;
    MapDialogRect(m_hwnd, &area);
    return area;
}

bool CalibrationWizard::onInitDialog()
{
    appfw::Dialog::onInitDialog();
    for (int id : {kWizardBack, kWizardNext, kWizardFinish, IDCANCEL})
        EnableWindow(item(id), TRUE);
    SendMessage(m_hwnd, DM_SETDEFID, kWizardNext, 0);
    SetWindowText(m_hwnd, m_caption.c_str());
    m_current = m_start;
    enableBack(m_current != 0);
    const int count = pageCount();
    for (int i = 0; i < count; ++i) {
        WizardPageRecord& r = m_pages[static_cast<size_t>(i)];
        // A link of -1 means the neighbour in the table. With five pages, page 2 gets next 3 and
        // back 1. The ends get 5 and -1, which switchTo ignores as out of range.
        if (r.next == -1)
            r.next = i + 1;
        if (r.back == -1)
            r.back = i - 1;
    }
    switchTo(m_current);
    ::RestoreWindowPlacement(m_hwnd, m_task.MainWindow(), m_section.c_str(), m_key.c_str());
    return false;
}

// Page windows are created on the first visit, then hidden and reused; onShow is called here only
// for a window that already exists. m_current changes last, so currentPage() still gives the old
// page while the new one is being prepared.
void CalibrationWizard::switchTo(int index)
{
    if (index < 0 || index >= pageCount())
        return;
    m_switching = true;
    m_switchTo = index;
    // The buttons are set before the page is prepared, so a page can override them from onShow or
    // its initialisation. With five pages, Next starts enabled on indexes 0 to 2 and disabled on 3
    // and 4.
    enableBack(index > 0);
    enableNext(index + 1 < pageCount() - 1);
    WizardPage* old = m_current != index ? currentPage() : nullptr;
    WizardPage* page = m_pages[static_cast<size_t>(index)].page;
    if (page) {
        if (page->hwnd() && IsWindow(page->hwnd()))
            page->onShow();
        else if (!page->createIn(*this))
            page = nullptr;
    }
    if (old && old != page && old->hwnd())
        ShowWindow(old->hwnd(), SW_HIDE);
    if (page)
        ShowWindow(page->hwnd(), SW_SHOW);
    m_current = index;
    m_switching = false;
}

WizardPage* CalibrationWizard::currentPage() const
{
    if (m_current < 0 || m_current >= pageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(m_current)].page;
}

// Redirects only the current page's Next link, for the rest of the run or until it is changed
// again. From index 1 to a page at index 3, Next then skips 2, but the back link of page 3 still
// leads to 2 unless that is changed too. An unknown id changes nothing.
void CalibrationWizard::goNextToPageId(int id)
{
    const int index = indexOfPageId(id);
    if (index >= 0 && currentIndex() >= 0 && currentIndex() < pageCount())
        m_pages[static_cast<size_t>(currentIndex())].next = index;
}

void CalibrationWizard::goBackToPageId(int id)
{
    const int index = indexOfPageId(id);
    if (index >= 0 && currentIndex() >= 0 && currentIndex() < pageCount())
        m_pages[static_cast<size_t>(currentIndex())].back = index;
}

void CalibrationWizard::jumpToPageId(int id)
{
    const int index = indexOfPageId(id);
    if (index >= 0)
        switchTo(index);
}

int CalibrationWizard::currentPageId() const
{
    const int index = currentIndex();
    return index >= 0 && index < pageCount() ? m_pages[static_cast<size_t>(index)].templateId : 0;
}

// The first record with the id wins; -1 when there is none.
int CalibrationWizard::indexOfPageId(int id) const
{
    for (int i = 0; i < pageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)].templateId == id)
            return i;
    return -1;
}

void CalibrationWizard::enableNext(bool on) const
{
    EnableWindow(item(kWizardNext), on ? TRUE : FALSE);
}

void CalibrationWizard::enableFinish(bool on) const
{
    EnableWindow(item(kWizardFinish), on ? TRUE : FALSE);
}

void CalibrationWizard::enableBack(bool on) const
{
    EnableWindow(item(kWizardBack), on ? TRUE : FALSE);
}

void CalibrationWizard::setCaption(const std::string& caption)
{
    m_caption = caption;
    if (m_hwnd)
        SetWindowText(m_hwnd, caption.c_str());
}

void CalibrationWizard::showFrame(bool show) const
{
    ShowWindow(m_hwnd, show ? SW_SHOW : SW_HIDE);
}

void CalibrationWizard::back()
{
    switchTo(m_pages[static_cast<size_t>(m_current)].back);
}

// The page can refuse by returning false from onNext. The link is read afterwards from the page
// then current: if onNext jumps to page 3 and returns true, the wizard goes on to page 3's next. A
// page that wants to stay where it jumped returns false.
void CalibrationWizard::next()
{
    WizardPage* page = currentPage();
    if (page && !page->onNext())
        return;
    // The page may have jumped on its own.
    switchTo(m_pages[static_cast<size_t>(m_current)].next);
}

void CalibrationWizard::finish()
{
    WizardPage* page = currentPage();
    if (page && !page->onFinish())
        return;
    // The question is asked only while m_created is false and a question text was given; any
    // answer but Yes keeps the wizard open.
    if (!m_created && !m_question.empty()
        && pfx::Message(m_task.MainWindow(), m_hwnd, m_caption, m_question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DestroyWindow(m_hwnd);
}

void CalibrationWizard::onCancel()
{
    DestroyWindow(m_hwnd);
}

bool CalibrationWizard::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // A command with lParam 0 comes from no control, so it is accepted whatever its high word.
    // Such a command can arrive while the button is disabled, hence the IsWindowEnabled checks
    // below.
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        switch (id) {
        case kWizardBack:
            if (IsWindowEnabled(item(kWizardBack)))
                back();
            return true;
        case kWizardNext:
            if (IsWindowEnabled(item(kWizardNext)))
                next();
            return true;
        case kWizardFinish:
            if (IsWindowEnabled(item(kWizardFinish)))
                finish();
            return true;
        default:
            break;
        }
    }
    return appfw::Dialog::onCommand(wParam, lParam);
}

LRESULT CalibrationWizard::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        if (WizardPage* page = currentPage())
            page->onActivate();
    }
    // The frame and its page windows still exist at this point, so the placement can be read and
    // the pages destroyed explicitly.
    if (msg == WM_DESTROY) {
        ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), m_section.c_str(), m_key.c_str());
        // The page windows go with the frame; their objects stay with the
        // table for the next run.
        for (WizardPageRecord& r : m_pages)
            if (r.page && r.page->hwnd())
                DestroyWindow(r.page->hwnd());
    }
    return appfw::Dialog::windowProc(msg, wParam, lParam);
}

void CalibrationWizard::postNcDestroy()
{
    // Only an owner other than the main window is told of the end, and by a posted message, so it
    // reacts after this teardown has finished.
    if (!m_standalone && m_ownerDialog && IsWindow(m_ownerDialog))
        PostMessage(m_ownerDialog, WM_COMMAND, MAKEWPARAM(kWizardEnded, 0), 0);
    if (m_task.wizard() == this)
        m_task.wizard() = nullptr;
    appfw::Dialog::postNcDestroy();
}

// Concerns only the closing of the active image window. Any answer but Yes vetoes the closing
// through `allow`; Yes lets it go on and returns the wizard to page 0, whatever its start index
// was.
void CalibrationWizard::imageClosing(HWND window, int* allow)
{
    if (!m_activeImage || !window || window != pfx::ActiveWindow(m_task.MainWindow()))
        return;
    if (pfx::Message(m_task.MainWindow(), m_hwnd, "", WizardString(10008), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        if (allow)
            *allow = 0;
        return;
    }
    switchTo(0);
}

// ---- The task's wizard ----

HWND ShowCalibrationWizard(SpatialCalTask& task, HWND owner)
{
    // One wizard per task: a second request brings back the running one, even if showFrame had
    // hidden it, and ignores the new owner.
    if (CalibrationWizard* running = task.wizard()) {
        ShowWindow(running->hwnd(), SW_SHOW);
        SetActiveWindow(running->hwnd());
        return running->hwnd();
    }
    if (!task.wizardTable())
        task.wizardTable() = SpatialWizardTable(task);
    if (!task.wizardTable())
        return nullptr;
    auto* wizard = new (std::nothrow) CalibrationWizard(task, owner);
    if (!wizard)
        return nullptr;
    if (!wizard->setUp(*task.wizardTable())) {
        delete wizard;
        return nullptr;
    }
    // Registered before run, because the first page is created inside it and may look up the
    // task's wizard.
    task.wizard() = wizard;
    if (!wizard->run()) {
        task.wizard() = nullptr;
        delete wizard;
        return nullptr;
    }
    ShowWindow(wizard->hwnd(), SW_SHOW);
    return wizard->hwnd();
}

HWND WizardWindow(const SpatialCalTask& task)
{
    // The cast is needed only because wizard() is a non-const accessor; nothing is changed through
    // it.
    CalibrationWizard* wizard = const_cast<SpatialCalTask&>(task).wizard();
    return wizard ? wizard->hwnd() : nullptr;
}

void WizardClose(SpatialCalTask& task)
{
    if (HWND window = WizardWindow(task))
        PostMessage(window, WM_CLOSE, 0, 0);
}

// The window goes first, since its teardown still uses the page objects of the table that is freed
// next.
void WizardDestroy(SpatialCalTask& task)
{
    if (HWND window = WizardWindow(task))
        DestroyWindow(window);
    task.wizard() = nullptr;
    FreeSpatialWizardTable(task.wizardTable());
    task.wizardTable() = nullptr;
}

void WizardImageClosing(SpatialCalTask& task, HWND window, int* allow)
{
    // When the closing has already been refused, the user is not asked again.
    if (allow && *allow == 0)
        return;
    if (CalibrationWizard* wizard = task.wizard())
        wizard->imageClosing(window, allow);
}

} // namespace vtcal
