// The BASIC virtual machine: one dispatch loop over the instructions of
// bopcodes.h.
//
// The loop keeps pc, the frame's registers and constants in locals; they
// are written back to the frame only when the frame calls out (another
// procedure, a library or C function) or fails, so the host sees the right
// line in callbacks and errors.  Loop jumps and calls count down a budget;
// when it runs out, the slow checks run: break, step mode, the instruction
// and time limits.  Each family of instructions is a small function; the
// loop dispatches and moves pc, the frame and the budget.
#include "blex.h"
#include "bstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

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
    replaceElements(a, b);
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

// ---- the instruction families
//
// Each family of instructions is a small function of its own; the loop
// below keeps only the dispatch and what moves pc, the frame and the
// budget.  The families the hot loops run (moves, typed arithmetic and
// comparisons, jumps, For loops, calls) are forced inline, so that the
// loop compiles as it did with their bodies in it; the rest stay out of
// line, so that the loop's registers stay with the hot paths.
namespace {

#if defined(__GNUC__) || defined(__clang__)
#define VM_INLINE [[gnu::always_inline]] inline
#else
#define VM_INLINE inline
#endif

// -- moves and conversions

VM_INLINE void opCopy(Value* R, const Instr* ip)
{
    Value& dst = R[ip->a];
    Value& src = R[ip->b];
    if (ip->c == 1) {
        assignInPlace(dst, src);
    } else if (src.tag == T_ARRAY || src.tag == T_RECORD) {
        if (ip->c == 2 && src.o->rc == 1)
            dst = std::move(src);
        else
            dst = deepCopy(src);
    } else if (ip->a != ip->b) {
        dst = src;
    }
}

VM_INLINE void opConvert(Value* R, const Instr* ip)
{
    Value& src = R[ip->b];
    const VType t = VType(ip->c & 0xFF);
    if (t == T_LONG && src.tag >= T_BOOL && src.tag <= T_LONG) {
        int32_t x = src.i;
        R[ip->a].setLong(x);
    } else if (t == T_DOUBLE && src.tag >= T_BOOL && src.tag <= T_LONG) {
        double x = src.i;
        R[ip->a].setDouble(x);
    } else if (t == T_STRING && !(ip->c >> 8) && src.tag == T_STRING) {
        if (ip->a != ip->b)
            R[ip->a] = src;
    } else {
        opCvt(R[ip->a], src, ip->c);
    }
}

// -- globals and references

VM_INLINE void opSetGlobal(const State& S, Value* G, const Value& v, int g)
{
    const VarInfo& gi = S.globalInfo[size_t(g)];
    if (gi.isArray || gi.type == T_RECORD)
        assignInPlace(G[g], v);
    else
        G[g] = v;
}

VM_INLINE void opGetRef(Value& dst, const Value& ref)
{
    if (ref.tag == T_REF)
        dst = loadRef(ref);
    else
        dst = ref;
}

VM_INLINE void opSetRef(Value& ref, const Value& v)
{
    if (ref.tag == T_REF)
        storeRef(ref, v);
    else
        ref = v;
}

inline Value refTo(void* p, uint8_t et, uint16_t fixLen)
{
    Value r;
    r.tag = T_REF;
    r.p = p;
    r.et = et;
    r.fixLen = fixLen;
    return r;
}

// A reference to a variable, storage type c; a variable that holds a
// reference already (a ByRef parameter) passes it on.
VM_INLINE void opRefVariable(Value& dst, Value* target, int c)
{
    if (target->tag == T_REF) {
        Value copy = *target;
        dst = copy;
    } else {
        dst = refTo(target, uint8_t(c & 0x7F), uint16_t(c >> 8));
    }
}

// References into an array or a record pin it while the register holds them.
VM_INLINE void opRefElement(State& S, Value* R, const Instr* ip)
{
    ArrObj* a = arrayOf(R[ip->b]);
    size_t k;
    Value* slot = elementSlot(a, &R[ip->c & 0xFFFFFF], ip->c >> 24, k);
    Value r = slot ? refTo(slot, a->et, uint16_t(a->fixLen)) : refTo(a->rawAt(k), uint8_t(a->et | 0x80), 0);
    S.pin(&R[ip->a], a);
    R[ip->a] = r;
}

[[gnu::noinline]] void opRefField(State& S, Value* R, const Instr* ip)
{
    RecObj* rec = recordOf(R[ip->b]);
    const FieldDef& fd = rec->def->fields[size_t(ip->c)];
    Value r = refTo(&rec->fields[size_t(ip->c)], fd.count ? T_ARRAY : fd.type, uint16_t(fd.fixLen));
    S.pin(&R[ip->a], rec);
    R[ip->a] = r;
}

// -- array elements and record fields

VM_INLINE void opArrayGet(Value* R, const Instr* ip)
{
    ArrObj* a = arrayOf(R[ip->b]);
    size_t k;
    Value* slot = elementSlot(a, &R[ip->c & 0xFFFFFF], ip->c >> 24, k);
    if (slot) {
        R[ip->a] = *slot;
    } else if (a->et == T_LONG) {
        R[ip->a].setLong(readRaw<int32_t>(a->rawAt(k)));
    } else {
        R[ip->a] = loadRaw(a->rawAt(k), a->et);
    }
}

VM_INLINE void opArraySet(Value* R, const Instr* ip)
{
    ArrObj* a = arrayOf(R[ip->b]);
    size_t k;
    Value* slot = elementSlot(a, &R[ip->c & 0xFFFFFF], ip->c >> 24, k);
    const Value& v = R[ip->a];
    if (!slot) {
        if (a->et == T_LONG && v.tag == T_LONG)
            writeRaw<int32_t>(a->rawAt(k), v.i);
        else if (a->et == T_DOUBLE && v.tag == T_DOUBLE)
            writeRaw<double>(a->rawAt(k), v.d);
        else
            storeRaw(a->rawAt(k), a->et, v);
    } else if (a->et == T_VARIANT) {
        *slot = v;
    } else if (a->et == T_RECORD) {
        assignInPlace(*slot, v);
    } else {
        *slot = convertTo(v, a->et, a->fixLen, a->rec);
    }
}

VM_INLINE void opFieldSet(Value* R, const Instr* ip)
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
}

