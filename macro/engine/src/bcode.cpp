// Code generator of the BASIC engine.
//
// Each procedure gets a frame of registers: parameters first (R[0] also
// takes a Function's result on return), then the Function's result
// variable, the locals, hidden loop registers, and above them temporaries
// that live for one statement.  Expressions carry their static type, so
// arithmetic on declared Integer, Long and Double values compiles to typed
// instructions and only Variants pay for run-time dispatch.
#include "bcode.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vtbeng {

LoadMark markState(const State& S)
{
    return {S.procs.size(), S.declares.size(), S.types.size(), S.globals.size(), S.modules.size()};
}

void rollbackState(State& S, const LoadMark& m)
{
    S.procs.resize(m.procs);
    while (S.declares.size() > m.declares) {
        freeDeclared(S.declares.back().release());
        S.declares.pop_back();
    }
    S.types.resize(m.types);
    S.globals.resize(m.globals);
    S.globalInfo.resize(m.globals);
    S.modules.resize(m.modules);
}

namespace {

struct ER {
    int reg;
    VType t;
    const TypeDef* rec = nullptr;
    bool arr = false;
};

struct Local {
    enum Kind { Reg, RefParam, Static, Const } kind = Reg;
    int index = 0;   // register or global
    VarInfo info;
    Value value;     // Const
};

struct FuncState {
    Proc* proc = nullptr;
    std::string procKey;
    int resultReg = -1;
    std::unordered_map<std::string, Local> locals;
    int nactive = 0;
    std::unordered_map<std::string, int> labels;
    struct Fixup { int pc; std::string label; int line; bool onError; std::vector<int> open; };
    std::vector<Fixup> fixups;
    // The For, For Each and With blocks around the statement being
    // compiled (their numbers), and those around each label: a jump may
    // not enter one of them from outside, for it would skip the setting
    // up of its counter, limit or object.
    struct OpenBlock { int id; const char* what; };
    std::vector<OpenBlock> open;
    int nextBlockId = 0;
    std::unordered_map<std::string, std::vector<OpenBlock>> labelBlocks;
    std::vector<std::vector<int>> exitFor, exitDo;
    int localTop = 0;     // temporaries start here
    int implicitTop = 0;  // above the implicit locals made so far
    bool usesGoSub = false;
    std::vector<std::pair<int, VarInfo>> inits;
};

class Compiler {
public:
    Compiler(State& S, Module* M, ModuleAst& ast) : S(S), M(M), ast(ast) {}

    void compileDeclarations();
    void compileBodies();
    Proc* compileScratchProc(bool isExpr, const ScratchScope* scope);
    void commit();

private:
    // names
    const Symbol* lookup(const std::string& key) const
    {
        auto p = M->privateNames.find(key);
        if (p != M->privateNames.end()) return &p->second;
        auto n = newPublic.find(key);
        if (n != newPublic.end()) return &n->second;
        auto g = S.publicNames.find(key);
        if (g != S.publicNames.end()) return &g->second;
        auto b = S.builtinNames.find(key);
        if (b != S.builtinNames.end()) return &b->second;
        return nullptr;
    }
    int nativeOf(const std::string& key) const
    {
        auto it = S.nativeIndex.find(key);
        return it == S.nativeIndex.end() ? -1 : it->second;
    }
    void define(const std::string& name, int line, Symbol sym, bool isPublic)
    {
        std::string key = lowerCase(name);
        if (M->privateNames.count(key) || newPublic.count(key))
            throw CompileError{line, "'" + name + "' is already defined in this module"};
        if (isPublic) {
            auto g = S.publicNames.find(key);
            if (g != S.publicNames.end() && g->second.kind != Symbol::Proc_)
                throw CompileError{line, "'" + name + "' is already defined"};
            sym.module = M;
            newPublic[key] = std::move(sym);
        } else {
            sym.module = M;
            M->privateNames[key] = std::move(sym);
        }
    }
    VarInfo resolveType(const TypeSpec& t, int line, bool isArray) const
    {
        VarInfo v;
        v.type = t.type;
        v.fixLen = t.fixLen;
        v.isArray = isArray;
        if (t.type == T_RECORD) {
            const Symbol* s = lookup(t.recName);
            if (!s || s->kind != Symbol::Type) throw CompileError{line, "Undefined type '" + t.recName + "'"};
            v.rec = s->type;
        }
        return v;
    }
    Value constValue(Expr* e);
    // Globals never move while a macro runs (references point at them).
    int newGlobal(int line) const
    {
        if (S.globals.size() >= S.globals.capacity()) throw CompileError{line, "Too many global variables"};
        return int(S.globals.size());
    }

    // emitting
    int emit(OpCode op, int a = 0, int32_t b = 0, int32_t c = 0)
    {
        if (a < 0 || a > 65535) throw CompileError{m_line, "Procedure too large"};
        fs->proc->code.push_back({uint16_t(op), uint16_t(a), b, c});
        fs->proc->lines.push_back(m_line);
        return int(fs->proc->code.size()) - 1;
    }
    int here() const { return int(fs->proc->code.size()); }
    void patch(int pc, int target) { fs->proc->code[size_t(pc)].b = target; }
    int alloc()
    {
        int r = fs->nactive++;
        if (r + 1 > fs->proc->nregs) fs->proc->nregs = r + 1;
        if (r > 60000) throw CompileError{m_line, "Expression too complex"};
        return r;
    }
    // A register a block keeps while it runs: a loop's counter and limit,
    // the With object.  A GoSub runs code from elsewhere inside the block,
    // with temporaries of its own: in a procedure with GoSub the register
    // is kept out of every statement's temporaries.
    int hold(int n = 1)
    {
        if (!fs->usesGoSub) {
            int r = alloc();
            for (int k = 1; k < n; ++k) alloc();
            return r;
        }
        int r = std::max(fs->proc->nregs, fs->nactive);
        fs->proc->nregs = r + n;
        fs->implicitTop = r + n;
        fs->localTop = std::max(fs->localTop, fs->implicitTop);
        fs->nactive = std::max(fs->nactive, fs->implicitTop);
        return r;
    }
    int konst(const Value& v)
    {
        auto& k = fs->proc->consts;
        k.push_back(v);
        return int(k.size()) - 1;
    }

    // procedures
    void compileProc(ProcDecl& pd, Proc* p);
    void declareLocal(const VarDecl& d, bool isStatic);
    void initLocal(int reg, const VarInfo& info);
    void block(Block& b);
    void statement(Stmt& s);
    void assign(Expr* target, Expr* value);
    void callStatement(Stmt& s);
    void forStat(Stmt& s);
    void forEachStat(Stmt& s);
    void selectStat(Stmt& s);
    void printStat(Stmt& s);
    int positionItem(Expr* e) const;
    void dimStat(Stmt& s);
    void fileStat(Stmt& s);
    void withStat(Stmt& s);
    void addFixup(int pc, const std::string& label, int line, bool onError)
    {
        FuncState::Fixup f{pc, label, line, onError, {}};
        for (const auto& b : fs->open) f.open.push_back(b.id);
        fs->fixups.push_back(std::move(f));
    }
    // a block a jump may not enter from outside
    void closedBlock(Block& b, const char* what)
    {
        fs->open.push_back({fs->nextBlockId++, what});
        block(b);
        fs->open.pop_back();
    }
    void lsetStat(Stmt& s);
    void onGotoStat(Stmt& s);
    void placeNamedArgs(std::vector<ExprP>& args, const std::vector<std::string>& names, int line, const std::string& shown);
    void textCompareArgs(const std::string& key, const Native& nv, std::vector<ExprP>& args, int line);
    bool isErrObject(const Expr* e) const
    {
        if (e->kind == E_WITH) return withs[size_t(e->ival)].isErr;
        return e->kind == E_NAME && !e->hasArgs && lowerCase(e->name) == "err" && !findLocal("err") && !lookup("err");
    }

    // expressions
    ER expr(Expr* e) { return compile(e, -1); } // anywhere; may be a variable's own register
    ER compile(Expr* e, int dst);      // into dst, or anywhere when dst < 0
    void exprTo(Expr* e, int dst);     // into dst, as it is
    void exprConv(Expr* e, int dst, const VarInfo& want);
    void storeInto(Expr* e, int var, const VarInfo& want);
    bool mayHoldContainer(const ER& r, const Expr* e) const;
    int unshared(ER r, const Expr* e);
    void unsharedTo(Expr* e, int r);
    int conv(ER er, VType t);          // register holding er converted to t
    ER binary(Tok op, ER l, ER r, int dst, int line);
    ER nameExpr(Expr* e, int dst);
    ER memberExpr(Expr* e, int dst);
    ER callExpr(Expr* e, int dst, bool needResult);
    ER callSymbol(const std::string& key, const Symbol* sym, int nat, std::vector<ExprP>& args, int line, bool needResult, const std::string& shown);
    ER arrayReg(Expr* e);              // the array a name refers to
    int indices(std::vector<ExprP>& args);
    bool makeRef(Expr* e, int dst, VarInfo* info);
    void midStatement(Expr* target, Expr* value);
    bool lvalueInfo(Expr* e, VarInfo& info);
    void argsTo(const std::vector<ParamInfo>& params, std::vector<ExprP>& args, int base, int line, const std::string& name, bool declared = false);
    const Local* findLocal(const std::string& key) const
    {
        auto it = fs->locals.find(key);
        return it == fs->locals.end() ? nullptr : &it->second;
    }
    const Local* implicitLocal(Expr* e);
    const TypeDef* recordOf(ER er, int line)
    {
        if (er.t != T_RECORD || !er.rec) throw CompileError{line, "Expected a record"};
        return er.rec;
    }

