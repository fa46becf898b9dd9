// Fuzz target of the BASIC engine: the input is a module's text.  It is
// lexed, parsed and compiled, and when it loads, its Subs "Main" and
// "Test" run under an instruction limit, a time limit and a small memory
// limit.  Output, dialogs and declared modules go nowhere, and files are
// out of reach: the text may name any path or library.
#include "bapi.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    vtbeng::Engine engine;
    vtbeng::Options opt;
    opt.instructionLimit = 200000;
    opt.timeLimitSeconds = 2;
    opt.memoryLimit = size_t(4) << 20;
    opt.maxCallDepth = 200;
    opt.moduleSearch = false;
    opt.fileAccess = false;
    engine.setOptions(opt);
    vtbeng::HostCallbacks cb;
    cb.output = [](const std::string&) {};
    cb.msgBox = [](const std::string&, int, const std::string&) { return 1; };
    cb.resolveModule = [](const std::string&) -> void* { return nullptr; };
    engine.setCallbacks(cb);
    std::string text(reinterpret_cast<const char*>(data), size);
    if (engine.loadModule("fuzz", text) == vtbeng::Status::Ok) {
        engine.run("Main");
        engine.run("Test");
    }
    vtbeng::Variant v;
    engine.evaluate(text.substr(0, 200), v);
    return 0;
}
