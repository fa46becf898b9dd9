// Calls, errors and the host interface of the BASIC engine.
//
// Every Engine entry point is a protected call: compile errors, run-time
// errors, stops and any other exception (out of memory included) become a
// Status and lastError(); nothing is thrown to the host.
#include "bcode.h"
#include "bstate.h"
#include "vtbase/file.h"

#include <algorithm>
#include <cstdio>
#include <sys/mman.h>
#include <type_traits>

namespace vtbeng {

State::State()
{
    // Compiler::newGlobal refuses a global once size reaches capacity, so this reservation of
    // 65536 slots is also the limit. The vector therefore does not reallocate as modules load, and
    // references into it stay valid.
    globals.reserve(size_t(1) << 16);
    registerLibrary(*this);
    registerConstants(*this);
}

// The register stack and the frames are sized from the options at the
// first run and never move afterwards: references point into them.
void State::prepareStack()
{
    // A stack that exists is kept, so a maxCallDepth set after the first run no longer changes the
    // sizes.
    if (!stack.empty())
        return;
    size_t depth = size_t(std::clamp(opt.maxCallDepth, 16, 100000));
    // 64 registers per level, within bounds: a depth of 4000 gives 256000 values, 16 gives 1024
    // and is raised to 4096, and 100000 is cut to 2097152.
    if (!stack.reserve(std::clamp<size_t>(depth * 64, 4096, size_t(1) << 21)))
        throw std::bad_alloc();
    frames.resize(depth + 2);
    top = stack.data();
}

bool ValueStack::reserve(size_t n)
{
    static_assert(std::is_standard_layout_v<Value>, "a zero page holds Empty values");
    // No constructor runs on these slots: anonymous pages read as zero bytes, which must stay the
    // form of an Empty Value. MAP_NORESERVE keeps the large range cheap, as a page takes memory
    // when it is first touched.
    void* p
        = mmap(nullptr, n * sizeof(Value), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return false;
    m_data = static_cast<Value*>(p);
    m_size = n;
    m_high = m_data;
    return true;
}

ValueStack::~ValueStack()
{
    if (!m_data)
        return;
    // one past the last register a call could write, and the one the
    // checks keep free above it
    Value* end = std::min(m_high + 1, m_data + m_size);
    // Stopping at the high mark avoids touching pages that no call used. The destructors must run
    // before munmap, since they read the slots.
    for (Value* v = m_data; v < end; ++v)
        v->~Value();
    munmap(m_data, m_size * sizeof(Value));
}

State::~State()
{
    // The loop ends because releaseKept shrinks the list; going from the back leaves the indexes
    // of the other entries as they are.
    while (!keptArrays.empty())
        releaseKept(keptArrays.size() - 1);
    files.clear();
    globals.clear();
    while (!declares.empty()) {
        // release() leaves a null pointer in the vector, so pop_back deletes nothing and
        // freeDeclared alone disposes of the entry.
        freeDeclared(declares.back().release());
        declares.pop_back();
    }
}

void State::output(const std::string& s)
{
    // Text gathers here until flushOutput hands the whole line to the host.
    printLine += s;
}

void State::flushOutput()
{
    if (cb.output)
        cb.output(printLine);
    // Cleared without a callback too, or the pending line would keep growing.
    printLine.clear();
}

OpenFile* findFile(State& S, int n)
{
    for (auto& f : S.files)
        if (f->number == n)
            return f.get();
    return nullptr;
}

// The column a line has reached: characters after its last line end.
static size_t columnOf(const std::string& text, size_t before)
{
    size_t nl = text.rfind('\n');
    // With before = 10, "abc" ends at column 13, while "ab\ncde" ends at 3 whatever the column
    // was.
    return nl == std::string::npos ? before + text.size() : text.size() - nl - 1;
}

// Print's form of a value: a number with a space before it (where a minus
// would stand) and one after it; Null as the word.
static std::string printText(const Value& v)
{
    if (v.tag == T_NULL)
        return "Null";
    // Booleans and dates count as numeric types, so they are excluded by name and print without
    // the trailing space.
    if (isNumericType(VType(v.tag)) && v.tag != T_BOOL && v.tag != T_DATE)
        return formatNumber(v) + ' ';
    return toStr(v);
}

// Print and Write #: kind as OP_PRINT's c.  A comma moves to the next print
// zone of 14 columns, Tab(n) to column n (on the next line when the line is
// already past it), Spc(n) writes n spaces.
void printTo(State& S, int file, int kind, const Value& v)
{
    std::string text;
    // Kinds 0, 4 and 5 get their text here. Kinds 2, 6 and 7 become spaces below, once the column
    // is known, and kind 3 has no text and ends the line.
    switch (kind) {
    case 0:
        text = printText(v);
        break;
    case 4:
        text = writeField(v);
        break;
    case 5:
        text = ",";
        break;
    default:
        break;
    }
    OpenFile* f = nullptr;
    // A negative file number means the host's output, and f stays null for it.
    if (file >= 0) {
        f = findFile(S, file);
        if (!f)
            raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
        if (f->mode == 1)
            raiseError(ERR_BAD_FILE_MODE);
    }
    // A file carries its column from one call to the next; for the host it is worked out from the
    // pending line, which starts at column 0 after each flush.
    const size_t column = f ? size_t(f->column) : columnOf(S.printLine, 0);
    bool newLine = kind == 3;
    // At column 5 this gives 9 spaces; at column 14, exactly on a zone, it gives 14 and not 0, so
    // a comma moves on every time.
    if (kind == 2)
        text.assign(14 - column % 14, ' ');
    if (kind == 6 || kind == 7) {
        int32_t n = std::max(toLong(v), kind == 6 ? 1 : 0);
        if (n > 32767)
            raiseError(ERR_ILLEGAL_CALL);
        // Columns count from 0 here and from 1 in Tab. Tab(10) at column 4 wants 9 and adds five
        // spaces; at column 12 it starts a new line and adds nine. Spc cannot want less than the
        // current column, so it stays on the line.
        const size_t want = kind == 6 ? size_t(n) - 1 : column + size_t(n);
        if (want < column)
            newLine = true;
        text.assign(want < column ? want : want - column, ' ');
    }
    if (!f) {
        if (newLine)
            S.flushOutput();
        if (kind == 3)
            return;
        // Checked after a possible flush, so the limit applies to the line the text will really
        // join.
        if (S.printLine.size() + text.size() > S.opt.memoryLimit)
            raiseError(ERR_STRING_SPACE);
        S.output(text);
        return;
    }
    if (newLine) {
        std::fputc('\n', f->fp);
        f->column = 0;
    }
    std::fwrite(text.data(), 1, text.size(), f->fp);
    // For kind 3 the text is empty and the column stays 0. The cap keeps a very long line within
    // the int that holds the column.
    f->column = int(std::min<size_t>(columnOf(text, size_t(f->column)), INT32_MAX));
}

std::string Variant::toString() const
{
    switch (type) {
    case Empty:
        return {};
    case Boolean:
        return i ? "True" : "False";
    case Integer:
    case Long:
        return std::to_string(i);
    case Single: {
        // Rebuilt as an engine value so that the host sees the number formatted by the same toStr
        // as a macro; the cast to float restores Single precision first.
        Value v;
        v.setSingle(float(d));
        return toStr(v);
    }
    case Double: {
        Value v;
        v.setDouble(d);
        return toStr(v);
    }
    case String:
        return s;
    }
    return {};
}

double Variant::toDouble() const
{
    switch (type) {
    case Boolean:
    case Integer:
    case Long:
        return i;
    case Single:
    case Double:
        return d;
    case String: {
        Value v = makeString(s);
        return vtbeng::toDouble(v);
    }
    default:
        return 0;
    }
}

std::string ErrorInfo::text() const
{
    // Gives "Mod(12): message", "Mod: message" when the line is 0, and the bare message when there
    // is no module either.
    std::string t = module;
    if (line > 0)
        t += "(" + std::to_string(line) + ")";
    if (!t.empty())
        t += ": ";
    return t + message;
}

namespace {

// The result of a Function; a value with no Variant form gives Empty.
Variant resultVariant(const Value& a)
{
    Variant v;
    toVariant(a, v);
    return v;
}

// Runs a procedure with its arguments as a protected call.
class Run {
public:
    // Remembers the frame count, GoSub depth and stack top that the destructor goes back to. The
    // comma expression calls prepareStack before reading S.top, which has no stack to point into
    // until then.
    explicit Run(State& S)
        : S(S)
        , m_frames(S.nframes)
        , m_gosubs(S.gosubs.size())
        , m_top((S.prepareStack(), S.top))
    {
        // Nested runs skip this, so they spend the instruction and time limits of the outermost
        // run instead of starting fresh ones.
        if (S.runDepth++ == 0) {
            S.executed = 0;
            S.startTime = std::chrono::steady_clock::now();
            S.lastYield = S.startTime;
            S.lastError = ErrorInfo {};
            S.lastStepLine = -1;
            S.lastStepProc = nullptr;
        }
    }
    ~Run()
    {
        // frames left by an error or a stop end here
        for (int j = S.nframes - 1; j >= m_frames; --j) {
            // Registers are released before nframes drops, while the frame still tells their base
            // and number.
            Frame& d = S.frames[size_t(j)];
            for (int r = 0; r < d.proc->nregs; ++r)
                d.base[r].release();
        }
        S.nframes = m_frames;
        // a GoSub of a frame that ended here must not be returned to
        if (S.gosubs.size() > m_gosubs)
            S.gosubs.resize(m_gosubs);
        S.unpinFrom(m_top);
        S.top = m_top;
        // Only the outermost run cleans up for the whole engine: a partly printed line goes out, a
        // break request does not carry over into the next run, and open files are dropped.
        if (--S.runDepth == 0) {
            // a step that was under way ends with the run
            S.debug.mode = StepMode::Run;
            S.updateStepping();
            if (!S.printLine.empty())
                S.flushOutput();
            S.breakRequested.store(false);
            S.files.clear();
        }
    }
    Status go(Proc* p, const std::vector<Variant>& args, Variant* result)
    {
        return guard([&] {
            Value* base = S.top;
            // At least one slot, because base[0] receives a Function's result even when there are
            // no parameters.
            size_t n = std::max<size_t>(p->params.size(), 1);
            if (base + n + p->nregs + 1 > S.stack.data() + S.stack.size())
                raiseError(ERR_STACK);
            // Raises the mark before the slots are written, so that ~ValueStack covers them.
            S.stack.reach(base + n + p->nregs + 1);
            bool rest = !p->params.empty() && p->params.back().paramArray;
            // With three parameters, the last a ParamArray, fixed is 2: five arguments put args 2
            // to 4 into elements 0 to 2, and a single argument leaves the array empty.
            size_t fixed = p->params.size() - (rest ? 1 : 0);
            if (args.size() > p->params.size() && !rest)
                raiseError(ERR_ILLEGAL_CALL, "Too many arguments to " + p->name);
            if (rest) {
                // the arguments past the fixed ones, as the ParamArray's Variant array
                Value arr = makeList(T_VARIANT, 0, args.size() > fixed ? args.size() - fixed : 0, S.opt.memoryLimit);
                auto* a = static_cast<ArrObj*>(arr.o);
                for (size_t k = fixed; k < args.size(); ++k)
                    a->vals[k - fixed] = fromVariant(args[k]);
                base[fixed] = std::move(arr);
            }
            for (size_t k = 0; k < fixed; ++k) {
                const ParamInfo& pi = p->params[k];
                if (k < args.size()) {
                    Value v = fromVariant(args[k]);
                    if (pi.info.isArray || pi.info.type == T_RECORD)
                        raiseError(ERR_TYPE_MISMATCH, "Argument " + pi.name + " cannot be given by the host");
                    base[k] = pi.info.type == T_VARIANT ? v : convertTo(v, pi.info.type, pi.info.fixLen);
                } else if (pi.optional) {
                    // A missing optional argument takes its declared default, converted to the
                    // parameter's type, or kept in its own type for a Variant. Without a default,
                    // a Variant gets an error value and not Empty, and a typed parameter gets its
                    // type's initial value.
                    if (pi.hasDefault)
                        base[k] = convertTo(pi.def, pi.info.type == T_VARIANT ? VType(pi.def.tag) : pi.info.type);
                    else if (pi.info.type == T_VARIANT)
                        base[k].setInt(0, T_ERRVAL);
                    else
                        base[k] = defaultValue(pi.info);
                } else {
                    raiseError(ERR_ARGUMENT_NOT_OPTIONAL, "Argument not optional: " + pi.name);
                }
            }
            S.call(p, base);
            // Reached only when the call returned normally; after an error or a stop the caller's
            // result is left untouched.
            if (result)
                *result = p->isFunction ? resultVariant(base[0]) : Variant();
            base[0].release();
        });
    }
    // The arguments are references the caller made (the debugger's scope).
    Status goBound(Proc* p, const std::vector<Value>& refs, Variant* result)
    {
        return guard([&] {
            Value* base = S.top;
            size_t n = std::max<size_t>(refs.size(), 1);
            if (base + n + p->nregs + 1 > S.stack.data() + S.stack.size())
                raiseError(ERR_STACK);
            S.stack.reach(base + n + p->nregs + 1);
            // refs must be in the order of p's parameters, as scopeOf builds them. They go in
            // without conversion: each points at a variable of the stopped frame, so an assignment
            // in the immediate text changes that variable.
            for (size_t k = 0; k < refs.size(); ++k)
                base[k] = refs[k];
            S.call(p, base);
            if (result)
                *result = p->isFunction ? resultVariant(base[0]) : Variant();
            base[0].release();
        });
    }
    template<typename F> Status guard(F&& body)
    {
        try {
            // The handlers run before ~Run unwinds, so fillError can still find the frame that
            // failed.
            body();
            return Status::Ok;
        } catch (const RuntimeError& e) {
            fillError(e.code, e.message);
            return Status::RuntimeError;
        } catch (const StopSignal& s) {
            if (s.status == Status::Limit) {
                // Both limits arrive as the same status; the instruction count tells them apart,
                // and an instructionLimit of 0 rules that cause out. Other stops leave lastError
                // as it is.
                fillError(0,
                    S.opt.instructionLimit && S.executed > S.opt.instructionLimit ? "Instruction limit reached"
                                                                                  : "Time limit reached");
            }
            return s.status;
        } catch (const std::bad_alloc&) {
            fillError(ERR_OUT_OF_MEMORY, "Out of memory");
            return Status::RuntimeError;
        } catch (const std::exception& e) {
            fillError(ERR_ILLEGAL_CALL, e.what());
            return Status::RuntimeError;
        }
    }

private:
    void fillError(int code, const std::string& msg)
    {
        // the innermost frame still standing is where it failed
        ErrorInfo& e = S.lastError;
        // Inside a nested run the first message is kept, being nearest the failure; the outermost
        // run writes its own.
        if (!e.message.empty() && S.runDepth > 1)
            return; // a nested run already told
        e.code = code;
        e.message = msg;
        // An error before the call, such as too many arguments, has no frame of this run, so
        // module and line are not set.
        if (S.nframes > m_frames) {
            const Frame& f = S.frames[size_t(S.nframes - 1)];
            e.module = f.proc->module->name;
            e.line = S.lineOf(f);
        }
    }
    State& S;
    int m_frames;
    size_t m_gosubs;
    Value* m_top;
};

Proc* findProc(State& S, const std::string& name)
{
    std::string key = lowerCase(name);
    // Public procedures win over private ones, and among private ones the earliest module in the
    // list. A public name of another kind does not end the search.
    auto it = S.publicNames.find(key);
    if (it != S.publicNames.end() && it->second.kind == Symbol::Proc_)
        return S.procs[size_t(it->second.index)].get();
    for (auto& m : S.modules) {
        auto p = m->privateNames.find(key);
        if (p != m->privateNames.end() && p->second.kind == Symbol::Proc_)
            return S.procs[size_t(p->second.index)].get();
    }
    return nullptr;
}

} // namespace

Engine::Engine()
    : m_state(std::make_unique<State>())
{
}
Engine::~Engine() = default;

void Engine::setCallbacks(HostCallbacks callbacks)
{
    m_state->cb = std::move(callbacks);
}

void Engine::setOptions(const Options& options)
{
    m_state->opt = options;
    // Zero or less means the default of 4000. The lower bound of 16 is applied later, in
    // prepareStack.
    if (m_state->opt.maxCallDepth <= 0)
        m_state->opt.maxCallDepth = 4000;
    if (m_state->opt.maxCallDepth > 100000)
        m_state->opt.maxCallDepth = 100000;
}

Status Engine::loadModule(const std::string& name, const std::string& text)
{
    State& S = *m_state;
    S.lastError = ErrorInfo {};
    try {
        compileModule(S, name, text);
        return Status::Ok;
    } catch (const CompileError& e) {
        S.lastError = ErrorInfo {name, e.line, 0, e.message};
    } catch (const RuntimeError& e) {
        S.lastError = ErrorInfo {name, 0, e.code, e.message};
    } catch (const std::bad_alloc&) {
        S.lastError = ErrorInfo {name, 0, ERR_OUT_OF_MEMORY, "Out of memory"};
    } catch (const std::exception& e) {
        S.lastError = ErrorInfo {name, 0, 0, e.what()};
    }
    return Status::CompileError;
}

Status Engine::loadFile(const std::string& path)
{
    State& S = *m_state;
    std::string text;
    std::string name = path;
    if (!path.empty() && path[0] == '*') {
        // The host gets the path with its star, while the module is named without it: "*init"
        // loads as "init".
        name = path.substr(1);
        if (!S.cb.readContent || !S.cb.readContent(path, text)) {
            S.lastError = ErrorInfo {name, 0, ERR_FILE_NOT_FOUND, "Cannot read the module " + path};
            return Status::NotFound;
        }
    } else {
        if (const int err = vtbase::readRegularFile(path, text, vtbase::kLargestMacroFile)) {
            S.lastError = ErrorInfo {path, 0, ERR_FILE_NOT_FOUND,
                "Cannot open " + path + ": " + vtbase::fileProblem(err, vtbase::kLargestMacroFile)};
            return Status::NotFound;
        }
        auto slash = path.find_last_of('/');
        // "/a/b/x.bas" becomes "x.bas", so files of one name in different directories share a
        // module name.
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return loadModule(name, text);
}

bool Engine::hasModule(const std::string& name) const
{
    std::string key = lowerCase(name);
    for (auto& m : m_state->modules)
        if (lowerCase(m->name) == key)
            return true;
    return false;
}

Status Engine::run(const std::string& name, const std::vector<Variant>& args, Variant* result)
{
    State& S = *m_state;
    Proc* p = findProc(S, name);
    if (!p) {
        S.lastError = ErrorInfo {{}, 0, 0, "No Sub or Function named " + name};
        return Status::NotFound;
    }
    Run r(S);
    return r.go(p, args, result);
}

// Compiles immediate statements (or one expression) as a scratch procedure
// and runs it; what it declared is dropped again unless a run is under way.
Status runScratch(State& S, const std::string& source, bool expression, Variant* result, const ScratchScope* scope)
{
    // Taken before compiling, so that a failed compile can be undone as well.
    LoadMark mark = markState(S);
    Proc* p = nullptr;
    try {
        p = compileScratch(S, source, expression, scope);
    } catch (const CompileError& e) {
        rollbackState(S, mark);
        S.lastError = ErrorInfo {"(immediate)", e.line, 0, e.message};
        return Status::CompileError;
    } catch (const RuntimeError& e) {
        rollbackState(S, mark);
        S.lastError = ErrorInfo {"(immediate)", 0, e.code, e.message};
        return Status::CompileError;
    }
    Status st;
    {
        // The inner block ends the Run before any rollback: its destructor reads the procedures of
        // leftover frames, and runDepth is 0 below only after it has counted down.
        Run r(S);
        st = scope ? r.goBound(p, scope->refs, result) : r.go(p, {}, result);
    }
    // Debugger text, which has a scope, is dropped even though the stopped run is still under way.
    if (S.runDepth == 0 || scope)
        rollbackState(S, mark);
    return st;
}

Status Engine::execute(const std::string& statements)
{
    return runScratch(*m_state, statements, false, nullptr, nullptr);
}

Status Engine::evaluate(const std::string& expression, Variant& result)
{
    return runScratch(*m_state, expression, true, &result, nullptr);
}

void Engine::requestBreak()
{
    m_state->breakRequested.store(true);
}

void Engine::setStepping(bool on)
{
    // Unlike a step mode, which stopAt resets at a stop, this request holds until it is turned off
    // here.
    m_state->debug.stepRequested.store(on);
    m_state->updateStepping();
}

bool Engine::isRunning() const
{
    return m_state->runDepth > 0;
}

int Engine::currentLine() const
{
    const State& S = *m_state;
    // Takes the innermost frame as it is, scratch code included, where callStack leaves that out.
    if (S.nframes == 0)
        return 0;
    return S.lineOf(S.frames[size_t(S.nframes - 1)]);
}

std::string Engine::currentModule() const
{
    const State& S = *m_state;
    if (S.nframes == 0)
        return {};
    return S.frames[size_t(S.nframes - 1)].proc->module->name;
}

const ErrorInfo& Engine::lastError() const
{
    // The reference is to the live record, which a later load or run overwrites; copy it to keep
    // it.
    return m_state->lastError;
}

void Engine::registerFunction(const std::string& name, NativeFunction fn)
{
    State& S = *m_state;
    std::string key = lowerCase(name);
    Native n;
    n.name = name;
    n.host = std::move(fn);
    n.minArgs = 0;
    n.maxArgs = 64;
    auto it = S.nativeIndex.find(key);
    if (it != S.nativeIndex.end()) {
        // Replacing in place keeps the index, so whatever holds that index reaches the new
        // function.
        S.natives[size_t(it->second)] = std::move(n);
        return;
    }
    S.nativeIndex[key] = int(S.natives.size());
    S.natives.push_back(std::move(n));
}

void Engine::registerConstant(const std::string& name, const Variant& value)
{
    Symbol sym;
    sym.kind = Symbol::Const;
    sym.value = fromVariant(value);
    sym.info.type = VType(sym.value.tag);
    // Replaces any public symbol of that name. Compiler::lookup tries a module's private names
    // first, so a module can still hide the constant.
    m_state->publicNames[lowerCase(name)] = std::move(sym);
}

} // namespace vtbeng
