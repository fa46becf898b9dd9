// Byte sources (memory, counting, read-only files) and the binary stream
// that reads and writes the tag formats over them.
#include "tags_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtfmt::dm3 {

namespace {

// A file opened with O_RDONLY, read with pread at 64-bit offsets so that
// several streams over one source never share a file position.
class ReadOnlyFileSink final : public AbstractSink {
public:
    // Takes ownership of fd, which the destructor closes. The size is fixed here, so bytes
    // appended to the file later stay out of reach.
    ReadOnlyFileSink(int fd, uint64_t size)
        : m_fd(fd)
        , m_size(size)
    {
    }
    ~ReadOnlyFileSink() override { ::close(m_fd); }

    // Loops because pread may return less than asked. End of data and read errors both show up
    // only as a count smaller than requested.
    size_t read(void* buffer, size_t count) override
    {
        size_t done = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        while (done < count && m_position < m_size) {
            // The minimum is taken in 64 bits before narrowing, so it always fits size_t. With
            // size 100, position 90 and count 32, want is 10.
            const size_t want = static_cast<size_t>(std::min<uint64_t>(count - done, m_size - m_position));
            const ssize_t got = ::pread(m_fd, out + done, want, static_cast<off_t>(m_position));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero here means the file is now shorter than m_size; without the break the loop
            // would never end.
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
            m_position += static_cast<uint64_t>(got);
        }
        return done;
    }
    // Accepts nothing, so TagStream::writeBytes throws for any non-empty write to this source.
    size_t write(const void*, size_t) override { return 0; }
    bool seek(int64_t offset, bool fromCurrent) override
    {
        uint64_t target;
        if (fromCurrent) {
            // Adding 1 before negating keeps INT64_MIN from overflowing: for -5 this gives 4 + 1 =
            // 5.
            if (offset < 0 && static_cast<uint64_t>(-(offset + 1)) + 1 > m_position)
                return false;
            // A negative offset works through unsigned wraparound: position 100 and offset -5 give
            // 95.
            target = m_position + static_cast<uint64_t>(offset);
        } else {
            if (offset < 0)
                return false;
            target = static_cast<uint64_t>(offset);
        }
        // Landing exactly on the end is allowed; the next read then returns 0.
        if (target > m_size)
            return false;
        m_position = target;
        return true;
    }
    uint64_t position() const override { return m_position; }
    uint64_t size() const override { return m_size; }

private:
    int m_fd;
    uint64_t m_size;
    uint64_t m_position = 0;
};

// The new position of a seek, or false before the start.
bool seekTarget(uint64_t current, int64_t offset, bool fromCurrent, uint64_t& target)
{
    if (!fromCurrent) {
        if (offset < 0)
            return false;
        target = static_cast<uint64_t>(offset);
        return true;
    }
    if (offset < 0) {
        const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
        if (back > current)
            return false;
        target = current - back;
        return true;
    }
    target = current + static_cast<uint64_t>(offset);
    // An unsigned sum that wrapped is smaller than current, so overflow is refused as well.
    return target >= current;
}

} // namespace

SinkRef FileSinkObj::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info { };
    // Only a regular file passes, since st_size is used as the limit for every read and seek.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<ReadOnlyFileSink>(fd, static_cast<uint64_t>(info.st_size));
}

size_t MemorySinkObj::read(void* buffer, size_t count)
{
    if (m_position >= m_bytes.size())
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_bytes.size() - m_position));
    if (n)
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

size_t MemorySinkObj::write(const void* buffer, size_t count)
{
    if (count == 0)
        return 0;
    // Overwrites first and grows only for the part past the end: with 10 bytes held, writing 4 at
    // position 8 resizes to 12.
    const uint64_t end = m_position + count;
    if (end > m_bytes.size())
        m_bytes.resize(static_cast<size_t>(end));
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position = end;
    return count;
}

bool MemorySinkObj::seek(int64_t offset, bool fromCurrent)
{
    uint64_t target = 0;
    // Unlike the counting sink, a seek beyond the stored bytes fails instead of growing the
    // buffer.
    if (!seekTarget(m_position, offset, fromCurrent, target) || target > m_bytes.size())
        return false;
    m_position = target;
    return true;
}

