// What a dialog-template editor learns about the numeric edit control:
// its description (CustomControlInfoA) and the style dialog in which the
// template's author picks its styles.
#include "ksedit_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Style bits the dialog does not set: kept from the old style.
constexpr DWORD kKeptBits = 0xE7FC0FE0u;

// CustomControlInfoA hands out a pointer to this table, so it must outlive that call, and the
// count given there is a literal 1 that has to change with it.
const KsCtlStyleName kStyleNames[] = {{1, 0, "SS_NORMAL"}};

// The check boxes toggle themselves (BS_AUTOCHECKBOX), so the dialog procedure needs no code for a
// click and reads them on OK. The portion label starts empty and is filled by showPortion.
const VtDlgItem kStyleItems[] = {
    {KSSD_TEXT, "BUTTON", "Text", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 8, 70, 12},
    {KSSD_FLOAT, "BUTTON", "Float", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 22, 70, 12},
    {KSSD_NOOKCANCEL, "BUTTON", "No OK/Cancel", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 36, 70, 12},
    {KSSD_NOSPIN, "BUTTON", "No Spin", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 50, 70, 12},
    {KSSD_RIGHTCAPTION, "BUTTON", "Right Justified", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 8, 64, 70, 12},
    {-1, "STATIC", "Caption:", WS_VISIBLE | SS_LEFT, 0, 8, 82, 34, 10},
    {KSSD_PORTIONLABEL, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 44, 82, 34, 10},
    {KSSD_PORTION, "SCROLLBAR", "", WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 0, 8, 94, 70, 10},
    {KSSD_VISIBLE, "BUTTON", "Visible", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 90, 8, 60, 12},
    {KSSD_DISABLED, "BUTTON", "Disabled", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 90, 22, 60, 12},
    {KSSD_GROUP, "BUTTON", "Group", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 90, 36, 60, 12},
    {KSSD_TABSTOP, "BUTTON", "Tab Stop", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 90, 50, 60, 12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 160, 8, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 160, 26, 50, 14},
};

const VtDlgTemplate kStyleTemplate
    = {nullptr, KSEDIT_STYLE_DIALOG, "KsEdit Styles", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 218,
        112, kStyleItems, static_cast<int>(sizeof kStyleItems / sizeof kStyleItems[0]), "MS Sans Serif", 8};

// Ties a check box to one style bit, for reading the style into the dialog and back out. A bit
// added to kBoxes must also be cleared in kKeptBits, or unchecking its box would leave the old bit
// set.
struct Box {
    int id;
    DWORD bit;
};
const Box kBoxes[] = {{KSSD_TEXT, KSES_TEXT}, {KSSD_FLOAT, KSES_REAL}, {KSSD_NOOKCANCEL, KSES_NOOKCANCEL},
    {KSSD_NOSPIN, KSES_NOSPIN}, {KSSD_RIGHTCAPTION, KSES_RIGHTCAPTION}, {KSSD_VISIBLE, WS_VISIBLE},
    {KSSD_DISABLED, WS_DISABLED}, {KSSD_GROUP, WS_GROUP}, {KSSD_TABSTOP, WS_TABSTOP}};

// Looks the module up by an address inside it, so the template is registered and found under the
// module that holds this code, not the host program's.
HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&kStyleTemplate));
}

void copyText(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text);
}

void showPortion(HWND dialog, int portion)
{
    SetScrollPos(GetDlgItem(dialog, KSSD_PORTION), SB_CTL, portion, TRUE);
    char text[16];
    // Portion 0 shows as 10%, 4 as 50% and 7 as 80%.
    std::snprintf(text, sizeof text, "%d%%", portion * 10 + 10);
    SetDlgItemText(dialog, KSSD_PORTIONLABEL, text);
}

// The page step is 2 and positions stay within 0 to 7, so a page left from 7 gives 5. When
// vtsysScrollTarget returns false, pos is ignored and bar and label stay as they are.
void scroll(HWND dialog, WORD code, int thumb)
{
    int pos = 0;
    if (vtsysScrollTarget(code, GetScrollPos(GetDlgItem(dialog, KSSD_PORTION), SB_CTL), 2, thumb, 0, 7, TRUE, &pos))
        showPortion(dialog, pos);
}

// Example: old 0x50004021 keeps 0x40000020; Visible adds 0x10000000, Float adds 2 and portion 5
// adds 0x5000, giving 0x50005022. Bits that have no box here, such as child and no caption, thus
// survive.
DWORD chosenStyle(HWND dialog, DWORD old)
{
    DWORD style = old & kKeptBits;
    for (const Box& box : kBoxes)
        if (IsDlgButtonChecked(dialog, box.id) == BST_CHECKED)
            style |= box.bit;
    style |= KSES_CAPTION(GetScrollPos(GetDlgItem(dialog, KSSD_PORTION), SB_CTL));
    return style;
}

} // namespace

VT_EXPORT UINT CustomControlInfoA(KsCtlInfo* info)
{
    if (info) {
        *info = KsCtlInfo {};
        copyText(info->className, sizeof info->className, KSEDIT_CLASS);
        copyText(info->description, sizeof info->description, "KSEdit Edit Control");
        info->cx = 80;
        info->cy = 12;
        info->style = 0x50004001u; // child, visible, caption half the width, text field
        info->exStyle = 0;
        copyText(info->text, sizeof info->text, "KSEdit");
        info->styleNameCount = 1;
        info->styleNames = kStyleNames;
        info->sizeToText = KsEditSizeToText;
        info->styleProc = KsEditStyle;
    }
    return 1;
}

VT_EXPORT INT CALLBACK KsEditSizeToText(DWORD, DWORD, HFONT, LPSTR)
{
    return -1;
}

VT_EXPORT BOOL CALLBACK KsEditStyle(HWND parent, KsCtlStyle* style)
{
    if (!style)
        return FALSE;
    static std::once_flag once;
    // The template must be registered before DialogBoxParam looks it up by id; later calls reuse
    // that registration.
    std::call_once(once, [] { vtsysRegisterDialogTemplate(ownModule(), &kStyleTemplate); });
    const INT_PTR result = DialogBoxParam(
        ownModule(), MAKEINTRESOURCE(KSEDIT_STYLE_DIALOG), parent, KsEditStyleDlgProc, reinterpret_cast<LPARAM>(style));
    // OK ends the dialog with 1 and Cancel with 0. A dialog that could not be created gives 0 or
    // -1, so it too counts as no change.
    return result == 1 ? TRUE : FALSE;
}

VT_EXPORT INT_PTR CALLBACK KsEditStyleDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // Kept for OK, which writes the new style through this pointer. The record must live as
        // long as the dialog, which holds because KsEditStyle waits for it to close.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        const auto* record = reinterpret_cast<const KsCtlStyle*>(lParam);
        const DWORD style = record ? record->style : 0;
        for (const Box& box : kBoxes)
            CheckDlgButton(dialog, box.id, (style & box.bit) ? BST_CHECKED : BST_UNCHECKED);
        // The range has to be set first, since SetScrollPos confines the position to it.
        SetScrollRange(GetDlgItem(dialog, KSSD_PORTION), SB_CTL, 0, 7, FALSE);
        showPortion(dialog, static_cast<int>((style & KSES_CAPTIONMASK) >> 12));
        return TRUE;
    }
    case WM_HSCROLL:
        scroll(dialog, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (auto* record = reinterpret_cast<KsCtlStyle*>(GetWindowLongPtr(dialog, DWLP_USER)))
                record->style = chosenStyle(dialog, record->style);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
