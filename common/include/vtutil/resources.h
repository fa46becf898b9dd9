// A library's texts and dialog templates, registered under the library's
// own module when it loads: one static instance a source file names the
// file's string table or templates.
//
//     const vtutil::StringTable g_strings(kStrings);
//     const vtutil::DialogTemplates g_templates {&kTemplate, &kOtherTemplate};
#ifndef VTUTIL_RESOURCES_H
#define VTUTIL_RESOURCES_H

#include "vtsys/wintypes.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace vtutil {

// A file's texts, added to the library's string table.
struct StringTable {
    template<size_t N> explicit StringTable(const VtStringEntry (&entries)[N])
    {
        vtsysRegisterStringTable(entries, entries, N);
    }
};

// The text of string `id` of `module`'s table (at most 1023 bytes of it),
// empty when the table has none.
inline std::string LoadText(HINSTANCE module, UINT id)
{
    char buffer[1024];
    const int n = LoadString(module, id, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Two runs of a dialog template's items as one array, in order: a template
// built of parts that several dialogs share.
template<size_t A, size_t B>
constexpr std::array<VtDlgItem, A + B> JoinItems(const std::array<VtDlgItem, A>& a, const std::array<VtDlgItem, B>& b)
{
    std::array<VtDlgItem, A + B> out {};
    for (size_t i = 0; i < A; ++i)
        out[i] = a[i];
    for (size_t i = 0; i < B; ++i)
        out[A + i] = b[i];
    return out;
}

// How many items a dialog template's item array holds, as the template
// counts them.
template<size_t N> constexpr int ItemCount(const VtDlgItem (&)[N])
{
    return static_cast<int>(N);
}

// The styles of the items every dialog template has alike (a file's
// templates take them with `using namespace vtutil::styles;`).
namespace styles {
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kModeless = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefault = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kFrame = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
} // namespace styles

// A file's dialog templates, registered under the library's module.
struct DialogTemplates {
    explicit DialogTemplates(std::initializer_list<const VtDlgTemplate*> templates)
    {
        for (const VtDlgTemplate* t : templates)
            vtsysRegisterDialogTemplate(vtsysModuleFromAddress(t), t);
    }
    template<size_t N> explicit DialogTemplates(const VtDlgTemplate (&templates)[N])
    {
        for (const VtDlgTemplate& t : templates)
            vtsysRegisterDialogTemplate(vtsysModuleFromAddress(&t), &t);
    }
};

} // namespace vtutil

#endif // VTUTIL_RESOURCES_H
