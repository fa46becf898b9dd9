// QED Imaging experiment sets: an experiment (".exp") lists results, a
// result (".qrs") names an image manager and a z-stack description beside
// it, and every plane is a TIFF file whose name is built from the result's
// base path, the channel, the z index and the time point.  A colour set
// (".qcl") names one TIFF file per channel; three channels of pure red,
// green and blue marked as a composite load as one colour image.  The
// binary descriptions come in either byte order; each names its order by
// its first four bytes.
#include "formats.h"
#include "readerkit.h"
#include "vtutil/datafile.h"
#include "vtutil/dyes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vtfmt;

namespace qed {

namespace {

constexpr int kSlots = 16;
constexpr size_t kResultBytes = 2896;
constexpr size_t kManagerBytesLittle = 5536; // the last field ends at 5535
constexpr size_t kManagerBytesBig = 5520;    // every field from 88 on sits 16 bytes earlier
constexpr size_t kZStackLittle = 1464;
constexpr size_t kZStackBig = 1456;
constexpr size_t kNameEntries = 2049;
constexpr size_t kNameBytes = 64;
constexpr size_t kNamesAt = 1176;
constexpr LONG kTagExcitation = -864;
constexpr LONG kTagWell = -875;
constexpr LONG kTagMagnification = -862;

struct Channel {
    std::string name;
    int excitation = 0;
    int emission = 0;
    uint32_t colour = 0; // red | green << 8 | blue << 16
    bool dye = false;    // the name was found in the dye table
};

struct Experiment {
    bool bigEndian = false;
    bool dataFolder = false;
    bool dashed = false;
    bool timeAlways = false;
    bool namesInFiles = false;
    std::string base;
    LONG width = 0, height = 0, bits = 0;
    LONG total = 0, channels = 1, z = 1, times = 1, results = 1;
    double zOrigin = 0, zStep = 0;
    bool raw = false;
    bool colourSet = false; // one file per channel, named by the set
    bool composite = false; // the set's three channels form one colour image
    LONG channelType = -1;  // of a colour set's channel images
    std::string author, comment;
    float magnification = 0, aperture = 0, refractiveIndex = 0;
    std::vector<Channel> channel;
    std::vector<std::string> resultName;
    std::vector<uint64_t> ticks; // per time point, 100 ns from 1601-01-01
};

// Reads in the file's byte order.
struct Bytes {
    const std::string& data;
    bool big;
    uint32_t u32(size_t at) const
    {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
        return big ? be32(p) : le32(p);
    }
    int32_t i32(size_t at) const { return std::bit_cast<int32_t>(u32(at)); }
    int16_t i16(size_t at) const
    {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
        return std::bit_cast<int16_t>(big ? be16(p) : le16(p));
    }
    uint8_t high(size_t at) const { return static_cast<uint8_t>(data[big ? at : at + 1]); }
    float f32(size_t at) const { return std::bit_cast<float>(u32(at)); }
    double f64(size_t at) const
    {
        const auto* p = reinterpret_cast<const uint8_t*>(data.data() + at);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(p[big ? 7 - i : i]) << (8 * i);
        return std::bit_cast<double>(v);
    }
    // A zero-terminated text of at most `width` bytes.
    std::string text(size_t at, size_t width) const
    {
        const char* p = data.data() + at;
        return std::string(p, strnlen(p, width));
    }
};

// T x C x Z x R, refused when it does not fit the frame counts.
bool setTotal(Experiment& e)
{
    const int64_t total = static_cast<int64_t>(e.times) * e.channels * e.z * e.results;
    if (total < 1 || total > 0x7FFFFFFF)
        return false;
    e.total = static_cast<LONG>(total);
    return true;
}

bool readWhole(const std::string& path, std::string& out, uint64_t limit)
{
    BinaryFile file;
    return file.open(path.c_str()) && file.readAll(out, limit);
}

bool fileOpens(const std::string& path)
{
    BinaryFile file;
    return file.open(path.c_str());
}

void tell(HWND window, bool show, LONG status, const std::string& path)
{
    if (show)
        showReadError(window, status, path.c_str());
}

// A damaged field: the file, the library's words and the field's.
LONG damaged(HWND window, bool show, const std::string& path, const std::string& field)
{
    if (show)
        showText(window, readErrorText(kStatusDamaged, path.c_str()) + " " + field);
    return kStatusCancelled;
}

void tellWords(HWND window, bool show, const std::string& path, const char* words)
{
    if (show)
        showText(window, path + ": " + words);
}

std::string withoutExtension(const std::string& path)
{
    const size_t name = path.size() - fileNameOf(path.c_str()).size();
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < name ? path : path.substr(0, dot);
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.size() - fileNameOf(path.c_str()).size());
}

// The image manager of a base path: "_ImgMgr.mgr", else "_ImgMgr".
bool readManager(const std::string& base, std::string& bytes, std::string& used)
{
    used = base + "_ImgMgr.mgr";
    if (readWhole(used, bytes, 1 << 20))
        return true;
    used = base + "_ImgMgr";
    return readWhole(used, bytes, 1 << 20);
}

// A field offset of the little-endian image manager in a file of the given
// order.
size_t managerAt(size_t offset, bool big)
{
    return big && offset >= 88 ? offset - 16 : offset;
}

// Text after the last '_', or npos when there is none.
size_t underscoreEnd(const std::string& s)
{
    const size_t u = s.find_last_of('_');
    return u == std::string::npos ? std::string::npos : u + 1;
}

std::string numbered(const char* format, LONG value, bool dashed)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    std::string s = text;
    if (!dashed)
        for (size_t i = 0; i + 1 < s.size() && s[i] == '0'; ++i)
            s[i] = '-';
    return s;
}

