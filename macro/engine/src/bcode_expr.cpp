// Code generator: expressions into registers with their static type,
// constant folding, references and calls.
#include "bcompiler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vtbeng::codegen {

// The type in which two numbers are combined. Boolean and Byte count as Integer and Date as
// Double; then the larger enumerator wins, so the numeric VTypes must stay in order of width.
// Currency does not get here from binary, which sends it to the generic operators.
static VType promote(VType a, VType b)
{
    auto norm = [](VType t) { return (t == T_BOOL || t == T_BYTE) ? T_INT : t == T_DATE ? T_DOUBLE : t; };
    a = norm(a);
    b = norm(b);
    // a Single cannot hold every Long
    if ((a == T_SINGLE && b == T_LONG) || (a == T_LONG && b == T_SINGLE))
        return T_DOUBLE;
    return a > b ? a : b;
}
// Storage type of a reference: the declared type and String * n length.
static int refType(const VarInfo& v)
{
    // The low byte is the type and the length sits above it: String * 5 gives T_STRING plus 1280.
    // exprConv packs the operand of OP_CVT in the same way.
    return (v.isArray ? T_ARRAY : v.type) | (v.fixLen << 8);
}

// Evaluates an expression at compile time, for Const, array bounds and default values. compile
// also calls it for Double, String and Date literals. Anything that would need the program to run
// ends in the CompileError at the bottom.
Value Compiler::constValue(Expr* e)
{
    switch (e->kind) {
    case E_INT: {
        Value v;
        // 32767 is an Integer and 32768 a Long; the suffix in 5& makes a Long of a value that
        // would fit an Integer.
        if (e->suffix == '&' || e->ival < -32768 || e->ival > 32767)
            v.setLong(int32_t(e->ival));
        else
            v.setInt(int32_t(e->ival), T_INT);
        return v;
    }
    case E_FLOAT: {
        Value v;
        if (e->suffix == '!')
            v.setSingle(float(e->fval));
        else if (e->suffix == '@') {
            // Written as a negated comparison so that a NaN fails too; currencyFromDouble gets
            // only values below the limit.
            if (!(std::fabs(e->fval) < 922337203685477.5))
                throw CompileError {e->line, "Overflow"};
            v.setCurrency(currencyFromDouble(e->fval));
        } else
            v.setDouble(e->fval);
        return v;
    }
    case E_STR:
        return makeString(e->name);
    case E_BOOL: {
        Value v;
        v.setBool(e->ival != 0);
        return v;
    }
    case E_DATE: {
        Value v;
        // The date is packed as year, month and day in decimal: 20240315 gives 2024, 3 and 15.
        // Zero means a time alone and has serial 0. fval is in seconds, so 43200 adds 0.5, which
        // is noon.
        int64_t ymd = e->ival;
        v.setDouble((ymd ? serialOf(int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100)) : 0) + e->fval / 86400.0);
        // A Date is stored as a Double, so only the tag changes. It has to be set after setDouble.
        v.tag = T_DATE;
        return v;
    }
    case E_NAME: {
        if (e->hasArgs)
            break;
        std::string key = lowerCase(e->name);
        // a Const of the procedure hides one of the module
        if (fs) {
            // A variable of the procedure also hides a module constant of the same name. The
            // result is then an error and not the module's value.
            auto it = fs->locals.find(key);
            if (it != fs->locals.end() && it->second.kind == Local::Const)
                return it->second.value;
            if (it != fs->locals.end())
                throw CompileError {e->line, "'" + e->name + "' is a variable, not a constant"};
        }
        const Symbol* s = lookup(key);
        if (s && s->kind == Symbol::Const)
            return s->value;
        throw CompileError {e->line, "Undefined name '" + e->name + "' in a constant expression"};
    }
    case E_UNARY: {
        Value a = constValue(e->a.get());
        // Minus a is compiled as a subtraction with a default Value on the left.
        if (e->op == TK_MINUS)
            return genericArith(TK_MINUS, Value(), a);
        return genericArith(TK_NOT, a, a);
    }
    case E_BINARY: {
        // a chain down the left side, in a loop
        std::vector<const Expr*> spine;
        // For 10 - 4 - 3 the spine holds the outer minus, then the inner one. Work starts from the
        // back: 10 - 4 is 6, then 6 - 3 is 3. Only right operands and the bottom left one recurse,
        // so a long chain does not deepen the stack.
        for (const Expr* x = e; x->kind == E_BINARY; x = x->a.get())
            spine.push_back(x);
        Value a = constValue(spine.back()->a.get());
        for (size_t i = spine.size(); i-- > 0;) {
            Value b = constValue(spine[i]->b.get());
            try {
                a = genericArith(spine[i]->op, a, b);
            } catch (RuntimeError& err) {
                // The error carries the line of the operator that failed, which in a long chain
                // may not be the line where the expression starts.
                throw CompileError {spine[i]->line, err.message};
            }
        }
        return a;
    }
    default:
        break;
    }
    throw CompileError {e->line, "Expected a constant expression"};
}

Value Compiler::declaredConst(const VarDecl& d)
{
    Value v = constValue(d.init.get());
    if (!d.type.given)
        return v;
    // A value that cannot be converted to the declared type stops the compilation at the
    // declaration, so no run-time error is left for the places that use the constant.
    try {
        return convertTo(v, d.type.type);
    } catch (RuntimeError& e) {
        throw CompileError {d.line, e.message};
    }
}

// Leaves the value in dst with the type it has. An array or record arrives as a plain move, not a
// copy; unsharedTo is the variant that copies.
void Compiler::exprTo(Expr* e, int dst)
{
    ER r = compile(e, dst);
    if (r.reg != dst)
        emit(OP_MOVE, dst, r.reg);
}

// Leaves the value in dst, converted to want. Variants, arrays and records are only moved, so a
// caller that needs its own copy emits OP_COPY itself, as argsTo does.
void Compiler::exprConv(Expr* e, int dst, const VarInfo& want)
{
    ER r = compile(e, dst);
    if (want.type == T_VARIANT || want.isArray || want.type == T_RECORD) {
        if (r.reg != dst)
            emit(OP_MOVE, dst, r.reg);
        return;
    }
    // Equal types are not enough for a fixed-length String, whose length still has to be applied,
    // nor for a Single: both always go through OP_CVT.
    if (r.t != want.type || want.fixLen || (want.type == T_SINGLE)) {
        // dst belongs to the caller, so the load may be changed even where dst is not a temporary.
        // For an index written 3 the OP_LOADI just gets the tag Long and no OP_CVT follows.
        if (r.reg == dst && !want.fixLen && constantAs(r, want.type, false))
            return;
        emit(OP_CVT, dst, r.reg, want.type | (want.fixLen << 8));
    } else if (r.reg != dst)
        emit(OP_MOVE, dst, r.reg);
}

// Which instructions write R[a] and nothing else, never reading it first:
// their destination may be a variable's own register.
static bool writesOnlyA(uint16_t op)
{
    switch (op) {
    case OP_MOVE:
    case OP_LOADK:
    case OP_LOADI:
    case OP_LOADEMPTY:
    case OP_CVT:
    case OP_GETG:
    case OP_GETREF:
    case OP_ARRGET:
    case OP_FIELDGET:
    case OP_ERRGET:
        return true;
    default:
        // The two ranges depend on the order of the opcodes. An instruction added inside them must
        // write R[a] and nothing else; calls are outside, so storeInto adds a move after them.
        return (op >= OP_ADD_I && op <= OP_CONCAT) || (op >= OP_GADD && op <= OP_GLIKE);
    }
}

