// Decoding of what a data exchange partner sends (see dde_frame.h).
#include "dde_frame.h"

#include <cstdio>
#include <cstring>

namespace vtsys::dde {

namespace {

// XTYPF_NODATA and XTYPF_ACKREQ, the only flags of an advise link.
constexpr uint32_t kLinkFlags = 0x0004 | 0x0008;

} // namespace

// Bits 0-31 hold conv, 32-47 item, 48-63 format. Conv 5, item 0xC001 and format 1 give
// 0x0001C00100000005. The fields are widened first, since a shift by 32 needs a 64-bit operand.
uint64_t pack(const Packed& p)
{
    return static_cast<uint64_t>(p.conv) | static_cast<uint64_t>(p.item) << 32 | static_cast<uint64_t>(p.format) << 48;
}

Packed unpack(uint64_t wParam)
{
    Packed p;
    p.conv = static_cast<uint32_t>(wParam);
    p.item = static_cast<uint16_t>(wParam >> 32);
    p.format = static_cast<uint16_t>(wParam >> 48);
    return p;
}

// Fills a local transaction and copies it to *out at the end, so a refused message leaves the
// caller's copy unchanged.
bool decodeTransaction(uint32_t msg, uint64_t wParam, int64_t lParam, Transaction* out)
{
    if (msg < kInitiate || msg > kLastMessage)
        return false;
    Transaction t;
    t.msg = msg;
    const auto l = static_cast<uint64_t>(lParam);
    switch (msg) {
    case kInitiate:
        // Two atoms fill 32 bits, so higher bits are refused: 0xC002C001 is service 0xC001, topic
        // 0xC002. A zero topic is refused below, a zero service is passed on.
        if (wParam >> 32)
            return false;
        t.service = static_cast<uint16_t>(wParam);
        t.topic = static_cast<uint16_t>(wParam >> 16);
        t.clientConv = static_cast<uint32_t>(l);
        t.clientWindow = static_cast<uint32_t>(l >> 32);
        if (!t.clientConv || !t.clientWindow || !t.topic)
            return false;
        break;
    case kRelease:
        if (!wParam || wParam > UINT32_MAX || lParam)
            return false;
        t.block = static_cast<uint32_t>(wParam);
        break;
    default:
        t.packed = unpack(wParam);
        if (!t.packed.conv)
            return false;
        // Advise data with l == 0 skips this branch and passes the last one, leaving block 0 and
        // blockFd -1.
        if (msg == kPoke || msg == kExecute || (msg == kAdviseData && l)) {
            BlockRef ref;
            if (!unpackBlock(l, &ref))
                return false;
            t.block = ref.number;
            t.blockFd = ref.fd;
        } else if (msg == kAdviseStart) {
            // The mask is widened before it is inverted, so bits above 31 are refused too: 0xC
            // passes, 0x10 does not.
            if (l & ~static_cast<uint64_t>(kLinkFlags))
                return false;
            t.linkFlags = static_cast<uint32_t>(l);
        } else if (lParam) {
            return false;
        }
        if (msg != kExecute && msg != kTerminate && !t.packed.item)
            return false;
        break;
    }
    *out = t;
    return true;
}

bool decodeBlockHeader(const void* header, uint64_t objectSize, uint32_t* format, size_t* offset, size_t* length)
{
    if (!header || objectSize < sizeof(BlockHeader))
        return false;
    BlockHeader h;
    std::memcpy(&h, header, sizeof h);
    // The subtraction cannot wrap after the size check above. An object of 100 bytes may declare
    // up to 84; spare bytes at its end are accepted.
    if (h.magic != kBlockMagic || h.size > kMaxBlockData || h.size > objectSize - sizeof h)
        return false;
    *format = h.format;
    *offset = sizeof h;
    *length = static_cast<size_t>(h.size);
    return true;
}

bool decodeBlock(const void* bytes, size_t size, uint32_t* format, size_t* offset, size_t* length)
{
    return bytes && decodeBlockHeader(bytes, size, format, offset, length);
}

uint64_t packBlock(const BlockRef& ref)
{
    return static_cast<uint64_t>(ref.number) | static_cast<uint64_t>(static_cast<uint32_t>(ref.fd)) << 32;
}

bool unpackBlock(uint64_t value, BlockRef* out)
{
    BlockRef ref;
    ref.number = static_cast<uint32_t>(value);
    // A high half from 0x80000000 up becomes negative here and is refused below.
    ref.fd = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    if (!ref.number || ref.fd < 0)
        return false;
    *out = ref;
    return true;
}

std::string blockName(uint32_t pid, uint32_t serial)
{
    char name[48];
    std::snprintf(name, sizeof name, "vtdde.%u.%u", pid, serial);
    return name;
}

bool isBlockFileOf(const char* link, size_t length, uint32_t pid)
{
    char prefix[48];
    const int n = std::snprintf(prefix, sizeof prefix, "/memfd:vtdde.%u.", pid);
    constexpr char kSuffix[] = " (deleted)";
    constexpr size_t kSuffixLength = sizeof kSuffix - 1;
    const size_t p = static_cast<size_t>(n);
    // The length is tested first, so both comparisons stay inside the link, and one character at
    // least remains for the serial. For pid 42, "/memfd:vtdde.42.7 (deleted)" has 27 characters
    // against 16 + 10. The dot ending the prefix keeps pid 421 from matching.
    if (!link || length <= p + kSuffixLength || std::memcmp(link, prefix, p) != 0
        || std::memcmp(link + length - kSuffixLength, kSuffix, kSuffixLength) != 0)
        return false;
    for (size_t i = p; i < length - kSuffixLength; ++i)
        if (link[i] < '0' || link[i] > '9')
            return false;
    return true;
}

} // namespace vtsys::dde
