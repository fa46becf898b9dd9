// The receiver's checks of a packet of another process.  The sender is a
// different program: nothing in the packet is trusted before it has been
// checked against the size of the mapping that this process sees.
#include "packet.h"

#include <cstdint>
#include <cstring>

namespace vtmcall {

namespace {

// A field of 128 characters must hold its terminator.
bool terminated(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

} // namespace

LONG readPacket(void* packet, size_t size, MacroRequest* out)
{
    if (!packet || !out || size < MACRO_REQUEST_SIZE)
        return MCR_BAD_PACKET;
    // The record is read once into a copy: the checks and everything after
    // them use the copy, whatever the sender writes meanwhile.
    WireRequest wire;
    std::memcpy(&wire, packet, sizeof wire);
    if (wire.size != MACRO_REQUEST_SIZE || wire.argCount > MACRO_MAX_ARGS)
        return MCR_BAD_RECORD;
    if (!terminated(wire.procedure, sizeof wire.procedure) || !terminated(wire.module, sizeof wire.module))
        return MCR_BAD_PACKET;

    MacroRequest request {};
    request.size = wire.size;
    std::memcpy(request.procedure, wire.procedure, sizeof request.procedure);
    std::memcpy(request.module, wire.module, sizeof request.module);
    request.argCount = wire.argCount < 0 ? 0 : wire.argCount;
    request.command = wire.command;

    auto* base = static_cast<unsigned char*>(packet);
    uint64_t cursor = MACRO_REQUEST_SIZE;
    for (int i = 0; i < request.argCount; ++i) {
        const DWORD flags = wire.flags[i];
        request.flags[i] = flags;
        request.sizes[i] = wire.sizes[i];
        if (flags == 0) {
            request.values[i] = wire.values[i]; // a plain value, sign-extended
            continue;
        }
        // Sizes were measured by the sender: -1 does not travel.
        if (wire.sizes[i] < 0 || static_cast<uint64_t>(wire.values[i]) != cursor)
            return MCR_BAD_PACKET;
        const uint64_t length = static_cast<uint64_t>(wire.sizes[i]);
        if (length > size - cursor)
            return MCR_BAD_PACKET;
        unsigned char* data = base + cursor;
        if (flags & MACRO_ARG_TEXT) {
            if (length == 0) {
                request.values[i] = 0; // nothing to read or write
                continue;
            }
            // A text must end inside its data (an honest sender's output
            // text is still zero bytes), whatever the tool does with it.
            if (!std::memchr(data, '\0', length))
                return MCR_BAD_PACKET;
        }
        request.values[i] = reinterpret_cast<LONG_PTR>(data);
        cursor += length;
    }
    *out = request;
    return 0;
}

} // namespace vtmcall

VT_EXPORT LONG vtmcallReadPacket(void* packet, size_t size, MacroRequest* out)
{
    return vtmcall::readPacket(packet, size, out);
}
