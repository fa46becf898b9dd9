// The frames of the cross-process channel (ipc.cpp): their layout and the
// decoding of a received datagram.  A frame is one datagram: the fixed
// header (Frame, native byte order: both ends run on this machine),
// followed for a few messages by a text.  Whatever arrives comes from
// another process and is checked here before anything reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtsys::ipc {

constexpr uint32_t kMagic = 0x50495456; // "VTIP"

// The longest text that travels with a message (window titles, the text
// of WM_SETTEXT); longer texts are cut there.
constexpr size_t kMaxText = 32 * 1024;

enum FrameKind : uint32_t { kSend = 1, kPost = 2, kReply = 3, kQueryWindow = 4 };

struct Frame {
    uint32_t magic;
    uint32_t kind;
    uint64_t requestId;
    uint32_t hwnd;
    uint32_t msg;
    uint64_t wParam;
    int64_t lParam;
    int64_t result;
    uint32_t status; // reply: kDelivered, kNoWindow or kRefused
    uint32_t senderSlot;
};
static_assert(sizeof(Frame) == 56, "the frame is exchanged between builds as it stands");

enum ReplyStatus : uint32_t { kNoWindow = 0, kDelivered = 1, kRefused = 2 };

// A frame as it arrived or leaves: the header and the text after it.
struct Datagram {
    Frame frame {};
    std::string text;
};

// The largest datagram of the channel.
constexpr size_t kMaxDatagram = sizeof(Frame) + kMaxText;

// Decodes the `size` bytes of a received datagram into *out: true when they
// are a frame of ours (a whole header with our magic and a known kind, a
// text of at most kMaxText).  *out is untouched otherwise.
bool decodeFrame(const void* bytes, size_t size, Datagram* out);

// How a message of another process is served: as it comes (its parameters
// are values), with the text of its frame (WM_SETTEXT), with the text going
// back in the reply (WM_GETTEXT), or not at all (a parameter would be an
// address of the sender's, which means nothing here).
enum class Carriage { Plain, SetText, GetText, Refused };
Carriage carriage(uint32_t msg, int64_t lParam);

// The text a WM_SETTEXT of another process sets: its frame's text up to the
// first terminator, as the sender's text ended there.
std::string textToSet(const Datagram& d);
// The room a WM_GETTEXT of another process asks for, terminator included:
// its wParam, at most kMaxText + 1.
size_t textRoomAsked(const Frame& f);

} // namespace vtsys::ipc
