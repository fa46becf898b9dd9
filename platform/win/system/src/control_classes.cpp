// Registration of the standard control classes and helpers they share.
#include "control_internal.h"

#include "vtsys/wingdi.h"

#include <cstring>
#include <mutex>
#include <strings.h>

namespace vtsys::controls {

// Registers the control classes from one table and provides the helpers for copying text out,
// testing a window's class and measuring text. The initialiser of g_registeredAtLoad makes the
// first call during static initialisation; call_once turns later calls into no-ops. The window
// procedures named in the table must therefore be usable before main starts.
void registerStandardClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct ClassDef {
            const char* name;
            WNDPROC proc;
            UINT style;
            int extra;
        };
        const ClassDef classes[] = {
            {"BUTTON", buttonProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {"STATIC", staticProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {"EDIT", editProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {WC_CODEEDIT, codeEditProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {"LISTBOX", listBoxProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {"COMBOBOX", comboBoxProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {"SCROLLBAR", scrollBarProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {UPDOWN_CLASS, upDownProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {WC_TABCONTROL, tabControlProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {WC_TREEVIEW, treeViewProc, CS_DBLCLKS | CS_PARENTDC, kControlExtraBytes},
            {TOOLTIPS_CLASS, tooltipProc, CS_DBLCLKS | CS_SAVEBITS, kControlExtraBytes},
            {WC_DIALOG, dialogClassProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA},
        };
        for (const ClassDef& c : classes) {
            WNDCLASS wc {};
            // A global class can be used to create windows from any module in the process, not
            // just the one that registered it.
            wc.style = c.style | CS_GLOBALCLASS;
            wc.lpfnWndProc = c.proc;
            wc.cbWndExtra = c.extra;
            wc.lpszClassName = c.name;
            RegisterClass(&wc);
        }
    });
}

int copyOut(const std::string& text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    // One byte is reserved for the terminator: "Hello" into a buffer of 4 copies 3 characters,
    // stores "Hel" and returns 3.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

bool hasClass(HWND hwnd, const char* className)
{
    char name[64] = {};
    // A failed name lookup counts as no match.
    if (GetClassName(hwnd, name, sizeof name) <= 0)
        return false;
    // Window class names ignore case, so "Button" matches "BUTTON".
    return strcasecmp(name, className) == 0;
}

MeasureDC::MeasureDC(HWND hwnd, HFONT font)
    : m_hwnd(hwnd)
    , m_dc(GetDC(hwnd))
{
    // A null font selects the stock GUI font. The replaced object is kept for the destructor.
    if (m_dc)
        m_old = SelectObject(m_dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
}

MeasureDC::~MeasureDC()
{
    if (!m_dc)
        return;
    // The old object goes back in before the DC is released, so the caller's font is no longer
    // selected and can be deleted.
    SelectObject(m_dc, m_old);
    ReleaseDC(m_hwnd, m_dc);
}

int MeasureDC::fontHeight() const
{
    TEXTMETRIC tm {};
    // Zero means no usable height, so callers must not divide by the result unchecked.
    return m_dc && GetTextMetrics(m_dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 0;
}

int MeasureDC::textWidth(const std::string& text) const
{
    SIZE ext {};
    // The length is passed explicitly, so an embedded null does not cut the measurement short;
    // failure gives 0.
    return m_dc && GetTextExtentPoint32(m_dc, text.c_str(), static_cast<int>(text.size()), &ext) ? ext.cx : 0;
}

} // namespace vtsys::controls

namespace {
// The classes exist from the moment the library is loaded, so that
// CreateWindow("EDIT", ...) works before any dialog was made.  The window
// core's class table is constant-initialised, so this is safe at load.
[[maybe_unused]] const bool g_registeredAtLoad = (vtsys::controls::registerStandardClasses(), true);
} // namespace
