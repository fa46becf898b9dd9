/*
 * Dispatch of macro requests inside a serving tool.
 *
 * The generated header <module>_macro.h of a tool declares one handler per
 * command number the tool serves (serveVtBlbCount, ...) and a table of them
 * per macro entry; the tool defines the handlers and forwards its exported
 * entry to the table:
 *
 *   extern "C" int WINAPI MacroExecFunction(HWND w, int c, void* r, ProgressCallback* p)
 *   { return vtblob32::dispatchMacroExecFunction(w, c, r, p); }
 *
 * A command number the table does not hold answers MACRO_UNKNOWN_COMMAND.
 */
#ifndef MACRODISPATCH_H
#define MACRODISPATCH_H

#include "vtproto/toolproto.h"
#include "vtmcall32.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#define MACRO_UNKNOWN_COMMAND (-5)

/* One request as a handler receives it. */
struct MacroCall {
    HWND mainWindow;
    int command;
    MacroRequest* request;
    ProgressCallback* progress;
};

/* Argument i of the request as the command's 16-bit (I) or 32-bit (L)
 * value; 0 when the request carries fewer arguments. */
inline int16_t MacroArg16(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i ? static_cast<int16_t>(call.request->values[i]) : 0;
}

inline int32_t MacroArg32(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i ? static_cast<int32_t>(call.request->values[i]) : 0;
}

/* Argument i as the command's 32-bit float (F); 0 when not given. */
inline float MacroArgSingle(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i
        ? std::bit_cast<float>(static_cast<uint32_t>(call.request->values[i]))
        : 0.0f;
}

/* Input text i of the request, null when the request carries fewer
 * arguments. */
inline const char* MacroArgInText(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i ? MacroArgText(call.request, i) : nullptr;
}

typedef LONG (*MacroHandler)(const MacroCall& call);

struct MacroHandlerEntry {
    WORD command;
    const char* name; /* the command's name, for messages and tests */
    MacroHandler handler;
};

/* The entry of command in a table sorted by command number; null when the
 * table has none. */
template<size_t N> const MacroHandlerEntry* findMacroHandler(const MacroHandlerEntry (&table)[N], int command)
{
    const auto* end = std::end(table);
    const auto* it = std::lower_bound(std::begin(table), end, command,
        [](const MacroHandlerEntry& e, int c) { return static_cast<int>(e.command) < c; });
    return it == end || static_cast<int>(it->command) != command ? nullptr : it;
}

/* Calls the handler of command in a table sorted by command number. */
template<size_t N>
LONG dispatchMacroCommand(
    const MacroHandlerEntry (&table)[N], HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    const MacroHandlerEntry* entry = findMacroHandler(table, command);
    if (!entry)
        return MACRO_UNKNOWN_COMMAND;
    return entry->handler(MacroCall {mainWindow, command, static_cast<MacroRequest*>(request), progress});
}

#endif /* MACRODISPATCH_H */
