// Code generator: statements, one function per statement form.
#include "bcompiler.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace vtbeng::codegen {

// The jump of a condition c whose code starts at start, taken when c is
// true (onTrue) or false.  A comparison of two Longs or two Doubles just
// compiled into a temporary jumps on its own, with no Boolean in between
// (a Double only when false: "not less" is not "greater or equal" for a
// NaN); a Long against a constant loaded just before it has the constant
// in the instruction.  The pc of the jump, to patch.
int Compiler::condJump(const ER& c, int start, bool onTrue, int target)
{
    auto& code = fs->proc->code;
    // Two things must hold before the last instruction may be replaced. The condition must have
    // emitted code of its own, or code.back() would belong to an earlier statement. Its result
    // must also lie in a temporary, at or above localTop. The Boolean is then dropped for good,
    // which would be wrong for a register that belongs to a variable.
    if (here() > start && c.reg >= fs->localTop) {
        const Instr last = code.back();
        const bool isLong = last.op >= OP_EQ_L && last.op <= OP_GE_L;
        const bool isDouble = last.op >= OP_EQ_D && last.op <= OP_GE_D;
        if (last.a == c.reg && (isLong || (isDouble && !onTrue))) {
            static_assert(OP_NE_L == OP_EQ_L + 1 && OP_LT_L == OP_EQ_L + 2 && OP_LE_L == OP_EQ_L + 3
                    && OP_GT_L == OP_EQ_L + 4 && OP_GE_L == OP_EQ_L + 5,
                "comparisons in the order =, <>, <, <=, >, >=");
            static_assert(OP_GE_D - OP_EQ_D == 5 && OP_JGE_L - OP_JEQ_L == 5 && OP_JGEI_L - OP_JEQI_L == 5
                    && OP_JFGE_D - OP_JFEQ_D == 5,
                "jumps in the order of the comparisons");
            // rel is the place of the comparison in the order =, <>, <, <=, >, >=, counted from 0,
            // so it can be added to the first opcode of any jump family. OP_LT_L gives 2, and
            // OP_JEQ_L + 2 is the jump for "less".
            int rel = last.op - (isLong ? OP_EQ_L : OP_EQ_D);
            if (isDouble) {
                // The jump overwrites the comparison in place: the left operand moves from b to a,
                // the target takes b, and the right operand stays in c. No instruction is added,
                // so the jump's pc is the old last one, here() - 1.
                code.back() = {uint16_t(OP_JFEQ_D + rel), uint16_t(last.b), target, last.c};
                return here() - 1;
            }
            // when false: = and <>, < and >=, <= and > trade places
            static const int negated[6] = {1, 0, 5, 4, 3, 2};
            // "If a < b" has to skip its block when the test fails: rel 2 becomes 5 and the jump
            // is taken on a >= b. This swap is exact for Longs, where one of the two always holds.
            if (!onTrue)
                rel = negated[rel];
            // The instruction before the comparison may be looked at only if this condition
            // emitted it. With start = 10, a LOADI at 10 and the comparison at 11, here() is 12
            // and 12 - 2 >= 10 holds; with the comparison alone at 10 it does not.
            if (here() - 2 >= start) {
                const Instr prev = code[code.size() - 2];
                // The LOADI can go only if it loads the right operand, as a Long, into a temporary
                // that is not the left operand too. "x < 5" fits. In "5 < x" the constant is the
                // left operand, so that one keeps its LOADI and gets the two-register jump below.
                if (prev.op == OP_LOADI && prev.c == T_LONG && prev.a == last.c && int(prev.a) != last.b
                    && prev.a >= fs->localTop) {
                    // the constant goes in the instruction, which takes the LOADI's place
                    code.pop_back();
                    // lines has an entry for each instruction and must shrink together with code,
                    // or every later pc would be matched with the wrong source line.
                    fs->proc->lines.pop_back();
                    code.back() = {uint16_t(OP_JEQI_L + rel), uint16_t(last.b), target, prev.b};
                    return here() - 1;
                }
            }
            code.back() = {uint16_t(OP_JEQ_L + rel), uint16_t(last.b), target, last.c};
            return here() - 1;
        }
    }
    // Any other condition, such as a Boolean variable or the result of a call, is already in a
    // register and is tested there.
    return emit(onTrue ? OP_JMPT : OP_JMPF, c.reg, target);
}

void Compiler::block(Block& b)
{
    for (auto& s : b)
        statement(*s);
}