[[gnu::noinline]] void opNewRecord(State& S, Value& dst, int type)
{
    VarInfo vi;
    vi.type = T_RECORD;
    vi.rec = S.types[size_t(type)].get();
    dst = defaultValue(vi);
}

// -- typed arithmetic

enum class Arith { Add, Sub, Mul };

// The result of an Integer or Long operation, overflow checked; the
// caller stores it only then, so that the destination register is looked
// up after the operands (as few registers as possible live across the
// check).  Integer: the sum, difference or product of two values of its
// range always fits a Long; the result must fit the range.
template<Arith A> VM_INLINE int32_t arithInteger(int32_t x, int32_t y)
{
    const int32_t z = A == Arith::Add ? x + y : A == Arith::Sub ? x - y : x * y;
    if (z < -32768 || z > 32767)
        raiseError(ERR_OVERFLOW);
    return z;
}

template<Arith A> VM_INLINE int32_t arithLong(int32_t x, int32_t y)
{
    int32_t z;
    bool overflow;
    if constexpr (A == Arith::Add)
        overflow = __builtin_add_overflow(x, y, &z);
    else if constexpr (A == Arith::Sub)
        overflow = __builtin_sub_overflow(x, y, &z);
    else
        overflow = __builtin_mul_overflow(x, y, &z);
    if (overflow)
        raiseError(ERR_OVERFLOW);
    return z;
}

// \ and Mod of Longs: the one quotient that does not fit is an overflow,
// its remainder 0.
template<bool MOD> VM_INLINE void divideLong(Value& dst, int32_t x, int32_t y)
{
    if (y == 0)
        raiseError(ERR_DIV_ZERO);
    if (x == INT32_MIN && y == -1) {
        if (!MOD)
            raiseError(ERR_OVERFLOW);
        dst.setLong(0);
        return;
    }
    dst.setLong(MOD ? x % y : x / y);
}

VM_INLINE void negateLong(Value& dst, int32_t x)
{
    if (x == INT32_MIN)
        raiseError(ERR_OVERFLOW);
    dst.setLong(-x);
}

VM_INLINE void multiplyDouble(Value& dst, double x, double y)
{
    const double z = x * y;
    if (std::isinf(z) && std::isfinite(x) && std::isfinite(y))
        raiseError(ERR_OVERFLOW);
    dst.setDouble(z);
}

VM_INLINE void divideDouble(Value& dst, double x, double y)
{
    if (y == 0)
        raiseError(x == 0 ? ERR_OVERFLOW : ERR_DIV_ZERO);
    const double z = x / y;
    if (std::isinf(z) && std::isfinite(x))
        raiseError(ERR_OVERFLOW);
    dst.setDouble(z);
}

[[gnu::noinline]] void powerDouble(Value& dst, double x, double y)
{
    const double z = std::pow(x, y);
    if (std::isnan(z))
        raiseError(ERR_ILLEGAL_CALL);
    if (std::isinf(z))
        raiseError(ERR_OVERFLOW);
    dst.setDouble(z);
}

// Not keeps the tag (a Byte stays a Byte of the low bits); And, Or and Xor
// take the wider of the two tags.
VM_INLINE void notBits(Value& dst, const Value& x)
{
    const uint8_t t = x.tag;
    dst.setInt(~x.i, t == T_BYTE ? uint8_t(T_INT) : t);
    if (t == T_BYTE)
        dst.i &= 0xFF, dst.tag = T_BYTE;
}