bool CountSinkObj::seek(int64_t offset, bool fromCurrent)
{
    uint64_t target = 0;
    if (!seekTarget(m_position, offset, fromCurrent, target))
        return false;
    m_position = target;
    // Seeking past the end extends the counted size, and seeking back never shrinks it.
    if (m_position > m_size)
        m_size = m_position;
    return true;
}

TagStream::TagStream(SinkRef sink)
    : m_sink(std::move(sink))
{
}

uint64_t TagStream::position() const
{
    return m_sink->position();
}

uint64_t TagStream::size() const
{
    return m_sink->size();
}

uint64_t TagStream::remaining() const
{
    const uint64_t pos = m_sink->position();
    const uint64_t size = m_sink->size();
    return size > pos ? size - pos : 0;
}

void TagStream::seek(uint64_t position)
{
    // A larger value would turn negative in the cast, so it is rejected before the sink sees it.
    if (position > static_cast<uint64_t>(INT64_MAX) || !m_sink->seek(static_cast<int64_t>(position), false))
        endOfStream();
}

void TagStream::skip(uint64_t count)
{
    // Checked first because a counting sink would accept the seek and grow.
    if (count > remaining())
        endOfStream();
    if (count && !m_sink->seek(static_cast<int64_t>(count), true))
        endOfStream();
}

void TagStream::endOfStream() const
{
    // The reported position is read after the failure, so a short read has already moved it past
    // the bytes it did get.
    throw TagException(kFacilityEndOfStream, 0, "the tag stream ends early", m_sink->position());
}

void TagStream::readBytes(void* buffer, size_t count)
{
    if (count && m_sink->read(buffer, count) != count)
        endOfStream();
}

uint8_t TagStream::read8()
{
    uint8_t v = 0;
    readBytes(&v, 1);
    return v;
}

uint16_t TagStream::read16()
{
    uint16_t v = 0;
    readBytes(&v, 2);
    // m_swap selects the byte order for the plain 16 and 32-bit calls; the BE variants ignore it.
    return m_swap ? __builtin_bswap16(v) : v;
}

uint32_t TagStream::read32()
{
    uint32_t v = 0;
    readBytes(&v, 4);
    return m_swap ? __builtin_bswap32(v) : v;
}

uint16_t TagStream::read16BE()
{
    uint16_t v = 0;
    readBytes(&v, 2);
    return __builtin_bswap16(v);
}

uint32_t TagStream::read32BE()
{
    uint32_t v = 0;
    readBytes(&v, 4);
    return __builtin_bswap32(v);
}

std::string TagStream::readCountedString(size_t limit)
{
    const uint16_t length = read16();
    // An overlong string is skipped whole, leaving the stream at the next item, but the caller
    // sees the same result as for an empty string. A limit of 256 accepts up to 255 bytes.
    if (length >= limit) {
        skip(length);
        return {};
    }
    std::string text(length, '\0');
    readBytes(text.data(), length);
    return text;
}

void TagStream::writeBytes(const void* buffer, size_t count)
{
    // A short write raises the same exception as a short read.
    if (count && m_sink->write(buffer, count) != count)
        endOfStream();
}

void TagStream::write8(uint8_t v)
{
    writeBytes(&v, 1);
}

void TagStream::write16(uint16_t v)
{
    // Swapping is its own inverse, so read16 under the same m_swap returns the value written.
    if (m_swap)
        v = __builtin_bswap16(v);
    writeBytes(&v, 2);
}

void TagStream::write32(uint32_t v)
{
    if (m_swap)
        v = __builtin_bswap32(v);
    writeBytes(&v, 4);
}

void TagStream::write16BE(uint16_t v)
{
    v = __builtin_bswap16(v);
    writeBytes(&v, 2);
}

void TagStream::write32BE(uint32_t v)
{
    // Swaps whatever m_swap says: on a little-endian host 0x01020304 is stored as 01 02 03 04.
    // Type codes and type words rely on this fixed order.
    v = __builtin_bswap32(v);
    writeBytes(&v, 4);
}

} // namespace vtfmt::dm3