// Compiles one statement and hands the longer forms to their own methods. Nested blocks come back
// here through block(), so m_line and nactive are overwritten by inner statements; a form that
// emits code after its block sets m_line again first.
void Compiler::statement(Stmt& s)
{
    m_line = s.line;
    // Frees the temporaries of the statement before. Registers below localTop stay reserved: they
    // belong to variables and to the hidden values of the loops, Select and With blocks around
    // this statement.
    fs->nactive = fs->localTop;
    if (s.kind != S_LABEL && s.kind != S_DIM && s.kind != S_CONST)
        fs->proc->stmtStarts.push_back(here());
    switch (s.kind) {
    case S_LABEL:
        if (fs->labels.count(s.label))
            throw CompileError {s.line, "Label defined twice: " + s.label};
        // A label emits nothing; it only names the pc of whatever follows. Jumps to it may have
        // been compiled already, which is why GoTo and its kin go through addFixup.
        fs->labels[s.label] = here();
        fs->labelBlocks[s.label] = fs->open;
        // A label that starts with a digit is a line number as well and is recorded with its pc.
        // Label "100" at pc 42 adds the pair (42, 100); a number above INT32_MAX is stored as
        // INT32_MAX.
        if (std::isdigit(static_cast<unsigned char>(s.label[0])))
            fs->proc->lineNumbers.emplace_back(
                here(), int(std::min<long long>(std::atoll(s.label.c_str()), INT32_MAX)));
        break;
    case S_ASSIGN:
        assign(s.target.get(), s.e1.get());
        break;
    case S_CALL:
        callStatement(s);
        break;
    case S_IF: {
        // Block k is guarded by condition k, and a block with no condition is the Else.
        // If/ElseIf/Else has two conditions and three blocks: a failed test jumps to the next test
        // or to the Else, and each block but the last ends with a jump to the common end.
        std::vector<int> toEnd;
        for (size_t k = 0; k < s.blocks.size(); ++k) {
            int skip = -1;
            if (k < s.conds.size()) {
                // An ElseIf can stand on a later line than the If, so its condition sets the line
                // itself. The temporaries left by the block before it are released too.
                m_line = s.conds[k]->line;
                fs->nactive = fs->localTop;
                const int start = here();
                ER c = expr(s.conds[k].get());
                skip = condJump(c, start, false);
            }
            block(s.blocks[k]);
            blockEnd();
            // The last block runs straight on into the end and needs no jump.
            if (k + 1 < s.blocks.size())
                toEnd.push_back(emit(OP_JMP, 0, 0));
            if (skip >= 0)
                patch(skip, here());
        }
        for (int pc : toEnd)
            patch(pc, here());
        break;
    }
    case S_SELECT:
        selectStat(s);
        break;
    case S_FOR:
        forStat(s);
        break;
    case S_FOREACH:
        forEachStat(s);
        break;
    case S_DO: {
        // Each open Do loop has its own list of Exit Do jumps. The innermost loop is at the back,
        // so an Exit Do inside nested loops leaves only the nearest one.
        fs->exitDo.emplace_back();
        int top = here();
        int skip = -1;
        // flag is false when the test stands at the top. While leaves the loop on a false
        // condition and Until on a true one, so onTrue is set for anything but While.
        if (s.e1 && !s.flag) {
            const int start = here();
            ER c = expr(s.e1.get());
            skip = condJump(c, start, s.sub != TK_WHILE);
        }
        block(s.blocks[0]);
        m_line = s.line;
        fs->nactive = fs->localTop;
        blockEnd();
        if (s.e1 && s.flag) {
            const int start = here();
            ER c = expr(s.e1.get());
            // With the test at the bottom the jump goes backwards, so its target is known and
            // nothing has to be patched. The sense is the reverse of the test at the top: While
            // repeats on true, Until on false.
            condJump(c, start, s.sub == TK_WHILE, top);
        } else {
            emit(OP_JMP, 0, top);
        }
        // A failed test at the top lands at the same pc as the Exit Do jumps, just after the jump
        // back.
        if (skip >= 0)
            patch(skip, here());
        for (int pc : fs->exitDo.back())
            patch(pc, here());
        fs->exitDo.pop_back();
        break;
    }
    case S_EXIT:
        if (s.sub == TK_FOR) {
            // For and For Each both push onto exitFor, so Exit For leaves whichever of the two is
            // nearest.
            if (fs->exitFor.empty())
                throw CompileError {s.line, "Exit For outside a For loop"};
            fs->exitFor.back().push_back(emit(OP_JMP, 0, 0));
        } else if (s.sub == TK_DO || s.sub == TK_WHILE) {
            if (fs->exitDo.empty())
                throw CompileError {s.line, "Exit Do outside a Do loop"};
            fs->exitDo.back().push_back(emit(OP_JMP, 0, 0));
        } else {
            // Exit Function must stand in a Function and Exit Sub in a Sub. Procedures whose key
            // begins with "__" are exempt from this check.
            if ((s.sub == TK_FUNCTION) != fs->proc->isFunction && fs->procKey.rfind("__", 0) != 0)
                throw CompileError {s.line,
                    std::string("Exit ") + tokenText[s.sub] + " in a " + (fs->proc->isFunction ? "Function" : "Sub")};
            // A procedure with a result register returns that register and a count of 1, so the
            // value assigned to its name so far is the result. Without one the count is 0.
            emit(OP_RET, fs->resultReg >= 0 ? fs->resultReg : 0, fs->resultReg >= 0 ? 1 : 0);
        }
        break;
    case S_GOTO:
        // The 0 is a placeholder: the label may stand further down and have no pc yet.
        addFixup(emit(OP_JMP, 0, 0), s.label, s.line, false);
        break;
    case S_GOSUB:
        addFixup(emit(OP_GOSUB, 0, 0), s.label, s.line, false);
        break;
    case S_RETURN:
        emit(OP_RETURN);
        break;
    case S_ONGOTO:
        onGotoStat(s);
        break;
    case S_WITH:
        withStat(s);
        break;
    case S_LSET:
        lsetStat(s);
        break;
    case S_ONERROR:
        if (s.onErrorMode == 0)
            addFixup(emit(OP_ONERR, 0, 0), s.label, s.line, true);
        else
            emit(OP_ONERR, s.onErrorMode, 0);
        break;
    case S_RESUME:
        if (s.resumeMode == 2)
            addFixup(emit(OP_RESUME, 2, 0), s.label, s.line, false);
        else
            emit(OP_RESUME, s.resumeMode, 0);
        break;
    case S_PRINT:
        printStat(s);
        break;
    case S_DIM:
    case S_REDIM:
        dimStat(s);
        break;
    case S_CONST:
        // A local Const emits no code. Its value is worked out now and kept in the table of
        // locals, where assign() finds the kind Const and refuses to write to it. Names are
        // compared in lower case, so X and x clash.
        for (auto& d : s.decls) {
            std::string key = lowerCase(d.name);
            if (fs->locals.count(key))
                throw CompileError {d.line, "'" + d.name + "' is already defined in this procedure"};
            Value v = declaredConst(d);
            Local l;
            l.kind = Local::Const;
            l.info.type = staticTypeOf(v);
            l.value = v;
            fs->locals[key] = l;
        }
        break;
    case S_OPEN:
    case S_CLOSE:
    case S_LINEINPUT:
    case S_INPUT:
    case S_WRITE:
    case S_GET:
    case S_PUT:
    case S_SEEK:
        fileStat(s);
        break;
    case S_END:
    case S_STOP:
        emit(OP_END);
        break;
    case S_ERASE:
        for (auto& e : s.list) {
            ER a = arrayReg(e.get());
            emit(OP_ERASE, a.reg);
        }
        break;
    case S_ERROR: {
        ER v = expr(s.e1.get());
        // The -1 says that there is no description to go with the error number.
        emit(OP_RAISE, conv(v, T_LONG), -1);
        break;
    }
    }
}