// An array or record, or a Variant that may hold one: assigning it copies.
bool Compiler::mayHoldContainer(const ER& r, const Expr* e) const
{
    if (r.arr || r.t == T_RECORD)
        return true;
    // A static type of Empty is treated like Variant, as unknown until the program runs.
    if (r.t != T_VARIANT && r.t != T_EMPTY)
        return false;
    // an operator or a constant never makes an array
    return !(e->kind == E_BINARY || e->kind == E_UNARY || e->kind == E_INT || e->kind == E_FLOAT || e->kind == E_STR
        || e->kind == E_BOOL);
}

// A register whose array or record no other variable holds: a temporary
// copied in place (kept as it is when nothing else holds its object), or
// a copy of a variable.
int Compiler::unshared(ER r, const Expr* e)
{
    // The answer may be the variable's own register when its value cannot be a container, so the
    // caller must read the register returned and not write to it.
    if (!mayHoldContainer(r, e))
        return r.reg;
    if (r.reg >= fs->localTop) {
        emit(OP_COPY, r.reg, r.reg, 2);
        return r.reg;
    }
    int t = alloc();
    emit(OP_COPY, t, r.reg);
    return t;
}

// e into the temporary r, an array or record in it unshared as above.
void Compiler::unsharedTo(Expr* e, int r)
{
    ER er = compile(e, r);
    if (er.reg != r)
        emit(OP_MOVE, r, er.reg);
    // unshared has to judge r and not the register the value came from. r must be a temporary: for
    // a local, unshared would copy into a new register, and that result is dropped here.
    er.reg = r;
    unshared(er, e);
}

// var = e for a variable in a register.  The value is made in a temporary
// and only a complete, converted value reaches the variable: a conversion
// that fails (an Integer overflow, "x" into a number) leaves the variable
// as it was, for a handler that resumes.  When no conversion is due, the
// instruction that made the value writes the variable directly.
void Compiler::storeInto(Expr* e, int var, const VarInfo& want)
{
    int save = fs->nactive;
    // No target is passed, so a variable that also occurs in e keeps its old value until the whole
    // expression is done.
    ER r = compile(e, -1);
    // same means that the value can go into the variable without OP_CVT or OP_COPY. A Variant
    // takes anything that cannot be a container; a typed variable needs the same type, and a fixed
    // length or a Single always converts.
    bool same
        = want.type == T_VARIANT ? !mayHoldContainer(r, e) : r.t == want.type && !want.fixLen && want.type != T_SINGLE;
    // For a Double variable d, d = 3 starts as an OP_LOADI into a temporary. constantAs turns it
    // into the OP_LOADK of 3.0, and the redirection below points it at d, so one instruction is
    // left.
    if (!same && want.type != T_VARIANT && !want.fixLen && constantAs(r, want.type, true))
        same = true;
    if (want.type == T_VARIANT && !same) {
        // an array or record held by another name is copied, not shared
        emit(OP_COPY, var, r.reg, r.reg >= fs->localTop ? 2 : 0);
    } else if (!same) {
        emit(OP_CVT, var, r.reg, want.type | (want.fixLen << 8));
    } else if (r.reg != var) {
        Instr& last = fs->proc->code.back();
        // The destination may be redirected only if the last instruction made this value in a
        // temporary. The temporary is then never filled, which is fine because nothing reads it
        // after this. A value from a variable's register fails the test and is moved.
        if (r.reg >= fs->localTop && last.a == r.reg && writesOnlyA(last.op) && here() > 0)
            last.a = uint16_t(var);
        else
            emit(OP_MOVE, var, r.reg);
    }
    fs->nactive = save;
}

// A constant just loaded as Integer, Long or Boolean made the type t at
// once, when that conversion is exact and cannot fail: its LOADI gets the
// tag, or becomes the LOADK of the Double, and no conversion runs.  Only
// for the instruction last emitted, which made er; with temporaryOnly
// only in a temporary register, which nothing else reads.
bool Compiler::constantAs(const ER& er, VType t, bool temporaryOnly)
{
    // If another instruction followed the load, it might already have used the value with its old
    // tag.
    if (er.loadPc < 0 || er.loadPc != here() - 1 || (temporaryOnly && er.reg < fs->localTop))
        return false;
    Instr& li = fs->proc->code[size_t(er.loadPc)];
    // The tag comparison also stops a second rewrite through the same ER: after the first one li.c
    // no longer equals er.t.
    if (li.op != OP_LOADI || li.a != er.reg || li.c != er.t)
        return false;
    const bool integral = er.t == T_INT || er.t == T_BOOL || er.t == T_LONG;
    if (t == T_LONG && integral) {
        li.c = T_LONG;
        return true;
    }
    // Long to Integer is missing on purpose from these cases, since it can overflow; it is left to
    // OP_CVT at run time.
    if (t == T_INT && er.t == T_BOOL) {
        li.c = T_INT;
        return true;
    }
    if (t == T_DOUBLE && integral) {
        Value v;
        // li.b is read as the number before it is overwritten with the index of the constant. li
        // refers into the code vector, so nothing may be emitted before the last assignment to it.
        v.setDouble(double(li.b));
        li.op = OP_LOADK;
        li.b = konst(v);
        li.c = 0;
        return true;
    }
    return false;
}

// Gives a register that holds er as type t. A conversion goes into a new temporary, never into
// er.reg, which may be a variable's own register.
int Compiler::conv(ER er, VType t)
{
    if (er.t == t)
        return er.reg;
    if (constantAs(er, t, true))
        return er.reg;
    int r = alloc();
    emit(OP_CVT, r, er.reg, t);
    return r;
}

