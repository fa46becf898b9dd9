// The recording test tool: a module that serves every command of the
// macro vocabulary through the generated dispatch tables and reports each
// request that reaches a handler to the test that attached to it.
#ifndef VOCABULARY_RECORDER_H
#define VOCABULARY_RECORDER_H

#include "macrodispatch.h"

// What the serving side saw: the module and entry the request reached and
// the handler the tool's table chose.
struct RecorderSink {
    LONG (*serve)(void* context, const char* module, const char* entry, const char* handler, const MacroCall& call);
    void* context;
};

// Exported by the recording tool: the test attaches its sink before each
// request.
typedef void (*RecorderAttachProc)(const RecorderSink* sink);

#endif