template<class Op> VM_INLINE void bitwise(Value& dst, const Value& x, const Value& y)
{
    const int32_t z = Op {}(x.i, y.i);
    const uint8_t t = std::max(x.tag, y.tag);
    dst.setInt(z, t);
}

// -- comparisons

template<class Cmp> VM_INLINE void compareLong(Value* R, const Instr* ip)
{
    setBoolReg(R[ip->a], Cmp {}(R[ip->b].i, R[ip->c].i));
}

template<class Cmp> VM_INLINE void compareDouble(Value* R, const Instr* ip)
{
    setBoolReg(R[ip->a], Cmp {}(R[ip->b].d, R[ip->c].d));
}

// A GoTo into a block can skip what set the registers of a typed string
// instruction: it checks before trusting a string.
template<class Cmp, int TOKEN> VM_INLINE void compareString(Value* R, const Instr* ip)
{
    if (bothStrings(R[ip->b], R[ip->c]))
        setBoolReg(R[ip->a], Cmp {}(R[ip->b].s(), R[ip->c].s()));
    else
        R[ip->a] = genericArith(TOKEN, R[ip->b], R[ip->c]);
}

// -- strings

VM_INLINE void opConcat(const State& S, Value* R, const Instr* ip)
{
    if (!bothStrings(R[ip->b], R[ip->c])) {
        R[ip->a] = genericArith(TK_AMP, R[ip->b], R[ip->c]);
        return;
    }
    const std::string& x = R[ip->b].s();
    const std::string& y = R[ip->c].s();
    if (x.size() + y.size() > S.opt.memoryLimit)
        raiseError(ERR_STRING_SPACE);
    std::string z;
    z.reserve(x.size() + y.size());
    z.append(x).append(y);
    R[ip->a] = makeString(std::move(z));
}

VM_INLINE void opAppend(const State& S, Value* R, const Instr* ip)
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
}

// -- the generic instructions: any types, looked at at run time

// The operator of BASIC a generic instruction with two operands stands for.
int genericToken(int op)
{
    switch (op) {
    case OP_GADD:
        return TK_PLUS;
    case OP_GSUB:
        return TK_MINUS;
    case OP_GMUL:
        return TK_STAR;
    case OP_GDIV:
        return TK_SLASH;
    case OP_GIDIV:
        return TK_BSLASH;
    case OP_GMOD:
        return TK_MOD;
    case OP_GPOW:
        return TK_CARET;
    case OP_GEQ:
    case OP_EQ_T:
        return TK_EQ;
    case OP_GNE:
    case OP_NE_T:
        return TK_NE;
    case OP_GLT:
    case OP_LT_T:
        return TK_LT;
    case OP_GLE:
    case OP_LE_T:
        return TK_LE;
    case OP_GGT:
    case OP_GT_T:
        return TK_GT;
    case OP_GGE:
    case OP_GE_T:
        return TK_GE;
    case OP_GAND:
        return TK_AND;
    case OP_GOR:
        return TK_OR;
    case OP_GXOR:
        return TK_XOR;
    case OP_GEQV:
        return TK_EQV;
    case OP_GIMP:
        return TK_IMP;
    default: // OP_GLIKE, OP_LIKE_T
        return TK_LIKE;
    }
}

[[gnu::noinline]] void opGeneric(const State& S, Value* R, const Instr* ip)
{
    switch (ip->op) {
    case OP_GNEG: {
        Value zero;
        zero.setInt(0, T_INT);
        R[ip->a] = genericArith(TK_MINUS, zero, R[ip->b]);
        break;
    }
    case OP_GNOT:
        R[ip->a] = genericArith(TK_NOT, R[ip->b], R[ip->b]);
        break;
    case OP_GCONCAT:
        R[ip->a] = concatValues(R[ip->b], R[ip->c], S.opt.memoryLimit);
        break;
    default:
        R[ip->a] = genericArith(genericToken(ip->op), R[ip->b], R[ip->c]);
        break;
    }
}

// Option Compare Text: comparisons and Like ignoring case.
[[gnu::noinline]] void opCompareText(Value* R, const Instr* ip)
{
    R[ip->a] = compareText(genericToken(ip->op), R[ip->b], R[ip->c]);
}

// -- For loops: whether the loop runs no round, and after each round, with
// the variable stepped, whether another one runs

template<class T> VM_INLINE bool forSkips(T v, T limit, T step)
{
    return step >= 0 ? v > limit : v < limit;
}

