#include "frame.h"

#include <cstring>

namespace vtsys::ipc {

bool decodeFrame(const void* bytes, size_t size, Datagram* out)
{
    if (!bytes || size < sizeof(Frame) || size > kMaxDatagram)
        return false;
    Frame f;
    std::memcpy(&f, bytes, sizeof f);
    if (f.magic != kMagic)
        return false;
    switch (f.kind) {
    case kSend:
    case kPost:
    case kReply:
    case kQueryWindow:
        break;
    default:
        return false;
    }
    out->frame = f;
    out->text.assign(static_cast<const char*>(bytes) + sizeof f, size - sizeof f);
    return true;
}

} // namespace vtsys::ipc