    State& S;
    Module* M;
    ModuleAst& ast;
    std::unordered_map<std::string, Symbol> newPublic;
    std::vector<std::pair<ProcDecl*, Proc*>> bodies;
    std::unique_ptr<FuncState> fsOwner;
    FuncState* fs = nullptr;
    int m_line = 0;
    int hiddenReg = -1;      // a loop's hidden register, read as the name "\x01hidden"
    VType hiddenType = T_VARIANT;
    // the objects of the With blocks around the statement, innermost last:
    // a record in a register of its own, or Err
    struct WithObj {
        int reg = -1;
        const TypeDef* rec = nullptr;
        bool isErr = false;
    };
    std::vector<WithObj> withs;
};

static VType promote(VType a, VType b)
{
    auto norm = [](VType t) { return (t == T_BOOL || t == T_BYTE) ? T_INT : t == T_DATE ? T_DOUBLE : t; };
    a = norm(a);
    b = norm(b);
    // a Single cannot hold every Long
    if ((a == T_SINGLE && b == T_LONG) || (a == T_LONG && b == T_SINGLE)) return T_DOUBLE;
    return a > b ? a : b;
}
static bool isNum(VType t) { return isNumericType(t); }
// Static type of a constant: Empty, Null and Nothing are what a Variant holds.
static VType staticTypeOf(const Value& v)
{
    return v.tag == T_EMPTY || v.tag == T_NULL || v.tag == T_NOTHING ? T_VARIANT : VType(v.tag);
}
// Storage type of a reference: the declared type and String * n length.
static int refType(const VarInfo& v) { return (v.isArray ? T_ARRAY : v.type) | (v.fixLen << 8); }

Value Compiler::constValue(Expr* e)
{
    switch (e->kind) {
    case E_INT: {
        Value v;
        if (e->suffix == '&' || e->ival < -32768 || e->ival > 32767) v.setLong(int32_t(e->ival));
        else v.setInt(int32_t(e->ival), T_INT);
        return v;
    }
    case E_FLOAT: {
        Value v;
        if (e->suffix == '!') v.setSingle(float(e->fval));
        else if (e->suffix == '@') {
            if (!(std::fabs(e->fval) < 922337203685477.5)) throw CompileError{e->line, "Overflow"};
            v.setCurrency(currencyFromDouble(e->fval));
        }
        else v.setDouble(e->fval);
        return v;
    }
    case E_STR: return makeString(e->name);
    case E_BOOL: { Value v; v.setBool(e->ival != 0); return v; }
    case E_DATE: {
        Value v;
        int64_t ymd = e->ival;
        v.setDouble((ymd ? serialOf(int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100)) : 0) + e->fval / 86400.0);
        v.tag = T_DATE;
        return v;
    }
    case E_NAME: {
        if (e->hasArgs) break;
        std::string key = lowerCase(e->name);
        // a Const of the procedure hides one of the module
        if (fs) {
            auto it = fs->locals.find(key);
            if (it != fs->locals.end() && it->second.kind == Local::Const) return it->second.value;
            if (it != fs->locals.end()) throw CompileError{e->line, "'" + e->name + "' is a variable, not a constant"};
        }
        const Symbol* s = lookup(key);
        if (s && s->kind == Symbol::Const) return s->value;
        throw CompileError{e->line, "Undefined name '" + e->name + "' in a constant expression"};
    }
    case E_UNARY: {
        Value a = constValue(e->a.get());
        if (e->op == TK_MINUS) return genericArith(TK_MINUS, Value(), a);
        return genericArith(TK_NOT, a, a);
    }
    case E_BINARY: {
        // a chain down the left side, in a loop
        std::vector<const Expr*> spine;
        for (const Expr* x = e; x->kind == E_BINARY; x = x->a.get()) spine.push_back(x);
        Value a = constValue(spine.back()->a.get());
        for (size_t i = spine.size(); i-- > 0;) {
            Value b = constValue(spine[i]->b.get());
            try {
                a = genericArith(spine[i]->op, a, b);
            } catch (RuntimeError& err) {
                throw CompileError{spine[i]->line, err.message};
            }
        }
        return a;
    }
    default:
        break;
    }
    throw CompileError{e->line, "Expected a constant expression"};
}

// Module-level declarations in the order of the text; Types first, so a
// procedure's signature may name a Type declared below it.
void Compiler::compileDeclarations()
{
    for (auto& item : ast.items) {
        if (item.kind != ModuleItem::Type) continue;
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
                if (f.bounds.size() != 1) throw CompileError{f.line, "A field array has one dimension with constant bounds"};
                int lo = f.bounds[0].lo ? toLong(constValue(f.bounds[0].lo.get())) : ast.optionBase;
                int hi = toLong(constValue(f.bounds[0].hi.get()));
                if (hi < lo || hi - lo > 1000000) throw CompileError{f.line, "Bad bounds of a field array"};
                fd.count = hi - lo + 1;
                fd.lbound = lo;
            }
            if (t->find(fd.key) >= 0) throw CompileError{f.line, "Field '" + f.name + "' is defined twice"};
            t->fields.push_back(std::move(fd));
        }
        layoutType(*t);
        Symbol sym;
        sym.kind = Symbol::Type;
        sym.type = t.get();
        S.types.push_back(std::move(t));
        define(td.name, td.line, std::move(sym), item.global);
    }
    for (auto& item : ast.items) {
        m_line = 0;
        switch (item.kind) {
        case ModuleItem::Type:
            break;
        case ModuleItem::Const: {
            VarDecl& d = ast.consts[item.index];
            Symbol sym;
            sym.kind = Symbol::Const;
            Value v = constValue(d.init.get());
            if (d.type.given) {
                try {
                    v = convertTo(v, d.type.type);
                } catch (RuntimeError& e) {
                    throw CompileError{d.line, e.message};
                }
            }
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
                ArrayShape sh{sym.info.type == T_VARIANT ? T_VARIANT : sym.info.type, sym.info.fixLen, sym.info.rec,
                              int(d.bounds.size()), !d.bounds.empty()};
                int32_t lo[8], hi[8];
                for (size_t k = 0; k < d.bounds.size(); ++k) {
                    lo[k] = d.bounds[k].lo ? toLong(constValue(d.bounds[k].lo.get())) : ast.optionBase;
                    hi[k] = toLong(constValue(d.bounds[k].hi.get()));
                }
                try {
                    init = makeArray(sh, lo, hi, S.opt.memoryLimit);
                } catch (RuntimeError& e) {
                    throw CompileError{d.line, e.message};
                }
            } else {
                init = defaultValue(sym.info);
            }
            S.globals.push_back(std::move(init));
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
                if (p.def) { pi.hasDefault = true; pi.def = constValue(p.def.get()); }
                ps.push_back(std::move(pi));
            }
            VarInfo ret = d.isFunction ? resolveType(d.ret, d.line, false) : VarInfo{};
            if (d.isFunction && !d.ret.given) ret.type = T_VARIANT;
            if (ret.type == T_RECORD || ret.type == T_VARIANT) {
                if (d.isFunction && ret.type == T_VARIANT && d.ret.given)
                    throw CompileError{d.line, "A declared function returns a number or a String"};
                if (ret.type == T_RECORD) throw CompileError{d.line, "A declared function returns a number or a String"};
                if (d.isFunction) ret.type = T_LONG;
            }
            DeclaredFn* fn = makeDeclared(S, d.name, d.lib, d.alias, d.isFunction, std::move(ps), ret);
            Symbol sym;
            sym.kind = Symbol::Declare;
            sym.index = int(S.declares.size());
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
                pi.byVal = (prm.byVal && !prm.isArray) || prm.paramArray;
                pi.optional = prm.optional;
                pi.paramArray = prm.paramArray;
                if (prm.def) { pi.hasDefault = true; pi.def = constValue(prm.def.get()); }
                p->params.push_back(std::move(pi));
            }
            if (pd.isFunction) p->ret = resolveType(pd.ret, pd.line, false);
            Symbol sym;
            sym.kind = Symbol::Proc_;
            sym.index = int(S.procs.size());
            bodies.emplace_back(&pd, p.get());
            S.procs.push_back(std::move(p));
            define(pd.name, pd.line, std::move(sym), item.global);
            break;
        }
        }
    }
}

void Compiler::compileBodies()
{
    for (auto& [pd, p] : bodies) compileProc(*pd, p);
}

void Compiler::commit()
{
    for (auto& [k, v] : newPublic) S.publicNames[k] = std::move(v);
}

void Compiler::initLocal(int reg, const VarInfo& info)
{
    if (info.isArray) return;
    switch (info.type) {
    case T_BOOL: case T_BYTE: case T_INT: case T_LONG:
        emit(OP_LOADI, reg, 0, info.type);
        break;
    case T_VARIANT:
        emit(OP_LOADEMPTY, reg);
        break;
    case T_RECORD: {
        auto it = std::find_if(S.types.begin(), S.types.end(), [&](auto& t) { return t.get() == info.rec; });
        emit(OP_NEWREC, reg, int(it - S.types.begin()));
        break;
    }
    default:
        emit(OP_LOADK, reg, konst(defaultValue(info)));
        break;
    }
}