VM_INLINE bool forNextLong(Value* R, const Instr* ip)
{
    Value& var = R[ip->a];
    const int32_t step = R[ip->c + 1].i;
    int32_t v;
    if (__builtin_add_overflow(var.i, step, &v))
        raiseError(ERR_OVERFLOW);
    var.putI(v);
    return step >= 0 ? v <= R[ip->c].i : v >= R[ip->c].i;
}

VM_INLINE bool forIncLong(Value* R, const Instr* ip)
{
    Value& var = R[ip->a];
    if (var.i == INT32_MAX)
        raiseError(ERR_OVERFLOW);
    const int32_t v = var.i + 1;
    var.putI(v);
    return v <= R[ip->c].i;
}

// an Integer or Byte variable: overflow at its range
VM_INLINE bool forNextInteger(Value* R, const Instr* ip)
{
    Value& var = R[ip->a];
    const int32_t step = R[ip->c + 1].i;
    const int64_t w = int64_t(var.i) + step;
    if (var.tag == T_BYTE ? (w < 0 || w > 255) : (w < -32768 || w > 32767))
        raiseError(ERR_OVERFLOW);
    const int32_t v = int32_t(w);
    var.putI(v);
    return step >= 0 ? v <= R[ip->c].i : v >= R[ip->c].i;
}

VM_INLINE bool forNextDouble(Value* R, const Instr* ip)
{
    Value& var = R[ip->a];
    const double step = R[ip->c + 1].d;
    var.d += step;
    return step >= 0 ? var.d <= R[ip->c].d : var.d >= R[ip->c].d;
}

// For Each over the array R[a], the index in R[a+1]: false when done.
VM_INLINE bool forEachEmpty(Value* R, const Instr* ip)
{
    ArrObj* a = arrayOf(R[ip->a]);
    R[ip->a + 1].setLong(0);
    return a->n == 0;
}

VM_INLINE bool forEachNext(Value* R, const Instr* ip)
{
    ArrObj* a = arrayOf(R[ip->a]);
    if (R[ip->a + 1].tag != T_LONG)
        raiseError(ERR_ILLEGAL_CALL);
    const size_t k = size_t(R[ip->a + 1].i);
    if (k >= a->n)
        return false;
    if (a->isRaw())
        R[ip->c] = loadRaw(a->rawAt(k), a->et);
    else
        R[ip->c] = a->vals[k];
    R[ip->a + 1].i = int32_t(k + 1);
    return true;
}

// -- calls

// The frame of a call of p with its registers from nb, and the
// instruction it starts at.  The step mode stops at the Sub line first;
// otherwise the call starts at the initialisation of the locals, or sets
// them here when they are all numbers 0 or Empty.
template<bool STEP> VM_INLINE Frame* enterProc(State& S, Proc* p, Value* nb, const Instr*& start)
{
    Frame& nf = S.frames[size_t(S.nframes++)];
    const Instr* code = p->code.data();
    if (STEP) {
        start = code;
    } else if (p->zeroInitOnly) {
        for (const auto& [reg, tag] : p->zeroInits) {
            Value& r = nb[reg];
            if (isHeapTag(r.tag))
                r.release();
            r.d = 0;
            r.putTag(tag);
        }
        start = code + 1;
    } else {
        start = code + p->entry;
    }
    nf = Frame {p, nb, start}; // every other field as a new frame has it
    nf.gosubBase = int(S.gosubs.size());
    S.top = nb + p->nregs;
    return &nf;
}

void clearError(State& S)
{
    S.errNumber = 0;
    S.errDescription.clear();
    S.errSource.clear();
}

// A return: the result into R[0] (b = 1), the frame's registers, pins and
// GoSubs given up.  Leaving a procedure from its error handler ends the
// error.
VM_INLINE void leaveProc(State& S, const Frame& f, Value* R, const Instr* ip)
{
    if (f.inHandler)
        clearError(S);
    if (ip->b)
        R[0] = std::move(R[ip->a]);
    if (!f.proc->holdsNoObjects)
        for (Value *r = R + 1, *e = R + f.proc->nregs; r < e; ++r)
            if (isHeapTag(r->tag))
                r->release();
    if (!S.pins.empty())
        S.unpinFrom(R);
    if (S.gosubs.size() > size_t(f.gosubBase))
        S.gosubs.resize(size_t(f.gosubBase));
}

// A call out of the machine (a library, host or declared C function): the
// arguments from R[a], c of them, the result into R[a]; the references the
// arguments held end with the call.
struct OutCall {
    Value* savedTop;

    VM_INLINE OutCall(State& S, Value* R, const Instr* ip)
        : savedTop(S.top)
    {
        S.top = R + ip->a + (ip->c > 1 ? ip->c : 1) + 1;
        if (S.top < savedTop)
            S.top = savedTop;
    }
    VM_INLINE void end(State& S, Value* R, const Instr* ip, Value& ret) const
    {
        S.top = savedTop;
        if (!S.pins.empty())
            S.unpinFrom(R + ip->a);
        R[ip->a] = std::move(ret);
    }
};

