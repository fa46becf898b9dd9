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

inline void setBoolReg(Value& r, bool b) { r.setInt(b ? -1 : 0, T_BOOL); }
inline bool bothStrings(const Value& a, const Value& b) { return a.tag == T_STRING && b.tag == T_STRING; }

inline bool truth(const Value& v)
{
    if (v.tag >= T_BOOL && v.tag <= T_LONG) return v.i != 0;
    return toBool(v);
}

ArrObj* arrayOf(const Value& v)
{
    if (v.tag != T_ARRAY) raiseError(ERR_TYPE_MISMATCH, "Expected an array");
    return static_cast<ArrObj*>(v.o);
}

RecObj* recordOf(const Value& v)
{
    if (v.tag != T_RECORD) raiseError(ERR_TYPE_MISMATCH, "Expected a record");
    return static_cast<RecObj*>(v.o);
}

// ReDim Preserve that keeps every lower bound and every count but the
// last: the elements stay where they are and the storage grows or shrinks
// at its end, by the amortised growth of a vector.
bool growsInPlace(ArrObj* a, const int32_t* lo, const int32_t* hi, int n, size_t limit)
{
    for (int d = 0; d < n; ++d) {
        if (lo[d] != a->lbound[d]) return false;
        if (d + 1 < n && int64_t(hi[d]) - lo[d] + 1 != a->count[d]) return false;
    }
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
                while (a->vals.size() < m) a->vals.push_back(defaultValue(ei));
            } else {
                a->vals.resize(m, defaultValue(ei));
            }
        }
    } catch (const std::bad_alloc&) {
        raiseError(ERR_OUT_OF_MEMORY);
    }
    a->count[n - 1] = count[n - 1];
    a->n = m;
    return true;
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
    if (a->fixedSize) raiseError(ERR_FIXED_ARRAY);
    if (preserve && a->ndim == n && a->pins == 0 && growsInPlace(a, lo, hi, n, limit)) return;
    ArrayShape sh{a->et, a->fixLen, a->rec, n, false};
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
                if (rel < 0 || rel >= a->count[d]) { inside = false; break; }
                off += size_t(rel) * stride;
                stride *= size_t(a->count[d]);
            }
            if (!inside) continue;
            if (a->isRaw()) std::memcpy(b->rawAt(k), a->rawAt(off), size_t(rawSize(a->et)));
            else b->vals[k] = std::move(a->vals[off]);
        }
    } else if (preserve && a->ndim && a->ndim != n) {
        raiseError(ERR_SUBSCRIPT);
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
                        switch (a.tag) {
                        case T_EMPTY: case T_ERRVAL: break;
                        case T_BOOL: v.type = Variant::Boolean; v.i = a.i; break;
                        case T_BYTE: case T_INT: v.type = Variant::Integer; v.i = a.i; break;
                        case T_LONG: v.type = Variant::Long; v.i = a.i; break;
                        case T_SINGLE: v.type = Variant::Single; v.d = a.f; break;
                        case T_DOUBLE: case T_DATE: v.type = Variant::Double; v.d = a.d; break;
                        case T_CURRENCY: v.type = Variant::Double; v.d = toDouble(a); break;
                        case T_STRING: v.type = Variant::String; v.s = a.s(); break;
                        default: raiseError(ERR_TYPE_MISMATCH);
                        }
                        args.push_back(std::move(v));
                    }
                    std::string err;
                    Variant r = nv.host(args, err);
                    if (!err.empty()) raiseError(ERR_ILLEGAL_CALL, err);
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
        if (&dst != &src) throw;
        VarInfo vi;
        vi.type = t;
        vi.fixLen = fix;
        if (t != T_RECORD && t != T_ARRAY) dst = defaultValue(vi);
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
        for (size_t k = 0; k < a->vals.size(); ++k) fresh.push_back(defaultValue(ei));
        retireStorage(a);
        a->vals.swap(fresh);
        if (a->isRaw()) a->raw.assign(a->n * size_t(rawSize(a->et)), 0);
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
    if (!pins.empty() && pins.back().obj == o && pins.back().reg <= reg) return;
    ++o->rc;
    if (o->kind == T_ARRAY) ++static_cast<ArrObj*>(o)->pins;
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
        if (--o->rc == 0) Value::freeObj(o);
    }
}