// Compiles e and reports where the value is and its static type. dst of -1 leaves the place open:
// the answer may then be a variable's own register, which the caller may read but not write. With
// a dst the value is made there or moved there.
ER Compiler::compile(Expr* e, int dst)
{
    // Nodes without a line keep the line in force, so their instructions still point to a real
    // place in the text.
    m_line = e->line ? e->line : m_line;
    auto target = [&] { return dst >= 0 ? dst : alloc(); };
    switch (e->kind) {
    case E_INT: {
        int r = target();
        bool isInt = e->suffix != '&' && e->ival >= -32768 && e->ival <= 32767;
        // A literal beyond 32 bits becomes a Double: 3000000000 does not fit the operand of
        // OP_LOADI and is loaded from the constants.
        if (e->ival < INT32_MIN || e->ival > INT32_MAX) {
            Value v;
            v.setDouble(double(e->ival));
            emit(OP_LOADK, r, konst(v));
            return {r, T_DOUBLE};
        }
        // The address of the load goes into the ER, so that constantAs can later change this very
        // instruction.
        int pc = emit(OP_LOADI, r, int32_t(e->ival), isInt ? T_INT : T_LONG);
        return {r, isInt ? T_INT : T_LONG, nullptr, false, pc};
    }
    case E_FLOAT:
    case E_STR: {
        int r = target();
        Value v = constValue(e);
        emit(OP_LOADK, r, konst(v));
        return {r, VType(v.tag)};
    }
    case E_BOOL: {
        int r = target();
        int pc = emit(OP_LOADI, r, int32_t(e->ival), T_BOOL);
        return {r, T_BOOL, nullptr, false, pc};
    }
    case E_NOTHING: {
        int r = target();
        Value nothing;
        nothing.tag = T_NOTHING;
        emit(OP_LOADK, r, konst(nothing));
        return {r, T_VARIANT};
    }
    case E_MISSING:
        throw CompileError {e->line, "Expected an expression"};
    case E_FILENUM:
        return compile(e->a.get(), dst);
    case E_DATE: {
        int r = target();
        emit(OP_LOADK, r, konst(constValue(e)));
        return {r, T_DATE};
    }
    case E_WITH: {
        const WithObj& w = withs[size_t(e->ival)];
        if (w.isErr)
            throw CompileError {e->line, "Err is not a value: use .Number"};
        if (dst >= 0 && dst != w.reg) {
            // The move shares the record with the With block. A caller that wants its own copy has
            // to ask for one.
            emit(OP_MOVE, dst, w.reg);
            return {dst, T_RECORD, w.rec};
        }
        return {w.reg, T_RECORD, w.rec};
    }
    case E_NAMED:
        throw CompileError {e->line, "A named argument ('" + e->name + ":=') is allowed only in a call"};
    case E_UNARY: {
        int save = fs->nactive;
        ER a = compile(e->a.get(), -1);
        // The operand's registers are free again before the result gets one, so the result may
        // land on the operand. A dst is kept reserved; for -1 the limit is just save.
        fs->nactive = std::max(save, dst + 1);
        int r = target();
        if (e->op == TK_NOT) {
            if (a.t >= T_BOOL && a.t <= T_LONG) {
                emit(OP_NOT_L, r, a.reg);
                return {r, a.t};
            }
            emit(OP_GNOT, r, a.reg);
            return {r, T_VARIANT};
        }
        if (a.t >= T_BOOL && a.t <= T_LONG) {
            // The minus runs as a Long and is then narrowed. For the Integer -32768 it gives
            // 32768, which OP_CVT refuses as an overflow of Integer.
            VType rt = a.t == T_LONG ? T_LONG : T_INT;
            emit(OP_NEG_L, r, a.reg);
            if (rt == T_INT)
                emit(OP_CVT, r, r, T_INT);
            return {r, rt};
        }
        // Minus a Date is a plain Double. A Single is computed as a Double and then narrowed back.
        if (a.t == T_DOUBLE || a.t == T_SINGLE || a.t == T_DATE) {
            int src = conv(a, T_DOUBLE);
            emit(OP_NEG_D, r, src);
            if (a.t == T_SINGLE)
                emit(OP_CVT, r, r, T_SINGLE);
            return {r, a.t == T_SINGLE ? T_SINGLE : T_DOUBLE};
        }
        emit(OP_GNEG, r, a.reg);
        return {r, T_VARIANT};
    }
    case E_BINARY: {
        // a + b + c ... hangs down the left side: compiled from its
        // bottom up in a loop, however long the chain; the steps below the
        // top take turns at two registers
        int save = fs->nactive;
        std::vector<Expr*> spine;
        for (Expr* x = e; x->kind == E_BINARY; x = x->a.get())
            spine.push_back(x);
        int slot = -1, above = save;
        if (spine.size() > 1) {
            fs->nactive = std::max(save, dst + 1);
            // Two registers are needed so that a step never writes the register it reads its left
            // side from. With three operators the steps write slot, slot + 1 and then the target.
            slot = alloc();
            alloc();
            above = fs->nactive;
        }
        ER l = compile(spine.back()->a.get(), -1);
        // the register of a step whose right side is a constant in the
        // instruction; the top step keeps what lies below its target
        auto constantStep = [&](size_t i, int d, int line) {
            // With a target the operand's temporaries are given back. Without one they stay
            // reserved, and the new register comes above them.
            if (i == 0 && d >= 0)
                fs->nactive = std::max(save, d + 1);
            else if (i == 0)
                fs->nactive = std::max(fs->nactive, save);
            int o = d >= 0 ? d : alloc();
            m_line = line;
            return o;
        };
        for (size_t i = spine.size(); i-- > 0;) {
            Expr* n = spine[i];
            int d = i == 0 ? dst : slot + int(i % 2);
            // x + 1, x - 1: the constant goes in the instruction
            if ((n->op == TK_PLUS || n->op == TK_MINUS) && n->b->kind == E_INT && !n->b->paren
                && (l.t == T_LONG || (l.t == T_INT && n->b->suffix != '&')) && n->b->ival >= -32767
                && n->b->ival <= 32767) {
                int32_t k = int32_t(n->op == TK_PLUS ? n->b->ival : -n->b->ival);
                int o = constantStep(i, d, n->line);
                emit(l.t == T_LONG ? OP_ADDI_L : OP_ADDI_I, o, l.reg, k);
                l = {o, l.t};
            } else if ((n->op == TK_STAR || n->op == TK_MOD) && n->b->kind == E_INT && !n->b->paren && l.t == T_LONG
                && n->b->ival >= INT32_MIN && n->b->ival <= INT32_MAX
                && (n->op == TK_STAR || (n->b->ival != 0 && n->b->ival != -1))) {
                // a Long times or Mod a constant: the constant goes in the
                // instruction (Mod 0 and Mod -1 keep their own instruction)
                int o = constantStep(i, d, n->line);
                emit(n->op == TK_STAR ? OP_MULI_L : OP_MODI_L, o, l.reg, int32_t(n->b->ival));
                l = {o, T_LONG};
            } else {
                // The right side is compiled after the left one, above its registers, so operands
                // are evaluated from left to right.
                ER r = compile(n->b.get(), -1);
                l = binary(n->op, l, r, d, n->line);
                // The operands are used up, so their registers are released; the target itself
                // stays reserved.
                if (i == 0 && d >= 0)
                    fs->nactive = std::max(save, d + 1);
            }
            // below the top the result is in a turn register: what is
            // above them is free again
            if (i > 0)
                fs->nactive = above;
        }
        return l;
    }
    case E_NAME:
        return nameExpr(e, dst);
    case E_MEMBER:
        return memberExpr(e, dst);
    }
    throw CompileError {e->line, "Expected an expression"};
}

