// The application request dispatcher.  The requests not answered here
// return 0 and do nothing, as unknown codes do.
#include "request.h"

#include "app.h"
#include "appmsg.h"
#include "progress.h"
#include "record.h"
#include "settings.h"
#include "toolevent.h"
#include "toolmod.h"
#include "toolproto.h"

#include <cstring>

namespace {

// Copies text into a caller's buffer of `size` bytes.
LRESULT copyText(LPARAM buffer, const std::string& text, size_t size)
{
    if (!buffer)
        return 0;
    char* out = reinterpret_cast<char*>(buffer);
    // One byte is kept for the terminator, so longer text is cut to size - 1 bytes. The size must
    // be at least 1, or the subtraction wraps around.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return 1;
}

} // namespace

LRESULT DispatchAppRequest(HWND mainWindow, WPARAM code, LPARAM lParam)
{
    HWND active = GetActiveImageWindow();
    switch (code) {
    case REQ_GET_PROFILE_PATH:
        // The answer is 0 whether or not text was copied; REQ_GET_REGISTRY_KEY is the text request
        // that reports success.
        copyText(lParam, GetProfilePath(), REQ_TEXT_BUFFER_SIZE);
        return 0;
    case REQ_NOP:
        return 0;
    case REQ_REGISTER_CLIENT: {
        if (!lParam)
            return -1;
        const auto* record = reinterpret_cast<const ClientRegistration*>(lParam);
        return RegisterToolClient(active, record->type, record->procedure);
    }
    case REQ_UNREGISTER_CLIENT:
        UnregisterToolClient(mainWindow, static_cast<int>(lParam));
        return 0;
    case REQ_ACTIVE_WINDOW:
        return reinterpret_cast<LRESULT>(active);
    case REQ_GET_MODULE_FOLDER:
        copyText(lParam, GetProgramFolder(), REQ_TEXT_BUFFER_SIZE);
        return 0;
    case REQ_SET_FRONT_WINDOW: {
        HWND window = reinterpret_cast<HWND>(lParam);
        SetFrontToolWindow(window);
        // The main window is placed directly behind the given window without taking the focus. A
        // null window is still passed on above, but leaves the stacking order alone.
        if (window && !(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
            SetWindowPos(mainWindow, window, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        return 0;
    }
    case REQ_RECORDING:
        return GetRecordingFlag();
    case REQ_SET_RECORDING:
        // The previous flag is the answer, so a caller can put it back afterwards.
        return SetRecordingFlag(static_cast<int>(lParam));
    case REQ_GET_CAPTION:
        copyText(lParam, GetAppName(), REQ_TEXT_BUFFER_SIZE);
        return 0;
    case REQ_GET_PROGRESS_CALLBACK:
        return reinterpret_cast<LRESULT>(GetProgressCallback() ? GetProgressCallback() : &AppProgressCallback);
    case REQ_SET_ACTIVE_SLOT: {
        // Only the low 16 bits are used, unsigned: -1 arrives as 65535 and, like other values past
        // the slots, selects -1.
        const int slot = static_cast<int>(static_cast<uint16_t>(lParam));
        // The tools toolbar's area tool takes the first place back; until the
        // toolbar exists there is no such tool.
        SetActiveToolSlot(slot >= TOOL_EVENT_SLOTS ? -1 : slot);
        return 0;
    }
    case REQ_AUDIT_ON:
        // The setting alone isn't enough, since it can be on while no log file is open.
        if (!GetAuditLogging() || !IsAuditLogOpen())
            return 0;
        // An lParam of 1 asks about signatures, which have a setting of their own on top of the
        // two conditions above.
        if (lParam == 1 && !programSettings().prfLogSignatures)
            return 0;
        return 1;
    case REQ_RECORD_TARGET:
        return 0;
    case REQ_INTERFACE_VERSION:
        return lParam ? TOOL_INTERFACE_VERSION : 0;
    case REQ_GET_REGISTRY_KEY:
        if (!lParam)
            return 0;
        return copyText(lParam, GetRegistrySubKey(), REQ_REGISTRY_KEY_SIZE);
    case REQ_LOAD_TOOL: {
        // The test for -1 comes before the value is used as a pointer, as it stands for the
        // default library.
        const char* name = lParam == -1 ? "kscapt32.dll" : reinterpret_cast<const char*>(lParam);
        if (!name)
            return 0;
        return reinterpret_cast<LRESULT>(LoadToolModule(mainWindow, name));
    }
    case REQ_NEXT_COUNTER: {
        // Shared by all callers and kept between calls: the first gets 0, the next 1.
        static LRESULT counter = 0;
        return counter++;
    }
    case REQ_SET_RECORD_TARGET:
        // While this flag is set, HandleMacroRecord leaves statements out of the audit log;
        // recording goes on as before.
        return SetScriptRunFlag(static_cast<int>(lParam));
    default:
        return 0;
    }
}