std::string zPart(const Experiment& e, LONG z)
{
    return e.dashed ? numbered("-%03d", z + 1, true) : numbered("%04d", z + 1, false);
}

std::string timePart(const Experiment& e, LONG t)
{
    return e.dashed ? numbered("-%05d", t, true) : numbered("%05d", t, false);
}

std::string resultBase(const Experiment& e, LONG r)
{
    if (r == 0)
        return e.base;
    // Result 0's base without its last component, whose last component
    // gives way to result r's folder.
    std::string up = folderOf(e.base);
    while (!up.empty() && (up.back() == '/' || up.back() == '\\'))
        up.pop_back();
    up = folderOf(up);
    const std::string& name = e.resultName[static_cast<size_t>(r)];
    return up + name + " Data/" + name;
}

std::string framePath(const Experiment& e, LONG frame, LONG timeOffset)
{
    if (e.colourSet)
        return e.base
            + e.channel[static_cast<size_t>(std::min<LONG>(frame, static_cast<LONG>(e.channel.size()) - 1))].name;
    const LONG z = frame % e.z;
    const LONG r = (frame / e.z) % e.results;
    const LONG t = (frame / (e.z * e.results)) % e.times;
    const LONG c = frame / (e.z * e.results * e.times);
    std::string name = resultBase(e, r);
    if (e.namesInFiles && c < static_cast<LONG>(e.channel.size()))
        name += "_" + e.channel[static_cast<size_t>(c)].name;
    if (e.z > 1)
        name += zPart(e, z);
    if (e.times > 1 || e.timeAlways)
        name += timePart(e, t + timeOffset);
    return name + (e.raw ? ".bin" : ".tif");
}

// Channels of the image manager; `slotsAt` and `width` give the name slots
// of the manager's version.
void takeChannels(const Bytes& m, Experiment& e, size_t slotsAt, size_t width, bool version4, LONG wanted)
{
    int first = -1;
    for (int s = 0; s < kSlots && first < 0; ++s)
        if (m.text(managerAt(slotsAt + width * static_cast<size_t>(s), m.big), width).find('_') != std::string::npos)
            first = s;
    auto slotChannel = [&](int s, const std::string& name) {
        Channel c;
        c.name = name;
        c.emission = m.i16(managerAt(5332 + 2 * static_cast<size_t>(s), m.big));
        c.excitation = m.i16(managerAt(5364 + 2 * static_cast<size_t>(s), m.big));
        const size_t colour = managerAt(4768 + 6 * static_cast<size_t>(s), m.big);
        c.colour = static_cast<uint32_t>(m.high(colour)) | static_cast<uint32_t>(m.high(colour + 2)) << 8
            | static_cast<uint32_t>(m.high(colour + 4)) << 16;
        return c;
    };
    if (first < 0) {
        e.dashed = !version4;
        e.timeAlways = version4 || e.times > 1;
        for (int s = 0; s < kSlots && static_cast<LONG>(e.channel.size()) < wanted; ++s)
            e.channel.push_back(slotChannel(s, channelName(s + 1)));
        return;
    }
    const std::string firstName = m.text(managerAt(slotsAt + width * static_cast<size_t>(first), m.big), width);
    if (version4) {
        const size_t at = managerAt(145 + 256 * static_cast<size_t>(first), m.big) + firstName.size();
        e.dashed = at < m.data.size() && m.data[at] == '0';
        e.timeAlways = true;
    } else {
        e.dashed = true;
        e.timeAlways = e.times > 1;
    }
    const size_t cut = underscoreEnd(firstName);
    for (int s = first; s < kSlots && static_cast<LONG>(e.channel.size()) < wanted; ++s) {
        const std::string name = m.text(managerAt(slotsAt + width * static_cast<size_t>(s), m.big), width);
        if (name.size() > cut)
            e.channel.push_back(slotChannel(s, name.substr(cut)));
    }
}

