// The tool events every tool's client procedure answers alike, whatever
// else it does: the program's request to close the tools' windows and its
// question for the tool's help topic.
#ifndef KSPFX_TOOLEVENT_H
#define KSPFX_TOOLEVENT_H

#include "kspfx/host.h"

#include "vtproto/toolproto.h"

namespace pfx {

// The answer to `event` of a client procedure that has no case of its own
// for it: TE_CLOSE_TOOLS calls `closeWindows` (the tool's windows close),
// TE_HELP_CONTEXT puts `helpTopic` into the answer lParam points at; any
// other event is left alone.  The answer is 0 for every event.
template<typename Close> int AnswerCommonEvent(UINT event, LPARAM lParam, int helpTopic, Close&& closeWindows)
{
    if (event == TE_CLOSE_TOOLS)
        closeWindows();
    else if (event == TE_HELP_CONTEXT)
        AnswerHelpContext(lParam, helpTopic);
    return 0;
}

} // namespace pfx

#endif // KSPFX_TOOLEVENT_H
