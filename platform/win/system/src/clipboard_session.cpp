// The session clipboard of headless processes (see clipboard_session.h).
#include "clipboard_session.h"

#include "clipboard_internal.h"
#include "session.h"
#include "vtbase/bytes.h"
#include "vtbase/safefile.h"
#include "vtsys/winbase.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtsys::clipboard {

namespace {

constexpr unsigned char kTag[8] = {'V', 'T', 'C', 'L', 'I', 'P', '1', '\n'};
// The whole file: a content beyond it is not written, nor read.
constexpr uint64_t kMaxSessionFile = uint64_t {1} << 30;

std::string contentPath()
{
    const std::string& dir = session::runtimeDir();
    return dir.empty() ? std::string() : dir + "/clipboard";
}

uint64_t newToken()
{
    uint64_t token = 0;
    if (getrandom(&token, sizeof token, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof token)) {
        const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        token = ticks * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid()) << 32;
    }
    return token ? token : 1;
}

// The content file, open for reading: a regular file of ours no larger
// than the bound (a FIFO or device put in its place would block or never
// end), else -1.
class Content {
public:
    Content()
    {
        const std::string path = contentPath();
        if (path.empty())
            return;
        m_fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st { };
        if (m_fd >= 0
            && (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_size < 0
                || static_cast<uint64_t>(st.st_size) > kMaxSessionFile)) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_size = m_fd >= 0 ? static_cast<uint64_t>(st.st_size) : 0;
        if (m_fd >= 0)
            m_identity = (static_cast<uint64_t>(st.st_ino) * 0x9E3779B97F4A7C15ull
                             ^ static_cast<uint64_t>(st.st_mtim.tv_nsec) << 20
                             ^ static_cast<uint64_t>(st.st_ctim.tv_sec) ^ m_size)
                | uint64_t {1} << 63;
    }
    ~Content()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    bool ok() const { return m_fd >= 0; }
    uint64_t size() const { return m_size; }
    // A number for the file itself, for a content without a token of its
    // own (a damaged one): it replaced whatever was there before.
    uint64_t identity() const { return m_identity; }

    // Exactly n bytes at `at`; false when the file has fewer.
    bool read(uint64_t at, unsigned char* out, size_t n) const
    {
        if (at > m_size || n > m_size - at)
            return false;
        size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(m_fd, out + done, n - done, static_cast<off_t>(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

    // The token of the content, 0 when it is not one of ours.
    uint64_t token() const
    {
        unsigned char head[16];
        if (!ok() || !read(0, head, sizeof head) || std::memcmp(head, kTag, sizeof kTag) != 0)
            return 0;
        return vtbase::getLE64(head + 8);
    }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_identity = 0;
};

} // namespace

bool parseSessionHead(const unsigned char* p, size_t n, uint64_t fileSize, SessionHead& out)
{
    out = SessionHead {};
    if (!p || n < 20 || n > fileSize || std::memcmp(p, kTag, sizeof kTag) != 0)
        return false;
    const uint64_t token = vtbase::getLE64(p + 8);
    const uint32_t count = vtbase::getLE32(p + 16);
    if (token == 0 || count > kMaxSessionFormats)
        return false;
    size_t at = 20;
    std::vector<SessionEntry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (n - at < 6)
            return false;
        SessionEntry e;
        e.code = vtbase::getLE32(p + at);
        const size_t nameLength = vtbase::getLE16(p + at + 4);
        at += 6;
        const bool registered = e.code == kRegisteredEntry;
        if (registered ? nameLength == 0 || nameLength > kMaxFormatName
                       : nameLength != 0 || e.code >= kRegisteredEntry || e.code == 0)
            return false;
        if (n - at < nameLength + 4)
            return false;
        e.name.assign(reinterpret_cast<const char*>(p + at), nameLength);
        if (e.name.find('\0') != std::string::npos)
            return false;
        at += nameLength;
        e.size = vtbase::getLE32(p + at);
        at += 4;
        if (e.size > kMaxCarriedBytes)
            return false;
        entries.push_back(std::move(e));
    }
    uint64_t offset = at;
    for (SessionEntry& e : entries) {
        e.offset = offset;
        offset += e.size;
    }
    if (offset != fileSize)
        return false;
    out.token = token;
    out.fileSize = fileSize;
    out.entries = std::move(entries);
    return true;
}

namespace {

// The items within the bounds, in their order.
std::vector<const SessionItem*> keptItems(const std::vector<SessionItem>& items)
{
    std::vector<const SessionItem*> kept;
    uint64_t total = 20;
    for (const SessionItem& item : items) {
        const bool registered = item.code == kRegisteredEntry;
        if (!item.bytes || item.bytes->size() > kMaxCarriedBytes || kept.size() == kMaxSessionFormats
            || (registered ? item.name.empty() || item.name.size() > kMaxFormatName
                           : !item.name.empty() || item.code == 0 || item.code >= kRegisteredEntry))
            continue;
        const uint64_t need = 10 + item.name.size() + item.bytes->size();
        if (total + need > kMaxSessionFile)
            continue;
        total += need;
        kept.push_back(&item);
    }
    return kept;
}

// The file up to its first block.
std::vector<unsigned char> headOf(uint64_t token, const std::vector<const SessionItem*>& kept)
{
    size_t size = 20;
    for (const SessionItem* item : kept)
        size += 10 + item->name.size();
    // Made to its size at once and filled in place.
    std::vector<unsigned char> out(size);
    unsigned char* p = out.data();
    std::memcpy(p, kTag, sizeof kTag);
    vtbase::putLE32(p + 8, static_cast<uint32_t>(token));
    vtbase::putLE32(p + 12, static_cast<uint32_t>(token >> 32));
    vtbase::putLE32(p + 16, static_cast<uint32_t>(kept.size()));
    size_t at = 20;
    for (const SessionItem* item : kept) {
        vtbase::putLE32(p + at, item->code);
        vtbase::putLE16(p + at + 4, static_cast<uint16_t>(item->name.size()));
        std::memcpy(p + at + 6, item->name.data(), item->name.size());
        at += 6 + item->name.size();
        vtbase::putLE32(p + at, static_cast<uint32_t>(item->bytes->size()));
        at += 4;
    }
    return out;
}

} // namespace

std::vector<unsigned char> encodeSession(uint64_t token, const std::vector<SessionItem>& items)
{
    const std::vector<const SessionItem*> kept = keptItems(items);
    std::vector<unsigned char> out = headOf(token, kept);
    for (const SessionItem* item : kept)
        out.insert(out.end(), item->bytes->begin(), item->bytes->end());
    return out;
}

bool SessionClipboard::carries(UINT format)
{
    switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT:
    case CF_UNICODETEXT:
    case CF_DIB:
    case CF_HDROP:
        return true;
    default:
        return format >= kRegisteredEntry && format <= 0xFFFF;
    }
}

