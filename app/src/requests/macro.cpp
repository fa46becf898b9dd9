// Requests about macros: the recording flags, the running macro, macro
// files and the pause prompt.  Macro files and the pause dialog are not
// part of this program yet, so those requests report that no macro file is
// loaded and that no prompt was answered.
#include "vtproto/appmsg.h"
#include "macromsg.h"
#include "model/record.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"
#include "requests/state.h"
#include "model/settings.h"
#include "strings_app.h"

#include <string>

namespace {

constexpr UINT kMacroCannotRunText = 61518;

struct OpenScriptRequest {
    const char* macroFile;
    const char* macroName;
    int32_t macroNumber;
};

// Runs a macro of a macro file; 0 when it cannot be run.  No macro file
// can be loaded yet.
int OpenScriptAndRun(const OpenScriptRequest&)
{
    return 0;
}

} // namespace

bool HandleMacroRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (code) {
    case REQ_TEMPLATE_RUNNING:
        result = GetTemplateMode() && GetMacroRunningFlag() ? 1 : 0;
        return true;
    case REQ_MACRO_RUNNING:
        result = GetMacroRunningFlag();
        return true;
    case REQ_RECORDING:
        result = GetRecordingFlag();
        return true;
    case REQ_SET_RECORDING:
        result = SetRecordingFlag(static_cast<int>(lParam));
        return true;
    case REQ_OPEN_SCRIPT: {
        if (!lParam)
            return true;
        const auto& request = *reinterpret_cast<const OpenScriptRequest*>(lParam);
        result = OpenScriptAndRun(request);
        if (result == 0) {
            const std::string name = request.macroName ? request.macroName : "";
            const std::string file = request.macroFile ? request.macroFile : "";
            const char* text = LoadText(kMacroCannotRunText);
            if (*text)
                ShowAppError(ctx.mainWindow, "%s\n%s\n%s", text, name.c_str(), file.c_str());
            else
                ShowAppError(ctx.mainWindow, "The macro \"%s\" of \"%s\" cannot be run.", name.c_str(), file.c_str());
        }
        return true;
    }
    case REQ_MACRO_FILE:
        // No macro file is loaded: an empty name.
        CopyRequestText(lParam, std::string(), REQ_TEXT_BUFFER_SIZE);
        return true;
    case REQ_MACRO_COUNT:
    case REQ_MACRO_NAME:
        return true;
    case REQ_AUDIT_ON:
        if (!GetAuditLogging() || !IsAuditLogOpen())
            return true;
        if (lParam == 1 && !programSettings().prfLogSignatures)
            return true;
        result = 1;
        return true;
    case REQ_RECORD_TARGET:
        result = CopyRecordTarget(lParam);
        return true;
    case REQ_REPAINT_ENABLED:
        result = GetRepaintSuspended() ? 0 : 1;
        return true;
    case REQ_MACRO_PROMPT: {
        if (!lParam)
            return true;
        const auto& request = *reinterpret_cast<const MacroPromptRequest*>(lParam);
        if (request.flags & PROMPT_SHOW_DIALOG) {
            // The pause dialog is not part of this program yet: nobody
            // answered with OK, Yes or Cancel.
            return true;
        }
        const WPARAM flags
            = static_cast<WPARAM>(static_cast<uint32_t>(request.flags) & ~uint32_t {PROMPT_TIMEOUT_MASK});
        result = SendMessage(ctx.mainWindow, MSG_MACRO_MESSAGE, flags, reinterpret_cast<LPARAM>(request.text));
        return true;
    }
    case REQ_SET_RECORD_TARGET: {
        result = SetScriptRunFlag(static_cast<int>(lParam));
        // The end of a macro lifts a repaint suspension it left behind.
        if (!lParam)
            SetRepaintSuspended(0);
        return true;
    }
    default:
        return false;
    }
}
