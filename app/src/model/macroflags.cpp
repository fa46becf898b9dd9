#include "model/macroflags.h"
#include "model/state.h"

#include <utility>

namespace {

MacroFlags& flags()
{
    return Model().macroFlags;
}

} // namespace

int GetMacroRunningFlag()
{
    return flags().macroRunning;
}
int SetMacroRunningFlag(int on)
{
    return std::exchange(flags().macroRunning, on);
}
int GetTemplateMode()
{
    return flags().templateMode;
}
void SetTemplateMode(int on)
{
    flags().templateMode = on;
}
int GetRepaintSuspended()
{
    return flags().repaintSuspended;
}
void SetRepaintSuspended(int on)
{
    flags().repaintSuspended = on;
}
