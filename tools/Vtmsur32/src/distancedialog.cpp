// The distance tool's window "距離測定": a toolbar of four buttons (draw a
// distance, select, delete the selected distances, delete them all) and
// the colour box whose colour the lines and labels take.
#include "distance.h"

#include "kspfx/buttonbar.h"
#include "vtutil/resources.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace vtmsur {

namespace {

// Runs the distance tool's window for a DistanceTask. Button and colour choices become calls on
// the task, and the task's mode flags, document and colour setting are read back to set the
// buttons and the box. MakeDistanceDialog makes the object and its window; the free functions
// after it are the way in from outside the class. The toolbar and the colours are set up while the
// window initialises. Closing only hides the window, while destroying it deletes the object, so
// the task's pointer to it is cleared on the way.
constexpr int kIdColour = 2059;
constexpr int kIdDraw = 1071;
constexpr int kIdSelect = 1050;
constexpr int kIdDeleteSelected = 1065;
constexpr int kIdDeleteAll = 1066;
constexpr UINT kIdBar = 0xE800;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The toolbar's place (hidden) and the colour box beside it.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "", WS_CHILD, 0, 2, 2, 4, 4},
    {kIdColour, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0, 68, 4, 40,
        120},
};
const VtDlgTemplate kTemplate = {nullptr, 181, "距離測定", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 114, 22, kItems,
    vtutil::ItemCount(kItems), "MS UI Gothic", 9};

// The buttons' pictures, 16 x 15, one character a pixel: a distance with
// its end bars, the selection arrow, a red cross over a line, and a red
// cross over three lines.
const char* const kGlyphRows[] = {
    // 1071
    "................",
    "................",
    "................",
    "................",
    "..#.........#...",
    "..#.........#...",
    "..#.........#...",
    "..###########...",
    "..#.........#...",
    "..#.........#...",
    "..#.........#...",
    "................",
    "................",
    "................",
    "................",
    // 1050
    "................",
    "....#...........",
    "....##..........",
    "....#.#.........",
    "....#..#........",
    "....#...#.......",
    "....#....#......",
    "....#.....#.....",
    "....#..####.....",
    "....#.#.#.......",
    "....##...#......",
    "....#.....#.....",
    "..........#.....",
    "................",
    "................",
    // 1065
    "................",
    "................",
    "..#.........#...",
    "...r.....r......",
    "....r...r.......",
    ".....r.r........",
    "......r.........",
    ".....r.r........",
    "....r...r.......",
    "...r.....r......",
    "..#.........#...",
    "................",
    "................",
    "................",
    "................",
    // 1066
    "................",
    "..###########...",
    "................",
    "..#r#####r###...",
    "....r...r.......",
    ".....r.r........",
    "..####r######...",
    ".....r.r........",
    "....r...r.......",
    "..#r#####r###...",
    "................",
    "..###########...",
    "................",
    "................",
    "................",
};

COLORREF glyphColour(char c, bool enabled)
{
    // Tested before the character, so the red cross greys together with the black lines.
    if (!enabled)
        return GetSysColor(COLOR_GRAYTEXT);
    return c == 'r' ? RGB(208, 0, 0) : RGB(0, 0, 0);
}

// Red, green, blue, yellow, cyan, magenta, white and black.
constexpr std::array<COLORREF, 8> kColours = {255, 0xFF00, 0xFF0000, 0xFFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0};

} // namespace

// Keeps a reference to its task, which must outlive it. The object has to come from new, because
// postNcDestroy deletes it once its window is gone.
class DistanceDialog : public CkTaskDlg {
public:
    explicit DistanceDialog(DistanceTask& task)
        : CkTaskDlg(&kTemplate, task.MainWindow(), nullptr)
        , m_task(task)
    {
    }

