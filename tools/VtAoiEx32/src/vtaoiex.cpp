// The exact area tool: the area of interest of the active image window typed
// in as a range or as a centre and a size, with a preview outline drawn over
// the image while the tool's window is open.  OK sets the area through the
// macro command library and records the statements that do the same.
#include "exactarea.h"

#include "corimg.h"
#include "ksedit.h"
#include "kspfx/kspfx.h"
#include "kspfx/tool.h"
#include "kspfx/windowclass.h"
#include "opxaoi.h"
#include "vtaoiex32_macro.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/errors.h"

#include <vtsys/commdlg.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace exactarea;

namespace {

// Also the settings section of the colour and the stored area: with another name here the values
// already stored are no longer found.
constexpr const char* kTaskName = "Extended Aoi";
// A COLORREF holds red in its lowest byte, so this is full red and green: yellow.
constexpr COLORREF kDefaultColour = 0x00FFFF;
constexpr int kHelpTopic = 61;

// The four fields take the ids 1000 to 1003 in a row. onCommand tests that span and valueChanged
// subtracts kFirstEdit for the index, so no other control may get an id inside it.
enum : int {
    kDialogId = 110,
    kFirstEdit = 1000,
    kShapeList = 1004,
    kColourButton = 2000,
};

// In the order of the Shape values: the list is unsorted, so the index of its selection is used
// directly as the shape.
constexpr const char* kShapeNames[]
    = {"Rectangle by range", "Ellipse by range", "Rectangle by centre and size", "Ellipse by centre and radii"};

constexpr const char* kColourClass = "VtAoiExColourButton";

const VtDlgItem kItems[] = {
    {-1, "STATIC", "AOI shape:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 8, 50, 8},
    {kFirstEdit, KSEDIT_CLASS, "Left", WS_CHILD | WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(3), 0, 7, 24, 147, 13},
    {kFirstEdit + 1, KSEDIT_CLASS, "Top", WS_CHILD | WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(3), 0, 7, 40, 147, 13},
    {kFirstEdit + 2, KSEDIT_CLASS, "Right", WS_CHILD | WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(3), 0, 7, 56, 147, 13},
    {kFirstEdit + 3, KSEDIT_CLASS, "Bottom", WS_CHILD | WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(3), 0, 7, 72, 147, 13},
    {kColourButton, kColourClass, "Colour...", WS_CHILD | WS_VISIBLE, 0, 7, 89, 147, 12},
    {IDOK, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 50, 105, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 104, 105, 50, 14},
    // Last, so that the room its list takes below its field lies under the fields.
    {kShapeList, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 60, 6, 94, 80},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogId, "Create New AOI", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 161,
    123, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Captions of the four fields by shape.
constexpr std::array<std::array<const char*, 4>, 4> kLabels = {{
    {"Left", "Top", "Right", "Bottom"},
    {"Left", "Top", "Right", "Bottom"},
    {"Centre X", "Centre Y", "Width", "Height"},
    {"Centre X", "Centre Y", "Radius X", "Radius Y"},
}};

// For a pixel index with the last valid one as top: with top 511, -4 becomes 0 and 700 becomes
// 511.
int clampTo(int value, int top)
{
    return value < 0 ? 0 : value > top ? top : value;
}

// The colour field: a frame, the colour and the caption in black or white,
// whichever reads on the colour.  A click reaches the dialog as BN_CLICKED.
LRESULT CALLBACK colourButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        // The colour lives in the window's extra bytes, which the class reserves with
        // sizeof(LONG_PTR); onInitDialog and chooseColour write it there.
        const auto colour = static_cast<COLORREF>(GetWindowLongPtr(hwnd, 0));
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &r, face);
        KsDrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        RECT inner {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        HBRUSH fill = CreateSolidBrush(colour);
        FillRect(dc, &inner, fill);
        // Green weighs most and blue least: yellow gives (77 + 151) * 255 / 256 = 227 and a black
        // caption, pure blue gives 30 and a white one.
        const int luminance = (77 * GetRValue(colour) + 151 * GetGValue(colour) + 31 * GetBValue(colour)) / 256;
        char text[64] = {};
        GetWindowText(hwnd, text, sizeof text);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, luminance >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        // The font belongs to the dialog, so it is only borrowed: the old one is selected again
        // before EndPaint, and nothing here deletes it.
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(GetParent(hwnd), WM_GETFONT, 0, 0)));
        DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, oldFont);
        DeleteObject(fill);
        DeleteObject(face);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // A click is a press and a release on the field: a press elsewhere
    // released here is none.
    case WM_LBUTTONDOWN:
        // With the capture the release arrives here even when the mouse has left the field;
        // without it the button-up would go to another window and the capture test below would
        // have nothing to go by.
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() != hwnd)
            return 0;
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        const POINT at {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A captured release can lie outside the field, even at negative coordinates, which the
        // signed GET_X_LPARAM and GET_Y_LPARAM keep. Dragging off before releasing therefore
        // cancels the click.
        if (PtInRect(&r, at))
            SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The colour field's class, while this module is loaded.
pfx::WindowClass g_colourButtonClass(kColourClass, colourButtonProc, sizeof(LONG_PTR));

// Has to run before the template's items are created, since a control whose window class is not
// registered cannot be made.
void registerColourButton()
{
    g_colourButtonClass.ensure();
}

class ExtendedAoiTask;

// Whatever the shape, m_range is what the preview and OK read; m_centre only feeds it through
// rangeOf. The dialog never draws by itself: it invalidates the image window, and the paint event
// that follows comes back through the task to drawPreview.
class ExactAreaDialog : public CkTaskDlg {
public:
    ExactAreaDialog(ExtendedAoiTask& task, HWND parent);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override;
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The preview: its window gets the outline after painting.
    void drawPreview(HWND window, HDC dc) const;
    void windowActivated(HWND window, bool activated);
    void windowClosing(HWND window);
    void close();

protected:
    void OnDestroy() override;

private:
    void widenForShapeNames(HWND list);
    void initialValues();
    void chooseColour();
    void shapeChanged();
    void valueChanged(int id);
    void showPreview();
    void dropPreview();
    CKsEdit& edit(int i) { return m_edits[static_cast<size_t>(i)]; }

    ExtendedAoiTask& m_task;
    std::array<CKsEdit, 4> m_edits;
    int m_type = kRectRange;
    // Kept as typed, so right may be less than left for a while; drawPreview and onOK pass it
    // through ordered before use.
    Range m_range;
    CentreForm m_centre;
    // -1 tells shapeChanged that it runs for a refresh and not for a new choice in the list, so
    // m_centre has to stay as it is.
    int m_previousType = -1;
    int m_imageWidth = 0, m_imageHeight = 0;
    // The window carrying the outline, null for none. drawPreview paints in no other window.
    HWND m_previewWindow = nullptr;
    // The area the image had when the window opened (its frame is switched
    // off then, which clears it): Cancel puts it back.
    CORIMG m_originalImage = -1;
    // 0 means there is nothing to put back: no area was found, or it has been restored already.
    LONG m_originalKind = 0;
    RECT m_originalBox {};
    std::vector<POINT> m_originalPoints;
    void keepOriginal(CORIMG image, AOISHAPE shape, const RECT& bounds);
    void restoreOriginal();
};

// Receives the program's events and hands them to the dialog while one is open. The dialog is not
// owned through m_dialog: it reports its end with dialogGone, so each use tests the pointer first.
class ExtendedAoiTask : public CkPluginTask {
public:
    explicit ExtendedAoiTask(HWND mainWindow);
    ~ExtendedAoiTask() override;

    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    COLORREF colour() const { return m_colour; }
    // The colour the user chose, kept in the tool's settings section.
    void setColour(COLORREF colour);
    void dialogGone() { m_dialog = nullptr; }
    ExactAreaDialog* dialog() const { return m_dialog; }

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    ExactAreaDialog* m_dialog = nullptr;
    COLORREF m_colour = kDefaultColour;
    // The flag of the latest event, for OnTaskMessage, which does not get it as a parameter.
    int m_flag = 0;
};

// The one library object, the library's tool object of the kit.
class ExtendedAoiDll : public pfx::TaskTool<ExtendedAoiTask> {
public:
    int menu(const pfx::MenuCall& call) override;
};

// The macro command's way to the library object; Start runs on every call, before the caller asks
// for the task.
ExtendedAoiDll& theModule()
{
    ExtendedAoiDll& module = pfx::The<ExtendedAoiDll>();
    module.Start();
    return module;
}

// The handle of the active image window as a number, 0 when there is none.
LRESULT activeWindow()
{
    return PfxSendPluginMessage(REQ_ACTIVE_WINDOW, 0);
}

} // namespace