// Picks the instruction for one operator from the static types. Two numbers get a typed
// instruction after conversion to a common type; anything else gets the generic one, which looks
// at the values at run time. l and r must already be in registers.
ER Compiler::binary(Tok op, ER l, ER r, int dst, int line)
{
    m_line = line;
    auto out = [&] { return dst >= 0 ? dst : alloc(); };
    bool nl = isNum(l.t), nr = isNum(r.t);
    // Currency runs on the generic operators, which keep it exact
    if (l.t == T_CURRENCY || r.t == T_CURRENCY)
        nl = nr = false;
    // both operands converted to t, then the typed instruction: its register
    auto typedOp = [&](OpCode code, VType t) {
        // The left side is converted first. For a Double d in d / 2 that emits nothing, so the
        // load of 2 is still the last instruction and becomes a load of 2.0. For an Integer n in n
        // / 2 an OP_CVT comes first, and the 2 needs its own.
        int a = conv(l, t), b = conv(r, t);
        int o = out();
        emit(code, o, a, b);
        return o;
    };
    // the instruction on the operands as they are, answering a `result`
    auto plainOp = [&](OpCode code, VType result) -> ER {
        int o = out();
        emit(code, o, l.reg, r.reg);
        return {o, result};
    };
    // the result in register o converted to t where it stands
    auto narrowTo = [&](int o, VType t) -> ER {
        emit(OP_CVT, o, o, t);
        return {o, t};
    };
    // The arguments are the Integer, Long, Double and generic forms of one operator. OP_COUNT for
    // one of the first two means that this form does not exist, and the next wider one is used.
    auto arith3 = [&](OpCode i, OpCode lo, OpCode d, OpCode g) -> ER {
        if (nl && nr) {
            VType pt = promote(l.t, r.t);
            // Integer with Integer stays an Integer and is not widened: 300 * 200 is compiled as
            // OP_MUL_I, although 60000 does not fit.
            if (pt == T_INT && i != OP_COUNT) {
                int o = typedOp(i, T_INT);
                // Byte with Byte stays a Byte: outside 0..255 is an overflow
                if (l.t == T_BYTE && r.t == T_BYTE)
                    return narrowTo(o, T_BYTE);
                return {o, T_INT};
            }
            if ((pt == T_INT || pt == T_LONG) && lo != OP_COUNT)
                return {typedOp(lo, T_LONG), T_LONG};
            // A Single is computed as a Double and rounded once at the end.
            int o = typedOp(d, T_DOUBLE);
            if (pt == T_SINGLE)
                return narrowTo(o, T_SINGLE);
            return {o, T_DOUBLE};
        }
        return plainOp(g, T_VARIANT);
    };
    auto compare = [&](OpCode lo, OpCode d, OpCode st, OpCode g) -> ER {
        if (nl && nr) {
            VType pt = promote(l.t, r.t);
            // Integers are compared as Longs, as there is no separate Integer form here.
            if (pt == T_INT || pt == T_LONG)
                return {typedOp(lo, T_LONG), T_BOOL};
            return {typedOp(d, T_DOUBLE), T_BOOL};
        }
        if (ast.optionCompareText) {
            static_assert(OP_GE_T - OP_EQ_T == OP_GGE - OP_GEQ, "text comparisons in the order of the generic ones");
            // The text opcode is found by its distance from OP_GEQ, so the two groups must keep
            // the same order. This branch comes before the String one, so st is used only when
            // Option Compare Text is off.
            return plainOp(OpCode(OP_EQ_T + (g - OP_GEQ)), T_BOOL);
        }
        if (l.t == T_STRING && r.t == T_STRING)
            return plainOp(st, T_BOOL);
        return plainOp(g, T_BOOL);
    };
    // a date plus or minus a number is a date; the difference of two dates
    // is a number of days
    auto dated = [&](ER res) -> ER {
        // Only a typed result is changed. Date + 1 gives a Date, Date - Date stays a Double, and a
        // Date with a Variant is already a Variant and passes through.
        if (res.t != T_DOUBLE || (l.t != T_DATE && r.t != T_DATE) || (op == TK_MINUS && l.t == T_DATE && r.t == T_DATE))
            return res;
        return narrowTo(res.reg, T_DATE);
    };
    switch (op) {
    case TK_PLUS:
        if (l.t == T_STRING && r.t == T_STRING)
            return plainOp(OP_CONCAT, T_STRING);
        return dated(arith3(OP_ADD_I, OP_ADD_L, OP_ADD_D, OP_GADD));
    case TK_MINUS:
        return dated(arith3(OP_SUB_I, OP_SUB_L, OP_SUB_D, OP_GSUB));
    case TK_STAR:
        return arith3(OP_MUL_I, OP_MUL_L, OP_MUL_D, OP_GMUL);
    case TK_SLASH:
        if (nl && nr) {
            // The slash always divides as Doubles, even for two Integers: 7 / 2 is 3.5. Only a
            // pair that promotes to Single is narrowed.
            int o = typedOp(OP_DIV_D, T_DOUBLE);
            if (promote(l.t, r.t) == T_SINGLE)
                return narrowTo(o, T_SINGLE);
            return {o, T_DOUBLE};
        }
        return plainOp(OP_GDIV, T_VARIANT);
    case TK_BSLASH:
    case TK_MOD:
        if (nl && nr) {
            int o = typedOp(op == TK_MOD ? OP_MOD_L : OP_IDIV_L, T_LONG);
            if (promote(l.t, r.t) == T_INT)
                return narrowTo(o, T_INT);
            return {o, T_LONG};
        }
        return plainOp(op == TK_MOD ? OP_GMOD : OP_GIDIV, T_VARIANT);
    case TK_CARET:
        if (nl && nr)
            return {typedOp(OP_POW_D, T_DOUBLE), T_DOUBLE};
        return plainOp(OP_GPOW, T_VARIANT);
    case TK_AMP: {
        // isNum is asked again here because nl and nr were cleared for Currency, which can be
        // turned into text like any other number.
        bool sl = l.t == T_STRING || isNum(l.t), sr = r.t == T_STRING || isNum(r.t);
        if (sl && sr)
            return {typedOp(OP_CONCAT, T_STRING), T_STRING};
        return plainOp(OP_GCONCAT, T_STRING);
    }
    case TK_EQ:
        return compare(OP_EQ_L, OP_EQ_D, OP_EQ_S, OP_GEQ);
    case TK_NE:
        return compare(OP_NE_L, OP_NE_D, OP_NE_S, OP_GNE);
    case TK_LT:
        return compare(OP_LT_L, OP_LT_D, OP_LT_S, OP_GLT);
    case TK_LE:
        return compare(OP_LE_L, OP_LE_D, OP_LE_S, OP_GLE);
    case TK_GT:
        return compare(OP_GT_L, OP_GT_D, OP_GT_S, OP_GGT);
    case TK_GE:
        return compare(OP_GE_L, OP_GE_D, OP_GE_S, OP_GGE);
    case TK_IS:
        return plainOp(OP_GEQ, T_BOOL);
    case TK_LIKE:
        return plainOp(ast.optionCompareText ? OP_LIKE_T : OP_GLIKE, T_BOOL);
    case TK_AND:
    case TK_OR:
    case TK_XOR: {
        OpCode typed = op == TK_AND ? OP_AND_L : op == TK_OR ? OP_OR_L : OP_XOR_L;
        OpCode gen = op == TK_AND ? OP_GAND : op == TK_OR ? OP_GOR : OP_GXOR;
        // The operands are used without conversion and the wider type is the result. Any other
        // pair, a Double for instance, goes to the generic instruction and gives a Variant.
        if (l.t >= T_BOOL && l.t <= T_LONG && r.t >= T_BOOL && r.t <= T_LONG)
            return plainOp(typed, l.t > r.t ? l.t : r.t);
        return plainOp(gen, T_VARIANT);
    }
    case TK_EQV:
    case TK_IMP:
        return plainOp(op == TK_EQV ? OP_GEQV : OP_GIMP, T_VARIANT);
    default:
        throw CompileError {line, std::string("Unexpected operator ") + tokenText[op]};
    }
}

