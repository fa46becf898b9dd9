// Interpreter state of the BASIC engine: compiled modules, procedures,
// globals, the register stack and the call frames.
#pragma once

#include "bapi.h"
#include "bobject.h"
#include "bopcodes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vtbeng {

struct State;
struct Module;

// A run-time error inside the VM; thrown and caught only within the engine.
struct RuntimeError {
    int code;
    std::string message;
    std::string source; // Err.Source; empty: the module where it happened
};
// Ends the macro silently (break, End, step hook) or at a limit.
struct StopSignal {
    Status status;
};

[[noreturn]] void raiseError(int code, std::string message = {});
std::string standardErrorText(int code);

// Error numbers, as BASIC has them.
enum ErrCode {
    ERR_RETURN_WITHOUT_GOSUB = 3,
    ERR_ILLEGAL_CALL = 5,
    ERR_OVERFLOW = 6,
    ERR_OUT_OF_MEMORY = 7,
    ERR_SUBSCRIPT = 9,
    ERR_FIXED_ARRAY = 10,
    ERR_DIV_ZERO = 11,
    ERR_TYPE_MISMATCH = 13,
    ERR_STRING_SPACE = 14,
    ERR_NO_RESUME = 20,
    ERR_RESUME_WITHOUT_ERROR = 20,
    ERR_STACK = 28,
    ERR_BAD_FILE_NAME_OR_NUMBER = 52,
    ERR_FILE_NOT_FOUND = 53,
    ERR_BAD_FILE_MODE = 54,
    ERR_FILE_ALREADY_OPEN = 55,
    ERR_INPUT_PAST_END = 62,
    ERR_PATH_ACCESS = 75,
    ERR_DLL_NOT_FOUND = 48,
    ERR_ENTRY_NOT_FOUND = 453,
    ERR_ARGUMENT_NOT_OPTIONAL = 449,
    ERR_INVALID_NULL = 94,
};

// Declared type of a variable, parameter, field or result.
struct VarInfo {
    VType type = T_VARIANT;
    int fixLen = 0;
    const TypeDef* rec = nullptr;
    bool isArray = false;
};

struct ParamInfo {
    std::string name;
    VarInfo info;
    bool byVal = false;
    bool optional = false;
    bool paramArray = false; // the last parameter takes the extra arguments as a Variant array
    bool hasDefault = false;
    Value def;
};

// The shape of an array a NEWARR makes.
struct ArrayShape {
    VType et;
    int fixLen;
    const TypeDef* rec;
    int ndim;
    bool fixedSize;
};

// A name of a procedure as the debugger sees it: a register of its frame
// (a ByRef parameter's holds a reference), a Static's global, or a Const.
struct DebugLocal {
    enum Kind { Reg, RefParam, Static, Const } kind = Reg;
    std::string name;
    int index = 0;
    VarInfo info;
    Value value; // Const
};

struct Proc {
    std::string name;
    Module* module = nullptr;
    bool isFunction = false;
    std::vector<ParamInfo> params;
    VarInfo ret;
    int nregs = 0;
    std::vector<Instr> code;
    std::vector<int> lines;      // source line of each instruction
    std::vector<int> stmtStarts; // pc of each statement, ascending
    // pc where a block's last statement goes on (End If, End Select, Next,
    // Loop, Wend), ascending: after that statement, Resume Next goes there
    std::vector<int> blockEnds;
    std::vector<std::pair<int, int>> lineNumbers; // pc and number of each line-number label, ascending
    std::vector<Value> consts;
    std::vector<ArrayShape> shapes;
    int entry = 0; // pc of the locals' initialisation, where a call starts
    // When every local starts as a number 0 or Empty, a call sets them
    // itself and starts at pc 1: the registers and tags.
    bool zeroInitOnly = false;
    std::vector<std::pair<uint16_t, uint8_t>> zeroInits;
    // Its parameters are ByVal numbers, its result a number, and none of
    // its instructions makes a string, array or record: no register of its
    // frame ever holds one, and a return has nothing to release.
    bool holdsNoObjects = false;
    int defined = 0;                     // 0 only declared (body compiled later)
    std::vector<DebugLocal> debugLocals; // parameters, locals, Statics and Consts by name
};

// A C function named by a Declare statement; bound to its module and
// entry at the first call.
struct DeclaredFn {
    std::string name, lib, entry;
    bool isFunction = false;
    std::vector<ParamInfo> params;
    VarInfo ret;
    void* fn = nullptr;  // the entry, once resolved
    void* ffi = nullptr; // call interface (bffi.cpp)
};
DeclaredFn* makeDeclared(State& S, const std::string& name, const std::string& lib, const std::string& alias,
    bool isFunction, std::vector<ParamInfo> params, VarInfo ret);

// A library or host function.
using LibFn = void (*)(State& S, Value* args, int n, Value& ret);
struct Native {
    std::string name;
    LibFn fn = nullptr;
    int minArgs = 0, maxArgs = 0;
    VType ret = T_VARIANT;
    uint32_t refArgs = 0; // bit k: argument k is passed by reference
    NativeFunction host;  // a host-registered function
};

