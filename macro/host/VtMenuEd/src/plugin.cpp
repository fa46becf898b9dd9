// The library object, the task and the exports of the menu editor:
// InterfaceFunction opens the editor, MacroExecFunction1 serves
// VtMenuEdShow (10010), VtMenuEdSet (10020) and VtMenuEdGet (10030).
#include "editor.h"

#include "vtimg/exportguard.h"
#include "vtmcall32.h"
#include "vtmcall32_codes.h"

#include <cstring>
#include <new>

namespace menued {

namespace {

constexpr const char* kTaskName = "Menu Editor";

class MenuEditorPlugin : public CkPluginDll {
public:
    ~MenuEditorPlugin() override { dropTask(); }

    EditorTask* task(bool create)
    {
        // A task of a main window that is gone serves nothing any more.
        if (m_task && !m_task->dialog && !IsWindow(m_task->MainWindow()))
            dropTask();
        if (!m_task && create) {
            if (!m_started)
                m_started = InitInstance() != FALSE;
            m_task = new (std::nothrow) EditorTask(MainWindow());
        }
        return m_task;
    }
    void dropTask()
    {
        EditorTask* task = m_task;
        m_task = nullptr;
        delete task;
    }

private:
    EditorTask* m_task = nullptr;
    bool m_started = false;
};

MenuEditorPlugin g_plugin;

int16_t value16(const void* data)
{
    int16_t v = 0;
    std::memcpy(&v, data, sizeof v);
    return v;
}

} // namespace

EditorTask::EditorTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kTaskName)
{
}

EditorTask::~EditorTask()
{
    // The dialog is modal: it ends with the call that runs it, so only a
    // window left behind (an unload while it is up) is taken down here.
    if (dialog)
        dialog = nullptr;
}

BOOL EditorTask::OnShowTaskDlg(BOOL show)
{
    PfxRecordFunction("VtMenuEdShow(%d)", show ? 1 : 0);
    if (!show)
        return FALSE;
    EditorDialog editor(*this);
    dialog = &editor;
    const bool ok = editor.run(MainWindow());
    dialog = nullptr;
    return ok ? TRUE : FALSE;
}

int EditorTask::setAttribute(int attribute, int flag, const void* data)
{
    if (attribute < 1 || attribute > 7)
        return -7;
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

int EditorTask::getAttribute(int attribute, void* buffer) const
{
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

using namespace menued;

VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE, HWND mainWindow, UINT, LPARAM, LPARAM, int code, ProgressCallback progress)
try {
    g_plugin.SetHost(mainWindow, progress);
    if (code != 1)
        return -1;
    EditorTask* task = g_plugin.task(true);
    if (!task)
        return -1;
    task->OnShowTaskDlg(TRUE);
    return 0;
}
VT_EXPORT_GUARD(-1)

// The library carries no bitmaps: code 1 answers two null bitmaps in the
// record's first two fields.
VT_EXPORT int WINAPI ResourceFunction(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int code, LPARAM record)
{
    if (code == 1 && record) {
        auto* fields = reinterpret_cast<LONG_PTR*>(record);
        fields[0] = 0;
        fields[1] = 0;
    }
    return 1;
}

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress)
try {
    g_plugin.SetHost(mainWindow, progress ? *progress : nullptr);
    EditorTask* task = g_plugin.task(true);
    if (!task)
        return MCR_NO_MEMORY;
    const auto* r = static_cast<const MacroRequest*>(request);
    const auto arg = [r](int i) -> LONG_PTR { return r && i < r->argCount ? r->values[i] : 0; };
    switch (command) {
    case 10010:
        task->OnShowTaskDlg(static_cast<int16_t>(arg(0)) != 0);
        return 0;
    case 10020:
        return task->setAttribute(
            static_cast<int16_t>(arg(0)), static_cast<int16_t>(arg(1)), reinterpret_cast<const void*>(arg(2)));
    case 10030:
        return task->getAttribute(static_cast<int16_t>(arg(0)), reinterpret_cast<void*>(arg(2)));
    default:
        return MCR_UNKNOWN_COMMAND;
    }
}
VT_EXPORT_GUARD(MCR_NO_MEMORY)
