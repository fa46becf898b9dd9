#include "failure.h"

#include <atomic>
#include <cstdio>
#include <cstring>

extern "C" int vtsysIsHeadless(void);

namespace vtmcall {

namespace {
// Process-wide: the library's entry runs on the main program's thread
// while the macro's thread waits for its answer.
std::atomic<unsigned> g_said {0};
} // namespace

// The command the macro called, while its body runs on this thread.
thread_local const char* g_command = nullptr;

unsigned failuresSaid()
{
    return g_said.load();
}

CommandScope::CommandScope(const char* name)
    : m_outer(g_command == nullptr)
{
    if (m_outer)
        g_command = name;
}

CommandScope::~CommandScope()
{
    if (m_outer)
        g_command = nullptr;
}

void noteFailureSaid()
{
    ++g_said;
}

const char* failureReason(LONG code)
{
    switch (code) {
    case -2:
        return "only the main program's own macros may do this";
    case -4:
        return "not available in this program";
    case -5:
        return "an argument names nothing known (an unknown kind, attribute or image type)";
    case -6:
        return "no image for it (no image window is open, or the document id names none)";
    case -7:
        return "an argument is out of range or a buffer the macro passed is too small";
    case -8:
        return "no window was opened";
    default:
        return nullptr;
    }
}

LONG sayFailure(const char* command, LONG code, const char* reason)
{
    return code < 0 ? sayAnswerFailed(command, code, reason) : code;
}

LONG sayAnswerFailed(const char* command, LONG code, const char* reason)
{
    if (!vtsysIsHeadless())
        return code;
    ++g_said;
    if (!reason)
        reason = failureReason(code);
    if (g_command)
        command = g_command; // the command the macro called, not one it uses
    std::fprintf(stderr, "Vistrel Prime: %s: %s (%ld)\n", command ? command : "macro command",
        reason ? reason : "the command failed", static_cast<long>(code));
    return code;
}

LONG sayServerAnswer(const char* command, const char* module, unsigned saidBefore, LONG answer)
{
    if (answer >= 0 || failuresSaid() != saidBefore)
        return answer;
    // The library's own entry: what it decides itself nobody has said
    // (what it hands to the main program, that one says, and the entry
    // notes it).  A tool says why it failed itself; a missing tool or
    // command (-3, -4) nobody says.
    const bool ownEntry = module && std::strcmp(module, "VTMCALL32") == 0;
    if (ownEntry || answer == MCR_NO_MODULE || answer == MCR_NO_PROCEDURE)
        sayFailure(command, answer);
    return answer;
}

} // namespace vtmcall
