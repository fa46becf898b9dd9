// What travels between the processes of a data exchange conversation
// (dde.cpp): the parameters of the conversation's window messages and the
// data blocks in shared memory.  Everything here arrives from another
// process and is checked before anything reads it.
//
// A transaction is a message to the partner's exchange window, from
// WM_USER up, whose parameters are values only: a conversation id of the
// receiver, a global atom naming the item, a clipboard format, and for
// data a reference to a block.  A block is a memory file of the process
// that wrote it (named "vtdde.<writer's pid>.<serial>" when it was made),
// sealed so that nobody can shrink it: a fixed header, then the bytes.  Its
// reference is the writer's number for this use of it (what the reader
// releases) and the descriptor under which the writer holds it, which the
// reader opens through /proc and takes only when it is such a file of the
// sending process, sealed and as large as its header declares.  No address
// crosses, and a descriptor number is a hint that is checked, never
// trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vtsys::dde {

constexpr uint32_t kBlockMagic = 0x44445456; // "VTDD"
// The largest data a block carries.
constexpr uint64_t kMaxBlockData = 512ull * 1024 * 1024;

struct BlockHeader {
    uint32_t magic;
    uint32_t format; // clipboard format of the data
    uint64_t size;   // bytes after the header
};
static_assert(sizeof(BlockHeader) == 16, "the block header is exchanged between builds as it stands");

// The exchange window's messages.
enum Message : uint32_t {
    kInitiate = 0x0400 + 0x3E0, // w: service atom | topic atom << 16; l: client conv | client window << 32
    kTerminate,                 // w: receiver's conv
    kRequest,                   // w: packed; result: block reference or 0
    kPoke,                      // w: packed; l: block reference; result: DDE status word
    kExecute,                   // w: packed (item 0); l: block reference; result: DDE status word
    kAdviseStart,               // w: packed; l: link flags; result: 1 accepted
    kAdviseStop,                // w: packed; result: 1
    kAdviseData,                // posted, w: packed; l: block reference (0: no data)
    kRelease,                   // posted, w: block number of the receiver's, which the sender is done with
    kLastMessage = kRelease,
};

// A transaction's wParam: the receiver's conversation id, the item atom
// and the format.
struct Packed {
    uint32_t conv = 0;
    uint16_t item = 0;
    uint16_t format = 0;
};
uint64_t pack(const Packed& p);
Packed unpack(uint64_t wParam);

// A block as a message names it: the writer's number for this use of it
// (never 0) and the writer's descriptor of its file.
struct BlockRef {
    uint32_t number = 0;
    int32_t fd = -1;
};
uint64_t packBlock(const BlockRef& ref);
// False for a value that names no block: number 0 or a negative descriptor.
bool unpackBlock(uint64_t value, BlockRef* out);

// What a received message asks, checked: false for a message that is not
// the channel's or whose parameters are out of range (no conversation id,
// no block number where one is needed, link flags other than the known
// ones).
struct Transaction {
    uint32_t msg = 0;
    Packed packed;
    uint16_t service = 0, topic = 0; // kInitiate
    uint32_t clientConv = 0, clientWindow = 0;
    uint32_t block = 0; // number of the block (0: none)
    int32_t blockFd = -1;
    uint32_t linkFlags = 0;
};
bool decodeTransaction(uint32_t msg, uint64_t wParam, int64_t lParam, Transaction* out);

// A block as it was read from its object: `size` bytes, the object's whole
// content.  True when they hold our header and at least the bytes it
// declares, within kMaxBlockData; *format and *offset, *length locate the
// data.  Nothing is touched otherwise.
bool decodeBlock(const void* bytes, size_t size, uint32_t* format, size_t* offset, size_t* length);

// The same from the header alone (the object's first sizeof(BlockHeader)
// bytes) and the object's size.
bool decodeBlockHeader(const void* header, uint64_t objectSize, uint32_t* format, size_t* offset, size_t* length);

// The name a writer gives the memory file of a block, and whether the
// target of a /proc descriptor link is such a file of the process `pid`
// ("/memfd:vtdde.<pid>.<serial> (deleted)").
std::string blockName(uint32_t pid, uint32_t serial);
bool isBlockFileOf(const char* link, size_t length, uint32_t pid);

} // namespace vtsys::dde