// selectstat: the tested value in a hidden register, each Case item a
// comparison that jumps into its block.
void Compiler::selectStat(Stmt& s)
{
    int saveTop = fs->localTop;
    // The tested value is evaluated once and kept in t, so a call in "Select Case f()" runs a
    // single time however many Case items are tried.
    int t = hold();
    ER tv {t, T_VARIANT};
    {
        fs->nactive = t + 1;
        ER v = expr(s.e1.get());
        if (v.reg != t)
            emit(OP_MOVE, t, v.reg);
        // The static type goes along with the register, so binary() sees the type of the tested
        // expression and not just a Variant.
        tv.t = v.t;
        tv.rec = v.rec;
        fs->nactive = t + 1;
    }
    // localTop now covers t. Statements in the blocks reset nactive to localTop, and without this
    // step their first temporary would overwrite the tested value.
    fs->localTop = fs->nactive;
    std::vector<int> toEnd;
    for (size_t k = 0; k < s.blocks.size(); ++k) {
        std::vector<int> toBlock;
        int toNext = -1;
        // A Case with no items is Case Else: no tests are emitted, and control falls straight into
        // its block.
        if (!s.cases[k].empty()) {
            for (auto& it : s.cases[k]) {
                fs->nactive = fs->localTop;
                m_line = it.a->line;
                int r = alloc();
                // "Case 3 To 7" is two tests. For 1 the lower one fails, and the upper bound is
                // skipped without being evaluated. For 9 the lower one holds and the upper fails,
                // so control goes on to the next item. For 5 both hold and the JMPT enters the
                // block.
                if (it.rel == TK_TO) {
                    ER lo = expr(it.a.get());
                    ER c1 = binary(TK_GE, tv, lo, r, it.a->line);
                    int skip = emit(OP_JMPF, c1.reg, 0);
                    ER hi = expr(it.b.get());
                    // r can be used again here because the JMPF above has already consumed the
                    // first result.
                    ER c2 = binary(TK_LE, tv, hi, r, it.a->line);
                    toBlock.push_back(emit(OP_JMPT, c2.reg, 0));
                    patch(skip, here());
                } else {
                    ER v = expr(it.a.get());
                    ER c = binary(it.rel, tv, v, r, it.a->line);
                    toBlock.push_back(emit(OP_JMPT, c.reg, 0));
                }
            }
            // Reached when no item matched: one jump past the block to the tests of the next Case.
            toNext = emit(OP_JMP, 0, 0);
        }
        for (int pc : toBlock)
            patch(pc, here());
        block(s.blocks[k]);
        blockEnd();
        toEnd.push_back(emit(OP_JMP, 0, 0));
        if (toNext >= 0)
            patch(toNext, here());
    }
    for (int pc : toEnd)
        patch(pc, here());
    // The hidden register is given back, but the top never drops below implicitTop, so registers
    // reserved up to there during the blocks stay reserved.
    fs->localTop = std::max(saveTop, fs->implicitTop);
}

// withstat: the object is evaluated once, into a register the block keeps;
// ".name" inside reads and writes the fields of that very record.  With Err
// needs no register: ".Number" and ".Raise" are Err's.
void Compiler::withStat(Stmt& s)
{
    WithObj w;
    int saveTop = fs->localTop;
    if (isErrObject(s.e1.get())) {
        w.isErr = true;
    } else {
        w.reg = hold();
        // The object is compiled before w is pushed, so a leading ".name" in "With .Inner" still
        // refers to the With around this one.
        ER obj = compile(s.e1.get(), w.reg);
        if (obj.t != T_RECORD || !obj.rec || obj.arr)
            throw CompileError {s.line, "With needs a variable of a user Type (or Err)"};
        // w.reg is only a wish: compile() may return the value in another register, such as the
        // variable's own, and then it is moved.
        if (obj.reg != w.reg)
            emit(OP_MOVE, w.reg, obj.reg);
        w.rec = obj.rec;
        // Keeps the object's register out of reach of the temporaries in the block.
        fs->localTop = std::max(fs->localTop, w.reg + 1);
    }
    withs.push_back(w);
    closedBlock(s.blocks[0], "a With block");
    withs.pop_back();
    m_line = s.line;
    // Skipped for Err, which took no register.
    if (w.reg >= 0)
        emit(OP_LOADEMPTY, w.reg); // the record is no longer held
    fs->localTop = std::max(saveTop, fs->implicitTop);
}

// lsetstat: LSet s = x gives s its old length, x padded with spaces on the
// right or cut; RSet pads on the left.  LSet of a record copies a record of
// the same Type.
void Compiler::lsetStat(Stmt& s)
{
    VarInfo vi;
    if (!lvalueInfo(s.target.get(), vi) || vi.isArray)
        throw CompileError {s.line, std::string(s.flag ? "RSet" : "LSet") + " needs a String variable"};
    // The record form exists for LSet only. Both sides must be plain records with the same type
    // definition, and the copying is then that of an ordinary assignment. RSet of a record goes on
    // to the type check below and is refused.
    if (vi.type == T_RECORD && !s.flag) {
        VarInfo si;
        if (!lvalueInfo(s.e1.get(), si) || si.isArray || si.type != T_RECORD || si.rec != vi.rec)
            throw CompileError {s.line, "LSet copies a record only from a record of the same Type"};
        assign(s.target.get(), s.e1.get());
        return;
    }
    if (vi.type != T_STRING && vi.type != T_VARIANT)
        throw CompileError {s.line, std::string(s.flag ? "RSet" : "LSet") + " needs a String variable"};
    // The library function takes its arguments in consecutive registers: the reference to the
    // target, the text, and a Boolean that is True for RSet. All three are reserved first, so
    // temporaries of the text expression land above them.
    int base = fs->nactive;
    for (int k = 0; k < 3; ++k)
        alloc();
    makeRef(s.target.get(), base, nullptr);
    VarInfo sw;
    sw.type = T_STRING;
    exprConv(s.e1.get(), base + 1, sw);
    emit(OP_LOADI, base + 2, s.flag ? 1 : 0, T_BOOL);
    m_line = s.line;
    int nat = nativeOf("lset=");
    if (nat < 0)
        throw CompileError {s.line, "internal: missing lset="};
    emit(OP_CALLN, base, nat, 3);
}