void Compiler::declareLocal(const VarDecl& d, bool isStatic)
{
    std::string key = lowerCase(d.name);
    if (fs->locals.count(key)) throw CompileError{d.line, "'" + d.name + "' is already defined in this procedure"};
    Local l;
    l.info = resolveType(d.type, d.line, d.isArray);
    if (isStatic) {
        l.kind = Local::Static;
        l.index = newGlobal(d.line);
        if (d.isArray && !d.bounds.empty()) {
            ArrayShape sh{l.info.type, l.info.fixLen, l.info.rec, int(d.bounds.size()), true};
            int32_t lo[8], hi[8];
            for (size_t k = 0; k < d.bounds.size(); ++k) {
                lo[k] = d.bounds[k].lo ? toLong(constValue(d.bounds[k].lo.get())) : ast.optionBase;
                hi[k] = toLong(constValue(d.bounds[k].hi.get()));
            }
            S.globals.push_back(makeArray(sh, lo, hi, S.opt.memoryLimit));
        } else if (d.isArray) {
            ArrayShape sh{l.info.type, l.info.fixLen, l.info.rec, 0, false};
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
    for (auto& prm : p->params) {
        Local l;
        l.kind = prm.byVal ? Local::Reg : Local::RefParam;
        l.index = alloc();
        l.info = prm.info;
        std::string key = lowerCase(prm.name);
        if (fs->locals.count(key)) throw CompileError{pd.line, "Parameter '" + prm.name + "' is given twice"};
        fs->locals[key] = l;
    }
    if (p->params.empty()) alloc(); // R[0] takes the result
    if (pd.isFunction) {
        fs->resultReg = alloc();
        fs->inits.emplace_back(fs->resultReg, p->ret);
    }
    std::function<void(Block&)> collect = [&](Block& b) {
        for (auto& s : b) {
            if (s->kind == S_GOSUB || (s->kind == S_ONGOTO && s->flag)) fs->usesGoSub = true;
            if (s->kind == S_DIM) {
                m_line = s->line;
                for (auto& d : s->decls) {
                    declareLocal(d, s->flag || pd.isStatic);
                    const Local& l = fs->locals[lowerCase(d.name)];
                    if (l.kind == Local::Reg) fs->inits.emplace_back(l.index, l.info);
                }
            }
            for (auto& sub : s->blocks) collect(sub);
        }
    };
    collect(pd.body);
    fs->localTop = fs->nactive;
    m_line = pd.line;
    p->stmtStarts.push_back(0); // the Sub line: stepping stops there first
    int jumpToInit = emit(OP_JMP, 0, 0);
    block(pd.body);
    m_line = pd.endLine;
    p->stmtStarts.push_back(here());
    emit(OP_RET, fs->resultReg >= 0 ? fs->resultReg : 0, fs->resultReg >= 0 ? 1 : 0);
    patch(jumpToInit, here());
    p->entry = here();
    m_line = pd.line;
    p->zeroInitOnly = true;
    p->zeroInits.clear();
    for (auto& [reg, info] : fs->inits) {
        switch (info.isArray ? T_ARRAY : info.type) {
        case T_BOOL: case T_BYTE: case T_INT: case T_LONG: case T_SINGLE: case T_DOUBLE: case T_DATE:
            p->zeroInits.emplace_back(uint16_t(reg), uint8_t(info.type));
            break;
        case T_VARIANT:
            p->zeroInits.emplace_back(uint16_t(reg), uint8_t(T_EMPTY));
            break;
        default:
            p->zeroInitOnly = false;
        }
    }
    for (auto& [reg, info] : fs->inits) {
        if (info.isArray) {
            // dynamic until a Dim with bounds runs: an empty array of the element type
            p->shapes.push_back(ArrayShape{info.type, info.fixLen, info.rec, 0, false});
            emit(OP_NEWARR, reg, int(p->shapes.size()) - 1, 0);
        } else {
            initLocal(reg, info);
        }
    }
    emit(OP_JMP, 0, 1);
    for (auto& f : fs->fixups) {
        auto it = fs->labels.find(f.label);
        if (it == fs->labels.end()) throw CompileError{f.line, "Label not defined: " + f.label};
        for (const auto& b : fs->labelBlocks[f.label])
            if (std::find(f.open.begin(), f.open.end(), b.id) == f.open.end())
                throw CompileError{f.line, std::string("Cannot jump into ") + b.what + " from outside it (label " + f.label + ")"};
        fs->proc->code[size_t(f.pc)].b = it->second;
    }
    for (const auto& [key, l] : fs->locals) {
        DebugLocal d;
        d.kind = DebugLocal::Kind(l.kind);
        d.name = key;
        d.index = l.index;
        d.info = l.info;
        d.value = l.value;
        p->debugLocals.push_back(std::move(d));
    }
    if (fs->resultReg >= 0) p->debugLocals.push_back(DebugLocal{DebugLocal::Reg, fs->procKey, fs->resultReg, p->ret, {}});
    p->defined = 1;
    fs = nullptr;
}

void Compiler::block(Block& b)
{
    for (auto& s : b) statement(*s);
}

const Local* Compiler::implicitLocal(Expr* e)
{
    if (ast.optionExplicit) throw CompileError{e->line, "Variable not defined: '" + e->name + "'"};
    std::string key = lowerCase(e->name);
    Local l;
    l.kind = Local::Reg;
    switch (e->suffix) {
    case '%': l.info.type = T_INT; break;
    case '&': l.info.type = T_LONG; break;
    case '!': l.info.type = T_SINGLE; break;
    case '#': l.info.type = T_DOUBLE; break;
    case '@': l.info.type = T_CURRENCY; break;
    case '$': l.info.type = T_STRING; break;
    default: l.info.type = T_VARIANT; break;
    }
    // Above every register in use so far, and kept out of the temporaries
    // of every later statement.
    l.index = fs->proc->nregs++;
    fs->implicitTop = l.index + 1;
    if (fs->localTop < fs->implicitTop) fs->localTop = fs->implicitTop;
    if (fs->nactive < fs->implicitTop) fs->nactive = fs->implicitTop;
    fs->inits.emplace_back(l.index, l.info);
    fs->locals[key] = l;
    return &fs->locals[key];
}


// ---- statements -----------------------------------------------------------

void Compiler::statement(Stmt& s)
{
    m_line = s.line;
    fs->nactive = fs->localTop;
    if (s.kind != S_LABEL && s.kind != S_DIM && s.kind != S_CONST) fs->proc->stmtStarts.push_back(here());
    switch (s.kind) {
    case S_LABEL:
        if (fs->labels.count(s.label)) throw CompileError{s.line, "Label defined twice: " + s.label};
        fs->labels[s.label] = here();
        fs->labelBlocks[s.label] = fs->open;
        if (std::isdigit(static_cast<unsigned char>(s.label[0])))
            fs->proc->lineNumbers.emplace_back(here(), int(std::min<long long>(std::atoll(s.label.c_str()), INT32_MAX)));
        break;
    case S_ASSIGN:
        assign(s.target.get(), s.e1.get());
        break;
    case S_CALL:
        callStatement(s);
        break;
    case S_IF: {
        std::vector<int> toEnd;
        for (size_t k = 0; k < s.blocks.size(); ++k) {
            int skip = -1;
            if (k < s.conds.size()) {
                m_line = s.conds[k]->line;
                fs->nactive = fs->localTop;
                ER c = expr(s.conds[k].get());
                skip = emit(OP_JMPF, c.reg, 0);
            }
            block(s.blocks[k]);
            if (k + 1 < s.blocks.size()) toEnd.push_back(emit(OP_JMP, 0, 0));
            if (skip >= 0) patch(skip, here());
        }
        for (int pc : toEnd) patch(pc, here());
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
        fs->exitDo.emplace_back();
        int top = here();
        int skip = -1;
        if (s.e1 && !s.flag) {
            ER c = expr(s.e1.get());
            skip = emit(s.sub == TK_WHILE ? OP_JMPF : OP_JMPT, c.reg, 0);
        }
        block(s.blocks[0]);
        m_line = s.line;
        fs->nactive = fs->localTop;
        if (s.e1 && s.flag) {
            ER c = expr(s.e1.get());
            emit(s.sub == TK_WHILE ? OP_JMPT : OP_JMPF, c.reg, top);
        } else {
            emit(OP_JMP, 0, top);
        }
        if (skip >= 0) patch(skip, here());
        for (int pc : fs->exitDo.back()) patch(pc, here());
        fs->exitDo.pop_back();
        break;
    }
    case S_EXIT:
        if (s.sub == TK_FOR) {
            if (fs->exitFor.empty()) throw CompileError{s.line, "Exit For outside a For loop"};
            fs->exitFor.back().push_back(emit(OP_JMP, 0, 0));
        } else if (s.sub == TK_DO || s.sub == TK_WHILE) {
            if (fs->exitDo.empty()) throw CompileError{s.line, "Exit Do outside a Do loop"};
            fs->exitDo.back().push_back(emit(OP_JMP, 0, 0));
        } else {
            if ((s.sub == TK_FUNCTION) != fs->proc->isFunction && fs->procKey.rfind("__", 0) != 0)
                throw CompileError{s.line, std::string("Exit ") + tokenText[s.sub] + " in a " + (fs->proc->isFunction ? "Function" : "Sub")};
            emit(OP_RET, fs->resultReg >= 0 ? fs->resultReg : 0, fs->resultReg >= 0 ? 1 : 0);
        }
        break;
    case S_GOTO:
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
        if (s.onErrorMode == 0) addFixup(emit(OP_ONERR, 0, 0), s.label, s.line, true);
        else emit(OP_ONERR, s.onErrorMode, 0);
        break;
    case S_RESUME:
        if (s.resumeMode == 2) addFixup(emit(OP_RESUME, 2, 0), s.label, s.line, false);
        else emit(OP_RESUME, s.resumeMode, 0);
        break;
    case S_PRINT:
        printStat(s);
        break;
    case S_DIM:
    case S_REDIM:
        dimStat(s);
        break;
    case S_CONST:
        for (auto& d : s.decls) {
            std::string key = lowerCase(d.name);
            if (fs->locals.count(key)) throw CompileError{d.line, "'" + d.name + "' is already defined in this procedure"};
            Value v = constValue(d.init.get());
            if (d.type.given) {
                try {
                    v = convertTo(v, d.type.type);
                } catch (RuntimeError& e) {
                    throw CompileError{d.line, e.message};
                }
            }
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
    int t = hold();
    ER tv{t, T_VARIANT};
    {
        fs->nactive = t + 1;
        ER v = expr(s.e1.get());
        if (v.reg != t) emit(OP_MOVE, t, v.reg);
        tv.t = v.t;
        tv.rec = v.rec;
        fs->nactive = t + 1;
    }
    fs->localTop = fs->nactive;
    std::vector<int> toEnd;
    for (size_t k = 0; k < s.blocks.size(); ++k) {
        std::vector<int> toBlock;
        int toNext = -1;
        if (!s.cases[k].empty()) {
            for (auto& it : s.cases[k]) {
                fs->nactive = fs->localTop;
                m_line = it.a->line;
                int r = alloc();
                if (it.rel == TK_TO) {
                    ER lo = expr(it.a.get());
                    ER c1 = binary(TK_GE, tv, lo, r, it.a->line);
                    int skip = emit(OP_JMPF, c1.reg, 0);
                    ER hi = expr(it.b.get());
                    ER c2 = binary(TK_LE, tv, hi, r, it.a->line);
                    toBlock.push_back(emit(OP_JMPT, c2.reg, 0));
                    patch(skip, here());
                } else {
                    ER v = expr(it.a.get());
                    ER c = binary(it.rel, tv, v, r, it.a->line);
                    toBlock.push_back(emit(OP_JMPT, c.reg, 0));
                }
            }
            toNext = emit(OP_JMP, 0, 0);
        }
        for (int pc : toBlock) patch(pc, here());
        block(s.blocks[k]);
        toEnd.push_back(emit(OP_JMP, 0, 0));
        if (toNext >= 0) patch(toNext, here());
    }
    for (int pc : toEnd) patch(pc, here());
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
        ER obj = compile(s.e1.get(), w.reg);
        if (obj.t != T_RECORD || !obj.rec || obj.arr)
            throw CompileError{s.line, "With needs a variable of a user Type (or Err)"};
        if (obj.reg != w.reg) emit(OP_MOVE, w.reg, obj.reg);
        w.rec = obj.rec;
        fs->localTop = std::max(fs->localTop, w.reg + 1);
    }
    withs.push_back(w);
    closedBlock(s.blocks[0], "a With block");
    withs.pop_back();
    m_line = s.line;
    if (w.reg >= 0) emit(OP_LOADEMPTY, w.reg);  // the record is no longer held
    fs->localTop = std::max(saveTop, fs->implicitTop);
}

// lsetstat: LSet s = x gives s its old length, x padded with spaces on the
// right or cut; RSet pads on the left.  LSet of a record copies a record of
// the same Type.
void Compiler::lsetStat(Stmt& s)
{
    VarInfo vi;
    if (!lvalueInfo(s.target.get(), vi) || vi.isArray)
        throw CompileError{s.line, std::string(s.flag ? "RSet" : "LSet") + " needs a String variable"};
    if (vi.type == T_RECORD && !s.flag) {
        VarInfo si;
        if (!lvalueInfo(s.e1.get(), si) || si.isArray || si.type != T_RECORD || si.rec != vi.rec)
            throw CompileError{s.line, "LSet copies a record only from a record of the same Type"};
        assign(s.target.get(), s.e1.get());
        return;
    }
    if (vi.type != T_STRING && vi.type != T_VARIANT)
        throw CompileError{s.line, std::string(s.flag ? "RSet" : "LSet") + " needs a String variable"};
    int base = fs->nactive;
    for (int k = 0; k < 3; ++k) alloc();
    makeRef(s.target.get(), base, nullptr);
    VarInfo sw;
    sw.type = T_STRING;
    exprConv(s.e1.get(), base + 1, sw);
    emit(OP_LOADI, base + 2, s.flag ? 1 : 0, T_BOOL);
    m_line = s.line;
    int nat = nativeOf("lset=");
    if (nat < 0) throw CompileError{s.line, "internal: missing lset="};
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
        emit(OP_LOADI, k, int32_t(j + 1), T_LONG);
        emit(OP_EQ_L, t, n, k);
        if (!s.flag) {
            addFixup(emit(OP_JMPT, t, 0), s.labels[j], s.line, false);
            continue;
        }
        int skip = emit(OP_JMPF, t, 0);
        addFixup(emit(OP_GOSUB, 0, 0), s.labels[j], s.line, false);
        toEnd.push_back(emit(OP_JMP, 0, 0));
        patch(skip, here());
    }
    for (int pc : toEnd) patch(pc, here());
}

// forstat: a local Integer, Long or Double counter is its own loop
// register (one FORLOOP per round); any other counter runs on a hidden
// Double and is assigned each round.
void Compiler::forStat(Stmt& s)
{
    int saveTop = fs->localTop;
    std::string key = lowerCase(s.target->name);
    const Local* l = findLocal(key);
    if (!l) {
        const Symbol* sym = lookup(key);
        if (!sym) l = implicitLocal(s.target.get());
    }
    bool direct = l && l->kind == Local::Reg && !l->info.isArray &&
                  (l->info.type == T_INT || l->info.type == T_LONG || l->info.type == T_BYTE || l->info.type == T_DOUBLE);
    bool isLong = direct && l->info.type != T_DOUBLE;
    VType ct = direct ? (isLong ? T_LONG : T_DOUBLE) : T_DOUBLE;
    int var;
    int lim = hold(2);
    int step = lim + 1;
    VarInfo want;
    want.type = ct;
    if (direct) {
        var = l->index;
        VarInfo vt = l->info;
        int save = fs->nactive;
        exprConv(s.e1.get(), var, vt);
        fs->nactive = save;
    } else {
        var = hold();
        exprConv(s.e1.get(), var, want);
    }
    exprConv(s.e2.get(), lim, want);
    if (s.e3) exprConv(s.e3.get(), step, want);
    else if (ct == T_LONG) emit(OP_LOADI, step, 1, T_LONG);
    else emit(OP_LOADK, step, konst([] { Value v; v.setDouble(1); return v; }()));
    fs->localTop = fs->nactive;
    int prep = emit(isLong ? OP_FORPREP_L : OP_FORPREP_D, var, 0, lim);
    int bodyStart = here();
    if (!direct) {
        // counter = hidden value
        Expr src;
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
    OpCode loop = !isLong ? OP_FORLOOP_D : l->info.type != T_LONG ? OP_FORLOOP_I : s.e3 ? OP_FORLOOP_L : OP_FORINC_L;
    emit(loop, var, bodyStart - here(), lim);
    patch(prep, here());
    for (int pc : fs->exitFor.back()) patch(pc, here());
    fs->exitFor.pop_back();
    fs->localTop = std::max(saveTop, fs->implicitTop);
}

// foreachstat: the array, a position and the element in hidden registers.
void Compiler::forEachStat(Stmt& s)
{
    int saveTop = fs->localTop;
    int h = hold(3);
    exprTo(s.e1.get(), h);
    fs->localTop = fs->nactive;
    int prep = emit(OP_FEPREP, h, 0);
    int top = here();
    int next = emit(OP_FENEXT, h, 0, h + 2);
    Expr src;
    src.kind = E_NAME;
    src.line = s.line;
    src.name = "\x01hidden";
    hiddenReg = h + 2;
    hiddenType = T_VARIANT;
    assign(s.target.get(), &src);
    hiddenReg = -1;
    fs->exitFor.emplace_back();
    closedBlock(s.blocks[0], "a For Each loop");
    m_line = s.line;
    emit(OP_JMP, 0, top);
    patch(prep, here());
    patch(next, here());
    for (int pc : fs->exitFor.back()) patch(pc, here());
    fs->exitFor.pop_back();
    fs->localTop = std::max(saveTop, fs->implicitTop);
}

// Tab(n), Tab and Spc(n) in a Print list, unless the macro has its own
// procedure of that name: the kind of OP_PRINT they make, else 0.
int Compiler::positionItem(Expr* e) const
{
    if (e->kind != E_NAME || e->args.size() > 1) return 0;
    std::string key = lowerCase(e->name);
    if (key != "tab" && key != "spc") return 0;
    if (findLocal(key) || lookup(key)) return 0;
    if (key == "spc") return e->args.size() == 1 && e->args[0]->kind != E_MISSING ? 7 : 0;
    return e->args.empty() || e->args[0]->kind != E_MISSING ? 6 : 0;
}

void Compiler::printStat(Stmt& s)
{
    int file = -1;
    if (s.e1) {
        ER f = expr(s.e1.get());
        file = conv(f, T_LONG);
        int keep = alloc();
        emit(OP_MOVE, keep, file);
        file = keep;
    }
    int base = fs->nactive;
    bool isWrite = s.kind == S_WRITE;
    for (size_t k = 0; k < s.list.size(); ++k) {
        fs->nactive = base;
        Expr* item = s.list[k].get();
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
            emit(OP_PRINT, v.reg, file, isWrite ? 4 : 0);
        }
        Tok sep = k < s.seps.size() ? s.seps[k] : TK_EOF_;
        if (sep == TK_COMMA) emit(OP_PRINT, 0, file, isWrite ? 5 : 2);
    }
    bool newline = s.seps.empty() || s.seps.back() == TK_EOF_;
    if (newline) emit(OP_PRINT, 0, file, 3);
}

// dimstat: arrays with bounds are made where the Dim or ReDim stands.
void Compiler::dimStat(Stmt& s)
{
    for (auto& d : s.decls) {
        fs->nactive = fs->localTop;
        if (s.kind == S_DIM && (!d.isArray || d.bounds.empty())) continue;
        std::string key = lowerCase(d.name);
        const Local* l = findLocal(key);
        const Symbol* g = l ? nullptr : lookup(key);
        if (s.kind == S_REDIM && !l && !g) {
            Expr n;
            n.kind = E_NAME;
            n.line = d.line;
            n.name = d.name;
            n.suffix = d.suffix;
            l = implicitLocal(&n);
        }
        if (!l && (!g || g->kind != Symbol::Global)) throw CompileError{d.line, "'" + d.name + "' is not a variable"};
        VarInfo info = l ? l->info : g->info;
        if (s.kind == S_REDIM && d.type.given) {
            VarInfo want = resolveType(d.type, d.line, true);
            if (info.isArray && want.type != info.type && info.type != T_VARIANT)
                throw CompileError{d.line, "ReDim cannot change the element type of '" + d.name + "'"};
            if (!info.isArray) info = want;
        }
        int first = fs->nactive;
        for (size_t k = 0; k < 2 * d.bounds.size(); ++k) alloc();
        VarInfo lw;
        lw.type = T_LONG;
        for (size_t k = 0; k < d.bounds.size(); ++k) {
            if (d.bounds[k].lo) exprConv(d.bounds[k].lo.get(), first + int(2 * k), lw);
            else emit(OP_LOADI, first + int(2 * k), ast.optionBase, T_LONG);
            exprConv(d.bounds[k].hi.get(), first + int(2 * k + 1), lw);
        }
        VType et = info.isArray ? info.type : T_VARIANT;
        if (s.kind == S_DIM) {
            fs->proc->shapes.push_back(ArrayShape{et, info.fixLen, info.rec, int(d.bounds.size()), true});
            emit(OP_NEWARR, l->index, int(fs->proc->shapes.size()) - 1, first);
            continue;
        }
        // ReDim on the array object the variable holds
        fs->proc->shapes.push_back(ArrayShape{et, info.fixLen, info.rec, int(d.bounds.size()), false});
        int shape = int(fs->proc->shapes.size()) - 1;
        int preserve = s.flag ? 1 : 0;
        if (l && l->kind == Local::Reg) {
            emit(OP_REDIM, l->index, preserve | (shape << 1), idxList(first, int(d.bounds.size())));
        } else if (l && l->kind == Local::RefParam) {
            int t = alloc();
            emit(OP_GETREF, t, l->index);
            emit(OP_REDIM, t, preserve | (shape << 1), idxList(first, int(d.bounds.size())));
            emit(OP_SETREF, t, l->index);
        } else {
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
    auto callNative = [&](const char* name, int base, int n) {
        int nat = nativeOf(name);
        if (nat < 0) throw CompileError{s.line, std::string("internal: missing ") + name};
        emit(OP_CALLN, base, nat, n);
    };
    VarInfo lw;
    lw.type = T_LONG;
    VarInfo sw;
    sw.type = T_STRING;
    switch (s.kind) {
    case S_OPEN: {
        int base = fs->nactive;
        for (int k = 0; k < 4; ++k) alloc();
        exprConv(s.e1.get(), base, sw);
        int mode = s.sub == TK_INPUT ? 1 : s.sub == TK_OUTPUT ? 2 : s.sub == TK_APPEND ? 8 : s.flag ? 4 : 32;
        emit(OP_LOADI, base + 1, mode, T_LONG);
        exprConv(s.e2.get(), base + 2, lw);
        if (s.e3) exprConv(s.e3.get(), base + 3, lw);
        else emit(OP_LOADI, base + 3, 0, T_LONG);
        callNative("open#", base, 4);
        break;
    }
    case S_CLOSE: {
        int base = fs->nactive;
        for (size_t k = 0; k < s.list.size(); ++k) alloc();
        for (size_t k = 0; k < s.list.size(); ++k) exprConv(s.list[k].get(), base + int(k), lw);
        if (s.list.empty()) alloc();
        callNative("close#", base, int(s.list.size()));
        break;
    }
    case S_LINEINPUT:
    case S_INPUT: {
        std::vector<Expr*> targets;
        if (s.kind == S_LINEINPUT) targets.push_back(s.target.get());
        for (auto& e : s.list) targets.push_back(e.get());
        for (Expr* t : targets) {
            fs->nactive = fs->localTop;
            int base = alloc();
            alloc();
            exprConv(s.e1.get(), base, lw);
            if (!makeRef(t, base + 1, nullptr)) throw CompileError{s.line, "Expected a variable to read into"};
            callNative(s.kind == S_LINEINPUT ? "lineinput#" : "input#", base, 2);
        }
        break;
    }
    case S_GET:
    case S_PUT: {
        // the variable goes by reference, so that its declared type and
        // length decide the bytes; Put also takes any value
        int base = fs->nactive;
        for (int k = 0; k < 3; ++k) alloc();
        exprConv(s.e1.get(), base, lw);
        if (s.e2) exprConv(s.e2.get(), base + 1, lw);
        else emit(OP_LOADI, base + 1, 0, T_ERRVAL);
        VarInfo ti;
        bool isVar = lvalueInfo(s.target.get(), ti) && makeRef(s.target.get(), base + 2, nullptr);
        if (!isVar) {
            if (s.kind == S_GET) throw CompileError{s.line, "Expected a variable to read into"};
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
        Stmt p;
        p.kind = S_WRITE;
        p.line = s.line;
        p.e1 = std::move(s.e1);
        for (auto& e : s.list) {
            p.list.push_back(std::move(e));
            p.seps.push_back(TK_COMMA);
        }
        if (!p.seps.empty()) p.seps.back() = TK_EOF_;
        printStat(p);
        s.e1 = std::move(p.e1);
        for (size_t k = 0; k < s.list.size(); ++k) s.list[k] = std::move(p.list[k]);
        break;
    }
    default:
        break;
    }
}

// ---- expressions ----------------------------------------------------------

void Compiler::exprTo(Expr* e, int dst)
{
    ER r = compile(e, dst);
    if (r.reg != dst) emit(OP_MOVE, dst, r.reg);
}

void Compiler::exprConv(Expr* e, int dst, const VarInfo& want)
{
    ER r = compile(e, dst);
    if (want.type == T_VARIANT || want.isArray || want.type == T_RECORD) {
        if (r.reg != dst) emit(OP_MOVE, dst, r.reg);
        return;
    }
    if (r.t != want.type || want.fixLen || (want.type == T_SINGLE))
        emit(OP_CVT, dst, r.reg, want.type | (want.fixLen << 8));
    else if (r.reg != dst)
        emit(OP_MOVE, dst, r.reg);
}

// Which instructions write R[a] and nothing else, never reading it first:
// their destination may be a variable's own register.
static bool writesOnlyA(uint16_t op)
{
    switch (op) {
    case OP_MOVE: case OP_LOADK: case OP_LOADI: case OP_LOADEMPTY: case OP_CVT: case OP_GETG:
    case OP_GETREF: case OP_ARRGET: case OP_FIELDGET: case OP_ERRGET:
        return true;
    default:
        return (op >= OP_ADD_I && op <= OP_CONCAT) || (op >= OP_GADD && op <= OP_GLIKE);
    }
}

// An array or record, or a Variant that may hold one: assigning it copies.
bool Compiler::mayHoldContainer(const ER& r, const Expr* e) const
{
    if (r.arr || r.t == T_RECORD) return true;
    if (r.t != T_VARIANT && r.t != T_EMPTY) return false;
    // an operator or a constant never makes an array
    return !(e->kind == E_BINARY || e->kind == E_UNARY || e->kind == E_INT || e->kind == E_FLOAT ||
             e->kind == E_STR || e->kind == E_BOOL);
}

// A register whose array or record no other variable holds: a temporary
// copied in place (kept as it is when nothing else holds its object), or
// a copy of a variable.
int Compiler::unshared(ER r, const Expr* e)
{
    if (!mayHoldContainer(r, e)) return r.reg;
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
    if (er.reg != r) emit(OP_MOVE, r, er.reg);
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
    ER r = compile(e, -1);
    bool same = want.type == T_VARIANT ? !mayHoldContainer(r, e)
                                       : r.t == want.type && !want.fixLen && want.type != T_SINGLE;
    if (want.type == T_VARIANT && !same) {
        // an array or record held by another name is copied, not shared
        emit(OP_COPY, var, r.reg, r.reg >= fs->localTop ? 2 : 0);
    } else if (!same) {
        emit(OP_CVT, var, r.reg, want.type | (want.fixLen << 8));
    } else if (r.reg != var) {
        Instr& last = fs->proc->code.back();
        if (r.reg >= fs->localTop && last.a == r.reg && writesOnlyA(last.op) && here() > 0) last.a = uint16_t(var);
        else emit(OP_MOVE, var, r.reg);
    }
    fs->nactive = save;
}

int Compiler::conv(ER er, VType t)
{
    if (er.t == t) return er.reg;
    int r = alloc();
    emit(OP_CVT, r, er.reg, t);
    return r;
}

ER Compiler::compile(Expr* e, int dst)
{
    m_line = e->line ? e->line : m_line;
    auto target = [&] { return dst >= 0 ? dst : alloc(); };
    switch (e->kind) {
    case E_INT: {
        int r = target();
        bool isInt = e->suffix != '&' && e->ival >= -32768 && e->ival <= 32767;
        if (e->ival < INT32_MIN || e->ival > INT32_MAX) {
            Value v;
            v.setDouble(double(e->ival));
            emit(OP_LOADK, r, konst(v));
            return {r, T_DOUBLE};
        }
        emit(OP_LOADI, r, int32_t(e->ival), isInt ? T_INT : T_LONG);
        return {r, isInt ? T_INT : T_LONG};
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
        emit(OP_LOADI, r, int32_t(e->ival), T_BOOL);
        return {r, T_BOOL};
    }
    case E_NOTHING: {
        int r = target();
        Value nothing;
        nothing.tag = T_NOTHING;
        emit(OP_LOADK, r, konst(nothing));
        return {r, T_VARIANT};
    }
    case E_MISSING:
        throw CompileError{e->line, "Expected an expression"};
    case E_FILENUM:
        return compile(e->a.get(), dst);
    case E_DATE: {
        int r = target();
        emit(OP_LOADK, r, konst(constValue(e)));
        return {r, T_DATE};
    }
    case E_WITH: {
        const WithObj& w = withs[size_t(e->ival)];
        if (w.isErr) throw CompileError{e->line, "Err is not a value: use .Number"};
        if (dst >= 0 && dst != w.reg) {
            emit(OP_MOVE, dst, w.reg);
            return {dst, T_RECORD, w.rec};
        }
        return {w.reg, T_RECORD, w.rec};
    }
    case E_NAMED:
        throw CompileError{e->line, "A named argument ('" + e->name + ":=') is allowed only in a call"};
    case E_UNARY: {
        int save = fs->nactive;
        ER a = compile(e->a.get(), -1);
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
            VType rt = a.t == T_LONG ? T_LONG : T_INT;
            emit(OP_NEG_L, r, a.reg);
            if (rt == T_INT) emit(OP_CVT, r, r, T_INT);
            return {r, rt};
        }
        if (a.t == T_DOUBLE || a.t == T_SINGLE || a.t == T_DATE) {
            int src = conv(a, T_DOUBLE);
            emit(OP_NEG_D, r, src);
            if (a.t == T_SINGLE) emit(OP_CVT, r, r, T_SINGLE);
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
        for (Expr* x = e; x->kind == E_BINARY; x = x->a.get()) spine.push_back(x);
        int slot = -1, above = save;
        if (spine.size() > 1) {
            fs->nactive = std::max(save, dst + 1);
            slot = alloc();
            alloc();
            above = fs->nactive;
        }
        ER l = compile(spine.back()->a.get(), -1);
        for (size_t i = spine.size(); i-- > 0;) {
            Expr* n = spine[i];
            int d = i == 0 ? dst : slot + int(i % 2);
            // x + 1, x - 1: the constant goes in the instruction
            if ((n->op == TK_PLUS || n->op == TK_MINUS) && n->b->kind == E_INT && !n->b->paren &&
                (l.t == T_LONG || (l.t == T_INT && n->b->suffix != '&')) && n->b->ival >= -32767 && n->b->ival <= 32767) {
                int32_t k = int32_t(n->op == TK_PLUS ? n->b->ival : -n->b->ival);
                if (i == 0 && d >= 0) fs->nactive = std::max(save, d + 1);
                else if (i == 0) fs->nactive = std::max(fs->nactive, save);
                int o = d >= 0 ? d : alloc();
                m_line = n->line;
                emit(l.t == T_LONG ? OP_ADDI_L : OP_ADDI_I, o, l.reg, k);
                l = {o, l.t};
            } else {
                ER r = compile(n->b.get(), -1);
                l = binary(n->op, l, r, d, n->line);
                if (i == 0 && d >= 0) fs->nactive = std::max(save, d + 1);
            }
            // below the top the result is in a turn register: what is
            // above them is free again
            if (i > 0) fs->nactive = above;
        }
        return l;
    }
    case E_NAME:
        return nameExpr(e, dst);
    case E_MEMBER:
        return memberExpr(e, dst);
    }
    throw CompileError{e->line, "Expected an expression"};
}

ER Compiler::binary(Tok op, ER l, ER r, int dst, int line)
{
    m_line = line;
    auto out = [&] { return dst >= 0 ? dst : alloc(); };
    bool nl = isNum(l.t), nr = isNum(r.t);
    // Currency runs on the generic operators, which keep it exact
    if (l.t == T_CURRENCY || r.t == T_CURRENCY) nl = nr = false;
    auto arith3 = [&](OpCode i, OpCode lo, OpCode d, OpCode g) -> ER {
        if (nl && nr) {
            VType pt = promote(l.t, r.t);
            if (pt == T_INT && i != OP_COUNT) {
                int a = conv(l, T_INT), b = conv(r, T_INT);
                int o = out();
                emit(i, o, a, b);
                if (l.t == T_BYTE && r.t == T_BYTE) {
                    // Byte with Byte stays a Byte: outside 0..255 is an overflow
                    emit(OP_CVT, o, o, T_BYTE);
                    return {o, T_BYTE};
                }
                return {o, T_INT};
            }
            if ((pt == T_INT || pt == T_LONG) && lo != OP_COUNT) {
                int a = conv(l, T_LONG), b = conv(r, T_LONG);
                int o = out();
                emit(lo, o, a, b);
                return {o, T_LONG};
            }
            int a = conv(l, T_DOUBLE), b = conv(r, T_DOUBLE);
            int o = out();
            emit(d, o, a, b);
            if (pt == T_SINGLE) {
                emit(OP_CVT, o, o, T_SINGLE);
                return {o, T_SINGLE};
            }
            return {o, T_DOUBLE};
        }
        int o = out();
        emit(g, o, l.reg, r.reg);
        return {o, T_VARIANT};
    };
    auto compare = [&](OpCode lo, OpCode d, OpCode st, OpCode g) -> ER {
        int o;
        if (nl && nr) {
            VType pt = promote(l.t, r.t);
            if (pt == T_INT || pt == T_LONG) {
                int a = conv(l, T_LONG), b = conv(r, T_LONG);
                o = out();
                emit(lo, o, a, b);
            } else {
                int a = conv(l, T_DOUBLE), b = conv(r, T_DOUBLE);
                o = out();
                emit(d, o, a, b);
            }
        } else if (ast.optionCompareText) {
            o = out();
            static_assert(OP_GE_T - OP_EQ_T == OP_GGE - OP_GEQ, "text comparisons in the order of the generic ones");
            emit(OpCode(OP_EQ_T + (g - OP_GEQ)), o, l.reg, r.reg);
        } else if (l.t == T_STRING && r.t == T_STRING) {
            o = out();
            emit(st, o, l.reg, r.reg);
        } else {
            o = out();
            emit(g, o, l.reg, r.reg);
        }
        return {o, T_BOOL};
    };
    // a date plus or minus a number is a date; the difference of two dates
    // is a number of days
    auto dated = [&](ER res) -> ER {
        if (res.t != T_DOUBLE || (l.t != T_DATE && r.t != T_DATE) || (op == TK_MINUS && l.t == T_DATE && r.t == T_DATE))
            return res;
        emit(OP_CVT, res.reg, res.reg, T_DATE);
        return {res.reg, T_DATE};
    };
    switch (op) {
    case TK_PLUS:
        if (l.t == T_STRING && r.t == T_STRING) {
            int o = out();
            emit(OP_CONCAT, o, l.reg, r.reg);
            return {o, T_STRING};
        }
        return dated(arith3(OP_ADD_I, OP_ADD_L, OP_ADD_D, OP_GADD));
    case TK_MINUS: return dated(arith3(OP_SUB_I, OP_SUB_L, OP_SUB_D, OP_GSUB));
    case TK_STAR: return arith3(OP_MUL_I, OP_MUL_L, OP_MUL_D, OP_GMUL);
    case TK_SLASH: {
        if (nl && nr) {
            int a = conv(l, T_DOUBLE), b = conv(r, T_DOUBLE);
            int o = out();
            emit(OP_DIV_D, o, a, b);
            if (promote(l.t, r.t) == T_SINGLE) {
                emit(OP_CVT, o, o, T_SINGLE);
                return {o, T_SINGLE};
            }
            return {o, T_DOUBLE};
        }
        int o = out();
        emit(OP_GDIV, o, l.reg, r.reg);
        return {o, T_VARIANT};
    }
    case TK_BSLASH:
    case TK_MOD: {
        if (nl && nr) {
            VType pt = promote(l.t, r.t);
            int a = conv(l, T_LONG), b = conv(r, T_LONG);
            int o = out();
            emit(op == TK_MOD ? OP_MOD_L : OP_IDIV_L, o, a, b);
            if (pt == T_INT) {
                emit(OP_CVT, o, o, T_INT);
                return {o, T_INT};
            }
            return {o, T_LONG};
        }
        int o = out();
        emit(op == TK_MOD ? OP_GMOD : OP_GIDIV, o, l.reg, r.reg);
        return {o, T_VARIANT};
    }
    case TK_CARET:
        if (nl && nr) {
            int a = conv(l, T_DOUBLE), b = conv(r, T_DOUBLE);
            int o = out();
            emit(OP_POW_D, o, a, b);
            return {o, T_DOUBLE};
        } else {
            int o = out();
            emit(OP_GPOW, o, l.reg, r.reg);
            return {o, T_VARIANT};
        }
    case TK_AMP: {
        bool sl = l.t == T_STRING || isNum(l.t), sr = r.t == T_STRING || isNum(r.t);
        if (sl && sr) {
            int a = conv(l, T_STRING), b = conv(r, T_STRING);
            int o = out();
            emit(OP_CONCAT, o, a, b);
            return {o, T_STRING};
        }
        int o = out();
        emit(OP_GCONCAT, o, l.reg, r.reg);
        return {o, T_STRING};
    }
    case TK_EQ: return compare(OP_EQ_L, OP_EQ_D, OP_EQ_S, OP_GEQ);
    case TK_NE: return compare(OP_NE_L, OP_NE_D, OP_NE_S, OP_GNE);
    case TK_LT: return compare(OP_LT_L, OP_LT_D, OP_LT_S, OP_GLT);
    case TK_LE: return compare(OP_LE_L, OP_LE_D, OP_LE_S, OP_GLE);
    case TK_GT: return compare(OP_GT_L, OP_GT_D, OP_GT_S, OP_GGT);
    case TK_GE: return compare(OP_GE_L, OP_GE_D, OP_GE_S, OP_GGE);
    case TK_IS: {
        int o = out();
        emit(OP_GEQ, o, l.reg, r.reg);
        return {o, T_BOOL};
    }
    case TK_LIKE: {
        int o = out();
        emit(ast.optionCompareText ? OP_LIKE_T : OP_GLIKE, o, l.reg, r.reg);
        return {o, T_BOOL};
    }
    case TK_AND:
    case TK_OR:
    case TK_XOR: {
        OpCode typed = op == TK_AND ? OP_AND_L : op == TK_OR ? OP_OR_L : OP_XOR_L;
        OpCode gen = op == TK_AND ? OP_GAND : op == TK_OR ? OP_GOR : OP_GXOR;
        if (l.t >= T_BOOL && l.t <= T_LONG && r.t >= T_BOOL && r.t <= T_LONG) {
            int o = out();
            emit(typed, o, l.reg, r.reg);
            return {o, l.t > r.t ? l.t : r.t};
        }
        int o = out();
        emit(gen, o, l.reg, r.reg);
        return {o, T_VARIANT};
    }
    case TK_EQV:
    case TK_IMP: {
        int o = out();
        emit(op == TK_EQV ? OP_GEQV : OP_GIMP, o, l.reg, r.reg);
        return {o, T_VARIANT};
    }
    default:
        throw CompileError{line, std::string("Unexpected operator ") + tokenText[op]};
    }
}

int Compiler::indices(std::vector<ExprP>& args)
{
    int first = fs->nactive;
    for (size_t k = 0; k < args.size(); ++k) alloc();
    VarInfo lw;
    lw.type = T_LONG;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k]->kind == E_MISSING) throw CompileError{args[k]->line, "Missing array index"};
        int save = fs->nactive;
        exprConv(args[k].get(), first + int(k), lw);
        fs->nactive = save;
    }
    if (args.empty() || args.size() > 8) throw CompileError{m_line, "An array takes 1 to 8 indices"};
    return first;
}

ER Compiler::arrayReg(Expr* e)
{
    if (e->kind == E_NAME) {
        std::string key = lowerCase(e->name);
        if (const Local* l = findLocal(key)) {
            ER r{l->index, l->info.type, l->info.rec, true};
            if (!l->info.isArray && l->info.type != T_VARIANT) throw CompileError{e->line, "'" + e->name + "' is not an array"};
            if (l->kind == Local::Reg) return r;
            if (l->kind == Local::Const) throw CompileError{e->line, "'" + e->name + "' is not an array"};
            r.reg = alloc();
            emit(l->kind == Local::RefParam ? OP_GETREF : OP_GETG, r.reg, l->index);
            return r;
        }
        const Symbol* s = lookup(key);
        if (s && s->kind == Symbol::Global) {
            if (!s->info.isArray && s->info.type != T_VARIANT) throw CompileError{e->line, "'" + e->name + "' is not an array"};
            ER r{alloc(), s->info.type, s->info.rec, true};
            emit(OP_GETG, r.reg, s->index);
            return r;
        }
        if (!s && !e->hasArgs && nativeOf(key) < 0) {
            const Local* l = implicitLocal(e);
            return {l->index, T_VARIANT, nullptr, true};
        }
        throw CompileError{e->line, "'" + e->name + "' is not an array"};
    }
    if (e->kind == E_MEMBER) {
        ER b = compile(e->a.get(), -1);
        const TypeDef* td = recordOf(b, e->line);
        int fi = td->find(lowerCase(e->name));
        if (fi < 0) throw CompileError{e->line, "Type " + td->name + " has no field '" + e->name + "'"};
        const FieldDef& f = td->fields[size_t(fi)];
        if (!f.count) throw CompileError{e->line, "Field '" + e->name + "' is not an array"};
        ER r{alloc(), f.type, f.rec, true};
        emit(OP_FIELDGET, r.reg, b.reg, fi);
        return r;
    }
    throw CompileError{e->line, "Expected an array"};
}

ER Compiler::nameExpr(Expr* e, int dst)
{
    auto out = [&] { return dst >= 0 ? dst : alloc(); };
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
        fs->nactive = save;
        int o = out();
        emit(OP_ARRGET, o, arr.reg, idxList(first, int(e->args.size())));
        if (dst < 0) fs->nactive = std::max(fs->nactive, first + int(e->args.size()));
        return {o, arr.t == T_EMPTY ? T_VARIANT : arr.t, arr.rec, false};
    };
    if (const Local* l = findLocal(key)) {
        if (l->kind == Local::Const) {
            int o = out();
            emit(OP_LOADK, o, konst(l->value));
            return {o, l->info.type};
        }
        if (e->hasArgs) {
            if (e->args.empty()) return arrayReg(e);
            return element(arrayReg(e));
        }
        if (l->kind == Local::Reg) {
            if (dst >= 0 && dst != l->index) {
                emit(OP_MOVE, dst, l->index);
                return {dst, l->info.type, l->info.rec, l->info.isArray};
            }
            return {l->index, l->info.type, l->info.rec, l->info.isArray};
        }
        int o = out();
        emit(l->kind == Local::RefParam ? OP_GETREF : OP_GETG, o, l->index);
        return {o, l->info.type, l->info.rec, l->info.isArray};
    }
    if (key == fs->procKey && fs->resultReg >= 0 && !e->hasArgs) {
        if (dst >= 0) {
            emit(OP_MOVE, dst, fs->resultReg);
            return {dst, fs->proc->ret.type, fs->proc->ret.rec};
        }
        return {fs->resultReg, fs->proc->ret.type, fs->proc->ret.rec};
    }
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
                if (e->args.empty()) return arrayReg(e);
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
            throw CompileError{e->line, "'" + e->name + "' is a Type, not a value"};
        }
    }
    if (nativeOf(key) >= 0) return callExpr(e, dst, true);
    if (e->hasArgs) throw CompileError{e->line, "Sub or Function not defined: '" + e->name + "'"};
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
    if (isErrObject(e->a.get())) {
        int which = key == "number" ? 0 : key == "description" ? 1 : key == "source" ? 2 : -1;
        if (which < 0) throw CompileError{e->line, "Err has no property '" + e->name + "'"};
        int o = out();
        emit(OP_ERRGET, o, which);
        return {o, which == 0 ? T_LONG : T_STRING};
    }
    int save = fs->nactive;
    ER b = compile(e->a.get(), -1);
    const TypeDef* td = recordOf(b, e->line);
    int fi = td->find(key);
    if (fi < 0) throw CompileError{e->line, "Type " + td->name + " has no field '" + e->name + "'"};
    const FieldDef& f = td->fields[size_t(fi)];
    if (e->hasArgs) {
        if (!f.count) throw CompileError{e->line, "Field '" + e->name + "' is not an array"};
        int arr = alloc();
        emit(OP_FIELDGET, arr, b.reg, fi);
        int first = indices(e->args);
        if (dst >= 0) fs->nactive = std::max(save, dst + 1);
        int o = out();
        emit(OP_ARRGET, o, arr, idxList(first, int(e->args.size())));
        return {o, f.type, f.rec};
    }
    if (dst >= 0) fs->nactive = std::max(save, dst + 1);
    int o = out();
    emit(OP_FIELDGET, o, b.reg, fi);
    return {o, f.type, f.rec, f.count > 0};
}