// The z-stack description beside a result: 0, or -1 after a message.
LONG readZStack(HWND window, bool show, const std::string& path, Experiment& e)
{
    std::string bytes;
    if (!readWhole(path, bytes, 1 << 20)) {
        if ((e.channels > 1 && e.times < 2) || e.z > 1) {
            tell(window, show, kTextNoHeaderFile, path);
            return kStatusCancelled;
        }
        if (!setTotal(e)) {
            return damaged(window, show, path, "The frame counts multiply to more than 2147483647 frames.");
        }
        return 0;
    }
    if (bytes.size() != (e.bigEndian ? kZStackBig : kZStackLittle))
        return damaged(window, show, path,
            "The z-stack file is " + std::to_string(bytes.size()) + " bytes long, not "
                + std::to_string(e.bigEndian ? kZStackBig : kZStackLittle) + ".");
    // 4 step mode, 28 step multiplier, 32 z count, 40/48 step factors A/B,
    // 56/64 origins A/B, 96 z range, 108 use factor B, 112 use origin B,
    // 886 channels are separate frames, 888 the z count applies.
    const Bytes z {bytes, e.bigEndian};
    if (bytes[886] == 0)
        e.channels = 1;
    if (bytes[888] != 0)
        e.z = std::max<int32_t>(z.i32(32), 1);
    else
        e.z = 1;
    e.channel.resize(static_cast<size_t>(std::min<LONG>(e.channels, static_cast<LONG>(e.channel.size()))));
    if (static_cast<LONG>(e.channel.size()) < e.channels)
        e.channels = std::max<LONG>(1, static_cast<LONG>(e.channel.size()));
    const double m = z.i32(28);
    const double a = z.f64(40), b = z.f64(48);
    if (z.i32(4) == 3) {
        const double k = m * b;
        e.zStep = e.z > 1 && k == z.f64(96) / (e.z - 1) ? k : m * a;
    } else {
        e.zStep = z.i32(108) != 0 ? m * b : m * a;
    }
    e.zOrigin = bytes[112] != 0 ? z.f64(64) : z.f64(56);
    if (!setTotal(e))
        return damaged(window, show, path, "The frame counts multiply to more than 2147483647 frames.");
    return 0;
}

// The times of the time-point text: after the line naming "Index\tTime"
// (or "Point\tTime" in the statistics file) and one more line, line i
// holds time point i in milliseconds as its second token.  Times of a day
// or more do not make a date of 1601-01-01 and stay 0.
void readTimes(const std::string& base, Experiment& e)
{
    // As many times as the text holds lines: a point without one stays 0.
    e.ticks.assign(1, 0);
    std::string text;
    const char* header = "Index\tTime";
    if (!readWhole(base + "_time.txt", text, 1 << 24)) {
        header = "Point\tTime";
        if (!readWhole(base + " Stats 1.txt", text, 1 << 24))
            return;
    }
    const size_t found = text.find(header);
    if (found == std::string::npos)
        return;
    size_t at = text.find('\n', found);
    if (at != std::string::npos)
        at = text.find('\n', at + 1); // time point 0 is 0
    for (LONG point = 1; at != std::string::npos && point < e.times; ++point) {
        e.ticks.push_back(0);
        const size_t begin = at + 1;
        at = text.find('\n', begin);
        const std::string line = text.substr(begin, at == std::string::npos ? std::string::npos : at - begin);
        const char* separators = "\t ,;\r";
        const size_t first = line.find_first_not_of(separators);
        const size_t gap = first == std::string::npos ? first : line.find_first_of(separators, first);
        const size_t second = gap == std::string::npos ? gap : line.find_first_not_of(separators, gap);
        if (second == std::string::npos)
            continue;
        char* end = nullptr;
        const double ms = std::strtod(line.c_str() + second, &end);
        if (std::isfinite(ms) && ms >= 0 && ms < 24.0 * 3600 * 1000)
            e.ticks.back() = static_cast<uint64_t>(ms) * 10000;
    }
}