// ongotostat: On n GoTo a, b, c jumps to the n-th label; n = 0 or past the
// list goes on with the next statement; n < 0 or > 255 is error 5.  On n
// GoSub returns to the next statement.
void Compiler::onGotoStat(Stmt& s)
{
    int n = alloc();
    VarInfo lw;
    lw.type = T_LONG;
    exprConv(s.e1.get(), n, lw);
    int t = alloc(), k = alloc();
    // Both range checks share one RAISE. A negative n jumps to it and an n up to 255 jumps over
    // it. For n = 256 the first test is false and the second true, so neither jump is taken and
    // control falls into the RAISE.
    emit(OP_LOADI, k, 0, T_LONG);
    emit(OP_LT_L, t, n, k);
    int bad = emit(OP_JMPT, t, 0);
    emit(OP_LOADI, k, 255, T_LONG);
    emit(OP_GT_L, t, n, k);
    int good = emit(OP_JMPF, t, 0);
    patch(bad, here());
    emit(OP_LOADI, k, ERR_ILLEGAL_CALL, T_LONG);
    emit(OP_RAISE, k, -1);
    patch(good, here());
    std::vector<int> toEnd;
    for (size_t j = 0; j < s.labels.size(); ++j) {
        // The labels are tried in order, numbered from 1. With three labels and n = 2 the test
        // against 1 fails and the one against 2 jumps; 0 and 4 match nothing and run out of the
        // list.
        emit(OP_LOADI, k, int32_t(j + 1), T_LONG);
        emit(OP_EQ_L, t, n, k);
        if (!s.flag) {
            addFixup(emit(OP_JMPT, t, 0), s.labels[j], s.line, false);
            continue;
        }
        // The GoSub form steps over the call when the number differs. The JMP behind the GOSUB is
        // where the subroutine returns to, and it leads past the remaining tests.
        int skip = emit(OP_JMPF, t, 0);
        addFixup(emit(OP_GOSUB, 0, 0), s.labels[j], s.line, false);
        toEnd.push_back(emit(OP_JMP, 0, 0));
        patch(skip, here());
    }
    for (int pc : toEnd)
        patch(pc, here());
}

// forstat: a local Integer, Long or Double counter is its own loop
// register (one FORLOOP per round); any other counter runs on a hidden
// Double and is assigned each round.
void Compiler::forStat(Stmt& s)
{
    int saveTop = fs->localTop;
    std::string key = lowerCase(s.target->name);
    const Local* l = findLocal(key);
    // An undeclared counter becomes an implicit local here. A name found by lookup() leaves l
    // null, and the loop then runs on the hidden counter.
    if (!l) {
        const Symbol* sym = lookup(key);
        if (!sym)
            l = implicitLocal(s.target.get());
    }
    // Only a plain register variable of one of these four types can be the loop register itself.
    // Globals, reference parameters and Variants are among those that take the hidden Double.
    bool direct = l && l->kind == Local::Reg && !l->info.isArray
        && (l->info.type == T_INT || l->info.type == T_LONG || l->info.type == T_BYTE || l->info.type == T_DOUBLE);
    bool isLong = direct && l->info.type != T_DOUBLE;
    // Limit and step are Long even for an Integer or Byte counter, so the limit may lie outside
    // the counter's own range: 40000 is held as it is for an Integer.
    VType ct = direct ? (isLong ? T_LONG : T_DOUBLE) : T_DOUBLE;
    int var;
    // The step must sit right behind the limit, because the loop instructions are given only the
    // register of the limit.
    int lim = hold(2);
    int step = lim + 1;
    VarInfo want;
    want.type = ct;
    if (direct) {
        var = l->index;
        VarInfo vt = l->info;
        // The start value goes into the variable's register, which lies below the held pair.
        // Putting nactive back keeps limit and step reserved whatever exprConv leaves there.
        int save = fs->nactive;
        exprConv(s.e1.get(), var, vt);
        fs->nactive = save;
    } else {
        var = hold();
        exprConv(s.e1.get(), var, want);
    }
    exprConv(s.e2.get(), lim, want);
    // Without a Step clause the step is 1 in the type of the loop: an immediate Long, or a Double
    // from the constant table.
    if (s.e3)
        exprConv(s.e3.get(), step, want);
    else if (ct == T_LONG)
        emit(OP_LOADI, step, 1, T_LONG);
    else
        emit(OP_LOADK, step, konst([] {
            Value v;
            v.setDouble(1);
            return v;
        }()));
    // From here on the body's statements cannot reuse the loop's hidden registers.
    fs->localTop = fs->nactive;
    // Leads past the whole loop when there is no round to run; its target is patched once the end
    // is known.
    int prep = emit(isLong ? OP_FORPREP_L : OP_FORPREP_D, var, 0, lim);
    int bodyStart = here();
    if (!direct) {
        // counter = hidden value
        Expr src;
        // The assignment to the real counter is built as ordinary syntax, so assign() does the
        // conversion and the storing for every kind of target. The made-up name starts with a
        // control character to keep it apart from names in a macro, and hiddenReg and hiddenType
        // say what it stands for until they are reset. It lies after bodyStart, so each round
        // passes through it.
        src.kind = E_NAME;
        src.line = s.line;
        src.name = "\x01hidden";
        hiddenReg = var;
        hiddenType = T_DOUBLE;
        assign(s.target.get(), &src);
        hiddenReg = -1;
        fs->nactive = fs->localTop;
    }
    fs->exitFor.emplace_back();
    closedBlock(s.blocks[0], "a For loop");
    m_line = s.line;
    blockEnd();
    OpCode loop = !isLong ? OP_FORLOOP_D : l->info.type != T_LONG ? OP_FORLOOP_I : s.e3 ? OP_FORLOOP_L : OP_FORINC_L;
    // The jump back is a distance from the loop instruction itself: with the body at 20 and the
    // loop instruction at 30 it is -10.
    emit(loop, var, bodyStart - here(), lim);
    patch(prep, here());
    for (int pc : fs->exitFor.back())
        patch(pc, here());
    fs->exitFor.pop_back();
    fs->localTop = std::max(saveTop, fs->implicitTop);
}