// Kinds of names visible across modules.
struct Symbol {
    enum Kind { Global, Const, Proc_, Declare, Type, Native_ } kind;
    int index = 0; // globals, procs, declares, natives
    VarInfo info;  // globals, consts
    Value value;   // consts
    const TypeDef* type = nullptr;
    Module* module = nullptr;
};

struct Module {
    std::string name;
    std::vector<std::string> lines; // kept for error reporting
    std::unordered_map<std::string, Symbol> privateNames;
    // Breakpoint lines of this module (index: line), rebuilt from the
    // state's list when its epoch differs.
    std::vector<uint8_t> breakLines;
    unsigned breakEpoch = 0;
};

struct OpenFile {
    int number = 0;
    int mode = 0;   // 1 Input, 2 Output, 4 Random, 8 Append, 32 Binary
    int recLen = 0; // Random: bytes per record
    std::FILE* fp = nullptr;
    int column = 0;
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fp)
            std::fclose(fp);
    }
};

struct Frame {
    Proc* proc;
    Value* base;
    const Instr* pc;     // saved when calling out, and on errors
    int handlerMode = 1; // 0 jump to handlerPc, 1 none, 2 resume next
    int handlerPc = 0;
    bool inHandler = false; // an error is being handled (Resume allowed)
    int errPc = 0;          // pc of the failed instruction
    int entryDepth = 0;     // nesting of execute() this frame belongs to
    int gosubBase = 0;      // State::gosubs entries below this belong to callers
};

// The debugger's state (bdebug.cpp).  Breakpoints and a step mode keep
// the VM in its stepping loop; stopAt() decides per statement whether the
// step callback is called.
struct Debugger {
    std::vector<std::pair<std::string, int>> breakpoints; // lower-case module, line
    unsigned breakEpoch = 1;
    StepMode mode = StepMode::Run;
    int modeDepth = 0;                       // frames when the mode was set
    int stoppedFrames = 0;                   // frames of the run stopped in the step callback; 0 when not stopped
    int jumpTo = -1;                         // pc the stopped frame goes on at (set next statement)
    int suspended = 0;                       // evaluations of the debugger in progress: no stops
    std::atomic<bool> stepRequested {false}; // the host's setStepping
};

// The register stack: room for the deepest run is reserved as address
// space at the first run and never moves (references point into it), but
// memory comes to it only as deep as a run reaches: a page is zero, which
// is an Empty value, until it is first written.  used() is the highest
// register a call could write; only up to there values are released.
class ValueStack {
public:
    ValueStack() = default;
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;
    ~ValueStack();
    // reserves n values; false when the address space is not there
    bool reserve(size_t n);
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    Value* data() const { return m_data; }
    // a call will use the registers below end
    void reach(const Value* end)
    {
        if (end > m_high)
            m_high = const_cast<Value*>(end);
    }

private:
    Value* m_data = nullptr;
    size_t m_size = 0;
    Value* m_high = nullptr;
};

struct State {
    State();
    ~State();

    HostCallbacks cb;
    Options opt;

    std::vector<std::unique_ptr<Module>> modules;
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<DeclaredFn>> declares;
    std::vector<std::unique_ptr<TypeDef>> types;
    std::vector<Native> natives;
    std::unordered_map<std::string, int> nativeIndex;
    std::unordered_map<std::string, Symbol> publicNames;
    // The language's own constants (vbCrLf, Null ...): found after every
    // other name, so a macro's own name of the same spelling wins.
    std::unordered_map<std::string, Symbol> builtinNames;
    std::vector<Value> globals;
    std::vector<VarInfo> globalInfo;

    // register stack and frames; fixed so that references stay valid
    ValueStack stack;
    std::vector<Frame> frames;
    int nframes = 0;
    Value* top = nullptr; // first free register

    // An element or field passed by reference points into its array or
    // record: the object stays alive while the register holding the
    // reference may still use it, even when the Variant or slot that held
    // the object gets another value meanwhile.  Pins are released when a
    // call whose arguments start at or below their register returns.
    struct Pin {
        Value* reg;
        Obj* obj;
    };
    std::vector<Pin> pins;
    void pin(Value* reg, Obj* o);
    void unpinFrom(const Value* reg);

    // Arrays behind arguments that declared C functions keep beyond their
    // call (vtbengArgKeep): each holds a count on its array until released
    // or the engine ends; a few at most.
    struct KeptArray {
        uint32_t id;
        ArrObj* array;
        size_t offset; // bytes into the array's C layout
    };
    std::vector<KeptArray> keptArrays;
    uint32_t nextKeptId = 1;
    void releaseKept(size_t index);

    // return addresses of GoSub, of every frame; each frame owns those
    // from its gosubBase up
    std::vector<int> gosubs;

    // Err
    int errNumber = 0;
    std::string errDescription, errSource;
    int errLine = 0; // Erl: the line number at or before the failed statement, 0 when none

