// The tool object's side of the entries.
#include "kspfx/tool.h"

namespace pfx {

Tool::~Tool() = default;

int Tool::menu(const MenuCall&)
{
    return -1;
}

LONG Tool::beginCommand(const MacroCall&)
{
    return 0;
}

LONG Tool::unknownCommand(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG Tool::endCommand(const MacroCall&, const char*, LONG result)
{
    return result;
}

int Tool::event(HWND, int, int, UINT, WPARAM, LPARAM)
{
    return 0;
}

int Tool::resources(int code, LPARAM record)
{
    if (code == 1 && record) {
        auto* fields = reinterpret_cast<LONG_PTR*>(record);
        fields[0] = 0;
        fields[1] = 0;
    }
    return 1;
}

void Tool::idle(LONG)
{
}

int Tool::enterEvent(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    const EntryCount counted(*this);
    return this->event(window, slot, flag, event, wParam, lParam);
}

Tool::EntryCount::EntryCount(Tool& tool)
    : m_tool(tool)
{
    ++m_tool.m_depth;
}

Tool::EntryCount::~EntryCount()
{
    LONG depth = m_tool.m_depth.load();
    while (depth > 0 && !m_tool.m_depth.compare_exchange_weak(depth, depth - 1)) { }
    if (depth != 1)
        return;
    // The idle processing runs inside the entry's guard, but after its
    // answer is known: what it throws is said and changes no answer.
    Guarded("the tool's idle processing", 0, [this] {
        m_tool.idle(0);
        m_tool.idle(1);
        return 0;
    });
}

int Tool::enterMenu(const MenuCall& call)
{
    m_mainWindow = call.mainWindow;
    m_progress = call.progress;
    return menu(call);
}

Tool::CommandScope::CommandScope(Tool& tool, HWND mainWindow, ProgressCallback* progress)
    : m_tool(tool)
    , m_outer(tool.m_templateMode)
    , m_outerSaidAtStart(tool.m_saidAtStart)
{
    tool.m_saidAtStart = tool.m_said;
    if (mainWindow)
        tool.m_mainWindow = mainWindow;
    if (progress)
        tool.m_progress = *progress;
    tool.m_templateMode = TemplateRunning(tool.m_mainWindow);
}

Tool::CommandScope::~CommandScope()
{
    m_tool.m_templateMode = m_outer;
    m_tool.m_saidAtStart = m_outerSaidAtStart;
}

} // namespace pfx