// Declared ahead because the task's constructor registers it, while its definition comes from
// PFX_CLIENT_PROC at the very end; both stand outside the unnamed namespace.
PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace {

// ---- The task ----

ExtendedAoiTask::ExtendedAoiTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kTaskName)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
    m_colour = static_cast<COLORREF>(CkSetting(mainWindow, kTaskName).GetInt("AoiColor", kDefaultColour));
}

ExtendedAoiTask::~ExtendedAoiTask()
{
    // Closing the window calls back into this task through dialogGone, so it has to happen here,
    // while the members still exist.
    if (m_dialog)
        m_dialog->close();
}

void ExtendedAoiTask::setColour(COLORREF colour)
{
    m_colour = colour;
    CkSetting(MainWindow(), kTaskName).SetInt("AoiColor", static_cast<int>(colour));
}

BOOL ExtendedAoiTask::OnShowTaskDlg(BOOL show)
{
    // Recorded before the dialog opens, so that in a recording it stands ahead of the vtRect
    // statements that onOK adds.
    PfxRecordFunction("VtAoiExShow()");
    if (!ShowTaskWindow(m_dialog, show, [this] { return new ExactAreaDialog(*this, MainWindow()); }))
        return FALSE;
    UpdateWindow(m_dialog->hwnd());
    return TRUE;
}

int ExtendedAoiTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // Stored before the base class handles the event, because the WM_PAINT case of OnTaskMessage
    // reads it.
    m_flag = flag;
    const int handled = CkPluginTask::ClientProc(window, slot, flag, event, wParam, lParam);
    // The program's exit is answered with 0 whatever the base class returned; other events keep
    // its answer.
    return event == TE_APP_EXIT ? 0 : handled;
}

LRESULT ExtendedAoiTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ENABLE:
        if (m_dialog)
            EnableWindow(m_dialog->hwnd(), wParam != 0);
        return 0;
    case WM_MDIACTIVATE:
        // lParam of WM_MDIACTIVATE is the window being activated. If it is the event's own window,
        // that window is coming to the front; otherwise it is losing its place.
        if (m_dialog)
            m_dialog->windowActivated(m_eventWindow, reinterpret_cast<HWND>(lParam) == m_eventWindow);
        return 0;
    case WM_PAINT:
        if (m_flag == 1 && m_dialog && m_eventWindow) {
            // GetDC and not BeginPaint: the outline goes on top of what is already painted and
            // leaves the window's update region alone.
            HDC dc = GetDC(m_eventWindow);
            m_dialog->drawPreview(m_eventWindow, dc);
            ReleaseDC(m_eventWindow, dc);
        }
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return DefTaskProc(message, wParam, lParam);
    case TE_IMAGE_CLOSED:
        if (m_dialog) {
            // The preview window is forgotten first, so that the dropPreview inside close does not
            // ask a closing window to repaint. An answer of 1 below is taken to mean that the
            // closing image is the last one.
            m_dialog->windowClosing(m_eventWindow);
            if (PfxSendPluginMessage(REQ_LIST_IMAGES, 0) == 1)
                m_dialog->close();
        }
        return 0;
    case TE_CLOSE_TOOLS:
        if (m_dialog)
            m_dialog->close();
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpTopic);
        return 0;
    default:
        return 0;
    }
}

// ---- The dialog ----

ExactAreaDialog::ExactAreaDialog(ExtendedAoiTask& task, HWND parent)
    : CkTaskDlg(&kTemplate, parent, nullptr)
    , m_task(task)
{
    // The dialog is made with new and no code here deletes it; it frees itself after its window is
    // destroyed. Treat the object as gone once close() has returned.
    setAutoDelete(true);
    registerColourButton();
}

