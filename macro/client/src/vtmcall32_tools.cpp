// Macro command stubs of tools that the main program's views and status
// bar call.  Each fills one macro request and hands it to the main window,
// which loads the serving tool and runs its macro entry; a tool that is not
// installed answers MCR_NO_MODULE.
#include "vtmcall32.h"

#include "vtproto/appmsg.h"
#include "vtmcall32_text.h"

#include <cstring>
#include <initializer_list>

namespace {

HWND knownMainWindow()
{
    HWND main = nullptr;
    IpcInitialize(&main, nullptr);
    return main;
}

void copyName(char* out, size_t size, const char* name)
{
    std::strncpy(out, name, size - 1);
    out[size - 1] = '\0';
}

// One argument of a request: a plain 32-bit value or a text of the caller.
struct Argument {
    Argument(LONG v)
        : value(v)
    {
    }
    Argument(char* t, DWORD f, LONG n)
        : text(t)
        , flags(f)
        , size(n)
    {
    }
    LONG value = 0;
    char* text = nullptr;
    DWORD flags = MACRO_ARG_VALUE;
    LONG size = sizeof(LONG);
};

LONG sendToolRequest(const char* module, const char* procedure, DWORD command, std::initializer_list<Argument> args)
{
    HWND main = knownMainWindow();
    if (!main)
        return MCR_NO_MAIN_WINDOW;
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    copyName(request.procedure, sizeof request.procedure, procedure);
    copyName(request.module, sizeof request.module, module);
    MacroTextArguments texts;
    for (const Argument& a : args) {
        const int i = request.argCount;
        request.values[i] = a.text ? texts.add(a.text) : a.value;
        request.flags[i] = a.flags;
        request.sizes[i] = a.size;
        ++request.argCount;
    }
    request.command = command;
    return static_cast<LONG>(SendMessage(main, MSG_MACRO_REQUEST, 0, reinterpret_cast<LPARAM>(&request)));
}

// A 16-bit argument is taken as a signed 16-bit number, sign-extended.
Argument word(LONG value)
{
    Argument a(static_cast<LONG>(static_cast<SHORT>(value)));
    a.size = 0;
    return a;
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

} // namespace

VT_EXPORT LONG VtPcTint(LONG tint)
{
    return sendToolRequest("VTLUT32", "MacroExecFunction", 20590, {static_cast<SHORT>(tint)});
}

VT_EXPORT LONG VtSCalGetLong(LONG calibration, LONG code, LONG* value)
{
    // Nothing comes back through the request record in this process, so
    // the caller sees "no calibration" unless the tool wrote the value.
    if (value)
        *value = 0;
    return sendToolRequest("VTCAL32", "MacroExecFunction", 5280, {calibration, static_cast<SHORT>(code), 0});
}

VT_EXPORT LONG VtLocZoomShow(LONG show)
{
    return sendToolRequest("VtLocZoom32", "MacroExecFunction", 10010, {static_cast<SHORT>(show)});
}

VT_EXPORT LONG VtDyeSelect(char* name)
{
    if (!name)
        return -7;
    return sendToolRequest("VTDYE32", "MacroExecFunction1", 10010, {Argument(name, MACRO_ARG_IN_TEXT, -1)});
}

VT_EXPORT LONG VtDyeApply(const char* name, LONG applyTo, LONG mode)
{
    if (!name || !*name)
        return -7;
    // The tool only reads an input text.
    return sendToolRequest("VTDYE32", "MacroExecFunction1", 10070,
        {Argument(const_cast<char*>(name), MACRO_ARG_IN_TEXT, -1), word(applyTo), word(mode)});
}

VT_EXPORT LONG VtAcqShow(LONG what, LONG value)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(LONG, LONG)>("_VtAcqShow", &failure);
    return entry ? entry(what, value) : failure;
}

VT_EXPORT LONG VtAcqControl(LONG code, LONG subCode, void* values)
{
    LONG failure = 0;
    auto entry = captureEntry<LONG (*)(LONG, LONG, void*)>("_VtAcqControl", &failure);
    return entry ? entry(code, subCode, values) : failure;
}
