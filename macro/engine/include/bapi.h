// The BASIC engine: the interpreter of the macro language.
//
// Contract:
// - One Engine is one interpreter state: its modules, their global
//   variables and the host's registrations.  It is used from one thread;
//   only requestBreak() and setStepping() may be called from any thread.
// - Every call answers a Status; nothing throws out of the engine.  After a
//   failure lastError() tells the module, the 1-based line of that module's
//   text and a message.  A break from the host is a silent, normal stop:
//   Status::Stopped with no error.
// - The engine knows no window: everything it shows, asks or waits for goes
//   through the HostCallbacks.  A missing callback means: output is
//   dropped, MsgBox answers 1 (OK), InputBox answers the default, DoEvents
//   does nothing, "*name" modules cannot be read.
// - Modules are loaded whole or not at all: a load that fails defines
//   nothing, so it can be retried after the module it needs is loaded.
//   Declare, Const, Global and Type names and the Subs and Functions of a
//   module are seen by every module loaded after it.
// - run() may be called again from inside a callback or a declared C
//   function while a macro waits there (the macro continues afterwards).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define VTBENG_API __attribute__((visibility("default")))

namespace vtbeng {

enum class Status {
    Ok = 0,
    Stopped = 1,      // ended by requestBreak(), an End statement or the step hook
    CompileError = 2, // the text is not a valid module or statement
    RuntimeError = 3, // a run-time error that no On Error handler caught
    NotFound = 4,     // no Sub or Function of that name, or an unreadable module
    Limit = 5,        // the instruction or time limit of the options ran out
};

// A value crossing the host interface.
struct VTBENG_API Variant {
    enum Type { Empty, Boolean, Integer, Long, Single, Double, String };
    Type type = Empty;
    int32_t i = 0; // Boolean (0 or -1), Integer, Long
    double d = 0;  // Single, Double
    std::string s; // String

    Variant() = default;
    static Variant fromLong(int32_t v)
    {
        Variant r;
        r.type = Long;
        r.i = v;
        return r;
    }
    static Variant fromDouble(double v)
    {
        Variant r;
        r.type = Double;
        r.d = v;
        return r;
    }
    static Variant fromString(std::string v)
    {
        Variant r;
        r.type = String;
        r.s = std::move(v);
        return r;
    }
    static Variant fromBool(bool v)
    {
        Variant r;
        r.type = Boolean;
        r.i = v ? -1 : 0;
        return r;
    }
    std::string toString() const;
    double toDouble() const;
};

struct VTBENG_API ErrorInfo {
    std::string module; // name the module was loaded under
    int line = 0;       // 1-based line in that module's text, 0 when none
    int code = 0;       // BASIC error number (Err.Number)
    std::string message;
    std::string text() const; // "module(line): message"
};

struct HostCallbacks {
    // Print and Debug.Print: one call per finished line, without the line end.
    std::function<void(const std::string& line)> output;
    // MsgBox prompt, buttons, title: answers the button pressed.
    std::function<int(const std::string& prompt, int buttons, const std::string& title)> msgBox;
    // InputBox: false for Cancel (the macro gets an empty string).
    std::function<bool(
        const std::string& prompt, const std::string& title, const std::string& def, std::string& answer)>
        inputBox;
    // DoEvents, and at least every Options::yieldInterval seconds of a run
    // that calls nothing else: the host's chance to serve its own input
    // (a stop command among it) while a macro loops.
    std::function<void()> yield;
    // DoEvents: everything waiting, repaints of the screen among it; when
    // not set DoEvents calls yield.
    std::function<void()> doEvents;
    // Text of an encoded module "*name" (the host decodes it).
    std::function<bool(const std::string& name, std::string& text)> readContent;
    // Handle (as from dlopen) of the module a Declare names; nullptr falls
    // back to dlopen of "<programFolder>/<module>.so", then "<module>.so".
    std::function<void*(const std::string& module)> resolveModule;
    // Called before each statement while stepping; false stops the macro.
    std::function<bool(const std::string& module, int line)> step;
};

struct Options {
    uint64_t instructionLimit = 0;          // 0: none; for fuzzing
    double timeLimitSeconds = 0;            // 0: none
    double yieldInterval = 0.05;            // seconds between yields of a busy run; 0: only DoEvents
    size_t memoryLimit = size_t(512) << 20; // bytes of strings and arrays
    int maxCallDepth = 4000;                // deeper recursion is "Out of stack space"
    std::string programFolder;              // where declared modules are found
    bool moduleSearch = true;               // false: declared modules only through resolveModule
    bool fileAccess = true;                 // false: Open, Kill, Dir ... fail (fuzzing, untrusted text)
};

// Where a stopped macro stops next (the debugger): at the next statement
// anywhere (Into), the next one of the stopped procedure or its callers
// (Over), the next one of a caller (Out); Run stops only at breakpoints.
enum class StepMode { Run, Into, Over, Out };

// One procedure call of a running macro, as the debugger shows it.
struct StackFrame {
    std::string procedure;
    std::string module;
    int line = 0; // 1-based line of its running statement
};

// A host function callable from macros by name.  A non-empty error turns
// into a run-time error at the calling line.
using NativeFunction = std::function<Variant(const std::vector<Variant>& args, std::string& error)>;

struct State;

class VTBENG_API Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setCallbacks(HostCallbacks callbacks);
    void setOptions(const Options& options);

    // Compiles and registers a module under the given name.
    Status loadModule(const std::string& name, const std::string& text);
    // Reads a file and loads it under its file name; a name beginning with
    // '*' is read through the readContent callback.
    Status loadFile(const std::string& path);
    bool hasModule(const std::string& name) const;

