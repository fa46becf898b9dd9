// The host's dialogs and events: MsgBox, InputBox, DoEvents and Beep.
#include "blib.h"

#include <cstdio>

namespace vtbeng::lib {

namespace {

// Hands a macro's dialogs to the host through the callbacks in S.cb, and gives each call a fixed
// outcome when its callback is not set, so that a macro also runs without a user interface.
void fMsgBox(State& S, Value* a, int n, Value& r)
{
    std::string prompt = sArg(a, 0);
    int buttons = has(a, n, 1) ? lArg(a, 1) : 0;
    std::string title = has(a, n, 2) ? sArg(a, 2) : std::string();
    // 1 is vbOK, the answer when no host shows the box and the prompt goes to stderr.
    int answer = 1;
    if (S.cb.msgBox)
        answer = S.cb.msgBox(prompt, buttons, title);
    else
        std::fprintf(stderr, "%s\n", prompt.c_str());
    r.setInt(answer, T_INT);
}
void fInputBox(State& S, Value* a, int n, Value& r)
{
    std::string prompt = sArg(a, 0);
    std::string title = has(a, n, 1) ? sArg(a, 1) : std::string();
    std::string def = has(a, n, 2) ? sArg(a, 2) : std::string();
    std::string answer = def;
    // A false return from the host gives an empty string, whatever it left in answer; without a
    // callback the default text is the answer.
    if (S.cb.inputBox && !S.cb.inputBox(prompt, title, def, answer))
        answer.clear();
    r = makeString(answer);
}
void fDoEvents(State& S, Value*, int, Value& r)
{
    if (S.cb.doEvents)
        S.cb.doEvents();
    else if (S.cb.yield)
        S.cb.yield();
    S.checkInterrupt();
    r.setInt(0, T_INT);
}
void fNoOp(State&, Value*, int, Value&)
{
}

const LibEntry dialogsTable[] = {
    {"msgbox", fMsgBox, 1, 5, T_INT, 0},
    {"inputbox", fInputBox, 1, 5, T_STRING, 0},
    {"doevents", fDoEvents, 0, 0, T_INT, 0},
    {"beep", fNoOp, 0, 0, T_VARIANT, 0},
};

} // namespace

std::span<const LibEntry> dialogsFunctions()
{
    return dialogsTable;
}

} // namespace vtbeng::lib
