// The editor's debugger: the watches, the call stack and the loaded
// modules shown in its panes, the breakpoints a run gets, the stop that
// waits inside the engine's step callback, and the debugger's commands
// (breakpoints, steps, run to cursor, the immediate window).
#include "host_state.h"

#include <cstdio>

namespace vtbas::macrohost {

// A value as the immediate window and the watches show it (the engine's
// own conversions live in the engine, which this library does not link).
static std::string valueText(const vtbeng::Variant& v)
{
    char buffer[64];
    switch (v.type) {
    case vtbeng::Variant::Boolean:
        return v.i ? "True" : "False";
    case vtbeng::Variant::Integer:
    case vtbeng::Variant::Long:
        return std::to_string(v.i);
    // A Single carries about seven digits, so a Single 0.1 that reaches here as 0.10000000149
    // prints as "0.1". The Double case prints fifteen digits, so 0.1 + 0.2 shows "0.3" and not its
    // last-bit noise.
    case vtbeng::Variant::Single:
        std::snprintf(buffer, sizeof buffer, "%.7g", v.d);
        return buffer;
    case vtbeng::Variant::Double:
        std::snprintf(buffer, sizeof buffer, "%.15g", v.d);
        return buffer;
    case vtbeng::Variant::String:
        return v.s;
    // Other types, Empty among them, give an empty string; watchValue therefore names Empty itself
    // before it calls here.
    default:
        return {};
    }
}

// Quotes tell the string "5" from the number 5 in the watch pane. Quotes inside the string are
// shown as they are, not doubled.
static std::string watchValue(const vtbeng::Variant& v)
{
    return v.type == vtbeng::Variant::String ? "\"" + v.s + "\""
        : v.type == vtbeng::Variant::Empty   ? "Empty"
                                             : valueText(v);
}

// Answers with text in every case, so the watch pane keeps one row per watch: the value, the
// engine's message in angle brackets, or "<out of context>" when no stopped run is there to
// evaluate in.
std::string evaluateWatch(const std::string& expression)
{
    Host& h = host();
    if (!h.dbg.stopped || !h.running || !entry())
        return "<out of context>";
    vtbeng::Variant v;
    if (entry()->evaluateIn(*h.running, 0, expression, v) != Status::Ok)
        return "<" + entry()->lastError(*h.running).message + ">";
    return watchValue(v);
}

// Fills the three list panes from the current state. onStep calls it on stopping and again on
// resuming; that second call comes after dbg.stopped is cleared, so the watches then read "<out of
// context>".
void refreshPanes()
{
    Host& h = host();
    std::vector<std::string> lines;
    // Row i of the pane is watch i. watchChosen takes the row as an index into the same vector, so
    // the order must stay the same and no watch may be skipped.
    for (const std::string& w : h.dbg.watches)
        lines.push_back(w + " = " + evaluateWatch(w));
    frame().setPaneLines(vtbas::kPaneWatch, lines);
    lines.clear();
    if (h.running && entry())
        for (const vtbeng::StackFrame& f : entry()->callStack(*h.running))
            lines.push_back(f.procedure + "  (" + displayName(f.module) + ", line " + std::to_string(f.line) + ")");
    frame().setPaneLines(vtbas::kPaneStack, lines);
    lines.clear();
    // With no run, the modules come from the engine compiled for the active module, if there is
    // one. With neither, the pane is emptied.
    Engine* engine = h.running;
    if (!engine) {
        auto it = h.compiled.find(h.active);
        engine = it == h.compiled.end() ? nullptr : it->second.engine;
    }
    if (engine && entry())
        for (const std::string& m : entry()->modules(*engine))
            lines.push_back(displayName(m));
    frame().setPaneLines(vtbas::kPaneLoaded, lines);
}

// Replaces the engine's breakpoints with the debugger's own, those of every file and not just of
// path. The caller must have a loaded engine library, since entry() is used unchecked.
void applyBreakpoints(Engine& engine, const std::string& path)
{
    Host& h = host();
    entry()->clearBreakpoints(engine);
    if (vtsysIsHeadless()) {
        if (auto bp = h.dbg.breakpoints.find(path); bp != h.dbg.breakpoints.end())
            for (int line : bp->second)
                std::fprintf(stderr,
                    "%s: the breakpoint at line %d of %s is ignored: the debugger is off in a headless run\n", kCaption,
                    line, path.c_str());
        return;
    }
    for (const auto& [file, lines] : h.dbg.breakpoints)
        for (int line : lines)
            entry()->setBreakpoint(engine, file, line, true);
    // The run-to-cursor target goes in as an ordinary engine breakpoint; onStep takes it out again
    // at the first stop.
    if (!h.dbg.runTo.empty())
        entry()->setBreakpoint(engine, h.dbg.runTo, h.dbg.runToLine, true);
}

void showLine(const std::string& module, int line, bool select)
{
    Host& h = host();
    if (h.editor.count(module))
        activate(module);
    // The marks belong to the text now in the editor. If the module could not be made the active
    // one, marking its line number would mark an unrelated line of another text.
    if (module != h.active)
        return;
    frame().clearMarks(CEMARK_RUNNING);
    frame().markLine(line, CEMARK_RUNNING, true);
    if (select) {
        // The caret at the line's start, scrolled into view.
        HWND edit = frame().edit();
        const LRESULT at = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
        SendMessage(edit, EM_SCROLLCARET, 0, 0);
        frame().showCaret();
    }
}

// Called for a line about to run; the return value tells the engine whether to go on. A stop does
// not return to the engine: it pumps messages here until a debugger command sets dbg.resume, so
// the macro's stack stays alive beneath.
bool onStep(const std::string& module, int line)
{
    Host& h = host();
    Debugger& d = h.dbg;
    if (!h.running)
        return true;
    const auto bp = d.breakpoints.find(module);
    const bool atBreakpoint
        = (bp != d.breakpoints.end() && bp->second.count(line)) || (module == d.runTo && line == d.runToLine);
    const int depth = entry()->callDepth(*h.running);
    // Depth decides where Over and Out end. Stopped at depth 1, Over passes the lines of a called
    // procedure at depth 2 and ends at the next line at depth 1; Out from depth 2 ends at a line
    // of depth 1 or less.
    const bool stepEnds = d.stepping
        && (d.stepKind == Debugger::kInto || (d.stepKind == Debugger::kOver && depth <= d.stepDepth)
            || (d.stepKind == Debugger::kOut && depth < d.stepDepth));
    if ((!stepEnds && !atBreakpoint) || vtsysIsHeadless()) {
        // A show-code or trace run: the running line is shown as it goes
        // (headless too: the editor's text is there, only nobody to stop for).
        d.shownLine = line;
        showLine(module, line, h.trace != 0);
        if (h.trace) {
            // Paints the mark before the line runs; otherwise a busy macro would move on before
            // the paint message was handled.
            UpdateWindow(frame().frame());
            onDoEvents();
        }
        return true;
    }
    if (!d.runTo.empty()) {
        // Run to cursor's breakpoint is used up at the first stop, unless
        // the user has one there too.
        const auto user = d.breakpoints.find(d.runTo);
        if (user == d.breakpoints.end() || !user->second.count(d.runToLine))
            entry()->setBreakpoint(*h.running, d.runTo, d.runToLine, false);
        d.runTo.clear();
    }
    // A stop for whatever reason ends the step in progress, so a breakpoint hit halfway through a
    // Step Over does not leave that step pending.
    d.stepping = false;
    d.stopped = true;
    d.module = module;
    d.line = line;
    // Must be reset before the loop: the loop runs while this is kWaiting, and debugStep ends it
    // by storing another value from inside a dispatched message.
    d.resume = Debugger::kWaiting;
    showEditor();
    showLine(module, line, true);
    refreshPanes();
    SetFocus(frame().edit());
    MSG msg;
    while (d.resume == Debugger::kWaiting) {
        if (!frame().visible()) {
            // The editor was closed: nobody is there to step; the macro goes on.
            d.resume = Debugger::kContinue;
            break;
        }
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The loop that ends the program must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            d.resume = Debugger::kStop;
            break;
        }
        dispatchAsTheProgramDoes(msg);
    }
    d.stopped = false;
    frame().clearMarks(CEMARK_RUNNING);
    // Taken out before the field is reset, so the next stop starts out waiting again.
    const Debugger::Resume resume = d.resume;
    d.resume = Debugger::kWaiting;
    // A message handled during the wait may have ended the run. The engine pointer is then gone,
    // and nothing below may use it.
    if (!h.running)
        return false;
    d.stepKind = resume;
    // Depth is measured at the line being left, which is the level Over and Out compare the later
    // lines with.
    d.stepDepth = entry()->callDepth(*h.running);
    d.stepping = resume == Debugger::kInto || resume == Debugger::kOver || resume == Debugger::kOut;
    switch (resume) {
    case Debugger::kInto:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Into);
        break;
    case Debugger::kOver:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Over);
        break;
    case Debugger::kOut:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Out);
        break;
    // Continue and stop both come here; what tells them apart is the return value below.
    default:
        entry()->setStepMode(*h.running, vtbeng::StepMode::Run);
        break;
    }
    refreshPanes();
    return resume != Debugger::kStop;
}

