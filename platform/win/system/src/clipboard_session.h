// The clipboard that the headless processes of one session share: a file
// in the session's runtime folder, replaced whole by the process that took
// the clipboard last and read by the others.
//
//     auto& shared = vtsys::clipboard::sessionClipboard();
//     shared.publish(items);                  // CloseClipboard after a change
//     if (uint64_t serial = shared.foreignSerial())   // another's content?
//         for (UINT f : shared.formats()) ... shared.fetch(f, bytes);
//
// A file, not a conversation: a peer that floods the clipboard or stops
// answering cannot make this process wait (nothing waits on a peer, and a
// regular file is read with a bounded number of bytes), and one that writes
// garbage gets its content refused.  What is read is checked against the
// file's own size before anything is taken; a block that cannot be read
// whole, or whose file changed since its formats were listed, is refused.
//
// The file, little-endian:
//
//   0   8   "VTCLIP1\n"
//   8   8   token: the content's identity, random, never 0
//  16   4   count of formats, at most kMaxSessionFormats
//  20       count entries, each
//             format   32 bits: a standard code, or 0xC000 for a
//                      registered format named by the name that follows
//             name     16-bit length (0 for a standard format, 1..255 for
//                      a registered one), then its bytes
//             size     32 bits, at most kMaxCarriedBytes
//           then the blocks in the order of the entries, back to back; the
//           file ends with the last block.
#pragma once

#include "backend.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vtsys::clipboard {

constexpr size_t kMaxSessionFormats = 64;
constexpr UINT kRegisteredEntry = 0xC000;
// The most bytes of entries a file's head may hold.
constexpr size_t kMaxSessionHead = 20 + kMaxSessionFormats * (4 + 2 + 255 + 4);

struct SessionEntry {
    UINT code = 0;    // a standard format, or kRegisteredEntry
    std::string name; // of a registered format
    uint64_t offset = 0;
    uint32_t size = 0;
};

struct SessionHead {
    uint64_t token = 0;
    uint64_t fileSize = 0;
    std::vector<SessionEntry> entries;
};

// Reads the head of a file of fileSize bytes from its first n bytes (n may
// be less than the file); false for anything malformed: a wrong tag, too
// many entries, a name out of bounds, blocks that do not end the file
// exactly.
VTSYS_API bool parseSessionHead(const unsigned char* p, size_t n, uint64_t fileSize, SessionHead& out);

struct SessionItem {
    UINT code = 0;    // a standard format, or kRegisteredEntry
    std::string name; // of a registered format
    const std::vector<unsigned char>* bytes = nullptr;
};
// The whole file for the items; items beyond the bounds are left out.
VTSYS_API std::vector<unsigned char> encodeSession(uint64_t token, const std::vector<SessionItem>& items);

class SessionClipboard {
public:
    // The standard formats that are plain bytes (no handle of this process
    // inside), and every registered format.
    static bool carries(UINT format);
    void publish(const std::vector<backend::Backend::ClipboardItem>& items);
    // 0 while the file holds what this process published last, or there is
    // none; otherwise the token of the file's content.
    uint64_t foreignSerial();
    // The formats of the file's content that this process knows; their
    // blocks are fetched from that content only.
    std::vector<UINT> formats();
    bool fetch(UINT format, std::vector<unsigned char>& bytes);

private:
    std::mutex m_mutex;
    uint64_t m_published = 0;
    SessionHead m_head;          // the content formats() listed last
    std::vector<UINT> m_offered; // the format of each of its entries here, 0 for none
};

SessionClipboard& sessionClipboard();

} // namespace vtsys::clipboard
