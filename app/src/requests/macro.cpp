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

namespace {

LRESULT handleTemplateRunning(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return GetTemplateMode() && GetMacroRunningFlag() ? 1 : 0;
}

LRESULT handleMacroRunning(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return GetMacroRunningFlag();
}

LRESULT handleRecording(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return GetRecordingFlag();
}

LRESULT handleSetRecording(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    return SetRecordingFlag(static_cast<int>(lParam));
}

LRESULT handleOpenScript(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = 0;
    if (!lParam)
        return result;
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
    return result;
}

LRESULT handleMacroFile(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // No macro file is loaded: an empty name.
    CopyRequestText(lParam, std::string(), REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleMacroCountOrName(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return 0;
}

LRESULT handleAuditOn(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (!GetAuditLogging() || !IsAuditLogOpen())
        return 0;
    if (lParam == 1 && !programSettings().prfLogSignatures)
        return 0;
    return 1;
}

LRESULT handleRecordTarget(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    return CopyRecordTarget(lParam);
}

LRESULT handleRepaintEnabled(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return GetRepaintSuspended() ? 0 : 1;
}

LRESULT handleMacroPrompt(const RequestContext& ctx, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto& request = *reinterpret_cast<const MacroPromptRequest*>(lParam);
    if (request.flags & PROMPT_SHOW_DIALOG) {
        // The pause dialog is not part of this program yet: nobody
        // answered with OK, Yes or Cancel.
        return 0;
    }
    const WPARAM flags = static_cast<WPARAM>(static_cast<uint32_t>(request.flags) & ~uint32_t {PROMPT_TIMEOUT_MASK});
    return SendMessage(ctx.mainWindow, MSG_MACRO_MESSAGE, flags, reinterpret_cast<LPARAM>(request.text));
}

LRESULT handleSetRecordTarget(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    LRESULT result = SetScriptRunFlag(static_cast<int>(lParam));
    // The end of a macro lifts a repaint suspension it left behind.
    if (!lParam)
        SetRepaintSuspended(0);
    return result;
}

const RequestEntry kMacroRequests[] = {
    {REQ_TEMPLATE_RUNNING, &handleTemplateRunning},
    {REQ_MACRO_RUNNING, &handleMacroRunning},
    {REQ_RECORDING, &handleRecording},
    {REQ_SET_RECORDING, &handleSetRecording},
    {REQ_OPEN_SCRIPT, &handleOpenScript},
    {REQ_MACRO_FILE, &handleMacroFile},
    {REQ_MACRO_COUNT, &handleMacroCountOrName},
    {REQ_MACRO_NAME, &handleMacroCountOrName},
    {REQ_AUDIT_ON, &handleAuditOn},
    {REQ_RECORD_TARGET, &handleRecordTarget},
    {REQ_REPAINT_ENABLED, &handleRepaintEnabled},
    {REQ_MACRO_PROMPT, &handleMacroPrompt},
    {REQ_SET_RECORD_TARGET, &handleSetRecordTarget},
};

} // namespace

std::span<const RequestEntry> MacroRequests()
{
    return kMacroRequests;
}
