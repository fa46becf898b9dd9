// The C entry of the engine module: the table through which a host that
// loads the engine at run time (dlopen, then dlsym of vtbengEntry) calls it.
#include "bapi.h"

#include <new>

namespace vtbeng {
namespace {

const EngineEntry kEntry = {
    kEngineEntryVersion,
    []() -> Engine* { return new (std::nothrow) Engine(); },
    [](Engine* e) { delete e; },
    [](Engine& e, HostCallbacks cb) { e.setCallbacks(std::move(cb)); },
    [](Engine& e, const Options& o) { e.setOptions(o); },
    [](Engine& e, const std::string& name, const std::string& text) { return e.loadModule(name, text); },
    [](Engine& e, const std::string& path) { return e.loadFile(path); },
    [](const Engine& e, const std::string& name) { return e.hasModule(name); },
    [](Engine& e, const std::string& name, const std::vector<Variant>& args, Variant* result) {
        return e.run(name, args, result);
    },
    [](Engine& e, const std::string& statements) { return e.execute(statements); },
    [](Engine& e) { e.requestBreak(); },
    [](const Engine& e) { return e.isRunning(); },
    [](const Engine& e) -> const ErrorInfo& { return e.lastError(); },
    [](Engine& e, const std::string& name, NativeFunction fn) { e.registerFunction(name, std::move(fn)); },
    [](Engine& e, const std::string& name, const Variant& value) { e.registerConstant(name, value); },
    [](Engine& e, const std::string& expression, Variant& result) { return e.evaluate(expression, result); },
    [](Engine& e, bool on) { e.setStepping(on); },
    [](const Engine& e) { return e.currentLine(); },
    [](const Engine& e) { return e.currentModule(); },
    [](Engine& e, const std::string& module, int line, bool on) { e.setBreakpoint(module, line, on); },
    [](Engine& e) { e.clearBreakpoints(); },
    [](Engine& e, StepMode mode) { e.setStepMode(mode); },
    [](const Engine& e) { return e.callDepth(); },
    [](const Engine& e) { return e.callStack(); },
    [](Engine& e, int frame, const std::string& expression, Variant& result) {
        return e.evaluateIn(frame, expression, result);
    },
    [](Engine& e, int frame, const std::string& statements) { return e.executeIn(frame, statements); },
    [](Engine& e, int line) { return e.setNextStatement(line); },
    [](const Engine& e) { return e.modules(); },
};

} // namespace
} // namespace vtbeng

extern "C" VTBENG_API const vtbeng::EngineEntry* vtbengEntry(void)
{
    return &vtbeng::kEntry;
}
