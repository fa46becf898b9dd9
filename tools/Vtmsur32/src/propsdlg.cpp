// The display properties dialogs: the features' label font and line
// width, and the distance features' font, colour, width, digits and name.
//
// Both are modal and hand what the user set to their owner's apply
// function at Apply and at OK, without closing at Apply.  A bad number
// never closes a dialog: the field gets its last good value back and a
// warning names the limits.  Without an apply function the dialog has
// nothing to apply to: its Apply button stays disabled, and OK only hands
// the values back to the caller.
//
// Bold, italic and underline are the three buttons of the kit's button bar
// (the window layer has no tool bar control), placed where the hidden
// "Toolbar Pos" marker is.
#include "measwindow.h"

#include "kspfx/dialogowner.h"
#include "kspfx/buttonbar.h"
#include "ksovr50/ownerdraw.h"
#include "vtutil/files.h"
#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace vtmsur {

namespace {

constexpr int kDisplayDialog = 184;
constexpr int kDistanceDialog = 182;

// Both templates give their common controls the same ids, so Init, Command and apply can serve
// either dialog. The name, swatch, colour, digits and two display boxes exist in the distance
// template alone.
enum : int {
    kIdName = 2060,
    kIdShowName = 2062,
    kIdShowUnit = 2063,
    kIdDigits = 2064,
    kIdWidth = 2069,
    kIdFace = 2100,
    kIdSize = 2101,
    kIdBarPos = 2102,
    kIdColour = 2103,
    kIdSwatch = 2104,
    kIdApply = 2105,
    kIdBold = 2106,
    kIdItalic = 2107,
    kIdUnderline = 2108,
};
constexpr UINT kBarId = 0xE800;

constexpr UINT kTextDistanceCaption = 16001;
// Both formats take the lowest value first and the highest second, the order in which formatted
// passes them.
constexpr UINT kTextOutOfRange = 16018;
constexpr UINT kTextNotANumber = 16116;
constexpr UINT kTipSwatch = 16100;
constexpr UINT kTipFace = 16101;
constexpr UINT kTipSize = 16102;
constexpr UINT kTipName = 16103;
constexpr UINT kTipColour = 16104;
constexpr UINT kTipOk = 16105;
constexpr UINT kTipCancel = 16106;
constexpr UINT kTipApply = 16107;
constexpr UINT kTipShowName = 16108;
constexpr UINT kTipShowUnit = 16109;
constexpr UINT kTipDigits = 16110;
constexpr UINT kTipBold = 16111;
constexpr UINT kTipItalic = 16112;
constexpr UINT kTipUnderline = 16113;
constexpr UINT kTipWidth = 16115;

const VtStringEntry kStrings[] = {
    {kTextDistanceCaption, "距離データ"},
    {kTextOutOfRange, "%d から %d までの値を入力して下さい"},
    {kTextNotANumber, "%d ～ %d までの値を数字(0-9)で指定して下さい"},
    {kTipSwatch, "線と文字の色"},
    {kTipFace, "文字のフォント"},
    {kTipSize, "文字の大きさ"},
    {kTipName, "図形の名前"},
    {kTipColour, "色を選択します"},
    {kTipOk, "設定を適用して閉じます"},
    {kTipCancel, "設定を適用せずに閉じます"},
    {kTipApply, "設定を適用します"},
    {kTipShowName, "図形の名前を表示します"},
    {kTipShowUnit, "値の単位を表示します"},
    {kTipDigits, "値の有効桁数"},
    {kTipBold, "太字"},
    {kTipItalic, "斜体"},
    {kTipUnderline, "下線"},
    {kTipWidth, "線の幅"},
};

const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;

// The face list is owner-drawn, so the dialog receives its drawing messages and Proc has to pass
// them on. A face can only be picked from the list, while the size box also accepts typing;
// commitSizeText exists for that.
constexpr DWORD kFaceStyle
    = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS;
constexpr DWORD kSizeStyle = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

const VtDlgItem kDisplayItems[] = {
    {-1, "STATIC", "フォント", kLabel, 0, 7, 7, 60, 9},
    {kIdFace, "COMBOBOX", "", kFaceStyle, 0, 7, 18, 110, 100},
    {kIdSize, "COMBOBOX", "", kSizeStyle, 0, 121, 18, 36, 100},
    {kIdBarPos, "STATIC", "Toolbar Pos", SS_LEFT, 0, 161, 17, 48, 14},
    {-1, "STATIC", "線幅", kLabel, 0, 7, 40, 30, 9},
    {kIdWidth, "EDIT", "", kEdit, 0, 40, 38, 24, 12},
    {IDOK, "BUTTON", "OK", kDefault, 0, 48, 60, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 102, 60, 50, 14},
    {kIdApply, "BUTTON", "適用", kButton, 0, 156, 60, 50, 14},
};
const VtDlgTemplate kDisplayTemplate = {nullptr, kDisplayDialog, "図形のプロパティを編集", kModal, 0, 0, 214, 81,
    kDisplayItems, vtutil::ItemCount(kDisplayItems), "MS UI Gothic", 9};

const VtDlgItem kDistanceItems[] = {
    {-1, "STATIC", "名前", kLabel, 0, 7, 9, 30, 9},
    {kIdName, "EDIT", "", kEdit, 0, 40, 7, 117, 12},
    {kIdSwatch, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 26, 28, 14},
    {kIdColour, "BUTTON", "色...", kButton, 0, 40, 26, 40, 14},
    {-1, "STATIC", "フォント", kLabel, 0, 7, 46, 60, 9},
    {kIdFace, "COMBOBOX", "", kFaceStyle, 0, 7, 57, 110, 100},
    {kIdSize, "COMBOBOX", "", kSizeStyle, 0, 121, 57, 36, 100},
    {kIdBarPos, "STATIC", "Toolbar Pos", SS_LEFT, 0, 161, 56, 48, 14},
    {-1, "STATIC", "有効桁数", kLabel, 0, 7, 80, 40, 9},
    {kIdDigits, "EDIT", "", kEdit, 0, 50, 78, 24, 12},
    {-1, "STATIC", "線幅", kLabel, 0, 90, 80, 30, 9},
    {kIdWidth, "EDIT", "", kEdit, 0, 121, 78, 24, 12},
    {kIdShowName, "BUTTON", "表示名", kCheck, 0, 7, 98, 60, 10},
    {kIdShowUnit, "BUTTON", "表示単位", kCheck, 0, 90, 98, 60, 10},
    {IDOK, "BUTTON", "OK", kDefault, 0, 48, 116, 50, 14},
    {IDCANCEL, "BUTTON", "キャンセル", kButton, 0, 102, 116, 50, 14},
    {kIdApply, "BUTTON", "適用", kButton, 0, 156, 116, 50, 14},
};
const VtDlgTemplate kDistanceTemplate = {nullptr, kDistanceDialog, "距離測定図形のプロパティを編集", kModal, 0, 0, 214,
    137, kDistanceItems, vtutil::ItemCount(kDistanceItems), "MS UI Gothic", 9};

const vtutil::DialogTemplates g_templates {&kDisplayTemplate, &kDistanceTemplate};

// Each value is used directly as lfHeight and stored as the item data of its entry. Other heights
// can be typed into the box.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The bar's pictures: a bold B, a slanted I and an underlined U.
const char* const kGlyphRows[] = {
    // bold
    "................",
    "................",
    "...#######......",
    "....##...##.....",
    "....##...##.....",
    "....##...##.....",
    "....######......",
    "....##...##.....",
    "....##....##....",
    "....##....##....",
    "....##...##.....",
    "...#######......",
    "................",
    "................",
    "................",
    // italic
    "................",
    "................",
    ".......####.....",
    "........##......",
    "........##......",
    ".......##.......",
    ".......##.......",
    "......##........",
    "......##........",
    ".....##.........",
    ".....##.........",
    "....####........",
    "................",
    "................",
    "................",
    // underline
    "................",
    "................",
    "....###..###....",
    ".....#....#.....",
    ".....#....#.....",
    ".....#....#.....",
    ".....#....#.....",
    ".....#....#.....",
    ".....#....#.....",
    "......####......",
    "................",
    "....########....",
    "................",
    "................",
    "................",
};

// The character of the picture is ignored, so a glyph has one colour and shows only whether its
// button is enabled.
COLORREF glyphColour(char, bool enabled)
{
    return enabled ? RGB(0, 0, 0) : RGB(128, 128, 128);
}

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(&kDisplayTemplate);
}

