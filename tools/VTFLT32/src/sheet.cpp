// The filter sheet window: five pages in a modeless property sheet owned
// by the main window, its Apply, Undo and Close buttons, its window
// procedure and the client procedure that follows the image windows.
#include "flt.h"
#include "kspfx/host.h"
#include "kspfx/tool.h"
#include "sheet.h"

#include "appfw/dialog.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace flt {

namespace {

// 10658 is the sheet's title; arrangeButtons puts 10660 on the Undo button and 10661 on the former
// Cancel button.
const VtStringEntry kSheetStrings[] = {
    {10658, "ﾌｨﾙﾀ"},
    {10660, "元に戻す"},
    {10661, "閉じる"},
};

const StringTable g_sheetStrings(kSheetStrings);

// Restoring in FilterPage::onInitDialog and saving in close() must use the same section and key,
// or the position is not found again.
constexpr const char* kPlacementSection = "Filter";
constexpr const char* kPlacementKey = "FltWinPos";

// The sheet's layout around its pages, in dialog units.
constexpr int kMargin = 4;
constexpr int kTabsHeight = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

RECT childRect(HWND parent, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    // The rectangle is mapped as two points from screen to the parent's client coordinates, which
    // child windows are created and moved in.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// ---- The undo mark of an image (tagged data kUndoTag) ---------------------------------

// The mark's bytes (at most 8); false when the image has none.
bool readMark(CORIMG image, std::array<unsigned char, 8>& bytes, LONG& size)
{
    size = 0;
    // A mark shorter than 8 bytes is padded with zeros, so callers can test the whole array.
    bytes.fill(0);
    // A negative image means there is none, so it is turned away before any image call.
    if (image < 0 || CorImgGetDataSize(image, kUndoTag, &size) != 0 || size <= 0)
        return false;
    // CorImgGetData is given no buffer length, so a larger mark needs a buffer of its full size.
    // For 12 bytes, all 12 are read and the first 8 kept; size stays 12, so flipMark writes back
    // the same length.
    if (size > static_cast<LONG>(bytes.size())) {
        std::vector<unsigned char> all(static_cast<size_t>(size));
        if (CorImgGetData(image, kUndoTag, all.data()) != 0)
            return false;
        std::copy(all.begin(), all.begin() + static_cast<long>(bytes.size()), bytes.begin());
        return true;
    }
    return CorImgGetData(image, kUndoTag, bytes.data()) == 0;
}

// A mark that exists but is all zero counts as not set; flipMark leaves that state after an undo.
bool markSet(CORIMG image)
{
    std::array<unsigned char, 8> bytes {};
    LONG size = 0;
    if (!readMark(image, bytes, size))
        return false;
    return std::any_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; });
}

// The mark's value flipped (non-zero becomes 0, 0 becomes 1), its size kept.
void flipMark(CORIMG image)
{
    std::array<unsigned char, 8> bytes {};
    LONG size = 0;
    if (!readMark(image, bytes, size))
        return;
    const bool set = std::any_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; });
    // readMark succeeds only with size above 0, so value[0] exists. Only zero or non-zero survives
    // a flip: a 4-byte mark 05 00 00 00 becomes all zero, and the next flip makes it 01 00 00 00.
    std::vector<unsigned char> value(static_cast<size_t>(size), 0);
    if (!set)
        value[0] = 1;
    CorImgSetData(image, value.data(), size, kUndoTag);
}

LONG currentFrame(CORIMG image)
{
    LONG frame = 0;
    // A failed query counts as frame 0.
    if (CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame) != 0)
        return 0;
    return frame;
}

// ---- Pages -------------------------------------------------------------------------------

// One page: its template, and its page procedure called first for every
// message (as a dialog procedure: TRUE when it handled the message, the
// answer in DWLP_MSGRESULT).
class FilterPage : public appfw::PropertyPage {
public:
    FilterPage(int index, FilterToolState& state)
        : appfw::PropertyPage(PageTemplate(index), Module())
        , m_index(index)
        , m_state(state)
        , m_procedure(PageProcedure(index))
    {
    }

    int index() const { return m_index; }
    FilterToolState& state() const { return m_state; }