// 0, or -1 after a message, or a status for the caller to show.
LONG parseResult(HWND window, bool show, const std::string& path, LONG results, Experiment& e)
{
    std::string bytes;
    if (!readWhole(path, bytes, kResultBytes + 1)) {
        tell(window, show, kTextNoHeaderFile, path);
        return kStatusCancelled;
    }
    // 0 "tlsr" / "rslt", 4 version, 44/300 author, 556 comment, 858 several
    // channels, 1173 raw frames, 1174 frames in a " Data" folder.
    if (bytes.size() != kResultBytes)
        return damaged(
            window, show, path, "The result file is " + std::to_string(bytes.size()) + " bytes long, not 2896.");
    if (bytes.compare(0, 4, "tlsr") != 0 && bytes.compare(0, 4, "rslt") != 0)
        return damaged(window, show, path, "The result file does not begin with \"tlsr\" or \"rslt\".");
    e.bigEndian = bytes.compare(0, 4, "rslt") == 0;
    const Bytes q {bytes, e.bigEndian};
    if (const uint32_t version = q.u32(4); version != 3 && version != 4)
        return damaged(window, show, path, "The result version is " + std::to_string(version) + "; 3 or 4 is read.");
    e.base = withoutExtension(path);
    e.dataFolder = bytes[1174] != 0;
    if (e.dataFolder)
        e.base += " Data/" + baseNameOf(path.c_str(), 255);
    e.raw = bytes[1173] != 0;
    const bool several = bytes[858] != 0;

    std::string manager, managerPath;
    if (!readManager(e.base, manager, managerPath)) {
        tell(window, show, kTextNoHeaderFile, managerPath);
        return kStatusCancelled;
    }
    // 4 version, 20 time points, 88 channels, 116/120 width/height, 128
    // bits, 145 + 256 s name templates, 3728 + 64 s / 4240 + 33 s channel
    // names, 4768 + 6 s colours, 5328 z count, 5332/5364 + 2 s emission and
    // excitation, 5512 magnification, 5520 aperture, 5524 refractive index.
    if (manager.size() < (e.bigEndian ? kManagerBytesBig : kManagerBytesLittle))
        return damaged(window, show, managerPath,
            "The image manager is " + std::to_string(manager.size()) + " bytes long, fewer than its fields need ("
                + std::to_string(e.bigEndian ? kManagerBytesBig : kManagerBytesLittle) + ").");
    const Bytes m {manager, e.bigEndian};
    const int32_t times = m.i32(20);
    if (times < 1) {
        tellWords(window, show, managerPath, "the image set contains no images (time-point count below 1).");
        return kStatusCancelled;
    }
    const bool version4 = m.u32(4) == 4;
    const int32_t width = m.i32(managerAt(116, e.bigEndian)), height = m.i32(managerAt(120, e.bigEndian));
    const int32_t bits = m.i32(managerAt(128, e.bigEndian));
    const int32_t channels = m.i32(managerAt(88, e.bigEndian));
    if (width < 0 || height < 0 || width > 65535 || height > 65535)
        return damaged(window, show, managerPath,
            "The image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range.");
    if (bits < 0 || bits > 64)
        return damaged(window, show, managerPath, "The bits per pixel " + std::to_string(bits) + " are out of range.");
    if (several && channels < 1)
        return damaged(window, show, managerPath, "The channel count " + std::to_string(channels) + " is below 1.");
    e.times = times;
    e.width = width;
    e.height = height;
    e.bits = bits;
    e.results = results;
    e.z = std::max<int32_t>(m.i32(managerAt(5328, e.bigEndian)), 1);
    e.magnification = m.f32(managerAt(5512, e.bigEndian));
    e.aperture = m.f32(managerAt(5520, e.bigEndian));
    e.refractiveIndex = m.f32(managerAt(5524, e.bigEndian));
    if (several) {
        LONG wanted = channels;
        if (wanted > kSlots) {
            std::fprintf(stderr, "%s: the image manager names %d channels; the first %d are read\n",
                managerPath.c_str(), static_cast<int>(wanted), kSlots);
            wanted = kSlots;
        }
        e.namesInFiles = true;
        if (version4)
            takeChannels(m, e, 4240, 33, true, wanted);
        else
            takeChannels(m, e, 3728, 64, false, wanted);
        e.channels = std::max<LONG>(1, static_cast<LONG>(e.channel.size()));
        if (e.channel.empty())
            e.channel.push_back(Channel {});
    } else {
        e.channels = 1;
        e.channel.assign(1, Channel {});
        e.timeAlways = version4;
        e.dashed = !version4;
    }
    const Bytes r {bytes, e.bigEndian};
    const std::string first = r.text(44, 256);
    if (!first.empty() && first.find("Not rec") == std::string::npos)
        e.author = first + " " + r.text(300, 256);
    if (const std::string c = r.text(556, 256); !c.empty() && c.find("No comment") == std::string::npos)
        e.comment = c;
    e.resultName.assign(static_cast<size_t>(results), baseNameOf(path.c_str(), 63));
    readTimes(e.base, e);

    if (e.raw) {
        e.bits *= 3;
        return setTotal(e) ? 0
                           : damaged(window, show, path, "The frame counts multiply to more than 2147483647 frames.");
    }
    return readZStack(window, show, e.base + "_3D.Q3D", e);
}

