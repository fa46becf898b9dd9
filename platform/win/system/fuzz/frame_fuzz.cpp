// Fuzz target of the decoder of the cross-process channel: the input is
// one datagram as another process may send it.  A frame the decoder takes
// must hold exactly the bytes received, within the channel's bounds, and
// what the receiver takes from it stays within them too.
#include "frame.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace vtsys::ipc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Datagram d;
    d.text = "untouched";
    if (!decodeFrame(data, size, &d)) {
        if (d.text != "untouched")
            std::abort();
        return 0;
    }
    if (size < sizeof(Frame) || size > kMaxDatagram || d.text.size() != size - sizeof(Frame)
        || d.text.size() > kMaxText)
        std::abort();
    if (d.frame.magic != kMagic || d.frame.kind < kSend || d.frame.kind > kQueryWindow)
        std::abort();
    if (std::memcmp(&d.frame, data, sizeof(Frame)) != 0
        || std::memcmp(d.text.data(), data + sizeof(Frame), d.text.size()) != 0)
        std::abort();
    // What the receiver takes from it.
    switch (carriage(d.frame.msg, d.frame.lParam)) {
    case Carriage::SetText:
        if (textToSet(d).size() > d.text.size())
            std::abort();
        break;
    case Carriage::GetText:
        if (textRoomAsked(d.frame) > kMaxText + 1)
            std::abort();
        break;
    case Carriage::Plain:
    case Carriage::Refused:
        break;
    }
    return 0;
}