int State::lineOf(const Frame& f) const
{
    if (!f.proc || f.proc->code.empty()) return 0;
    ptrdiff_t k = f.pc - f.proc->code.data() - 1;
    if (k < 0) k = 0;
    if (size_t(k) >= f.proc->lines.size()) k = ptrdiff_t(f.proc->lines.size()) - 1;
    return f.proc->lines[size_t(k)];
}

void printTo(State& S, int file, int kind, const Value& v);

// Runs until the frame at index entry returns (true) or the step mode
// changes (false).
template <bool STEP>
static bool runLoop(State& S, int entry)
{
    Frame* f = &S.frames[size_t(S.nframes - 1)];
    const Instr* pc = f->pc;
    Value* R = f->base;
    const Value* K = f->proc->consts.data();
    const Instr* code = f->proc->code.data();
    Value* G = S.globals.data();
    int64_t budget = CHECK_EVERY;
    Value* stackEnd = S.stack.data() + S.stack.size();
    [[maybe_unused]] const Instr* resumed = nullptr; // a statement the debugger moved to

#define BACKJUMP(target)                                          \
    do {                                                          \
        budget -= (pc - (target)) + 1;                            \
        if (budget <= 0) {                                        \
            S.executed += uint64_t(CHECK_EVERY - budget);         \
            budget = CHECK_EVERY;                                 \
            f->pc = pc;                                           \
            S.checkInterrupt();                                   \
            if (S.stepping.load(std::memory_order_relaxed) != STEP) { \
                f->pc = (target);                                 \
                return false;                                     \
            }                                                     \
        }                                                         \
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
                        if (!goOn) throw StopSignal{Status::Stopped};
                        if (S.breakRequested.load()) throw StopSignal{Status::Stopped};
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
                        if (pc == resumed) continue;
                    }
                }
                resumed = nullptr;
            }
            const Instr i = *pc++;
            switch (OpCode(i.op)) {
            case OP_MOVE: R[i.a] = R[i.b]; break;
            case OP_COPY:
                if (i.c == 1) {
                    assignInPlace(R[i.a], R[i.b]);
                } else if (R[i.b].tag == T_ARRAY || R[i.b].tag == T_RECORD) {
                    if (i.c == 2 && R[i.b].o->rc == 1) R[i.a] = std::move(R[i.b]);
                    else R[i.a] = deepCopy(R[i.b]);
                } else if (i.a != i.b) {
                    R[i.a] = R[i.b];
                }
                break;
            case OP_LOADK: R[i.a] = K[i.b]; break;
            case OP_LOADI: R[i.a].setInt(i.b, uint8_t(i.c)); break;
            case OP_LOADEMPTY: R[i.a].release(); break;
            case OP_CVT: {
                Value& src = R[i.b];
                VType t = VType(i.c & 0xFF);
                int fix = i.c >> 8;
                if (t == T_LONG && src.tag >= T_BOOL && src.tag <= T_LONG) { int32_t x = src.i; R[i.a].setLong(x); break; }
                if (t == T_DOUBLE && src.tag >= T_BOOL && src.tag <= T_LONG) { double x = src.i; R[i.a].setDouble(x); break; }
                if (t == T_STRING && !fix && src.tag == T_STRING) { if (i.a != i.b) R[i.a] = src; break; }
                opCvt(R[i.a], src, i.c);
                break;
            }
            case OP_GETG: R[i.a] = G[i.b]; break;
            case OP_SETG: {
                const VarInfo& gi = S.globalInfo[size_t(i.b)];
                if (gi.isArray || gi.type == T_RECORD) assignInPlace(G[i.b], R[i.a]);
                else G[i.b] = R[i.a];
                break;
            }
            case OP_GETREF:
                if (R[i.b].tag == T_REF) R[i.a] = loadRef(R[i.b]);
                else R[i.a] = R[i.b];
                break;
            case OP_SETREF:
                if (R[i.b].tag == T_REF) storeRef(R[i.b], R[i.a]);
                else R[i.b] = R[i.a];
                break;
            case OP_REFLOCAL:
            case OP_REFGLOBAL: {
                Value* target = i.op == OP_REFLOCAL ? &R[i.b] : &G[i.b];
                if (target->tag == T_REF) { Value copy = *target; R[i.a] = copy; break; }
                Value r;
                r.tag = T_REF;
                r.p = target;
                r.et = uint8_t(i.c & 0x7F);
                r.fixLen = uint16_t(i.c >> 8);
                R[i.a] = r;
                break;
            }
            case OP_REFELEM: {
                ArrObj* a = arrayOf(R[i.b]);
                size_t k;
                Value* slot = elementSlot(a, &R[i.c & 0xFFFFFF], i.c >> 24, k);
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
                S.pin(&R[i.a], a);
                R[i.a] = r;
                break;
            }
            case OP_REFFIELD: {
                RecObj* rec = recordOf(R[i.b]);
                const FieldDef& fd = rec->def->fields[size_t(i.c)];
                Value r;
                r.tag = T_REF;
                r.p = &rec->fields[size_t(i.c)];
                r.et = fd.count ? T_ARRAY : fd.type;
                r.fixLen = uint16_t(fd.fixLen);
                S.pin(&R[i.a], rec);
                R[i.a] = r;
                break;
            }
            case OP_ARRGET: {
                ArrObj* a = arrayOf(R[i.b]);
                size_t k;
                Value* slot = elementSlot(a, &R[i.c & 0xFFFFFF], i.c >> 24, k);
                if (slot) {
                    R[i.a] = *slot;
                } else if (a->et == T_LONG) {
                    int32_t x;
                    std::memcpy(&x, a->rawAt(k), 4);
                    R[i.a].setLong(x);
                } else {
                    R[i.a] = loadRaw(a->rawAt(k), a->et);
                }
                break;
            }
            case OP_ARRSET: {
                ArrObj* a = arrayOf(R[i.b]);
                size_t k;
                Value* slot = elementSlot(a, &R[i.c & 0xFFFFFF], i.c >> 24, k);
                const Value& v = R[i.a];
                if (!slot) {
                    if (a->et == T_LONG && v.tag == T_LONG) std::memcpy(a->rawAt(k), &v.i, 4);
                    else if (a->et == T_DOUBLE && v.tag == T_DOUBLE) std::memcpy(a->rawAt(k), &v.d, 8);
                    else storeRaw(a->rawAt(k), a->et, v);
                } else if (a->et == T_VARIANT) {
                    *slot = v;
                } else if (a->et == T_RECORD) {
                    assignInPlace(*slot, v);
                } else {
                    *slot = convertTo(v, a->et, a->fixLen, a->rec);
                }
                break;
            }
            case OP_FIELDGET: R[i.a] = recordOf(R[i.b])->fields[size_t(i.c)]; break;
            case OP_FIELDSET: {
                RecObj* rec = recordOf(R[i.b]);
                const FieldDef& fd = rec->def->fields[size_t(i.c)];
                Value& field = rec->fields[size_t(i.c)];
                if (fd.count || fd.type == T_RECORD) assignInPlace(field, R[i.a]);
                else if (fd.type == T_VARIANT) field = R[i.a];
                else rec->fields[size_t(i.c)] = convertTo(R[i.a], fd.type, fd.fixLen, fd.rec);
                break;
            }
            case OP_NEWARR:
                opNewArr(S, R[i.a], f->proc->shapes[size_t(i.b)], &R[i.c]);
                break;
            case OP_REDIM:
                reDim(R[i.a], f->proc->shapes[size_t(i.b >> 1)], &R[i.c & 0xFFFFFF], i.c >> 24, i.b & 1, S.opt.memoryLimit);
                break;
            case OP_NEWREC: {
                VarInfo vi;
                vi.type = T_RECORD;
                vi.rec = S.types[size_t(i.b)].get();
                R[i.a] = defaultValue(vi);
                break;
            }
            case OP_ERASE:
                opErase(R[i.a]);
                break;
            case OP_ADD_I: case OP_SUB_I: case OP_MUL_I: {
                int32_t x = R[i.b].i, y = R[i.c].i;
                int32_t z = i.op == OP_ADD_I ? x + y : i.op == OP_SUB_I ? x - y : x * y;
                if (z < -32768 || z > 32767) raiseError(ERR_OVERFLOW);
                R[i.a].setInt(z, T_INT);
                break;
            }
            case OP_ADD_L: {
                int32_t z;
                if (__builtin_add_overflow(R[i.b].i, R[i.c].i, &z)) raiseError(ERR_OVERFLOW);
                R[i.a].setLong(z);
                break;
            }
            case OP_ADDI_L: {
                int32_t z;
                if (__builtin_add_overflow(R[i.b].i, i.c, &z)) raiseError(ERR_OVERFLOW);
                R[i.a].setLong(z);
                break;
            }
            case OP_ADDI_I: {
                int32_t z = R[i.b].i + i.c;
                if (z < -32768 || z > 32767) raiseError(ERR_OVERFLOW);
                R[i.a].setInt(z, T_INT);
                break;
            }
            case OP_SUB_L: {
                int32_t z;
                if (__builtin_sub_overflow(R[i.b].i, R[i.c].i, &z)) raiseError(ERR_OVERFLOW);
                R[i.a].setLong(z);
                break;
            }
            case OP_MUL_L: {
                int32_t z;
                if (__builtin_mul_overflow(R[i.b].i, R[i.c].i, &z)) raiseError(ERR_OVERFLOW);
                R[i.a].setLong(z);
                break;
            }
            case OP_IDIV_L:
            case OP_MOD_L: {
                int32_t x = R[i.b].i, y = R[i.c].i;
                if (y == 0) raiseError(ERR_DIV_ZERO);
                if (x == INT32_MIN && y == -1) {
                    if (i.op == OP_MOD_L) { R[i.a].setLong(0); break; }
                    raiseError(ERR_OVERFLOW);
                }
                R[i.a].setLong(i.op == OP_MOD_L ? x % y : x / y);
                break;
            }
            case OP_ADD_D: R[i.a].setDouble(R[i.b].d + R[i.c].d); break;
            case OP_SUB_D: R[i.a].setDouble(R[i.b].d - R[i.c].d); break;
            case OP_MUL_D: {
                double z = R[i.b].d * R[i.c].d;
                if (std::isinf(z) && std::isfinite(R[i.b].d) && std::isfinite(R[i.c].d)) raiseError(ERR_OVERFLOW);
                R[i.a].setDouble(z);
                break;
            }
            case OP_DIV_D: {
                double y = R[i.c].d;
                if (y == 0) raiseError(R[i.b].d == 0 ? ERR_OVERFLOW : ERR_DIV_ZERO);
                double z = R[i.b].d / y;
                if (std::isinf(z) && std::isfinite(R[i.b].d)) raiseError(ERR_OVERFLOW);
                R[i.a].setDouble(z);
                break;
            }
            case OP_POW_D: {
                double z = std::pow(R[i.b].d, R[i.c].d);
                if (std::isnan(z)) raiseError(ERR_ILLEGAL_CALL);
                if (std::isinf(z)) raiseError(ERR_OVERFLOW);
                R[i.a].setDouble(z);
                break;
            }
            case OP_NEG_L:
                if (R[i.b].i == INT32_MIN) raiseError(ERR_OVERFLOW);
                R[i.a].setLong(-R[i.b].i);
                break;
            case OP_NEG_D: R[i.a].setDouble(-R[i.b].d); break;
            case OP_NOT_L: { uint8_t t = R[i.b].tag; R[i.a].setInt(~R[i.b].i, t == T_BYTE ? uint8_t(T_INT) : t); if (t == T_BYTE) R[i.a].i &= 0xFF, R[i.a].tag = T_BYTE; break; }
            case OP_AND_L: case OP_OR_L: case OP_XOR_L: {
                int32_t x = R[i.b].i, y = R[i.c].i;
                uint8_t t = std::max(R[i.b].tag, R[i.c].tag);
                R[i.a].setInt(i.op == OP_AND_L ? (x & y) : i.op == OP_OR_L ? (x | y) : (x ^ y), t);
                break;
            }
            case OP_EQ_L: setBoolReg(R[i.a], R[i.b].i == R[i.c].i); break;
            case OP_NE_L: setBoolReg(R[i.a], R[i.b].i != R[i.c].i); break;
            case OP_LT_L: setBoolReg(R[i.a], R[i.b].i < R[i.c].i); break;
            case OP_LE_L: setBoolReg(R[i.a], R[i.b].i <= R[i.c].i); break;
            case OP_GT_L: setBoolReg(R[i.a], R[i.b].i > R[i.c].i); break;
            case OP_GE_L: setBoolReg(R[i.a], R[i.b].i >= R[i.c].i); break;
            case OP_EQ_D: setBoolReg(R[i.a], R[i.b].d == R[i.c].d); break;
            case OP_NE_D: setBoolReg(R[i.a], R[i.b].d != R[i.c].d); break;
            case OP_LT_D: setBoolReg(R[i.a], R[i.b].d < R[i.c].d); break;
            case OP_LE_D: setBoolReg(R[i.a], R[i.b].d <= R[i.c].d); break;
            case OP_GT_D: setBoolReg(R[i.a], R[i.b].d > R[i.c].d); break;
            case OP_GE_D: setBoolReg(R[i.a], R[i.b].d >= R[i.c].d); break;
            case OP_EQ_S:
                if (bothStrings(R[i.b], R[i.c])) setBoolReg(R[i.a], R[i.b].s() == R[i.c].s());
                else R[i.a] = genericArith(TK_EQ, R[i.b], R[i.c]);
                break;
            case OP_NE_S:
                if (bothStrings(R[i.b], R[i.c])) setBoolReg(R[i.a], R[i.b].s() != R[i.c].s());
                else R[i.a] = genericArith(TK_NE, R[i.b], R[i.c]);
                break;
            case OP_LT_S:
                if (bothStrings(R[i.b], R[i.c])) setBoolReg(R[i.a], R[i.b].s() < R[i.c].s());
                else R[i.a] = genericArith(TK_LT, R[i.b], R[i.c]);
                break;
            case OP_LE_S:
                if (bothStrings(R[i.b], R[i.c])) setBoolReg(R[i.a], R[i.b].s() <= R[i.c].s());
                else R[i.a] = genericArith(TK_LE, R[i.b], R[i.c]);
                break;
            case OP_GT_S:
                if (bothStrings(R[i.b], R[i.c])) setBoolReg(R[i.a], R[i.b].s() > R[i.c].s());
                else R[i.a] = genericArith(TK_GT, R[i.b], R[i.c]);
                break;
            case OP_GE_S:
                if (bothStrings(R[i.b], R[i.c])) setBoolReg(R[i.a], R[i.b].s() >= R[i.c].s());
                else R[i.a] = genericArith(TK_GE, R[i.b], R[i.c]);
                break;
            case OP_CONCAT: {
                // A GoTo into a block can skip what set these registers:
                // check before trusting a string.
                if (!bothStrings(R[i.b], R[i.c])) {
                    R[i.a] = genericArith(TK_AMP, R[i.b], R[i.c]);
                    break;
                }
                const std::string& x = R[i.b].s();
                const std::string& y = R[i.c].s();
                if (x.size() + y.size() > S.opt.memoryLimit) raiseError(ERR_STRING_SPACE);
                std::string z;
                z.reserve(x.size() + y.size());
                z.append(x).append(y);
                R[i.a] = makeString(std::move(z));
                break;
            }
            case OP_APPEND: {
                Value& t = R[i.a];
                if (R[i.b].tag != T_STRING) R[i.b] = makeString(toStr(R[i.b]));
                const std::string& y = R[i.b].s();
                if (t.tag != T_STRING) t = makeString(toStr(t));
                if (t.s().size() + y.size() > S.opt.memoryLimit) raiseError(ERR_STRING_SPACE);
                if (t.o->rc == 1) {
                    t.str()->s.append(y);
                } else {
                    std::string z;
                    z.reserve((t.s().size() + y.size()) * 2);
                    z.append(t.s()).append(y);
                    t = makeString(std::move(z));
                }
                break;
            }
            case OP_GADD: R[i.a] = genericArith(TK_PLUS, R[i.b], R[i.c]); break;
            case OP_GSUB: R[i.a] = genericArith(TK_MINUS, R[i.b], R[i.c]); break;
            case OP_GMUL: R[i.a] = genericArith(TK_STAR, R[i.b], R[i.c]); break;
            case OP_GDIV: R[i.a] = genericArith(TK_SLASH, R[i.b], R[i.c]); break;
            case OP_GIDIV: R[i.a] = genericArith(TK_BSLASH, R[i.b], R[i.c]); break;
            case OP_GMOD: R[i.a] = genericArith(TK_MOD, R[i.b], R[i.c]); break;
            case OP_GPOW: R[i.a] = genericArith(TK_CARET, R[i.b], R[i.c]); break;
            case OP_GNEG: {
                Value zero;
                zero.setInt(0, T_INT);
                R[i.a] = genericArith(TK_MINUS, zero, R[i.b]);
                break;
            }
            case OP_GCONCAT: R[i.a] = concatValues(R[i.b], R[i.c], S.opt.memoryLimit); break;
            case OP_GEQ: R[i.a] = genericArith(TK_EQ, R[i.b], R[i.c]); break;
            case OP_GNE: R[i.a] = genericArith(TK_NE, R[i.b], R[i.c]); break;
            case OP_GLT: R[i.a] = genericArith(TK_LT, R[i.b], R[i.c]); break;
            case OP_GLE: R[i.a] = genericArith(TK_LE, R[i.b], R[i.c]); break;
            case OP_GGT: R[i.a] = genericArith(TK_GT, R[i.b], R[i.c]); break;
            case OP_GGE: R[i.a] = genericArith(TK_GE, R[i.b], R[i.c]); break;
            case OP_GAND: R[i.a] = genericArith(TK_AND, R[i.b], R[i.c]); break;
            case OP_GOR: R[i.a] = genericArith(TK_OR, R[i.b], R[i.c]); break;
            case OP_GXOR: R[i.a] = genericArith(TK_XOR, R[i.b], R[i.c]); break;
            case OP_GEQV: R[i.a] = genericArith(TK_EQV, R[i.b], R[i.c]); break;
            case OP_GIMP: R[i.a] = genericArith(TK_IMP, R[i.b], R[i.c]); break;
            case OP_GNOT: R[i.a] = genericArith(TK_NOT, R[i.b], R[i.b]); break;
            case OP_GLIKE: R[i.a] = genericArith(TK_LIKE, R[i.b], R[i.c]); break;
            case OP_JMP: {
                const Instr* t = code + i.b;
                if (t < pc) BACKJUMP(t);
                pc = t;
                break;
            }
            case OP_JMPT:
                if (truth(R[i.a])) {
                    const Instr* t = code + i.b;
                    if (t < pc) BACKJUMP(t);
                    pc = t;
                }
                break;
            case OP_JMPF:
                if (!truth(R[i.a])) {
                    const Instr* t = code + i.b;
                    if (t < pc) BACKJUMP(t);
                    pc = t;
                }
                break;
            case OP_FORPREP_L: {
                int32_t v = R[i.a].i, lim = R[i.c].i, step = R[i.c + 1].i;
                if (step >= 0 ? v > lim : v < lim) pc = code + i.b;
                break;
            }
            case OP_FORLOOP_L: {
                Value& var = R[i.a];
                int32_t step = R[i.c + 1].i, lim = R[i.c].i;
                int32_t v;
                if (var.tag == T_LONG) {
                    if (__builtin_add_overflow(var.i, step, &v)) raiseError(ERR_OVERFLOW);
                } else {
                    int64_t w = int64_t(var.i) + step;
                    bool fits = var.tag == T_BYTE ? (w >= 0 && w <= 255) : (w >= -32768 && w <= 32767);
                    if (!fits) raiseError(ERR_OVERFLOW);
                    v = int32_t(w);
                }
                var.i = v;
                if (step >= 0 ? v <= lim : v >= lim) {
                    const Instr* t = code + i.b;
                    BACKJUMP(t);
                    pc = t;
                }
                break;
            }
            case OP_FORPREP_D: {
                double v = R[i.a].d, lim = R[i.c].d, step = R[i.c + 1].d;
                if (step >= 0 ? v > lim : v < lim) pc = code + i.b;
                break;
            }
            case OP_FORLOOP_D: {
                Value& var = R[i.a];
                double step = R[i.c + 1].d;
                var.d += step;
                if (step >= 0 ? var.d <= R[i.c].d : var.d >= R[i.c].d) {
                    const Instr* t = code + i.b;
                    BACKJUMP(t);
                    pc = t;
                }
                break;
            }
            case OP_FEPREP: {
                ArrObj* a = arrayOf(R[i.a]);
                R[i.a + 1].setLong(0);
                if (a->n == 0) pc = code + i.b;
                break;
            }
            case OP_FENEXT: {
                ArrObj* a = arrayOf(R[i.a]);
                if (R[i.a + 1].tag != T_LONG) raiseError(ERR_ILLEGAL_CALL);
                size_t k = size_t(R[i.a + 1].i);
                if (k >= a->n) {
                    pc = code + i.b;
                    break;
                }
                if (a->isRaw()) R[i.c] = loadRaw(a->rawAt(k), a->et);
                else R[i.c] = a->vals[k];
                R[i.a + 1].i = int32_t(k + 1);
                break;
            }
            case OP_CALL: {
                Proc* p = S.procs[size_t(i.b)].get();
                Value* nb = R + i.a;
                if (S.nframes >= S.opt.maxCallDepth || S.nframes + 1 >= int(S.frames.size()) || nb + p->nregs + 1 > stackEnd)
                    raiseError(ERR_STACK);
                f->pc = pc;
                BACKJUMP(pc - 1);
                Frame& nf = S.frames[size_t(S.nframes++)];
                nf = Frame{};
                nf.proc = p;
                nf.base = nb;
                nf.pc = p->code.data();
                f = &nf;
                R = nb;
                K = p->consts.data();
                code = p->code.data();
                pc = code;
                S.top = nb + p->nregs;
                break;
            }
            case OP_CALLN: {
                f->pc = pc;
                Value* savedTop = S.top;
                S.top = R + i.a + std::max(i.c, 1) + 1;
                if (S.top < savedTop) S.top = savedTop;
                const Native& nv = S.natives[size_t(i.b)];
                Value ret;
                if (nv.fn) nv.fn(S, R + i.a, i.c, ret);
                else callHost(nv, R + i.a, i.c, ret);
                S.top = savedTop;
                if (!S.pins.empty()) S.unpinFrom(R + i.a);
                R[i.a] = std::move(ret);
                G = S.globals.data();
                break;
            }
            case OP_CALLD: {
                BACKJUMP(pc - 1);
                f->pc = pc;
                Value* savedTop = S.top;
                S.top = R + i.a + std::max(i.c, 1) + 1;
                if (S.top < savedTop) S.top = savedTop;
                Value ret;
                callDeclared(S, i.b, R + i.a, i.c, ret);
                S.top = savedTop;
                if (!S.pins.empty()) S.unpinFrom(R + i.a);
                R[i.a] = std::move(ret);
                G = S.globals.data();
                break;
            }
            case OP_RET: {
                if (i.b) R[0] = std::move(R[i.a]);
                for (int k = 1; k < f->proc->nregs; ++k) R[k].release();
                if (!S.pins.empty()) S.unpinFrom(R);
                --S.nframes;
                if (S.nframes <= entry) {
                    S.top = R + 1;
                    return true;
                }
                f = &S.frames[size_t(S.nframes - 1)];
                R = f->base;
                pc = f->pc;
                K = f->proc->consts.data();
                code = f->proc->code.data();
                S.top = R + f->proc->nregs;
                break;
            }
            case OP_ONERR:
                f->handlerMode = i.a;
                f->handlerPc = i.b;
                S.errNumber = 0;
                S.errDescription.clear();
                S.errSource.clear();
                break;
            case OP_RESUME: {
                if (!f->inHandler) raiseError(ERR_RESUME_WITHOUT_ERROR);
                const auto& st = f->proc->stmtStarts;
                int target;
                if (i.a == 2) {
                    target = i.b;
                } else {
                    auto it = std::upper_bound(st.begin(), st.end(), f->errPc);
                    if (i.a == 0) target = it == st.begin() ? 0 : *(it - 1);
                    else target = it == st.end() ? int(f->proc->code.size()) - 1 : *it;
                }
                f->inHandler = false;
                S.errNumber = 0;
                S.errDescription.clear();
                S.errSource.clear();
                const Instr* t = code + target;
                if (t < pc) BACKJUMP(t);
                pc = t;
                break;
            }
            case OP_RAISE: {
                int32_t n = toLong(R[i.a]);
                std::string d = i.b >= 0 ? toStr(R[i.b]) : standardErrorText(n);
                // Err.Raise takes any number but 0 (vbObjectError + n is negative);
                // the Error statement the numbers of BASIC's own errors
                if (n == 0 || (i.c == 0 && (n < 0 || n > 65535))) raiseError(ERR_ILLEGAL_CALL);
                throw RuntimeError{n, std::move(d), i.c > 0 ? toStr(R[i.c - 1]) : std::string()};
            }
            case OP_ERRGET:
                switch (i.b) {
                case 0: R[i.a].setLong(S.errNumber); break;
                case 1: R[i.a] = makeString(S.errDescription); break;
                case 2: R[i.a] = makeString(S.errSource); break;
                default: R[i.a].setLong(S.errLine); break;
                }
                break;
            case OP_ERRCLEAR:
                S.errNumber = 0;
                S.errDescription.clear();
                S.errSource.clear();
                break;
            case OP_PRINT:
                f->pc = pc;
                printTo(S, i.b < 0 ? -1 : toLong(R[i.b]), i.c, R[i.a]);
                break;
            case OP_END:
                throw StopSignal{Status::Stopped};
            case OP_CHECKTYPE:
                arrayOf(R[i.a]);
                break;
            case OP_COUNT:
                raiseError(ERR_ILLEGAL_CALL, "Bad instruction");
            }
        }
    } catch (...) {
        f->pc = pc;
        throw;
    }
