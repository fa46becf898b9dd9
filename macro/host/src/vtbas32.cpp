// The macro host as far as this installation carries it: the state the
// main program hands it (main window, tool folder, the editor's file and
// text, run mode, the toolbar script).  Without an interpreter a run
// answers 0, which callers already treat as "could not be run".
#include "vtbas32.h"
#include "vtbase/file.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct HostState {
    bool ready = false;
    HWND mainWindow = nullptr;
    std::string toolFolder;
    std::string editorFile;
    std::vector<std::string> editorLines;
    bool editorModified = false;
    LONG runMode = 0;
    LONG editorMode = 0;
    std::string toolbarPath;
    std::string toolbarText;
    bool toolbarLoaded = false;
};

HostState& host()
{
    static HostState state;
    return state;
}

bool readFile(const std::string& path, std::string& out)
{
    return vtbase::readFile(path, out);
}

void copyText(LPSTR buffer, const std::string& text)
{
    // The editor's name buffers hold MAX_PATH characters.
    const size_t n = std::min(text.size(), static_cast<size_t>(MAX_PATH - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace

VT_EXPORT LONG VtBasicControl(LONG code, LONG_PTR argument, LPSTR text)
{
    HostState& h = host();
    switch (code) {
    case VTB_INIT:
        h.ready = true;
        h.mainWindow = reinterpret_cast<HWND>(argument);
        h.toolFolder = text ? text : "";
        return 1;
    case VTB_FILENAME:
        if (!text)
            return 0;
        if (argument == 0)
            copyText(text, h.editorFile);
        else
            h.editorFile = text;
        return 1;
    case VTB_OPEN:
        if (!text)
            return 0;
        h.editorFile = text;
        h.editorModified = false;
        return 1;
    case VTB_SAVE:
        // Nothing edits the text here, so there is never anything to save.
        return 0;
    case VTB_RUNMODE:
        if (argument != 4)
            h.runMode = static_cast<LONG>(argument);
        return 0;
    case VTB_APPENDLINE:
        if (text)
            h.editorLines.emplace_back(text);
        return 0;
    case VTB_EDITORMODE:
        h.editorMode = static_cast<LONG>(argument);
        return 0;
    case VTB_SELECTSUB:
        return 0;
    case VTB_MODIFIED:
        return h.editorModified ? 1 : 0;
    default:
        return 0;
    }
}

VT_EXPORT LONG VtBasicRun(LONG /*reserved*/, LPCSTR /*macroName*/)
{
    return 0;
}

VT_EXPORT LONG VtBasicClose(void)
{
    host().toolbarLoaded = false;
    return 0;
}

VT_EXPORT LONG VtBasicRegisterFree(void)
{
    return VtBasicClose();
}

VT_EXPORT LONG VtBasicEditButtonFunction(LPCSTR /*scriptPath*/, HWND notifyWindow, LONG /*savedId*/, LONG cancelledId)
{
    // There is no macro editor to take the script: the caller learns it
    // the way it learns of a script that cannot be loaded.
    if (notifyWindow)
        PostMessage(notifyWindow, WM_COMMAND, static_cast<WPARAM>(cancelledId), 0);
    return 0;
}

VT_EXPORT LONG VtBasicOpenToolbarScript(LPCSTR scriptPath)
{
    HostState& h = host();
    if (!h.ready || !scriptPath || !*scriptPath)
        return 0;
    std::string text;
    if (!readFile(scriptPath, text))
        return 0;
    h.toolbarPath = scriptPath;
    h.toolbarText = std::move(text);
    h.toolbarLoaded = true;
    return 1;
}

VT_EXPORT LONG VtBasicRunToolbar(LPCSTR /*subName*/)
{
    HostState& h = host();
    if (!h.ready || h.toolbarPath.empty())
        return -1;
    if (!h.toolbarLoaded) {
        if (!readFile(h.toolbarPath, h.toolbarText))
            return -1;
        h.toolbarLoaded = true;
    }
    return 0;
}
