// One fuzz input through the packet receiver; shared by the libFuzzer
// target and the test that replays the corpus.  Traps when an accepted
// packet points outside its bytes or holds an unterminated text.
#pragma once

#include "vtmcall32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

VT_EXPORT LONG vtmcallReadPacket(void* packet, size_t size, MacroRequest* out);

inline int vtmcallFuzzPacket(const uint8_t* data, size_t size)
{
    // A private copy, exactly as long as the input: reads past it are
    // caught by the address sanitizer.
    std::vector<uint8_t> packet(data, data + size);
    MacroRequest request;
    if (vtmcallReadPacket(packet.data(), packet.size(), &request) != 0)
        return 0;
    const auto* begin = reinterpret_cast<const char*>(packet.data());
    const char* end = begin + packet.size();
    if (request.argCount < 0 || request.argCount > MACRO_MAX_ARGS)
        std::abort();
    for (int i = 0; i < request.argCount; ++i) {
        if (request.flags[i] == 0 || request.values[i] == 0)
            continue;
        const auto* p = reinterpret_cast<const char*>(request.values[i]);
        if (p < begin + MACRO_REQUEST_SIZE || request.sizes[i] < 0 || request.sizes[i] > end - p)
            std::abort();
        if ((request.flags[i] & MACRO_ARG_TEXT) && std::strlen(p) >= static_cast<size_t>(request.sizes[i]))
            std::abort();
    }
    return 0;
}