LONG parseExperiment(HWND window, bool show, const std::string& path, Experiment& e)
{
    std::string bytes;
    if (!readWhole(path, bytes, 1 << 22)) {
        tell(window, show, kTextNoHeaderFile, path);
        return kStatusCancelled;
    }
    // 0 "wpxe" / "expw", 4 version 2, 1176 2049 result names of 64 bytes.
    if (bytes.size() < 8 || (bytes.compare(0, 4, "wpxe") != 0 && bytes.compare(0, 4, "expw") != 0))
        return damaged(window, show, path, "The experiment file does not begin with \"wpxe\" or \"expw\".");
    const Bytes x {bytes, bytes.compare(0, 4, "expw") == 0};
    if (x.u32(4) != 2)
        return damaged(window, show, path, "The experiment version is " + std::to_string(x.u32(4)) + "; 2 is read.");
    if (bytes.size() < kNamesAt + kNameEntries * kNameBytes)
        return damaged(window, show, path, "The experiment file ends before its result names.");
    auto entry = [&](size_t i) { return x.text(kNamesAt + i * kNameBytes, kNameBytes); };
    size_t from = 0;
    if (entry(0).empty() && !entry(1).empty())
        from = 1;
    std::vector<std::string> names;
    for (size_t i = from; i < kNameEntries && names.size() < kNameEntries - 1 && !entry(i).empty(); ++i)
        names.push_back(entry(i));
    if (names.empty())
        return damaged(window, show, path, "The experiment lists no results.");
    const std::string folder = folderOf(path);
    if (const LONG status
        = parseResult(window, show, folder + withoutExtension(names[0]) + ".qrs", static_cast<LONG>(names.size()), e);
        status != 0)
        return status;
    for (size_t r = 1; r < names.size(); ++r) {
        const std::string stem = withoutExtension(names[r]);
        std::string manager, used;
        if (readManager(folder + stem + " Data/" + stem, manager, used)
            && manager.size() >= (e.bigEndian ? kManagerBytesBig : kManagerBytesLittle)) {
            const int32_t times = Bytes {manager, e.bigEndian}.i32(20);
            if (times >= 1 && times < e.times) {
                e.times = times;
                setTotal(e);
            }
        }
    }
    for (size_t r = 0; r < names.size(); ++r) {
        std::string name = withoutExtension(names[r]);
        if (names[r].find('.') == std::string::npos) {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", static_cast<int>(r + 1));
            name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + number;
        }
        e.resultName[r] = name;
    }
    const std::string first = x.text(44, 256);
    if (!first.empty() && first.find("Not rec") == std::string::npos)
        e.author = first + " " + x.text(300, 256);
    if (const std::string c = x.text(556, 256); !c.empty() && c.find("No comment") == std::string::npos)
        e.comment = c;
    return 0;
}

// A colour set: the first channel's image gives the size and depth.
LONG parseColourSet(HWND window, bool show, const std::string& path, Experiment& e)
{
    std::string bytes;
    if (!readWhole(path, bytes, 8192)) {
        tell(window, show, kTextNoHeaderFile, path);
        return kStatusCancelled;
    }
    // 0 "locQ" / "Qcol", 16 + 6 s colours, 52 + s slot used, 2204 the
    // composite flag, 3744 + 256 s file names; a big-endian set holds the
    // fields after the composite flag 4 bytes earlier (the flag's own byte
    // stays where it is).
    if (bytes.size() != 6840 && bytes.size() != 6828)
        return damaged(
            window, show, path, "The colour set is " + std::to_string(bytes.size()) + " bytes long, not 6840 or 6828.");
    if (bytes.compare(0, 4, "locQ") != 0 && bytes.compare(0, 4, "Qcol") != 0)
        return damaged(window, show, path, "The colour set does not begin with \"locQ\" or \"Qcol\".");
    const Bytes c {bytes, bytes.compare(0, 4, "Qcol") == 0};
    auto at = [&](size_t offset) { return c.big && offset >= 2208 ? offset - 4 : offset; };
    bool primaries = true;
    for (size_t s = 0; s < 6; ++s) {
        if (bytes[52 + s] == 0)
            continue;
        Channel ch;
        ch.name = c.text(at(3744 + 256 * s), 256);
        for (size_t k = 0; k < 3; ++k) {
            const uint8_t v = c.high(16 + 6 * s + 2 * k);
            primaries = primaries && (v == 0 || v == 255);
            ch.colour |= static_cast<uint32_t>(v) << (8 * k);
        }
        e.channel.push_back(ch);
    }
    if (e.channel.empty())
        return damaged(window, show, path, "The colour set uses none of its slots.");
    e.colourSet = true;
    e.channels = static_cast<LONG>(e.channel.size());
    e.composite = bytes[2204] != 0 && e.channels == 3 && primaries;
    e.base = folderOf(path);
    e.resultName.assign(1, std::string());
    e.total = e.composite ? 1 : e.channels;
    // A set whose files were renamed with it: each file is the set's name
    // followed by the slot name's text from its last '_'.
    std::string first = e.base + e.channel[0].name;
    if (!fileOpens(first)) {
        const std::string stem = baseNameOf(path.c_str(), 255);
        std::vector<Channel> renamed = e.channel;
        for (Channel& ch : renamed) {
            const size_t u = ch.name.find_last_of('_');
            ch.name = stem + (u == std::string::npos ? ch.name : ch.name.substr(u));
        }
        if (!fileOpens(e.base + renamed[0].name)) {
            tell(window, show, kTextNoHeaderFile, first);
            return kStatusCancelled;
        }
        e.channel = renamed;
        first = e.base + e.channel[0].name;
    }
    MadeImage image(loadTiffFrame(window, first.c_str()));
    if (!image)
        return kStatusCancelled;
    WORD size[2] = {};
    CorImgControl(image.get(), COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image.get(), COR_CTL_TYPE, 0, 0, &e.channelType);
    e.width = size[0];
    e.height = size[1];
    if (e.channelType != IMC_GRAY && e.channelType != IMC_GRAY12 && e.channelType != IMC_GRAY16)
        return damaged(window, show, first, "The channel image is not a grey image of 8, 12 or 16 bits.");
    e.bits = e.channelType == IMC_GRAY ? 8 : e.channelType == IMC_GRAY12 ? 12 : 16;
    if (e.composite)
        e.bits *= 3;
    return 0;
}

