// Declared C functions: binding by module and entry name, and calls
// through libffi; a function of up to four ByVal int32 arguments and an
// int32 or no result, the common form of a command, is called as that C
// type, which spares libffi's look at every argument at every call.
//
// Arguments, by the Declare's parameter types:
//   ByVal Integer, Boolean, Long   int32 (an Integer sign-extended)
//   ByVal Single / Double          float / double, bit for bit
//   String (ByVal or ByRef)        char*: a NUL-terminated temporary copy;
//                                  for a variable it is copied back, so
//                                  String * n and Space$(n) buffers work as
//                                  output strings
//   ByRef number                   pointer: straight into a numeric array's
//                                  contiguous memory for an element, else to
//                                  a temporary of the declared size that is
//                                  copied back
//   ByRef record                   pointer to a temporary with the Type's C
//                                  layout, copied back field by field; for
//                                  an element of an array of records, the
//                                  elements from it to the array's end
//
// While the C function runs, vtbengArgCapacity tells it how many bytes it
// may write from an address it received: the C side of a Declare has no
// size, and a command that fills a macro's array or string must not write
// past it.
#include "bstate.h"

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <ffi.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

namespace vtbeng {

namespace {

struct FfiData {
    ffi_cif cif;
    std::vector<ffi_type*> args;
    ffi_type* ret;
    bool numbersOnly = false; // every parameter a ByVal number: the short path
    // The C type is int32 f(int32 ...) or void f(int32 ...) with at most
    // kDirectMax parameters: called as that type, without libffi's
    // classification of every argument at every call.  -1: through libffi.
    int directInts = -1;
    bool directVoid = false;
};

constexpr int kDirectMax = 4;

ffi_type* byValType(VType t)
{
    switch (t) {
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
        return &ffi_type_sint32;
    case T_SINGLE:
        return &ffi_type_float;
    case T_DOUBLE:
    case T_DATE:
        return &ffi_type_double;
    case T_CURRENCY:
        return &ffi_type_sint64;
    default:
        return &ffi_type_pointer;
    }
}

// The C type a declared function's result comes back in: that of an
// argument of its type passed by value, but none for a Sub and their own
// width for the narrow integers.
ffi_type* returnType(VType t)
{
    switch (t) {
    case T_EMPTY:
        return &ffi_type_void;
    case T_INT:
        return &ffi_type_sint16;
    case T_BYTE:
        return &ffi_type_uint8;
    default:
        return byValType(t);
    }
}

// A module is found by name in the program's folder and where the system
// keeps its libraries (dlopen's search of a bare name), or by its full
// path; never in the current folder: a relative name with a '/' is refused.
void* openModule(State& S, const std::string& lib)
{
    if (S.cb.resolveModule)
        if (void* h = S.cb.resolveModule(lib))
            return h;
    if (!S.opt.moduleSearch)
        return nullptr;
    bool hasSlash = lib.find('/') != std::string::npos;
    if (hasSlash && lib[0] != '/')
        return nullptr;
    std::vector<std::string> tries;
    bool hasExt = lib.find(".so") != std::string::npos;
    std::string file = hasExt ? lib : lib + ".so";
    if (!hasSlash && S.opt.programFolder.size() > 0 && S.opt.programFolder[0] == '/')
        tries.push_back(S.opt.programFolder + "/" + file);
    tries.push_back(file);
    if (!hasExt && !hasSlash)
        tries.push_back("lib" + file);
    for (auto& t : tries)
        if (void* h = dlopen(t.c_str(), RTLD_NOW | RTLD_LOCAL))
            return h;
    return nullptr;
}

void bind(State& S, DeclaredFn& d)
{
    if (d.lib.find('/') != std::string::npos && d.lib[0] != '/')
        raiseError(ERR_DLL_NOT_FOUND,
            "The module " + d.lib + " for " + d.name
                + " is named relative to the current folder: give its bare name or its full path");
    void* h = openModule(S, d.lib);
    if (!h)
        raiseError(ERR_DLL_NOT_FOUND, "Cannot load the module " + d.lib + " for " + d.name);
    // The module stays loaded: functions of it may be called again.
    void* fn = dlsym(h, d.entry.c_str());
    if (!fn)
        raiseError(ERR_ENTRY_NOT_FOUND, "The module " + d.lib + " has no function " + d.entry);
    auto* data = new FfiData();
    for (const ParamInfo& p : d.params)
        data->args.push_back(p.byVal && !p.info.isArray ? byValType(p.info.type) : &ffi_type_pointer);
    data->ret = returnType(d.isFunction ? d.ret.type : T_EMPTY);
    if (ffi_prep_cif(&data->cif, FFI_DEFAULT_ABI, unsigned(data->args.size()), data->ret,
            data->args.empty() ? nullptr : data->args.data())
        != FFI_OK) {
        delete data;
        raiseError(ERR_ILLEGAL_CALL, "Cannot call " + d.name);
    }
    data->numbersOnly = true;
    for (const ParamInfo& p : d.params)
        if (!p.byVal || p.info.isArray || !isPlainNumber(p.info.type))
            data->numbersOnly = false;
    if (data->numbersOnly && data->args.size() <= size_t(kDirectMax)
        && (data->ret == &ffi_type_sint32 || data->ret == &ffi_type_void)
        && std::all_of(data->args.begin(), data->args.end(), [](ffi_type* t) { return t == &ffi_type_sint32; })) {
        data->directInts = int(data->args.size());
        data->directVoid = data->ret == &ffi_type_void;
    }
    d.ffi = data;
    d.fn = fn;
}

// Packs a record into its C layout; strings point into keep.
void packRecord(const RecObj* r, unsigned char* out, std::deque<std::string>& keep)
{
    const TypeDef* td = r->def;
    for (size_t k = 0; k < td->fields.size(); ++k) {
        const FieldDef& f = td->fields[k];
        const Value& v = r->fields[k];
        unsigned char* p = out + f.offset;
        int n = f.count ? f.count : 1;
        for (int e = 0; e < n; ++e) {
            Value ev = v;
            if (f.count) {
                auto* a = static_cast<ArrObj*>(v.o);
                ev = a->isRaw() ? loadRaw(a->rawAt(size_t(e)), a->et) : a->vals[size_t(e)];
            }
            if (const int size = rawSize(f.type)) { // a number in its C form
                storeRaw(p, f.type, ev);
                p += size;
                continue;
            }
            switch (f.type) {
            case T_STRING:
                if (f.fixLen) {
                    std::string s = toStr(ev);
                    s.resize(size_t(f.fixLen), ' ');
                    std::memcpy(p, s.data(), size_t(f.fixLen));
                    p += f.fixLen;
                } else {
                    keep.push_back(toStr(ev));
                    const char* c = keep.back().c_str();
                    std::memcpy(p, &c, sizeof c);
                    p += sizeof c;
                }
                break;
            case T_RECORD:
                packRecord(static_cast<const RecObj*>(ev.o), p, keep);
                p += f.rec->size;
                break;
            default:
                p += 16;
                break;
            }
        }
    }
}

void unpackRecord(RecObj* r, const unsigned char* in)
{
    const TypeDef* td = r->def;
    for (size_t k = 0; k < td->fields.size(); ++k) {
        const FieldDef& f = td->fields[k];
        const unsigned char* p = in + f.offset;
        Value& v = r->fields[k];
        int n = f.count ? f.count : 1;
        for (int e = 0; e < n; ++e) {
            Value ev;
            bool set = true;
            if (const int size = rawSize(f.type)) { // a number in its C form
                ev = loadRaw(p, f.type);
                p += size;
            } else {
                switch (f.type) {
                case T_STRING:
                    if (f.fixLen) {
                        ev = makeString(std::string(reinterpret_cast<const char*>(p), size_t(f.fixLen)));
                        p += f.fixLen;
                    } else {
                        set = false; // C sees a copy of a variable-length string
                        p += sizeof(char*);
                    }
                    break;
                case T_RECORD:
                    unpackRecord(static_cast<RecObj*>((f.count ? static_cast<ArrObj*>(v.o)->vals[size_t(e)] : v).o), p);
                    p += f.rec->size;
                    set = false;
                    break;
                default:
                    p += 16;
                    set = false;
                    break;
                }
            }
            if (!set)
                continue;
            if (f.count) {
                auto* a = static_cast<ArrObj*>(v.o);
                if (a->isRaw())
                    storeRaw(a->rawAt(size_t(e)), a->et, ev);
                else
                    a->vals[size_t(e)] = ev;
            } else {
                v = ev;
            }
        }
    }
}

// The memory behind one pointer argument of a running declared call.
struct ArgExtent {
    const unsigned char* start;
    size_t size;
    ArrObj* array = nullptr; // the macro's array the bytes stand for, if any
    size_t arrayOffset = 0;  // where start lies in the array's C layout
};

// The declared calls running on this thread, innermost first; each one's
// extents live on its own stack frame.
struct RunningCall {
    State* state;
    const ArgExtent* extents;
    size_t count;
    const RunningCall* outer;
};
// What a thread's declared calls keep, in one place so that a call finds
// it at one look: the calls running, the jump out of a fault inside one
// (below), and whether the fault handler and its stack cover the thread.
struct ThreadCalls {
    const RunningCall* running = nullptr;
    sigjmp_buf* faultJump = nullptr;
    volatile sig_atomic_t faultSignal = 0;
    bool guarded = false;
};
thread_local ThreadCalls t_calls;

class RunningCallScope {
public:
    RunningCallScope(ThreadCalls& tc, State& state, const ArgExtent* extents, size_t count)
        : m_tc(tc)
        , m_call {&state, extents, count, tc.running}
    {
        tc.running = &m_call;
    }
    ~RunningCallScope() { m_tc.running = m_call.outer; }
    RunningCallScope(const RunningCallScope&) = delete;
    RunningCallScope& operator=(const RunningCallScope&) = delete;

private:
    ThreadCalls& m_tc;
    RunningCall m_call;
};

// An element passed ByRef points into its array's memory: the array is the
// one pinned for the reference that holds the address.
size_t bytesToArrayEnd(const State& S, const void* element, VType et, ArrObj** array)
{
    const auto* p = static_cast<const unsigned char*>(element);
    for (auto it = S.pins.rbegin(); it != S.pins.rend(); ++it) {
        if (it->obj->kind != T_ARRAY)
            continue;
        auto* arr = static_cast<ArrObj*>(it->obj);
        const unsigned char* begin = arr->raw.data();
        if (begin && p >= begin && p < begin + arr->raw.size()) {
            *array = arr;
            return size_t(begin + arr->raw.size() - p);
        }
    }
    *array = nullptr;
    return size_t(rawSize(et));
}

// The array of records that a reference to one of its elements points
// into, and the element's index; null for a record that stands alone.  A C
// function that takes an element of a record array takes the array from
// there on, as the records lie one after the other in C.
ArrObj* recordArrayOf(const State& S, const void* element, const TypeDef* def, size_t& index)
{
    for (auto it = S.pins.rbegin(); it != S.pins.rend(); ++it) {
        if (it->obj->kind != T_ARRAY)
            continue;
        auto* arr = static_cast<ArrObj*>(it->obj);
        if (arr->et != T_RECORD || arr->rec != def || arr->vals.empty())
            continue;
        const Value* begin = arr->vals.data();
        const auto* p = static_cast<const Value*>(element);
        if (p >= begin && p < begin + arr->vals.size()) {
            index = size_t(p - begin);
            return arr;
        }
    }
    return nullptr;
}

// Packs elements [first, first + count) of an array of records one after
// the other in their C layout; unpacks those still there back.
void packRecords(const ArrObj* arr, size_t first, size_t count, unsigned char* out, std::deque<std::string>& keep)
{
    const size_t size = size_t(arr->rec->size);
    for (size_t e = 0; e < count && first + e < arr->vals.size(); ++e)
        if (const Value& v = arr->vals[first + e]; v.tag == T_RECORD && v.o)
            packRecord(static_cast<const RecObj*>(v.o), out + e * size, keep);
}

void unpackRecords(ArrObj* arr, size_t first, size_t count, const unsigned char* in)
{
    const size_t size = size_t(arr->rec->size);
    for (size_t e = 0; e < count && first + e < arr->vals.size(); ++e)
        if (const Value& v = arr->vals[first + e]; v.tag == T_RECORD && v.o)
            unpackRecord(static_cast<RecObj*>(v.o), in + e * size);
}

union Slot {
    int32_t i;
    float f;
    double d;
    void* p;
    int64_t l;
};

// A call of int32 f(int32 ...) or void f(int32 ...) as that C type.  The
// type is the one the Declare gives, as for a call through libffi: a C
// function of 16-bit parameters declared with Long ones gets its values in
// the same registers, so the function-type check of the sanitizer, which
// compares with the C definition, is not made here.
#if defined(__clang__)
#define BFFI_DECLARED_TYPE_CALL __attribute__((no_sanitize("function")))
#else
#define BFFI_DECLARED_TYPE_CALL
#endif
template<class R> BFFI_DECLARED_TYPE_CALL R callAs(void* fn, int n, const Slot* a)
{
    switch (n) {
    case 0:
        return reinterpret_cast<R (*)()>(fn)();
    case 1:
        return reinterpret_cast<R (*)(int32_t)>(fn)(a[0].i);
    case 2:
        return reinterpret_cast<R (*)(int32_t, int32_t)>(fn)(a[0].i, a[1].i);
    case 3:
        return reinterpret_cast<R (*)(int32_t, int32_t, int32_t)>(fn)(a[0].i, a[1].i, a[2].i);
    default:
        return reinterpret_cast<R (*)(int32_t, int32_t, int32_t, int32_t)>(fn)(a[0].i, a[1].i, a[2].i, a[3].i);
    }
}
static_assert(kDirectMax == 4, "callAs has a case for each count of parameters");

int32_t callInts(void* fn, int n, bool isVoid, const Slot* a)
{
    if (isVoid) {
        callAs<void>(fn, n, a);
        return 0;
    }
    return callAs<int32_t>(fn, n, a);
}

} // namespace

DeclaredFn* makeDeclared(State&, const std::string& name, const std::string& lib, const std::string& alias,
    bool isFunction, std::vector<ParamInfo> params, VarInfo ret)
{
    auto* d = new DeclaredFn();
    d->name = name;
    d->lib = lib;
    d->entry = alias.empty() ? name : alias;
    // "#12" ordinals do not exist here; a leading '#' is dropped.
    if (!d->entry.empty() && d->entry[0] == '#')
        d->entry.erase(0, 1);
    d->isFunction = isFunction;
    d->params = std::move(params);
    d->ret = ret;
    return d;
}

void freeDeclared(DeclaredFn* d)
{
    if (!d)
        return;
    delete static_cast<FfiData*>(d->ffi);
    delete d;
}

namespace {

// Any other parameters: strings, references, records, arrays, Variants.
// ---- a fault inside a declared call
//
// A declared function that is given what it cannot take (strlen(0)) may
// fault.  The fault is caught on a stack of its own and leaves the call;
// what the function did to the process before it is unknown, so the run
// cannot go on: the macro's file and line and the function's name go to
// standard error and the program ends with exit code 3.  A fault outside
// a declared call goes to the handler that was there before.

// SIGBUS is left to whoever handles it: a reader of shared memory that
// another process shrank survives it on its own.
constexpr int kFaultSignals[] = {SIGSEGV, SIGILL, SIGFPE};
struct sigaction g_previous[std::size(kFaultSignals)];

extern "C" void onDeclaredCallFault(int sig, siginfo_t*, void*)
{
    if (sigjmp_buf* jump = t_calls.faultJump) {
        t_calls.faultSignal = sig;
        siglongjmp(*jump, 1);
    }
    // not inside a declared call: the fault comes again on return, to the
    // handler that was there before
    for (size_t k = 0; k < std::size(kFaultSignals); ++k)
        if (kFaultSignals[k] == sig)
            sigaction(sig, &g_previous[k], nullptr);
}

[[gnu::noinline]] void guardThisThreadFirst()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction sa { };
        sa.sa_sigaction = &onDeclaredCallFault;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        for (size_t k = 0; k < std::size(kFaultSignals); ++k)
            sigaction(kFaultSignals[k], &sa, &g_previous[k]);
    });
    // a fault may come from a C stack that ran out: the handler runs on a
    // stack of its own, one per thread, unless the thread has one already
    thread_local std::unique_ptr<char[]> altStack;
    if (altStack)
        return;
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    // Left as the system gives it: a signal stack is written only when a
    // fault comes, so zeroing it would fault in all of its pages for nothing.
    constexpr size_t kSize = 64 * 1024;
    altStack = std::make_unique_for_overwrite<char[]>(kSize);
    stack_t ss {};
    ss.ss_sp = altStack.get();
    ss.ss_size = kSize;
    sigaltstack(&ss, nullptr);
}

