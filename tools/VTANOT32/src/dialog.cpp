// The annotation tool window: template 101 with the tool bar (resource
// 102, pictures drawn here) at the place of static 1001 and the two check
// boxes under it.  The window works on the active image's annotation
// overlay; its buttons show the overlay's tool and what can be done.
#include "dialog.h"

#include "layer.h"
#include "menu.h"
#include "task.h"

#include "ksovr50/graphovr.h"
#include "ksovr50/graphpoly.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace annot {
namespace {

constexpr const char* kPlacementValue = "WindowPos";

const VtDlgItem kItems[] = {
    {kToolbarPlace, "STATIC", "", WS_CHILD | SS_LEFT, 0, 4, 4, 72, 40},
    {kShowBox, "BUTTON", "表示", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 120, 80, 10},
    {kKeepTextBox, "BUTTON", "テキストを保持", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 132, 80, 10},
};

const VtDlgTemplate kTemplate = {nullptr, kDialogTemplate, "注釈", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 90, 146,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Tool bar 102: the buttons in their order, 0 a separator, with the
// picture each shows.
struct BarEntry {
    UINT id;
    int glyph;
};
constexpr BarEntry kBar[] = {
    {ID_TOOL_SELECT, 0},
    {ID_TOOL_LINE, 1},
    {ID_TOOL_RECT, 2},
    {ID_TOOL_ROUNDRECT, 3},
    {ID_TOOL_ELLIPSE, 4},
    {ID_TOOL_POLY, 5},
    {ID_TOOL_TEXT, 6},
    {ID_BURN, 7},
    {0, -1},
    {ID_BAR_CUT, 8},
    {ID_BAR_COPY, 9},
    {ID_BAR_PASTE, 10},
    {ID_BAR_DELETE, 11},
    {ID_SELECT_ALL, 12},
    {ID_DELETE_ALL, 13},
};

// The pictures of tool bar 102, 16 x 15 pixels each: '.' the button's
// face, '#' black, 'w' white, 'g' grey, 'r' red, 'y' yellow.
constexpr const char* kGlyphs[][AnnotToolBar::kGlyphHeight] = {
#include "toolbar_glyphs.inc"
};
constexpr int kGlyphCount = static_cast<int>(sizeof kGlyphs / sizeof kGlyphs[0]);

// The string table's status texts and tool tips ("status\ntip").
struct BarText {
    UINT id;
    const char* text;
};
constexpr BarText kBarTexts[] = {
    {ID_TOOL_SELECT, "注釈を選択、移動、サイズ変更します\n選択"},
    {ID_TOOL_LINE, "直線を描きます\n直線"},
    {ID_TOOL_RECT, "四角形を描きます\n四角形"},
    {ID_TOOL_ROUNDRECT, "角丸四角形を描きます\n角丸四角形"},
    {ID_TOOL_ELLIPSE, "楕円を描きます\n楕円"},
    {ID_TOOL_POLY, "折れ線または多角形を描きます\n折れ線"},
    {ID_TOOL_TEXT, "テキストボックスを作成します\nテキスト"},
    {ID_BURN, "すべての注釈を画像データに焼き付けます\n画像に焼き付け"},
    {ID_BAR_CUT, "選択した注釈を切り取ります\n切り取り"},
    {ID_BAR_COPY, "選択した注釈をコピーします\nコピー"},
    {ID_BAR_PASTE, "注釈を貼り付けます\n貼り付け"},
    {ID_BAR_DELETE, "選択した注釈を削除します\n削除"},
    {ID_SELECT_ALL, "すべての注釈を選択します\nすべて選択"},
    {ID_DELETE_ALL, "すべての注釈を削除します\nすべて削除"},
};

std::string tipOf(UINT id)
{
    for (const BarText& t : kBarTexts)
        if (t.id == id) {
            const char* tip = std::strchr(t.text, '\n');
            return tip ? tip + 1 : t.text;
        }
    return {};
}

COLORREF glyphColour(char c, bool enabled)
{
    if (!enabled)
        return c == 'w' || c == 'y' ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_GRAYTEXT);
    switch (c) {
    case 'w':
        return RGB(255, 255, 255);
    case 'g':
        return RGB(128, 128, 128);
    case 'r':
        return RGB(224, 0, 0);
    case 'y':
        return RGB(255, 224, 64);
    default:
        return RGB(0, 0, 0);
    }
}

// The creating tool's class of a tool button.
const CRuntimeClass* toolClass(UINT command)
{
    switch (command) {
    case ID_TOOL_LINE:
        return RUNTIME_CLASS(CkGraphObjLine);
    case ID_TOOL_RECT:
        return RUNTIME_CLASS(CkGraphObjRect);
    case ID_TOOL_ROUNDRECT:
        return RUNTIME_CLASS(CkGraphObjRRect);
    case ID_TOOL_ELLIPSE:
        return RUNTIME_CLASS(CkGraphObjEllipse);
    case ID_TOOL_POLY:
        return RUNTIME_CLASS(CkGraphObjPoly);
    case ID_TOOL_TEXT:
        return RUNTIME_CLASS(CkGraphObjText);
    default:
        return nullptr;
    }
}

} // namespace