bool hasExtension(const std::string& path, const char* ext)
{
    const size_t n = std::strlen(ext);
    if (path.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i])
            return false;
    return true;
}

// 0, or -1 after a message, or a status for the caller to show.
LONG parseSet(HWND window, bool show, const std::string& path, Experiment& e)
{
    if (hasExtension(path, ".qrs"))
        return parseResult(window, show, path, 1, e);
    if (hasExtension(path, ".qcl"))
        return parseColourSet(window, show, path, e);
    return parseExperiment(window, show, path, e);
}

int typeForBits(LONG bits)
{
    if (bits >= 1 && bits <= 8)
        return IMC_GRAY;
    if (bits >= 1 && bits <= 12)
        return IMC_GRAY12;
    if (bits >= 1 && bits <= 16)
        return IMC_GRAY16;
    if (bits == 24)
        return IMC_RGB;
    if (bits == 48)
        return IMC_RGB48;
    return -1;
}

// Three ramps from 0 to the colour's components: entry i of a component c
// is i x c / 255, truncated.  (Summing c / 255 entry by entry would drift
// below the component at the top: 127 for 128.)
void colourTable(uint32_t colour, uint8_t table[768])
{
    for (int c = 0; c < 3; ++c) {
        const int top = static_cast<int>(colour >> (8 * c) & 0xFF);
        for (int i = 0; i < 256; ++i)
            table[c * 256 + i] = static_cast<uint8_t>(i * top / 255);
    }
}

// Channels that lack a wavelength are looked up by name in the dye table:
// a dye found gives the missing wavelengths and, when the channel has no
// colour, its colour.  Names that hold a folder are not dye names.
void lookUpDyes(HWND window, Experiment& e)
{
    for (Channel& ch : e.channel) {
        if (ch.name.empty() || (ch.emission != 0 && ch.excitation != 0)
            || ch.name.find_first_of("/\\") != std::string::npos)
            continue;
        int emission = -1, excitation = -1;
        BYTE rgb[3] = {};
        if (ReadDye(window, ch.name.c_str(), &emission, rgb, &excitation, nullptr) != 1)
            continue;
        ch.dye = true;
        if (ch.emission == 0 && emission > 0)
            ch.emission = emission;
        if (ch.excitation == 0 && excitation > 0)
            ch.excitation = excitation;
        if (ch.colour == 0)
            ch.colour = static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8
                | static_cast<uint32_t>(rgb[2]) << 16;
    }
}

CORIMG loadPlane(HWND window, const std::string& file, const Experiment& e, int type)
{
    return loadTiffPlane(window, file.c_str(), e.width, e.height, type);
}

