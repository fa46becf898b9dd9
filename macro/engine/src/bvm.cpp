// The BASIC virtual machine: one dispatch loop over the instructions of
// bopcodes.h.
//
// The loop keeps pc, the frame's registers and constants in locals; they
// are written back to the frame only when the frame calls out (another
// procedure, a library or C function) or fails, so the host sees the right
// line in callbacks and errors.  Loop jumps and calls count down a budget;
// when it runs out, the slow checks run: break, step mode, the instruction
// and time limits.
#include "blex.h"
#include "bstate.h"

#include <algorithm>
#include <cmath>

namespace vtbeng {

const char* const opName[OP_COUNT] = {
#define X(id, meaning) #id,
    BASIC_OPCODES(X)
#undef X
};

namespace {

constexpr int64_t CHECK_EVERY = 4096;

#if defined(__GNUC__) || defined(__clang__)
#define VM_THREADED 1
#else
#define VM_THREADED 0
#endif

inline void setBoolReg(Value& r, bool b)
{
    r.setInt(b ? -1 : 0, T_BOOL);
}
// A typed result into a register that most often holds that type already
// (a variable of the type): the tag stays, only the payload changes.
inline void putInt(Value& r, int32_t v, uint8_t tag)
{
    if (r.tag == tag)
        r.putI(v);
    else
        r.setInt(v, tag);
}
inline void putDouble(Value& r, double v)
{
    if (r.tag == T_DOUBLE)
        r.d = v;
    else
        r.setDouble(v);
}
inline bool bothStrings(const Value& a, const Value& b)
{
    return a.tag == T_STRING && b.tag == T_STRING;
}

inline bool truth(const Value& v)
{
    if (v.tag >= T_BOOL && v.tag <= T_LONG)
        return v.i != 0;
    return toBool(v);
}

ArrObj* arrayOf(const Value& v)
{
    if (v.tag != T_ARRAY)
        raiseError(ERR_TYPE_MISMATCH, "Expected an array");
    return static_cast<ArrObj*>(v.o);
}

RecObj* recordOf(const Value& v)
{
    if (v.tag != T_RECORD)
        raiseError(ERR_TYPE_MISMATCH, "Expected a record");
    return static_cast<RecObj*>(v.o);
}

// ReDim Preserve, which keeps every lower bound and every count but the
// last: the elements stay where they are and the storage grows or shrinks
// at its end, by the amortised growth of a vector.
void growInPlace(ArrObj* a, const int32_t* lo, const int32_t* hi, int n, size_t limit)
{
    int32_t lbound[8], count[8];
    size_t m = arrayCount(a, n, lo, hi, limit, lbound, count);
    try {
        if (a->isRaw()) {
            a->raw.resize(m * size_t(rawSize(a->et)));
        } else if (m < a->vals.size()) {
            a->vals.resize(m);
        } else {
            VarInfo ei;
            ei.type = a->et;
            ei.fixLen = a->fixLen;
            ei.rec = a->rec;
            if (a->et == T_RECORD) {
                while (a->vals.size() < m)
                    a->vals.push_back(defaultValue(ei));
            } else {
                a->vals.resize(m, defaultValue(ei));
            }
        }
    } catch (const std::bad_alloc&) {
        raiseError(ERR_OUT_OF_MEMORY);
    }
    a->count[n - 1] = count[n - 1];
    a->n = m;
}

void reDim(Value& v, const ArrayShape& shape, const Value* bounds, int n, bool preserve, size_t limit)
{
    int32_t lo[8], hi[8];
    for (int d = 0; d < n; ++d) {
        lo[d] = toLong(bounds[2 * d]);
        hi[d] = toLong(bounds[2 * d + 1]);
    }
    if (v.tag != T_ARRAY) {
        ArrayShape sh = shape;
        sh.ndim = n;
        sh.fixedSize = false;
        v = makeArray(sh, lo, hi, limit);
        return;
    }
    ArrObj* a = static_cast<ArrObj*>(v.o);
    if (a->fixedSize)
        raiseError(ERR_FIXED_ARRAY);
    if (preserve && a->ndim) {
        // Preserve keeps the number of dimensions and every bound but the
        // upper bound of the last dimension
        if (a->ndim != n)
            raiseError(ERR_SUBSCRIPT);
        for (int d = 0; d < n; ++d)
            if (lo[d] != a->lbound[d] || (d < n - 1 && int64_t(hi[d]) != int64_t(a->lbound[d]) + a->count[d] - 1))
                raiseError(ERR_SUBSCRIPT);
    }
    if (preserve && a->ndim == n && a->pins == 0) {
        growInPlace(a, lo, hi, n, limit);
        return;
    }
    ArrayShape sh {a->et, a->fixLen, a->rec, n, false};
    Value nv = makeArray(sh, lo, hi, limit);
    ArrObj* b = static_cast<ArrObj*>(nv.o);
    if (preserve && a->ndim == n && a->n) {
        // copy every element whose indices exist in both shapes
        for (size_t k = 0; k < b->n; ++k) {
            size_t rest = k;
            bool inside = true;
            size_t off = 0, stride = 1;
            for (int d = 0; d < n; ++d) {
                int32_t i = b->lbound[d] + int32_t(rest % size_t(b->count[d]));
                rest /= size_t(b->count[d]);
                int64_t rel = int64_t(i) - a->lbound[d];
                if (rel < 0 || rel >= a->count[d]) {
                    inside = false;
                    break;
                }
                off += size_t(rel) * stride;
                stride *= size_t(a->count[d]);
            }
            if (!inside)
                continue;
            if (a->isRaw())
                std::memcpy(b->rawAt(k), a->rawAt(off), size_t(rawSize(a->et)));
            else
                b->vals[k] = std::move(a->vals[off]);
        }
    }
    // in place, so that references to the array object see the new shape;
    // the old elements stay until the run ends (a ByRef element may point there)
    retireStorage(a);
    a->ndim = b->ndim;
    std::memcpy(a->lbound, b->lbound, sizeof a->lbound);
    std::memcpy(a->count, b->count, sizeof a->count);
    a->n = b->n;
    a->raw.swap(b->raw);
    a->vals.swap(b->vals);
}

// A host-registered function: arguments and result as Variants.
[[gnu::noinline]] void callHost(const Native& nv, Value* in, int n, Value& ret)
{

    std::vector<Variant> args;
    for (int k = 0; k < n; ++k) {
        Value a = in[k].tag == T_REF ? loadRef(in[k]) : in[k];
        Variant v;
        if (!toVariant(a, v))
            raiseError(ERR_TYPE_MISMATCH);
        args.push_back(std::move(v));
    }
    std::string err;
    Variant r = nv.host(args, err);
    if (!err.empty())
        raiseError(ERR_ILLEGAL_CALL, err);
    ret = fromVariant(r);
}

[[gnu::noinline]] void opCvt(Value& dst, const Value& src, int c)
{
    VType t = VType(c & 0xFF);
    int fix = c >> 8;
    try {
        Value v = convertTo(src, t, fix);
        dst = std::move(v);
    } catch (RuntimeError&) {
        // a variable converted into keeps its value; a register converted
        // in place keeps a value of its declared type
        if (&dst != &src)
            throw;
        VarInfo vi;
        vi.type = t;
        vi.fixLen = fix;
        if (t != T_RECORD && t != T_ARRAY)
            dst = defaultValue(vi);
        throw;
    }
}

[[gnu::noinline]] void opErase(Value& v)
{
    ArrObj* a = arrayOf(v);
    if (a->fixedSize) {
        std::fill(a->raw.begin(), a->raw.end(), 0);
        VarInfo ei;
        ei.type = a->et;
        ei.fixLen = a->fixLen;
        ei.rec = a->rec;
        std::vector<Value> fresh;
        fresh.reserve(a->vals.size());
        for (size_t k = 0; k < a->vals.size(); ++k)
            fresh.push_back(defaultValue(ei));
        retireStorage(a);
        a->vals.swap(fresh);
        if (a->isRaw())
            a->raw.assign(a->n * size_t(rawSize(a->et)), 0);
    } else {
        a->ndim = 0;
        a->n = 0;
        retireStorage(a);
    }
}

[[gnu::noinline]] void opNewArr(State& S, Value& dst, const ArrayShape& sh, const Value* bounds)
{
    int32_t lo[8], hi[8];
    for (int d = 0; d < sh.ndim; ++d) {
        lo[d] = toLong(bounds[2 * d]);
        hi[d] = toLong(bounds[2 * d + 1]);
    }
    dst = makeArray(sh, lo, hi, S.opt.memoryLimit);
}

} // namespace

// Out of the dispatch loop, so that its registers stay with the hot paths.
[[gnu::noinline]] void State::pin(Value* reg, Obj* o)
{
    // the same object pinned at a register no higher lives at least as long
    if (!pins.empty() && pins.back().obj == o && pins.back().reg <= reg)
        return;
    ++o->rc;
    if (o->kind == T_ARRAY)
        ++static_cast<ArrObj*>(o)->pins;
    pins.push_back({reg, o});
}

[[gnu::noinline]] void State::unpinFrom(const Value* reg)
{
    while (!pins.empty() && pins.back().reg >= reg) {
        Obj* o = pins.back().obj;
        pins.pop_back();
        if (o->kind == T_ARRAY) {
            auto* a = static_cast<ArrObj*>(o);
            if (--a->pins == 0 && (!a->retiredRaw.empty() || !a->retiredVals.empty())) {
                // the last element reference is gone: so is the storage it kept
                std::vector<std::vector<Value>> vals;
                vals.swap(a->retiredVals);
                a->retiredRaw.clear();
            }
        }
        if (--o->rc == 0)
            Value::freeObj(o);
    }
}

int State::lineOf(const Frame& f) const
{
    if (!f.proc || f.proc->code.empty())
        return 0;
    ptrdiff_t k = f.pc - f.proc->code.data() - 1;
    if (k < 0)
        k = 0;
    if (size_t(k) >= f.proc->lines.size())
        k = ptrdiff_t(f.proc->lines.size()) - 1;
    return f.proc->lines[size_t(k)];
}

void printTo(State& S, int file, int kind, const Value& v);

// Runs until the frame at index entry returns (true) or the step mode
// changes (false).
template<bool STEP> static bool runLoop(State& S, int entry)
{
    Frame* f = &S.frames[size_t(S.nframes - 1)];
    const Instr* pc = f->pc;
    Value* R = f->base;
    const Value* K = f->proc->consts.data();
    const Instr* code = f->proc->code.data();
    Value* G = S.globals.data();
    int64_t budget = CHECK_EVERY * int64_t(sizeof(Instr));
    Value* stackEnd = S.stack.data() + S.stack.size();
    const Instr* ip = pc; // the instruction being run
    // a call deeper than this is "Out of stack space"
    const int callLimit = std::min(S.opt.maxCallDepth, int(S.frames.size()) - 1);

    // Dispatch: with gcc and clang each instruction's code jumps straight
    // to the next one's through a table of label addresses, so that every
    // jump is predicted on its own; elsewhere the switch dispatches.  In
    // step mode each instruction goes back to the loop's top, where the
    // statement check runs.
#if VM_THREADED
    static const void* const dispatch[OP_COUNT + 1] = {
#define X(id, meaning) &&L_##id,
        BASIC_OPCODES(X)
#undef X
        && L_COUNT};
#define vmcase(id)                                                                                                     \
    case OP_##id:                                                                                                      \
        L_##id:
#define vmbreak                                                                                                        \
    if constexpr (STEP)                                                                                                \
        break;                                                                                                         \
    else {                                                                                                             \
        ip = pc++;                                                                                                     \
        goto* dispatch[ip->op];                                                                                        \
    }
#else
#define vmcase(id) case OP_##id:
#define vmbreak break
#endif
    [[maybe_unused]] const Instr* resumed = nullptr; // a statement the debugger moved to

    // the budget counts bytes of code: no division by the instruction size
#define BACKJUMP(target)                                                                                               \
    do {                                                                                                               \
        budget                                                                                                         \
            -= (reinterpret_cast<const char*>(pc) - reinterpret_cast<const char*>(target)) + int64_t(sizeof(Instr));   \
        if (budget <= 0) {                                                                                             \
            S.executed += uint64_t(CHECK_EVERY * int64_t(sizeof(Instr)) - budget) / sizeof(Instr);                     \
            budget = CHECK_EVERY * int64_t(sizeof(Instr));                                                             \
            f->pc = pc;                                                                                                \
            S.checkInterrupt();                                                                                        \
            if (S.stepping.load(std::memory_order_relaxed) != STEP) {                                                  \
                f->pc = (target);                                                                                      \
                return false;                                                                                          \
            }                                                                                                          \
        }                                                                                                              \
    } while (0)

    try {
        for (;;) {
            if constexpr (STEP) {
                // before each statement, and each round of a loop back to one
                const auto& st = f->proc->stmtStarts;
                if (pc != resumed && std::binary_search(st.begin(), st.end(), int(pc - code))) {
                    int line = f->proc->lines[size_t(pc - code)];
                    S.lastStepLine = line;
                    S.lastStepProc = f->proc;
                    if (S.stopAt(*f, line)) {
                        f->pc = pc + 1;
                        S.debug.stoppedFrames = S.nframes;
                        S.debug.jumpTo = -1;
                        const bool goOn = !S.cb.step || S.cb.step(f->proc->module->name, line);
                        S.debug.stoppedFrames = 0;
                        if (!goOn)
                            throw StopSignal {Status::Stopped};
                        if (S.breakRequested.load())
                            throw StopSignal {Status::Stopped};
                        if (S.debug.jumpTo >= 0) {
                            // the statement chosen while stopped runs without a stop of its own
                            pc = code + S.debug.jumpTo;
                            resumed = pc;
                            S.debug.jumpTo = -1;
                        }
                        if (!S.stepping.load()) {
                            f->pc = pc;
                            return false;
                        }
                        if (pc == resumed)
                            continue;
                    }
                }
                resumed = nullptr;
            }
            ip = pc++;
#if VM_THREADED
            goto* dispatch[ip->op];
#endif
            switch (OpCode(ip->op)) {
                vmcase(MOVE) R[ip->a] = R[ip->b];
                vmbreak;
                vmcase(COPY) if (ip->c == 1)
                {
                    assignInPlace(R[ip->a], R[ip->b]);
                }
                else if (R[ip->b].tag == T_ARRAY || R[ip->b].tag == T_RECORD)
                {
                    if (ip->c == 2 && R[ip->b].o->rc == 1)
                        R[ip->a] = std::move(R[ip->b]);
                    else
                        R[ip->a] = deepCopy(R[ip->b]);
                }
                else if (ip->a != ip->b)
                {
                    R[ip->a] = R[ip->b];
                }
                vmbreak;
                vmcase(LOADK) R[ip->a] = K[ip->b];
                vmbreak;
                vmcase(LOADI) R[ip->a].setInt(ip->b, uint8_t(ip->c));
                vmbreak;
                vmcase(LOADEMPTY) R[ip->a].release();
                vmbreak;
                vmcase(CVT)
                {
                    Value& src = R[ip->b];
                    VType t = VType(ip->c & 0xFF);
                    int fix = ip->c >> 8;
                    if (t == T_LONG && src.tag >= T_BOOL && src.tag <= T_LONG) {
                        int32_t x = src.i;
                        R[ip->a].setLong(x);
                        vmbreak;
                    }
                    if (t == T_DOUBLE && src.tag >= T_BOOL && src.tag <= T_LONG) {
                        double x = src.i;
                        R[ip->a].setDouble(x);
                        vmbreak;
                    }
                    if (t == T_STRING && !fix && src.tag == T_STRING) {
                        if (ip->a != ip->b)
                            R[ip->a] = src;
                        vmbreak;
                    }
                    opCvt(R[ip->a], src, ip->c);
                    vmbreak;
                }
                vmcase(GETG) R[ip->a] = G[ip->b];
                vmbreak;
                vmcase(SETG)
                {
                    const VarInfo& gi = S.globalInfo[size_t(ip->b)];
                    if (gi.isArray || gi.type == T_RECORD)
                        assignInPlace(G[ip->b], R[ip->a]);
                    else
                        G[ip->b] = R[ip->a];
                    vmbreak;
                }
                vmcase(GETREF) if (R[ip->b].tag == T_REF) R[ip->a] = loadRef(R[ip->b]);
                else R[ip->a] = R[ip->b];
                vmbreak;
                vmcase(SETREF) if (R[ip->b].tag == T_REF) storeRef(R[ip->b], R[ip->a]);
                else R[ip->b] = R[ip->a];
                vmbreak;
                vmcase(REFLOCAL) vmcase(REFGLOBAL)
                {
                    Value* target = ip->op == OP_REFLOCAL ? &R[ip->b] : &G[ip->b];
                    if (target->tag == T_REF) {
                        Value copy = *target;
                        R[ip->a] = copy;
                        break;
                    }
                    Value r;
                    r.tag = T_REF;
                    r.p = target;
                    r.et = uint8_t(ip->c & 0x7F);
                    r.fixLen = uint16_t(ip->c >> 8);
                    R[ip->a] = r;
                    break;
                }
                vmcase(REFELEM)
                {
                    ArrObj* a = arrayOf(R[ip->b]);
                    size_t k;
                    Value* slot = elementSlot(a, &R[ip->c & 0xFFFFFF], ip->c >> 24, k);
                    Value r;
                    r.tag = T_REF;
                    if (slot) {
                        r.p = slot;
                        r.et = a->et;
                        r.fixLen = uint16_t(a->fixLen);
                    } else {
                        r.p = a->rawAt(k);
                        r.et = uint8_t(a->et | 0x80);
                    }
                    S.pin(&R[ip->a], a);
                    R[ip->a] = r;
                    break;
                }
                vmcase(REFFIELD)
                {
                    RecObj* rec = recordOf(R[ip->b]);
                    const FieldDef& fd = rec->def->fields[size_t(ip->c)];
                    Value r;
                    r.tag = T_REF;
                    r.p = &rec->fields[size_t(ip->c)];
                    r.et = fd.count ? T_ARRAY : fd.type;
                    r.fixLen = uint16_t(fd.fixLen);
                    S.pin(&R[ip->a], rec);
                    R[ip->a] = r;
                    break;
                }
                vmcase(ARRGET)
                {
                    ArrObj* a = arrayOf(R[ip->b]);
                    size_t k;
                    Value* slot = elementSlot(a, &R[ip->c & 0xFFFFFF], ip->c >> 24, k);
                    if (slot) {
                        R[ip->a] = *slot;
                    } else if (a->et == T_LONG) {
                        int32_t x;
                        std::memcpy(&x, a->rawAt(k), 4);
                        R[ip->a].setLong(x);
                    } else {
                        R[ip->a] = loadRaw(a->rawAt(k), a->et);
                    }
                    vmbreak;
                }
                vmcase(ARRSET)
                {
                    ArrObj* a = arrayOf(R[ip->b]);
                    size_t k;
                    Value* slot = elementSlot(a, &R[ip->c & 0xFFFFFF], ip->c >> 24, k);
                    const Value& v = R[ip->a];
                    if (!slot) {
                        if (a->et == T_LONG && v.tag == T_LONG)
                            std::memcpy(a->rawAt(k), &v.i, 4);
                        else if (a->et == T_DOUBLE && v.tag == T_DOUBLE)
                            std::memcpy(a->rawAt(k), &v.d, 8);
                        else
                            storeRaw(a->rawAt(k), a->et, v);
                    } else if (a->et == T_VARIANT) {
                        *slot = v;
                    } else if (a->et == T_RECORD) {
                        assignInPlace(*slot, v);
                    } else {
                        *slot = convertTo(v, a->et, a->fixLen, a->rec);
                    }
                    vmbreak;
                }
                vmcase(FIELDGET) R[ip->a] = recordOf(R[ip->b])->fields[size_t(ip->c)];
                vmbreak;
                vmcase(FIELDSET)
                {
                    RecObj* rec = recordOf(R[ip->b]);
                    const FieldDef& fd = rec->def->fields[size_t(ip->c)];
                    Value& field = rec->fields[size_t(ip->c)];
                    if (fd.count || fd.type == T_RECORD)
                        assignInPlace(field, R[ip->a]);
                    else if (fd.type == T_VARIANT)
                        field = R[ip->a];
                    else
                        field = convertTo(R[ip->a], fd.type, fd.fixLen, fd.rec);
                    vmbreak;
                }
                vmcase(NEWARR) opNewArr(S, R[ip->a], f->proc->shapes[size_t(ip->b)], &R[ip->c]);
                break;
                vmcase(REDIM) reDim(R[ip->a], f->proc->shapes[size_t(ip->b >> 1)], &R[ip->c & 0xFFFFFF], ip->c >> 24,
                    ip->b & 1, S.opt.memoryLimit);
                break;
                vmcase(NEWREC)
                {
                    VarInfo vi;
                    vi.type = T_RECORD;
                    vi.rec = S.types[size_t(ip->b)].get();
                    R[ip->a] = defaultValue(vi);
                    break;
                }
                vmcase(ERASE) opErase(R[ip->a]);
                break;
                vmcase(ADD_I) vmcase(SUB_I) vmcase(MUL_I)
                {
                    int32_t x = R[ip->b].i, y = R[ip->c].i;
                    int32_t z = ip->op == OP_ADD_I ? x + y : ip->op == OP_SUB_I ? x - y : x * y;
                    if (z < -32768 || z > 32767)
                        raiseError(ERR_OVERFLOW);
                    putInt(R[ip->a], z, T_INT);
                    vmbreak;
                }
                vmcase(ADD_L)
                {
                    int32_t z;
                    if (__builtin_add_overflow(R[ip->b].i, R[ip->c].i, &z))
                        raiseError(ERR_OVERFLOW);
                    putInt(R[ip->a], z, T_LONG);
                    vmbreak;
                }
                vmcase(ADDI_L)
                {
                    int32_t z;
                    if (__builtin_add_overflow(R[ip->b].i, ip->c, &z))
                        raiseError(ERR_OVERFLOW);
                    putInt(R[ip->a], z, T_LONG);
                    vmbreak;
                }
                vmcase(ADDI_I)
                {
                    int32_t z = R[ip->b].i + ip->c;
                    if (z < -32768 || z > 32767)
                        raiseError(ERR_OVERFLOW);
                    putInt(R[ip->a], z, T_INT);
                    vmbreak;
                }
                vmcase(SUB_L)
                {
                    int32_t z;
                    if (__builtin_sub_overflow(R[ip->b].i, R[ip->c].i, &z))
                        raiseError(ERR_OVERFLOW);
                    putInt(R[ip->a], z, T_LONG);
                    vmbreak;
                }
                vmcase(MUL_L)
                {
                    int32_t z;
                    if (__builtin_mul_overflow(R[ip->b].i, R[ip->c].i, &z))
                        raiseError(ERR_OVERFLOW);
                    putInt(R[ip->a], z, T_LONG);
                    vmbreak;
                }
                vmcase(IDIV_L) vmcase(MOD_L)
                {
                    int32_t x = R[ip->b].i, y = R[ip->c].i;
                    if (y == 0)
                        raiseError(ERR_DIV_ZERO);
                    if (x == INT32_MIN && y == -1) {
                        if (ip->op == OP_MOD_L) {
                            R[ip->a].setLong(0);
                            break;
                        }
                        raiseError(ERR_OVERFLOW);
                    }
                    R[ip->a].setLong(ip->op == OP_MOD_L ? x % y : x / y);
                    vmbreak;
                }
                vmcase(MULI_L)
                {
                    int32_t z;
                    if (__builtin_mul_overflow(R[ip->b].i, ip->c, &z))
                        raiseError(ERR_OVERFLOW);
                    putInt(R[ip->a], z, T_LONG);
                    vmbreak;
                }
                vmcase(MODI_L) putInt(R[ip->a], R[ip->b].i % ip->c, T_LONG);
                vmbreak;
                vmcase(ADD_D) putDouble(R[ip->a], R[ip->b].d + R[ip->c].d);
                vmbreak;
                vmcase(SUB_D) putDouble(R[ip->a], R[ip->b].d - R[ip->c].d);
                vmbreak;
                vmcase(MUL_D)
                {
                    double z = R[ip->b].d * R[ip->c].d;
                    if (std::isinf(z) && std::isfinite(R[ip->b].d) && std::isfinite(R[ip->c].d))
                        raiseError(ERR_OVERFLOW);
                    R[ip->a].setDouble(z);
                    vmbreak;
                }
                vmcase(DIV_D)
                {
                    double y = R[ip->c].d;
                    if (y == 0)
                        raiseError(R[ip->b].d == 0 ? ERR_OVERFLOW : ERR_DIV_ZERO);
                    double z = R[ip->b].d / y;
                    if (std::isinf(z) && std::isfinite(R[ip->b].d))
                        raiseError(ERR_OVERFLOW);
                    R[ip->a].setDouble(z);
                    vmbreak;
                }
                vmcase(POW_D)
                {
                    double z = std::pow(R[ip->b].d, R[ip->c].d);
                    if (std::isnan(z))
                        raiseError(ERR_ILLEGAL_CALL);
                    if (std::isinf(z))
                        raiseError(ERR_OVERFLOW);
                    R[ip->a].setDouble(z);
                    break;
                }
                vmcase(NEG_L) if (R[ip->b].i == INT32_MIN) raiseError(ERR_OVERFLOW);
                R[ip->a].setLong(-R[ip->b].i);
                vmbreak;
                vmcase(NEG_D) R[ip->a].setDouble(-R[ip->b].d);
                vmbreak;
                vmcase(NOT_L)
                {
                    uint8_t t = R[ip->b].tag;
                    R[ip->a].setInt(~R[ip->b].i, t == T_BYTE ? uint8_t(T_INT) : t);
                    if (t == T_BYTE)
                        R[ip->a].i &= 0xFF, R[ip->a].tag = T_BYTE;
                    vmbreak;
                }
                vmcase(AND_L) vmcase(OR_L) vmcase(XOR_L)
                {
                    int32_t x = R[ip->b].i, y = R[ip->c].i;
                    uint8_t t = std::max(R[ip->b].tag, R[ip->c].tag);
                    R[ip->a].setInt(ip->op == OP_AND_L ? (x & y) : ip->op == OP_OR_L ? (x | y) : (x ^ y), t);
                    vmbreak;
                }
                vmcase(EQ_L) setBoolReg(R[ip->a], R[ip->b].i == R[ip->c].i);
                vmbreak;
                vmcase(NE_L) setBoolReg(R[ip->a], R[ip->b].i != R[ip->c].i);
                vmbreak;
                vmcase(LT_L) setBoolReg(R[ip->a], R[ip->b].i < R[ip->c].i);
                vmbreak;
                vmcase(LE_L) setBoolReg(R[ip->a], R[ip->b].i <= R[ip->c].i);
                vmbreak;
                vmcase(GT_L) setBoolReg(R[ip->a], R[ip->b].i > R[ip->c].i);
                vmbreak;
                vmcase(GE_L) setBoolReg(R[ip->a], R[ip->b].i >= R[ip->c].i);
                vmbreak;
                vmcase(EQ_D) setBoolReg(R[ip->a], R[ip->b].d == R[ip->c].d);
                vmbreak;
                vmcase(NE_D) setBoolReg(R[ip->a], R[ip->b].d != R[ip->c].d);
                vmbreak;
                vmcase(LT_D) setBoolReg(R[ip->a], R[ip->b].d < R[ip->c].d);
                vmbreak;
                vmcase(LE_D) setBoolReg(R[ip->a], R[ip->b].d <= R[ip->c].d);
                vmbreak;
                vmcase(GT_D) setBoolReg(R[ip->a], R[ip->b].d > R[ip->c].d);
                vmbreak;
                vmcase(GE_D) setBoolReg(R[ip->a], R[ip->b].d >= R[ip->c].d);
                vmbreak;
                vmcase(EQ_S) if (bothStrings(R[ip->b], R[ip->c])) setBoolReg(R[ip->a], R[ip->b].s() == R[ip->c].s());
                else R[ip->a] = genericArith(TK_EQ, R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(NE_S) if (bothStrings(R[ip->b], R[ip->c])) setBoolReg(R[ip->a], R[ip->b].s() != R[ip->c].s());
                else R[ip->a] = genericArith(TK_NE, R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(LT_S) if (bothStrings(R[ip->b], R[ip->c])) setBoolReg(R[ip->a], R[ip->b].s() < R[ip->c].s());
                else R[ip->a] = genericArith(TK_LT, R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(LE_S) if (bothStrings(R[ip->b], R[ip->c])) setBoolReg(R[ip->a], R[ip->b].s() <= R[ip->c].s());
                else R[ip->a] = genericArith(TK_LE, R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(GT_S) if (bothStrings(R[ip->b], R[ip->c])) setBoolReg(R[ip->a], R[ip->b].s() > R[ip->c].s());
                else R[ip->a] = genericArith(TK_GT, R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(GE_S) if (bothStrings(R[ip->b], R[ip->c])) setBoolReg(R[ip->a], R[ip->b].s() >= R[ip->c].s());
                else R[ip->a] = genericArith(TK_GE, R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(CONCAT)
                {
                    // A GoTo into a block can skip what set these registers:
                    // check before trusting a string.
                    if (!bothStrings(R[ip->b], R[ip->c])) {
                        R[ip->a] = genericArith(TK_AMP, R[ip->b], R[ip->c]);
                        vmbreak;
                    }
                    const std::string& x = R[ip->b].s();
                    const std::string& y = R[ip->c].s();
                    if (x.size() + y.size() > S.opt.memoryLimit)
                        raiseError(ERR_STRING_SPACE);
                    std::string z;
                    z.reserve(x.size() + y.size());
                    z.append(x).append(y);
                    R[ip->a] = makeString(std::move(z));
                    break; // not vmbreak: leaving the scope of z runs its destructor
                }
                vmcase(APPEND)
                {
                    Value& t = R[ip->a];
                    if (R[ip->b].tag != T_STRING)
                        R[ip->b] = makeString(toStr(R[ip->b]));
                    const std::string& y = R[ip->b].s();
                    if (t.tag != T_STRING)
                        t = makeString(toStr(t));
                    if (t.s().size() + y.size() > S.opt.memoryLimit)
                        raiseError(ERR_STRING_SPACE);
                    if (t.o->rc == 1) {
                        t.str()->s.append(y);
                    } else {
                        std::string z;
                        z.reserve((t.s().size() + y.size()) * 2);
                        z.append(t.s()).append(y);
                        t = makeString(std::move(z));
                    }
                    vmbreak;
                }
                vmcase(GADD) R[ip->a] = genericArith(TK_PLUS, R[ip->b], R[ip->c]);
                break;
                vmcase(GSUB) R[ip->a] = genericArith(TK_MINUS, R[ip->b], R[ip->c]);
                break;
                vmcase(GMUL) R[ip->a] = genericArith(TK_STAR, R[ip->b], R[ip->c]);
                break;
                vmcase(GDIV) R[ip->a] = genericArith(TK_SLASH, R[ip->b], R[ip->c]);
                break;
                vmcase(GIDIV) R[ip->a] = genericArith(TK_BSLASH, R[ip->b], R[ip->c]);
                break;
                vmcase(GMOD) R[ip->a] = genericArith(TK_MOD, R[ip->b], R[ip->c]);
                break;
                vmcase(GPOW) R[ip->a] = genericArith(TK_CARET, R[ip->b], R[ip->c]);
                break;
                vmcase(GNEG)
                {
                    Value zero;
                    zero.setInt(0, T_INT);
                    R[ip->a] = genericArith(TK_MINUS, zero, R[ip->b]);
                    break;
                }
                vmcase(GCONCAT) R[ip->a] = concatValues(R[ip->b], R[ip->c], S.opt.memoryLimit);
                break;
                vmcase(GEQ) R[ip->a] = genericArith(TK_EQ, R[ip->b], R[ip->c]);
                break;
                vmcase(GNE) R[ip->a] = genericArith(TK_NE, R[ip->b], R[ip->c]);
                break;
                vmcase(GLT) R[ip->a] = genericArith(TK_LT, R[ip->b], R[ip->c]);
                break;
                vmcase(GLE) R[ip->a] = genericArith(TK_LE, R[ip->b], R[ip->c]);
                break;
                vmcase(GGT) R[ip->a] = genericArith(TK_GT, R[ip->b], R[ip->c]);
                break;
                vmcase(GGE) R[ip->a] = genericArith(TK_GE, R[ip->b], R[ip->c]);
                break;
                vmcase(GAND) R[ip->a] = genericArith(TK_AND, R[ip->b], R[ip->c]);
                break;
                vmcase(GOR) R[ip->a] = genericArith(TK_OR, R[ip->b], R[ip->c]);
                break;
                vmcase(GXOR) R[ip->a] = genericArith(TK_XOR, R[ip->b], R[ip->c]);
                break;
                vmcase(GEQV) R[ip->a] = genericArith(TK_EQV, R[ip->b], R[ip->c]);
                break;
                vmcase(GIMP) R[ip->a] = genericArith(TK_IMP, R[ip->b], R[ip->c]);
                break;
                vmcase(GNOT) R[ip->a] = genericArith(TK_NOT, R[ip->b], R[ip->b]);
                break;
                vmcase(GLIKE) R[ip->a] = genericArith(TK_LIKE, R[ip->b], R[ip->c]);
                break;
                vmcase(EQ_T) R[ip->a] = compareText(TK_EQ, R[ip->b], R[ip->c]);
                break;
                vmcase(NE_T) R[ip->a] = compareText(TK_NE, R[ip->b], R[ip->c]);
                break;
                vmcase(LT_T) R[ip->a] = compareText(TK_LT, R[ip->b], R[ip->c]);
                break;
                vmcase(LE_T) R[ip->a] = compareText(TK_LE, R[ip->b], R[ip->c]);
                break;
                vmcase(GT_T) R[ip->a] = compareText(TK_GT, R[ip->b], R[ip->c]);
                break;
                vmcase(GE_T) R[ip->a] = compareText(TK_GE, R[ip->b], R[ip->c]);
                break;
                vmcase(LIKE_T) R[ip->a] = compareText(TK_LIKE, R[ip->b], R[ip->c]);
                break;
                vmcase(JMP)
                {
                    const Instr* t = code + ip->b;
                    if (t < pc)
                        BACKJUMP(t);
                    pc = t;
                    vmbreak;
                }
                vmcase(JMPT) if (truth(R[ip->a]))
                {
                    const Instr* t = code + ip->b;
                    if (t < pc)
                        BACKJUMP(t);
                    pc = t;
                }
                vmbreak;
                vmcase(JMPF) if (!truth(R[ip->a]))
                {
                    const Instr* t = code + ip->b;
                    if (t < pc)
                        BACKJUMP(t);
                    pc = t;
                }
                vmbreak;
#define VM_CONDJUMP(id, cond)                                                                                          \
    vmcase(id) if (cond)                                                                                               \
    {                                                                                                                  \
        const Instr* t = code + ip->b;                                                                                 \
        if (t < pc)                                                                                                    \
            BACKJUMP(t);                                                                                               \
        pc = t;                                                                                                        \
    }                                                                                                                  \
    vmbreak;
                VM_CONDJUMP(JEQ_L, R[ip->a].i == R[ip->c].i)
                VM_CONDJUMP(JNE_L, R[ip->a].i != R[ip->c].i)
                VM_CONDJUMP(JLT_L, R[ip->a].i < R[ip->c].i)
                VM_CONDJUMP(JLE_L, R[ip->a].i <= R[ip->c].i)
                VM_CONDJUMP(JGT_L, R[ip->a].i > R[ip->c].i)
                VM_CONDJUMP(JGE_L, R[ip->a].i >= R[ip->c].i)
                VM_CONDJUMP(JEQI_L, R[ip->a].i == ip->c)
                VM_CONDJUMP(JNEI_L, R[ip->a].i != ip->c)
                VM_CONDJUMP(JLTI_L, R[ip->a].i < ip->c)
                VM_CONDJUMP(JLEI_L, R[ip->a].i <= ip->c)
                VM_CONDJUMP(JGTI_L, R[ip->a].i > ip->c)
                VM_CONDJUMP(JGEI_L, R[ip->a].i >= ip->c)
                VM_CONDJUMP(JFEQ_D, !(R[ip->a].d == R[ip->c].d))
                VM_CONDJUMP(JFNE_D, !(R[ip->a].d != R[ip->c].d))
                VM_CONDJUMP(JFLT_D, !(R[ip->a].d < R[ip->c].d))
                VM_CONDJUMP(JFLE_D, !(R[ip->a].d <= R[ip->c].d))
                VM_CONDJUMP(JFGT_D, !(R[ip->a].d > R[ip->c].d))
                VM_CONDJUMP(JFGE_D, !(R[ip->a].d >= R[ip->c].d))
#undef VM_CONDJUMP
                vmcase(FORPREP_L)
                {
                    int32_t v = R[ip->a].i, lim = R[ip->c].i, step = R[ip->c + 1].i;
                    if (step >= 0 ? v > lim : v < lim)
                        pc = code + ip->b;
                    vmbreak;
                }
                vmcase(FORLOOP_L)
                {
                    Value& var = R[ip->a];
                    const int32_t step = R[ip->c + 1].i;
                    int32_t v;
                    if (__builtin_add_overflow(var.i, step, &v))
                        raiseError(ERR_OVERFLOW);
                    var.putI(v);
                    if (step >= 0 ? v <= R[ip->c].i : v >= R[ip->c].i) {
                        const Instr* t = ip + ip->b;
                        BACKJUMP(t);
                        pc = t;
                    }
                    vmbreak;
                }
                vmcase(FORINC_L)
                {
                    Value& var = R[ip->a];
                    if (var.i == INT32_MAX)
                        raiseError(ERR_OVERFLOW);
                    const int32_t v = var.i + 1;
                    var.putI(v);
                    if (v <= R[ip->c].i) {
                        const Instr* t = ip + ip->b;
                        BACKJUMP(t);
                        pc = t;
                    }
                    vmbreak;
                }
                vmcase(FORLOOP_I)
                {
                    Value& var = R[ip->a];
                    const int32_t step = R[ip->c + 1].i;
                    const int64_t w = int64_t(var.i) + step;
                    if (var.tag == T_BYTE ? (w < 0 || w > 255) : (w < -32768 || w > 32767))
                        raiseError(ERR_OVERFLOW);
                    const int32_t v = int32_t(w);
                    var.putI(v);
                    if (step >= 0 ? v <= R[ip->c].i : v >= R[ip->c].i) {
                        const Instr* t = ip + ip->b;
                        BACKJUMP(t);
                        pc = t;
                    }
                    vmbreak;
                }
                vmcase(FORPREP_D)
                {
                    double v = R[ip->a].d, lim = R[ip->c].d, step = R[ip->c + 1].d;
                    if (step >= 0 ? v > lim : v < lim)
                        pc = code + ip->b;
                    vmbreak;
                }
                vmcase(FORLOOP_D)
                {
                    Value& var = R[ip->a];
                    double step = R[ip->c + 1].d;
                    var.d += step;
                    if (step >= 0 ? var.d <= R[ip->c].d : var.d >= R[ip->c].d) {
                        const Instr* t = ip + ip->b;
                        BACKJUMP(t);
                        pc = t;
                    }
                    vmbreak;
                }
                vmcase(FEPREP)
                {
                    ArrObj* a = arrayOf(R[ip->a]);
                    R[ip->a + 1].setLong(0);
                    if (a->n == 0)
                        pc = code + ip->b;
                    break;
                }
                vmcase(FENEXT)
                {
                    ArrObj* a = arrayOf(R[ip->a]);
                    if (R[ip->a + 1].tag != T_LONG)
                        raiseError(ERR_ILLEGAL_CALL);
                    size_t k = size_t(R[ip->a + 1].i);
                    if (k >= a->n) {
                        pc = code + ip->b;
                        break;
                    }
                    if (a->isRaw())
                        R[ip->c] = loadRaw(a->rawAt(k), a->et);
                    else
                        R[ip->c] = a->vals[k];
                    R[ip->a + 1].i = int32_t(k + 1);
                    vmbreak;
                }
                vmcase(CALL)
                {
                    Proc* p = S.procs[size_t(ip->b)].get();
                    Value* nb = R + ip->a;
                    if (S.nframes >= callLimit || nb + p->nregs + 1 > stackEnd)
                        raiseError(ERR_STACK);
                    S.stack.reach(nb + p->nregs + 1);
                    f->pc = pc;
                    BACKJUMP(pc - 1);
                    Frame& nf = S.frames[size_t(S.nframes++)];
                    code = p->code.data();
                    // the step mode stops at the Sub line first; otherwise the
                    // call starts at the initialisation of the locals, or sets
                    // them here when they are all numbers 0 or Empty
                    if (STEP) {
                        pc = code;
                    } else if (p->zeroInitOnly) {
                        for (const auto& [reg, tag] : p->zeroInits) {
                            Value& r = nb[reg];
                            if (isHeapTag(r.tag))
                                r.release();
                            r.d = 0;
                            r.putTag(tag);
                        }
                        pc = code + 1;
                    } else {
                        pc = code + p->entry;
                    }
                    nf = Frame {p, nb, pc}; // every other field as a new frame has it
                    nf.gosubBase = int(S.gosubs.size());
                    f = &nf;
                    R = nb;
                    K = p->consts.data();
                    S.top = nb + p->nregs;
                    vmbreak;
                }
                vmcase(CALLN)
                {
                    f->pc = pc;
                    Value* savedTop = S.top;
                    S.top = R + ip->a + (ip->c > 1 ? ip->c : 1) + 1;
                    if (S.top < savedTop)
                        S.top = savedTop;
                    const Native& nv = S.natives[size_t(ip->b)];
                    Value ret;
                    if (nv.fn)
                        nv.fn(S, R + ip->a, ip->c, ret);
                    else
                        callHost(nv, R + ip->a, ip->c, ret);
                    S.top = savedTop;
                    if (!S.pins.empty())
                        S.unpinFrom(R + ip->a);
                    R[ip->a] = std::move(ret);
                    G = S.globals.data();
                    break; // not vmbreak: leaving the scope of ret runs its destructor
                }
                vmcase(CALLD)
                {
                    BACKJUMP(pc - 1);
                    f->pc = pc;
                    Value* savedTop = S.top;
                    S.top = R + ip->a + (ip->c > 1 ? ip->c : 1) + 1;
                    if (S.top < savedTop)
                        S.top = savedTop;
                    Value ret;
                    callDeclared(S, ip->b, R + ip->a, ip->c, ret);
                    S.top = savedTop;
                    if (!S.pins.empty())
                        S.unpinFrom(R + ip->a);
                    R[ip->a] = std::move(ret);
                    G = S.globals.data();
                    break; // not vmbreak: leaving the scope of ret runs its destructor
                }
                vmcase(RET)
                {
                    if (f->inHandler) {
                        // leaving a procedure from its error handler ends the error
                        S.errNumber = 0;
                        S.errDescription.clear();
                        S.errSource.clear();
                    }
                    if (ip->b)
                        R[0] = std::move(R[ip->a]);
                    if (!f->proc->holdsNoObjects)
                        for (Value *r = R + 1, *e = R + f->proc->nregs; r < e; ++r)
                            if (isHeapTag(r->tag))
                                r->release();
                    if (!S.pins.empty())
                        S.unpinFrom(R);
                    if (S.gosubs.size() > size_t(f->gosubBase))
                        S.gosubs.resize(size_t(f->gosubBase));
                    if (--S.nframes <= entry) {
                        S.top = R + 1;
                        return true;
                    }
                    --f;
                    R = f->base;
                    pc = f->pc;
                    K = f->proc->consts.data();
                    code = f->proc->code.data();
                    S.top = R + f->proc->nregs;
                    vmbreak;
                }
                vmcase(GOSUB)
                {
                    if (S.gosubs.size() >= 65536)
                        raiseError(ERR_STACK);
                    S.gosubs.push_back(int(pc - code));
                    const Instr* t = code + ip->b;
                    if (t < pc)
                        BACKJUMP(t);
                    pc = t;
                    vmbreak;
                }
                vmcase(RETURN)
                {
                    if (S.gosubs.size() <= size_t(f->gosubBase))
                        raiseError(ERR_RETURN_WITHOUT_GOSUB);
                    const Instr* t = code + S.gosubs.back();
                    S.gosubs.pop_back();
                    if (t < pc)
                        BACKJUMP(t);
                    pc = t;
                    vmbreak;
                }
                vmcase(ONERR) f->handlerMode = ip->a;
                f->handlerPc = ip->b;
                S.errNumber = 0;
                S.errDescription.clear();
                S.errSource.clear();
                break;
                vmcase(RESUME)
                {
                    if (!f->inHandler)
                        raiseError(ERR_RESUME_WITHOUT_ERROR);
                    const auto& st = f->proc->stmtStarts;
                    int target;
                    if (ip->a == 2) {
                        target = ip->b;
                    } else {
                        auto it = std::upper_bound(st.begin(), st.end(), f->errPc);
                        if (ip->a == 0)
                            target = it == st.begin() ? 0 : *(it - 1);
                        else
                            target = it == st.end() ? int(f->proc->code.size()) - 1 : *it;
                    }
                    f->inHandler = false;
                    S.errNumber = 0;
                    S.errDescription.clear();
                    S.errSource.clear();
                    const Instr* t = code + target;
                    if (t < pc)
                        BACKJUMP(t);
                    pc = t;
                    break;
                }
                vmcase(RAISE)
                {
                    int32_t n = toLong(R[ip->a]);
                    std::string d = ip->b >= 0 ? toStr(R[ip->b]) : standardErrorText(n);
                    // Err.Raise takes any number but 0 (vbObjectError + n is negative);
                    // the Error statement the numbers of BASIC's own errors
                    if (n == 0 || (ip->c == 0 && (n < 0 || n > 65535)))
                        raiseError(ERR_ILLEGAL_CALL);
                    throw RuntimeError {n, std::move(d), ip->c > 0 ? toStr(R[ip->c - 1]) : std::string()};
                }
                vmcase(ERRGET) switch (ip->b)
                {
                case 0:
                    R[ip->a].setLong(S.errNumber);
                    break;
                case 1:
                    R[ip->a] = makeString(S.errDescription);
                    break;
                case 2:
                    R[ip->a] = makeString(S.errSource);
                    break;
                default:
                    R[ip->a].setLong(S.errLine);
                    break;
                }
                break;
                vmcase(ERRCLEAR) S.errNumber = 0;
                S.errDescription.clear();
                S.errSource.clear();
                break;
                vmcase(PRINT) f->pc = pc;
                printTo(S, ip->b < 0 ? -1 : toLong(R[ip->b]), ip->c, R[ip->a]);
                break;
                vmcase(END) throw StopSignal {Status::Stopped};
                vmcase(CHECKTYPE) arrayOf(R[ip->a]);
                break;
                vmcase(COUNT) raiseError(ERR_ILLEGAL_CALL, "Bad instruction");
            }
        }
    } catch (...) {
        f->pc = pc;
        throw;
    }
#undef BACKJUMP
#undef vmcase
#undef vmbreak
}

// Finds the handler for an error: in the failing frame or, going out, in
// a caller whose handler is armed and not busy; the frames in between end.
static bool handleError(State& S, const RuntimeError& e, int entry)
{
    // A handler that resumes into the same error loops without a loop
    // jump: each handled error counts against the limits.
    S.executed += 256;
    S.checkInterrupt();
    // Err.Source of an error that did not name one: the module it happened in
    const Module* failedIn = S.nframes > 0 ? S.frames[size_t(S.nframes - 1)].proc->module : nullptr;
    for (int k = S.nframes - 1; k >= entry; --k) {
        Frame& h = S.frames[size_t(k)];
        if (h.handlerMode == 1 || h.inHandler)
            continue;
        for (int j = S.nframes - 1; j > k; --j) {
            Frame& d = S.frames[size_t(j)];
            for (int r = 0; r < d.proc->nregs; ++r)
                d.base[r].release();
            if (S.gosubs.size() > size_t(d.gosubBase))
                S.gosubs.resize(size_t(d.gosubBase));
        }
        S.nframes = k + 1;
        S.top = h.base + h.proc->nregs;
        // the failed statement's references are gone: the handler or the
        // next statement starts afresh (its parameters stay pinned)
        S.unpinFrom(h.base + h.proc->params.size());
        int errPc = int(h.pc - h.proc->code.data()) - 1;
        S.errNumber = e.code;
        S.errDescription = e.message;
        if (!e.source.empty())
            S.errSource = e.source;
        else if (failedIn)
            S.errSource = failedIn->name;
        else
            S.errSource.clear();
        S.errLine = 0;
        for (const auto& [pc, number] : h.proc->lineNumbers) {
            if (pc > errPc)
                break; // ascending
            S.errLine = number;
        }
        if (h.handlerMode == 0) {
            h.inHandler = true;
            h.errPc = errPc;
            h.pc = h.proc->code.data() + h.handlerPc;
        } else {
            const auto& st = h.proc->stmtStarts;
            auto it = std::upper_bound(st.begin(), st.end(), errPc);
            h.pc = h.proc->code.data() + (it == st.end() ? int(h.proc->code.size()) - 1 : *it);
        }
        return true;
    }
    return false;
}

void State::execute(int entry)
{
    for (;;) {
        try {
            bool done = stepping.load() ? runLoop<true>(*this, entry) : runLoop<false>(*this, entry);
            if (done)
                return;
        } catch (RuntimeError& e) {
            if (!handleError(*this, e, entry))
                throw;
        }
    }
}

void State::call(Proc* p, Value* base)
{
    if (nframes >= opt.maxCallDepth || nframes + 1 >= int(frames.size())
        || base + p->nregs + 1 > stack.data() + stack.size())
        raiseError(ERR_STACK);
    stack.reach(base + p->nregs + 1);
    Frame& nf = frames[size_t(nframes++)];
    nf = Frame {};
    nf.proc = p;
    nf.base = base;
    nf.pc = p->code.data();
    nf.gosubBase = int(gosubs.size());
    top = base + p->nregs;
    execute(nframes - 1);
}

void State::checkInterrupt()
{
    // A loop that calls nothing would otherwise hold the host's thread for
    // as long as it runs: the host could not even see its own stop command.
    if (cb.yield && opt.yieldInterval > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double>(now - lastYield).count() >= opt.yieldInterval) {
            lastYield = now;
            cb.yield();
        }
    }
    if (breakRequested.load())
        throw StopSignal {Status::Stopped};
    if (opt.instructionLimit && executed > opt.instructionLimit)
        throw StopSignal {Status::Limit};
    if (opt.timeLimitSeconds > 0) {
        double el = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
        if (el > opt.timeLimitSeconds)
            throw StopSignal {Status::Limit};
    }
}

} // namespace vtbeng
