// The debugger of the BASIC engine: breakpoints, step modes, the call
// stack, evaluation in the scope of a stopped frame and the next statement.
//
// A run without breakpoints or step mode pays nothing: the VM runs its
// plain loop.  With one of them it runs its stepping loop, which asks
// stopAt() at each statement start; a stop is a call of the host's step
// callback, and the run waits inside it until the host answers.
#include "bcode.h"
#include "bstate.h"

#include <algorithm>

namespace vtbeng {

namespace {

const char* const kScratchModule = "(immediate)";

bool isScratch(const Frame& f)
{
    return f.proc->module->name == kScratchModule;
}

// The frames the user sees (scratch code of the debugger left out),
// innermost first.
std::vector<const Frame*> userFrames(const State& S)
{
    std::vector<const Frame*> out;
    for (int k = S.nframes - 1; k >= 0; --k) {
        const Frame& f = S.frames[size_t(k)];
        if (f.proc && !isScratch(f))
            out.push_back(&f);
    }
    return out;
}

bool breakpointAt(const State& S, Module& m, int line)
{
    if (m.breakEpoch != S.debug.breakEpoch) {
        m.breakLines.clear();
        const std::string key = lowerCase(m.name);
        for (const auto& [module, l] : S.debug.breakpoints) {
            if (module != key || l < 1)
                continue;
            if (m.breakLines.size() <= size_t(l))
                m.breakLines.resize(size_t(l) + 1, 0);
            m.breakLines[size_t(l)] = 1;
        }
        m.breakEpoch = S.debug.breakEpoch;
    }
    return line > 0 && size_t(line) < m.breakLines.size() && m.breakLines[size_t(line)];
}

// The names of frame f that immediate text sees: registers by reference,
// Statics and Consts by name, and the private names of its module.
ScratchScope scopeOf(const Frame& f)
{
    ScratchScope scope;
    scope.module = f.proc->module;
    for (const DebugLocal& l : f.proc->debugLocals) {
        if (l.kind == DebugLocal::Reg || l.kind == DebugLocal::RefParam) {
            ParamInfo p;
            p.name = l.name;
            p.info = l.info;
            scope.params.push_back(std::move(p));
            Value& reg = f.base[l.index];
            if (reg.tag == T_REF) {
                scope.refs.push_back(reg);
            } else {
                Value r;
                r.tag = T_REF;
                r.p = &reg;
                r.et = uint8_t(l.info.isArray ? T_ARRAY : l.info.type);
                r.fixLen = uint16_t(l.info.fixLen);
                scope.refs.push_back(r);
            }
        } else {
            Symbol sym;
            sym.kind = l.kind == DebugLocal::Static ? Symbol::Global : Symbol::Const;
            sym.index = l.index;
            sym.info = l.info;
            sym.value = l.value;
            scope.names.emplace_back(lowerCase(l.name), std::move(sym));
        }
    }
    return scope;
}

Status runInFrame(State& S, int frame, const std::string& text, bool expression, Variant* result)
{
    const std::vector<const Frame*> frames = userFrames(S);
    if (frame < 0 || size_t(frame) >= frames.size()) {
        if (frames.empty() && frame == 0) // idle: the scope of the loaded modules
            return runScratch(S, text, expression, result, nullptr);
        S.lastError = ErrorInfo {kScratchModule, 0, 0, "No such frame"};
        return Status::NotFound;
    }
    const ScratchScope scope = scopeOf(*frames[size_t(frame)]);
    S.lastError = ErrorInfo {};
    ++S.debug.suspended;
    const Status st = runScratch(S, text, expression, result, &scope);
    --S.debug.suspended;
    return st;
}

} // namespace

bool State::stopAt(const Frame& f, int line)
{
    Debugger& d = debug;
    if (d.suspended || isScratch(f))
        return false;
    bool stop = d.stepRequested.load(std::memory_order_relaxed);
    switch (d.mode) {
    case StepMode::Into:
        stop = true;
        break;
    case StepMode::Over:
        stop = stop || nframes <= d.modeDepth;
        break;
    case StepMode::Out:
        stop = stop || nframes < d.modeDepth;
        break;
    case StepMode::Run:
        break;
    }
    if (!stop && !d.breakpoints.empty())
        stop = breakpointAt(*this, *f.proc->module, line);
    if (stop && d.mode != StepMode::Run) {
        // a step ends at its stop; the host chooses the next one there
        d.mode = StepMode::Run;
        updateStepping();
    }
    return stop;
}

void State::updateStepping()
{
    stepping.store(debug.stepRequested.load() || !debug.breakpoints.empty() || debug.mode != StepMode::Run);
}

void Engine::setBreakpoint(const std::string& module, int line, bool on)
{
    Debugger& d = m_state->debug;
    const std::pair<std::string, int> bp {lowerCase(module), line};
    auto it = std::find(d.breakpoints.begin(), d.breakpoints.end(), bp);
    if (on && it == d.breakpoints.end())
        d.breakpoints.push_back(bp);
    if (!on && it != d.breakpoints.end())
        d.breakpoints.erase(it);
    ++d.breakEpoch;
    m_state->updateStepping();
}

void Engine::clearBreakpoints()
{
    m_state->debug.breakpoints.clear();
    ++m_state->debug.breakEpoch;
    m_state->updateStepping();
}

std::vector<std::pair<std::string, int>> Engine::breakpoints() const
{
    return m_state->debug.breakpoints;
}

void Engine::setStepMode(StepMode mode)
{
    State& S = *m_state;
    S.debug.mode = mode;
    S.debug.modeDepth = S.debug.stoppedFrames;
    S.updateStepping();
}

int Engine::callDepth() const
{
    return int(userFrames(*m_state).size());
}

std::vector<StackFrame> Engine::callStack() const
{
    std::vector<StackFrame> out;
    for (const Frame* f : userFrames(*m_state))
        out.push_back(StackFrame {f->proc->name, f->proc->module->name, m_state->lineOf(*f)});
    return out;
}

Status Engine::evaluateIn(int frame, const std::string& expression, Variant& result)
{
    return runInFrame(*m_state, frame, expression, true, &result);
}

Status Engine::executeIn(int frame, const std::string& statements)
{
    return runInFrame(*m_state, frame, statements, false, nullptr);
}

bool Engine::setNextStatement(int line)
{
    State& S = *m_state;
    if (S.debug.stoppedFrames <= 0)
        return false;
    Frame& f = S.frames[size_t(S.debug.stoppedFrames - 1)];
    const auto& st = f.proc->stmtStarts;
    // the first start is the Sub line, which would set up the locals again
    for (size_t k = 1; k < st.size(); ++k) {
        if (f.proc->lines[size_t(st[k])] != line)
            continue;
        S.debug.jumpTo = st[k];
        f.pc = f.proc->code.data() + st[k] + 1;
        return true;
    }
    return false;
}

std::vector<std::string> Engine::modules() const
{
    std::vector<std::string> names;
    for (const auto& m : m_state->modules)
        if (m->name != kScratchModule)
            names.push_back(m->name);
    return names;
}

} // namespace vtbeng
