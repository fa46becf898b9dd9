// The macro toolbar commands (VtToolbar...): the floating toolbar and the
// name of the toolbar file it shows.
#include "requests/handlers.h"
#include "requests/macrocommand.h"
#include "requests/uiport.h"

#include "model/settings.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace macrocmd;

namespace {

// VtToolbarShow (show): opens the floating toolbar of the current toolbar
// file anew, or closes it.
LRESULT show(const RequestContext& ctx, WPARAM, LPARAM lParam)
{
    if (programSettings().currentToolbar.empty() || !ctx.mainWindow)
        return kNoImage;
    const CommandArgs a(lParam);
    uiPort().showFloatingToolbar(ctx.mainWindow, a.at(0) != 0 ? 1 : 0);
    return 0;
}

// VtToolbarSelect (name).
LRESULT select(const RequestContext&, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    programSettings().currentToolbar = a.text(0) ? a.text(0) : "";
    return 0;
}

// VtToolbarGetStr (what, out): what 1 the name, into 256 bytes.
LRESULT getString(const RequestContext&, WPARAM, LPARAM lParam)
{
    const CommandArgs a(lParam);
    const std::string& name = programSettings().currentToolbar;
    char* out = reinterpret_cast<char*>(a.at(1));
    if (a.at(0) != 1 || !out)
        return kBadArgument;
    const size_t n = std::min(name.size(), static_cast<size_t>(255));
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
    return 0;
}

constexpr RequestEntry kToolbarCommands[] = {
    {32200, &show},      // VtToolbarShow
    {32201, &select},    // VtToolbarSelect
    {32202, &getString}, // VtToolbarGetStr
};

} // namespace

constinit const std::span<const RequestEntry> ToolbarCommands = kToolbarCommands;