// ---- The tool bar ----

bool AnnotToolBar::Create(HWND parent, UINT id, int x, int y)
{
    if (m_hwnd || !parent)
        return false;
    m_buttons.clear();
    for (const BarEntry& e : kBar) {
        Button b;
        b.id = e.id;
        b.glyph = e.glyph < kGlyphCount ? e.glyph : -1;
        m_buttons.push_back(b);
    }
    if (!createEx(0, appfw::kWndClass, "", WS_CHILD | WS_VISIBLE, x, y, kButtonWidth, kButtonHeight, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return false;
    layOut(1);
    m_tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
    addTips();
    return true;
}

int AnnotToolBar::indexOf(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == id && id != 0)
            return static_cast<int>(i);
    return -1;
}

int AnnotToolBar::buttonAt(POINT pt) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const RECT& r = m_buttons[i].rect;
        if (m_buttons[i].id != 0 && pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void AnnotToolBar::layOut(int rows)
{
    m_rows = std::max(1, rows);
    int count = 0;
    for (const Button& b : m_buttons)
        count += b.id != 0 ? 1 : 0;
    const int columns = std::max(1, (count + m_rows - 1) / m_rows);
    int column = 0, row = 0, width = 0;
    for (Button& b : m_buttons) {
        if (b.id == 0) {
            // A separator ends a row that has buttons.
            if (column > 0) {
                column = 0;
                ++row;
            }
            b.rect = RECT {};
            continue;
        }
        if (column == columns) {
            column = 0;
            ++row;
        }
        b.rect
            = RECT {column * kButtonWidth, row * kButtonHeight, (column + 1) * kButtonWidth, (row + 1) * kButtonHeight};
        width = std::max(width, static_cast<int>(b.rect.right));
        ++column;
    }
    m_rows = row + (column > 0 ? 1 : 0);
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, m_rows * kButtonHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    addTips();
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

void AnnotToolBar::addTips()
{
    if (!m_tips)
        return;
    for (const Button& b : m_buttons) {
        if (b.id == 0)
            continue;
        TOOLINFO ti {};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hwnd;
        ti.uId = b.id;
        SendMessage(m_tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        const std::string tip = tipOf(b.id);
        ti.uFlags = TTF_SUBCLASS;
        ti.rect = b.rect;
        ti.lpszText = const_cast<char*>(tip.c_str());
        SendMessage(m_tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void AnnotToolBar::paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (b.id == 0)
            continue;
        const RECT& r = b.rect;
        const bool down = b.checked || (m_pressed == static_cast<int>(i) && b.enabled);
        if (b.checked) {
            HBRUSH light = CreateSolidBrush(RGB(232, 232, 232));
            RECT inner {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FillRect(dc, &inner, light);
            DeleteObject(light);
        }
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN hilite = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HGDIOBJ old = SelectObject(dc, down ? shadow : hilite);
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, down ? hilite : shadow);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        SelectObject(dc, old);
        DeleteObject(shadow);
        DeleteObject(hilite);
        if (b.glyph < 0)
            continue;
        const int offset = down ? 1 : 0;
        const int x0 = r.left + (kButtonWidth - kGlyphWidth) / 2 + offset;
        const int y0 = r.top + (kButtonHeight - kGlyphHeight) / 2 + offset;
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x) {
                const char c = kGlyphs[b.glyph][y][x];
                if (c != '.')
                    SetPixel(dc, x0 + x, y0 + y, glyphColour(c, b.enabled));
            }
    }
}

LRESULT AnnotToolBar::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps {};
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc)
            paint(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        m_pressed = buttonAt(pt);
        if (m_pressed >= 0) {
            SetCapture(m_hwnd);
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT pt {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int pressed = m_pressed;
        m_pressed = -1;
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        if (pressed >= 0 && buttonAt(pt) == pressed && m_buttons[static_cast<size_t>(pressed)].enabled)
            SendMessage(GetParent(m_hwnd), WM_COMMAND,
                MAKEWPARAM(m_buttons[static_cast<size_t>(pressed)].id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hwnd));
        return 0;
    }
    case WM_DESTROY:
        if (m_tips) {
            DestroyWindow(m_tips);
            m_tips = nullptr;
        }
        break;
    case kTbEnableButton:
    case kTbCheckButton: {
        const int i = indexOf(static_cast<UINT>(wParam));
        if (i < 0)
            return FALSE;
        Button& b = m_buttons[static_cast<size_t>(i)];
        bool& state = msg == kTbEnableButton ? b.enabled : b.checked;
        const bool on = LOWORD(lParam) != 0;
        if (state != on) {
            state = on;
            InvalidateRect(m_hwnd, &b.rect, FALSE);
        }
        return TRUE;
    }
    case kTbIsButtonEnabled:
    case kTbIsButtonChecked: {
        const int i = indexOf(static_cast<UINT>(wParam));
        if (i < 0)
            return -1;
        const Button& b = m_buttons[static_cast<size_t>(i)];
        return (msg == kTbIsButtonEnabled ? b.enabled : b.checked) ? TRUE : FALSE;
    }
    case kTbButtonCount:
        return static_cast<LRESULT>(m_buttons.size());
    case kTbCommandToIndex:
        return indexOf(static_cast<UINT>(wParam));
    case kTbGetItemRect:
        if (wParam < m_buttons.size() && lParam) {
            *reinterpret_cast<RECT*>(lParam) = m_buttons[wParam].rect;
            return TRUE;
        }
        return FALSE;
    case kTbSetRows:
        layOut(LOWORD(wParam));
        if (lParam) {
            RECT r {};
            GetWindowRect(m_hwnd, &r);
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return 0;
    case kTbGetRows:
        return m_rows;
    case kTbGetButtonText: {
        const std::string tip = tipOf(static_cast<UINT>(wParam));
        if (lParam)
            std::strcpy(reinterpret_cast<char*>(lParam), tip.c_str());
        return static_cast<LRESULT>(tip.size());
    }
    default:
        break;
    }
    return appfw::Window::windowProc(msg, wParam, lParam);
}

// ---- The window ----

CDlgAnnotation::CDlgAnnotation(CAnnotTask& task, HWND parent)
    : CkTaskDlg(&kTemplate, parent, nullptr)
    , m_task(task)
    , m_showState(task.showFlag())
{
    setAutoDelete(true);
}

bool CDlgAnnotation::onInitDialog()
{
    RestoreWindowPlacementShowCmd(m_hwnd, m_task.MainWindow(), kTaskName, kPlacementValue, SW_HIDE);
    RECT place {};
    GetWindowRect(item(kToolbarPlace), &place);
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&place), 2);
    m_toolbar.Create(m_hwnd, kToolbarResource, place.left, place.top);
    layOut();
    m_keepText = CkSetting(m_task.MainWindow(), kTaskName).GetInt("Keep Text", 0) != 0;
    check(kShowBox, m_showState);
    check(kKeepTextBox, m_keepText);
    updateToolbar();
    appfw::Dialog::onInitDialog();
    return true;
}

void CDlgAnnotation::layOut()
{
    HWND bar = m_toolbar.hwnd();
    if (!bar)
        return;
    RECT barRect {};
    SendMessage(bar, kTbSetRows, MAKEWPARAM(5, TRUE), reinterpret_cast<LPARAM>(&barRect));
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&barRect), 2);
    HWND show = item(kShowBox), keep = item(kKeepTextBox);
    RECT showRect {}, keepRect {};
    GetWindowRect(show, &showRect);
    GetWindowRect(keep, &keepRect);
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&showRect), 2);
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&keepRect), 2);
    // Only with room under the bar: the check boxes move up under it, the
    // window shrinks around the controls and the bar is centred.
    if (showRect.top < barRect.bottom)
        return;
    const int showHeight = showRect.bottom - showRect.top, keepHeight = keepRect.bottom - keepRect.top;
    const int showTop = barRect.bottom + 4, keepTop = showTop + showHeight + 4;
    SetWindowPos(show, nullptr, showRect.left, showTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(keep, nullptr, keepRect.left, keepTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer {}, client {};
    GetWindowRect(m_hwnd, &outer);
    GetClientRect(m_hwnd, &client);
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    const int contentWidth = std::max(barRect.right, keepRect.right);
    SetWindowPos(m_hwnd, nullptr, 0, 0, contentWidth + frameWidth + 2, keepTop + keepHeight + frameHeight + 2,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(m_hwnd, &client);
    const int barWidth = barRect.right - barRect.left;
    SetWindowPos(m_toolbar.hwnd(), nullptr, (client.right - barWidth) / 2, barRect.top, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CkGraphOverlay* CDlgAnnotation::activeOverlay(bool create)
{
    CkGraphOverlay* overlay = FindActiveOverlay(m_task, create);
    learnToolbarId(overlay);
    return overlay;
}

void CDlgAnnotation::learnToolbarId(CkGraphOverlay* overlay)
{
    if (overlay && m_toolbarId == 0)
        m_toolbarId = overlay->GetToolbarID();
}

void CDlgAnnotation::updateToolbar()
{
    HWND bar = m_toolbar.hwnd();
    if (!m_hwnd || !bar)
        return;
    CkGraphOverlay* overlay = m_showState ? activeOverlay(false) : nullptr;
    const bool objects = overlay && overlay->GetObjCount(GO_ALL, nullptr, 0) > 0;
    for (const BarEntry& e : kBar) {
        if (e.id == 0)
            continue;
        bool checked = false;
        if (m_toolbarId != 0) {
            if (e.id == ID_TOOL_SELECT)
                checked = CkGraphOverlay::IsToolSelected_Selection(m_toolbarId) != FALSE;
            else if (const CRuntimeClass* cls = toolClass(e.id))
                checked = CkGraphOverlay::IsToolSelected(m_toolbarId, cls, 0) != FALSE;
        }
        bool enabled = m_showState;
        switch (e.id) {
        case ID_BURN:
        case ID_SELECT_ALL:
        case ID_DELETE_ALL:
            enabled = enabled && objects;
            break;
        case ID_BAR_CUT:
            enabled = enabled && overlay && overlay->EditCut_OnUpdate();
            break;
        case ID_BAR_COPY:
            enabled = enabled && overlay && overlay->EditCopy_OnUpdate();
            break;
        case ID_BAR_DELETE:
            enabled = enabled && overlay && overlay->EditClear_OnUpdate();
            break;
        case ID_BAR_PASTE:
            enabled = enabled && CkGraphOverlay::EditPaste_OnUpdate(kOverlayKind);
            break;
        default:
            break;
        }
        SendMessage(bar, kTbCheckButton, e.id, MAKELONG(checked ? 1 : 0, 0));
        SendMessage(bar, kTbEnableButton, e.id, MAKELONG(enabled ? 1 : 0, 0));
    }
}

void CDlgAnnotation::show()
{
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_SHOW);
}

void CDlgAnnotation::hide()
{
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_HIDE);
}

bool CDlgAnnotation::visible() const
{
    return m_hwnd && IsWindowVisible(m_hwnd);
}

void CDlgAnnotation::setShowState(bool show, bool fromCheckBox)
{
    m_showState = show;
    if (!fromCheckBox && m_hwnd)
        check(kShowBox, show);
    updateToolbar();
}

void CDlgAnnotation::showClicked()
{
    const bool show = isChecked(kShowBox);
    ShowAnnotations(m_task, show, true);
    PfxRecordFunction("VtAnShowAnnot(%d)", show ? 1 : 0);
}

void CDlgAnnotation::toggleTool(UINT command)
{
    CkGraphOverlay* overlay = activeOverlay(true);
    if (!overlay)
        return;
    const CRuntimeClass* cls = toolClass(command);
    const bool active = command == ID_TOOL_SELECT ? CkGraphOverlay::IsToolSelected_Selection(m_toolbarId) != FALSE
                                                  : CkGraphOverlay::IsToolSelected(m_toolbarId, cls, 0) != FALSE;
    if (active) {
        overlay->SetToolUnknown();
    } else {
        PfxSendPluginMessage(REQ_VIEW_OP_BROADCAST, 0);
        if (command == ID_TOOL_SELECT)
            overlay->SetToolSelection();
        else
            overlay->SetTool(cls, 0);
    }
    updateToolbar();
}

void CDlgAnnotation::keepTextClicked()
{
    m_keepText = isChecked(kKeepTextBox);
    CkGraphOverlay* overlay = activeOverlay(false);
    if (!overlay)
        return;
    auto* text = static_cast<CkGraphObjText*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), 0));
    if (!text)
        return;
    CkSetting settings(m_task.MainWindow(), kTaskName);
    if (m_keepText) {
        std::string last = settings.GetString("LastText", "");
        if (last.size() > 511)
            last.resize(511);
        text->SetText(last.c_str(), TRUE);
        text->ModifyStyle(0, GOS_KEEPEMPTY);
    } else {
        settings.SetString("LastText", text->GetText().c_str());
        text->ModifyStyle(GOS_KEEPEMPTY, 0);
    }
}

