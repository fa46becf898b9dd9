// The statements the insert tool records, composed from the user's choices,
// and the choices it keeps for the life of the process.
//
//     vtins::MessageChoices c;            // modal, Continue, stop for the time
//     c.pauseKind = 1;                    // wait for a button
//     c.pauseMinutes = 1;
//     c.pauseSeconds = 2.5;
//     vtins::pauseStatement("Look", c);   // VtMacroPause("Look", MS_MODAL + MP_WAITFORRESPONSE, 62500)
//
// The composers are plain functions of their arguments, so that the dialogs
// only read controls and the statements can be checked without a screen.
#ifndef VTINS32_STATEMENTS_H
#define VTINS32_STATEMENTS_H

#include <string>
#include <string_view>

namespace vtins {

// Run external program.
struct RunChoices {
    bool waitForEnd = true; // continue the macro only after the program ends
    bool endWithApp = true; // end the program when the application ends
    bool minimized = false; // run minimized
};

// Stop or pause with a message.
struct MessageChoices {
    bool modal = true;
    int buttons = 0;   // 0 Continue, 1 OK/Cancel, 2 Yes/No, 3 Yes/No/Cancel
    int pauseKind = 0; // 0 stop for the time, 1 wait for a button, 2 the MACRO_PAUSE_TYPE setting
    double pauseMinutes = 0.0;
    double pauseSeconds = 1.0;
};

// Delay.
struct DelayChoices {
    double minutes = 0.0;
    double seconds = 1.0;
};

struct Choices {
    RunChoices run;
    MessageChoices message;
    DelayChoices delay;
    bool menuByName = true; // select a menu command by name, else by id
};

// The choices kept between uses (user-interface thread only).
Choices& keptChoices();
// Back to the initial choices (for tests of a fresh process).
void resetKeptChoices();

// The program path as one word of a command line: quoted when it holds a
// blank, a tab or a double quote (a quote inside doubled), else as it is.
std::string programCommandLine(std::string_view path);
// VtAppRun("<command line>", RUN_NORMAL|RUN_MINIMIZED, RUN_MODAL|RUN_AUTOCLOSE|0)
std::string runStatement(std::string_view program, const RunChoices& choices);

// "0" when not modal, else "MS_MODAL" with the buttons and, for a pause,
// the pause kind added ("MS_MODAL + MS_YESNO + MP_RESPECTSETTING").
std::string messageFlags(const MessageChoices& choices, bool pause);
// VtMacroStop("<message>", <flags>)
std::string stopStatement(std::string_view message, const MessageChoices& choices);
// VtMacroPause("<message>", <flags>, <milliseconds>)
std::string pauseStatement(std::string_view message, const MessageChoices& choices);
// Whole minutes x 60000 + seconds x 1000, each part truncated.
long pauseMilliseconds(double minutes, double seconds);

// The longest wait VtMacroWait takes: its argument is a 16-bit Integer.
constexpr unsigned kLongestWaitTenths = 32767;

// Whole minutes x 600 + seconds x 10, each part truncated.
unsigned delayTenths(double minutes, double seconds);
// VtMacroWait(<tenths>)
std::string delayStatement(const DelayChoices& choices);

// VtAppMenuSelect(<id>, 0, "<name>", MENU_NAME|MENU_ID)
std::string menuSelectStatement(unsigned id, std::string_view name, bool byName);

// "' " and the comment on one line: line breaks and other control
// characters become blanks, so that no part of it turns into macro code.
std::string commentLine(std::string_view comment);

} // namespace vtins

#endif