#undef BACKJUMP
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
    const std::string failedIn = S.nframes > 0 ? S.frames[size_t(S.nframes - 1)].proc->module->name : std::string();
    for (int k = S.nframes - 1; k >= entry; --k) {
        Frame& h = S.frames[size_t(k)];
        if (h.handlerMode == 1 || h.inHandler) continue;
        for (int j = S.nframes - 1; j > k; --j) {
            Frame& d = S.frames[size_t(j)];
            for (int r = 0; r < d.proc->nregs; ++r) d.base[r].release();
        }
        S.nframes = k + 1;
        S.top = h.base + h.proc->nregs;
        // the failed statement's references are gone: the handler or the
        // next statement starts afresh (its parameters stay pinned)
        S.unpinFrom(h.base + h.proc->params.size());
        int errPc = int(h.pc - h.proc->code.data()) - 1;
        S.errNumber = e.code;
        S.errDescription = e.message;
        S.errSource = e.source.empty() ? failedIn : e.source;
        S.errLine = h.proc->lines[size_t(std::max(errPc, 0))];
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
            if (done) return;
        } catch (RuntimeError& e) {
            if (!handleError(*this, e, entry)) throw;
        }
    }
}

void State::call(Proc* p, Value* base)
{
    if (nframes >= opt.maxCallDepth || nframes + 1 >= int(frames.size()) ||
        base + p->nregs + 1 > stack.data() + stack.size())
        raiseError(ERR_STACK);
    Frame& nf = frames[size_t(nframes++)];
    nf = Frame{};
    nf.proc = p;
    nf.base = base;
    nf.pc = p->code.data();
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
    if (breakRequested.load()) throw StopSignal{Status::Stopped};
    if (opt.instructionLimit && executed > opt.instructionLimit) throw StopSignal{Status::Limit};
    if (opt.timeLimitSeconds > 0) {
        double el = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
        if (el > opt.timeLimitSeconds) throw StopSignal{Status::Limit};
    }
}

} // namespace vtbeng