void guardThisThread(ThreadCalls& tc)
{
    if (!tc.guarded) {
        guardThisThreadFirst();
        tc.guarded = true;
    }
}

[[noreturn]] void declaredCallFaulted(State& S, const DeclaredFn& d, int sig)
{
    std::string where = "(no macro)";
    if (S.nframes > 0) {
        const Frame& f = S.frames[size_t(S.nframes - 1)];
        where = (f.proc && f.proc->module ? f.proc->module->name : std::string()) + "(" + std::to_string(S.lineOf(f))
            + ")";
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s inside the declared function %s of %s: the program ends\n", where.c_str(),
        strsignal(sig), d.name.c_str(), d.lib.c_str());
    std::fflush(stderr);
    _exit(3);
}

// Runs call() with a fault inside it caught.
template<class Call> void guardedCall(ThreadCalls& tc, State& S, const DeclaredFn& d, Call&& call)
{
    guardThisThread(tc);
    sigjmp_buf here;
    sigjmp_buf* outer = tc.faultJump;
    if (sigsetjmp(here, 0) != 0) {
        tc.faultJump = outer;
        declaredCallFaulted(S, d, tc.faultSignal);
    }
    tc.faultJump = &here;
    call();
    tc.faultJump = outer;
}

void callGeneral(
    State& S, DeclaredFn& d, FfiData* data, Value* args, void* rvp, Slot* slotBuf, void** avalueBuf, size_t kSmall)
{
    size_t np = d.params.size();
    std::vector<Slot> slotBig;
    std::vector<void*> avalueBig;
    Slot* slots = slotBuf;
    void** avalues = avalueBuf;
    if (np > kSmall) {
        slotBig.resize(np);
        avalueBig.resize(np);
        slots = slotBig.data();
        avalues = avalueBig.data();
    }
    std::vector<std::string> strings;
    std::vector<std::vector<unsigned char>> temps;
    std::deque<std::string> keep; // stable addresses: records point into it
    auto stringOf = [&](size_t k) -> std::string& {
        if (strings.size() < np)
            strings.resize(np);
        return strings[k];
    };
    auto tempOf = [&](size_t k) -> std::vector<unsigned char>& {
        if (temps.size() < np)
            temps.resize(np);
        return temps[k];
    };
    struct CopyBack {
        size_t k;
        enum { Number, String, Record, Records } kind;
        VType type;
        ArrObj* array = nullptr; // Records: the array, pinned by the reference
        size_t first = 0;        // Records: the element passed
        size_t count = 0;        // Records: the elements packed
    };
    std::vector<CopyBack> back;
    // At most one extent per parameter; small calls keep them on the stack.
    constexpr size_t kExtentsOnStack = 12;
    ArgExtent extentBuf[kExtentsOnStack];
    std::vector<ArgExtent> extentBig(np > kExtentsOnStack ? np : 0);
    ArgExtent* extents = np > kExtentsOnStack ? extentBig.data() : extentBuf;
    size_t extentCount = 0;
    auto extent = [&](const void* p, size_t size, ArrObj* array = nullptr, size_t arrayOffset = 0) {
        if (p)
            extents[extentCount++] = {static_cast<const unsigned char*>(p), size, array, arrayOffset};
    };
    for (size_t k = 0; k < np; ++k) {
        const ParamInfo& p = d.params[k];
        Value& a = args[k];
        bool isRef = a.tag == T_REF;
        Value v = isRef && !(a.et & 0x80) ? *static_cast<Value*>(a.p) : (isRef ? loadRef(a) : a);
        VType t = p.info.type;
        if (t == T_VARIANT)
            t = isRef ? VType(a.et & 0x7F) : VType(v.tag);
        if (t == T_STRING || (t == T_VARIANT && v.tag == T_STRING)) {
            stringOf(k) = toStr(v);
            if (isRef && a.fixLen)
                stringOf(k).resize(a.fixLen, ' ');
            if (p.info.fixLen)
                stringOf(k).resize(size_t(p.info.fixLen), ' ');
            size_t len = stringOf(k).size();
            stringOf(k).push_back('\0');
            slots[k].p = stringOf(k).data();
            extent(slots[k].p, len + 1);
            if (isRef)
                back.push_back({k, CopyBack::String, T_STRING});
        } else if (p.info.isArray) {
            if (v.tag != T_ARRAY)
                raiseError(ERR_TYPE_MISMATCH);
            auto* arr = static_cast<ArrObj*>(v.o);
            if (!arr->isRaw())
                raiseError(ERR_TYPE_MISMATCH, "Only numeric arrays go to a C function");
            S.pin(&a, arr); // its elements outlive a ReDim from a callback
            slots[k].p = arr->raw.data();
            extent(slots[k].p, arr->raw.size(), arr);
        } else if (p.byVal) {
            switch (t) {
            case T_BOOL:
                slots[k].i = toBool(v) ? -1 : 0;
                break;
            case T_BYTE:
            case T_INT:
                slots[k].i = toInt(v);
                break;
            case T_LONG:
                slots[k].i = toLong(v);
                break;
            case T_SINGLE:
                slots[k].f = toSingle(v);
                break;
            case T_DOUBLE:
            case T_DATE:
                slots[k].d = toDouble(v);
                break;
            case T_CURRENCY:
                slots[k].l = toCurrency(v);
                break;
            case T_EMPTY:
                slots[k].p = nullptr;
                break;
            default:
                if (p.info.type == T_VARIANT && isNumericType(VType(v.tag)))
                    slots[k].p = reinterpret_cast<void*>(intptr_t(toLong(v)));
                else
                    raiseError(ERR_TYPE_MISMATCH, "Argument " + p.name + " of " + d.name + " cannot go by value");
                break;
            }
        } else if (isRef && (a.et & 0x80) && (p.info.type == T_VARIANT || p.info.type == VType(a.et & 0x7F))) {
            // an element of a numeric array: the array's own memory
            slots[k].p = a.p;
            ArrObj* arr = nullptr;
            const size_t room = bytesToArrayEnd(S, a.p, VType(a.et & 0x7F), &arr);
            extent(a.p, room, arr, arr ? size_t(static_cast<unsigned char*>(a.p) - arr->raw.data()) : 0);
        } else if (t == T_RECORD) {
            if (v.tag != T_RECORD)
                raiseError(ERR_TYPE_MISMATCH);
            auto* r = static_cast<RecObj*>(v.o);
            const size_t size = size_t(r->def->size);
            size_t first = 0;
            ArrObj* whole = isRef ? recordArrayOf(S, a.p, r->def, first) : nullptr;
            const size_t count = whole ? whole->vals.size() - first : 1;
            tempOf(k).assign(size * count + 16, 0);
            if (whole)
                packRecords(whole, first, count, tempOf(k).data(), keep);
            else
                packRecord(r, tempOf(k).data(), keep);
            slots[k].p = tempOf(k).data();
            extent(slots[k].p, size * count, whole, first * size);
            if (isRef)
                back.push_back({k, whole ? CopyBack::Records : CopyBack::Record, T_RECORD, whole, first, count});
        } else if (t == T_ARRAY) {
            auto* arr = static_cast<ArrObj*>(v.o);
            if (!arr->isRaw())
                raiseError(ERR_TYPE_MISMATCH, "Only numeric arrays go to a C function");
            S.pin(&a, arr);
            slots[k].p = arr->raw.data();
            extent(slots[k].p, arr->raw.size(), arr);
        } else if (isNumericType(t)) {
            tempOf(k).assign(8, 0);
            storeRaw(tempOf(k).data(), t, v);
            slots[k].p = tempOf(k).data();
            extent(slots[k].p, size_t(rawSize(t)));
            if (isRef)
                back.push_back({k, CopyBack::Number, t});
        } else {
            raiseError(ERR_TYPE_MISMATCH, "Argument " + p.name + " of " + d.name + " has no C form");
        }
        avalues[k] = p.byVal && !p.info.isArray && t != T_STRING && !(p.info.type == T_VARIANT && v.tag == T_STRING)
            ? static_cast<void*>(&slots[k])
            : static_cast<void*>(&slots[k].p);
    }
    {
        ThreadCalls& tc = t_calls;
        RunningCallScope running(tc, S, extents, extentCount);
        guardedCall(tc, S, d, [&] { ffi_call(&data->cif, FFI_FN(d.fn), rvp, avalues); });
    }
    // copy results back into the macro's variables
    for (const CopyBack& c : back) {
        Value& a = args[c.k];
        switch (c.kind) {
        case CopyBack::Number:
            storeRef(a, loadRaw(tempOf(c.k).data(), c.type));
            break;
        case CopyBack::String: {
            std::string& s = stringOf(c.k);
            s.pop_back();
            storeRef(a, makeString(s));
            break;
        }
        case CopyBack::Record:
            unpackRecord(static_cast<RecObj*>(static_cast<Value*>(a.p)->o), tempOf(c.k).data());
            break;
        case CopyBack::Records:
            // A callback may have given the array new storage meanwhile:
            // only the elements that are still there and were packed.
            unpackRecords(c.array, c.first, c.count, tempOf(c.k).data());
            break;
        }
    }
}

} // namespace