    // Publishes the page's handle in the state, places the sheet if this is its first page, then
    // passes WM_INITDIALOG to the page procedure with the state as lParam.
    bool onInitDialog() override
    {
        SetWindowLongPtr(m_hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&m_state));
        m_state.pages[m_index] = m_hwnd;
        // The first page made puts the sheet where it was last left.
        if (!m_state.placementRestored) {
            // createSheet resets this flag for each new sheet. Without it, every page created
            // later would move the sheet back to its stored position.
            m_state.placementRestored = 1;
            if (HWND sheet = GetParent(m_hwnd)) {
                // Where it was; its size stays what its pages need (a
                // stored size may be of another layout).
                RECT own {};
                // The size must be read before the restore, which can change it; the SetWindowPos
                // below then keeps the restored position and puts this size back.
                GetWindowRect(sheet, &own);
                if (RestoreWindowPlacement(sheet, m_state.app, kPlacementSection, kPlacementKey))
                    SetWindowPos(sheet, nullptr, 0, 0, own.right - own.left, own.bottom - own.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        if (m_procedure)
            m_procedure(m_hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&m_state));
        return true;
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // WM_INITDIALOG is left out because onInitDialog passes it on itself, with the state as
        // lParam.
        if (m_procedure && m_hwnd && msg != WM_INITDIALOG) {
            // The procedure may destroy the page, so the handle is kept in a local and checked
            // with IsWindow before the result is read.
            HWND self = m_hwnd;
            // Cleared so that a message handled without setting a result answers 0 rather than the
            // result of an earlier message.
            SetWindowLongPtr(self, DWLP_MSGRESULT, 0);
            const INT_PTR handled = m_procedure(self, msg, wParam, lParam);
            if (handled) {
                // For the colour messages a dialog procedure returns the brush itself, not through
                // DWLP_MSGRESULT.
                if ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_CTLCOLORDLG)
                    return handled;
                return IsWindow(self) ? GetWindowLongPtr(self, DWLP_MSGRESULT) : 0;
            }
        }
        // Compared by handle, so only the entry that still names this window is cleared; event
        // handling then finds no dead page.
        if (msg == WM_DESTROY && m_state.pages[m_index] == m_hwnd) {
            m_state.pages[m_index] = nullptr;
            if (m_state.currentPage == m_hwnd)
                m_state.currentPage = nullptr;
        }
        return appfw::PropertyPage::windowProc(msg, wParam, lParam);
    }

private:
    int m_index;
    // Not owned; the state must outlive the page.
    FilterToolState& m_state;
    // May be null; the page then has the base class's behaviour only.
    DLGPROC m_procedure;
};

// ---- The sheet ---------------------------------------------------------------------------

class FilterSheet : public appfw::PropertySheet {
public:
    FilterSheet(HWND app, FilterToolState& state, int startPage)
        : appfw::PropertySheet(Text(10658), app, startPage)
        , m_app(app)
        , m_state(state)
    {
        // Pages are added in index order, so the sheet's active index, state.pages and the stored
        // selections all use the same numbers.
        for (int i = 0; i < kPages; ++i) {
            m_own[static_cast<size_t>(i)] = std::make_unique<FilterPage>(i, state);
            addPage(m_own[static_cast<size_t>(i)].get());
        }
        // Once a window exists, the object's lifetime is tied to it; createSheet deletes the
        // object itself only when no window was made.
        setAutoDelete(true);
    }

    ~FilterSheet() override
    {
        // The pages go with this object; the sheet below must not see them.
        m_pages.clear();
        if (m_state.sheetObject == this)
            m_state.sheetObject = nullptr;
    }

    // Creates the modeless sheet window (hidden); false when it cannot be.
    bool open()
    {
        // The sheet is sized for its largest page, at least 100 by 60 units. With a largest page
        // of 200 by 120, the width is 208, the tab control is 138 high, the buttons start at 146
        // and the height is 164.
        SIZE page {100, 60};
        for (int i = 0; i < kPages; ++i)
            if (const VtDlgTemplate* t = PageTemplate(i)) {
                page.cx = std::max<LONG>(page.cx, t->cx);
                page.cy = std::max<LONG>(page.cy, t->cy);
            }
        const int width = static_cast<int>(page.cx) + 2 * kMargin;
        const int tabsHeight = kTabsHeight + static_cast<int>(page.cy) + kMargin;
        const int buttonsY = kMargin + tabsHeight + kMargin;
        const int height = buttonsY + kButtonHeight + kMargin;
        // The buttons are set from the right edge in steps of 54 units: at width 208 they start at
        // 46, 100 and 154. OK is created only to give arrangeButtons its place and size.
        useSheetItems(
            {
                {appfw::IDC_SHEET_TABS, WC_TABCONTROL, "", WS_VISIBLE | WS_TABSTOP | TCS_MULTILINE, 0, kMargin, kMargin,
                    width - 2 * kMargin, tabsHeight},
                {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                    width - 3 * (kButtonWidth + kMargin), buttonsY, kButtonWidth, kButtonHeight},
                {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                    width - 2 * (kButtonWidth + kMargin), buttonsY, kButtonWidth, kButtonHeight},
                {kApplyButton, "BUTTON", "適用", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0,
                    width - (kButtonWidth + kMargin), buttonsY, kButtonWidth, kButtonHeight},
            },
            width, height, 40, 40);
        return create(m_app);
    }