// foreachstat: the array, a position and the element in hidden registers.
void Compiler::forEachStat(Stmt& s)
{
    int saveTop = fs->localTop;
    // h holds the array, h + 1 the position and h + 2 the current element; the three must stay
    // adjacent, as the instructions name little more than h.
    int h = hold(3);
    exprTo(s.e1.get(), h);
    fs->localTop = fs->nactive;
    int prep = emit(OP_FEPREP, h, 0);
    int top = here();
    int next = emit(OP_FENEXT, h, 0, h + 2);
    // The same made-up name as in forStat, here for the element. It is typed as a Variant, so
    // assign() converts it to whatever type the loop variable has.
    Expr src;
    src.kind = E_NAME;
    src.line = s.line;
    src.name = "\x01hidden";
    hiddenReg = h + 2;
    hiddenType = T_VARIANT;
    assign(s.target.get(), &src);
    hiddenReg = -1;
    // The list is shared with For loops, so that Exit For works here as well.
    fs->exitFor.emplace_back();
    closedBlock(s.blocks[0], "a For Each loop");
    m_line = s.line;
    blockEnd();
    // Goes back to FENEXT, which fetches the next element or leaves the loop.
    emit(OP_JMP, 0, top);
    // There are two ways out besides Exit For, one from FEPREP and one from FENEXT, and both end
    // here.
    patch(prep, here());
    patch(next, here());
    for (int pc : fs->exitFor.back())
        patch(pc, here());
    fs->exitFor.pop_back();
    fs->localTop = std::max(saveTop, fs->implicitTop);
}

// Tab(n), Tab and Spc(n) in a Print list, unless the macro has its own
// procedure of that name: the kind of OP_PRINT they make, else 0.
int Compiler::positionItem(Expr* e) const
{
    if (e->kind != E_NAME || e->args.size() > 1)
        return 0;
    std::string key = lowerCase(e->name);
    if (key != "tab" && key != "spc")
        return 0;
    // A local or a symbol named tab or spc takes precedence, and the item is then printed as an
    // ordinary value.
    if (findLocal(key) || lookup(key))
        return 0;
    // Spc needs its count. Tab may stand alone, and printStat then turns it into a move to the
    // next zone without using the 6.
    if (key == "spc")
        return e->args.size() == 1 && e->args[0]->kind != E_MISSING ? 7 : 0;
    return e->args.empty() || e->args[0]->kind != E_MISSING ? 6 : 0;
}

void Compiler::printStat(Stmt& s)
{
    int file = -1;
    if (s.e1) {
        ER f = expr(s.e1.get());
        file = conv(f, T_LONG);
        // The file number gets a register of its own below base. nactive returns to base for each
        // item, so the number survives the whole list while item temporaries are reused.
        int keep = alloc();
        emit(OP_MOVE, keep, file);
        file = keep;
    }
    int base = fs->nactive;
    bool isWrite = s.kind == S_WRITE;
    for (size_t k = 0; k < s.list.size(); ++k) {
        fs->nactive = base;
        Expr* item = s.list[k].get();
        // Write has no print positions, so there Tab and Spc are compiled like any other
        // expression.
        if (int pos = isWrite ? 0 : positionItem(item)) {
            // Tab(n) and Spc(n) move the print position; Tab alone, to the next zone
            if (item->args.empty()) {
                emit(OP_PRINT, 0, file, 2);
            } else {
                VarInfo lw;
                lw.type = T_LONG;
                int n = alloc();
                exprConv(item->args[0].get(), n, lw);
                emit(OP_PRINT, n, file, pos);
            }
        } else if (item->kind != E_MISSING) {
            ER v = expr(item);
            // The last operand of OP_PRINT is the kind of output: 0 a value, 2 the next zone, 3
            // the end of the line, 6 Tab(n), 7 Spc(n). Write uses 4 for its values and 5 for its
            // separator.
            emit(OP_PRINT, v.reg, file, isWrite ? 4 : 0);
        }
        // seps[k] is what follows item k. A comma emits something of its own; a semicolon emits
        // nothing, so the next item follows directly.
        Tok sep = k < s.seps.size() ? s.seps[k] : TK_EOF_;
        if (sep == TK_COMMA)
            emit(OP_PRINT, 0, file, isWrite ? 5 : 2);
    }
    // A separator at the end of the list keeps the line open: "Print a;" emits no newline. "Print"
    // with nothing after it has no separators and gives an empty line.
    bool newline = s.seps.empty() || s.seps.back() == TK_EOF_;
    if (newline)
        emit(OP_PRINT, 0, file, 3);
}