// Evaluates the indices as Longs into consecutive registers and returns the first. The registers
// stay reserved on return, and the caller decides when to release them.
int Compiler::indices(std::vector<ExprP>& args)
{
    int first = fs->nactive;
    // The whole row is reserved before the first index is compiled. In a(b(1), 2) the temporaries
    // of b(1) would otherwise take the place of the second index.
    for (size_t k = 0; k < args.size(); ++k)
        alloc();
    VarInfo lw;
    lw.type = T_LONG;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k]->kind == E_MISSING)
            throw CompileError {args[k]->line, "Missing array index"};
        int save = fs->nactive;
        exprConv(args[k].get(), first + int(k), lw);
        fs->nactive = save;
    }
    if (args.empty() || args.size() > 8)
        throw CompileError {m_line, "An array takes 1 to 8 indices"};
    return first;
}

// Gives a register that holds the whole array, ignoring the indices on e. The type in the ER is
// that of an element. A Variant is let through, since whether it holds an array is known only at
// run time.
ER Compiler::arrayReg(Expr* e)
{
    if (e->kind == E_NAME) {
        std::string key = lowerCase(e->name);
        if (const Local* l = findLocal(key)) {
            ER r {l->index, l->info.type, l->info.rec, true};
            if (!l->info.isArray && l->info.type != T_VARIANT)
                throw CompileError {e->line, "'" + e->name + "' is not an array"};
            if (l->kind == Local::Reg)
                return r;
            if (l->kind == Local::Const)
                throw CompileError {e->line, "'" + e->name + "' is not an array"};
            // A ByRef parameter or a Static has no array in its own register, so it is fetched
            // into a temporary first.
            r.reg = alloc();
            emit(l->kind == Local::RefParam ? OP_GETREF : OP_GETG, r.reg, l->index);
            return r;
        }
        const Symbol* s = lookup(key);
        if (s && s->kind == Symbol::Global) {
            if (!s->info.isArray && s->info.type != T_VARIANT)
                throw CompileError {e->line, "'" + e->name + "' is not an array"};
            ER r {alloc(), s->info.type, s->info.rec, true};
            emit(OP_GETG, r.reg, s->index);
            return r;
        }
        // An unknown name becomes an implicit Variant only when written without parentheses; with
        // them it is an error.
        if (!s && !e->hasArgs && nativeOf(key) < 0) {
            const Local* l = implicitLocal(e);
            return {l->index, T_VARIANT, nullptr, true};
        }
        throw CompileError {e->line, "'" + e->name + "' is not an array"};
    }
    if (e->kind == E_MEMBER) {
        ER b = compile(e->a.get(), -1);
        const TypeDef* td = recordOf(b, e->line);
        int fi = td->find(lowerCase(e->name));
        if (fi < 0)
            throw CompileError {e->line, "Type " + td->name + " has no field '" + e->name + "'"};
        const FieldDef& f = td->fields[size_t(fi)];
        // A count of 0 marks a plain field.
        if (!f.count)
            throw CompileError {e->line, "Field '" + e->name + "' is not an array"};
        ER r {alloc(), f.type, f.rec, true};
        emit(OP_FIELDGET, r.reg, b.reg, fi);
        return r;
    }
    throw CompileError {e->line, "Expected an array"};
}

// Looks for a name in a fixed order: the hidden value, locals, the function's own result, Err and
// Erl, symbols, library functions, and last an implicit variable. Changing the order changes which
// meaning hides another.
ER Compiler::nameExpr(Expr* e, int dst)
{
    auto out = [&] { return dst >= 0 ? dst : alloc(); };
    // This name stands for hiddenReg and not for a variable, so it is caught before any lookup;
    // otherwise it would end as an implicit variable.
    if (e->name == "\x01hidden") {
        if (dst >= 0 && dst != hiddenReg) {
            emit(OP_MOVE, dst, hiddenReg);
            return {dst, hiddenType};
        }
        return {hiddenReg, hiddenType};
    }
    std::string key = lowerCase(e->name);
    auto element = [&](ER arr) -> ER {
        int save = fs->nactive;
        int first = indices(e->args);
        // The indices are released before the result gets its register, so without a target the
        // result takes the place of the first one. With save at 6 and two indices, first and o are
        // both 6, and nactive ends at 8.
        fs->nactive = save;
        int o = out();
        emit(OP_ARRGET, o, arr.reg, idxList(first, int(e->args.size())));
        if (dst < 0)
            fs->nactive = std::max(fs->nactive, first + int(e->args.size()));
        return {o, arr.t == T_EMPTY ? T_VARIANT : arr.t, arr.rec, false};
    };
    if (const Local* l = findLocal(key)) {
        if (l->kind == Local::Const) {
            int o = out();
            emit(OP_LOADK, o, konst(l->value));
            return {o, l->info.type};
        }
        if (e->hasArgs) {
            // Empty parentheses, as in a(), mean the whole array.
            if (e->args.empty())
                return arrayReg(e);
            return element(arrayReg(e));
        }
        if (l->kind == Local::Reg) {
            if (dst >= 0 && dst != l->index) {
                emit(OP_MOVE, dst, l->index);
                return {dst, l->info.type, l->info.rec, l->info.isArray};
            }
            // This is the variable's own register. No instruction is emitted, and the caller must
            // not write to it.
            return {l->index, l->info.type, l->info.rec, l->info.isArray};
        }
        int o = out();
        emit(l->kind == Local::RefParam ? OP_GETREF : OP_GETG, o, l->index);
        return {o, l->info.type, l->info.rec, l->info.isArray};
    }
    // Inside a function its bare name reads the result so far. With parentheses, even empty ones,
    // it goes on to the symbols and becomes a recursive call.
    if (key == fs->procKey && fs->resultReg >= 0 && !e->hasArgs) {
        if (dst >= 0) {
            emit(OP_MOVE, dst, fs->resultReg);
            return {dst, fs->proc->ret.type, fs->proc->ret.rec};
        }
        return {fs->resultReg, fs->proc->ret.type, fs->proc->ret.rec};
    }
    // A symbol named Err or Erl takes precedence. The operand of OP_ERRGET is 0 for the number and
    // 3 for Erl; memberExpr uses 0 to 2.
    if ((key == "err" || key == "erl") && !lookup(key)) {
        int o = out();
        emit(OP_ERRGET, o, key == "err" ? 0 : 3);
        return {o, T_LONG};
    }
    const Symbol* s = lookup(key);
    if (s) {
        switch (s->kind) {
        case Symbol::Const: {
            int o = out();
            emit(OP_LOADK, o, konst(s->value));
            return {o, s->info.type};
        }
        case Symbol::Global: {
            if (e->hasArgs) {
                if (e->args.empty())
                    return arrayReg(e);
                return element(arrayReg(e));
            }
            int o = out();
            emit(OP_GETG, o, s->index);
            return {o, s->info.type, s->info.rec, s->info.isArray};
        }
        case Symbol::Proc_:
        case Symbol::Declare:
        case Symbol::Native_:
            return callExpr(e, dst, true);
        case Symbol::Type:
            throw CompileError {e->line, "'" + e->name + "' is a Type, not a value"};
        }
    }
    if (nativeOf(key) >= 0)
        return callExpr(e, dst, true);
    if (e->hasArgs)
        throw CompileError {e->line, "Sub or Function not defined: '" + e->name + "'"};
    // Nothing else matched, so the name becomes a new variable, or an error under Option Explicit.
    const Local* l = implicitLocal(e);
    if (dst >= 0) {
        emit(OP_MOVE, dst, l->index);
        return {dst, l->info.type};
    }
    return {l->index, l->info.type};
}

