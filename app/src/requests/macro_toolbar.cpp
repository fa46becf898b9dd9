// The macro toolbar commands (VtToolbar...): the name of the macro file the
// floating toolbar shows.
#include "requests/handlers.h"
#include "requests/macrocommand.h"

#include "model/settings.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace macrocmd;

namespace {

// VtToolbarShow.
LRESULT show(const RequestContext& ctx, WPARAM, LPARAM)
{
    if (programSettings().currentToolbar.empty() || !ctx.mainWindow)
        return kNoImage;
    // The floating macro toolbar is not part of this program yet.
    return kNotSupported;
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

std::span<const RequestEntry> ToolbarCommands()
{
    return kToolbarCommands;
}
