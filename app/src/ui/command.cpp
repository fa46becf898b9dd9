// The main frame's command dispatch (the families of the user interface)
// and the files handed over by atom.
#include "ui/command.h"
#include "requests/dispatch.h"
#include "ui/macromenu.h"
#include "ui/state.h"
#include "ui/command_internal.h"
#include "ui/frame_commands.h"

#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "model/record.h"
#include "model/record_session.h"
#include "model/toolevent.h"
#include "vtproto/toolproto.h"

#include <vtsys/winshare.h>

#include <string>

namespace {

FrameContext& commands()
{
    return Ui().frame;
}

std::string atomText(ATOM atom, int size)
{
    if (!atom)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    const UINT n = GlobalGetAtomName(atom, text.data(), size);
    text.resize(n);
    return text;
}

} // namespace

void SetOpenImageFileHook(OpenImageFileHook hook)
{
    commands().openImageFile = std::move(hook);
}

int MainCommandDispatcher(HWND mainWindow, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return DispatchMenuCommand(mainWindow, wParam, lParam, result);
}

MenuCommandFamilies UiMenuCommandFamilies()
{
    return {MacroMenuCommands, WindowMenuCommands, ImageMenuCommands, FrameMenuCommands, FileMenuCommands};
}

namespace {

LRESULT openNamedFile(HWND mainWindow, const std::string& name)
{
    if (name.empty())
        return 0;
    if (IsIconic(mainWindow))
        ShowWindow(mainWindow, SW_RESTORE);
    SetForegroundWindow(mainWindow);
    HWND view = commands().openImageFile ? commands().openImageFile(mainWindow, name) : nullptr;
    ReportCommandLineFile(name, view != nullptr);
    if (view) {
        BroadcastToolEvent(view, 1, TE_FILE_OPENED, IsAuditLogOpen() && GetAuditLogging() ? 2 : 0,
            reinterpret_cast<LPARAM>(name.c_str()));
        BroadcastToolEvent(mainWindow, 1, TE_IMAGE_LIST_CHANGED, 0, 0);
    }
    return 0;
}

} // namespace

LRESULT OpenFileFromAtom(HWND mainWindow, ATOM atom)
{
    const std::string name = atomText(atom, MAX_PATH);
    if (atom)
        GlobalDeleteAtom(atom);
    return openNamedFile(mainWindow, name);
}

bool PostOwnCommandLineFile(HWND mainWindow, const std::string& name)
{
    auto& queued = Ui().frame.ownFilesToOpen;
    queued.push_back(name);
    if (PostMessage(mainWindow, MSG_OPEN_FILE_ATOM, 0, kOwnCommandLineFile))
        return true;
    queued.pop_back();
    return false;
}

LRESULT OpenOwnCommandLineFile(HWND mainWindow)
{
    auto& queued = Ui().frame.ownFilesToOpen;
    if (queued.empty())
        return 0;
    const std::string name = queued.front();
    queued.erase(queued.begin());
    return openNamedFile(mainWindow, name);
}

bool PostScriptRequest(HWND mainWindow, const std::string& file, const std::string& name)
{
    // The request is posted, so its record must outlive the caller.
    FrameContext& frame = Ui().frame;
    frame.scriptFile = file;
    frame.scriptName = name;
    frame.scriptRequest = OpenScriptRequest {frame.scriptFile.c_str(), frame.scriptName.c_str(), -1};
    return PostMessage(mainWindow, MSG_APP_REQUEST, REQ_OPEN_SCRIPT, reinterpret_cast<LPARAM>(&frame.scriptRequest))
        != FALSE;
}

LRESULT OpenScriptFromAtoms(HWND mainWindow, ATOM fileAtom, ATOM nameAtom)
{
    const std::string file = atomText(fileAtom, MAX_PATH);
    const std::string name = atomText(nameAtom, 32);
    ShowWindow(mainWindow, SW_SHOW);
    SetForegroundWindow(mainWindow);
    PostScriptRequest(mainWindow, file, name);
    if (fileAtom)
        GlobalDeleteAtom(fileAtom);
    if (nameAtom)
        GlobalDeleteAtom(nameAtom);
    return 0;
}

// ---- Files of the command line ----

void NoteCommandLineFile(const std::string& name)
{
    Ui().frame.pendingCommandLineFiles.push_back(name);
}

void ReportCommandLineFile(const std::string& name, bool opened)
{
    auto& pending = Ui().frame.pendingCommandLineFiles;
    const auto it = std::find(pending.begin(), pending.end(), name);
    if (it == pending.end())
        return; // dropped on the window or handed over by a later start
    pending.erase(it);
    if (!opened)
        ++Ui().frame.commandLineFileFailures;
}

int CommandLineFileFailures()
{
    return Ui().frame.commandLineFileFailures;
}