    bool onInitDialog() override
    {
        // Stored before the base class initialises, so code that runs during that call and reads
        // the state finds the sheet.
        m_state.sheet = m_hwnd;
        appfw::PropertySheet::onInitDialog();
        // Needs the controls to exist, and so comes after the base class's initialisation.
        arrangeButtons();
        return true;
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        switch (id) {
        // Still arrives although arrangeButtons destroys the OK button: dialog keyboard handling
        // sends IDOK for Enter when there is no default button. The page's apply is sent, not
        // posted, so it has finished before the sheet closes.
        case IDOK: // Enter
            applyToCurrentPage();
            close();
            return true;
        case IDCANCEL:
            close();
            return true;
        case kUndoButton:
            undo();
            return true;
        case kApplyButton:
        case kApplyButtonOld:
            applyToCurrentPage();
            return true;
        default:
            return appfw::PropertySheet::onCommand(wParam, lParam);
        }
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_ACTIVATE:
            pfx::TakeFrontWhenActivated(m_app, m_hwnd, wParam, m_state.clientSlot);
            break;
        case WM_SYSCOLORCHANGE: {
            // The last page shown again: to another page and back.
            const int last = activeIndex() >= 0 ? activeIndex() : 0;
            // Posted, so both switches happen after this message is done. From page 3 it goes to 0
            // and back to 3; from page 0 it goes to 1 and back to 0.
            PostMessage(m_hwnd, appfw::PSM_SETCURSEL, static_cast<WPARAM>(last == 0 ? 1 : 0), 0);
            PostMessage(m_hwnd, appfw::PSM_SETCURSEL, static_cast<WPARAM>(last), 0);
            break;
        }
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam itself, so they are masked off before
            // the comparison.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                // The system menu, WM_CLOSE and the Close button all end in the IDCANCEL case, so
                // each goes through close() with its placement key.
                SendMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return 0;
            }
            break;
        case WM_CLOSE:
            SendMessage(m_hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        case WM_DESTROY:
            // Runs before the base class sees the message, while the sheet object and its state
            // can still be used.
            closing();
            break;
        default:
            break;
        }
        return appfw::PropertySheet::windowProc(msg, wParam, lParam);
    }

    void close() { CloseToolDialog(m_hwnd, m_app, kPlacementSection, kPlacementKey); }

private:
    // OK goes; Undo takes Cancel's place with OK's size, Cancel (now Close)
    // Apply's place and Apply OK's place.
    void arrangeButtons()
    {
        HWND ok = GetDlgItem(m_hwnd, IDOK);
        HWND cancel = GetDlgItem(m_hwnd, IDCANCEL);
        HWND apply = GetDlgItem(m_hwnd, kApplyButton);
        // With a button missing, the layout stays as created.
        if (!ok || !cancel || !apply)
            return;
        // All three rectangles are read before anything is destroyed or moved, since each button
        // takes another's place. From OK 46, Cancel 100 and Apply 154 the result is Apply 46, Undo
        // 100 and Close 154.
        const RECT okRect = childRect(m_hwnd, ok);
        const RECT cancelRect = childRect(m_hwnd, cancel);
        const RECT applyRect = childRect(m_hwnd, apply);
        const int w = okRect.right - okRect.left, h = okRect.bottom - okRect.top;
        DestroyWindow(ok);
        // Starts disabled; UpdateUndoButton enables it when there is something to undo. For a
        // child window the menu argument is the control's id.
        HWND undoButton = CreateWindowEx(0, "BUTTON", Text(10660).c_str(),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, cancelRect.left, cancelRect.top, w, h,
            m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUndoButton)), Module(), nullptr);
        // A control made outside the dialog template does not get the dialog's font by itself.
        if (undoButton)
            SendMessage(undoButton, WM_SETFONT, static_cast<WPARAM>(SendMessage(m_hwnd, WM_GETFONT, 0, 0)), TRUE);
        // Only the place and caption change; the id stays IDCANCEL, so onCommand still treats it
        // as closing.
        SetWindowPos(cancel, nullptr, applyRect.left, applyRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowText(cancel, Text(10661).c_str());
        SetWindowPos(apply, nullptr, okRect.left, okRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The sheet applies nothing itself: it sends the Apply command to the active page's window,
    // whose procedure gets it first. A page without a window is skipped.
    void applyToCurrentPage()
    {
        if (appfw::PropertyPage* p = activePage())
            if (p->hwnd())
                SendMessage(p->hwnd(), WM_COMMAND, MAKEWPARAM(kApplyButton, BN_CLICKED), 0);
    }

    void undo()
    {
        VtWsUndo(0);
        const CORIMG image = ActiveImage(m_app);
        // With the mark gone, the update below disables the button until a new mark is set.
        if (image >= 0)
            CorImgDeleteData(image, kUndoTag);
        UpdateUndoButton(m_state);
    }

    void closing()
    {
        // Cleanup for every way the window can go. The handles are cleared before the requests to
        // the main window, so an event arriving meanwhile finds no sheet. Settings are written
        // here from state.current, so the state must still exist when the sheet is destroyed.
        FreePreview(m_state);
        m_state.sheet = nullptr;
        m_state.optionDialog = nullptr;
        m_state.optionPage = nullptr;
        m_state.optionTemplate = -1;
        m_state.currentPage = nullptr;
        pfx::Request(m_app, REQ_SET_FRONT_WINDOW, 0);
        pfx::Request(m_app, REQ_SET_ACTIVE_SLOT, -1);
        WriteFilterSettings(m_app, m_state.current, m_state);
        pfx::Record(m_app, "VtFltShow(0)", MACRO_KIND_RESULT);
    }

    HWND m_app;
    FilterToolState& m_state;
    // Owns the pages; the base class holds plain pointers to them.
    std::array<std::unique_ptr<FilterPage>, kPages> m_own;
};

FilterPage* pageObject(HWND page)
{
    // The cast gives null for a window whose object is not a filter page, so PageState and
    // PageIndex accept other windows too.
    return page ? dynamic_cast<FilterPage*>(appfw::Window::fromHandle(page)) : nullptr;
}

} // namespace