VM_INLINE void callNative(State& S, Value* R, const Instr* ip)
{
    const OutCall call(S, R, ip);
    const Native& nv = S.natives[size_t(ip->b)];
    Value ret;
    if (nv.fn)
        nv.fn(S, R + ip->a, ip->c, ret);
    else
        callHost(nv, R + ip->a, ip->c, ret);
    call.end(S, R, ip, ret);
}

VM_INLINE void callDeclaredFunction(State& S, Value* R, const Instr* ip)
{
    const OutCall call(S, R, ip);
    Value ret;
    callDeclared(S, ip->b, R + ip->a, ip->c, ret);
    call.end(S, R, ip, ret);
}

// -- GoSub and errors

[[gnu::noinline]] void pushGosub(State& S, int returnPc)
{
    if (S.gosubs.size() >= 65536)
        raiseError(ERR_STACK);
    S.gosubs.push_back(returnPc);
}

[[gnu::noinline]] int popGosub(State& S, const Frame& f)
{
    if (S.gosubs.size() <= size_t(f.gosubBase))
        raiseError(ERR_RETURN_WITHOUT_GOSUB);
    const int returnPc = S.gosubs.back();
    S.gosubs.pop_back();
    return returnPc;
}

void onError(State& S, Frame& f, const Instr* ip)
{
    f.handlerMode = ip->a;
    f.handlerPc = ip->b;
    clearError(S);
}

// Where Resume Next goes after an error at pc: the next statement, or the
// end of the block the statement was the last of (its Next, Loop, End If).
int nextStatement(const Proc& p, int pc)
{
    const auto st = std::upper_bound(p.stmtStarts.begin(), p.stmtStarts.end(), pc);
    const auto end = std::upper_bound(p.blockEnds.begin(), p.blockEnds.end(), pc);
    int next = st == p.stmtStarts.end() ? int(p.code.size()) - 1 : *st;
    if (end != p.blockEnds.end())
        next = std::min(next, *end);
    return next;
}

// Resume (a = 0), Resume Next (1) or Resume label (2): where the handler
// goes back to; the error ends.
[[gnu::noinline]] int resumeTarget(State& S, Frame& f, const Instr* ip)
{
    if (!f.inHandler)
        raiseError(ERR_RESUME_WITHOUT_ERROR);
    const auto& st = f.proc->stmtStarts;
    int target;
    if (ip->a == 2) {
        target = ip->b;
    } else if (ip->a == 0) {
        auto it = std::upper_bound(st.begin(), st.end(), f.errPc);
        target = it == st.begin() ? 0 : *(it - 1);
    } else {
        target = nextStatement(*f.proc, f.errPc);
    }
    f.inHandler = false;
    clearError(S);
    return target;
}

// Err.Raise takes any number but 0 (vbObjectError + n is negative); the
// Error statement the numbers of BASIC's own errors.
[[noreturn, gnu::noinline]] void raiseStatement(const Value* R, const Instr* ip)
{
    int32_t n = toLong(R[ip->a]);
    std::string d = ip->b >= 0 ? toStr(R[ip->b]) : standardErrorText(n);
    if (n == 0 || (ip->c == 0 && (n < 0 || n > 65535)))
        raiseError(ERR_ILLEGAL_CALL);
    throw RuntimeError {n, std::move(d), ip->c > 0 ? toStr(R[ip->c - 1]) : std::string()};
}

[[gnu::noinline]] void errorProperty(const State& S, Value& dst, int which)
{
    switch (which) {
    case 0:
        dst.setLong(S.errNumber);
        break;
    case 1:
        dst = makeString(S.errDescription);
        break;
    case 2:
        dst = makeString(S.errSource);
        break;
    default:
        dst.setLong(S.errLine);
        break;
    }
}

// -- step mode

// Before each statement, and each round of a loop back to one: the
// debugger's stop.  Where the frame goes on (a statement chosen while
// stopped runs without a stop of its own), or null when the step mode
// ended (the frame's pc says where it goes on).
[[gnu::noinline]] const Instr* stepStop(State& S, Frame& f, const Instr* pc)
{
    const Instr* code = f.proc->code.data();
    const auto& st = f.proc->stmtStarts;
    if (!std::binary_search(st.begin(), st.end(), int(pc - code)))
        return pc;
    const int line = f.proc->lines[size_t(pc - code)];
    S.lastStepLine = line;
    S.lastStepProc = f.proc;
    if (!S.stopAt(f, line))
        return pc;
    f.pc = pc + 1;
    S.debug.stoppedFrames = S.nframes;
    S.debug.jumpTo = -1;
    const bool goOn = !S.cb.step || S.cb.step(f.proc->module->name, line);
    S.debug.stoppedFrames = 0;
    if (!goOn || S.breakRequested.load())
        throw StopSignal {Status::Stopped};
    if (S.debug.jumpTo >= 0) {
        pc = code + S.debug.jumpTo;
        S.debug.jumpTo = -1;
    }
    if (!S.stepping.load()) {
        f.pc = pc;
        return nullptr;
    }
    return pc;
}

} // namespace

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

    // A jump back (loops, calls) counts against the budget, in bytes of
    // code: no division by the instruction size.  When it runs out, the
    // slow checks run; a change of the step mode leaves the loop, to go on
    // at the target in the other one.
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
    // a jump to an instruction of this procedure
