// Code generator of the BASIC engine: syntax tree to VM instructions.
#pragma once

#include "bparse.h"
#include "bstate.h"

namespace vtbeng {

// What a load adds to the state, so that a failed load (or a finished
// execute text) can be taken back whole.
struct LoadMark {
    size_t procs, declares, types, globals, modules;
};
LoadMark markState(const State& S);
void rollbackState(State& S, const LoadMark& m);

// Compiles a module and registers its names.  On a CompileError nothing
// stays registered.  Throws CompileError.
void compileModule(State& S, const std::string& name, std::string_view text);

// Compiles statements (execute) or an expression (evaluate) into a
// procedure of a scratch module; the caller rolls it back after the run.
Proc* compileScratch(State& S, std::string_view text, bool isExpression, const ScratchScope* scope = nullptr);

} // namespace vtbeng
