// What every generated macro command stub shares: the request builder and
// the point list of the attribute readers.
#include "failure.h"
#include "macrostub.h"

#include <cstring>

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

void MacroStub::addBlock(const void* p, DWORD flags, LONG n)
{
    if (n > 0 && !vtmcall::callerHolds(p, static_cast<size_t>(n)))
        m_tooSmall = true;
    add(pointer(p), flags, n);
}

void MacroStub::addText(char* p, DWORD flags, LONG n)
{
    char* address = n > 0 ? m_texts.substitute(p, static_cast<size_t>(n)) : p;
    add(pointer(address), flags, n);
}

LONG MacroStub::send(WORD command, const char* name)
{
    constexpr const char* kTooSmall = "a buffer the macro passed is too small for the answer";
    if (m_tooSmall)
        return vtmcall::sayFailure(name, MCR_DOES_NOT_FIT, kTooSmall);
    const unsigned said = vtmcall::failuresSaid();
    const LONG answer
        = vtmcall::sayServerAnswer(name, m_module, said, SendNamedRequest(&m_request, command, m_entry, m_module));
    const LONG delivered = m_texts.deliver(answer);
    if (delivered != answer)
        vtmcall::sayFailure(name, delivered, kTooSmall);
    return delivered;
}