FilterToolState* PageState(HWND page)
{
    if (FilterPage* p = pageObject(page))
        return &p->state();
    return nullptr;
}

int PageIndex(HWND page)
{
    if (FilterPage* p = pageObject(page))
        return p->index();
    return kNoPage;
}

namespace {

bool createSheet(HWND app, FilterToolState& state)
{
    // A sheet that is already open counts as success and is left as it is.
    if (state.sheet && IsWindow(state.sheet))
        return true;
    state.sheet = nullptr;
    state.app = app;
    // The stored page may be out of range: with five pages, 9 becomes 4 and -1 becomes 0.
    state.lastPage = std::clamp(state.lastPage, 0, kPages - 1);
    // Values left from an earlier sheet are reset here, before open() creates pages that use them.
    state.placementRestored = 0;
    state.dragging = 0;
    state.previewSource = -1;
    state.optionTemplate = -1;
    const std::string folder = KernelFolder(state, state.current.filterId);
    // An empty folder keeps the path already there; a longer one is cut to leave room for the
    // terminator.
    if (!folder.empty()) {
        const size_t n = std::min(folder.size(), sizeof state.kernelPath - 1);
        std::memcpy(state.kernelPath, folder.data(), n);
        state.kernelPath[n] = '\0';
    }
    auto* sheet = new FilterSheet(app, state, state.lastPage);
    state.sheetObject = sheet;
    if (!sheet->open()) {
        state.sheet = nullptr;
        // If a window was made after all, the object belongs to it through auto-delete, and
        // deleting it here could free it twice.
        if (!sheet->hwnd())
            delete sheet;
        state.sheetObject = nullptr;
        return false;
    }
    state.sheet = sheet->hwnd();
    pfx::Request(app, REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(state.sheet));
    ShowWindow(state.sheet, SW_SHOW);
    RedrawWindow(state.sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
    return true;
}

} // namespace

bool CreateFilterSheet(HWND app, HINSTANCE, FilterToolState& state)
{
    try {
        return createSheet(app, state);
    } catch (...) {
        // Out of memory: the menu item does nothing.
        return false;
    }
}

void CloseFilterSheet(FilterToolState& state)
{
    HWND sheet = state.sheet;
    if (!sheet || !IsWindow(sheet)) {
        state.sheet = nullptr;
        return;
    }
    // close() takes the normal path with the placement key; a window that is not a FilterSheet is
    // simply destroyed.
    if (auto* object = dynamic_cast<FilterSheet*>(appfw::Window::fromHandle(sheet)))
        object->close();
    else
        DestroyWindow(sheet);
    state.sheet = nullptr;
}

void UpdateUndoButton(FilterToolState& state)
{
    if (!state.sheet || !IsWindow(state.sheet))
        return;
    HWND button = GetDlgItem(state.sheet, kUndoButton);
    if (!button)
        return;
    const CORIMG image = ActiveImage(state.app);
    // The image needs a non-zero mark and, unless lastFrame is -1, must show the frame recorded
    // there: with lastFrame 3 the button is off on frame 5 and on again on frame 3. The order of
    // the tests keeps image calls away from a negative image.
    bool on = image >= 0 && markSet(image) && (state.lastFrame == -1 || currentFrame(image) == state.lastFrame);
    // Without undo buffers there is nothing the button could take back.
    on = on && (pfx::Request(state.app, REQ_UNDO_ENABLED, 0) != 0 || pfx::Request(state.app, REQ_UNDO_ENABLED, 1) != 0);
    EnableWindow(button, on ? TRUE : FALSE);
}

namespace {

// Event 2022 on the image of `window`: a saved undo state (4) or a discard
// (2) removes the mark, an undo or a redo flips it.
void undoListChanged(FilterToolState& state, HWND window, WPARAM change)
{
    // When the event's window gives no image, the active image is used.
    CORIMG image = WindowImage(state.app, window);
    if (image < 0)
        image = ActiveImage(state.app);
    if (image >= 0) {
        // Any change other than 4 or 2 flips the mark. An image without a mark stays without one,
        // because flipMark then returns early.
        if (change == 4 || change == 2)
            CorImgDeleteData(image, kUndoTag);
        else
            flipMark(image);
    }
    UpdateUndoButton(state);
}

} // namespace

} // namespace flt

