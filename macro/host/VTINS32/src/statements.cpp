// The recorded statements of the insert tool.
#include "statements.h"

#include "vtutil/basicstr.h"

#include <cmath>
#include <cstdio>

namespace vtins {

namespace {

// A typed 0.29 is 0.28999999999999998 as a double: without the margin it
// would become 289 ms instead of the 290 the user typed.  The fields hold at
// most three decimals, far above the margin.
constexpr double kTypedMargin = 1e-7;

// Turns a typed amount into whole units. Zero and negative values give 0, and a fraction is cut,
// not rounded: 1.9 minutes count as 1.
long truncated(double value)
{
    return value <= 0.0 ? 0 : static_cast<long>(std::floor(value + kTypedMargin));
}

} // namespace

Choices& keptChoices()
{
    // Created with the default choices at the first call. All dialogs get a reference to this one
    // object, so a change made in one opening is what the next one shows.
    static Choices choices;
    return choices;
}

void resetKeptChoices()
{
    keptChoices() = Choices {};
}

std::string programCommandLine(std::string_view path)
{
    if (path.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(path);
    std::string word = "\"";
    for (const char c : path) {
        // Each inner quote is written twice: a"b becomes "a""b" with the outer quotes.
        if (c == '"')
            word += '"';
        word += c;
    }
    return word + '"';
}

std::string runStatement(std::string_view program, const RunChoices& choices)
{
    const char* show = choices.minimized ? "RUN_MINIMIZED" : "RUN_NORMAL";
    // Waiting for the end takes precedence. With both choices on, as they are at first, the flag
    // is RUN_MODAL and endWithApp has no effect.
    const char* flags = choices.waitForEnd ? "RUN_MODAL" : choices.endWithApp ? "RUN_AUTOCLOSE" : "0";
    // The path is quoted twice over, first as a word of the command line, then as a macro string.
    return "VtAppRun(" + KsBasicQuote(programCommandLine(program)) + ", " + show + ", " + flags + ")";
}

std::string messageFlags(const MessageChoices& choices, bool pause)
{
    if (!choices.modal)
        return "0";
    std::string flags = "MS_MODAL";
    static const char* const kButtons[] = {"", " + MS_OKCAN", " + MS_YESNO", " + MS_YESNOCAN"};
    // Guards the table index; 0 and any number outside the table add no button flag. In the same
    // way, pause kind 0 adds nothing below.
    if (choices.buttons >= 1 && choices.buttons <= 3)
        flags += kButtons[choices.buttons];
    if (pause && choices.pauseKind == 1)
        flags += " + MP_WAITFORRESPONSE";
    else if (pause && choices.pauseKind == 2)
        flags += " + MP_RESPECTSETTING";
    return flags;
}

std::string stopStatement(std::string_view message, const MessageChoices& choices)
{
    return "VtMacroStop(" + KsBasicQuote(message) + ", " + messageFlags(choices, false) + ")";
}

long pauseMilliseconds(double minutes, double seconds)
{
    // A fraction of a minute is lost, not carried into the seconds: 1.5 minutes and 2.5 seconds
    // give 60000 + 2500 = 62500.
    return truncated(minutes) * 60000 + truncated(seconds * 1000.0);
}

std::string pauseStatement(std::string_view message, const MessageChoices& choices)
{
    return "VtMacroPause(" + KsBasicQuote(message) + ", " + messageFlags(choices, true) + ", "
        + std::to_string(pauseMilliseconds(choices.pauseMinutes, choices.pauseSeconds)) + ")";
}

unsigned delayTenths(double minutes, double seconds)
{
    // Does not check the result against kLongestWaitTenths. 54 minutes 36.7 seconds gives 32400 +
    // 367 = 32767, exactly that limit.
    return static_cast<unsigned>(truncated(minutes) * 600 + truncated(seconds * 10.0));
}

std::string delayStatement(const DelayChoices& choices)
{
    return "VtMacroWait(" + std::to_string(delayTenths(choices.minutes, choices.seconds)) + ")";
}

std::string menuSelectStatement(unsigned id, std::string_view name, bool byName)
{
    return "VtAppMenuSelect(" + std::to_string(id) + ", 0, " + KsBasicQuote(name) + ", "
        + (byName ? "MENU_NAME" : "MENU_ID") + ")";
}

std::string commentLine(std::string_view comment)
{
    std::string line = "' ";
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative,
    // count as below 0x20 and turn accented letters into blanks.
    for (const char c : comment)
        line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
    return line;
}

} // namespace vtins
