// The request packet: how one macro request of another process lies in
// shared memory, and the checks the receiver makes before it touches one.
//
// A packet is the named mapping "VT4IPCPacket_<id>" that the sender creates
// for one call.  Bytes 0-507 are the request record (WireRequest, the binding
// layout); from byte 508 follow the data of the arguments whose flags are
// non-zero, in argument order, each exactly its size, unpadded.  In the
// record the value slot of such an argument holds the OFFSET of its data
// from the start of the packet (never an address of the sender: it means
// nothing to the receiver); the receiver turns the offsets into addresses
// in its own view.  Plain values (flags 0) travel as 32-bit integers.
#pragma once

#include "vtmcall32.h"

#include <cstddef>

namespace vtmcall {

struct WireRequest {
    DWORD size;
    char procedure[128];
    char module[128];
    SHORT argCount;
    WORD reserved;
    LONG values[MACRO_MAX_ARGS];
    DWORD flags[MACRO_MAX_ARGS];
    LONG sizes[MACRO_MAX_ARGS];
    DWORD command;
};
static_assert(sizeof(WireRequest) == MACRO_REQUEST_SIZE, "the wire record's layout is binding");
static_assert(offsetof(WireRequest, module) == 132 && offsetof(WireRequest, argCount) == 260
        && offsetof(WireRequest, values) == 264 && offsetof(WireRequest, flags) == 344
        && offsetof(WireRequest, sizes) == 424 && offsetof(WireRequest, command) == 504,
    "the wire record's offsets");

constexpr const char* kPacketNameFormat = "VT4IPCPacket_%lu";
constexpr size_t kPacketNameSize = 32;

// Reads the packet of `size` bytes at `packet` into `out`: checks the record
// (size 508 and at most 20 arguments, else MCR_BAD_RECORD; names terminated
// within their fields, every size of a flagged argument 0 or above, every
// offset where the layout puts it, all data inside the packet, texts
// terminated inside their data, else MCR_BAD_PACKET) and points the values
// of flagged arguments into the packet.  A text of size 0 arrives as null.
// 0 on success.  Only `size` bytes from `packet` are read, and nothing is
// written there.
LONG readPacket(void* packet, size_t size, MacroRequest* out);

} // namespace vtmcall

/* The same, exported for the fuzz target and its regression test. */
VT_EXPORT LONG vtmcallReadPacket(void* packet, size_t size, MacroRequest* out);