ER Compiler::callExpr(Expr* e, int dst, bool needResult)
{
    std::string key = lowerCase(e->name);
    const Symbol* s = lookup(key);
    int nat = s ? -1 : nativeOf(key);
    ER r = callSymbol(key, s, nat, e->args, e->line, needResult, e->name);
    if (dst >= 0 && dst != r.reg) {
        emit(OP_MOVE, dst, r.reg);
        r.reg = dst;
    }
    return r;
}

bool Compiler::lvalueInfo(Expr* e, VarInfo& info)
{
    if (e->paren) return false;
    if (e->kind == E_NAME) {
        std::string key = lowerCase(e->name);
        if (e->name == "\x01hidden") return false;
        if (const Local* l = findLocal(key)) {
            if (l->kind == Local::Const) return false;
            info = l->info;
            if (e->hasArgs) {
                if (e->args.empty()) return l->info.isArray || l->info.type == T_VARIANT;
                if (!l->info.isArray && l->info.type != T_VARIANT) return false;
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
            if (s->kind != Symbol::Global) return false;
            info = s->info;
            if (e->hasArgs && !e->args.empty()) info.isArray = false;
            return true;
        }
        if (nativeOf(key) >= 0 || e->hasArgs) return false;
        info = implicitLocal(e)->info;
        return true;
    }
    if (e->kind == E_WITH) {
        if (withs[size_t(e->ival)].isErr) return false;
        info = VarInfo{};
        info.type = T_RECORD;
        info.rec = withs[size_t(e->ival)].rec;
        return true;
    }
    if (e->kind == E_MEMBER) {
        if (isErrObject(e->a.get())) return false;
        VarInfo bi;
        if (!lvalueInfo(e->a.get(), bi) || bi.type != T_RECORD || bi.isArray || !bi.rec) {
            // an element of an array of records: a(1).x
            if (!(e->a->kind == E_NAME && e->a->hasArgs && bi.type == T_RECORD && bi.rec)) return false;
        }
        int fi = bi.rec->find(lowerCase(e->name));
        if (fi < 0) return false;
        const FieldDef& f = bi.rec->fields[size_t(fi)];
        info.type = f.type;
        info.fixLen = f.fixLen;
        info.rec = f.rec;
        info.isArray = f.count > 0 && !e->hasArgs;
        return true;
    }
    return false;
}

bool Compiler::makeRef(Expr* e, int dst, VarInfo* infoOut)
{
    VarInfo info;
    if (!lvalueInfo(e, info)) return false;
    if (infoOut) *infoOut = info;
    int save = fs->nactive;
    if (fs->nactive <= dst) fs->nactive = dst + 1;
    if (e->kind == E_NAME) {
        std::string key = lowerCase(e->name);
        const Local* l = findLocal(key);
        if (e->hasArgs && !e->args.empty()) {
            ER arr = arrayReg(e);
            int first = indices(e->args);
            emit(OP_REFELEM, dst, arr.reg, idxList(first, int(e->args.size())));
        } else if (l) {
            if (l->kind == Local::Static) emit(OP_REFGLOBAL, dst, l->index, refType(info));
            else emit(OP_REFLOCAL, dst, l->index, refType(info));
        } else if (key == fs->procKey && fs->resultReg >= 0) {
            emit(OP_REFLOCAL, dst, fs->resultReg, refType(info));
        } else {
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

void Compiler::argsTo(const std::vector<ParamInfo>& params, std::vector<ExprP>& args, int base, int line, const std::string& name, bool declared)
{
    bool rest = !params.empty() && params.back().paramArray;
    size_t fixed = params.size() - (rest ? 1 : 0);
    if (args.size() > params.size() && !rest) throw CompileError{line, "Too many arguments to '" + name + "'"};
    if (rest) {
        // the arguments past the fixed ones become the ParamArray's Variant
        // array, made as Array() makes one
        int r = base + int(fixed);
        fs->nactive = std::max(fs->nactive, base + int(params.size()));
        size_t n = args.size() > fixed ? args.size() - fixed : 0;
        int first = fs->nactive;
        for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) alloc();
        for (size_t k = 0; k < n; ++k) {
            Expr* a = args[fixed + k].get();
            if (a->kind == E_MISSING) emit(OP_LOADI, first + int(k), 0, T_ERRVAL);
            else exprTo(a, first + int(k));
        }
        m_line = line;
        emit(OP_CALLN, first, nativeOf("array"), int(n));
        emit(OP_MOVE, r, first);
        fs->nactive = first;
    }
    for (size_t k = 0; k < fixed; ++k) {
        const ParamInfo& p = params[k];
        Expr* a = k < args.size() ? args[k].get() : nullptr;
        if (a && a->kind == E_MISSING) a = nullptr;
        int r = base + int(k);
        fs->nactive = std::max(fs->nactive, r + 1);
        if (!a) {
            if (!p.optional) throw CompileError{line, "Argument not optional: '" + p.name + "' of '" + name + "'"};
            if (p.hasDefault) emit(OP_LOADK, r, konst(convertTo(p.def, p.info.type == T_VARIANT ? VType(p.def.tag) : p.info.type)));
            else if (p.info.type == T_VARIANT && !p.info.isArray) emit(OP_LOADI, r, 0, T_ERRVAL);
            else if (p.info.isArray) throw CompileError{line, "An array argument cannot be left out"};
            else if (p.info.type == T_RECORD) throw CompileError{line, "A record argument cannot be left out"};
            else emit(OP_LOADK, r, konst(defaultValue(p.info)));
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
                bool match = p.info.isArray ? ai.isArray && (p.info.type == T_VARIANT || ai.type == p.info.type)
                                            : !ai.isArray && (p.info.type == T_VARIANT || (ai.type == p.info.type && ai.rec == p.info.rec));
                if (p.info.type == T_VARIANT && !p.info.isArray && ai.isArray) match = true;
                if (match) {
                    makeRef(a, r, nullptr);
                    continue;
                }
                if (p.info.isArray || p.info.type == T_RECORD)
                    throw CompileError{line, "Argument type mismatch: '" + p.name + "' of '" + name + "'"};
            } else if (p.info.isArray) {
                throw CompileError{line, "Expected an array for '" + p.name + "' of '" + name + "'"};
            }
        }
        if (p.info.type == T_VARIANT && !p.info.isArray) {
            // a Variant argument by value gets its own copy of an array
            unsharedTo(a, r);
            continue;
        }
        exprConv(a, r, p.info);
        if (p.info.type == T_RECORD || p.info.isArray) emit(OP_COPY, r, r);
    }
}

static ExprP missingArg(int line)
{
    auto m = std::make_unique<Expr>();
    m->kind = E_MISSING;
    m->line = line;
    return m;
}

static std::vector<std::string> paramNames(const std::vector<ParamInfo>& params)
{
    std::vector<std::string> names;
    for (const auto& p : params)
        if (!p.paramArray) names.push_back(p.optional ? "[" + p.name + "]" : p.name);
    return names;
}

// Calls with name:=value: each named argument goes to the place of its
// parameter, after the positional ones; places left empty are omitted
// arguments.  names[k] is parameter k's name, "[name]" when optional.
void Compiler::placeNamedArgs(std::vector<ExprP>& args, const std::vector<std::string>& names, int line, const std::string& shown)
{
    if (std::none_of(args.begin(), args.end(), [](const ExprP& a) { return a->kind == E_NAMED; })) return;
    auto bare = [](const std::string& n) { return lowerCase(n[0] == '[' ? n.substr(1, n.size() - 2) : n); };
    std::vector<ExprP> placed;
    size_t k = 0;
    for (; k < args.size() && args[k]->kind != E_NAMED; ++k) placed.push_back(std::move(args[k]));
    for (; k < args.size(); ++k) {
        Expr* a = args[k].get();
        if (a->kind != E_NAMED) throw CompileError{a->line ? a->line : line, "A positional argument follows a named one in the call of '" + shown + "'"};
        std::string key = lowerCase(a->name);
        size_t j = 0;
        while (j < names.size() && bare(names[j]) != key) ++j;
        if (j == names.size()) throw CompileError{a->line, "Named argument not found: '" + a->name + "' of '" + shown + "'"};
        if (placed.size() <= j) placed.resize(j + 1);
        if (placed[j] && placed[j]->kind != E_MISSING) throw CompileError{a->line, "Argument '" + a->name + "' of '" + shown + "' is given twice"};
        placed[j] = std::move(a->a);
    }
    for (size_t j = 0; j < placed.size(); ++j) {
        if (!placed[j]) placed[j] = missingArg(line);
        if (placed[j]->kind == E_MISSING && j < names.size() && names[j][0] != '[')
            throw CompileError{line, "Argument not optional: '" + names[j] + "' of '" + shown + "'"};
    }
    for (size_t j = placed.size(); j < names.size(); ++j)
        if (names[j][0] != '[') throw CompileError{line, "Argument not optional: '" + names[j] + "' of '" + shown + "'"};
    args = std::move(placed);
}

// Under Option Compare Text, InStr and StrComp without their compare
// argument get 1 (text); InStr(s, f) becomes InStr(, s, f, 1).  InStrRev,
// Replace and Split compare binary when it is left out, whatever the
// module's option.
void Compiler::textCompareArgs(const std::string& key, const Native& nv, std::vector<ExprP>& args, int line)
{
    size_t at = key == "instr" ? 3 : key == "strcomp" ? 2 : 0;
    if (!at || int(at) >= nv.maxArgs) return;
    if (key == "instr" && args.size() == 2) args.insert(args.begin(), missingArg(line));
    while (args.size() <= at) args.push_back(missingArg(line));
    if (args[at]->kind != E_MISSING) return;
    args[at]->kind = E_INT;
    args[at]->ival = 1;
}

ER Compiler::callSymbol(const std::string& key, const Symbol* s, int nat, std::vector<ExprP>& args, int line, bool needResult, const std::string& shown)
{
    m_line = line;
    int base = fs->nactive;
    if (s && s->kind == Symbol::Proc_) {
        Proc* p = S.procs[size_t(s->index)].get();
        placeNamedArgs(args, paramNames(p->params), line, shown);
        if (needResult && !p->isFunction) throw CompileError{line, "'" + shown + "' is a Sub and has no value"};
        int n = std::max<int>(int(p->params.size()), 1);
        for (int k = 0; k < n; ++k) alloc();
        argsTo(p->params, args, base, line, shown);
        m_line = line;
        emit(OP_CALL, base, s->index, int(p->params.size()));
        fs->nactive = base + 1;
        return {base, p->isFunction ? p->ret.type : T_VARIANT, p->ret.rec};
    }
    if (s && s->kind == Symbol::Declare) {
        DeclaredFn* d = S.declares[size_t(s->index)].get();
        if (needResult && !d->isFunction) throw CompileError{line, "'" + shown + "' is a Sub and has no value"};
        placeNamedArgs(args, paramNames(d->params), line, shown);
        int n = std::max<int>(int(d->params.size()), 1);
        for (int k = 0; k < n; ++k) alloc();
        argsTo(d->params, args, base, line, shown, true);
        m_line = line;
        emit(OP_CALLD, base, s->index, int(d->params.size()));
        fs->nactive = base + 1;
        return {base, d->isFunction ? d->ret.type : T_VARIANT};
    }
    if (nat < 0 && s && s->kind == Symbol::Native_) nat = s->index;
    if (nat >= 0 && ast.optionBase == 1 && key == "array") nat = nativeOf("array base 1");
    if (nat >= 0 && key == "len" && args.size() == 1 && args[0]->kind != E_MISSING) {
        // Len of a variable of a number type is its size in bytes
        VarInfo vi;
        int size = 0;
        if (lvalueInfo(args[0].get(), vi) && !vi.isArray) size = rawSize(vi.type);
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
            if (!list) throw CompileError{line, "'" + shown + "' takes no named arguments"};
            std::vector<std::string> names;
            for (const char* p = list; *p;) {
                const char* q = std::strchr(p, ',');
                if (!q) q = p + std::strlen(p);
                if (int(names.size()) < nv.maxArgs) names.emplace_back(p, q);
                p = *q ? q + 1 : q;
            }
            placeNamedArgs(args, names, line, shown);
        }
        if (ast.optionCompareText && nv.fn) textCompareArgs(key, nv, args, line);
        int n = int(args.size());
        if (n < nv.minArgs || n > nv.maxArgs)
            throw CompileError{line, "Wrong number of arguments to '" + shown + "'"};
        for (int k = 0; k < std::max(n, 1); ++k) alloc();
        for (int k = 0; k < n; ++k) {
            Expr* a = args[size_t(k)].get();
            int r = base + k;
            if (a->kind == E_MISSING) {
                emit(OP_LOADI, r, 0, T_ERRVAL);
                continue;
            }
            if (k < 32 && (nv.refArgs & (1u << k))) {
                if (!makeRef(a, r, nullptr)) throw CompileError{line, "Expected a variable as argument " + std::to_string(k + 1) + " of '" + shown + "'"};
                continue;
            }
            exprTo(a, r);
        }
        m_line = line;
        emit(OP_CALLN, base, nat, n);
        fs->nactive = base + 1;
        return {base, nv.ret};
    }
    if (s && s->kind == Symbol::Global) throw CompileError{line, "'" + shown + "' is a variable, not a Sub"};
    throw CompileError{line, "Sub or Function not defined: '" + shown + "'"};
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
                placeNamedArgs(s.list, {"number", "[source]", "[description]", "[helpfile]", "[helpcontext]"}, s.line, "Err.Raise");
                if (s.list.empty() || s.list[0]->kind == E_MISSING) throw CompileError{s.line, "Err.Raise needs an error number"};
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
                emit(OP_RAISE, num, desc, source >= 0 ? source + 1 : -1);
                return;
            }
        }
        throw CompileError{s.line, "Unknown method '" + t->name + "'"};
    }
    if (t->kind != E_NAME) throw CompileError{s.line, "Expected a Sub name"};
    std::string key = lowerCase(t->name);
    if (const Local* l = findLocal(key)) {
        (void)l;
        throw CompileError{s.line, "'" + t->name + "' is a variable, not a Sub"};
    }
    const Symbol* sym = lookup(key);
    int nat = sym ? -1 : nativeOf(key);
    callSymbol(key, sym, nat, s.list, s.line, false, t->name);
}

