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

// Says `command` failed with `code` (headless only); answers code.
LONG sayFailure(const char* command, LONG code, const char* reason = nullptr);

// The answer of the request server for a generated command: says the one
// failure the server leaves unsaid (-4: no server for the command).
// Answers the answer.
LONG sayServerAnswer(const char* command, LONG answer);

} // namespace vtmcall