void CDlgAnnotation::selectAll()
{
    CkGraphOverlay* overlay = activeOverlay(true);
    const int count = overlay ? overlay->GetObjCount(GO_ALL, nullptr, 0) : 0;
    if (count > 0) {
        const LRESULT recording = PfxSendPluginMessage(REQ_RECORDING, 0);
        PfxSendPluginMessage(REQ_SET_RECORDING, 0);
        for (int i = count - 1; i >= 0; --i)
            if (CkGraphObj* obj = overlay->GetObjectA(GO_ALL, i, nullptr, -1))
                overlay->Select(obj, TRUE);
        PfxSendPluginMessage(REQ_SET_RECORDING, recording);
        PfxRecordFunction("VtAnActivateAll()");
    }
    updateToolbar();
}

void CDlgAnnotation::deleteAll()
{
    CkGraphOverlay* overlay = activeOverlay(true);
    if (!overlay) {
        PfxRecordFunction("VtAnDeleteAll()");
        updateToolbar();
        return;
    }
    const int count = overlay->GetObjCount(GO_ALL, nullptr, 0);
    bool failed = false;
    for (int i = count - 1; i >= 0 && !failed; --i) {
        CkGraphObj* obj = overlay->GetObjectA(GO_ALL, i, nullptr, -1);
        failed = !obj || !overlay->RemoveObj(obj);
    }
    overlay->SetUserData(0);
    if (count > 0 && !failed)
        PfxRecordFunction("VtAnDeleteAll()");
    updateToolbar();
}