    // control from the host
    std::atomic<bool> interrupt {false}; // a break, step or limit check is due
    std::atomic<bool> breakRequested {false};
    std::atomic<bool> stepping {false};
    uint64_t executed = 0; // instructions counted at loop jumps and calls
    std::chrono::steady_clock::time_point startTime;
    std::chrono::steady_clock::time_point lastYield;
    int runDepth = 0;
    Debugger debug;
    int lastStepLine = -1;
    const Proc* lastStepProc = nullptr;

    ErrorInfo lastError;
    std::string printLine; // output line being built
    std::vector<std::unique_ptr<OpenFile>> files;
    uint32_t rndSeed = 0x1234567;
    double lastRnd = 0;

    // File and Dir enumeration
    std::vector<std::string> dirEntries;
    size_t dirPos = 0;

    // Executes proc with its arguments already in base[0..]; runs until the
    // procedure returns.  Throws RuntimeError (uncaught) or StopSignal.
    void call(Proc* p, Value* base);
    void execute(int entryFrame);
    void checkInterrupt();
    // Whether the step callback is called before the statement of f at line.
    bool stopAt(const Frame& f, int line);
    // Stepping is needed for the host's step mode, a breakpoint or a step mode.
    void updateStepping();
    void prepareStack();
    int lineOf(const Frame& f) const;
    void flushOutput();
    void output(const std::string& s);
    size_t strLimit() const { return opt.memoryLimit; }
};

// The names of a stopped frame that immediate text sees (bdebug.cpp):
// its registers as ByRef parameters, its Statics and Consts, its module's
// private names.
struct ScratchScope {
    const Module* module = nullptr;
    std::vector<ParamInfo> params;
    std::vector<Value> refs; // what each parameter refers to
    std::vector<std::pair<std::string, Symbol>> names;
};
// Compiles and runs immediate statements or an expression; with a scope,
// in that frame's names, and what it declared is dropped afterwards.
Status runScratch(State& S, const std::string& source, bool expression, Variant* result, const ScratchScope* scope);

// value helpers shared by the VM and the library
int32_t toLong(const Value& v);
int32_t toInt(const Value& v);
double toDouble(const Value& v);
float toSingle(const Value& v);
// Currency: the value times 10000, rounded half to even; Overflow past
// the range of a 64-bit integer.
int64_t toCurrency(const Value& v);
int64_t currencyFromDouble(double d);
bool toBool(const Value& v);
std::string toStr(const Value& v);
Value makeString(std::string s);
Value fromVariant(const Variant& v);
// The Variant form of a value (Empty for Empty and a missing Optional
// argument); false, with out Empty, for a value that has none (an array,
// an object, a record).
bool toVariant(const Value& a, Variant& out);
Value convertTo(const Value& v, VType t, int fixLen = 0, const TypeDef* rec = nullptr);
Value defaultValue(const VarInfo& info);
Value deepCopy(const Value& v);
void storeRef(const Value& ref, const Value& v);
Value loadRef(const Value& ref);
std::string formatNumber(const Value& v);
Value genericArith(int op, const Value& a, const Value& b);
Value concatValues(const Value& a, const Value& b, size_t limit); // a & b: Null counts as ""
Value nullValue();
int compareValues(const Value& a, const Value& b);         // -1, 0, 1
Value compareText(int op, const Value& a, const Value& b); // a comparison or Like under Option Compare Text
bool likeMatch(const std::string& s, const std::string& pattern);
void layoutType(TypeDef& t);
StrObj* emptyString();
// Elements of an array of a's element type with these bounds; bounds and
// counts into lbound and count.  Errors past memoryLimit.
size_t arrayCount(const ArrObj* a, int ndim, const int32_t* lo, const int32_t* hi, size_t memoryLimit, int32_t* lbound,
    int32_t* count);
Value makeArray(const ArrayShape& sh, const int32_t* lo, const int32_t* hi, size_t memoryLimit);
// A one-dimensional array of n elements of type et from lo (UBound lo - 1
// when n is 0), as Array() and Split() make.
Value makeList(VType et, int32_t lo, size_t n, size_t memoryLimit);
Value* elementSlot(ArrObj* a, const Value* idx, int n, size_t& k);
void storeRaw(void* p, VType et, const Value& v);
void assignInPlace(Value& dst, const Value& src);
void retireStorage(ArrObj* a);
// Boolean, Byte, Integer, Long, Single, Double and Date: the types whose
// values are one number and hold no object.
bool isPlainNumber(VType t);
// The array a takes the shape and elements of the array from, in place, so
// that references to the array object see them; its old elements retire.
void replaceElements(ArrObj* a, ArrObj* from);

// the library (blib.cpp) and declared calls (bffi.cpp)
void registerLibrary(State& S);
// The argument names of a library function for name:=value, comma-separated,
// "[name]" when it may be left out; null when it takes none by name.
const char* libraryArgNames(const std::string& key);
void registerConstants(State& S);
double serialOf(int y, int m, int d);                           // a date as days since 1899-12-30
std::string writeField(const Value& v);                         // a value as Write # writes it
void readInputField(State& S, std::FILE* fp, const Value& ref); // Input # into a reference
void callDeclared(State& S, int index, Value* args, int n, Value& ret);
void freeDeclared(DeclaredFn* d);

} // namespace vtbeng