    bool onInitDialog() override
    {
        CkTaskDlg::onInitDialog();
        createToolbar();
        const HWND box = item(kIdColour);
        // The box is owner-drawn without CBS_HASSTRINGS, so an item is only its data: CB_ADDSTRING
        // without a text returns the new index and CB_SETITEMDATA puts the colour there. A
        // COLORREF has red in its low byte, hence 255 is red and 0xFF0000 blue.
        for (COLORREF c : kColours)
            SendMessage(box, CB_SETITEMDATA, SendMessage(box, CB_ADDSTRING, 0, 0), static_cast<LPARAM>(c));
        // Index 7, the black item, stands for a setting of 0. Another setting is added as a ninth
        // item even if the eight already hold it: with 255 the colour is then at 0 and at 8, and 8
        // is selected.
        int current = static_cast<int>(kColours.size()) - 1;
        if (m_task.settings.color != 0) {
            current = static_cast<int>(SendMessage(box, CB_ADDSTRING, 0, 0));
            SendMessage(box, CB_SETITEMDATA, current, static_cast<LPARAM>(m_task.settings.color));
        }
        SendMessage(box, CB_SETCURSEL, current, 0);
        // Opening the window starts the draw tool; the user need not press its button first.
        m_task.setTool(kDistTool);
        return true;
    }

    // The item of `colour` selected, the last one that holds it; a colour
    // none holds becomes the box's added item (after the eight).
    void showColour(COLORREF colour)
    {
        // The window may not exist yet or any more; there is then no box to change.
        const HWND box = hwnd() ? item(kIdColour) : nullptr;
        if (!box)
            return;
        const int n = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
        // Searched from the end, so the added item wins over an equal one among the eight: with
        // 255 at 0 and 8, item 8 is selected.
        for (int i = n - 1; i >= 0; --i)
            if (static_cast<COLORREF>(SendMessage(box, CB_GETITEMDATA, i, 0)) == colour) {
                SendMessage(box, CB_SETCURSEL, i, 0);
                return;
            }
        // Eight items mean that none was added yet, and one is appended at index 8. With nine, the
        // item at 8 is overwritten, so repeated calls never grow the box beyond nine.
        int added = static_cast<int>(kColours.size());
        if (n <= added)
            added = static_cast<int>(SendMessage(box, CB_ADDSTRING, 0, 0));
        // CB_ADDSTRING answers a negative code when it fails; the old selection then stays.
        if (added < 0)
            return;
        SendMessage(box, CB_SETITEMDATA, added, static_cast<LPARAM>(colour));
        // CB_SETCURSEL sends no CBN_SELCHANGE, so a colour shown here is not applied and recorded
        // again through onCommand.
        SendMessage(box, CB_SETCURSEL, added, 0);
    }

