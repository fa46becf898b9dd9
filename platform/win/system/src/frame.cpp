/*
 * Checks a datagram received from another process and decides how the message it carries may be
 * served. decodeFrame turns raw bytes into a Datagram or rejects them, and carriage sorts a
 * message by whether its parameters mean anything outside the sender. textToSet and textRoomAsked
 * bound the text that travels in either direction. The functions keep no state between calls.
 */
#include "frame.h"

#include "vtsys/winuser.h"

#include <algorithm>
#include <cstring>

namespace vtsys::ipc {

bool decodeFrame(const void* bytes, size_t size, Datagram* out)
{
    if (!bytes || size < sizeof(Frame) || size > kMaxDatagram)
        return false;
    Frame f;
    // Copied rather than cast, as the bytes may not be aligned for the header's 64-bit fields.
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

namespace {

// System messages whose parameters are values or window ids, never
// addresses: served for other processes as they come.  WM_TIMER only with
// lParam 0 (otherwise it names a procedure to call).
constexpr UINT kPlainSystemMessages[] = {WM_NULL, WM_MOVE, WM_SIZE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE,
    WM_SETREDRAW, WM_GETTEXTLENGTH, WM_PAINT, WM_CLOSE, WM_QUERYENDSESSION, WM_QUIT, WM_QUERYOPEN, WM_ENDSESSION,
    WM_SHOWWINDOW, WM_SYSCOLORCHANGE, WM_ACTIVATEAPP, WM_CANCELMODE, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_NCHITTEST,
    WM_NCACTIVATE, WM_CONTEXTMENU, WM_COMMAND, WM_SYSCOMMAND, WM_TIMER, WM_HSCROLL, WM_VSCROLL};

} // namespace

Carriage carriage(uint32_t msg, int64_t lParam)
{
    if (msg >= WM_USER)
        return Carriage::Plain;
    if (msg == WM_SETTEXT)
        return Carriage::SetText;
    if (msg == WM_GETTEXT)
        return Carriage::GetText;
    if (msg == WM_TIMER && lParam != 0)
        return Carriage::Refused;
    if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST))
        return Carriage::Plain;
    for (UINT plain : kPlainSystemMessages)
        if (plain == msg)
            return Carriage::Plain;
    return Carriage::Refused;
}

std::string textToSet(const Datagram& d)
{
    return std::string(d.text.c_str());
}

size_t textRoomAsked(const Frame& f)
{
    // Compared in 64 bits before narrowing, so a huge wParam becomes 32769 instead of wrapping
    // where size_t has 32 bits.
    return static_cast<size_t>(std::min<uint64_t>(f.wParam, kMaxText + 1));
}

} // namespace vtsys::ipc
