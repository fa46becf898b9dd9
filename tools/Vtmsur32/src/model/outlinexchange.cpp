// Object outline files: the decoder and encoder of outlinexchange.h.  The
// decoder checks every count against the bytes that remain before it takes
// them, so that no file makes it read past its end or ask for more memory
// than the file's own size warrants.
#include "outlinexchange.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <numbers>

namespace vtmsur {

namespace {

constexpr char kSignature[] = "VtWin Blob Outline ";
constexpr size_t kSignatureBytes = sizeof kSignature - 1; // 19
constexpr char kTextBlock[] = "# Objects:";
constexpr size_t kTextBlockBytes = sizeof kTextBlock - 1;                       // 10
constexpr size_t kTrailerFixedBytes = kOutlineTrailerBytes - kOutlineNameBytes; // 26

bool sameText(const char* data, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        char a = data[i], b = text[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

int16_t i16At(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int16_t>(static_cast<uint16_t>(u[0] | (u[1] << 8)));
}

double f64At(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | u[i];
    return std::bit_cast<double>(bits);
}

void put16(std::string& out, int value)
{
    const auto v = static_cast<uint16_t>(value);
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put64(std::string& out, double value)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        out.push_back(static_cast<char>(bits & 0xFF));
}

// The length of the longest prefix of `text` that is whole UTF-8
// characters (a byte that starts no character ends it).
size_t wholeCharacters(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size())
            break;
        bool ok = true;
        for (size_t k = 1; k < n; ++k)
            ok = ok && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!ok)
            break;
        i += n;
    }
    return i;
}

// Whether the bytes after the first block are further blocks of objects,
// as the Count/Size tool writes one block per range (an object count of 1
// or more, then closed polygons of 1 to 31999 points), taking them whole.
// Trailers as this tool writes them never read so: the first one's index
// field, 0, would be a point count of 0.
bool moreBlocks(std::string_view rest)
{
    size_t at = 0;
    bool any = false;
    while (at < rest.size()) {
        if (rest.size() - at < 2)
            return false;
        const int objects = i16At(rest.data() + at);
        at += 2;
        if (objects < 1)
            return false;
        for (int o = 0; o < objects; ++o) {
            if (rest.size() - at < 2)
                return false;
            const int n = i16At(rest.data() + at);
            at += 2;
            if (n < 1 || n >= kOutlineMaxPoints || (rest.size() - at) / 4 < static_cast<size_t>(n))
                return false;
            if (std::memcmp(rest.data() + at, rest.data() + at + 4 * static_cast<size_t>(n - 1), 4) != 0)
                return false;
            at += 4 * static_cast<size_t>(n);
        }
        any = true;
    }
    return any;
}

} // namespace

std::string OutlineRead::why() const
{
    switch (status) {
    case OutlineStatus::ok:
        return "it was read";
    case OutlineStatus::notOutline:
        return "it is not an object outline file";
    case OutlineStatus::newer:
        return "its version " + std::to_string(version) + " is newer than " + std::to_string(kOutlineVersion);
    case OutlineStatus::textForm:
        return "it is an outline file in text form, which is not read";
    case OutlineStatus::damaged:
        return "its outlines are cut short";
    }
    return "it cannot be read";
}