void callDeclared(State& S, int index, Value* args, int n, Value& ret)
{
    DeclaredFn& d = *S.declares[size_t(index)];
    if (!d.fn)
        bind(S, d);
    auto* data = static_cast<FfiData*>(d.ffi);
    size_t np = d.params.size();
    if (size_t(n) != np)
        raiseError(ERR_ILLEGAL_CALL);
    // Small calls use the stack: no allocation per call.
    constexpr size_t kSmall = 12;
    Slot slotBuf[kSmall];
    void* avalueBuf[kSmall];
    Slot rv;
    rv.l = 0;
    ffi_arg big = 0;
    void* rvp = &big;
    if (data->ret == &ffi_type_float || data->ret == &ffi_type_double || data->ret == &ffi_type_pointer)
        rvp = &rv;
    bool plain = data->numbersOnly && np <= kSmall;
    for (size_t k = 0; plain && k < np; ++k)
        if (args[k].tag == T_REF)
            plain = false;
    if (plain) {
        // numbers by value: nothing to keep alive or copy back
        for (size_t k = 0; k < np; ++k) {
            const Value& v = args[k];
            switch (d.params[k].info.type) {
            case T_BOOL:
                slotBuf[k].i = toBool(v) ? -1 : 0;
                break;
            case T_BYTE:
            case T_INT:
                slotBuf[k].i = toInt(v);
                break;
            case T_LONG:
                slotBuf[k].i = v.tag == T_LONG ? v.i : toLong(v);
                break;
            case T_SINGLE:
                slotBuf[k].f = toSingle(v);
                break;
            default:
                slotBuf[k].d = v.tag == T_DOUBLE ? v.d : toDouble(v);
                break;
            }
            avalueBuf[k] = &slotBuf[k];
        }
        // no extents, but the call can write into arrays kept earlier
        ThreadCalls& tc = t_calls;
        RunningCallScope running(tc, S, nullptr, 0);
        if (data->directInts >= 0)
            guardedCall(tc, S, d, [&] { big = ffi_arg(callInts(d.fn, data->directInts, data->directVoid, slotBuf)); });
        else
            guardedCall(tc, S, d, [&] { ffi_call(&data->cif, FFI_FN(d.fn), rvp, avalueBuf); });
    } else {
        callGeneral(S, d, data, args, rvp, slotBuf, avalueBuf, kSmall);
    }
    if (!d.isFunction)
        return;
    switch (d.ret.type) {
    case T_INT:
        ret.setInt(int16_t(big), T_INT);
        break;
    case T_BYTE:
        ret.setInt(uint8_t(big), T_BYTE);
        break;
    case T_BOOL:
        ret.setBool(int32_t(big) != 0);
        break;
    case T_LONG:
        ret.setLong(int32_t(big));
        break;
    case T_SINGLE:
        ret.setSingle(rv.f);
        break;
    case T_DOUBLE:
        ret.setDouble(rv.d);
        break;
    case T_DATE:
        ret.setDouble(rv.d);
        ret.tag = T_DATE;
        break;
    case T_CURRENCY:
        ret.setCurrency(int64_t(big));
        break;
    case T_STRING:
        ret = makeString(rv.p ? static_cast<const char*>(rv.p) : "");
        break;
    default:
        ret.setLong(int32_t(big));
        break;
    }
}

} // namespace vtbeng