void tagFrame(CORIMG image, int frame, const Experiment& e, LONG fileFrame)
{
    const LONG z = fileFrame % e.z;
    const LONG r = (fileFrame / e.z) % e.results;
    const LONG c = fileFrame / (e.z * e.results * e.times);
    if (c < static_cast<LONG>(e.channel.size())) {
        const Channel& ch = e.channel[static_cast<size_t>(c)];
        if (!ch.name.empty())
            setFrameText(image, frame, kTagChannelName, ch.name);
        if (ch.emission != 0)
            setFrameDouble(image, frame, kTagWavelength, ch.emission);
        if (ch.excitation != 0)
            setFrameDouble(image, frame, kTagExcitation, ch.excitation);
        if (ch.colour != 0 || ch.dye) {
            uint8_t table[768];
            colourTable(ch.colour, table);
            attachFrameTable(image, frame, table);
        }
    }
    if (e.z > 1)
        setFrameDouble(image, frame, kTagZ, static_cast<double>(z) * e.zStep + e.zOrigin);
    if (e.results > 1)
        setFrameText(image, frame, kTagWell, e.resultName[static_cast<size_t>(r)]);
    const LONG t = (fileFrame / (e.z * e.results)) % e.times;
    if (e.times > 1 && static_cast<size_t>(t) < e.ticks.size()) {
        const uint64_t ticks = e.ticks[static_cast<size_t>(t)];
        FILETIME when {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
        CorImgSetFrameData(image, &when, sizeof when, kTagTime, frame);
    }
    if (e.magnification > 0)
        setFrameDouble(image, frame, kTagMagnification, e.magnification);
    if (e.aperture > 0)
        setFrameDouble(image, frame, kTagAperture, e.aperture);
    if (e.refractiveIndex > 0)
        setFrameDouble(image, frame, kTagRefractiveIndex, e.refractiveIndex);
}

// The set described, or false after a message (when `show`).
bool describe(HWND window, bool show, const std::string& path, Experiment& e)
{
    const LONG status = parseSet(window, show, path, e);
    if (status != 0) {
        if (status != kStatusCancelled)
            tell(window, show, status, path);
        return false;
    }
    return true;
}

// The image type of the loaded set: a colour type for the three channels
// of a composite colour set, else the grey or colour type of the depth.
int imageTypeOf(const Experiment& e)
{
    if (e.composite)
        return e.channelType == IMC_GRAY ? IMC_RGB : e.channelType == IMC_GRAY12 ? IMC_RGB36 : IMC_RGB48;
    return typeForBits(e.bits);
}

// The colour component each of the three channels of a composite fills:
// the one its slot colour names when the three colours are pure red, green
// and blue in any order, else the channel's place.
std::vector<int> componentsOf(const Experiment& e)
{
    std::vector<int> component = {0, 1, 2};
    std::vector<int> named;
    for (const Channel& ch : e.channel)
        for (int k = 0; k < 3; ++k)
            if (ch.colour == 0xFFu << (8 * k))
                named.push_back(k);
    if (named.size() == 3 && named[0] != named[1] && named[0] != named[2] && named[1] != named[2])
        component = named;
    return component;
}

// Channel image `plane` written into component `k` of the colour image.
bool setComponent(CORIMG colour, CORIMG plane, int k, LONG width, LONG height)
{
    Area to(CorImgOpenFrameArea(colour, COR_ACCESS_READWRITE, nullptr, 0));
    Area from(CorImgOpenFrameArea(plane, COR_ACCESS_READ, nullptr, 0));
    if (!to || !from)
        return false;
    LONG type = -1;
    CorImgControl(colour, COR_CTL_TYPE, 0, 0, &type);
    for (LONG y = 0; y < height; ++y) {
        void* out = CorImgGetRowPtr(to.get(), static_cast<int>(y));
        const void* in = CorImgGetRowPtr(from.get(), static_cast<int>(y));
        if (!out || !in)
            return false;
        if (type == IMC_RGB) {
            auto* o = static_cast<uint8_t*>(out);
            const auto* g = static_cast<const uint8_t*>(in);
            for (LONG x = 0; x < width; ++x)
                o[3 * x + k] = g[x];
        } else {
            auto* o = static_cast<uint16_t*>(out);
            const auto* g = static_cast<const uint16_t*>(in);
            for (LONG x = 0; x < width; ++x)
                o[3 * x + k] = g[x];
        }
    }
    return true;
}

// The three channels of a composite colour set as one colour image with
// the first channel's spatial calibration; -1 after a message.
CORIMG loadComposite(HWND window, const std::string& path, const Experiment& e, int type, Progress& report)
{
    MadeImage made(CorImgCreateEx(e.width, e.height, 1, type, 0));
    if (!made) {
        showReadError(window, kStatusNoMemory, path.c_str());
        return kStatusCancelled;
    }
    const std::vector<int> component = componentsOf(e);
    for (size_t c = 0; c < 3; ++c) {
        const std::string file = e.base + e.channel[c].name;
        MadeImage plane(loadPlane(window, file, e, static_cast<int>(e.channelType)));
        if (!plane)
            return kStatusCancelled;
        OPXCAL calibration = c == 0 ? OpxCalGetSpatial(plane.get()) : nullptr;
        if (calibration)
            OpxCalSetSpatial(made.get(), calibration);
        if (!setComponent(made.get(), plane.get(), component[c], e.width, e.height)) {
            showReadError(window, kStatusNoMemory, file.c_str());
            return kStatusCancelled;
        }
        if (report.report(static_cast<LONG>(c) + 1))
            return kStatusCancelled;
    }
    return made.release();
}

// What the set says of the whole image: the display range of 12-bit
// samples, the operator as author and the comment.
void describeImage(CORIMG image, const Experiment& e)
{
    if (e.bits == 12 || e.bits == 36) {
        COR_DISPLAY_RANGE range {0, 4096, 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    }
    if (!e.author.empty())
        CorImgControl(image, COR_CTL_SET_AUTHOR, 0, 0, const_cast<char*>(e.author.c_str()));
    if (!e.comment.empty())
        CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>(e.comment.c_str()));
}

} // namespace

LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const std::string path = request->Path;
    Experiment e;
    if (!describe(mainWindow, true, path, e))
        return kStatusCancelled;
    if (e.width < 1 || e.height < 1) {
        damaged(mainWindow, true, path,
            "The image size " + std::to_string(e.width) + " x " + std::to_string(e.height) + " is empty.");
        return kStatusCancelled;
    }
    if (e.raw) {
        tellWords(mainWindow, true, path, "raw frame files are not supported.");
        return kStatusCancelled;
    }
    const int type = imageTypeOf(e);
    if (type < 0) {
        damaged(mainWindow, true, path, "The bits per pixel " + std::to_string(e.bits) + " are not read.");
        return kStatusCancelled;
    }
    FrameChoice choice;
    choice.range = choice.toLoad = e.total;
    if (e.total > 1 && !e.colourSet && !chooseFrames(*request, target, e.total, choice))
        return kStatusCancelled;
    if (!roomFor(mainWindow, e.width, e.height, choice.toLoad, type, path.c_str()))
        return kStatusCancelled;
    if (target >= 0
        && !targetMatches(mainWindow, target, e.width, e.height, type, Frames::AtLeast, choice.toLoad, path.c_str()))
        return kStatusCancelled;
    Progress report(progress, path.c_str());
    if (e.composite) {
        report.range(3);
        MadeImage made(loadComposite(mainWindow, path, e, type, report));
        if (!made)
            return kStatusCancelled;
        const CORIMG image = intoTarget(mainWindow, made, target, 1, e.height, rowBytes(e.width, type), path.c_str());
        if (image < 0)
            return kStatusCancelled;
        describeImage(image, e);
        return finishLoad(mainWindow, image, made, report, path.c_str(), choice, e.total);
    }
    report.range(choice.toLoad);
    if (!e.colourSet)
        lookUpDyes(mainWindow, e);

    // A single-point series may number its one time point from 1.
    LONG timeOffset = e.times > 1 ? 1 : 0;
    if (timeOffset == 0 && !e.colourSet && !fileOpens(framePath(e, choice.fileFrame(0), 0)))
        timeOffset = 1;

    MadeImage made;
    const CORIMG image
        = appendedImage(mainWindow, made, target, e.width, e.height, type, choice.toLoad, report, path.c_str(),
            [&](LONG i) { return loadPlane(mainWindow, framePath(e, choice.fileFrame(i), timeOffset), e, type); });
    if (image < 0)
        return kStatusCancelled;
    for (LONG i = 0; i < choice.toLoad; ++i)
        tagFrame(image, static_cast<int>(i), e, choice.fileFrame(i));
    describeImage(image, e);
    return finishLoad(mainWindow, image, made, report, path.c_str(), choice, e.total);
}

LONG fileInfo(HWND, LPCSTR path, ImageInfoRecord* info)
{
    Experiment e;
    if (!describe(nullptr, false, path, e) || e.raw)
        return 0;
    // A composite colour set is the colour image it loads as.
    const LONG sampleBits = e.composite ? e.bits / 3 : e.bits;
    describeFile(*info, path, e.width, e.height,
        e.composite      ? imageTypeOf(e)
            : e.bits > 8 ? IMC_GRAY16
                         : IMC_GRAY,
        e.bits, 0.0,
        sampleBits > 12      ? 65535.0
            : sampleBits > 8 ? 4095.0
                             : 255.0,
        e.total);
    info->title[0] = info->artist[0] = info->date[0] = info->comment[0] = '\0';
    return 1;
}

LONG previewFile(HWND window, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    Experiment e;
    if (!describe(window, true, path, e) || e.raw || e.width < 1 || e.height < 1)
        return -1;
    if (e.composite) {
        Progress none(nullptr, path);
        MadeImage image(loadComposite(window, path, e, imageTypeOf(e), none));
        return image ? drawPreview(dc, left, top, width, height, image.get(), stretchOn()) : -1;
    }
    // A separate colour set shows one channel image.
    const int type = e.colourSet ? static_cast<int>(e.channelType) : typeForBits(e.bits);
    if (type < 0)
        return -1;
    const LONG f = previewFrameIndex();
    if (f < 0 || f >= e.z * e.times * e.channels)
        return -1;
    const LONG c = f / (e.z * e.times), t = (f % (e.z * e.times)) / e.z, z = f % e.z;
    if (e.colourSet) {
        if (f >= e.channels)
            return -1;
        MadeImage image(loadPlane(window, framePath(e, f, 0), e, type));
        return image ? drawPreview(dc, left, top, width, height, image.get(), stretchOn()) : -1;
    }
    std::string name = e.base;
    if (e.channels > 1 && c < static_cast<LONG>(e.channel.size()))
        name += "_" + e.channel[static_cast<size_t>(c)].name;
    name += zPart(e, z);
    if (e.times > 1 || e.timeAlways)
        name += timePart(e, t + 1);
    MadeImage image(loadPlane(window, name + ".tif", e, type));
    if (!image)
        return -1;
    return drawPreview(dc, left, top, width, height, image.get(), stretchOn());
}

LONG isMultiFrame(LPCSTR path)
{
    Experiment e;
    if (!describe(nullptr, false, path, e) || e.raw)
        return 0;
    storeFileFrames(e.total);
    return e.total > 1 ? 1 : 0;
}

} // namespace qed

VT_FORMAT_ENTRIES(Qed, qed)