using namespace flt;

PFX_EXPORT(LRESULT, PropSheetWndProc, (HWND window, UINT message, WPARAM wParam, LPARAM lParam),
    (window, message, wParam, lParam), 0)
{
    // A window without a FilterSheet object gets the system's default handling.
    if (auto* sheet = dynamic_cast<FilterSheet*>(appfw::Window::fromHandle(window)))
        return sheet->windowProc(message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// Declared through the tool kit: nothing leaves it by exception.
PFX_CLIENT_PROC_BODY(filterClientProc)
{
    try {
        HWND app = window ? GetHwndAppFromWs(window) : nullptr;
        FilterToolState* s = FindFilterState(app);
        // Events for a main window without filter state are ignored.
        if (!s)
            return 0;
        switch (event) {
        case WM_ENABLE:
            if (s->sheet)
                EnableWindow(s->sheet, wParam ? TRUE : FALSE);
            break;
        case WM_SYSCOLORCHANGE:
            if (s->sheet)
                SendMessage(s->sheet, WM_SYSCOLORCHANGE, wParam, lParam);
            break;
        case WM_MDIACTIVATE: {
            UpdateUndoButton(*s);
            HWND page = s->currentPage;
            if (!s->sheet || !page || !IsWindow(page))
                break;
            // The old preview is cleared on activation and deactivation alike; a new one is set up
            // only when this window is the one activated, which WM_MDIACTIVATE names in lParam.
            // The page is told last, when the preview is already up to date.
            ClearPreview(page, *s);
            const bool activated = reinterpret_cast<HWND>(lParam) == window;
            if (activated)
                ResetPreview(page, *s, true);
            SendMessage(page, WM_COMMAND, static_cast<WPARAM>(kImageActivated), activated ? 1 : 0);
            break;
        }
        case TE_IMAGE_CLOSED:
            // A count of 1 closes the sheet too, not only 0.
            if (s->sheet && pfx::ImageWindowCount(app) <= 1)
                CloseFilterSheet(*s);
            break;
        case TE_APP_EXIT: {
            // The order matters: closing the sheet writes the settings from the state, and the
            // slot and preview are read from it, so the state is released last. Nothing may use s
            // after that.
            CloseFilterSheet(*s);
            const int slot = s->clientSlot;
            // Cleared before the request, so the state no longer names a slot that is being given
            // up.
            s->clientSlot = -1;
            if (slot >= 0)
                pfx::Request(app, REQ_UNREGISTER_CLIENT, slot);
            FreePreview(*s);
            ReleaseFilterState(app);
            break;
        }
        case TE_FRAME_CHANGED:
            UpdateUndoButton(*s);
            break;
        case TE_UNDO_LIST_CHANGED:
            // Changes with a non-zero lParam are ignored and leave the mark alone.
            if (lParam == 0)
                undoListChanged(*s, window, wParam);
            break;
        case TE_CLOSE_TOOLS:
            CloseFilterSheet(*s);
            break;
        case TE_HELP_CONTEXT:
            pfx::AnswerHelpContext(lParam, kHelpContext);
            break;
        default:
            break;
        }
    } catch (...) {
        return 0;
    }
    return 0;
}