// The shape list as wide as its longest name (the width its dropped list
// takes): the dialog grows by what the list needs more, the fields, the
// colour button and the buttons with it.
void ExactAreaDialog::widenForShapeNames(HWND list)
{
    RECT field {};
    GetWindowRect(list, &field);
    const auto wanted = static_cast<int>(SendMessage(list, CB_GETDROPPEDWIDTH, 0, 0));
    // What the dropped list needs beyond the closed field: a list wanting 190 pixels in a field of
    // 150 gives 40. Zero or less leaves the layout as the template made it.
    const int extra = wanted - static_cast<int>(field.right - field.left);
    if (extra <= 0)
        return;
    const auto grow = [&](HWND control, bool move) {
        RECT r {};
        GetWindowRect(control, &r);
        // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
        // parent's client coordinates. Without the mapping the controls would jump by the dialog's
        // position on the screen.
        MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(control, nullptr, r.left + (move ? extra : 0), r.top, r.right - r.left + (move ? 0 : extra),
            r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    grow(list, false);
    for (int i = 0; i < 4; ++i)
        grow(item(kFirstEdit + i), false);
    grow(item(kColourButton), false);
    grow(item(IDOK), true);
    grow(item(IDCANCEL), true);
    RECT window {};
    GetWindowRect(hwnd(), &window);
    // The outer size grows by the same amount as the controls; SWP_NOMOVE makes the two zeros for
    // the position count for nothing.
    SetWindowPos(hwnd(), nullptr, 0, 0, window.right - window.left + extra, window.bottom - window.top,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ExactAreaDialog::onInitDialog()
{
    CkTaskDlg::onInitDialog();
    HWND list = item(kShapeList);
    for (const char* name : kShapeNames)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // The names have to be in the list first, and widenForShapeNames must follow, as it reads the
    // dropped width.
    AdjustComboBoxSize(list);
    widenForShapeNames(list);
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(m_type), 0);
    for (int i = 0; i < 4; ++i)
        edit(i).Attach(item(kFirstEdit + i));
    // These minimums serve all four shapes, since shapeChanged sets only the maximums. The third
    // and fourth fields start at 1 because they also hold a width, a height or a radius.
    edit(0).SetMin(0);
    edit(1).SetMin(0);
    edit(2).SetMin(1);
    edit(3).SetMin(1);
    SetWindowLongPtr(item(kColourButton), 0, static_cast<LONG_PTR>(m_task.colour()));
    initialValues();
    return true;
}

void ExactAreaDialog::initialValues()
{
    const auto image = static_cast<CORIMG>(PfxSendPluginMessage(REQ_ACTIVE_IMAGE, 0));
    WORD size[2] = {0, 0};
    if (image >= 0)
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    m_imageWidth = size[0];
    m_imageHeight = size[1];
    PfxSendPluginMessage(REQ_GET_AOI, 0);
    const AOISHAPE shape = image >= 0 ? OpxAoiGetImageAoi(image) : AOISHAPE {};
    RECT bounds {};
    if (shape && OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &bounds) == 0) {
        // The bounding box stands in for any kind of area, a polygon too; keepOriginal saves what
        // is needed to rebuild the real one.
        m_range = Range {bounds.left, bounds.top, bounds.right, bounds.bottom};
        // Must come before VtAoiShow(0), which clears the area: afterwards there would be nothing
        // left to read for Cancel.
        keepOriginal(image, shape, bounds);
        VtAoiShow(0);
    } else {
        CkSetting settings(m_task.MainWindow(), kTaskName);
        int stored = settings.GetInt("LastAOIType", 0);
        // The number comes from the settings and may be anything; outside 0..3 it counts as the
        // rectangle by range.
        if (stored < 0 || stored > 3)
            stored = 0;
        const int w = m_imageWidth - 1, h = m_imageHeight - 1;
        if (stored == kRectRange || stored == kEllipseRange) {
            // Stored values may come from a larger image, so they are cut to this one: a right
            // edge of 700 becomes 511 on an image 512 wide.
            m_range.left = clampTo(settings.GetInt("AOILeft", 0), w);
            m_range.top = clampTo(settings.GetInt("AOITop", 0), h);
            m_range.right = clampTo(settings.GetInt("AOIRight", 20), w);
            m_range.bottom = clampTo(settings.GetInt("AOIBottom", 20), h);
        } else {
            m_centre.cx = clampTo(settings.GetInt("AOICenterX", 10), w);
            m_centre.cy = clampTo(settings.GetInt("AOICenterY", 10), h);
            if (stored == kRectCentre) {
                m_centre.sx = clampTo(settings.GetInt("AOIWidth", 10), w);
                m_centre.sy = clampTo(settings.GetInt("AOIHeight", 10), h);
            } else {
                m_centre.sx = clampTo(settings.GetInt("AOIRadiusX", 10), w);
                m_centre.sy = clampTo(settings.GetInt("AOIRadiusY", 10), h);
            }
            // The preview and OK know only the range, so a stored centre form has to be turned
            // into one at once.
            m_range = rangeOf(stored, m_centre);
        }
    }
    edit(0).SetVal(m_range.left);
    edit(1).SetVal(m_range.top);
    edit(2).SetVal(m_range.right);
    edit(3).SetVal(m_range.bottom);
    m_previousType = -1;
    shapeChanged();
}

void ExactAreaDialog::shapeChanged()
{
    // CB_GETCURSEL answers -1 when nothing is selected, and the test below turns that into the
    // rectangle by range.
    int type = static_cast<int>(SendMessage(item(kShapeList), CB_GETCURSEL, 0, 0));
    if (type < 0 || type > 3)
        type = kRectRange;
    // Only a real change of shape derives the centre from the range. On a refresh that could move
    // what the user typed: centre 10 with width 4 is the range 8..11, whose centre comes out as (8
    // + 11) / 2 = 9.
    if (m_previousType != -1 && (type == kRectCentre || type == kEllipseCentre))
        m_centre = centreOf(type, m_range);
    m_previousType = m_type;
    m_type = type;
    const int w = m_imageWidth - 1, h = m_imageHeight - 1;
    std::array<int, 4> values {m_range.left, m_range.top, m_range.right, m_range.bottom};
    std::array<int, 4> tops {w, h, w, h};
    if (type == kRectCentre || type == kEllipseCentre)
        values = {m_centre.cx, m_centre.cy, m_centre.sx, m_centre.sy};
    if (type == kEllipseCentre) {
        // Radii get half the limit of a width: 512 / 2 - 1 = 255, which around centre 256 covers
        // 1..511.
        tops[2] = m_imageWidth / 2 - 1;
        tops[3] = m_imageHeight / 2 - 1;
    }
    for (size_t i = 0; i < 4; ++i) {
        CKsEdit& e = m_edits[i];
        e.SetText(kLabels[static_cast<size_t>(type)][i]);
        e.SetMax(tops[i]);
        e.SetVal(values[i]);
    }
    showPreview();
}

void ExactAreaDialog::valueChanged(int id)
{
    // onCommand lets only the four field ids through, so the index is 0..3. It picks the member in
    // the order of the captions: id 1002 is index 2, the right edge or the horizontal size.
    const int index = id - kFirstEdit;
    const int value = static_cast<int>(edit(index).GetVal());
    if (m_type == kRectRange || m_type == kEllipseRange) {
        int* fields[] = {&m_range.left, &m_range.top, &m_range.right, &m_range.bottom};
        *fields[index] = value;
    } else {
        int* fields[] = {&m_centre.cx, &m_centre.cy, &m_centre.sx, &m_centre.sy};
        *fields[index] = value;
        // Keeps the range in step with the centre form. The other way round is not needed here, as
        // shapeChanged derives the centre when a centre shape is chosen.
        m_range = rangeOf(m_type, m_centre);
    }
    showPreview();
}

bool ExactAreaDialog::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kShapeList) {
        if (code == CBN_SELCHANGE)
            shapeChanged();
        return true;
    }
    if (id >= kFirstEdit && id < kFirstEdit + 4) {
        // Values are taken when a spin button is released or an edit ends; other notifications of
        // the fields are swallowed, so the outline stays put until then.
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND)
            valueChanged(id);
        return true;
    }
    if (id == kColourButton) {
        if (code == BN_CLICKED)
            chooseColour();
        return true;
    }
    return CkTaskDlg::onCommand(wParam, lParam);
}

