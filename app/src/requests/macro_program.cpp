// The program's own switches that macros set: repainting (VtAppUpdateDoc),
// the template mode (VtTemplateMode), and the spreadsheet exchange of the
// grid library (VtDde).
#include "requests/handlers.h"
#include "requests/macrocommand.h"

#include "ksgrid32.h"
#include "model/macroflags.h"

using namespace macrocmd;

namespace {

constexpr LONG kDdeReplySize = 4096;

// VtAppUpdateDoc: the update-all flag that suspends repainting.
LRESULT updateDocuments(const RequestContext&, WPARAM, LPARAM lParam)
{
    SetRepaintSuspended(CommandArgs(lParam).i16(0));
    return 0;
}

// VtTemplateMode.
LRESULT templateMode(const RequestContext&, WPARAM, LPARAM lParam)
{
    SetTemplateMode(CommandArgs(lParam).at(0) != 0 ? 1 : 0);
    return 0;
}

// VtDde (operation, text, reply): the reply buffer holds kDdeReplySize bytes.
LRESULT dde(const RequestContext& ctx, WPARAM code, LPARAM lParam)
{
    const CommandArgs a(lParam);
    return DdeMacroCommand(ctx.mainWindow, static_cast<LONG>(code), static_cast<LONG>(a.at(0)), a.text(1),
        reinterpret_cast<LPSTR>(a.at(2)), kDdeReplySize);
}

constexpr RequestEntry kProgramCommands[] = {
    {3150, &updateDocuments}, // VtAppUpdateDoc
    {24000, &templateMode},   // VtTemplateMode
    {26400, &dde},            // VtDde
};

} // namespace

constinit const std::span<const RequestEntry> ProgramCommands = kProgramCommands;