    void refreshButtons()
    {
        if (!hwnd())
            return;
        const HWND bar = m_bar.hwnd();
        if (!bar)
            return;
        // The states come from the task and not from the bar, so this has to run after a change of
        // mode or of the number of distances. Deleting the selection is enabled by the select mode
        // alone; deleting all needs a document with at least one distance.
        const MeasurementDocument* d = m_task.currentSet;
        SendMessage(bar, pfx::kTbEnableButton, kIdDeleteSelected, MAKELONG(m_task.selectMode ? TRUE : FALSE, 0));
        SendMessage(bar, pfx::kTbEnableButton, kIdDeleteAll, MAKELONG(d && d->Count() > 0 ? TRUE : FALSE, 0));
        SendMessage(bar, pfx::kTbCheckButton, kIdDraw, MAKELONG(m_task.drawMode ? TRUE : FALSE, 0));
        SendMessage(bar, pfx::kTbCheckButton, kIdSelect, MAKELONG(m_task.selectMode ? TRUE : FALSE, 0));
    }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        switch (id) {
        case kIdDraw:
            // Pressing the button of the tool in use puts the tool away: code -1 means no tool.
            chooseTool(m_task.drawMode ? -1 : kDistTool);
            return true;
        case kIdSelect:
            chooseTool(m_task.selectMode ? -1 : MEAS_SELECT);
            return true;
        case kIdDeleteSelected:
            m_task.deleteSelected();
            // Cleared before setTool, which therefore finds the select mode off when it is asked
            // for it.
            m_task.selectMode = false;
            m_task.setTool(MEAS_SELECT);
            return true;
        case kIdDeleteAll:
            // The question comes before any change: an answer other than Yes leaves distances,
            // mode and tool as they were.
            if (pfx::Message(m_task.MainWindow(), hwnd(), "距離測定", "距離データの測定値を全て削除しますか？",
                    MB_YESNO | MB_ICONQUESTION)
                == IDYES) {
                m_task.deleteAll();
                m_task.selectMode = false;
                m_task.setTool(MEAS_SELECT);
            }
            return true;
        case kIdColour:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const HWND box = item(kIdColour);
                const LRESULT at = SendMessage(box, CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL gives -1 when nothing is selected, and there is then no item to
                // read a colour from.
                if (at >= 0) {
                    const auto c = static_cast<COLORREF>(SendMessage(box, CB_GETITEMDATA, at, 0));
                    // Stored before applyToAllImages is called, so that the call finds the new
                    // colour in the settings.
                    m_task.settings.color = c;
                    m_task.applyToAllImages();
                    // Each colour part is at most 255, so the longest statement has 45 characters
                    // and fits with its end.
                    char text[64];
                    std::snprintf(text, sizeof text, "VtDistSetLong(DIST_COLOR, RGB(%d, %d, %d))",
                        static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)), static_cast<int>(GetBValue(c)));
                    m_task.record(text);
                }
            }
            return true;
        default:
            return CkTaskDlg::onCommand(wParam, lParam);
        }
    }

    // Puts the tool away but leaves the window alone; the WM_CLOSE branch of windowProc adds the
    // hiding.
    void onCancel() override
    {
        m_task.setTool(-1);
        m_task.record("VtDistTool(MEAS_NONE)");
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_DRAWITEM && wParam == kIdColour) {
            drawSwatch(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        // Answered here, because the default handling of WM_CLOSE destroys the window and with it
        // this object. Hidden, it can be shown again by ShowDistanceDialog.
        if (msg == WM_CLOSE) {
            onCancel();
            ShowWindow(hwnd(), SW_HIDE);
            return 0;
        }
        // The message still goes on to the base class afterwards.
        if (msg == WM_ACTIVATE)
            TakeFrontWhenActivated(wParam, m_task.GetClientId());
        return CkTaskDlg::windowProc(msg, wParam, lParam);
    }

    void postNcDestroy() override
    {
        // Cleared only if it is this object: DestroyDistanceDialog may have emptied the pointer
        // already, and another dialog's pointer must not be lost.
        if (m_task.dialog == this)
            m_task.dialog = nullptr;
        CkTaskDlg::postNcDestroy();
        // Has to stay last, since no member may be touched after it.
        delete this;
    }

    HWND toolbar() const { return m_bar.hwnd(); }

private:
    // The four buttons with their tips, the colour box after them and the
    // window fitted round both.
    void createToolbar()
    {
        static const pfx::BarButton kButtons[] = {{kIdDraw, 0, "距離の作成"}, {kIdSelect, 1, "距離の選択"},
            {kIdDeleteSelected, 2, "選択した距離の削除"}, {kIdDeleteAll, 3, "全ての距離の削除"}};
        pfx::BarGlyphs glyphs;
        glyphs.rows = kGlyphRows;
        glyphs.count = 4;
        glyphs.colour = &glyphColour;
        // Without a bar the box and the window keep the places the template gave them, and
        // refreshButtons finds no bar to update.
        if (!m_bar.Create(hwnd(), kIdBar, 4, 3, kButtons, 4, glyphs))
            return;
        RECT bar {};
        GetWindowRect(m_bar.hwnd(), &bar);
        const int barWidth = bar.right - bar.left, barHeight = bar.bottom - bar.top;
        const HWND box = item(kIdColour);
        RECT boxRect {};
        GetWindowRect(box, &boxRect);
        // Index -1 asks for the height of the closed box's field instead of a list item's; 6 is
        // added for its border.
        const int boxHeight = static_cast<int>(SendMessage(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
        const int boxWidth = boxRect.right - boxRect.left;
        // The higher of the two sets the client height and both are centred in it. A bar of 100 x
        // 24 and a box 60 wide and 22 high give height 30: the bar goes to (4, 3), the box to
        // (110, 4), and the client is 174 wide.
        const int height = std::max(barHeight, boxHeight) + 6;
        SetWindowPos(box, nullptr, 4 + barWidth + 6, (height - boxHeight) / 2, boxWidth, boxRect.bottom - boxRect.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(
            m_bar.hwnd(), nullptr, 4, (height - barHeight) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client {0, 0, 4 + barWidth + 6 + boxWidth + 4, height};
        // Adds caption and borders to the client size. The corner moves outwards too, so only the
        // differences of the edges are used below.
        AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLong(hwnd(), GWL_STYLE)), FALSE,
            static_cast<DWORD>(GetWindowLong(hwnd(), GWL_EXSTYLE)));
        SetWindowPos(hwnd(), nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void chooseTool(int code)
    {
        m_task.setTool(code);
        m_task.record(std::string("VtDistTool(")
            + (code == -1               ? "MEAS_NONE"
                    : code == kDistTool ? "MEAS_DIST"
                                        : "MEAS_SELECT")
            + ")");
    }

    static void drawSwatch(DRAWITEMSTRUCT& d)
    {
        // The item is -1 when there is nothing to draw, as in an empty box; its data is then no
        // colour.
        if (static_cast<int>(d.itemID) < 0)
            return;
        const HBRUSH back = GetSysColorBrush(COLOR_WINDOW);
        FillRect(d.hDC, &d.rcItem, back);
        RECT inner = d.rcItem;
        // In an item of 40 x 16 the swatch takes 34 x 10. The selection frame lies one pixel
        // inside the item, which leaves a line of background between frame and swatch.
        InflateRect(&inner, -3, -3);
        const HBRUSH swatch = CreateSolidBrush(static_cast<COLORREF>(d.itemData));
        FillRect(d.hDC, &inner, swatch);
        // Only this brush was created here. The system colour brush and the stock brush are shared
        // and are not deleted.
        DeleteObject(swatch);
        if (d.itemState & (ODS_SELECTED | ODS_FOCUS)) {
            RECT frame = d.rcItem;
            InflateRect(&frame, -1, -1);
            const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            FrameRect(d.hDC, &frame, black);
        }
    }

    DistanceTask& m_task;
    pfx::ButtonBar m_bar;
};

// Gives null when memory or the window fails. A dialog that is returned belongs to its window,
// which deletes it when destroyed.
DistanceDialog* MakeDistanceDialog(DistanceTask& task)
{
    auto* made = new (std::nothrow) DistanceDialog(task);
    if (!made)
        return nullptr;
    made->SetTask(&task);
    // Set before Create, because onInitDialog already calls the task, and the task's pointer
    // should lead to this dialog by then.
    task.dialog = made;
    if (!made->Create()) {
        // If the window got as far as being destroyed, postNcDestroy has cleared the pointer and
        // deleted the object. A pointer still in place means that nobody has, and the object is
        // deleted here.
        if (task.dialog == made) {
            task.dialog = nullptr;
            delete made;
        }
        return nullptr;
    }
    return made;
}

void ShowDistanceDialog(DistanceDialog* dialog, bool show)
{
    if (!dialog || !dialog->hwnd())
        return;
    ShowWindow(dialog->hwnd(), show ? SW_SHOW : SW_HIDE);
    // Only showing makes the window the active one; hiding must not.
    if (show)
        SetActiveWindow(dialog->hwnd());
    dialog->refreshButtons();
}

// Empties the caller's pointer first, so messages sent during the destruction no longer reach the
// dialog through it. With a window, DestroyWindow leads to postNcDestroy and its delete; without
// one that never comes, and the object is deleted directly.
void DestroyDistanceDialog(DistanceDialog*& dialog)
{
    DistanceDialog* ending = dialog;
    dialog = nullptr;
    if (!ending)
        return;
    if (ending->hwnd())
        DestroyWindow(ending->hwnd());
    else
        delete ending;
}

void RefreshDistanceToolbar(DistanceTask& task)
{
    if (task.dialog)
        task.dialog->refreshButtons();
}

bool DistanceDialogVisible(const DistanceDialog* dialog)
{
    return dialog && dialog->hwnd() && IsWindowVisible(dialog->hwnd());
}

HWND DistanceDialogWindow(const DistanceDialog* dialog)
{
    return dialog ? dialog->hwnd() : nullptr;
}

HWND DistanceToolbar(const DistanceDialog* dialog)
{
    return dialog ? dialog->toolbar() : nullptr;
}

// For a colour setting changed elsewhere: the box follows, and nothing is applied or recorded.
void RefreshDistanceColour(DistanceTask& task)
{
    if (task.dialog)
        task.dialog->showColour(task.settings.color);
}

} // namespace vtmsur