bool CDlgAnnotation::onCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case kShowBox:
        showClicked();
        return true;
    case kKeepTextBox:
        keepTextClicked();
        return true;
    case ID_TOOL_SELECT:
    case ID_TOOL_LINE:
    case ID_TOOL_RECT:
    case ID_TOOL_ROUNDRECT:
    case ID_TOOL_ELLIPSE:
    case ID_TOOL_POLY:
    case ID_TOOL_TEXT:
        toggleTool(id);
        return true;
    case ID_BURN:
        BurnActiveOverlay(m_task, true);
        updateToolbar();
        return true;
    case ID_BAR_CUT:
    case ID_BAR_COPY:
    case ID_BAR_PASTE:
    case ID_BAR_DELETE:
        PfxSendPluginMessage(REQ_VIEW_OP_BROADCAST, 0);
        AnnotEditCommand(m_task, static_cast<int>(kEditCut + (id - ID_BAR_CUT)));
        updateToolbar();
        return true;
    case ID_SELECT_ALL:
        selectAll();
        return true;
    case ID_DELETE_ALL:
        deleteAll();
        return true;
    default:
        return CkTaskDlg::onCommand(wParam, lParam);
    }
}

LRESULT CDlgAnnotation::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ACTIVATE) {
        if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) {
            PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(m_hwnd));
            PfxSendPluginMessage(REQ_SET_ACTIVE_SLOT, m_task.GetClientId());
            m_task.setHelpContext(kHelpTool);
        }
        updateToolbar();
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void CDlgAnnotation::OnDestroy()
{
    PfxRecordFunction("VtAnShow(0)");
    if (CkGraphOverlay* overlay = activeOverlay(true))
        overlay->SetToolUnknown();
    ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), kTaskName, kPlacementValue);
    CkTaskDlg::OnDestroy();
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
    PfxSendPluginMessage(REQ_SET_ACTIVE_SLOT, static_cast<LPARAM>(-1));
    CkSetting(m_task.MainWindow(), kTaskName).SetInt("Keep Text", m_keepText ? 1 : 0);
    m_task.dialogGone();
}

void CDlgAnnotation::onCancel()
{
    if (CkGraphOverlay* overlay = activeOverlay(false))
        overlay->Deselect(nullptr);
    CkGraphTool::c_nTool = 0;
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

} // namespace annot