extern "C" VTBENG_API int64_t vtbengArgCapacity(const void* address)
{
    const vtbeng::RunningCall* call = vtbeng::t_calls.running;
    if (!call || !address)
        return -1;
    const auto* p = static_cast<const unsigned char*>(address);
    for (size_t k = 0; k < call->count; ++k) {
        const vtbeng::ArgExtent& e = call->extents[k];
        if (p >= e.start && p < e.start + e.size)
            return int64_t(e.start + e.size - p);
    }
    return -1;
}

namespace vtbeng {

void State::releaseKept(size_t index)
{
    ArrObj* array = keptArrays[index].array;
    keptArrays.erase(keptArrays.begin() + std::ptrdiff_t(index));
    if (--array->rc == 0)
        Value::freeObj(array);
}

namespace {

constexpr size_t kKeptArraysMax = 16;

State::KeptArray* findKept(State& S, uint32_t id)
{
    for (State::KeptArray& k : S.keptArrays)
        if (k.id == id)
            return &k;
    return nullptr;
}

// Writes bytes given in the C layout into the array's elements from byte
// `at` on; false when they do not lie within the array as it is now.
bool writeIntoArray(ArrObj* arr, size_t at, const unsigned char* data, size_t size)
{
    if (arr->isRaw()) {
        if (at > arr->raw.size() || size > arr->raw.size() - at)
            return false;
        std::memcpy(arr->raw.data() + at, data, size);
        return true;
    }
    if (arr->et != T_RECORD || !arr->rec || arr->rec->size <= 0)
        return false;
    const size_t recSize = size_t(arr->rec->size);
    const size_t total = recSize * arr->vals.size();
    if (at > total || size > total - at)
        return false;
    if (size == 0)
        return true;
    // The records the bytes touch, packed, overlaid and unpacked again.
    const size_t first = at / recSize;
    const size_t count = (at + size - 1) / recSize - first + 1;
    std::vector<unsigned char> c(count * recSize + 16);
    std::deque<std::string> keep;
    packRecords(arr, first, count, c.data(), keep);
    std::memcpy(c.data() + (at - first * recSize), data, size);
    unpackRecords(arr, first, count, c.data());
    return true;
}

} // namespace

} // namespace vtbeng