// The colour dialog, fully open at the outline's colour; a colour chosen
// goes to the field, the preview and the settings.
void ExactAreaDialog::chooseColour()
{
    // The custom colours stay for the next choice while the program runs.
    static COLORREF custom[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    // Kept in a local because the dialog object may be gone when ChooseColor returns; the IsWindow
    // test must not read m_hwnd from it.
    const HWND self = m_hwnd;
    CHOOSECOLOR cc {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = self;
    cc.rgbResult = m_task.colour();
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    // The tool may have closed while the colour dialog was up (its last
    // image window closed, the program closing): then nothing is left to
    // take the colour.
    if (!ChooseColor(&cc) || !IsWindow(self))
        return;
    // Comes before showPreview, since drawPreview takes the pen's colour from the task.
    m_task.setColour(cc.rgbResult);
    HWND button = item(kColourButton);
    SetWindowLongPtr(button, 0, static_cast<LONG_PTR>(cc.rgbResult));
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
    showPreview();
}

void ExactAreaDialog::onOK()
{
    // Edges typed the wrong way round are swapped for both the area and the recording: left 40 and
    // right 10 become 10 and 40.
    const Range r = ordered(m_range);
    char line[64];
    std::snprintf(line, sizeof line, "vtRect.left = %d", r.left);
    PfxRecordString(line);
    std::snprintf(line, sizeof line, "vtRect.top = %d", r.top);
    PfxRecordString(line);
    std::snprintf(line, sizeof line, "vtRect.right = %d", r.right);
    PfxRecordString(line);
    std::snprintf(line, sizeof line, "vtRect.bottom = %d", r.bottom);
    PfxRecordString(line);
    const int32_t box[4] = {r.left, r.top, r.right, r.bottom};
    // The vtRect lines are recorded before the call that uses them, so that a replay has the four
    // edges set when it gets there.
    if (isEllipse(m_type)) {
        VtAoiCreateEllipse(box);
        PfxRecordFunction("VtAoiCreateEllipse(vtRect)");
    } else {
        VtAoiCreateBox(box);
        PfxRecordFunction("VtAoiCreateBox(vtRect)");
    }
    // No restoreOriginal here, as the new area replaces the old one. It has to stay the last
    // statement, because the object may not outlive it.
    close();
}

void ExactAreaDialog::keepOriginal(CORIMG image, AOISHAPE shape, const RECT& bounds)
{
    m_originalImage = image;
    m_originalKind = OpxAoiGetInfo(shape, AOI_INFO_KIND, 0, 0, nullptr);
    m_originalBox = bounds;
    m_originalPoints.clear();
    // Rectangles and ellipses can be rebuilt from their bounds; only a polygon needs its points as
    // well.
    if (m_originalKind == AOI_KIND_POLYGON) {
        const LONG count = OpxAoiGetInfo(shape, AOI_INFO_COUNT, 0, 0, nullptr);
        // The count is checked before the cast to size_t, where a negative answer would turn into
        // an enormous size. Polygons of more than 32000 points are not kept.
        if (count > 0 && count <= 32000) {
            m_originalPoints.resize(static_cast<size_t>(count));
            // A partial answer is thrown away whole; with no points restoreOriginal leaves the
            // polygon out instead of drawing a wrong one.
            if (OpxAoiGetInfo(shape, AOI_INFO_POINTS, 0, 0, m_originalPoints.data()) != count)
                m_originalPoints.clear();
        }
    }
}

void ExactAreaDialog::restoreOriginal()
{
    // Only on the image it came from, still the active one.
    if (m_originalKind == 0 || m_originalImage < 0
        || static_cast<CORIMG>(PfxSendPluginMessage(REQ_ACTIVE_IMAGE, 0)) != m_originalImage)
        return;
    const int32_t box[4] = {m_originalBox.left, m_originalBox.top, m_originalBox.right, m_originalBox.bottom};
    if (m_originalKind == AOI_KIND_RECT)
        VtAoiCreateBox(box);
    else if (m_originalKind == AOI_KIND_ELLIPSE || m_originalKind == AOI_KIND_ELLIPSE_RADII)
        VtAoiCreateEllipse(box);
    else if (m_originalKind == AOI_KIND_POLYGON && !m_originalPoints.empty())
        VtAoiCreateIrregular(m_originalPoints.data(), static_cast<LONG>(m_originalPoints.size()));
    // Makes a second call do nothing.
    m_originalKind = 0;
}

// Closing the window by its caption arrives here too, by way of windowProc. The area is put back
// before close, because that needs members which may be gone afterwards.
void ExactAreaDialog::onCancel()
{
    dropPreview();
    restoreOriginal();
    close();
}

void ExactAreaDialog::close()
{
    // The outline is dropped before the window goes. OnDestroy calls dropPreview again, which then
    // finds no preview window and does nothing.
    dropPreview();
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

void ExactAreaDialog::OnDestroy()
{
    CkTaskDlg::OnDestroy();
    // Covers a window destroyed by some other way than close(). Without dialogGone the task would
    // go on using a pointer to a dialog that no longer exists.
    dropPreview();
    m_task.dialogGone();
}

LRESULT ExactAreaDialog::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ACTIVATE)
        TakeFrontWhenActivated(wParam, m_task.GetClientId());
    // Handled as Cancel, so that closing by the caption also brings back the area the image had.
    if (msg == WM_CLOSE) {
        onCancel();
        return 0;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void ExactAreaDialog::showPreview()
{
    const auto window = reinterpret_cast<HWND>(activeWindow());
    // When another image has become active, the old window is repainted too; otherwise its outline
    // would stay behind there.
    if (m_previewWindow && m_previewWindow != window)
        InvalidateRect(m_previewWindow, nullptr, FALSE);
    m_previewWindow = window;
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

void ExactAreaDialog::dropPreview()
{
    HWND window = m_previewWindow;
    // Cleared before the repaint is requested, so that the paint event finds no match in
    // drawPreview and the outline disappears.
    m_previewWindow = nullptr;
    if (window && IsWindow(window))
        InvalidateRect(window, nullptr, FALSE);
}

void ExactAreaDialog::windowActivated(HWND window, bool activated)
{
    if (activated) {
        // Coming back to a window is not a change of shape: the -1 keeps the typed centre, while
        // shapeChanged still refreshes the fields and moves the outline to the active window.
        m_previousType = -1;
        shapeChanged();
    } else if (window == m_previewWindow) {
        dropPreview();
    }
}

void ExactAreaDialog::windowClosing(HWND window)
{
    // Only the handle is forgotten; asking a window that is going away to repaint would serve
    // nothing.
    if (window == m_previewWindow)
        m_previewWindow = nullptr;
}

void ExactAreaDialog::drawPreview(HWND window, HDC dc) const
{
    if (!dc || window != m_previewWindow)
        return;
    const Range r = ordered(m_range);
    // The range includes its last pixel, so the far corner is one further: 8..12 runs from the
    // start of pixel 8 to the start of pixel 13. Adding 1 before the conversion makes it a whole
    // image pixel at any zoom.
    POINT image[2] = {{r.left, r.top}, {r.right + 1, r.bottom + 1}};
    POINT screen[2] = {};
    PointListRequest request {window, image, screen, 2};
    PfxSendPluginMessage(REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    HPEN pen = CreatePen(PS_SOLID, 1, m_task.colour());
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The empty brush leaves the inside of the shape unpainted, so the image stays visible within
    // the outline.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (isEllipse(m_type))
        Ellipse(dc, screen[0].x, screen[0].y, screen[1].x, screen[1].y);
    else
        Rectangle(dc, screen[0].x, screen[0].y, screen[1].x, screen[1].y);
    // The old objects go back first, since a pen must not be deleted while it is selected in a
    // device context. The stock brush needs no deleting.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

} // namespace

// ---- The library's entries ----

namespace {

int ExtendedAoiDll::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    // Only code 1 opens the tool; other codes are answered with -1, like the cases below in which
    // nothing can be opened.
    if (call.code != 1)
        return -1;
    // The area belongs to an image: without an image window nothing opens.
    if (activeWindow() == 0)
        return -1;
    ExtendedAoiTask* task = this->task(true);
    if (!task)
        return -1;
    task->OnShowTaskDlg(TRUE);
    return 0;
}

} // namespace

LONG vtaoiex32::serveVtAoiExShow(const MacroCall&)
{
    // Tested before theModule(), so that without an image no task is made and the macro gets an
    // error code to act on.
    if (activeWindow() == 0) {
        std::fprintf(stderr, "VtAoiExShow: no image window is open to give an area of interest to\n");
        return MCR_NO_IMAGE;
    }
    theModule().task(true)->OnShowTaskDlg(TRUE);
    return 0;
}

PFX_INTERFACE_FUNCTION(ExtendedAoiDll)
// The library carries no bitmaps: code 1 answers two null bitmaps in the
// record's first two fields (the kit's default).
PFX_RESOURCE_FUNCTION(ExtendedAoiDll)
PFX_MACRO_ENTRY(MacroExecFunction1, ExtendedAoiDll, vtaoiex32::kMacroExecFunction1Handlers)
PFX_CLIENT_PROC(Task1ClientProc, ExtendedAoiDll)