    // Runs a Sub or Function by name (case-insensitive).
    Status run(const std::string& name, const std::vector<Variant>& args = {}, Variant* result = nullptr);
    // Compiles and runs statements in the scope of the loaded modules.
    Status execute(const std::string& statements);
    // Evaluates an expression.
    Status evaluate(const std::string& expression, Variant& result);

    void requestBreak();       // thread-safe; ends the running macro
    void setStepping(bool on); // thread-safe; calls the step callback per statement
    bool isRunning() const;
    int currentLine() const; // line of the running statement, 0 when idle
    std::string currentModule() const;
    const ErrorInfo& lastError() const;

    void registerFunction(const std::string& name, NativeFunction fn);
    void registerConstant(const std::string& name, const Variant& value);

    // The debugger (bdebug.cpp).  A breakpoint stops a run before the
    // statement that starts on that line: the step callback is called as
    // when stepping.  While the run is stopped there (inside the step
    // callback), the host may look at the call stack, evaluate and execute
    // in the scope of a frame, choose the next statement and the step mode
    // for the stop after.
    void setBreakpoint(const std::string& module, int line, bool on);
    void clearBreakpoints();
    std::vector<std::pair<std::string, int>> breakpoints() const;
    // Counted from the stopped frame when the run is stopped, from the
    // outermost one otherwise.
    void setStepMode(StepMode mode);
    int callDepth() const;                     // procedures of the run, 0 when idle
    std::vector<StackFrame> callStack() const; // innermost first
    // Frame 0 is the innermost: its parameters, locals and Statics, the
    // private names of its module and everything public are in scope.
    Status evaluateIn(int frame, const std::string& expression, Variant& result);
    Status executeIn(int frame, const std::string& statements);
    // While stopped: the stopped procedure goes on at the statement that
    // starts on line; false when no statement of it starts there.
    bool setNextStatement(int line);
    std::vector<std::string> modules() const; // names, in load order

    State* state() { return m_state.get(); }

private:
    std::unique_ptr<State> m_state;
};

// The engine as a module loaded at run time: a host that does not link the
// engine finds this one C entry by name and reaches every operation through
// the table it answers (the same build's C++ types cross, so the host must
// come from the same build).
struct EngineEntry {
    int version; // kEngineEntryVersion
    Engine* (*create)();
    void (*destroy)(Engine*);
    void (*setCallbacks)(Engine&, HostCallbacks);
    void (*setOptions)(Engine&, const Options&);
    Status (*loadModule)(Engine&, const std::string& name, const std::string& text);
    Status (*loadFile)(Engine&, const std::string& path);
    bool (*hasModule)(const Engine&, const std::string& name);
    Status (*run)(Engine&, const std::string& name, const std::vector<Variant>& args, Variant* result);
    Status (*execute)(Engine&, const std::string& statements);
    void (*requestBreak)(Engine&);
    bool (*isRunning)(const Engine&);
    const ErrorInfo& (*lastError)(const Engine&);
    void (*registerFunction)(Engine&, const std::string& name, NativeFunction fn);
    void (*registerConstant)(Engine&, const std::string& name, const Variant& value);
    // version 2: evaluation, stepping and the debugger
    Status (*evaluate)(Engine&, const std::string& expression, Variant& result);
    void (*setStepping)(Engine&, bool on);
    int (*currentLine)(const Engine&);
    std::string (*currentModule)(const Engine&);
    void (*setBreakpoint)(Engine&, const std::string& module, int line, bool on);
    void (*clearBreakpoints)(Engine&);
    void (*setStepMode)(Engine&, StepMode mode);
    int (*callDepth)(const Engine&);
    std::vector<StackFrame> (*callStack)(const Engine&);
    Status (*evaluateIn)(Engine&, int frame, const std::string& expression, Variant& result);
    Status (*executeIn)(Engine&, int frame, const std::string& statements);
    bool (*setNextStatement)(Engine&, int line);
    std::vector<std::string> (*modules)(const Engine&);
};
constexpr int kEngineEntryVersion = 2;

} // namespace vtbeng

// Name of the C entry: const vtbeng::EngineEntry* vtbengEntry(void).
#define VTBENG_ENTRY_NAME "vtbengEntry"
extern "C" VTBENG_API const vtbeng::EngineEntry* vtbengEntry(void);

// While the engine calls a declared C function, that function may ask how
// many bytes it may write from an address it received as an argument (the
// rest of the macro's array from an element, a string's length and its
// terminator, a variable's size): the answer, or -1 for an address that is
// no argument of the call running on this thread.  Name of the C entry:
// int64_t vtbengArgCapacity(const void* address).
#define VTBENG_ARG_CAPACITY_NAME "vtbengArgCapacity"
extern "C" VTBENG_API int64_t vtbengArgCapacity(const void* address);

// A function that fills a macro's array in later calls (a list the macro
// extends one call after another) keeps that array, not the address it got:
// the address may be a copy that lives for the call only.  While the engine
// calls it, vtbengArgKeep gives an id for the macro's array behind an
// address of its arguments (0: none, the address is no array element); in
// any later declared call of the same macro, vtbengKeptWrite copies bytes in
// the C layout into that array from `offset` bytes behind the kept address
// (0 done, -1 for an unknown id or bytes past the array's end as it is
// then), and vtbengKeptRelease lets the array go.  Ids end with the engine.
#define VTBENG_ARG_KEEP_NAME "vtbengArgKeep"
#define VTBENG_KEPT_WRITE_NAME "vtbengKeptWrite"
#define VTBENG_KEPT_RELEASE_NAME "vtbengKeptRelease"
extern "C" VTBENG_API uint32_t vtbengArgKeep(const void* address);
extern "C" VTBENG_API int vtbengKeptWrite(uint32_t id, size_t offset, const void* data, size_t size);
extern "C" VTBENG_API void vtbengKeptRelease(uint32_t id);
