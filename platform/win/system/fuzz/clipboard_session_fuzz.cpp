// Fuzz target of the reader of the session clipboard's content file
// (clipboard_session.cpp): the input is a whole file as another process
// may leave it.  A head the reader takes describes blocks that lie within
// the file, back to back to its end, and writing its entries again gives
// the very bytes read.
#include "clipboard_internal.h"
#include "clipboard_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace vtsys::clipboard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SessionHead head;
    const size_t n = std::min(size, kMaxSessionHead);
    if (!parseSessionHead(data, n, size, head)) {
        if (head.token != 0 || !head.entries.empty())
            std::abort();
        return 0;
    }
    if (head.token == 0 || head.fileSize != size || head.entries.size() > kMaxSessionFormats)
        std::abort();
    std::vector<std::vector<unsigned char>> blocks;
    uint64_t end = head.entries.empty() ? size : head.entries.front().offset;
    for (const SessionEntry& e : head.entries) {
        if (e.offset != end || e.size > kMaxCarriedBytes || e.offset + e.size > size)
            std::abort();
        if ((e.code == kRegisteredEntry) != !e.name.empty() || e.name.size() > 255)
            std::abort();
        end = e.offset + e.size;
        blocks.emplace_back(data + e.offset, data + e.offset + e.size);
    }
    if (end != size)
        std::abort();
    std::vector<SessionItem> items;
    for (size_t i = 0; i < head.entries.size(); ++i)
        items.push_back({head.entries[i].code, head.entries[i].name, &blocks[i]});
    const std::vector<unsigned char> again = encodeSession(head.token, items);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
        std::abort();
    return 0;
}