// Mid(s, start[, length]) = text: replaces characters of the variable s
// in place; s keeps its length.
void Compiler::midStatement(Expr* target, Expr* value)
{
    auto& args = target->args;
    if (args.size() < 2 || args.size() > 3 || args[0]->kind == E_MISSING || args[1]->kind == E_MISSING)
        throw CompileError{target->line, "Expected Mid(variable, start[, length]) = text"};
    int base = fs->nactive;
    for (int k = 0; k < 4; ++k) alloc();
    VarInfo vi;
    if (!lvalueInfo(args[0].get(), vi) || vi.isArray || (vi.type != T_STRING && vi.type != T_VARIANT) ||
        !makeRef(args[0].get(), base, nullptr))
        throw CompileError{target->line, "Mid needs a String variable to change"};
    VarInfo lw;
    lw.type = T_LONG;
    VarInfo sw;
    sw.type = T_STRING;
    exprConv(args[1].get(), base + 1, lw);
    if (args.size() == 3 && args[2]->kind != E_MISSING) exprConv(args[2].get(), base + 2, lw);
    else emit(OP_LOADI, base + 2, 0, T_ERRVAL);
    exprConv(value, base + 3, sw);
    m_line = target->line;
    int nat = nativeOf("mid=");
    if (nat < 0) throw CompileError{target->line, "internal: missing mid="};
    emit(OP_CALLN, base, nat, 4);
    fs->nactive = base + 1;
}

