// The tool object and the exports of the menu editor, declared through the
// tool kit: InterfaceFunction opens the editor, MacroExecFunction1 serves
// VtMenuEdShow (10010), VtMenuEdSet (10020) and VtMenuEdGet (10030)
// through the generated table.
#include "editor.h"

#include "vtmcall32.h"
#include "vtmcall32_codes.h"
#include "vtmenued_macro.h"

#include <cstring>

namespace menued {

namespace {

int16_t value16(const void* data)
{
    // Copies two bytes, so the caller's pointer needs no particular alignment.
    int16_t v = 0;
    std::memcpy(&v, data, sizeof v);
    return v;
}

} // namespace

// Argument i of a request, 0 when it has fewer.
LONG_PTR argument(const MacroCall& call, int i)
{
    return call.request && i < call.request->argCount ? call.request->values[i] : 0;
}

void EditorTool::follow()
{
    // Tried again on each call until it succeeds, then not repeated.
    if (!m_started)
        m_started = InitKsPfxDLL() != FALSE;
    // The attributes belong to the main window they were set under. Once that window is gone they
    // return to their defaults and the current main window takes its place below. While a dialog
    // is open they are left alone.
    if (!dialog && m_attributesWindow && !IsWindow(m_attributesWindow)) {
        attributes = Attributes {};
        m_attributesWindow = nullptr;
    }
    if (!m_attributesWindow)
        m_attributesWindow = mainWindow();
}

int EditorTool::menu(const pfx::MenuCall& call)
{
    // Only code 1 opens the editor. The result of the dialog is not passed on: 0 means the call
    // was handled.
    if (call.code != 1)
        return -1;
    follow();
    show(true);
    return 0;
}

LONG EditorTool::beginCommand(const MacroCall&)
{
    // Gives macro commands the same set-up as the menu call, so stale attributes are reset before
    // a command uses them.
    follow();
    return 0;
}

bool EditorTool::show(bool shown)
{
    record(shown ? "VtMenuEdShow(1)" : "VtMenuEdShow(0)");
    if (!shown)
        return false;
    EditorDialog editor(*this);
    // Points to a local object, so it is valid only while run() is active and must be cleared
    // before returning. setAttribute uses it to reach the open dialog.
    dialog = &editor;
    const bool ok = editor.run(mainWindow());
    dialog = nullptr;
    return ok;
}

int EditorTool::setAttribute(int attribute, int flag, const void* data)
{
    if (attribute < 1 || attribute > 7)
        return -7;
    // Handled before the null test because this attribute is an action that takes no data. It
    // marks the menu changed even when no dialog is open.
    if (attribute == 5) {
        if (flag && dialog)
            dialog->rebuildTrees();
        attributes.changed = 1;
        return 0;
    }
    if (!data)
        return -7;
    switch (attribute) {
    case 1:
        attributes.first = value16(data);
        break;
    case 2:
        std::memcpy(&attributes.second, data, sizeof attributes.second);
        break;
    case 3:
        std::memcpy(&attributes.third, data, sizeof attributes.third);
        break;
    case 4:
        // Reads at most kMaxName characters, so a longer text is cut.
        attributes.name.assign(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), kMaxName));
        break;
    case 6:
        attributes.changed = value16(data) != 0 ? 1 : 0;
        break;
    case 7:
        attributes.reload = value16(data);
        break;
    default:
        break;
    }
    return 0;
}

int EditorTool::getAttribute(int attribute, void* buffer) const
{
    // Attribute 5 is refused because it has no value to read.
    if (attribute < 1 || attribute > 7 || attribute == 5)
        return -7;
    if (!buffer)
        return -7;
    switch (attribute) {
    case 1:
        std::memcpy(buffer, &attributes.first, sizeof attributes.first);
        break;
    case 2:
        std::memcpy(buffer, &attributes.second, sizeof attributes.second);
        break;
    case 3:
        std::memcpy(buffer, &attributes.third, sizeof attributes.third);
        break;
    case 4: {
        auto* text = static_cast<char*>(buffer);
        // The caller's buffer must hold up to kMaxName characters plus the terminating zero.
        const size_t n = std::min(attributes.name.size(), kMaxName);
        std::memcpy(text, attributes.name.data(), n);
        text[n] = '\0';
        break;
    }
    case 6:
        std::memcpy(buffer, &attributes.changed, sizeof attributes.changed);
        break;
    case 7:
        std::memcpy(buffer, &attributes.reload, sizeof attributes.reload);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace menued

using menued::argument;
using menued::EditorTool;

LONG vtmenued::serveVtMenuEdShow(const MacroCall& call)
{
    // Only the low 16 bits count, and a missing argument is 0, which means "do not show". The
    // macro gets 0 whatever the dialog returned.
    pfx::The<EditorTool>().show(static_cast<int16_t>(argument(call, 0)) != 0);
    return 0;
}

LONG vtmenued::serveVtMenuEdSet(const MacroCall& call)
{
    return pfx::The<EditorTool>().setAttribute(static_cast<int16_t>(argument(call, 0)),
        static_cast<int16_t>(argument(call, 1)), reinterpret_cast<const void*>(argument(call, 2)));
}

LONG vtmenued::serveVtMenuEdGet(const MacroCall& call)
{
    // The buffer is argument 2, the same place as the data in VtMenuEdSet; argument 1 is not used
    // here.
    return pfx::The<EditorTool>().getAttribute(
        static_cast<int16_t>(argument(call, 0)), reinterpret_cast<void*>(argument(call, 2)));
}

PFX_INTERFACE_FUNCTION(EditorTool)
// The library carries no bitmaps: code 1 answers two null bitmaps in the
// record's first two fields (the kit's default).
PFX_RESOURCE_FUNCTION(EditorTool)
PFX_MACRO_ENTRY(MacroExecFunction1, EditorTool, vtmenued::kMacroExecFunction1Handlers)