ER Compiler::memberExpr(Expr* e, int dst)
{
    auto out = [&] { return dst >= 0 ? dst : alloc(); };
    std::string key = lowerCase(e->name);
    // Err is handled before the left side is compiled, because it is not a record and has no value
    // of its own.
    if (isErrObject(e->a.get())) {
        int which = key == "number" ? 0 : key == "description" ? 1 : key == "source" ? 2 : -1;
        if (which < 0)
            throw CompileError {e->line, "Err has no property '" + e->name + "'"};
        int o = out();
        emit(OP_ERRGET, o, which);
        return {o, which == 0 ? T_LONG : T_STRING};
    }
    int save = fs->nactive;
    ER b = compile(e->a.get(), -1);
    const TypeDef* td = recordOf(b, e->line);
    int fi = td->find(key);
    if (fi < 0)
        throw CompileError {e->line, "Type " + td->name + " has no field '" + e->name + "'"};
    const FieldDef& f = td->fields[size_t(fi)];
    if (e->hasArgs) {
        if (!f.count)
            throw CompileError {e->line, "Field '" + e->name + "' is not an array"};
        int arr = alloc();
        emit(OP_FIELDGET, arr, b.reg, fi);
        // The indices go above arr, which has to stay alive until OP_ARRGET has read it.
        int first = indices(e->args);
        if (dst >= 0)
            fs->nactive = std::max(save, dst + 1);
        int o = out();
        emit(OP_ARRGET, o, arr, idxList(first, int(e->args.size())));
        return {o, f.type, f.rec};
    }
    // With a target the registers of the record expression are released here; they are still read
    // by the next instruction, before any other value can take them.
    if (dst >= 0)
        fs->nactive = std::max(save, dst + 1);
    int o = out();
    emit(OP_FIELDGET, o, b.reg, fi);
    // A field array named without indices is marked as an array in the ER.
    return {o, f.type, f.rec, f.count > 0};
}

ER Compiler::callExpr(Expr* e, int dst, bool needResult)
{
    std::string key = lowerCase(e->name);
    const Symbol* s = lookup(key);
    // A symbol hides a library function of the same name, so the library is asked only when there
    // is none.
    int nat = s ? -1 : nativeOf(key);
    ER r = callSymbol(key, s, nat, e->args, e->line, needResult, e->name);
    if (dst >= 0 && dst != r.reg) {
        emit(OP_MOVE, dst, r.reg);
        r.reg = dst;
    }
    return r;
}

// Tells whether e names a place that a reference can point to, and which type is stored there. It
// emits no code, but an unknown plain name becomes an implicit local. After a false answer info
// may be partly filled.
bool Compiler::lvalueInfo(Expr* e, VarInfo& info)
{
    // Parentheses make a value of a variable: f((x)) passes a temporary, and changes made by f do
    // not reach x.
    if (e->paren)
        return false;
    if (e->kind == E_NAME) {
        std::string key = lowerCase(e->name);
        if (e->name == "\x01hidden")
            return false;
        if (const Local* l = findLocal(key)) {
            if (l->kind == Local::Const)
                return false;
            info = l->info;
            if (e->hasArgs) {
                if (e->args.empty())
                    return l->info.isArray || l->info.type == T_VARIANT;
                if (!l->info.isArray && l->info.type != T_VARIANT)
                    return false;
                // With indices the place is one element; its type stays that of the array.
                info.isArray = false;
            }
            return true;
        }
        if (key == fs->procKey && fs->resultReg >= 0 && !e->hasArgs) {
            info = fs->proc->ret;
            return true;
        }
        const Symbol* s = lookup(key);
        if (s) {
            // Constants, procedures and Types are not places to store into.
            if (s->kind != Symbol::Global)
                return false;
            info = s->info;
            if (e->hasArgs && !e->args.empty())
                info.isArray = false;
            return true;
        }
        if (nativeOf(key) >= 0 || e->hasArgs)
            return false;
        info = implicitLocal(e)->info;
        return true;
    }
    if (e->kind == E_WITH) {
        if (withs[size_t(e->ival)].isErr)
            return false;
        info = VarInfo {};
        info.type = T_RECORD;
        info.rec = withs[size_t(e->ival)].rec;
        return true;
    }
    if (e->kind == E_MEMBER) {
        if (isErrObject(e->a.get()))
            return false;
        VarInfo bi;
        // The field of a function's result fails here, because the call itself is no place to
        // refer to.
        if (!lvalueInfo(e->a.get(), bi) || bi.type != T_RECORD || bi.isArray || !bi.rec) {
            // an element of an array of records: a(1).x
            if (!(e->a->kind == E_NAME && e->a->hasArgs && bi.type == T_RECORD && bi.rec))
                return false;
        }
        int fi = bi.rec->find(lowerCase(e->name));
        if (fi < 0)
            return false;
        const FieldDef& f = bi.rec->fields[size_t(fi)];
        info.type = f.type;
        info.fixLen = f.fixLen;
        info.rec = f.rec;
        info.isArray = f.count > 0 && !e->hasArgs;
        return true;
    }
    return false;
}

// Puts a reference to e into dst. It answers false before any instruction is emitted, so the
// caller can still pass a value or report an error.
bool Compiler::makeRef(Expr* e, int dst, VarInfo* infoOut)
{
    VarInfo info;
    if (!lvalueInfo(e, info))
        return false;
    if (infoOut)
        *infoOut = info;
    int save = fs->nactive;
    // dst is kept reserved, so that temporaries for an index or a record cannot land on it.
    if (fs->nactive <= dst)
        fs->nactive = dst + 1;
    if (e->kind == E_NAME) {
        std::string key = lowerCase(e->name);
        // lvalueInfo has already made an implicit variable for an unknown name, so it is found
        // here like any other local.
        const Local* l = findLocal(key);
        if (e->hasArgs && !e->args.empty()) {
            ER arr = arrayReg(e);
            int first = indices(e->args);
            emit(OP_REFELEM, dst, arr.reg, idxList(first, int(e->args.size())));
        } else if (l) {
            // A Static lives among the globals. A ByRef parameter that is passed on takes the
            // OP_REFLOCAL branch, with its own register as operand.
            if (l->kind == Local::Static)
                emit(OP_REFGLOBAL, dst, l->index, refType(info));
            else
                emit(OP_REFLOCAL, dst, l->index, refType(info));
        } else if (key == fs->procKey && fs->resultReg >= 0) {
            emit(OP_REFLOCAL, dst, fs->resultReg, refType(info));
        } else {
            // s is not tested for null: lvalueInfo accepted the name, and with locals and the
            // result ruled out it is a global.
            const Symbol* s = lookup(key);
            emit(OP_REFGLOBAL, dst, s->index, refType(info));
        }
    } else {
        ER b = compile(e->a.get(), -1);
        const TypeDef* td = recordOf(b, e->line);
        int fi = td->find(lowerCase(e->name));
        if (e->hasArgs) {
            int arr = alloc();
            emit(OP_FIELDGET, arr, b.reg, fi);
            int first = indices(e->args);
            emit(OP_REFELEM, dst, arr, idxList(first, int(e->args.size())));
        } else {
            emit(OP_REFFIELD, dst, b.reg, fi);
        }
    }
    fs->nactive = std::max(save, dst + 1);
    return true;
}

