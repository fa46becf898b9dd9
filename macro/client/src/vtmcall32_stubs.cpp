// What every generated macro command stub shares: the request builder and
// SendNamedRequest.
#include "macrostub.h"

#include <cstring>

namespace {

void copyName(char* out, size_t size, const char* name)
{
    std::strncpy(out, name ? name : "", size - 1);
    out[size - 1] = '\0';
}

} // namespace

VT_EXPORT LONG SendNamedRequest(MacroRequest* request, WORD command, const char* procedure, const char* module)
{
    if (!request)
        return MCR_BAD_RECORD;
    copyName(request->procedure, sizeof request->procedure, procedure);
    copyName(request->module, sizeof request->module, module);
    return CallIpcEx(request, command);
}

MacroPointList& macroPointList()
{
    static MacroPointList list;
    return list;
}

MacroStub::MacroStub(const char* module, const char* entry)
    : m_module(module)
    , m_entry(entry)
{
    m_request.size = MACRO_REQUEST_SIZE;
}

void MacroStub::single(float v)
{
    LONG bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    value(bits);
}

void MacroStub::add(LONG_PTR value, DWORD flags, LONG size)
{
    // The vocabulary holds no command of more than 20 slots (the generator
    // refuses one), so this never drops an argument.
    const int i = m_request.argCount;
    if (i >= MACRO_MAX_ARGS)
        return;
    m_request.values[i] = value;
    m_request.flags[i] = flags;
    m_request.sizes[i] = size;
    m_request.argCount = static_cast<SHORT>(i + 1);
}

LONG MacroStub::send(WORD command)
{
    return SendNamedRequest(&m_request, command, m_entry, m_module);
}