void Compiler::assign(Expr* target, Expr* value)
{
    if (target->kind == E_NAME && !target->hasArgs) {
        std::string key = lowerCase(target->name);
        const Local* l = findLocal(key);
        Local result;
        if (!l && key == fs->procKey && fs->resultReg >= 0) {
            result.kind = Local::Reg;
            result.index = fs->resultReg;
            result.info = fs->proc->ret;
            l = &result;
        }
        const Symbol* g = l ? nullptr : lookup(key);
        if (!l && !g) {
            if (nativeOf(key) >= 0) throw CompileError{target->line, "Cannot assign to the function '" + target->name + "'"};
            l = implicitLocal(target);
        }
        if (l && l->kind == Local::Const) throw CompileError{target->line, "Cannot assign to the constant '" + target->name + "'"};
        if (g && g->kind != Symbol::Global) throw CompileError{target->line, "Cannot assign to '" + target->name + "'"};
        VarInfo info = l ? l->info : g->info;
        bool deep = info.isArray || info.type == T_RECORD;
        if (l && l->kind == Local::Reg) {
            // s = s & x appends in place
            if (info.type == T_STRING && !info.fixLen && !info.isArray && value->kind == E_BINARY &&
                (value->op == TK_AMP || value->op == TK_PLUS) && value->a->kind == E_NAME && !value->a->hasArgs &&
                !value->a->paren && lowerCase(value->a->name) == key) {
                ER r = compile(value->b.get(), -1);
                if (r.t == T_STRING || (value->op == TK_AMP && isNum(r.t))) {
                    emit(OP_APPEND, l->index, conv(r, T_STRING));
                    return;
                }
                int o = alloc();
                ER me{l->index, T_STRING};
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
        int t = alloc();
        if (info.type == T_VARIANT && !deep && !(l && l->kind == Local::RefParam)) unsharedTo(value, t);
        else exprConv(value, t, info);
        if (deep) emit(OP_COPY, t, t);
        if (l && l->kind == Local::RefParam) emit(OP_SETREF, t, l->index);
        else emit(OP_SETG, t, l ? l->index : g->index);
        return;
    }
    if (target->kind == E_NAME) {
        std::string key = lowerCase(target->name);
        if (target->args.empty()) throw CompileError{target->line, "Expected an index"};
        const Local* l = findLocal(key);
        const Symbol* g = l ? nullptr : lookup(key);
        if (!l && !(g && g->kind == Symbol::Global) && key == "mid" && key != fs->procKey) {
            midStatement(target, value);
            return;
        }
        if (!l && !(g && g->kind == Symbol::Global)) {
            if (key == fs->procKey) throw CompileError{target->line, "Cannot assign to a call of '" + target->name + "'"};
            throw CompileError{target->line, "'" + target->name + "' is not an array"};
        }
        ER arr = arrayReg(target);
        int first = indices(target->args);
        ER v = compile(value, -1);
        int vr = v.reg;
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
            throw CompileError{target->line, "Use Err.Raise to set an error"};
        ER b = compile(target->a.get(), -1);
        const TypeDef* td = recordOf(b, target->line);
        int fi = td->find(lowerCase(target->name));
        if (fi < 0) throw CompileError{target->line, "Type " + td->name + " has no field '" + target->name + "'"};
        if (target->hasArgs) {
            int arr = alloc();
            emit(OP_FIELDGET, arr, b.reg, fi);
            int first = indices(target->args);
            ER v = compile(value, -1);
            const FieldDef& f = td->fields[size_t(fi)];
            emit(OP_ARRSET, f.type == T_VARIANT ? unshared(v, value) : v.reg, arr, idxList(first, int(target->args.size())));
            return;
        }
        ER v = compile(value, -1);
        int vr = v.reg;
        if (td->fields[size_t(fi)].type == T_VARIANT && !td->fields[size_t(fi)].count) {
            vr = unshared(v, value);
        } else if (v.t == T_RECORD || v.arr) {
            vr = alloc();
            emit(OP_COPY, vr, v.reg);
        }
        emit(OP_FIELDSET, vr, b.reg, fi);
        return;
    }
    throw CompileError{target->line, "Cannot assign to this expression"};
}

Proc* Compiler::compileScratchProc(bool isExpr, const ScratchScope* scope)
{
    ProcDecl pd;
    pd.name = isExpr ? "__eval__" : "__exec__";
    pd.isFunction = isExpr;
    pd.line = 1;
    pd.body = std::move(ast.statements);
    auto p = std::make_unique<Proc>();
    p->name = pd.name;
    p->module = M;
    p->isFunction = isExpr;
    if (scope) p->params = scope->params;
    Proc* raw = p.get();
    S.procs.push_back(std::move(p));
    compileProc(pd, raw);
    return raw;
}

} // namespace

void compileModule(State& S, const std::string& name, std::string_view text)
{
    LoadMark mark = markState(S);
    // A module loaded again replaces the names of its earlier version.
    std::string key = lowerCase(name);
    std::vector<std::pair<std::string, Symbol>> replaced;
    for (auto& m : S.modules)
        if (lowerCase(m->name) == key)
            for (auto it = S.publicNames.begin(); it != S.publicNames.end();) {
                if (it->second.module == m.get()) {
                    replaced.emplace_back(it->first, std::move(it->second));
                    it = S.publicNames.erase(it);
                } else {
                    ++it;
                }
            }
    try {
        ModuleAst ast = parseModule(text, false);
        auto mod = std::make_unique<Module>();
        mod->name = name;
        Module* M = mod.get();
        S.modules.push_back(std::move(mod));
        Compiler c(S, M, ast);
        c.compileDeclarations();
        c.compileBodies();
        c.commit();
    } catch (...) {
        rollbackState(S, mark);
        for (auto& [k, v] : replaced) S.publicNames[k] = std::move(v);
        throw;
    }
}

Proc* compileScratch(State& S, std::string_view text, bool isExpression, const ScratchScope* scope)
{
    std::string src = isExpression ? "__eval__ = " + std::string(text) : std::string(text);
    ModuleAst ast = parseModule(src, true);
    auto mod = std::make_unique<Module>();
    mod->name = "(immediate)";
    Module* M = mod.get();
    if (scope) {
        if (scope->module) M->privateNames = scope->module->privateNames;
        for (const auto& [key, sym] : scope->names) M->privateNames[key] = sym;
    }
    S.modules.push_back(std::move(mod));
    Compiler c(S, M, ast);
    c.compileDeclarations();
    c.compileBodies();
    return c.compileScratchProc(isExpression, scope);
}

} // namespace vtbeng
