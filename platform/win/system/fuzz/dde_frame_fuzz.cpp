// Fuzz target of the data exchange's decoders: the input is a transaction
// message as another process may send it (message number, wParam and
// lParam, 8 bytes each) followed by the content of the block it names,
// which is also read as the target of a descriptor link that names a block
// file (of process 4242).  Whatever the decoders take lies within the bytes
// received and the channel's bounds, and what they refuse leaves the output
// untouched.
#include "dde_frame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vtsys::dde;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 24)
        return 0;
    uint64_t msg, wParam;
    int64_t lParam;
    std::memcpy(&msg, data, 8);
    std::memcpy(&wParam, data + 8, 8);
    std::memcpy(&lParam, data + 16, 8);
    Transaction t;
    t.block = 12345;
    if (decodeTransaction(static_cast<uint32_t>(msg), wParam, lParam, &t)) {
        if (t.msg < kInitiate || t.msg > kLastMessage)
            std::abort();
        if (t.msg != kInitiate && t.msg != kRelease && !t.packed.conv)
            std::abort();
        if ((t.msg == kPoke || t.msg == kExecute || t.msg == kRelease) && !t.block)
            std::abort();
        if ((t.msg == kPoke || t.msg == kExecute || (t.msg == kAdviseData && t.block)) && t.blockFd < 0)
            std::abort();
        if (t.msg == kInitiate && (!t.clientConv || !t.clientWindow || !t.topic))
            std::abort();
    } else if (t.block != 12345) {
        std::abort();
    }
    const uint8_t* block = data + 24;
    const size_t blockSize = size - 24;
    BlockRef ref {7, 9};
    if (unpackBlock(static_cast<uint64_t>(lParam), &ref)) {
        if (!ref.number || ref.fd < 0 || packBlock(ref) != static_cast<uint64_t>(lParam))
            std::abort();
    } else if (ref.number != 7 || ref.fd != 9) {
        std::abort();
    }
    const char* link = reinterpret_cast<const char*>(block);
    if (isBlockFileOf(link, blockSize, 4242)) {
        const std::string prefix = "/memfd:" + blockName(4242, 0);
        if (blockSize < prefix.size() + 10 || std::memcmp(link, prefix.data(), prefix.size() - 1) != 0)
            std::abort();
    }
    uint32_t format = 7;
    size_t offset = 99, length = 99;
    if (decodeBlock(block, blockSize, &format, &offset, &length)) {
        if (offset != sizeof(BlockHeader) || length > blockSize - offset || length > kMaxBlockData)
            std::abort();
        BlockHeader h;
        std::memcpy(&h, block, sizeof h);
        if (h.magic != kBlockMagic || h.size != length || h.format != format)
            std::abort();
    } else if (format != 7 || offset != 99 || length != 99) {
        std::abort();
    }
    return 0;
}