// Puts the arguments of a call into the registers from base up, one for each parameter. The caller
// has reserved those registers, and named arguments must already be in place. Afterwards every
// parameter has a value, a reference or the mark of an omitted argument.
void Compiler::argsTo(const std::vector<ParamInfo>& params, std::vector<ExprP>& args, int base, int line,
    const std::string& name, bool declared)
{
    bool rest = !params.empty() && params.back().paramArray;
    size_t fixed = params.size() - (rest ? 1 : 0);
    if (args.size() > params.size() && !rest)
        throw CompileError {line, "Too many arguments to '" + name + "'"};
    if (rest) {
        // the arguments past the fixed ones become the ParamArray's Variant
        // array, made as Array() makes one
        int r = base + int(fixed);
        fs->nactive = std::max(fs->nactive, base + int(params.size()));
        size_t n = args.size() > fixed ? args.size() - fixed : 0;
        int first = fs->nactive;
        // At least one register is needed even for no arguments, because OP_CALLN leaves the array
        // in first.
        for (size_t k = 0; k < std::max<size_t>(n, 1); ++k)
            alloc();
        for (size_t k = 0; k < n; ++k) {
            Expr* a = args[fixed + k].get();
            if (a->kind == E_MISSING)
                emit(OP_LOADI, first + int(k), 0, T_ERRVAL);
            else
                exprTo(a, first + int(k));
        }
        m_line = line;
        emit(OP_CALLN, first, nativeOf("array"), int(n));
        emit(OP_MOVE, r, first);
        fs->nactive = first;
    }
    for (size_t k = 0; k < fixed; ++k) {
        const ParamInfo& p = params[k];
        Expr* a = k < args.size() ? args[k].get() : nullptr;
        if (a && a->kind == E_MISSING)
            a = nullptr;
        int r = base + int(k);
        fs->nactive = std::max(fs->nactive, r + 1);
        if (!a) {
            if (!p.optional)
                throw CompileError {line, "Argument not optional: '" + p.name + "' of '" + name + "'"};
            // The default is converted to the parameter's type now, so a plain load is enough in
            // the call. For a Variant it keeps the type it was written with.
            if (p.hasDefault)
                emit(OP_LOADK, r, konst(convertTo(p.def, p.info.type == T_VARIANT ? VType(p.def.tag) : p.info.type)));
            else if (p.info.type == T_VARIANT && !p.info.isArray)
                emit(OP_LOADI, r, 0, T_ERRVAL);
            else if (p.info.isArray)
                throw CompileError {line, "An array argument cannot be left out"};
            else if (p.info.type == T_RECORD)
                throw CompileError {line, "A record argument cannot be left out"};
            else
                emit(OP_LOADK, r, konst(defaultValue(p.info)));
            continue;
        }
        if (declared && p.byVal && p.info.type == T_STRING) {
            // a String variable is the C function's buffer: it gets the text back
            VarInfo ai;
            if (lvalueInfo(a, ai) && !ai.isArray && ai.type == T_STRING) {
                makeRef(a, r, nullptr);
                continue;
            }
        }
        if (!p.byVal) {
            VarInfo ai;
            if (lvalueInfo(a, ai)) {
                // A reference needs the exact type, because the callee writes through it, and a
                // record must have the very same TypeDef. A ByRef Variant takes a variable of any
                // type.
                bool match = p.info.isArray
                    ? ai.isArray && (p.info.type == T_VARIANT || ai.type == p.info.type)
                    : !ai.isArray && (p.info.type == T_VARIANT || (ai.type == p.info.type && ai.rec == p.info.rec));
                if (p.info.type == T_VARIANT && !p.info.isArray && ai.isArray)
                    match = true;
                if (match) {
                    makeRef(a, r, nullptr);
                    continue;
                }
                // Other mismatches fall through and pass a converted temporary: an Integer
                // variable given to a ByRef Long is not changed by the callee. Arrays and records
                // cannot be converted, so they stop here.
                if (p.info.isArray || p.info.type == T_RECORD)
                    throw CompileError {line, "Argument type mismatch: '" + p.name + "' of '" + name + "'"};
            } else if (p.info.isArray) {
                throw CompileError {line, "Expected an array for '" + p.name + "' of '" + name + "'"};
            }
        }
        if (p.info.type == T_VARIANT && !p.info.isArray) {
            // a Variant argument by value gets its own copy of an array
            unsharedTo(a, r);
            continue;
        }
        exprConv(a, r, p.info);
        // exprConv only moved the record or array, so r still shares it with the caller's
        // variable. The copy in place separates the two.
        if (p.info.type == T_RECORD || p.info.isArray)
            emit(OP_COPY, r, r);
    }
}

static ExprP missingArg(int line)
{
    auto m = std::make_unique<Expr>();
    m->kind = E_MISSING;
    m->line = line;
    return m;
}

// A ParamArray is left out, so it cannot be named in a call. The brackets around optional names
// are what placeNamedArgs looks for.
static std::vector<std::string> paramNames(const std::vector<ParamInfo>& params)
{
    std::vector<std::string> names;
    for (const auto& p : params)
        if (!p.paramArray)
            names.push_back(p.optional ? "[" + p.name + "]" : p.name);
    return names;
}

// Calls with name:=value: each named argument goes to the place of its
// parameter, after the positional ones; places left empty are omitted
// arguments.  names[k] is parameter k's name, "[name]" when optional.
void Compiler::placeNamedArgs(
    std::vector<ExprP>& args, const std::vector<std::string>& names, int line, const std::string& shown)
{
    // Without a named argument the list stays as it is, and omitted places are judged later by
    // argsTo or the library call.
    if (std::none_of(args.begin(), args.end(), [](const ExprP& a) { return a->kind == E_NAMED; }))
        return;
    auto bare = [](const std::string& n) { return lowerCase(n[0] == '[' ? n.substr(1, n.size() - 2) : n); };
    std::vector<ExprP> placed;
    size_t k = 0;
    for (; k < args.size() && args[k]->kind != E_NAMED; ++k)
        placed.push_back(std::move(args[k]));
    for (; k < args.size(); ++k) {
        Expr* a = args[k].get();
        if (a->kind != E_NAMED)
            throw CompileError {
                a->line ? a->line : line, "A positional argument follows a named one in the call of '" + shown + "'"};
        std::string key = lowerCase(a->name);
        size_t j = 0;
        while (j < names.size() && bare(names[j]) != key)
            ++j;
        if (j == names.size())
            throw CompileError {a->line, "Named argument not found: '" + a->name + "' of '" + shown + "'"};
        // The list grows up to the named place and leaves null entries between. For parameters a,
        // [b], [c] the call f 1, c:=3 gives 1, null, 3, and the loop below turns the null into an
        // omitted argument.
        if (placed.size() <= j)
            placed.resize(j + 1);
        // A place left empty by a comma may still be filled by name; one that holds a value may
        // not.
        if (placed[j] && placed[j]->kind != E_MISSING)
            throw CompileError {a->line, "Argument '" + a->name + "' of '" + shown + "' is given twice"};
        placed[j] = std::move(a->a);
    }
    for (size_t j = 0; j < placed.size(); ++j) {
        if (!placed[j])
            placed[j] = missingArg(line);
        if (placed[j]->kind == E_MISSING && j < names.size() && names[j][0] != '[')
            throw CompileError {line, "Argument not optional: '" + names[j] + "' of '" + shown + "'"};
    }
    // Required parameters beyond the last place that was filled would otherwise go unnoticed.
    for (size_t j = placed.size(); j < names.size(); ++j)
        if (names[j][0] != '[')
            throw CompileError {line, "Argument not optional: '" + names[j] + "' of '" + shown + "'"};
    args = std::move(placed);
}

