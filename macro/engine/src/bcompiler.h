// The code generator's own types, shared by its files: bcode.cpp (loading
// a module, the scratch procedures of execute and evaluate),
// bcode_decl.cpp (module-level declarations, procedures and their locals),
// bcode_stmt.cpp (statements) and bcode_expr.cpp (expressions, calls and
// references).  Nothing outside the code generator includes it.
#pragma once

#include "bcode.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vtbeng::codegen {

struct ER {
    int reg;
    VType t;
    const TypeDef* rec = nullptr;
    bool arr = false;
    int loadPc = -1; // an Integer, Long or Boolean constant: the pc of its LOADI
};

struct Local {
    enum Kind { Reg, RefParam, Static, Const } kind = Reg;
    int index = 0; // register or global
    VarInfo info;
    Value value; // Const
};

struct FuncState {
    Proc* proc = nullptr;
    std::string procKey;
    int resultReg = -1;
    std::unordered_map<std::string, Local> locals;
    int nactive = 0;
    std::unordered_map<std::string, int> labels;
    struct Fixup {
        int pc;
        std::string label;
        int line;
        bool onError;
        std::vector<int> open;
    };
    std::vector<Fixup> fixups;
    // The For, For Each and With blocks around the statement being
    // compiled (their numbers), and those around each label: a jump may
    // not enter one of them from outside, for it would skip the setting
    // up of its counter, limit or object.
    struct OpenBlock {
        int id;
        const char* what;
    };
    std::vector<OpenBlock> open;
    int nextBlockId = 0;
    std::unordered_map<std::string, std::vector<OpenBlock>> labelBlocks;
    std::vector<std::vector<int>> exitFor, exitDo;
    int localTop = 0;    // temporaries start here
    int implicitTop = 0; // above the implicit locals made so far
    bool usesGoSub = false;
    std::vector<std::pair<int, VarInfo>> inits;
};

class Compiler {
public:
    Compiler(State& S, Module* M, ModuleAst& ast)
        : S(S)
        , M(M)
        , ast(ast)
    {
    }

    void compileDeclarations();
    void compileBodies();
    Proc* compileScratchProc(bool isExpr, const ScratchScope* scope);
    void commit();

private:
    // names
    const Symbol* lookup(const std::string& key) const
    {
        auto p = M->privateNames.find(key);
        if (p != M->privateNames.end())
            return &p->second;
        auto n = newPublic.find(key);
        if (n != newPublic.end())
            return &n->second;
        auto g = S.publicNames.find(key);
        if (g != S.publicNames.end())
            return &g->second;
        auto b = S.builtinNames.find(key);
        if (b != S.builtinNames.end())
            return &b->second;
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
            throw CompileError {line, "'" + name + "' is already defined in this module"};
        if (isPublic) {
            auto g = S.publicNames.find(key);
            if (g != S.publicNames.end() && g->second.kind != Symbol::Proc_)
                throw CompileError {line, "'" + name + "' is already defined"};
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
            if (!s || s->kind != Symbol::Type)
                throw CompileError {line, "Undefined type '" + t.recName + "'"};
            v.rec = s->type;
        }
        return v;
    }
    Value constValue(Expr* e);
    // The value of a Const declaration, in its declared type when it gives one.
    Value declaredConst(const VarDecl& d);
    // Globals never move while a macro runs (references point at them).
    int newGlobal(int line) const
    {
        if (S.globals.size() >= S.globals.capacity())
            throw CompileError {line, "Too many global variables"};
        return int(S.globals.size());
    }

    // emitting
    int emit(OpCode op, int a = 0, int32_t b = 0, int32_t c = 0)
    {
        if (a < 0 || a > 65535)
            throw CompileError {m_line, "Procedure too large"};
        fs->proc->code.push_back({uint16_t(op), uint16_t(a), b, c});
        fs->proc->lines.push_back(m_line);
        return int(fs->proc->code.size()) - 1;
    }
    int here() const { return int(fs->proc->code.size()); }
    // The code from here on is what follows the block just compiled.
    void blockEnd() { fs->proc->blockEnds.push_back(here()); }
    void patch(int pc, int target) { fs->proc->code[size_t(pc)].b = target; }
    int alloc()
    {
        int r = fs->nactive++;
        if (r + 1 > fs->proc->nregs)
            fs->proc->nregs = r + 1;
        if (r > 60000)
            throw CompileError {m_line, "Expression too complex"};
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
            for (int k = 1; k < n; ++k)
                alloc();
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
    bool holdsNoObjects(const Proc& p) const;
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
        FuncState::Fixup f {pc, label, line, onError, {}};
        for (const auto& b : fs->open)
            f.open.push_back(b.id);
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
    void placeNamedArgs(
        std::vector<ExprP>& args, const std::vector<std::string>& names, int line, const std::string& shown);
    void textCompareArgs(const std::string& key, const Native& nv, std::vector<ExprP>& args, int line);
    bool isErrObject(const Expr* e) const
    {
        if (e->kind == E_WITH)
            return withs[size_t(e->ival)].isErr;
        return e->kind == E_NAME && !e->hasArgs && lowerCase(e->name) == "err" && !findLocal("err") && !lookup("err");
    }

    // expressions
    ER expr(Expr* e) { return compile(e, -1); } // anywhere; may be a variable's own register
    ER compile(Expr* e, int dst);               // into dst, or anywhere when dst < 0
    void exprTo(Expr* e, int dst);              // into dst, as it is
    void exprConv(Expr* e, int dst, const VarInfo& want);
    void storeInto(Expr* e, int var, const VarInfo& want);
    bool mayHoldContainer(const ER& r, const Expr* e) const;
    int unshared(ER r, const Expr* e);
    void unsharedTo(Expr* e, int r);
    int conv(ER er, VType t); // register holding er converted to t
    bool constantAs(const ER& er, VType t, bool temporaryOnly);
    int condJump(const ER& c, int start, bool onTrue, int target = 0);
    ER binary(Tok op, ER l, ER r, int dst, int line);
    ER nameExpr(Expr* e, int dst);
    ER memberExpr(Expr* e, int dst);
    ER callExpr(Expr* e, int dst, bool needResult);
    ER callSymbol(const std::string& key, const Symbol* sym, int nat, std::vector<ExprP>& args, int line,
        bool needResult, const std::string& shown);
    ER arrayReg(Expr* e); // the array a name refers to
    int indices(std::vector<ExprP>& args);
    bool makeRef(Expr* e, int dst, VarInfo* info);
    void midStatement(Expr* target, Expr* value);
    bool lvalueInfo(Expr* e, VarInfo& info);
    void argsTo(const std::vector<ParamInfo>& params, std::vector<ExprP>& args, int base, int line,
        const std::string& name, bool declared = false);
    const Local* findLocal(const std::string& key) const
    {
        auto it = fs->locals.find(key);
        return it == fs->locals.end() ? nullptr : &it->second;
    }
    const Local* implicitLocal(Expr* e);
    const TypeDef* recordOf(ER er, int line)
    {
        if (er.t != T_RECORD || !er.rec)
            throw CompileError {line, "Expected a record"};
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
    int hiddenReg = -1; // a loop's hidden register, read as the name "\x01hidden"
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

inline bool isNum(VType t)
{
    return isNumericType(t);
}
// Static type of a constant: Empty, Null and Nothing are what a Variant holds.
inline VType staticTypeOf(const Value& v)
{
    return v.tag == T_EMPTY || v.tag == T_NULL || v.tag == T_NOTHING ? T_VARIANT : VType(v.tag);
}

} // namespace vtbeng::codegen
