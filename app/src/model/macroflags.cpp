#include "model/macroflags.h"
#include "model/state.h"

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
    const int previous = flags().macroRunning;
    flags().macroRunning = on;
    return previous;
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