OutlineRead DecodeOutlineFile(std::string_view bytes, std::vector<OutlineObject>& objects)
{
    objects.clear();
    OutlineRead r;
    const char* d = bytes.data();
    const size_t size = bytes.size();
    // Without the header the line end, which places the probe for the text
    // form, is one byte when the 23 bytes after the first two hold no line
    // feed.
    r.lineEnd = 1;
    for (size_t i = 2; i < size && i < 2 + kSignatureBytes + 4; ++i)
        if (d[i] == '\n')
            r.lineEnd = 2;
    size_t lineEnd = static_cast<size_t>(r.lineEnd);
    // The text form begins with the header line itself.
    if (size >= kSignatureBytes && sameText(d, kSignature, kSignatureBytes)) {
        r.status = OutlineStatus::textForm;
        return r;
    }
    size_t headerEnd = 2 + kSignatureBytes + lineEnd;
    size_t at = 0;
    if (size >= 2 + kSignatureBytes && sameText(d + 2, kSignature, kSignatureBytes)) {
        r.header = true;
        // Behind the header line itself: CR LF, or one byte (CR or LF;
        // a line feed alone would otherwise be taken for two bytes).
        const size_t after = 2 + kSignatureBytes;
        r.lineEnd = size >= after + 2 && d[after] == '\r' && d[after + 1] == '\n' ? 2 : 1;
        lineEnd = static_cast<size_t>(r.lineEnd);
        headerEnd = after + lineEnd;
        if (size < headerEnd + 3 + lineEnd)
            return r; // the version line is missing
        // The number after the version line's first character.
        int version = 0;
        for (size_t i = headerEnd + 1; i < headerEnd + 3 + lineEnd && d[i] >= '0' && d[i] <= '9'; ++i)
            version = std::min(version * 10 + (d[i] - '0'), 100000);
        r.version = version;
        if (version > kOutlineVersion) {
            r.status = OutlineStatus::newer;
            return r;
        }
        at = headerEnd + 3 + lineEnd;
    }
    const size_t probe = r.header ? at : headerEnd;
    if (size >= probe + kTextBlockBytes && sameText(d + probe, kTextBlock, kTextBlockBytes)) {
        r.status = OutlineStatus::textForm;
        return r;
    }
    if (size - at < 2)
        return r;
    const int count = i16At(d + at);
    at += 2;
    // No count of the format is negative.
    if (count < 0)
        return r;
    std::vector<OutlineObject> read;
    // Each object takes its two-byte point count at least.
    read.reserve(std::min(static_cast<size_t>(count), (size - at) / 2));
    for (int o = 0; o < count; ++o) {
        if (size - at < 2) {
            r.status = OutlineStatus::damaged;
            return r;
        }
        // The point count is unsigned: counts above 32767 are read (and
        // their points beyond the limit skipped).
        const int n = static_cast<uint16_t>(i16At(d + at));
        at += 2;
        if ((size - at) / 4 < static_cast<size_t>(n)) {
            r.status = OutlineStatus::damaged;
            return r;
        }
        OutlineObject object;
        object.index = o;
        const int kept = std::min(n, kOutlineMaxPoints);
        object.points.resize(static_cast<size_t>(kept));
        for (int i = 0; i < kept; ++i)
            object.points[static_cast<size_t>(i)]
                = {i16At(d + at + 4 * static_cast<size_t>(i)), i16At(d + at + 4 * static_cast<size_t>(i) + 2)};
        at += 4 * static_cast<size_t>(n);
        // An object without points is taken for an open one: it makes no
        // feature unless its trailer says otherwise, and then neither.
        if (kept == 2)
            object.type = kOutlineLine;
        else if (kept >= 1 && object.points.front() == object.points.back())
            object.type = kOutlinePolygon;
        else
            object.type = kOutlinePolyline;
        read.push_back(std::move(object));
    }
    const std::string_view rest = bytes.substr(at);
    size_t trailer = 0;
    size_t applied = 0;
    if (!moreBlocks(rest)) {
        for (OutlineObject& object : read) {
            if (rest.size() - trailer < kTrailerFixedBytes)
                break;
            const char* t = rest.data() + trailer;
            const int nameFlag = i16At(t + 6);
            const size_t whole = kTrailerFixedBytes + (nameFlag > 0 ? kOutlineNameBytes : 0);
            if (rest.size() - trailer < whole)
                break;
            object.type = i16At(t);
            object.index = i16At(t + 2);
            object.reserved1 = i16At(t + 4);
            object.reserved2 = i16At(t + 8);
            object.value = f64At(t + 10);
            if (nameFlag > 0) {
                const std::string_view name(t + kTrailerFixedBytes, kOutlineNameBytes);
                const std::string_view upToZero = name.substr(0, std::min(name.find('\0'), name.size()));
                object.name.assign(upToZero.substr(0, wholeCharacters(upToZero)));
            }
            trailer += whole;
            ++applied;
        }
    }
    r.trailers = !read.empty() && applied == read.size();
    r.status = OutlineStatus::ok;
    objects = std::move(read);
    return r;
}

std::string OutlineName(std::string_view name)
{
    const std::string_view head = name.substr(0, std::min(name.find('\0'), name.size()));
    return std::string(head.substr(0, wholeCharacters(head.substr(0, std::min(head.size(), kOutlineNameBytes)))));
}

std::string EncodeOutlineFile(const std::vector<OutlineObject>& objects)
{
    const size_t count = std::min(objects.size(), static_cast<size_t>(kOutlineMaxObjects));
    std::string out;
    size_t points = 0;
    for (size_t i = 0; i < count; ++i)
        points += std::min(objects[i].points.size(), static_cast<size_t>(kOutlineMaxPoints));
    out.reserve(30 + 2 * count + 4 * points + kOutlineTrailerBytes * count);
    put16(out, 0);
    out += kSignature;
    out += "\r\nv30\r\n";
    put16(out, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        const std::vector<Point>& p = objects[i].points;
        const size_t n = std::min(p.size(), static_cast<size_t>(kOutlineMaxPoints));
        put16(out, static_cast<int>(n));
        for (size_t k = 0; k < n; ++k) {
            put16(out, p[k].x & 0xFFFF);
            put16(out, p[k].y & 0xFFFF);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const OutlineObject& o = objects[i];
        put16(out, o.type);
        put16(out, o.index);
        put16(out, o.reserved1);
        put16(out, 1);
        put16(out, o.reserved2);
        put64(out, o.value);
        out.append(8, '\0');
        std::string name = OutlineName(o.name);
        name.resize(kOutlineNameBytes, '\0');
        out += name;
    }
    return out;
}

std::vector<Point> CircleOutline(const OutlineBounds& b)
{
    const int width = b.right - b.left;
    const Arc arc {width / 2.0, (b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0, 2 * std::numbers::pi, 0};
    std::vector<Point> out;
    const long long wanted = 2LL * width;
    ArcToPolygon(arc, static_cast<int>(std::clamp<long long>(wanted, 0, kOutlineMaxPoints - 1)), 1, 1, out);
    if (!out.empty())
        out.push_back(out.front());
    return out;
}

OutlineRead ReadOutlineFile(const std::string& path, std::vector<OutlineObject>& objects, std::string* problem)
{
    objects.clear();
    std::string bytes;
    if (const int err = vtbase::readRegularFile(path, bytes, kOutlineMaxFileBytes)) {
        if (problem)
            *problem = vtbase::fileProblem(err, kOutlineMaxFileBytes);
        return {};
    }
    OutlineRead r = DecodeOutlineFile(bytes, objects);
    if (problem)
        *problem = r.why();
    return r;
}

int WriteOutlineFile(const std::string& path, const std::vector<OutlineObject>& objects)
{
    if (objects.empty())
        return EINVAL;
    const std::string bytes = EncodeOutlineFile(objects);
    vtbase::SafeFile out;
    if (const int err = out.open(path))
        return err;
    out.write(bytes);
    return out.commit();
}

} // namespace vtmsur