void SessionClipboard::publish(const std::vector<backend::Backend::ClipboardItem>& items)
{
    const std::string path = contentPath();
    if (path.empty())
        return;
    std::vector<SessionItem> carried;
    for (const auto& item : items) {
        if (!carries(item.format))
            continue;
        SessionItem s;
        if (item.format >= kRegisteredEntry) {
            s.code = kRegisteredEntry;
            s.name = registeredFormatName(item.format);
            if (s.name.empty())
                continue;
        } else {
            s.code = item.format;
        }
        s.bytes = &item.bytes;
        carried.push_back(std::move(s));
    }
    const uint64_t token = newToken();
    // The blocks go to the file from where they are: a large picture is not
    // copied once more.
    const std::vector<const SessionItem*> kept = keptItems(carried);
    const std::vector<unsigned char> head = headOf(token, kept);
    std::lock_guard lock(m_mutex);
    vtbase::SafeFile out;
    vtbase::SafeFileOptions options;
    options.newMode = 0600;
    if (out.open(path, options) != 0)
        return;
    out.write(head.data(), head.size());
    for (const SessionItem* item : kept)
        out.write(item->bytes->data(), item->bytes->size());
    // Known as ours while the lock is held, so that no thread of this
    // process takes it for another's; a content that could not be written
    // leaves the file's as it was, and this process keeps its own.
    if (out.commit() == 0)
        m_published = token;
}

uint64_t SessionClipboard::foreignSerial()
{
    const Content content;
    if (!content.ok())
        return 0; // none, or not a file to read: this process keeps its own
    uint64_t token = content.token();
    if (token == 0)
        token = content.identity(); // damaged: offers nothing
    std::lock_guard lock(m_mutex);
    return token == m_published ? 0 : token;
}

std::vector<UINT> SessionClipboard::formats()
{
    std::vector<UINT> out;
    const Content content;
    SessionHead head;
    if (content.ok()) {
        std::vector<unsigned char> bytes(static_cast<size_t>(std::min<uint64_t>(content.size(), kMaxSessionHead)));
        if (!content.read(0, bytes.data(), bytes.size())
            || !parseSessionHead(bytes.data(), bytes.size(), content.size(), head))
            head = SessionHead {};
    }
    std::vector<UINT> offered;
    for (const SessionEntry& e : head.entries) {
        UINT here = e.code == kRegisteredEntry ? findRegisteredFormat(e.name) : carries(e.code) ? e.code : 0;
        if (here && std::find(out.begin(), out.end(), here) != out.end())
            here = 0; // a format named twice: the first counts
        offered.push_back(here);
        if (here)
            out.push_back(here);
    }
    std::lock_guard lock(m_mutex);
    m_head = std::move(head);
    m_offered = std::move(offered);
    return out;
}

bool SessionClipboard::fetch(UINT format, std::vector<unsigned char>& bytes)
{
    SessionEntry entry;
    uint64_t token = 0, fileSize = 0;
    {
        std::lock_guard lock(m_mutex);
        size_t i = 0;
        while (i < m_offered.size() && m_offered[i] != format)
            ++i;
        if (format == 0 || i == m_offered.size())
            return false;
        entry = m_head.entries[i];
        if (entry.size == 0)
            return false; // no block of this system is empty: this one did not arrive
        token = m_head.token;
        fileSize = m_head.fileSize;
    }
    // The block of the content listed, or nothing: a file replaced since
    // holds other blocks at other places.
    const Content content;
    if (!content.ok() || content.size() != fileSize || content.token() != token)
        return false;
    bytes.resize(entry.size);
    if (!content.read(entry.offset, bytes.data(), bytes.size())) {
        bytes.clear();
        return false;
    }
    return true;
}

SessionClipboard& sessionClipboard()
{
    static auto* shared = new SessionClipboard;
    return *shared;
}

} // namespace vtsys::clipboard
