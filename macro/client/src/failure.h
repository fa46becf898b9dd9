// Failures of macro commands that this library decides itself.  In a
// headless run nobody sees a command's answer but the macro, so each such
// failure is said once on the error output, in the words of the program's
// own request server: "Vistrel Prime: COMMAND: reason (code)".  Answers
// whose reason a deeper layer (the request server, a tool, the file
// library) has already said are not said again.
#pragma once

#include "vtmcall32.h"

namespace vtmcall {

// The reason in words of a failure this library decides; null for codes
// it has no words for.
const char* failureReason(LONG code);

// Says `command` failed with `code` (headless only); answers code.  Also
// exported for the stubs of modules with a vocabulary of their own.
__attribute__((visibility("default"))) LONG sayFailure(const char* command, LONG code, const char* reason = nullptr);
// The same for a command whose answer `code` says a failure though it is
// not negative (0 for a program that could not be started).
LONG sayAnswerFailed(const char* command, LONG code, const char* reason);

// The answer of a request to `module` sent when failuresSaid() was
// `saidBefore`: says a failure nobody has said (see failure.cpp).
// Answers the answer.
LONG sayServerAnswer(const char* command, const char* module, unsigned saidBefore, LONG answer);

// Failures said so far in this process, here or (noteFailureSaid) by the
// main program.
unsigned failuresSaid();
void noteFailureSaid();

// Runs a command's body; a failure (a negative answer) it did not say
// itself, nor a command it called, is said under `name`, in words from
// `reason` when given.
// While one lives on a thread, failures are said under its command's name
// (the outermost one's): the command the macro called.
class CommandScope {
public:
    explicit CommandScope(const char* name);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    bool m_outer;
};

template<typename Body> LONG sayingFailures(const char* name, Body body, const char* (*reason)(LONG) = nullptr)
{
    const CommandScope scope(name);
    const unsigned before = failuresSaid();
    const LONG answer = body();
    if (answer < 0 && failuresSaid() == before)
        sayFailure(name, answer, reason ? reason(answer) : nullptr);
    return answer;
}

} // namespace vtmcall
