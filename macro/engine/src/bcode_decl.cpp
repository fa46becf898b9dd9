// Code generator: module-level declarations (Types, Declare, variables,
// constants, procedure signatures), then each procedure's frame and locals.
#include "bcompiler.h"

#include <algorithm>

namespace vtbeng::codegen {

// Module-level declarations in the order of the text; Types first, so a
// procedure's signature may name a Type declared below it.
void Compiler::compileDeclarations()
{
    // A first pass over the Types alone. The name is defined only after the fields are resolved
    // and laid out, so no lookup can reach a half-filled TypeDef.
    for (auto& item : ast.items) {
        if (item.kind != ModuleItem::Type)
            continue;
        TypeDecl& td = ast.types[item.index];
        auto t = std::make_unique<TypeDef>();
        t->name = td.name;
        for (auto& f : td.fields) {
            FieldDef fd;
            fd.name = f.name;
            fd.key = lowerCase(f.name);
            VarInfo vi = resolveType(f.type, f.line, f.isArray);
            fd.type = vi.type;
            fd.fixLen = vi.fixLen;
            fd.rec = vi.rec;
            if (f.isArray) {
                if (f.bounds.size() != 1)
                    throw CompileError {f.line, "A field array has one dimension with constant bounds"};
                // A missing lower bound takes the module's Option Base: a bound of 5 alone gives 6
                // elements under base 0 (0 to 5) and 5 under base 1 (1 to 5).
                int lo = f.bounds[0].lo ? toLong(constValue(f.bounds[0].lo.get())) : ast.optionBase;
                int hi = toLong(constValue(f.bounds[0].hi.get()));
                // hi equal to lo is one element and passes. A range with no element must not,
                // because arrayReg and memberExpr take a count above 0 as the sign of an array
                // field.
                if (hi < lo || hi - lo > 1000000)
                    throw CompileError {f.line, "Bad bounds of a field array"};
                fd.count = hi - lo + 1;
                fd.lbound = lo;
            }
            if (t->find(fd.key) >= 0)
                throw CompileError {f.line, "Field '" + f.name + "' is defined twice"};
            t->fields.push_back(std::move(fd));
        }
        layoutType(*t);
        Symbol sym;
        sym.kind = Symbol::Type;
        // The symbol keeps a plain pointer. Moving the unique_ptr into S.types does not move the
        // TypeDef itself, so the pointer holds until rollbackState shortens S.types.
        sym.type = t.get();
        S.types.push_back(std::move(t));
        define(td.name, td.line, std::move(sym), item.global);
    }
    // Here the order of the text counts: a constant used as an array bound or a default value is
    // looked up at once, so it has to be defined by an earlier item.
    for (auto& item : ast.items) {
        m_line = 0;
        switch (item.kind) {
        case ModuleItem::Type:
            break;
        case ModuleItem::Const: {
            VarDecl& d = ast.consts[item.index];
            Symbol sym;
            sym.kind = Symbol::Const;
            Value v = declaredConst(d);
            // Without an As clause the constant has the type its value came out with: 40000 does
            // not fit an Integer, so constValue makes it a Long and the symbol is a Long too.
            sym.info.type = d.type.given ? d.type.type : staticTypeOf(v);
            sym.value = v;
            define(d.name, d.line, std::move(sym), item.global);
            break;
        }
        case ModuleItem::Var: {
            VarDecl& d = ast.vars[item.index];
            Symbol sym;
            sym.kind = Symbol::Global;
            sym.info = resolveType(d.type, d.line, d.isArray);
            sym.index = newGlobal(d.line);
            Value init;
            if (d.isArray) {
                // No bounds gives 0 dimensions and a false last member, the same shape that
                // compileProc gives a dynamic local array.
                ArrayShape sh {sym.info.type == T_VARIANT ? T_VARIANT : sym.info.type, sym.info.fixLen, sym.info.rec,
                    int(d.bounds.size()), !d.bounds.empty()};
                int32_t lo[8], hi[8];
                for (size_t k = 0; k < d.bounds.size(); ++k) {
                    lo[k] = d.bounds[k].lo ? toLong(constValue(d.bounds[k].lo.get())) : ast.optionBase;
                    hi[k] = toLong(constValue(d.bounds[k].hi.get()));
                }
                try {
                    init = makeArray(sh, lo, hi, S.opt.memoryLimit);
                } catch (RuntimeError& e) {
                    // An array beyond the memory limit is reported with the line of its
                    // declaration, as a compile error of the module.
                    throw CompileError {d.line, e.message};
                }
            } else {
                init = defaultValue(sym.info);
            }
            S.globals.push_back(std::move(init));
            // S.globals and S.globalInfo grow in step, one entry for each variable, and
            // rollbackState cuts both to one length. A push to one without the other would shift
            // the type of every later slot.
            S.globalInfo.push_back(sym.info);
            define(d.name, d.line, std::move(sym), item.global);
            break;
        }
        case ModuleItem::Declare: {
            DeclareDecl& d = ast.declares[item.index];
            std::vector<ParamInfo> ps;
            for (auto& p : d.params) {
                ParamInfo pi;
                pi.name = p.name;
                pi.info = resolveType(p.type, d.line, p.isArray);
                pi.byVal = p.byVal;
                pi.optional = p.optional;
                if (p.def) {
                    pi.hasDefault = true;
                    pi.def = constValue(p.def.get());
                }
                ps.push_back(std::move(pi));
            }
            VarInfo ret = d.isFunction ? resolveType(d.ret, d.line, false) : VarInfo {};
            if (d.isFunction && !d.ret.given)
                ret.type = T_VARIANT;
            // A declared Function without an As clause comes here as Variant and leaves as Long.
            // Variant written out is refused, a record is refused too, and a Sub keeps the default
            // VarInfo.
            if (ret.type == T_RECORD || ret.type == T_VARIANT) {
                if (d.isFunction && ret.type == T_VARIANT && d.ret.given)
                    throw CompileError {d.line, "A declared function returns a number or a String"};
                if (ret.type == T_RECORD)
                    throw CompileError {d.line, "A declared function returns a number or a String"};
                if (d.isFunction)
                    ret.type = T_LONG;
            }
            DeclaredFn* fn = makeDeclared(S, d.name, d.lib, d.alias, d.isFunction, std::move(ps), ret);
            Symbol sym;
            sym.kind = Symbol::Declare;
            sym.index = int(S.declares.size());
            // From here S.declares owns fn, and rollbackState frees it with freeDeclared. Before
            // this line nothing owns the pointer, so a step that can throw should not be put
            // between makeDeclared and here.
            S.declares.emplace_back(fn);
            define(d.name, d.line, std::move(sym), true);
            break;
        }
        case ModuleItem::Proc: {
            ProcDecl& pd = ast.procs[item.index];
            auto p = std::make_unique<Proc>();
            p->name = pd.name;
            p->module = M;
            p->isFunction = pd.isFunction;
            for (auto& prm : pd.params) {
                ParamInfo pi;
                pi.name = prm.name;
                pi.info = resolveType(prm.type, pd.line, prm.isArray);
                // An array parameter goes by reference even when ByVal is written. A ParamArray
                // counts as by value, since argsTo builds a fresh array for it in the parameter's
                // own register.
                pi.byVal = (prm.byVal && !prm.isArray) || prm.paramArray;
                pi.optional = prm.optional;
                pi.paramArray = prm.paramArray;
                if (prm.def) {
                    pi.hasDefault = true;
                    pi.def = constValue(prm.def.get());
                }
                p->params.push_back(std::move(pi));
            }
            if (pd.isFunction)
                p->ret = resolveType(pd.ret, pd.line, false);
            Symbol sym;
            sym.kind = Symbol::Proc_;
            sym.index = int(S.procs.size());
            // Only the signature is made now; compileBodies compiles the body after all items are
            // registered, so a call may name a procedure further down. The entry points into
            // ast.procs and at the Proc owned by S.procs, so ast.procs must not grow before then.
            bodies.emplace_back(&pd, p.get());
            S.procs.push_back(std::move(p));
            define(pd.name, pd.line, std::move(sym), item.global);
            break;
        }
        }
    }
}

// Emits the one instruction that gives a local its start value. An array gets nothing here, as
// compileProc emits its OP_NEWARR itself.
void Compiler::initLocal(int reg, const VarInfo& info)
{
    if (info.isArray)
        return;
    switch (info.type) {
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
        emit(OP_LOADI, reg, 0, info.type);
        break;
    case T_VARIANT:
        emit(OP_LOADEMPTY, reg);
        break;
    case T_RECORD: {
        // OP_NEWREC names the record type by its place in S.types, found by comparing addresses.
        // info.rec must therefore be one of the TypeDefs registered there.
        auto it = std::find_if(S.types.begin(), S.types.end(), [&](auto& t) { return t.get() == info.rec; });
        emit(OP_NEWREC, reg, int(it - S.types.begin()));
        break;
    }
    default:
        emit(OP_LOADK, reg, konst(defaultValue(info)));
        break;
    }
}

// A Static variable gets a slot among the globals, filled once at compile time, so its value
// outlives the call. Any other variable gets a register, and the caller has to put it into
// fs->inits to have it set on each entry.
void Compiler::declareLocal(const VarDecl& d, bool isStatic)
{
    std::string key = lowerCase(d.name);
    if (fs->locals.count(key))
        throw CompileError {d.line, "'" + d.name + "' is already defined in this procedure"};
    Local l;
    l.info = resolveType(d.type, d.line, d.isArray);
    if (isStatic) {
        l.kind = Local::Static;
        l.index = newGlobal(d.line);
        if (d.isArray && !d.bounds.empty()) {
            ArrayShape sh {l.info.type, l.info.fixLen, l.info.rec, int(d.bounds.size()), true};
            int32_t lo[8], hi[8];
            for (size_t k = 0; k < d.bounds.size(); ++k) {
                lo[k] = d.bounds[k].lo ? toLong(constValue(d.bounds[k].lo.get())) : ast.optionBase;
                hi[k] = toLong(constValue(d.bounds[k].hi.get()));
            }
            S.globals.push_back(makeArray(sh, lo, hi, S.opt.memoryLimit));
        } else if (d.isArray) {
            ArrayShape sh {l.info.type, l.info.fixLen, l.info.rec, 0, false};
            S.globals.push_back(makeArray(sh, nullptr, nullptr, S.opt.memoryLimit));
        } else {
            S.globals.push_back(defaultValue(l.info));
        }
        S.globalInfo.push_back(l.info);
    } else {
        l.kind = Local::Reg;
        l.index = alloc();
    }
    fs->locals[key] = l;
}

// procedure body: a jump over the statements to the initialisation of the
// locals (which is only complete once the statements, and the implicit
// locals they make, are compiled), then back.
void Compiler::compileProc(ProcDecl& pd, Proc* p)
{
    fsOwner = std::make_unique<FuncState>();
    fs = fsOwner.get();
    fs->proc = p;
    fs->procKey = lowerCase(pd.name);
    m_line = pd.line;
    // Parameters are allocated before anything else, so parameter k sits in register k. Callers
    // rely on it: argsTo puts argument k at base + k.
    for (auto& prm : p->params) {
        Local l;
        l.kind = prm.byVal ? Local::Reg : Local::RefParam;
        l.index = alloc();
        l.info = prm.info;
        std::string key = lowerCase(prm.name);
        if (fs->locals.count(key))
            throw CompileError {pd.line, "Parameter '" + prm.name + "' is given twice"};
        fs->locals[key] = l;
    }
    if (p->params.empty())
        alloc(); // R[0] takes the result
    if (pd.isFunction) {
        fs->resultReg = alloc();
        fs->inits.emplace_back(fs->resultReg, p->ret);
    }
    // The whole body is walked before any code is emitted. A Dim inside a nested block thus
    // belongs to the whole procedure, and its register lies below all temporaries.
    std::function<void(Block&)> collect = [&](Block& b) {
        for (auto& s : b) {
            if (s->kind == S_GOSUB || (s->kind == S_ONGOTO && s->flag))
                fs->usesGoSub = true;
            if (s->kind == S_DIM) {
                m_line = s->line;
                for (auto& d : s->decls) {
                    declareLocal(d, s->flag || pd.isStatic);
                    // A Static local gets no entry in inits; one would reset it on every call.
                    const Local& l = fs->locals[lowerCase(d.name)];
                    if (l.kind == Local::Reg)
                        fs->inits.emplace_back(l.index, l.info);
                }
            }
            for (auto& sub : s->blocks)
                collect(sub);
        }
    };
    collect(pd.body);
    // Registers from localTop up are temporaries. unshared, storeInto and constantAs decide by
    // this limit whether they may change a register in place.
    fs->localTop = fs->nactive;
    m_line = pd.line;
    p->stmtStarts.push_back(0); // the Sub line: stepping stops there first
    // The layout is: instruction 0 jumps to the initialisation, the body starts at 1, OP_RET
    // closes it, then the initialisation follows and ends with a jump to 1. Nothing may be emitted
    // between this jump and the body.
    int jumpToInit = emit(OP_JMP, 0, 0);
    block(pd.body);
    m_line = pd.endLine;
    p->stmtStarts.push_back(here());
    emit(OP_RET, fs->resultReg >= 0 ? fs->resultReg : 0, fs->resultReg >= 0 ? 1 : 0);
    patch(jumpToInit, here());
    p->entry = here();
    m_line = pd.line;
    // zeroInits repeats the start values as pairs of register and tag. The list is complete only
    // while zeroInitOnly stays true; one String, record or array local clears it. The instructions
    // below are emitted in either case.
    p->zeroInitOnly = true;
    p->zeroInits.clear();
    for (auto& [reg, info] : fs->inits) {
        if (!info.isArray && isPlainNumber(info.type))
            p->zeroInits.emplace_back(uint16_t(reg), uint8_t(info.type));
        else if (!info.isArray && info.type == T_VARIANT)
            p->zeroInits.emplace_back(uint16_t(reg), uint8_t(T_EMPTY));
        else
            p->zeroInitOnly = false;
    }
    for (auto& [reg, info] : fs->inits) {
        if (info.isArray) {
            // dynamic until a Dim with bounds runs: an empty array of the element type
            p->shapes.push_back(ArrayShape {info.type, info.fixLen, info.rec, 0, false});
            emit(OP_NEWARR, reg, int(p->shapes.size()) - 1, 0);
        } else {
            initLocal(reg, info);
        }
    }
    emit(OP_JMP, 0, 1);
    // Jumps are filled in last, when labels further down are known. Each block around the label
    // must be open at the jump as well. Leaving blocks is not checked, so a jump out of a block
    // passes.
    for (auto& f : fs->fixups) {
        auto it = fs->labels.find(f.label);
        if (it == fs->labels.end())
            throw CompileError {f.line, "Label not defined: " + f.label};
        for (const auto& b : fs->labelBlocks[f.label])
            if (std::find(f.open.begin(), f.open.end(), b.id) == f.open.end())
                throw CompileError {
                    f.line, std::string("Cannot jump into ") + b.what + " from outside it (label " + f.label + ")"};
        fs->proc->code[size_t(f.pc)].b = it->second;
    }
    for (const auto& [key, l] : fs->locals) {
        DebugLocal d;
        // The cast needs the enumerators of Local and DebugLocal to keep the same values.
        d.kind = DebugLocal::Kind(l.kind);
        d.name = key;
        d.index = l.index;
        d.info = l.info;
        d.value = l.value;
        p->debugLocals.push_back(std::move(d));
    }
    if (fs->resultReg >= 0)
        p->debugLocals.push_back(DebugLocal {DebugLocal::Reg, fs->procKey, fs->resultReg, p->ret, {}});
    // Needs the finished code, initialisation included, because it judges p by its instructions.
    p->holdsNoObjects = holdsNoObjects(*p);
    p->defined = 1;
    // constValue takes a set fs to mean that a procedure is being compiled and then searches its
    // locals first.
    fs = nullptr;
}

// Parameters that bring in only numbers, and a result that is one.
static bool takesAndGivesNumbers(const Proc& p)
{
    // A ByRef parameter is refused whatever its type, since its register holds a reference and not
    // a number.
    for (const ParamInfo& pi : p.params)
        if (!pi.byVal || pi.paramArray || pi.info.isArray || !isNumericType(pi.info.type))
            return false;
    return !p.isFunction || (!p.ret.isArray && isNumericType(p.ret.type));
}

// Whether no register of p's frame can ever hold a string, array or
// record: what comes in is numbers, and every instruction of p writes a
// number, Empty or nothing, or calls a procedure that takes and gives
// numbers.
bool Compiler::holdsNoObjects(const Proc& p) const
{
    if (!takesAndGivesNumbers(p))
        return false;
    // An opcode not named here makes the answer false, so a new instruction is at worst treated
    // with too much care. Add one to the list only if it can never write a string, array, record
    // or reference.
    for (const Instr& in : p.code) {
        switch (in.op) {
        case OP_MOVE:
        case OP_LOADI:
        case OP_LOADEMPTY:
        case OP_JMP:
        case OP_JMPT:
        case OP_JMPF:
        case OP_FORPREP_L:
        case OP_FORLOOP_L:
        case OP_FORLOOP_I:
        case OP_FORINC_L:
        case OP_FORPREP_D:
        case OP_FORLOOP_D:
        case OP_RET:
        case OP_GOSUB:
        case OP_RETURN:
        case OP_ONERR:
        case OP_ERRCLEAR:
        case OP_PRINT:
        case OP_END:
            break;
        case OP_LOADK:
            if (!isNumericType(VType(p.consts[size_t(in.b)].tag)))
                return false;
            break;
        case OP_CVT:
            if (!isNumericType(VType(in.c & 0xFF)))
                return false;
            break;
        case OP_CALL:
            // Only the callee's signature is read, so this works for a procedure whose body is not
            // compiled yet, and for p calling itself.
            if (!takesAndGivesNumbers(*S.procs[size_t(in.b)]))
                return false;
            break;
        default:
            // the typed arithmetic and comparisons of numbers, and the jumps on them
            static_assert(OP_GE_D > OP_ADD_I && OP_JFGE_D > OP_JEQ_L, "numeric instructions in two runs");
            if ((in.op >= OP_ADD_I && in.op <= OP_GE_D) || (in.op >= OP_JEQ_L && in.op <= OP_JFGE_D))
                break;
            return false;
        }
    }
    return true;
}

// Makes the variable at its first use. The suffix seen there fixes its type, since later uses find
// it among the locals.
const Local* Compiler::implicitLocal(Expr* e)
{
    if (ast.optionExplicit)
        throw CompileError {e->line, "Variable not defined: '" + e->name + "'"};
    std::string key = lowerCase(e->name);
    Local l;
    l.kind = Local::Reg;
    switch (e->suffix) {
    case '%':
        l.info.type = T_INT;
        break;
    case '&':
        l.info.type = T_LONG;
        break;
    case '!':
        l.info.type = T_SINGLE;
        break;
    case '#':
        l.info.type = T_DOUBLE;
        break;
    case '@':
        l.info.type = T_CURRENCY;
        break;
    case '$':
        l.info.type = T_STRING;
        break;
    default:
        l.info.type = T_VARIANT;
        break;
    }
    // Above every register in use so far, and kept out of the temporaries
    // of every later statement.
    l.index = fs->proc->nregs++;
    fs->implicitTop = l.index + 1;
    if (fs->localTop < fs->implicitTop)
        fs->localTop = fs->implicitTop;
    if (fs->nactive < fs->implicitTop)
        fs->nactive = fs->implicitTop;
    // An entry made in the middle of the body still counts, because compileProc emits the
    // initialisation after the statements.
    fs->inits.emplace_back(l.index, l.info);
    fs->locals[key] = l;
    return &fs->locals[key];
}

} // namespace vtbeng::codegen
