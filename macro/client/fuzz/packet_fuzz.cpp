// Fuzz target of the packet receiver: arbitrary bytes stand for a packet
// mapping of another process, and go through the checks and the rebasing
// that CallMacroFunc runs before it touches a packet.  A packet that is
// accepted has every text terminated and every value inside the bytes.
#include "packet_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vtmcallFuzzPacket(data, size);
}