// Under Option Compare Text, InStr and StrComp without their compare
// argument get 1 (text); InStr(s, f) becomes InStr(, s, f, 1).  InStrRev,
// Replace and Split compare binary when it is left out, whatever the
// module's option.
void Compiler::textCompareArgs(const std::string& key, const Native& nv, std::vector<ExprP>& args, int line)
{
    // The place of the compare argument, counted from 0: fourth for InStr, third for StrComp. 0
    // stands for any other function, which is left alone.
    size_t at = key == "instr" ? 3 : key == "strcomp" ? 2 : 0;
    if (!at || int(at) >= nv.maxArgs)
        return;
    if (key == "instr" && args.size() == 2)
        args.insert(args.begin(), missingArg(line));
    while (args.size() <= at)
        args.push_back(missingArg(line));
    // A compare argument written in the call is kept. Only a missing one, whether added above or
    // left empty by the user, is turned into the literal 1.
    if (args[at]->kind != E_MISSING)
        return;
    args[at]->kind = E_INT;
    args[at]->ival = 1;
}

// Compiles a call of a procedure, a declared function or a library function. Arguments take the
// registers from base up, the result comes back in base, and only base stays reserved afterwards.
// A value that must outlive the call has to lie below base.
ER Compiler::callSymbol(const std::string& key, const Symbol* s, int nat, std::vector<ExprP>& args, int line,
    bool needResult, const std::string& shown)
{
    m_line = line;
    int base = fs->nactive;
    if (s && s->kind == Symbol::Proc_) {
        Proc* p = S.procs[size_t(s->index)].get();
        placeNamedArgs(args, paramNames(p->params), line, shown);
        if (needResult && !p->isFunction)
            throw CompileError {line, "'" + shown + "' is a Sub and has no value"};
        // One register is taken even without parameters, as base is needed for the result.
        int n = std::max<int>(int(p->params.size()), 1);
        for (int k = 0; k < n; ++k)
            alloc();
        argsTo(p->params, args, base, line, shown);
        // Compiling the arguments moved m_line to their lines; the call itself belongs to the line
        // of the statement.
        m_line = line;
        // The callee is named by its index and only its signature has been read, so its body may
        // be compiled later. The count is that of the parameters, as argsTo has filled in the
        // omitted ones.
        emit(OP_CALL, base, s->index, int(p->params.size()));
        fs->nactive = base + 1;
        return {base, p->isFunction ? p->ret.type : T_VARIANT, p->ret.rec};
    }
    if (s && s->kind == Symbol::Declare) {
        DeclaredFn* d = S.declares[size_t(s->index)].get();
        if (needResult && !d->isFunction)
            throw CompileError {line, "'" + shown + "' is a Sub and has no value"};
        placeNamedArgs(args, paramNames(d->params), line, shown);
        int n = std::max<int>(int(d->params.size()), 1);
        for (int k = 0; k < n; ++k)
            alloc();
        // The last argument turns on the buffer rule of argsTo: a String variable passed by value
        // goes as a reference.
        argsTo(d->params, args, base, line, shown, true);
        m_line = line;
        emit(OP_CALLD, base, s->index, int(d->params.size()));
        fs->nactive = base + 1;
        return {base, d->isFunction ? d->ret.type : T_VARIANT};
    }
    if (nat < 0 && s && s->kind == Symbol::Native_)
        nat = s->index;
    // Under Option Base 1 a separate library entry builds the array. argsTo asks for the plain one
    // by name, so this option does not affect a ParamArray.
    if (nat >= 0 && ast.optionBase == 1 && key == "array")
        nat = nativeOf("array base 1");
    if (nat >= 0 && key == "len" && args.size() == 1 && args[0]->kind != E_MISSING) {
        // Len of a variable of a number type is its size in bytes
        VarInfo vi;
        int size = 0;
        if (lvalueInfo(args[0].get(), vi) && !vi.isArray)
            size = rawSize(vi.type);
        // A size of 0 means that the type has no fixed size here, and Len is compiled as an
        // ordinary library call. Otherwise the size is loaded as a constant and the variable is
        // not read.
        if (size) {
            alloc();
            emit(OP_LOADI, base, size, T_LONG);
            fs->nactive = base + 1;
            return {base, T_LONG};
        }
    }
    if (nat >= 0) {
        const Native& nv = S.natives[size_t(nat)];
        if (std::any_of(args.begin(), args.end(), [](const ExprP& a) { return a->kind == E_NAMED; })) {
            const char* list = nv.fn ? libraryArgNames(key) : nullptr;
            if (!list)
                throw CompileError {line, "'" + shown + "' takes no named arguments"};
            std::vector<std::string> names;
            for (const char* p = list; *p;) {
                const char* q = std::strchr(p, ',');
                if (!q)
                    q = p + std::strlen(p);
                // Names beyond maxArgs are not offered, so a named argument cannot land in a place
                // the function does not take.
                if (int(names.size()) < nv.maxArgs)
                    names.emplace_back(p, q);
                p = *q ? q + 1 : q;
            }
            placeNamedArgs(args, names, line, shown);
        }
        // Comes after the named arguments are placed, so that positions are final, and before the
        // count is checked, so that added arguments are counted.
        if (ast.optionCompareText && nv.fn)
            textCompareArgs(key, nv, args, line);
        int n = int(args.size());
        if (n < nv.minArgs || n > nv.maxArgs)
            throw CompileError {line, "Wrong number of arguments to '" + shown + "'"};
        for (int k = 0; k < std::max(n, 1); ++k)
            alloc();
        for (int k = 0; k < n; ++k) {
            Expr* a = args[size_t(k)].get();
            int r = base + k;
            if (a->kind == E_MISSING) {
                emit(OP_LOADI, r, 0, T_ERRVAL);
                continue;
            }
            // Bit k of refArgs asks for a reference as argument k: a value of 5 means the first
            // and the third. The test on 32 keeps the shift within the width of the mask.
            if (k < 32 && (nv.refArgs & (1u << k))) {
                if (!makeRef(a, r, nullptr))
                    throw CompileError {
                        line, "Expected a variable as argument " + std::to_string(k + 1) + " of '" + shown + "'"};
                continue;
            }
            // A library function gets an array as it stands, without the copy that a Variant
            // parameter of a procedure gets.
            exprTo(a, r);
        }
        m_line = line;
        emit(OP_CALLN, base, nat, n);
        fs->nactive = base + 1;
        return {base, nv.ret};
    }
    // Reached only when the name is nothing that can be called; a variable gets its own message.
    if (s && s->kind == Symbol::Global)
        throw CompileError {line, "'" + shown + "' is a variable, not a Sub"};
    throw CompileError {line, "Sub or Function not defined: '" + shown + "'"};
}

} // namespace vtbeng::codegen