extern "C" VTBENG_API uint32_t vtbengArgKeep(const void* address)
{
    const vtbeng::RunningCall* call = vtbeng::t_calls.running;
    if (!call || !address)
        return 0;
    vtbeng::State& S = *call->state;
    const auto* p = static_cast<const unsigned char*>(address);
    for (size_t k = 0; k < call->count; ++k) {
        const vtbeng::ArgExtent& e = call->extents[k];
        if (p < e.start || p >= e.start + e.size || !e.array)
            continue;
        if (S.keptArrays.size() == vtbeng::kKeptArraysMax)
            S.releaseKept(0);
        if (S.nextKeptId == 0) // after four billion ids: 0 stays "none"
            S.nextKeptId = 1;
        const uint32_t id = S.nextKeptId++;
        ++e.array->rc;
        S.keptArrays.push_back({id, e.array, e.arrayOffset + size_t(p - e.start)});
        return id;
    }
    return 0;
}

extern "C" VTBENG_API int vtbengKeptWrite(uint32_t id, size_t offset, const void* data, size_t size)
{
    const vtbeng::RunningCall* call = vtbeng::t_calls.running;
    if (!call || !data)
        return -1;
    vtbeng::State::KeptArray* kept = vtbeng::findKept(*call->state, id);
    if (!kept || offset > SIZE_MAX - kept->offset)
        return -1;
    return vtbeng::writeIntoArray(kept->array, kept->offset + offset, static_cast<const unsigned char*>(data), size)
        ? 0
        : -1;
}

extern "C" VTBENG_API void vtbengKeptRelease(uint32_t id)
{
    const vtbeng::RunningCall* call = vtbeng::t_calls.running;
    if (!call)
        return;
    vtbeng::State& S = *call->state;
    for (size_t k = 0; k < S.keptArrays.size(); ++k)
        if (S.keptArrays[k].id == id) {
            S.releaseKept(k);
            return;
        }
}
