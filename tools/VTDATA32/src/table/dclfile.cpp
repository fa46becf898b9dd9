// Reading and writing the measurement list file (layout in dclfile.h).
#include "dclfile.h"

#include "vtbase/safefile.h"
#include "vtbase/text.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace vtdata {

namespace {

void putU16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void putU32(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void putString(std::string& out, std::string_view text)
{
    // A string longer than the 32-bit length can say is cut to it.
    const size_t length = std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max());
    if (length < 0xFF) {
        out += static_cast<char>(length);
    } else if (length < 0xFFFE) {
        out += '\xFF';
        putU16(out, static_cast<uint16_t>(length));
    } else {
        out += '\xFF';
        putU16(out, 0xFFFF);
        putU32(out, static_cast<uint32_t>(length));
    }
    out.append(text.substr(0, length));
}

// Reads the file front to back; every read answers false at the end of the
// bytes, and no length is trusted beyond the bytes left.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    bool u8(uint8_t& v)
    {
        if (left() < 1)
            return false;
        v = static_cast<uint8_t>(m_bytes[m_at++]);
        return true;
    }
    bool u16(uint16_t& v)
    {
        if (left() < 2)
            return false;
        v = static_cast<uint16_t>(byte(0) | byte(1) << 8);
        m_at += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (left() < 4)
            return false;
        v = byte(0) | byte(1) << 8 | byte(2) << 16 | static_cast<uint32_t>(byte(3)) << 24;
        m_at += 4;
        return true;
    }
    bool i32(int32_t& v)
    {
        uint32_t u = 0;
        if (!u32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }

    bool string(std::string& out)
    {
        bool wide = false;
        uint32_t length = 0;
        if (!length32(length, &wide))
            return false;
        if (wide) {
            if (length > left() / 2)
                return false;
            out.clear();
            const std::string_view units = m_bytes.substr(m_at, static_cast<size_t>(length) * 2);
            vtbase::appendUtf8FromUtf16(out, length, [&](size_t i) {
                return static_cast<uint32_t>(static_cast<uint8_t>(units[2 * i]))
                    | static_cast<uint32_t>(static_cast<uint8_t>(units[2 * i + 1])) << 8;
            });
            m_at += static_cast<size_t>(length) * 2;
            return true;
        }
        if (length > left())
            return false;
        out.assign(m_bytes.substr(m_at, length));
        m_at += length;
        return true;
    }

private:
    size_t left() const { return m_bytes.size() - m_at; }
    uint32_t byte(size_t i) const { return static_cast<uint8_t>(m_bytes[m_at + i]); }

    // A length as strings carry it.  `wide`, when given, may take the
    // marker of a UTF-16 string, after which the length follows again in
    // the same scheme (where 0xFFFE is then only a length).
    bool length32(uint32_t& length, bool* wide)
    {
        uint8_t first = 0;
        if (!u8(first))
            return false;
        if (first < 0xFF) {
            length = first;
            return true;
        }
        uint16_t second = 0;
        if (!u16(second))
            return false;
        if (second == 0xFFFE && wide) {
            *wide = true;
            return length32(length, nullptr);
        }
        if (second < 0xFFFF) {
            length = second;
            return true;
        }
        return u32(length);
    }

    std::string_view m_bytes;
    size_t m_at = 0;
};

} // namespace

std::string writeDcl(std::span<const DclEntry> entries)
{
    std::string out;
    putU32(out, kDclMagic);
    putU32(out, static_cast<uint32_t>(kDclVersion));
    putU32(out, static_cast<uint32_t>(entries.size()));
    for (const DclEntry& entry : entries) {
        putU32(out, static_cast<uint32_t>(entry.subIndex));
        putString(out, entry.varName);
        putString(out, entry.dataSet);
        putString(out, entry.name);
        if (entry.isUserDefined()) {
            putString(out, entry.userName);
            putString(out, entry.expression);
        }
    }
    return out;
}

DclRead readDcl(std::string_view bytes)
{
    DclRead read;
    Reader in(bytes);
    uint32_t magic = 0;
    if (!in.u32(magic) || magic != kDclMagic) {
        read.status = DclStatus::NotAList;
        return read;
    }
    int32_t version = 0;
    if (!in.i32(version)) {
        read.status = DclStatus::Truncated;
        return read;
    }
    if (version > kDclVersion) {
        read.status = DclStatus::Newer;
        return read;
    }
    uint32_t count = 0;
    if (!in.u32(count)) {
        read.status = DclStatus::Truncated;
        return read;
    }
    // The count is not trusted for a reservation: every entry must be read
    // from the bytes that are there.
    for (uint32_t i = 0; i < count; ++i) {
        DclEntry entry;
        bool whole
            = in.i32(entry.subIndex) && in.string(entry.varName) && in.string(entry.dataSet) && in.string(entry.name);
        if (whole && entry.isUserDefined())
            whole = in.string(entry.userName) && in.string(entry.expression);
        if (!whole) {
            read.status = DclStatus::Truncated;
            return read;
        }
        read.entries.push_back(std::move(entry));
    }
    return read;
}

int saveDcl(const std::string& path, std::span<const DclEntry> entries)
{
    return vtbase::writeFileSafely(path, writeDcl(entries));
}

DclRead loadDcl(const std::string& path)
{
    DclRead read;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        read.status = DclStatus::CannotOpen;
        return read;
    }
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        read.status = DclStatus::CannotOpen;
        return read;
    }
    return readDcl(bytes);
}

const char* dclStatusText(DclStatus status)
{
    switch (status) {
    case DclStatus::Ok:
        return "";
    case DclStatus::NotAList:
        return "This is not a Data Collector Measurements file.";
    case DclStatus::Newer:
        return "The Data Collector Measurements file is newer than the program version. Please update the program "
               "to the latest version.";
    case DclStatus::Truncated:
        return "The Data Collector Measurements file ends before its last measurement.";
    case DclStatus::CannotOpen:
        return "The Data Collector Measurements file cannot be opened.";
    }
    return "";
}

} // namespace vtdata