// dimstat: arrays with bounds are made where the Dim or ReDim stands.
void Compiler::dimStat(Stmt& s)
{
    for (auto& d : s.decls) {
        fs->nactive = fs->localTop;
        // A Dim of a scalar, or of an array without bounds, has nothing to do at run time.
        if (s.kind == S_DIM && (!d.isArray || d.bounds.empty()))
            continue;
        std::string key = lowerCase(d.name);
        const Local* l = findLocal(key);
        const Symbol* g = l ? nullptr : lookup(key);
        // ReDim may introduce a name that was never declared; it becomes an implicit local.
        if (s.kind == S_REDIM && !l && !g) {
            Expr n;
            n.kind = E_NAME;
            n.line = d.line;
            n.name = d.name;
            n.suffix = d.suffix;
            l = implicitLocal(&n);
        }
        if (!l && (!g || g->kind != Symbol::Global))
            throw CompileError {d.line, "'" + d.name + "' is not a variable"};
        VarInfo info = l ? l->info : g->info;
        // The type of an existing array stays as declared, and naming another is an error unless
        // its elements are Variants. A variable not declared as an array takes the type given in
        // the ReDim.
        if (s.kind == S_REDIM && d.type.given) {
            VarInfo want = resolveType(d.type, d.line, true);
            if (info.isArray && want.type != info.type && info.type != T_VARIANT)
                throw CompileError {d.line, "ReDim cannot change the element type of '" + d.name + "'"};
            if (!info.isArray)
                info = want;
        }
        // Bounds lie in consecutive registers, lower before upper for each dimension. With Option
        // Base 0, "a(1 To 5, 3)" fills them with 1, 5, 0, 3. They are reserved before any bound is
        // compiled, so its temporaries cannot split the row.
        int first = fs->nactive;
        for (size_t k = 0; k < 2 * d.bounds.size(); ++k)
            alloc();
        VarInfo lw;
        lw.type = T_LONG;
        for (size_t k = 0; k < d.bounds.size(); ++k) {
            if (d.bounds[k].lo)
                exprConv(d.bounds[k].lo.get(), first + int(2 * k), lw);
            else
                emit(OP_LOADI, first + int(2 * k), ast.optionBase, T_LONG);
            exprConv(d.bounds[k].hi.get(), first + int(2 * k + 1), lw);
        }
        VType et = info.isArray ? info.type : T_VARIANT;
        if (s.kind == S_DIM) {
            fs->proc->shapes.push_back(ArrayShape {et, info.fixLen, info.rec, int(d.bounds.size()), true});
            emit(OP_NEWARR, l->index, int(fs->proc->shapes.size()) - 1, first);
            continue;
        }
        // ReDim on the array object the variable holds
        fs->proc->shapes.push_back(ArrayShape {et, info.fixLen, info.rec, int(d.bounds.size()), false});
        int shape = int(fs->proc->shapes.size()) - 1;
        // One operand carries two things: Preserve in bit 0 and the shape's index above it. Shape
        // 3 gives 7 with Preserve and 6 without.
        int preserve = s.flag ? 1 : 0;
        if (l && l->kind == Local::Reg) {
            emit(OP_REDIM, l->index, preserve | (shape << 1), idxList(first, int(d.bounds.size())));
        } else if (l && l->kind == Local::RefParam) {
            // A reference parameter holds only a reference, so the array is fetched through it,
            // resized in a temporary and stored back for the caller's variable to see.
            int t = alloc();
            emit(OP_GETREF, t, l->index);
            emit(OP_REDIM, t, preserve | (shape << 1), idxList(first, int(d.bounds.size())));
            emit(OP_SETREF, t, l->index);
        } else {
            // Locals of the remaining kinds are reached by their index through GETG and SETG, just
            // like globals.
            int gi = l ? l->index : g->index;
            int t = alloc();
            emit(OP_GETG, t, gi);
            emit(OP_REDIM, t, preserve | (shape << 1), idxList(first, int(d.bounds.size())));
            emit(OP_SETG, t, gi);
        }
    }
}

// File statements call library functions; targets of input go by reference.
void Compiler::fileStat(Stmt& s)
{
    // Calls a library function by name with n arguments in the registers from base on. The names
    // with "#" are internal, so one that cannot be found is reported as an internal error.
    auto callNative = [&](const char* name, int base, int n) {
        int nat = nativeOf(name);
        if (nat < 0)
            throw CompileError {s.line, std::string("internal: missing ") + name};
        emit(OP_CALLN, base, nat, n);
    };
    VarInfo lw;
    lw.type = T_LONG;
    VarInfo sw;
    sw.type = T_STRING;
    switch (s.kind) {
    case S_OPEN: {
        int base = fs->nactive;
        for (int k = 0; k < 4; ++k)
            alloc();
        exprConv(s.e1.get(), base, sw);
        // Input, Output and Append are known by their keyword; the other two modes are told apart
        // by flag.
        int mode = s.sub == TK_INPUT ? 1 : s.sub == TK_OUTPUT ? 2 : s.sub == TK_APPEND ? 8 : s.flag ? 4 : 32;
        emit(OP_LOADI, base + 1, mode, T_LONG);
        exprConv(s.e2.get(), base + 2, lw);
        if (s.e3)
            exprConv(s.e3.get(), base + 3, lw);
        else
            emit(OP_LOADI, base + 3, 0, T_LONG);
        callNative("open#", base, 4);
        break;
    }
    case S_CLOSE: {
        int base = fs->nactive;
        for (size_t k = 0; k < s.list.size(); ++k)
            alloc();
        for (size_t k = 0; k < s.list.size(); ++k)
            exprConv(s.list[k].get(), base + int(k), lw);
        // Close without numbers passes a count of 0. One register is reserved all the same, so
        // that base names one that belongs to this call.
        if (s.list.empty())
            alloc();
        callNative("close#", base, int(s.list.size()));
        break;
    }
    case S_LINEINPUT:
    case S_INPUT: {
        std::vector<Expr*> targets;
        if (s.kind == S_LINEINPUT)
            targets.push_back(s.target.get());
        for (auto& e : s.list)
            targets.push_back(e.get());
        // There is one library call per variable: "Input #1, a, b" makes two, each with the file
        // number evaluated afresh and the temporaries released in between.
        for (Expr* t : targets) {
            fs->nactive = fs->localTop;
            int base = alloc();
            alloc();
            exprConv(s.e1.get(), base, lw);
            if (!makeRef(t, base + 1, nullptr))
                throw CompileError {s.line, "Expected a variable to read into"};
            callNative(s.kind == S_LINEINPUT ? "lineinput#" : "input#", base, 2);
        }
        break;
    }
    case S_GET:
    case S_PUT: {
        // the variable goes by reference, so that its declared type and
        // length decide the bytes; Put also takes any value
        int base = fs->nactive;
        for (int k = 0; k < 3; ++k)
            alloc();
        exprConv(s.e1.get(), base, lw);
        if (s.e2)
            exprConv(s.e2.get(), base + 1, lw);
        else
            emit(OP_LOADI, base + 1, 0, T_ERRVAL);
        VarInfo ti;
        // makeRef runs only when the target is a variable. Anything else is an error for Get,
        // while Put evaluates it into the same register.
        bool isVar = lvalueInfo(s.target.get(), ti) && makeRef(s.target.get(), base + 2, nullptr);
        if (!isVar) {
            if (s.kind == S_GET)
                throw CompileError {s.line, "Expected a variable to read into"};
            exprTo(s.target.get(), base + 2);
        }
        callNative(s.kind == S_GET ? "get#" : "put#", base, 3);
        break;
    }
    case S_SEEK: {
        int base = fs->nactive;
        alloc();
        alloc();
        exprConv(s.e1.get(), base, lw);
        exprConv(s.e2.get(), base + 1, lw);
        callNative("seek#", base, 2);
        break;
    }
    case S_WRITE: {
        // Write # borrows printStat through a temporary statement. The items are moved into it
        // with commas between them and an end mark after the last, so "Write #1, a, b" has the
        // separators comma, end and closes its line.
        Stmt p;
        p.kind = S_WRITE;
        p.line = s.line;
        p.e1 = std::move(s.e1);
        for (auto& e : s.list) {
            p.list.push_back(std::move(e));
            p.seps.push_back(TK_COMMA);
        }
        if (!p.seps.empty())
            p.seps.back() = TK_EOF_;
        printStat(p);
        // The expressions go back to s, which leaves the statement tree as it was.
        s.e1 = std::move(p.e1);
        for (size_t k = 0; k < s.list.size(); ++k)
            s.list[k] = std::move(p.list[k]);
        break;
    }
    default:
        break;
    }
}