// ---- the debugger's commands

void toggleBreakpoint(const std::string& module, int line)
{
    Host& h = host();
    if (module.empty() || line < 1)
        return;
    // The subscript creates an empty set for a module without breakpoints. The check below erases
    // a set left empty, after which this reference is dead.
    std::set<int>& lines = h.dbg.breakpoints[module];
    const bool on = !lines.count(line);
    if (on)
        lines.insert(line);
    else
        lines.erase(line);
    if (lines.empty())
        h.dbg.breakpoints.erase(module);
    frame().markLine(line, CEMARK_BREAKPOINT, on);
    // A run in progress learns of the change at once; a later run gets its breakpoints from
    // applyBreakpoints.
    if (h.running && entry())
        entry()->setBreakpoint(*h.running, module, line, on);
}

// One entry for the step commands and run to cursor. During a stop it just leaves the answer in
// dbg.resume for the loop in onStep; with no macro active it starts Main of the active module.
void debugStep(int code)
{
    Host& h = host();
    Debugger& d = h.dbg;
    if (vtsysIsHeadless()) {
        std::fprintf(stderr, "%s: the debugger is off in a headless run\n", kCaption);
        return;
    }
    if (code == vtbas::kCodeRunToCursor) {
        d.runTo = h.active;
        d.runToLine = frame().caretLine();
        // The engine of a stopped run has its breakpoints already, so the new target must be added
        // by hand. The resume below is then kContinue, and the run goes on until it reaches that
        // line.
        if (d.stopped && h.running)
            entry()->setBreakpoint(*h.running, d.runTo, d.runToLine, true);
    }
    if (d.stopped) {
        d.resume = code == vtbas::kCodeStepInto ? Debugger::kInto
            : code == vtbas::kCodeStepOver      ? Debugger::kOver
            : code == vtbas::kCodeStepOut       ? Debugger::kOut
                                                : Debugger::kContinue;
        return;
    }
    if (macroActive() || h.active.empty())
        return;
    // A step command that starts a run stops at the first line reached, because Into ends at
    // whatever line comes next. Run to cursor starts without stepping and relies on its
    // breakpoint.
    d.stepping = code != vtbas::kCodeRunToCursor;
    d.stepKind = Debugger::kInto;
    runSub(h.active, "Main");
}

