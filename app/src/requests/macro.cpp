// Requests about macros: the recording flags, the running macro, the
// current script and its macros, running a macro of a file, and the pause
// prompt (the pause dialog, shown through the user interface's port).
#include "vtproto/appmsg.h"
#include "model/macroflags.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/script.h"
#include "vtbas32.h"
#include "vtbase/file.h"
#include "vtproto/apprequest.h"
#include "requests/handlers.h"
#include "requests/state.h"
#include "requests/uiport.h"
#include "model/settings.h"
#include "model/strings_app.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr UINT kMacroCannotRunText = 61518;

struct OpenScriptRequest {
    const char* macroFile;
    const char* macroName;
    int32_t macroNumber;
};

// A batch run ends with its macro: 0 after a normal end or a stop, else
// the status of a failed macro (also when a stop signal cancelled one of
// its operations).
void endBatch(LRESULT result)
{
    bool failed = result == 0 || VtBasicLastRunStatus() != 0;
    // A stop signal that cancelled an operation left the macro's work
    // undone: the run did not finish.
    if (OperationStoppedBySignal()) {
        std::fprintf(stderr, "%s: the macro was stopped by a signal before it finished.\n", GetAppName().c_str());
        failed = true;
    }
    PostQuitMessage(failed ? kExitMacroFailed : 0);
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
    // A batch run never makes the file it was given.
    const bool missing
        = IsBatchRun() && request.macroFile && *request.macroFile && !vtbase::fileExists(request.macroFile);
    if (!missing)
        result = OpenScriptAndRun(request.macroName, request.macroNumber, request.macroFile);
    if (result == 0) {
        const std::string name = request.macroName ? request.macroName : "";
        const std::string file = request.macroFile ? request.macroFile : "";
        // Why, when the file itself is the reason: missing, a folder, a
        // device or pipe, or too large to be a macro file.
        std::string why;
        int fd = -1;
        if (!file.empty()) {
            if (const int err = vtbase::openRegularFile(file, vtbase::kLargestMacroFile, fd))
                why = vtbase::fileProblem(err, vtbase::kLargestMacroFile);
            else
                ::close(fd);
        }
        const char* text = LoadText(kMacroCannotRunText);
        if (*text)
            ShowAppError(ctx.mainWindow, "%s\n%s\n%s%s%s", text, name.c_str(), file.c_str(), why.empty() ? "" : "\n",
                why.c_str());
        else if (!why.empty())
            ShowAppError(ctx.mainWindow, "The macro \"%s\" of \"%s\" cannot be run: %s.", name.c_str(), file.c_str(),
                why.c_str());
        else
            ShowAppError(ctx.mainWindow, "The macro \"%s\" of \"%s\" cannot be run.", name.c_str(), file.c_str());
    }
    if (IsBatchRun())
        endBatch(result);
    return result;
}

LRESULT handleMacroFile(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    // The current script's file name, without its folder.
    const std::string path = CurrentScriptPath();
    const size_t slash = path.find_last_of("/\\");
    CopyRequestText(lParam, slash == std::string::npos ? path : path.substr(slash + 1), REQ_TEXT_BUFFER_SIZE);
    return 0;
}

LRESULT handleMacroCount(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM /*lParam*/)
{
    return MacroCount();
}

LRESULT handleMacroName(const RequestContext& /*ctx*/, WPARAM /*code*/, LPARAM lParam)
{
    if (!lParam)
        return 0;
    const auto* request = reinterpret_cast<const MacroNameRequest*>(lParam);
    const std::string name = MacroName(request->index);
    if (request->buffer)
        CopyRequestText(reinterpret_cast<LPARAM>(request->buffer), name, REQ_TEXT_BUFFER_SIZE);
    return name.empty() ? 0 : 1;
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
        // Bits 0x6000 ask for no time-out: always (0x2000), or while a tool
        // has set the tool flag (0x4000).
        const int32_t noTimeout = request.flags & PROMPT_TIMEOUT_MASK;
        const bool untimed
            = noTimeout == PROMPT_NO_TIMEOUT || (noTimeout == PROMPT_NO_TIMEOUT_IF_TOOL && GetToolFlag());
        const int result = uiPort().macroPause(
            ctx.mainWindow, request.text, static_cast<uint32_t>(request.flags), untimed ? -1 : request.timeout);
        return result == IDOK || result == IDYES ? 1 : result == IDCANCEL ? 2 : 0;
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
    {REQ_MACRO_COUNT, &handleMacroCount},
    {REQ_MACRO_NAME, &handleMacroName},
    {REQ_AUDIT_ON, &handleAuditOn},
    {REQ_RECORD_TARGET, &handleRecordTarget},
    {REQ_REPAINT_ENABLED, &handleRepaintEnabled},
    {REQ_MACRO_PROMPT, &handleMacroPrompt},
    {REQ_SET_RECORD_TARGET, &handleSetRecordTarget},
};

} // namespace

constinit const std::span<const RequestEntry> MacroRequests = kMacroRequests;