void Compiler::callStatement(Stmt& s)
{
    Expr* t = s.target.get();
    if (t->kind == E_MEMBER) {
        if (isErrObject(t->a.get())) {
            std::string m = lowerCase(t->name);
            if (m == "clear") {
                emit(OP_ERRCLEAR);
                return;
            }
            if (m == "raise") {
                // Puts named arguments into their positions, so that below index 0 is the number,
                // 1 the source and 2 the description, whatever order the macro used.
                placeNamedArgs(s.list, {"number", "[source]", "[description]", "[helpfile]", "[helpcontext]"}, s.line,
                    "Err.Raise");
                if (s.list.empty() || s.list[0]->kind == E_MISSING)
                    throw CompileError {s.line, "Err.Raise needs an error number"};
                int num = alloc();
                VarInfo lw;
                lw.type = T_LONG;
                exprConv(s.list[0].get(), num, lw);
                VarInfo sw;
                sw.type = T_STRING;
                int desc = -1;
                if (s.list.size() >= 3 && s.list[2]->kind != E_MISSING) {
                    desc = alloc();
                    exprConv(s.list[2].get(), desc, sw);
                }
                int source = -1;
                if (s.list.size() >= 2 && s.list[1]->kind != E_MISSING) {
                    source = alloc();
                    exprConv(s.list[1].get(), source, sw);
                }
                // The operands are coded differently: the description is its register or -1, while
                // the source is its register plus one or -1. A source in register 9 is passed as
                // 10.
                emit(OP_RAISE, num, desc, source >= 0 ? source + 1 : -1);
                return;
            }
        }
        throw CompileError {s.line, "Unknown method '" + t->name + "'"};
    }
    if (t->kind != E_NAME)
        throw CompileError {s.line, "Expected a Sub name"};
    std::string key = lowerCase(t->name);
    if (const Local* l = findLocal(key)) {
        (void)l;
        throw CompileError {s.line, "'" + t->name + "' is a variable, not a Sub"};
    }
    const Symbol* sym = lookup(key);
    // A procedure of the macro hides a library function of the same name; the library is searched
    // only when lookup() finds nothing.
    int nat = sym ? -1 : nativeOf(key);
    callSymbol(key, sym, nat, s.list, s.line, false, t->name);
}

// Mid(s, start[, length]) = text: replaces characters of the variable s
// in place; s keeps its length.
void Compiler::midStatement(Expr* target, Expr* value)
{
    auto& args = target->args;
    if (args.size() < 2 || args.size() > 3 || args[0]->kind == E_MISSING || args[1]->kind == E_MISSING)
        throw CompileError {target->line, "Expected Mid(variable, start[, length]) = text"};
    // Four consecutive arguments: the reference to s, the start, the length and the new text.
    int base = fs->nactive;
    for (int k = 0; k < 4; ++k)
        alloc();
    VarInfo vi;
    // makeRef comes last in the test, so it is tried only on a target that has already passed as a
    // single String or Variant.
    if (!lvalueInfo(args[0].get(), vi) || vi.isArray || (vi.type != T_STRING && vi.type != T_VARIANT)
        || !makeRef(args[0].get(), base, nullptr))
        throw CompileError {target->line, "Mid needs a String variable to change"};
    VarInfo lw;
    lw.type = T_LONG;
    VarInfo sw;
    sw.type = T_STRING;
    exprConv(args[1].get(), base + 1, lw);
    if (args.size() == 3 && args[2]->kind != E_MISSING)
        exprConv(args[2].get(), base + 2, lw);
    else
        emit(OP_LOADI, base + 2, 0, T_ERRVAL);
    exprConv(value, base + 3, sw);
    m_line = target->line;
    int nat = nativeOf("mid=");
    if (nat < 0)
        throw CompileError {target->line, "internal: missing mid="};
    emit(OP_CALLN, base, nat, 4);
    fs->nactive = base + 1;
}

