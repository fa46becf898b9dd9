// The annotation tool window: template 101 with the tool bar (resource
// 102, pictures drawn here) at the place of static 1001 and the two check
// boxes under it.  The window works on the active image's annotation
// overlay; its buttons show the overlay's tool and what can be done.
#include "dialog.h"

#include "commands.h"
#include "layer.h"
#include "menu.h"
#include "task.h"

#include "ksovr50/graphovr.h"
#include "ksovr50/graphpoly.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"
#include "kspfx/dialogitems.h"
#include "vtproto/appmsg.h"
#include "vtutil/placement.h"

#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace annot {
namespace {

// Builds the tool window from an in-memory template, turns clicks on its bar and check boxes into
// calls on the active overlay, and derives the button states back from that overlay. onCommand is
// the entry for clicks; its handlers look the overlay up afresh through activeOverlay, since the
// active image can change between two commands, and commands that alter objects or the tool end in
// updateToolbar. The show state and the tool bar id, learnt from an overlay, are shared by the
// handlers. onInitDialog reads the keep-text flag and window placement from the settings;
// OnDestroy writes them back.
constexpr const char* kPlacementValue = "WindowPos";

// The static lacks WS_VISIBLE because only its rectangle is used: onInitDialog reads it to place
// the bar. Both check boxes share one left edge and width, which layOut relies on when it measures
// only the second.
const VtDlgItem kItems[] = {
    {kToolbarPlace, "STATIC", "", WS_CHILD | SS_LEFT, 0, 4, 4, 72, 40},
    {kShowBox, "BUTTON", "表示", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 120, 80, 10},
    {kKeepTextBox, "BUTTON", "テキストを保持", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 132, 80, 10},
};

// Without WS_VISIBLE in the style, the window appears through show().
const VtDlgTemplate kTemplate = {nullptr, kDialogTemplate, "注釈", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 90, 146,
    kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The pictures of tool bar 102, 16 x 15 pixels each: '.' the button's
// face, '#' black, 'w' white, 'g' grey, 'r' red, 'y' yellow.
constexpr int kGlyphWidth = 16, kGlyphHeight = 15;
// One row pointer per line of a picture, stored without gaps, so onInitDialog can hand over the
// table as one flat list. Row 2 of picture 3 is entry 3 * 15 + 2 = 47.
constexpr const char* kGlyphs[][kGlyphHeight] = {
#include "toolbar_glyphs.inc"
};
// Follows the included file. kBarTexts uses picture numbers up to 13, so the file must hold at
// least 14 pictures.
constexpr int kGlyphCount = static_cast<int>(sizeof kGlyphs / sizeof kGlyphs[0]);

// Tool bar 102: the buttons in their order (0 a separator), the picture
// each shows and its text: the status text of the string table, then the
// tip.
struct BarText {
    UINT id;
    // Index into kGlyphs, -1 for a separator.
    int glyph;
    const char* text; // "status\ntip"
};
// The order here is the order on the bar, and updateToolbar walks the same table. A new button
// also needs a case in onCommand, and a drawing tool one in toolClass.
constexpr BarText kBarTexts[] = {
    {ID_TOOL_SELECT, 0, "注釈を選択、移動、サイズ変更します\n選択"},
    {ID_TOOL_LINE, 1, "直線を描きます\n直線"},
    {ID_TOOL_RECT, 2, "四角形を描きます\n四角形"},
    {ID_TOOL_ROUNDRECT, 3, "角丸四角形を描きます\n角丸四角形"},
    {ID_TOOL_ELLIPSE, 4, "楕円を描きます\n楕円"},
    {ID_TOOL_POLY, 5, "折れ線または多角形を描きます\n折れ線"},
    {ID_TOOL_TEXT, 6, "テキストボックスを作成します\nテキスト"},
    {ID_BURN, 7, "すべての注釈を画像データに焼き付けます\n画像に焼き付け"},
    {0, -1, nullptr},
    {ID_BAR_CUT, 8, "選択した注釈を切り取ります\n切り取り"},
    {ID_BAR_COPY, 9, "選択した注釈をコピーします\nコピー"},
    {ID_BAR_PASTE, 10, "注釈を貼り付けます\n貼り付け"},
    {ID_BAR_DELETE, 11, "選択した注釈を削除します\n削除"},
    {ID_SELECT_ALL, 12, "すべての注釈を選択します\nすべて選択"},
    {ID_DELETE_ALL, 13, "すべての注釈を削除します\nすべて削除"},
};

// The buttons of the bar, each with the tip of its text.
std::vector<pfx::BarButton> barButtons()
{
    std::vector<pfx::BarButton> buttons;
    for (const BarText& t : kBarTexts) {
        // The tip is what follows the line break: "直線を描きます\n直線" gives "直線". It points into the
        // literal, so nothing has to be freed. A text without a break would be its own tip, and a
        // separator gets null.
        const char* tip = t.text ? std::strchr(t.text, '\n') : nullptr;
        buttons.push_back(pfx::BarButton {t.id, t.glyph, tip ? tip + 1 : t.text});
    }
    return buttons;
}

COLORREF glyphColour(char c, bool enabled)
{
    // A disabled picture keeps two tones: white and yellow turn into the highlight colour, every
    // other character into the grey text colour. The system colours are read at each call, so they
    // follow the user's scheme.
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
    // Null means that the command is no creating tool. ID_TOOL_SELECT gets null too, so callers
    // must deal with selection before they use the class.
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
    // Comes before layOut, which sets a new size but keeps the position: the restored place
    // survives, while the size follows the controls.
    RestoreWindowPlacementShowCmd(m_hwnd, m_task.MainWindow(), kTaskName, kPlacementValue, SW_HIDE);
    const RECT place = pfx::ItemClientRect(m_hwnd, kToolbarPlace);
    pfx::BarGlyphs glyphs;
    glyphs.width = kGlyphWidth;
    glyphs.height = kGlyphHeight;
    glyphs.rows = &kGlyphs[0][0];
    glyphs.count = kGlyphCount;
    glyphs.colour = glyphColour;
    const std::vector<pfx::BarButton> buttons = barButtons();
    m_toolbar.Create(
        m_hwnd, kToolbarResource, place.left, place.top, buttons.data(), static_cast<int>(buttons.size()), glyphs);
    // Needs the bar made just above; without its window layOut returns at once and the template's
    // layout stays.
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
    // Asks for five rows and allows more if the buttons don't divide evenly. The bar's new bounds
    // come back in screen coordinates, hence the mapping into the client area that follows.
    SendMessage(bar, pfx::kTbSetRows, MAKEWPARAM(5, TRUE), reinterpret_cast<LPARAM>(&barRect));
    MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&barRect), 2);
    HWND show = item(kShowBox), keep = item(kKeepTextBox);
    const RECT showRect = pfx::ItemClientRect(m_hwnd, kShowBox), keepRect = pfx::ItemClientRect(m_hwnd, kKeepTextBox);
    // Only with room under the bar: the check boxes move up under it, the
    // window shrinks around the controls and the bar is centred.
    if (showRect.top < barRect.bottom)
        return;
    const int showHeight = showRect.bottom - showRect.top, keepHeight = keepRect.bottom - keepRect.top;
    // Gaps of 4 pixels: with the bar ending at 130 and a first box 16 high, the boxes start at 134
    // and 154.
    const int showTop = barRect.bottom + 4, keepTop = showTop + showHeight + 4;
    SetWindowPos(show, nullptr, showRect.left, showTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(keep, nullptr, keepRect.left, keepTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer {}, client {};
    GetWindowRect(m_hwnd, &outer);
    GetClientRect(m_hwnd, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height. An
    // outer width of 200 with a client width of 194 gives a frame of 6; content 120 wide then
    // makes a window of 120 + 6 + 2 = 128.
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    const int contentWidth = std::max(barRect.right, keepRect.right);
    SetWindowPos(m_hwnd, nullptr, 0, 0, contentWidth + frameWidth + 2, keepTop + keepHeight + frameHeight + 2,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read again because the resize changed it; centring with the old width would put the bar off
    // the middle. A client width of 122 and a bar of 100 give a left edge of 11.
    GetClientRect(m_hwnd, &client);
    const int barWidth = barRect.right - barRect.left;
    SetWindowPos(m_toolbar.hwnd(), nullptr, (client.right - barWidth) / 2, barRect.top, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CkGraphOverlay* CDlgAnnotation::activeOverlay(bool create)
{
    // With `create` false the lookup asks for no new overlay, which suits refreshing and closing;
    // commands that act on the image pass true. The result can be null either way, so callers
    // check it.
    CkGraphOverlay* overlay = FindActiveOverlay(m_task, create);
    learnToolbarId(overlay);
    return overlay;
}

void CDlgAnnotation::learnToolbarId(CkGraphOverlay* overlay)
{
    // 0 stands for not yet known. Once an id is learnt it stays, and later overlays are not asked.
    if (overlay && m_toolbarId == 0)
        m_toolbarId = overlay->GetToolbarID();
}

void CDlgAnnotation::updateToolbar()
{
    HWND bar = m_toolbar.hwnd();
    // setShowState can get here while there is no window or bar.
    if (!m_hwnd || !bar)
        return;
    // With annotations hidden the overlay isn't looked up at all, and every button ends up
    // disabled.
    CkGraphOverlay* overlay = m_showState ? activeOverlay(false) : nullptr;
    const bool objects = overlay && overlay->GetObjCount(GO_ALL, nullptr, 0) > 0;
    for (const BarText& e : kBarTexts) {
        if (e.id == 0)
            continue;
        bool checked = false;
        // The checks go by the bar's id, not by the overlay, so the current tool stays marked when
        // the active image has no overlay. Until an id is known no button is checked.
        if (m_toolbarId != 0) {
            if (e.id == ID_TOOL_SELECT)
                checked = CkGraphOverlay::IsToolSelected_Selection(m_toolbarId) != FALSE;
            else if (const CRuntimeClass* cls = toolClass(e.id))
                checked = CkGraphOverlay::IsToolSelected(m_toolbarId, cls, 0) != FALSE;
        }
        // The drawing tools and selection depend on the show state alone; the cases below only
        // narrow it. On an empty overlay the tools stay enabled while burn, select all and delete
        // all are grey. Paste asks for no overlay, as the first annotation may come from the
        // clipboard.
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
        SendMessage(bar, pfx::kTbCheckButton, e.id, MAKELONG(checked ? 1 : 0, 0));
        SendMessage(bar, pfx::kTbEnableButton, e.id, MAKELONG(enabled ? 1 : 0, 0));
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
    // After a click the box already shows the new state; only a change from elsewhere has to be
    // carried over to it.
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
    // Has to precede the tool queries below, because this lookup is also what fills in m_toolbarId
    // on first use.
    CkGraphOverlay* overlay = activeOverlay(true);
    if (!overlay)
        return;
    const CRuntimeClass* cls = toolClass(command);
    const bool active = command == ID_TOOL_SELECT ? CkGraphOverlay::IsToolSelected_Selection(m_toolbarId) != FALSE
                                                  : CkGraphOverlay::IsToolSelected(m_toolbarId, cls, 0) != FALSE;
    // A click on the active tool's button switches it off, so the same button starts and ends a
    // tool.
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
    // Without an overlay only the flag changes; OnDestroy still saves it.
    if (!overlay)
        return;
    auto* text = static_cast<CkGraphObjText*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), 0));
    if (!text)
        return;
    CkSetting settings(m_task.MainWindow(), kTaskName);
    if (m_keepText) {
        std::string last = settings.GetString("LastText", "");
        // Cuts to at most 511 bytes without splitting a character: a long text of 3-byte
        // characters keeps 170 of them, 510 bytes. A shorter text stays as it is, since the result
        // never exceeds the size.
        last.resize(WholeCharacterBytes(last.data(), last.size(), 511));
        text->SetText(last.c_str(), TRUE);
        text->ModifyStyle(0, GOS_KEEPEMPTY);
    } else {
        // Saves the current default text when the box is cleared, so that checking it again brings
        // the text back.
        settings.SetString("LastText", text->GetText().c_str());
        text->ModifyStyle(GOS_KEEPEMPTY, 0);
    }
}

void CDlgAnnotation::selectAll()
{
    CkGraphOverlay* overlay = activeOverlay(true);
    const int count = overlay ? overlay->GetObjCount(GO_ALL, nullptr, 0) : 0;
    if (count > 0) {
        // Recording is off during the loop so that the single selections don't enter the macro;
        // one VtAnActivateAll() stands for them. The earlier state is put back rather than simply
        // switched on, as recording may not have been running.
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
    // Runs from the last index down, so a removal doesn't shift the objects still to come: with
    // three objects it takes 2, 1, 0. The first failure ends the loop; what was removed by then
    // stays removed and no macro line is written.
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
        // Relies on both sets of ids running without gaps in the order cut, copy, paste, delete: a
        // button two after ID_BAR_CUT becomes kEditCut + 2.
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
        if (TakeFrontWhenActivated(wParam, m_task.GetClientId()))
            m_task.setHelpContext(kHelpTool);
        // Runs on activation and deactivation alike, since the active image, its selection or the
        // clipboard may have changed in the meantime.
        updateToolbar();
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

void CDlgAnnotation::OnDestroy()
{
    PfxRecordFunction("VtAnShow(0)");
    // The tool ends; no overlay is made for it: the window also goes when
    // the task does, which must not make a window again.
    if (CkGraphOverlay* overlay = activeOverlay(false))
        overlay->SetToolUnknown();
    else
        CkGraphTool::c_nTool = 0;
    ::SaveWindowPlacement(m_hwnd, m_task.MainWindow(), kTaskName, kPlacementValue);
    // The placement is saved before this call, while the window handle is still at hand.
    CkTaskDlg::OnDestroy();
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, 0);
    PfxSendPluginMessage(REQ_SET_ACTIVE_SLOT, static_cast<LPARAM>(-1));
    CkSetting(m_task.MainWindow(), kTaskName).SetInt("Keep Text", m_keepText ? 1 : 0);
    // Stays last, because the lines above still use the task and the saved flag.
    m_task.dialogGone();
}

void CDlgAnnotation::onCancel()
{
    if (CkGraphOverlay* overlay = activeOverlay(false))
        overlay->Deselect(nullptr);
    // The tool number is a static member, so it is cleared even when there is no overlay.
    CkGraphTool::c_nTool = 0;
    // Destroying the window leads to OnDestroy, which saves the settings. The object is set to
    // delete itself, so no member may be touched after this call.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

} // namespace annot