#define JUMP(target)                                                                                                   \
    do {                                                                                                               \
        const Instr* to = (target);                                                                                    \
        if (to < pc)                                                                                                   \
            BACKJUMP(to);                                                                                              \
        pc = to;                                                                                                       \
    } while (0)
    // the jump back of a For loop
#define LOOPBACK(target)                                                                                               \
    do {                                                                                                               \
        const Instr* to = (target);                                                                                    \
        BACKJUMP(to);                                                                                                  \
        pc = to;                                                                                                       \
    } while (0)
#define VM_CONDJUMP(id, cond)                                                                                          \
    vmcase(id) if (cond) JUMP(code + ip->b);                                                                           \
    vmbreak;

    try {
        for (;;) {
            if constexpr (STEP) {
                pc = stepStop(S, *f, pc);
                if (!pc)
                    return false;
            }
            ip = pc++;
#if VM_THREADED
            goto* dispatch[ip->op];
#endif
            switch (OpCode(ip->op)) {
                // moves and conversions
                vmcase(MOVE) R[ip->a] = R[ip->b];
                vmbreak;
                vmcase(COPY) opCopy(R, ip);
                vmbreak;
                vmcase(LOADK) R[ip->a] = K[ip->b];
                vmbreak;
                vmcase(LOADI) R[ip->a].setInt(ip->b, uint8_t(ip->c));
                vmbreak;
                vmcase(LOADEMPTY) R[ip->a].release();
                vmbreak;
                vmcase(CVT) opConvert(R, ip);
                vmbreak;

                // globals and references
                vmcase(GETG) R[ip->a] = G[ip->b];
                vmbreak;
                vmcase(SETG) opSetGlobal(S, G, R[ip->a], ip->b);
                vmbreak;
                vmcase(GETREF) opGetRef(R[ip->a], R[ip->b]);
                vmbreak;
                vmcase(SETREF) opSetRef(R[ip->b], R[ip->a]);
                vmbreak;
                vmcase(REFLOCAL) opRefVariable(R[ip->a], &R[ip->b], ip->c);
                vmbreak;
                vmcase(REFGLOBAL) opRefVariable(R[ip->a], &G[ip->b], ip->c);
                vmbreak;
                vmcase(REFELEM) opRefElement(S, R, ip);
                vmbreak;
                vmcase(REFFIELD) opRefField(S, R, ip);
                vmbreak;

                // array elements, record fields, new arrays and records
                vmcase(ARRGET) opArrayGet(R, ip);
                vmbreak;
                vmcase(ARRSET) opArraySet(R, ip);
                vmbreak;
                vmcase(FIELDGET) R[ip->a] = recordOf(R[ip->b])->fields[size_t(ip->c)];
                vmbreak;
                vmcase(FIELDSET) opFieldSet(R, ip);
                vmbreak;
                vmcase(NEWARR) opNewArr(S, R[ip->a], f->proc->shapes[size_t(ip->b)], &R[ip->c]);
                vmbreak;
                vmcase(REDIM) reDim(R[ip->a], f->proc->shapes[size_t(ip->b >> 1)], &R[ip->c & 0xFFFFFF], ip->c >> 24,
                    ip->b & 1, S.opt.memoryLimit);
                vmbreak;
                vmcase(NEWREC) opNewRecord(S, R[ip->a], ip->b);
                vmbreak;
                vmcase(ERASE) opErase(R[ip->a]);
                vmbreak;

                // typed arithmetic
                vmcase(ADD_I) putInt(R[ip->a], arithInteger<Arith::Add>(R[ip->b].i, R[ip->c].i), T_INT);
                vmbreak;
                vmcase(SUB_I) putInt(R[ip->a], arithInteger<Arith::Sub>(R[ip->b].i, R[ip->c].i), T_INT);
                vmbreak;
                vmcase(MUL_I) putInt(R[ip->a], arithInteger<Arith::Mul>(R[ip->b].i, R[ip->c].i), T_INT);
                vmbreak;
                vmcase(ADDI_I) putInt(R[ip->a], arithInteger<Arith::Add>(R[ip->b].i, ip->c), T_INT);
                vmbreak;
                vmcase(ADD_L) putInt(R[ip->a], arithLong<Arith::Add>(R[ip->b].i, R[ip->c].i), T_LONG);
                vmbreak;
                vmcase(ADDI_L) putInt(R[ip->a], arithLong<Arith::Add>(R[ip->b].i, ip->c), T_LONG);
                vmbreak;
                vmcase(SUB_L) putInt(R[ip->a], arithLong<Arith::Sub>(R[ip->b].i, R[ip->c].i), T_LONG);
                vmbreak;
                vmcase(MUL_L) putInt(R[ip->a], arithLong<Arith::Mul>(R[ip->b].i, R[ip->c].i), T_LONG);
                vmbreak;
                vmcase(MULI_L) putInt(R[ip->a], arithLong<Arith::Mul>(R[ip->b].i, ip->c), T_LONG);
                vmbreak;
                vmcase(IDIV_L) divideLong<false>(R[ip->a], R[ip->b].i, R[ip->c].i);
                vmbreak;
                vmcase(MOD_L) divideLong<true>(R[ip->a], R[ip->b].i, R[ip->c].i);
                vmbreak;
                vmcase(MODI_L) putInt(R[ip->a], R[ip->b].i % ip->c, T_LONG);
                vmbreak;
                vmcase(ADD_D) putDouble(R[ip->a], R[ip->b].d + R[ip->c].d);
                vmbreak;
                vmcase(SUB_D) putDouble(R[ip->a], R[ip->b].d - R[ip->c].d);
                vmbreak;
                vmcase(MUL_D) multiplyDouble(R[ip->a], R[ip->b].d, R[ip->c].d);
                vmbreak;
                vmcase(DIV_D) divideDouble(R[ip->a], R[ip->b].d, R[ip->c].d);
                vmbreak;
                vmcase(POW_D) powerDouble(R[ip->a], R[ip->b].d, R[ip->c].d);
                vmbreak;
                vmcase(NEG_L) negateLong(R[ip->a], R[ip->b].i);
                vmbreak;
                vmcase(NEG_D) R[ip->a].setDouble(-R[ip->b].d);
                vmbreak;
                vmcase(NOT_L) notBits(R[ip->a], R[ip->b]);
                vmbreak;
                vmcase(AND_L) bitwise<std::bit_and<int32_t>>(R[ip->a], R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(OR_L) bitwise<std::bit_or<int32_t>>(R[ip->a], R[ip->b], R[ip->c]);
                vmbreak;
                vmcase(XOR_L) bitwise<std::bit_xor<int32_t>>(R[ip->a], R[ip->b], R[ip->c]);
                vmbreak;

                // typed comparisons
                vmcase(EQ_L) compareLong<std::equal_to<>>(R, ip);
                vmbreak;
                vmcase(NE_L) compareLong<std::not_equal_to<>>(R, ip);
                vmbreak;
                vmcase(LT_L) compareLong<std::less<>>(R, ip);
                vmbreak;
                vmcase(LE_L) compareLong<std::less_equal<>>(R, ip);
                vmbreak;
                vmcase(GT_L) compareLong<std::greater<>>(R, ip);
                vmbreak;
                vmcase(GE_L) compareLong<std::greater_equal<>>(R, ip);
                vmbreak;
                vmcase(EQ_D) compareDouble<std::equal_to<>>(R, ip);
                vmbreak;
                vmcase(NE_D) compareDouble<std::not_equal_to<>>(R, ip);
                vmbreak;
                vmcase(LT_D) compareDouble<std::less<>>(R, ip);
                vmbreak;
                vmcase(LE_D) compareDouble<std::less_equal<>>(R, ip);
                vmbreak;
                vmcase(GT_D) compareDouble<std::greater<>>(R, ip);
                vmbreak;
                vmcase(GE_D) compareDouble<std::greater_equal<>>(R, ip);
                vmbreak;
                vmcase(EQ_S) compareString<std::equal_to<>, TK_EQ>(R, ip);
                vmbreak;
                vmcase(NE_S) compareString<std::not_equal_to<>, TK_NE>(R, ip);
                vmbreak;
                vmcase(LT_S) compareString<std::less<>, TK_LT>(R, ip);
                vmbreak;
                vmcase(LE_S) compareString<std::less_equal<>, TK_LE>(R, ip);
                vmbreak;
                vmcase(GT_S) compareString<std::greater<>, TK_GT>(R, ip);
                vmbreak;
                vmcase(GE_S) compareString<std::greater_equal<>, TK_GE>(R, ip);
                vmbreak;

                // strings
                vmcase(CONCAT) opConcat(S, R, ip);
                vmbreak;
                vmcase(APPEND) opAppend(S, R, ip);
                vmbreak;

                // any types
                vmcase(GADD) vmcase(GSUB) vmcase(GMUL) vmcase(GDIV) vmcase(GIDIV) vmcase(GMOD) vmcase(GPOW) vmcase(GNEG)
                    vmcase(GCONCAT) vmcase(GEQ) vmcase(GNE) vmcase(GLT) vmcase(GLE) vmcase(GGT) vmcase(GGE) vmcase(GAND)
                        vmcase(GOR) vmcase(GXOR) vmcase(GEQV) vmcase(GIMP) vmcase(GNOT) vmcase(GLIKE)
                            opGeneric(S, R, ip);
                vmbreak;
                vmcase(EQ_T) vmcase(NE_T) vmcase(LT_T) vmcase(LE_T) vmcase(GT_T) vmcase(GE_T) vmcase(LIKE_T)
                    opCompareText(R, ip);
                vmbreak;

                // jumps
                vmcase(JMP) JUMP(code + ip->b);
                vmbreak;
                VM_CONDJUMP(JMPT, truth(R[ip->a]))
                VM_CONDJUMP(JMPF, !truth(R[ip->a]))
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

                // For loops
                vmcase(FORPREP_L) if (forSkips(R[ip->a].i, R[ip->c].i, R[ip->c + 1].i)) pc = code + ip->b;
                vmbreak;
                vmcase(FORLOOP_L) if (forNextLong(R, ip)) LOOPBACK(ip + ip->b);
                vmbreak;
                vmcase(FORLOOP_I) if (forNextInteger(R, ip)) LOOPBACK(ip + ip->b);
                vmbreak;
                vmcase(FORINC_L) if (forIncLong(R, ip)) LOOPBACK(ip + ip->b);
                vmbreak;
                vmcase(FORPREP_D) if (forSkips(R[ip->a].d, R[ip->c].d, R[ip->c + 1].d)) pc = code + ip->b;
                vmbreak;
                vmcase(FORLOOP_D) if (forNextDouble(R, ip)) LOOPBACK(ip + ip->b);
                vmbreak;
                vmcase(FEPREP) if (forEachEmpty(R, ip)) pc = code + ip->b;
                vmbreak;
                vmcase(FENEXT) if (!forEachNext(R, ip)) pc = code + ip->b;
                vmbreak;

                // calls
                vmcase(CALL)
                {
                    Proc* p = S.procs[size_t(ip->b)].get();
                    Value* nb = R + ip->a;
                    if (S.nframes >= callLimit || nb + p->nregs + 1 > stackEnd)
                        raiseError(ERR_STACK);
                    S.stack.reach(nb + p->nregs + 1);
                    f->pc = pc;
                    BACKJUMP(pc - 1);
                    f = enterProc<STEP>(S, p, nb, pc);
                    code = p->code.data();
                    R = nb;
                    K = p->consts.data();
                    vmbreak;
                }
                vmcase(CALLN) f->pc = pc;
                callNative(S, R, ip);
                G = S.globals.data();
                vmbreak;
                vmcase(CALLD) BACKJUMP(pc - 1);
                f->pc = pc;
                callDeclaredFunction(S, R, ip);
                G = S.globals.data();
                vmbreak;
                vmcase(RET) leaveProc(S, *f, R, ip);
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

                // GoSub and errors
                vmcase(GOSUB) pushGosub(S, int(pc - code));
                JUMP(code + ip->b);
                vmbreak;
                vmcase(RETURN) JUMP(code + popGosub(S, *f));
                vmbreak;
                vmcase(ONERR) onError(S, *f, ip);
                vmbreak;
                vmcase(RESUME) JUMP(code + resumeTarget(S, *f, ip));
                vmbreak;
                vmcase(RAISE) raiseStatement(R, ip);
                vmcase(ERRGET) errorProperty(S, R[ip->a], ip->b);
                vmbreak;
                vmcase(ERRCLEAR) clearError(S);
                vmbreak;

                // the rest
                vmcase(PRINT) f->pc = pc;
                printTo(S, ip->b < 0 ? -1 : toLong(R[ip->b]), ip->c, R[ip->a]);
                vmbreak;
                vmcase(END) throw StopSignal {Status::Stopped};
                vmcase(CHECKTYPE) arrayOf(R[ip->a]);
                vmbreak;
                vmcase(COUNT) raiseError(ERR_ILLEGAL_CALL, "Bad instruction");
            }
        }
    } catch (...) {
        f->pc = pc;
        throw;
    }
#undef VM_CONDJUMP
#undef LOOPBACK
#undef JUMP
#undef BACKJUMP
#undef vmcase
#undef vmbreak
}
#undef VM_INLINE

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
            h.pc = h.proc->code.data() + nextStatement(*h.proc, errPc);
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