// Runs one line typed in the immediate window and returns the text to show under it, empty when
// there is nothing to say. "? 1 + 2" evaluates " 1 + 2" and answers "3"; a line without the
// question mark is executed as a statement.
std::string immediateLine(const std::string& line)
{
    Host& h = host();
    if (!entry())
        return vtbas::engineModule().error;
    Engine* engine = h.running;
    if (!engine) {
        // Without a running engine but with a run under way, compiling or using another engine is
        // refused.
        if (h.runDepth > 0)
            return "<a macro is running>";
        engine = compiledScript(h.active.empty() ? h.currentScript : h.active);
        if (!engine)
            return "<the module does not compile>";
    }
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos)
        return {};
    if (line[at] == '?') {
        vtbeng::Variant v;
        if (entry()->evaluateIn(*engine, 0, line.substr(at + 1), v) != Status::Ok)
            return entry()->lastError(*engine).message;
        return valueText(v);
    }
    if (entry()->executeIn(*engine, 0, line.substr(at)) != Status::Ok)
        return entry()->lastError(*engine).message;
    // A statement may have changed a variable that a watch shows.
    refreshPanes();
    return {};
}

void watchChosen(int index, bool remove)
{
    Host& h = host();
    if (index < 0 || index >= static_cast<int>(h.dbg.watches.size()))
        return;
    auto it = h.dbg.watches.begin() + index;
    if (remove) {
        h.dbg.watches.erase(it);
    } else {
        // The dialog edits a copy, so Cancel leaves the watch as it was. An expression emptied and
        // confirmed with OK removes the watch.
        std::string expression = *it;
        if (!frame().askText("Edit Watch", "Expression:", expression))
            return;
        if (expression.empty())
            h.dbg.watches.erase(it);
        else
            *it = expression;
    }
    refreshPanes();
}

// Keeps breakpoints on their statements when an edit adds or removes lines. It compares the number
// of line breaks before and after, finds the first difference, and moves the breakpoints below it
// by that amount.
void shiftBreakpoints(const std::string& path, const std::string& before, const std::string& after)
{
    Host& h = host();
    auto bp = h.dbg.breakpoints.find(path);
    if (bp == h.dbg.breakpoints.end())
        return;
    const long delta = static_cast<long>(std::count(after.begin(), after.end(), '\n'))
        - static_cast<long>(std::count(before.begin(), before.end(), '\n'));
    if (delta == 0)
        return;
    size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    // The first line that changed, and whether the change began at its start.
    const int changed
        = 1 + static_cast<int>(std::count(before.begin(), before.begin() + static_cast<long>(same), '\n'));
    const bool atStart = same == 0 || before[same - 1] == '\n';
    const int firstMoved = atStart ? changed : changed + 1;
    std::set<int> moved;
    for (int line : bp->second) {
        if (line < firstMoved)
            moved.insert(line);
        else if (delta > 0 || line >= firstMoved - static_cast<int>(delta))
            moved.insert(line + static_cast<int>(delta));
    }
    // The old places must be cleared in the running engine before the set is replaced, as they are
    // known only from it.
    if (h.running && entry())
        for (int line : bp->second)
            entry()->setBreakpoint(*h.running, path, line, false);
    bp->second = moved;
    frame().clearMarks(CEMARK_BREAKPOINT);
    for (int line : moved) {
        frame().markLine(line, CEMARK_BREAKPOINT, true);
        if (h.running && entry())
            entry()->setBreakpoint(*h.running, path, line, true);
    }
    if (moved.empty())
        h.dbg.breakpoints.erase(bp);
}

} // namespace vtbas::macrohost
