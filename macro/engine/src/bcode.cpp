// Code generator of the BASIC engine.
//
// Each procedure gets a frame of registers: parameters first (R[0] also
// takes a Function's result on return), then the Function's result
// variable, the locals, hidden loop registers, and above them temporaries
// that live for one statement.  Expressions carry their static type, so
// arithmetic on declared Integer, Long and Double values compiles to typed
// instructions and only Variants pay for run-time dispatch.
#include "bcompiler.h"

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

namespace codegen {

void Compiler::compileBodies()
{
    for (auto& [pd, p] : bodies)
        compileProc(*pd, p);
}

void Compiler::commit()
{
    for (auto& [k, v] : newPublic)
        S.publicNames[k] = std::move(v);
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
    if (scope)
        p->params = scope->params;
    Proc* raw = p.get();
    S.procs.push_back(std::move(p));
    compileProc(pd, raw);
    return raw;
}

} // namespace codegen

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
        codegen::Compiler c(S, M, ast);
        c.compileDeclarations();
        c.compileBodies();
        c.commit();
    } catch (...) {
        rollbackState(S, mark);
        for (auto& [k, v] : replaced)
            S.publicNames[k] = std::move(v);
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
        if (scope->module)
            M->privateNames = scope->module->privateNames;
        for (const auto& [key, sym] : scope->names)
            M->privateNames[key] = sym;
    }
    S.modules.push_back(std::move(mod));
    codegen::Compiler c(S, M, ast);
    c.compileDeclarations();
    c.compileBodies();
    return c.compileScratchProc(isExpression, scope);
}

} // namespace vtbeng
