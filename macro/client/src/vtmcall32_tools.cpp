// The capture commands: the capture library is loaded by the main program
// (REQ_LOAD_TOOL with -1) and its own exports are called directly, without
// a macro request.
#include "failure.h"
#include "vtmcall32.h"

#include "vtproto/appmsg.h"

namespace {

HWND knownMainWindow()
{
    HWND main = nullptr;
    IpcInitialize(&main, nullptr);
    return main;
}

// The capture library is loaded by the main program (REQ_LOAD_TOOL with -1)
// and its own exports are called directly.
template<typename Proc> Proc captureEntry(const char* name, LONG* failure)
{
    HWND main = knownMainWindow();
    if (!main) {
        *failure = MCR_NO_MAIN_WINDOW;
        return nullptr;
    }
    const auto module = reinterpret_cast<HMODULE>(SendMessage(main, MSG_APP_REQUEST, REQ_LOAD_TOOL, -1));
    if (!module) {
        *failure = MCR_NO_MODULE;
        return nullptr;
    }
    auto entry = reinterpret_cast<Proc>(GetProcAddress(module, name));
    if (!entry)
        *failure = MCR_NO_PROCEDURE;
    return entry;
}

// Says why a capture command could not be called (headless), unless the
// main program did; answers failure.
LONG unavailable(LONG failure, const char* name = __builtin_FUNCTION())
{
    // A capture library that cannot be loaded the main program has said.
    if (failure == MCR_NO_MODULE)
        return failure;
    const char* reason = failure == MCR_NO_PROCEDURE ? "the capture library has no such command"
                                                     : "the main program's window is not there";
    return vtmcall::sayFailure(name, failure, reason);
}

} // namespace

VT_EXPORT LONG VtAcqShow(LONG what, LONG value)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(LONG, LONG)>("_VtAcqShow", &failure);
    return entry ? entry(what, value) : unavailable(failure);
}

VT_EXPORT LONG VtAcqControl(LONG code, LONG subCode, void* values)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(LONG, LONG, void*)>("_VtAcqControl", &failure);
    return entry ? entry(code, subCode, values) : unavailable(failure);
}

VT_EXPORT LONG VtAcqAverage(LONG frames, LONG divisor)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(LONG, LONG)>("_VtAcqAverage", &failure);
    return entry ? entry(frames, divisor) : unavailable(failure);
}

VT_EXPORT LONG VtAcqSnap(LONG destination)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(LONG)>("_VtAcqSnap", &failure);
    return entry ? entry(destination) : unavailable(failure);
}

VT_EXPORT LONG VtAcqTimed(const char* folder, const char* baseName, LONG first, LONG count, LONG interval)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(const char*, const char*, LONG, LONG, LONG)>("_VtAcqTimed", &failure);
    return entry ? entry(folder, baseName, first, count, interval) : unavailable(failure);
}

VT_EXPORT LONG VtAcqMultiSnap(LONG a, LONG b, LONG c)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(LONG, LONG, LONG)>("_VtAcqMultiSnap", &failure);
    return entry ? entry(a, b, c) : unavailable(failure);
}

VT_EXPORT LONG VtAcqSettings(const char* file, LONG mode)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(const char*, LONG)>("_VtAcqSettings", &failure);
    return entry ? entry(file, mode) : unavailable(failure);
}

VT_EXPORT LONG VtAcqSelectDriver(const char* driver, LONG mode)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(const char*, LONG)>("_VtAcqSelectDriver", &failure);
    return entry ? entry(driver, mode) : unavailable(failure);
}