std::string text(UINT id)
{
    return vtutil::LoadText(ownModule(), id);
}

// The text behind the id must hold exactly two %d conversions, since two int values are passed.
std::string formatted(UINT id, int low, int high)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, text(id).c_str(), low, high);
    return buffer;
}

// Text beyond 255 bytes is cut; a missing control or an empty field gives an empty string.
std::string itemText(HWND dialog, int id)
{
    char buffer[256] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// What both dialogs edit: the distance features' properties, of which the
// display dialog shows the font and the line width.
using Working = DistanceProperties;

// Runs either dialog on a working copy. Font and colour choices go into m_work at once, while the
// edit fields and check boxes are read only by apply, which checks the numbers, offers the result
// to Hand and then keeps it. The derived classes supply nothing but Hand. hasOwner must be false
// when there is no apply function, so that Hand is not called.
class PropertiesDialog {
public:
    PropertiesDialog(bool distance, const Working& working, bool hasOwner)
        : m_distance(distance)
        , m_work(working)
        , m_hasOwner(hasOwner)
    {
    }
    virtual ~PropertiesDialog() = default;
    PropertiesDialog(const PropertiesDialog&) = delete;
    PropertiesDialog& operator=(const PropertiesDialog&) = delete;

    // Returns when the modal dialog has ended. The object travels as the dialog's parameter and
    // must live until then. The answer can also be -1 when the dialog could not be made, which the
    // two public functions turn into IDCANCEL.
    INT_PTR Run(HWND owner)
    {
        const VtDlgTemplate* t = m_distance ? &kDistanceTemplate : &kDisplayTemplate;
        return DialogBoxIndirectParam(ownModule(), t, owner, &PropertiesDialog::Proc, reinterpret_cast<LPARAM>(this));
    }
    // Still holds font and colour choices after a cancel, so callers should read it only after
    // IDOK.
    const Working& Result() const { return m_work; }

protected:
    // The owner takes the values; false when it refuses them.
    virtual bool Hand(const Working& working) = 0;

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Messages that come before the object is linked to the dialog are left to the default
        // handling.
        auto* self = pfx::dialogOwner<PropertiesDialog>(dialog, message, lParam);
        if (!self)
            return FALSE;
        switch (message) {
        case WM_INITDIALOG:
            self->m_hwnd = dialog;
            self->Init();
            return TRUE;
        // Owner-drawn controls send these messages to their parent. They are reflected to the
        // control classes, and the answer is returned as it comes.
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            return KsOvrReflectOwnerDraw(dialog, message, wParam, lParam);
        case WM_COMMAND:
            return self->Command(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        case WM_DESTROY:
            if (self->m_tips)
                DestroyWindow(self->m_tips);
            self->m_tips = nullptr;
            return FALSE;
        default:
            return FALSE;
        }
    }

    HWND item(int id) const { return GetDlgItem(m_hwnd, id); }

    // Filling the fields sends the same notifications as typing, so m_initialising is set
    // throughout to stop changed from enabling Apply. The bar is made first because
    // showStyleButtons sends it messages.
    void Init()
    {
        m_initialising = true;
        placeBar();
        m_faces.SubclassDlgItem(kIdFace, m_hwnd);
        m_sizes.SubclassDlgItem(kIdSize, m_hwnd);
        // A negative answer means the font's face is not in the list. The first face is then
        // shown, but m_work keeps its own font until the user picks one.
        if (m_faces.SetSelFont(m_work.font) < 0 && m_faces.GetCount() > 0)
            m_faces.SetCurSel(0);
        // An item number of -1 means the selection field of the combo box, not an entry of the
        // list.
        m_sizes.SetItemHeight(-1, static_cast<UINT>(GetSystemMetrics(SM_CYHSCROLL)));
        // The size list has no sort style, so an index remembered here stays right while further
        // sizes are added. A height outside the list, such as 13, leaves nothing selected and is
        // written into the box as text.
        int selected = -1;
        for (int size : kSizes) {
            const int index = m_sizes.AddString(std::to_string(size).c_str());
            if (index < 0)
                continue;
            m_sizes.SetItemData(index, static_cast<DWORD_PTR>(size));
            if (size == m_work.font.lfHeight)
                selected = index;
        }
        if (selected >= 0)
            m_sizes.SetCurSel(selected);
        else
            showHeightText();
        // Reduces the weight to the two values the bold button switches between: 600 becomes 700,
        // 300 becomes 400.
        m_work.font.lfWeight = m_work.font.lfWeight > 400 ? 700 : 400;
        showStyleButtons();

        // A negative width would turn into a huge number in the cast to UINT, so it is shown as 0.
        // Two characters are enough because the upper limit in apply is 99.
        SetDlgItemInt(m_hwnd, kIdWidth, static_cast<UINT>(std::max(m_work.lineWidth, 0)), FALSE);
        SendMessage(item(kIdWidth), EM_LIMITTEXT, 2, 0);
        if (m_distance) {
            m_swatch.SubclassDlgItem(kIdSwatch, m_hwnd);
            m_swatch.m_rgbFill = m_work.colour;
            m_swatch.m_nPenWidth = 0;
            // The name can be edited only when the properties belong to a single feature.
            // Otherwise the field is blank and disabled, and apply leaves the name alone.
            SetDlgItemText(m_hwnd, kIdName, m_work.single ? m_work.name.c_str() : "");
            EnableWindow(item(kIdName), m_work.single ? TRUE : FALSE);
            CheckDlgButton(m_hwnd, kIdShowName, m_work.showName ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(m_hwnd, kIdShowUnit, m_work.showUnit ? BST_CHECKED : BST_UNCHECKED);
            SetDlgItemInt(m_hwnd, kIdDigits, static_cast<UINT>(std::max(m_work.digits, 0)), FALSE);
            SendMessage(item(kIdDigits), EM_LIMITTEXT, 2, 0);
        }
        // Comes after the fields are filled; from here on changed is what enables the button.
        EnableWindow(item(kIdApply), FALSE);
        addTips();
        m_initialising = false;
    }

    void placeBar()
    {
        // The strings are kept in a local array because the button entries point into them while
        // the bar is created.
        const std::string tips[] = {text(kTipBold), text(kTipItalic), text(kTipUnderline)};
        // The second value of each entry is the picture's number in kGlyphRows, so the order there
        // must stay bold, italic, underline.
        const pfx::BarButton buttons[]
            = {{kIdBold, 0, tips[0].c_str()}, {kIdItalic, 1, tips[1].c_str()}, {kIdUnderline, 2, tips[2].c_str()}};
        pfx::BarGlyphs glyphs;
        glyphs.rows = kGlyphRows;
        glyphs.count = 3;
        glyphs.colour = &glyphColour;
        // The marker's rectangle is in screen coordinates and has to be converted for a child of
        // the dialog. Without the marker the bar goes to the top left corner.
        POINT at {0, 0};
        if (HWND marker = item(kIdBarPos)) {
            RECT r {};
            GetWindowRect(marker, &r);
            at = {r.left, r.top};
            ScreenToClient(m_hwnd, &at);
        }
        m_bar.Create(m_hwnd, kBarId, at.x, at.y, buttons, 3, glyphs);
    }

    void addTips()
    {
        m_tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
            0, 0, m_hwnd, nullptr, ownModule(), nullptr);
        if (!m_tips)
            return;
        struct Tip {
            int id;
            UINT text;
        };
        static const Tip kCommon[] = {{kIdFace, kTipFace}, {kIdSize, kTipSize}, {IDOK, kTipOk}, {IDCANCEL, kTipCancel},
            {kIdApply, kTipApply}, {kIdWidth, kTipWidth}};
        static const Tip kDistanceOnly[] = {{kIdSwatch, kTipSwatch}, {kIdName, kTipName}, {kIdColour, kTipColour},
            {kIdShowName, kTipShowName}, {kIdShowUnit, kTipShowUnit}, {kIdDigits, kTipDigits}};
        const auto add = [&](const Tip& tip) {
            HWND control = item(tip.id);
            // A control the template does not have simply gets no tip.
            if (!control)
                return;
            // A local string is enough, since the tooltip control keeps its own copy of the text.
            // It is not const because lpszText points to writable characters.
            std::string words = text(tip.text);
            TOOLINFO info {};
            // The size of the older structure is accepted by both the older and the newer versions
            // of the common controls.
            info.cbSize = TTTOOLINFOA_V1_SIZE;
            // The tool is identified by its window handle, and the tooltip subclasses the control
            // to see the mouse, so the dialog need not relay any mouse messages.
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = m_hwnd;
            info.uId = reinterpret_cast<UINT_PTR>(control);
            info.lpszText = words.data();
            SendMessage(m_tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
        };
        for (const Tip& tip : kCommon)
            add(tip);
        if (m_distance)
            for (const Tip& tip : kDistanceOnly)
                add(tip);
        SendMessage(m_tips, TTM_ACTIVATE, TRUE, 0);
    }

    void showHeightText() { SetDlgItemText(m_hwnd, kIdSize, std::to_string(m_work.font.lfHeight).c_str()); }

    // Sets the three buttons from m_work, which holds the true state; called after each toggle so
    // that the bar follows the font. If the bar could not be created there is nothing to update.
    void showStyleButtons()
    {
        if (!m_bar.hwnd())
            return;
        SendMessage(m_bar.hwnd(), pfx::kTbCheckButton, kIdBold, MAKELONG(m_work.font.lfWeight > 400 ? TRUE : FALSE, 0));
        SendMessage(m_bar.hwnd(), pfx::kTbCheckButton, kIdItalic, MAKELONG(m_work.font.lfItalic ? TRUE : FALSE, 0));
        SendMessage(
            m_bar.hwnd(), pfx::kTbCheckButton, kIdUnderline, MAKELONG(m_work.font.lfUnderline ? TRUE : FALSE, 0));
    }

    // Only the first change made by the user has an effect. The flag is not cleared by apply, so
    // the Apply button stays enabled from then on. Without an owner it remains disabled.
    void changed()
    {
        if (m_initialising || m_changed)
            return;
        m_changed = true;
        EnableWindow(item(kIdApply), m_hasOwner ? TRUE : FALSE);
    }

    // What is typed into the size box: a positive number is the height,
    // anything else gets the height back.
    void commitSizeText()
    {
        // When the text still equals the selected entry, the height was already taken at the
        // selection and nothing needs checking. If 12 is selected and the user types 13, the texts
        // differ and 13 is read as a number; "abc" or "0" brings the current height back.
        if (m_sizes.GetCurSel() >= 0) {
            CString selectedText;
            m_sizes.GetLBText(m_sizes.GetCurSel(), selectedText);
            if (itemText(m_hwnd, kIdSize) == selectedText)
                return;
        }
        const std::string typed = itemText(m_hwnd, kIdSize);
        LONG value = 0;
        if (ValidateAtol(typed.c_str(), &value) && value > 0) {
            if (value != m_work.font.lfHeight) {
                m_work.font.lfHeight = value;
                changed();
            }
            return;
        }
        showHeightText();
    }

    // The flag is set before EndDialog because hiding the dialog can send more notifications, such
    // as the size box losing the focus, and Command must ignore them by then.
    void end(INT_PTR answer)
    {
        m_ended = true;
        EndDialog(m_hwnd, answer);
    }

    // The answer tells whether the command was handled here. Notifications of known controls that
    // need no action count as handled too.
    bool Command(int id, int code)
    {
        // Once ended, the dialog takes nothing more (its answer stays).
        if (m_ended)
            return true;
        switch (id) {
        case kIdFace:
            if (code == CBN_SELCHANGE) {
                LOGFONT chosen {};
                // Only the members that belong to the face are copied, so the height, weight,
                // italic and underline already chosen stay. The name is ended explicitly to fit
                // the array.
                if (m_faces.GetSelFont(chosen) >= 0) {
                    m_work.font.lfCharSet = chosen.lfCharSet;
                    m_work.font.lfOutPrecision = chosen.lfOutPrecision;
                    m_work.font.lfClipPrecision = chosen.lfClipPrecision;
                    m_work.font.lfQuality = chosen.lfQuality;
                    m_work.font.lfPitchAndFamily = chosen.lfPitchAndFamily;
                    std::memcpy(m_work.font.lfFaceName, chosen.lfFaceName, sizeof m_work.font.lfFaceName);
                    m_work.font.lfFaceName[sizeof m_work.font.lfFaceName - 1] = '\0';
                    changed();
                }
            }
            return true;
        case kIdSize:
            if (code == CBN_SELCHANGE) {
                const int index = m_sizes.GetCurSel();
                // The height comes from the item data rather than from the text. Choosing the
                // present height again is not a change.
                const auto size = index >= 0 ? static_cast<LONG>(m_sizes.GetItemData(index)) : 0;
                if (size > 0 && size != m_work.font.lfHeight) {
                    m_work.font.lfHeight = size;
                    changed();
                }
            } else if (code == CBN_KILLFOCUS) {
                commitSizeText();
            }
            return true;
        case kIdBold:
            // Init has reduced the weight to 400 or 700, so each click moves between exactly these
            // two.
            m_work.font.lfWeight = m_work.font.lfWeight > 400 ? 400 : 700;
            showStyleButtons();
            changed();
            return true;
        case kIdItalic:
            m_work.font.lfItalic = m_work.font.lfItalic ? 0 : 1;
            showStyleButtons();
            changed();
            return true;
        case kIdUnderline:
            m_work.font.lfUnderline = m_work.font.lfUnderline ? 0 : 1;
            showStyleButtons();
            changed();
            return true;
        case kIdColour:
            if (code == BN_CLICKED)
                chooseColour();
            return true;
        case kIdShowName:
        case kIdShowUnit:
            if (code == BN_CLICKED)
                changed();
            return true;
        case kIdName:
        case kIdDigits:
        case kIdWidth:
            if (code == EN_CHANGE)
                changed();
            return true;
        case kIdApply:
            if (code == BN_CLICKED && m_hasOwner)
                apply();
            return true;
        // A bad number or a refusal by the owner leaves the dialog open; it ends only after apply
        // has succeeded.
        case IDOK:
            if (apply())
                end(IDOK);
            return true;
        // Values already handed over by Apply stay with the owner; cancelling does not take them
        // back.
        case IDCANCEL:
            end(IDCANCEL);
            return true;
        default:
            return false;
        }
    }

    void chooseColour()
    {
        // The sixteen custom colours start white each time, so those mixed in one call are not
        // there in the next.
        std::array<COLORREF, 16> custom {};
        custom.fill(RGB(255, 255, 255));
        CHOOSECOLOR choice {};
        choice.lStructSize = sizeof choice;
        choice.hwndOwner = m_hwnd;
        choice.rgbResult = m_work.colour;
        choice.lpCustColors = custom.data();
        // Makes the colour dialog start with the present colour from rgbResult.
        choice.Flags = CC_RGBINIT;
        if (!ChooseColor(&choice))
            return;
        // The swatch shows the new colour at once, but the owner gets it only at Apply or OK.
        m_work.colour = choice.rgbResult;
        m_swatch.m_rgbFill = m_work.colour;
        InvalidateRect(m_swatch.hwnd(), nullptr, TRUE);
        changed();
    }

    // A whole number of the field in low-high, or the warning with the
    // field's last good value written back.
    bool readField(int id, int low, int high, int previous, const std::string& caption, int& value)
    {
        // The number goes into value only when it is valid, so a failure leaves the caller's
        // variable alone. With limits 3 and 20, "25" brings the out-of-range text and "ab" the one
        // asking for digits.
        LONG parsed = 0;
        const std::string typed = itemText(m_hwnd, id);
        const bool number = ValidateAtol(typed.c_str(), &parsed) != FALSE;
        if (number && parsed >= low && parsed <= high) {
            value = static_cast<int>(parsed);
            return true;
        }
        // Writing the old number back sends EN_CHANGE as typing does. The guard and the saved flag
        // keep this from counting as a change made by the user.
        const bool wasChanged = m_changed;
        m_initialising = true;
        SetDlgItemInt(m_hwnd, id, static_cast<UINT>(std::max(previous, 0)), FALSE);
        m_initialising = false;
        m_changed = wasChanged;
        MessageBox(m_hwnd, formatted(number ? kTextOutOfRange : kTextNotANumber, low, high).c_str(), caption.c_str(),
            MB_OK | MB_ICONEXCLAMATION);
        // The focus is set after the message box has closed, so the user can correct the field
        // straight away.
        SetFocus(item(id));
        return false;
    }

    // Gathers the fields into a copy, so that a bad field or a refusal keeps m_work's last
    // accepted numbers. If the digits are good but the width is not, m_work.digits also stays as
    // it was. m_work takes the copy only after the owner has agreed.
    bool apply()
    {
        // Pressing Enter can trigger OK while the size box still has the focus, so the typed
        // height is taken here, before m_work is copied.
        commitSizeText();
        Working next = m_work;
        if (!m_distance) {
            // The display dialog uses its own title for the warnings; the distance dialog takes a
            // separate caption text.
            char caption[256] = {};
            GetWindowText(m_hwnd, caption, sizeof caption);
            if (!readField(kIdWidth, 1, 99, m_work.lineWidth, caption, next.lineWidth))
                return false;
        } else {
            if (next.single)
                next.name = itemText(m_hwnd, kIdName);
            const std::string caption = text(kTextDistanceCaption);
            if (!readField(kIdDigits, 3, 20, m_work.digits, caption, next.digits))
                return false;
            if (!readField(kIdWidth, 1, 99, m_work.lineWidth, caption, next.lineWidth))
                return false;
            next.showName = IsDlgButtonChecked(m_hwnd, kIdShowName) == BST_CHECKED;
            next.showUnit = IsDlgButtonChecked(m_hwnd, kIdShowUnit) == BST_CHECKED;
        }
        // Without an owner the values are simply kept in m_work for the caller to fetch through
        // Result.
        if (m_hasOwner && !Hand(next))
            return false;
        m_work = next;
        return true;
    }

    const bool m_distance;
    Working m_work;
    const bool m_hasOwner;
    HWND m_hwnd = nullptr;
    HWND m_tips = nullptr;
    // While set, changed ignores notifications, because the program itself is writing to the
    // fields.
    bool m_initialising = false;
    bool m_changed = false;
    bool m_ended = false;
    // These wrappers are attached to controls of the open dialog in Init; m_swatch is attached
    // only in the distance dialog.
    CkComboBoxFont m_faces;
    CComboBox m_sizes;
    CkStaticRect m_swatch;
    pfx::ButtonBar m_bar;
};

// Narrows the shared working values down to the font and the line width. The apply function is
// kept by reference, so it must outlive the dialog; the modal call from
// ShowDisplayPropertiesDialog ensures that. An empty function makes hasOwner false, and Hand is
// then not reached.
class DisplayDialog final : public PropertiesDialog {
public:
    DisplayDialog(const Working& working, const std::function<bool(const DisplayProperties&)>& apply)
        : PropertiesDialog(false, working, static_cast<bool>(apply))
        , m_apply(apply)
    {
    }

private:
    bool Hand(const Working& working) override
    {
        DisplayProperties p;
        p.font = working.font;
        p.lineWidth = working.lineWidth;
        return m_apply(p);
    }
    const std::function<bool(const DisplayProperties&)>& m_apply;
};

// Passes the working values on unchanged. Its apply function is also held by reference and has to
// live as long as the dialog.
class DistanceDialog final : public PropertiesDialog {
public:
    DistanceDialog(const Working& working, const std::function<bool(const DistanceProperties&)>& apply)
        : PropertiesDialog(true, working, static_cast<bool>(apply))
        , m_apply(apply)
    {
    }

private:
    bool Hand(const Working& working) override { return m_apply(working); }
    const std::function<bool(const DistanceProperties&)>& m_apply;
};

} // namespace

INT_PTR ShowDisplayPropertiesDialog(
    HWND owner, DisplayProperties& properties, const std::function<bool(const DisplayProperties&)>& apply)
{
    // Only the two members the display dialog edits are filled in; the rest of the working values
    // keep their defaults and are not copied back.
    Working w;
    w.font = properties.font;
    w.lineWidth = properties.lineWidth;
    DisplayDialog dialog(w, apply);
    const INT_PTR answer = dialog.Run(owner);
    // The caller's properties change at OK alone. After Apply followed by Cancel the apply
    // function has received the values, but the properties still hold the old ones.
    if (answer == IDOK) {
        properties.font = dialog.Result().font;
        properties.lineWidth = dialog.Result().lineWidth;
    }
    return answer == IDOK ? IDOK : IDCANCEL;
}

INT_PTR ShowDistancePropertiesDialog(
    HWND owner, DistanceProperties& properties, const std::function<bool(const DistanceProperties&)>& apply)
{
    DistanceDialog dialog(properties, apply);
    const INT_PTR answer = dialog.Run(owner);
    if (answer == IDOK) {
        // The caller's name is saved before the whole structure is overwritten and put back unless
        // the properties belong to a single feature, so one name is not spread over several
        // features.
        const std::string name = properties.name;
        properties = dialog.Result();
        if (!properties.single)
            properties.name = name;
    }
    // Every answer other than IDOK, a failure to open the dialog included, is reported as
    // IDCANCEL.
    return answer == IDOK ? IDOK : IDCANCEL;
}

} // namespace vtmsur
