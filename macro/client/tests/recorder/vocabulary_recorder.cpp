// The recording test tool (see vocabulary_recorder.h).  Copies of it stand
// for every serving module; a copy finds its own module's table by the
// module name in the request.
#include "vocabulary_recorder.h"

#include <strings.h>

namespace {

RecorderSink g_sink {};

LONG recordCall(const char* module, const char* entry, const char* handler, const MacroCall& call)
{
    return g_sink.serve ? g_sink.serve(g_sink.context, module, entry, handler, call) : 0;
}

typedef LONG (*DispatchProc)(HWND, int, void*, ProgressCallback*);

struct RecorderModule {
    const char* name;
    DispatchProc macroExecFunction;
    DispatchProc opsMacroExecFunction;
    DispatchProc rDilMacroExecFunction;
    DispatchProc scMacroExecFunction;
    DispatchProc macroExecFunction1;
    DispatchProc macroExecFunction2;
};

} // namespace

#include "vocabulary_recorder.inc"

namespace {

const RecorderModule* moduleOf(void* request)
{
    const auto* r = static_cast<const MacroRequest*>(request);
    for (const RecorderModule& m : kRecorderModules)
        if (r && strcasecmp(m.name, r->module) == 0)
            return &m;
    return nullptr;
}

int serve(DispatchProc RecorderModule::*entry, HWND window, int command, void* request, ProgressCallback* progress)
{
    const RecorderModule* m = moduleOf(request);
    if (!m || !(m->*entry))
        return MCR_NO_PROCEDURE;
    return static_cast<int>((m->*entry)(window, command, request, progress));
}

} // namespace

VT_EXPORT void VocabularyRecorderAttach(const RecorderSink* sink)
{
    g_sink = sink ? *sink : RecorderSink {};
}

VT_EXPORT int WINAPI MacroExecFunction(HWND w, int c, void* r, ProgressCallback* p)
{
    return serve(&RecorderModule::macroExecFunction, w, c, r, p);
}
VT_EXPORT int WINAPI OpsMacroExecFunction(HWND w, int c, void* r, ProgressCallback* p)
{
    return serve(&RecorderModule::opsMacroExecFunction, w, c, r, p);
}
VT_EXPORT int WINAPI RDilMacroExecFunction(HWND w, int c, void* r, ProgressCallback* p)
{
    return serve(&RecorderModule::rDilMacroExecFunction, w, c, r, p);
}
VT_EXPORT int WINAPI SCMacroExecFunction(HWND w, int c, void* r, ProgressCallback* p)
{
    return serve(&RecorderModule::scMacroExecFunction, w, c, r, p);
}
VT_EXPORT int WINAPI MacroExecFunction1(HWND w, int c, void* r, ProgressCallback* p)
{
    return serve(&RecorderModule::macroExecFunction1, w, c, r, p);
}
VT_EXPORT int WINAPI MacroExecFunction2(HWND w, int c, void* r, ProgressCallback* p)
{
    return serve(&RecorderModule::macroExecFunction2, w, c, r, p);
}