// Compiles target = value for three forms of target: a plain name, a name with an index, and a
// field of a record. Arrays and records are copied on the way, so that two variables do not end up
// sharing one object. forStat, forEachStat and lsetStat come through here too.
void Compiler::assign(Expr* target, Expr* value)
{
    if (target->kind == E_NAME && !target->hasArgs) {
        std::string key = lowerCase(target->name);
        const Local* l = findLocal(key);
        Local result;
        // Inside a Function its own name stands for the result register, unless a local has that
        // name. This is settled before lookup(), whose symbol for the procedure would be refused
        // as a target.
        if (!l && key == fs->procKey && fs->resultReg >= 0) {
            result.kind = Local::Reg;
            result.index = fs->resultReg;
            result.info = fs->proc->ret;
            l = &result;
        }
        const Symbol* g = l ? nullptr : lookup(key);
        if (!l && !g) {
            // A library function's name is refused here; otherwise the assignment would quietly
            // create a variable of that name.
            if (nativeOf(key) >= 0)
                throw CompileError {target->line, "Cannot assign to the function '" + target->name + "'"};
            l = implicitLocal(target);
        }
        if (l && l->kind == Local::Const)
            throw CompileError {target->line, "Cannot assign to the constant '" + target->name + "'"};
        if (g && g->kind != Symbol::Global)
            throw CompileError {target->line, "Cannot assign to '" + target->name + "'"};
        VarInfo info = l ? l->info : g->info;
        bool deep = info.isArray || info.type == T_RECORD;
        if (l && l->kind == Local::Reg) {
            // s = s & x appends in place
            if (info.type == T_STRING && !info.fixLen && !info.isArray && value->kind == E_BINARY
                && (value->op == TK_AMP || value->op == TK_PLUS) && value->a->kind == E_NAME && !value->a->hasArgs
                && !value->a->paren && lowerCase(value->a->name) == key) {
                ER r = compile(value->b.get(), -1);
                // "s = s & 5" can append, since & always joins text. "s = s + 5" cannot, as + with
                // a number may mean addition, so it goes through binary() into a temporary and is
                // converted back to String.
                if (r.t == T_STRING || (value->op == TK_AMP && isNum(r.t))) {
                    emit(OP_APPEND, l->index, conv(r, T_STRING));
                    return;
                }
                int o = alloc();
                ER me {l->index, T_STRING};
                binary(value->op, me, r, o, value->line);
                emit(OP_CVT, l->index, o, T_STRING);
                return;
            }
            if (deep) {
                ER r = compile(value, -1);
                emit(OP_COPY, l->index, r.reg, 1);
                return;
            }
            storeInto(value, l->index, info);
            return;
        }
        // Globals and reference parameters cannot be computed in place: the value is finished in a
        // temporary, converted to the declared type, and then stored in one step.
        int t = alloc();
        if (info.type == T_VARIANT && !deep && !(l && l->kind == Local::RefParam))
            unsharedTo(value, t);
        else
            exprConv(value, t, info);
        // The temporary is replaced by a copy of its own before it is stored, so the target does
        // not share the source's array or record.
        if (deep)
            emit(OP_COPY, t, t);
        if (l && l->kind == Local::RefParam)
            emit(OP_SETREF, t, l->index);
        else
            emit(OP_SETG, t, l ? l->index : g->index);
        return;
    }
    if (target->kind == E_NAME) {
        std::string key = lowerCase(target->name);
        if (target->args.empty())
            throw CompileError {target->line, "Expected an index"};
        const Local* l = findLocal(key);
        const Symbol* g = l ? nullptr : lookup(key);
        // Mid(...) = text is the replacing statement only when no variable is called mid and the
        // procedure being compiled is not itself named mid.
        if (!l && !(g && g->kind == Symbol::Global) && key == "mid" && key != fs->procKey) {
            midStatement(target, value);
            return;
        }
        if (!l && !(g && g->kind == Symbol::Global)) {
            if (key == fs->procKey)
                throw CompileError {target->line, "Cannot assign to a call of '" + target->name + "'"};
            throw CompileError {target->line, "'" + target->name + "' is not an array"};
        }
        ER arr = arrayReg(target);
        int first = indices(target->args);
        ER v = compile(value, -1);
        int vr = v.reg;
        // If the element type is Variant or not known here, unshared() decides what has to be
        // copied. In a typed array only records and arrays need the COPY.
        if (arr.t == T_VARIANT || arr.t == T_EMPTY) {
            vr = unshared(v, value);
        } else if (v.t == T_RECORD || v.arr) {
            vr = alloc();
            emit(OP_COPY, vr, v.reg);
        }
        emit(OP_ARRSET, vr, arr.reg, idxList(first, int(target->args.size())));
        return;
    }
    if (target->kind == E_MEMBER) {
        if (isErrObject(target->a.get()))
            throw CompileError {target->line, "Use Err.Raise to set an error"};
        ER b = compile(target->a.get(), -1);
        const TypeDef* td = recordOf(b, target->line);
        // The field is resolved to its number while compiling, without regard to case, so no name
        // is looked up at run time.
        int fi = td->find(lowerCase(target->name));
        if (fi < 0)
            throw CompileError {target->line, "Type " + td->name + " has no field '" + target->name + "'"};
        if (target->hasArgs) {
            int arr = alloc();
            // For "r.items(3) = x" the field's array is fetched and the element stored into it. No
            // FIELDSET follows, so this relies on FIELDGET giving the very array the record holds.
            emit(OP_FIELDGET, arr, b.reg, fi);
            int first = indices(target->args);
            ER v = compile(value, -1);
            const FieldDef& f = td->fields[size_t(fi)];
            emit(OP_ARRSET, f.type == T_VARIANT ? unshared(v, value) : v.reg, arr,
                idxList(first, int(target->args.size())));
            return;
        }
        ER v = compile(value, -1);
        int vr = v.reg;
        // count is tested so that only a single Variant field takes this path; a field that is
        // itself an array gets a COPY of the whole value.
        if (td->fields[size_t(fi)].type == T_VARIANT && !td->fields[size_t(fi)].count) {
            vr = unshared(v, value);
        } else if (v.t == T_RECORD || v.arr) {
            vr = alloc();
            emit(OP_COPY, vr, v.reg);
        }
        emit(OP_FIELDSET, vr, b.reg, fi);
        return;
    }
    throw CompileError {target->line, "Cannot assign to this expression"};
}

} // namespace vtbeng::codegen
