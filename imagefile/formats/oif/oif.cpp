// Olympus FV1000 acquisitions in their folder form: an INI-style ".oif"
// text beside a folder of one TIFF file per frame, a property text (".pty")
// per frame and a colour table (".lut") per channel.  The frames are read
// through the load dispatcher and gathered channel by channel.  The
// compound-file form (any other extension) holds the same texts and
// frames as streams: "OIBInfo.txt" lists them, the main text is a stream of
// the root and the frames, property texts and colour tables are streams of
// one sub-storage; its frames are decoded from memory.
#include "formats.h"
#include "kit/readerkit.h"
#include "vtstorage/storage.h"
#include "vtutil/datafile.h"
#include "vtutil/timeprint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vtfmt;

namespace oif {

namespace {

// The three byte and frame limits bound what a damaged file can make the reader allocate: a text
// of at most 16 MiB, a colour table of at most 4 MiB and at most a million frames. A file over a
// limit is refused, or for a colour table left without one, rather than read in part.
constexpr uint64_t kTextLimit = 16u << 20;
constexpr uint64_t kLutLimit = 4u << 20;
constexpr LONG kAxisLimit = 100000;
constexpr uint64_t kFrameLimit = 1000000;
// A table is planar: 256 red values, then 256 green, then 256 blue. parseLut fills this layout and
// loadFile hands it on as raw bytes, so the size and the order have to change together.
constexpr size_t kLutBytes = 768;

// Section names and keys compare without regard to case, as the
// acquisition software that writes and reads these texts has them: one
// version writes "[Channel 1 Parameters]", another "[Channel 1 parameters]".
struct NoCase {
    // The casts to unsigned char matter because std::tolower is undefined for negative values,
    // which a plain char holds for bytes above 127.
    bool operator()(const std::string& a, const std::string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};
using Section = std::map<std::string, std::string, NoCase>;
using Ini = std::map<std::string, Section, NoCase>;

// A text whose first byte is 0xFF or 0xFE is UTF-16 little-endian: its
// characters below 256 are kept, the others become '?'.
std::string narrowText(const std::string& bytes)
{
    // Text without the mark is returned unchanged, so callers can pass either encoding.
    if (bytes.empty() || (static_cast<uint8_t>(bytes[0]) != 0xFF && static_cast<uint8_t>(bytes[0]) != 0xFE))
        return bytes;
    std::string out;
    out.reserve(bytes.size() / 2);
    // Starting at 2 skips the two-byte mark, and a lone last byte is dropped because each
    // character needs a pair. For example 41 00 gives 'A', while AC 20 is 0x20AC and gives '?'.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned c
            = static_cast<uint8_t>(bytes[i]) | static_cast<unsigned>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// Lines end at CR LF, CR or LF; the last line may have no end.  Values in
// double quotes lose them.
Ini parseIni(const std::string& text)
{
    Ini ini;
    // Points into the map, whose nodes stay in place as further sections are added. It is null
    // until the first "[...]" line, and keys before that line are ignored.
    Section* section = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string line = trim(text.substr(pos, end - pos));
        pos = end;
        // CR and LF are tested one after the other so that CR LF ends one line and either alone
        // also ends one. The end of the text stops both tests.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // For "[abc]" the bracket is at 4, so substr(1, 3) gives "abc"; without a closing
            // bracket the rest of the line is the name. A section that appears twice is continued,
            // not replaced.
            section = &ini[line.substr(1, close == std::string::npos ? std::string::npos : close - 1)];
            continue;
        }
        const size_t eq = line.find('=');
        if (!section || eq == std::string::npos)
            continue;
        // Only the first '=' splits the line, so a value may itself hold '='. Spaces inside the
        // quotes are kept because trimming comes before the quotes are removed. A repeated key
        // takes its last value.
        std::string value = trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        (*section)[trim(line.substr(0, eq))] = value;
    }
    return ini;
}

// Looks up a key and gives null for a missing section, a missing key or an empty value alike, so
// callers have one case to handle. The pointer refers to the string inside `ini` and is good only
// while that map lives and the entry is not removed.
const std::string* iniValue(const Ini& ini, const std::string& section, const std::string& key)
{
    const auto s = ini.find(section);
    if (s == ini.end())
        return nullptr;
    const auto k = s->second.find(key);
    if (k == s->second.end() || k->second.empty())
        return nullptr;
    return &k->second;
}

// Takes the number at the start of the text and ignores what follows it, so "0.5 um" gives 0.5. On
// null, no digits or a value that is not finite, `out` keeps what it had, and callers rely on that
// to keep their defaults.
bool parseDouble(const std::string* text, double& out)
{
    if (!text)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The whole-number counterpart of parseDouble, with the same rule that `out` is untouched on
// failure. A number too large for the type comes back as the largest or smallest long long, so
// callers still have to check the range.
bool parseLong(const std::string* text, long long& out)
{
    if (!text)
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(text->c_str(), &end, 10);
    if (end == text->c_str())
        return false;
    out = v;
    return true;
}

// Builds numbered section and key names. The pattern must hold exactly one %lld and no other
// conversion, and a result over 95 characters is cut.
std::string numbered(const char* pattern, long long n)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

// A count of 1 stands for an absent axis, so the counts can be multiplied without asking which
// axes exist. The number links the axis to the "Axis N Parameters" section of each frame's
// property text.
struct Axis {
    LONG count = 1;
    int number = 0; // the N of its "Axis N Parameters Common" section, 0 when absent
};

} // namespace

struct Acquisition {
    std::string path;
    std::string folder; // with its closing separator
    Ini ini;
    LONG width = 0, height = 0;
    int type = IMC_GRAY;
    int displayMax = 0;
    Axis channel, time, z, wavelength;
    // One second, used when the text gives no usable start and end for the time axis.
    double timeStep = 1.0 / 86400.0; // days
    double zStart = 0, zStep = 0;
    double wavelengthStart = 0, wavelengthStep = 0;
    double pixelWidth = 0, pixelHeight = 0;
    std::string unit;
    std::vector<std::string> channelNames;
    std::vector<std::vector<uint8_t>> tables; // empty where none was read
    LONG frames = 1;
    // The compound form: the sub-storage and its streams in list order.
    bool compound = false;
    uint64_t fileSize = 0; // no stream holds more
    // `sub` is declared after `root`, so it is destroyed first, before the storage it was opened
    // from.
    std::unique_ptr<vtstg::Storage> root, sub;
    // Frame and property streams are paired by position in these lists, so both keep the order in
    // which "OIBInfo.txt" gives them.
    std::vector<std::string> tiffStreams, propertyStreams, lutStreams;
};

namespace {

bool readText(const std::string& path, std::string& text, uint64_t limit)
{
    BinaryFile file;
    if (!file.open(path.c_str()) || !file.readAll(text, limit))
        return false;
    return true;
}

// [ColorLUTData] followed by 256 32-bit little-endian entries 1024 bytes
// apart: red in bits 16-23, green 8-15, blue 0-7.
bool parseLut(const std::string& bytes, std::vector<uint8_t>& table)
{
    static const char kMarker[] = "[ColorLUTData]";
    const size_t markerLength = sizeof kMarker - 1;
    size_t start = std::string::npos;
    if (!bytes.empty() && (static_cast<uint8_t>(bytes[0]) == 0xFF || static_cast<uint8_t>(bytes[0]) == 0xFE)) {
        std::string wide;
        // In UTF-16 little-endian each ASCII character is followed by a zero byte, so the marker
        // is widened the same way and sought in the raw bytes. The text cannot go through
        // narrowText, as binary entries follow the marker.
        for (size_t i = 0; i < markerLength; ++i) {
            wide.push_back(kMarker[i]);
            wide.push_back('\0');
        }
        const size_t at = bytes.find(wide, 2);
        if (at == std::string::npos)
            return false;
        start = at + wide.size();
        // The line end after the marker is also two bytes a character: CR LF is 0D 00 0A 00, four
        // bytes, and LF alone is two. The entries start right after it, so a miscount here would
        // shift every colour.
        if (start + 3 < bytes.size() && bytes[start] == '\r' && bytes[start + 2] == '\n')
            start += 4;
        else if (start + 1 < bytes.size() && bytes[start] == '\n')
            start += 2;
    } else {
        const size_t at = bytes.find(kMarker);
        if (at == std::string::npos)
            return false;
        start = at + markerLength;
        if (start < bytes.size() && bytes[start] == '\r')
            ++start;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    // The last entry begins at 255 * 1024 and only its own four bytes are needed, so 261124 bytes
    // suffice; the padding after it may be absent.
    const uint64_t need = 255ull * 1024 + 4;
    if (start > bytes.size() || need > bytes.size() - start)
        return false;
    // The table is touched only once the data is known to be long enough. On failure it stays
    // empty, which is how loadFile recognises a channel without a table.
    table.assign(kLutBytes, 0);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data()) + start;
    for (size_t i = 0; i < 256; ++i) {
        const uint32_t v = le32(data + i * 1024);
        // An entry of 0x00FF8000 gives red 255, green 128 and blue 0, stored at i, 256 + i and 512
        // + i.
        table[i] = static_cast<uint8_t>(v >> 16);
        table[256 + i] = static_cast<uint8_t>(v >> 8);
        table[512 + i] = static_cast<uint8_t>(v);
    }
    return true;
}

// Reads one axis section into the member its AxisCode letter selects. A missing section or an
// unknown letter leaves everything at its defaults and is no fault; only an excessive MaxSize sets
// `fault`. In the compound form the frame streams must be listed beforehand, since their number
// can correct the time axis.
void readAxis(Acquisition& a, int n, std::string& fault)
{
    const std::string section = numbered("Axis %lld Parameters Common", n);
    const std::string* code = iniValue(a.ini, section, "AxisCode");
    if (!code)
        return;
    // Taking the first character is possible because iniValue never returns an empty string.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>((*code)[0])));
    Axis* axis = c == 'C' ? &a.channel : c == 'T' ? &a.time : c == 'Z' ? &a.z : c == 'L' ? &a.wavelength : nullptr;
    if (!axis)
        return;
    long long size = 0;
    if (parseLong(iniValue(a.ini, section, "MaxSize"), size)) {
        if (size > kAxisLimit) {
            fault = "MaxSize " + std::to_string(size) + " of " + section + " is too large";
            return;
        }
        // A MaxSize of zero or less counts as one position, which keeps the product of the axes
        // from becoming zero.
        axis->count = size <= 0 ? 1 : static_cast<LONG>(size);
        axis->number = n;
        // A compound file's frame count is known from its streams: a time
        // axis whose MaxSize does not divide it while MaxSize + 1 does
        // counts MaxSize + 1 time points.
        const uint64_t known = a.compound ? a.tiffStreams.size() : 0;
        const uint64_t count = static_cast<uint64_t>(axis->count);
        // With 30 frame streams and a MaxSize of 9, 30 % 9 is 3 but 30 % 10 is 0, so the axis gets
        // 10 time points. The step below is then computed from the corrected count.
        if (c == 'T' && known > 0 && known % count != 0 && known % (count + 1) == 0)
            axis->count = static_cast<LONG>(count + 1);
    }
    double start = 0, end = 0;
    const std::string* s = iniValue(a.ini, section, "StartPosition");
    const std::string* e = iniValue(a.ini, section, "EndPosition");
    if (s && s->size() >= 2)
        parseDouble(s, start);
    if (e && e->size() >= 2)
        parseDouble(e, end);
    const std::string* unitText = iniValue(a.ini, section, "PixUnit");
    const std::string unit = unitText ? unitText->substr(0, 99) : std::string();
    // With no extent given the default start and step are kept; for time that is the one-second
    // step.
    if (start == 0 && (end == 0 || end == start))
        return;
    // A single position has no step, and the division below would be by zero.
    if (axis->count < 2)
        return;
    // Positions include both ends, so there is one interval fewer than positions. For example 0 to
    // 9000 in "ms" over 10 time points is a step of 1000, stored as 1000 / 86400000 of a day.
    const double step = (end - start) / (axis->count - 1);
    if (c == 'L') {
        a.wavelengthStart = start;
        a.wavelengthStep = step;
    } else if (c == 'T') {
        a.timeStep = step / (unit == "ms" ? 86400000.0 : 86400.0);
    } else if (c == 'Z') {
        // Z is kept in micrometres, and a unit other than "nm" or "mm" is taken as that already. 0
        // to 5000 nm over 11 planes gives a step of 500, stored as 0.5.
        double scale = 1.0;
        if (unit == "nm")
            scale = 0.001;
        else if (unit == "mm")
            scale = 1000.0;
        a.zStart = start * scale;
        a.zStep = step * scale;
    }
}

std::string folderOf(const std::string& path)
{
    // Cutting the file name off the end keeps the separator, so a name can be appended directly. A
    // bare file name gives an empty folder, which makes the names relative to the current
    // directory.
    return path.substr(0, path.size() - fileNameOf(path.c_str()).size());
}

// A name from the text, relative to the ".oif" file's folder; '\\' is
// taken as a separator.
std::string besideFile(const Acquisition& a, const std::string& name)
{
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    return a.folder + relative;
}

bool parseParameters(const std::string& text, Acquisition& a, std::string& fault);
bool readLutFiles(Acquisition& a);

// false with `fault` naming the field.
bool readParameters(const std::string& path, Acquisition& a, std::string& fault)
{
    a.path = path;
    a.folder = folderOf(path);
    std::string text;
    if (!readText(path, text, kTextLimit)) {
        fault = readErrorText(kStatusCannotOpen, path.c_str());
        return false;
    }
    // The parameters come first because they fill the INI values and size the table list that
    // readLutFiles indexes.
    return parseParameters(text, a, fault) && readLutFiles(a);
}

bool parseParameters(const std::string& text, Acquisition& a, std::string& fault)
{
    // Everything after this reads from `a.ini`, and later steps such as frameFiles look up further
    // keys there, so the map is kept for the life of the acquisition.
    a.ini = parseIni(narrowText(text));
    const std::string name = fileNameOf(a.path.c_str());
    // If two sections carry the same AxisCode, the later one's MaxSize replaces the earlier count
    // and number.
    for (int n = 2; n <= 8; ++n) {
        readAxis(a, n, fault);
        if (!fault.empty()) {
            fault = name + ": a header field is damaged: " + fault + ".";
            return false;
        }
    }
    const char* ref = "Reference Image Parameter";
    long long width = 0, height = 0, depth = 0, bits = 0;
    // The size is required and bounded, since each frame is later loaded against it. parseLong
    // comes first in the condition, so a missing value is refused before the range is looked at.
    if (!parseLong(iniValue(a.ini, ref, "ImageWidth"), width) || width < 1 || width > 65535) {
        fault = name + ": a header field is damaged: ImageWidth is missing or out of range.";
        return false;
    }
    if (!parseLong(iniValue(a.ini, ref, "ImageHeight"), height) || height < 1 || height > 65535) {
        fault = name + ": a header field is damaged: ImageHeight is missing or out of range.";
        return false;
    }
    a.width = static_cast<LONG>(width);
    a.height = static_cast<LONG>(height);
    parseLong(iniValue(a.ini, ref, "ImageDepth"), depth);
    // A missing ImageDepth leaves `depth` at 0 and so means 8-bit gray; 2 or more means 16-bit.
    a.type = depth < 2 ? IMC_GRAY : IMC_GRAY16;
    parseDouble(iniValue(a.ini, ref, "WidthConvertValue"), a.pixelWidth);
    parseDouble(iniValue(a.ini, ref, "HeightConvertValue"), a.pixelHeight);
    if (const std::string* unit = iniValue(a.ini, ref, "WidthUnit"))
        a.unit = unit->substr(0, 99);
    const std::string* valid = iniValue(a.ini, ref, "ValidBitCounts");
    // Only 9 to 15 bits need a display range of their own: 12 bits give (1 << 12) - 1 = 4095.
    // Otherwise displayMax stays 0 and the image's own range is left alone.
    if (valid && valid->size() >= 2 && parseLong(valid, bits) && bits >= 9 && bits <= 15)
        a.displayMax = (1 << bits) - 1;

    // Absent axes count 1, so 2 channels, 10 planes and 5 time points give 100 frames. The folder
    // form uses this number; readCompound replaces it with the number of frame streams it found.
    const uint64_t frames = static_cast<uint64_t>(a.channel.count) * static_cast<uint64_t>(a.z.count)
        * static_cast<uint64_t>(a.time.count) * static_cast<uint64_t>(a.wavelength.count);
    if (frames > kFrameLimit) {
        fault = name + ": a header field is damaged: the axes' MaxSize values give " + std::to_string(frames)
            + " frames.";
        return false;
    }
    a.frames = static_cast<LONG>(frames);

    a.channelNames.assign(static_cast<size_t>(a.channel.count), std::string());
    for (LONG n = 1; n <= a.channel.count; ++n) {
        // Channel sections are numbered from 1, unlike the LutFileName and IniFileName keys, which
        // start at 0.
        const std::string* dye = iniValue(a.ini, numbered("Channel %lld parameters", n), "DyeName");
        std::string& out = a.channelNames[static_cast<size_t>(n - 1)];
        // A dye of "none" is treated as no name. The channel then gets a numbered name if there
        // are several, and an empty one if it is alone.
        if (dye && *dye != "none")
            out = dye->substr(0, 127);
        else if (a.channel.count > 1)
            out = channelName(static_cast<int>(n));
    }

    // One empty slot a channel, made before any table is read because both forms store their
    // tables by channel index.
    a.tables.assign(static_cast<size_t>(a.channel.count), std::vector<uint8_t>());
    return true;
}

bool readLutFiles(Acquisition& a)
{
    for (LONG n = 0; n < a.channel.count; ++n) {
        const std::string* lut = iniValue(a.ini, "ProfileSaveInfo", numbered("LutFileName%lld", n));
        // The first missing number ends the search, so later channels keep empty tables. A named
        // file that cannot be read is passed over and does not stop the load, as the pixels do not
        // depend on it.
        if (!lut)
            break;
        std::string bytes;
        if (readText(besideFile(a, *lut), bytes, kLutLimit))
            parseLut(bytes, a.tables[static_cast<size_t>(n)]);
    }
    return true;
}

// A stream whole when it holds at most `limit` bytes.
bool readStream(vtstg::Storage& storage, const std::string& name, std::string& out, uint64_t limit)
{
    std::unique_ptr<vtstg::Stream> stream = storage.openStream(name);
    if (!stream)
        return false;
    // The size is checked against the limit before the buffer is made, so a damaged length cannot
    // ask for more memory than the caller allows. A short read counts as failure, and `out` is
    // then not to be used.
    const int64_t size = stream->size();
    if (size < 0 || static_cast<uint64_t>(size) > limit)
        return false;
    out.assign(static_cast<size_t>(size), '\0');
    return stream->read(out.data(), out.size()) == size;
}

// Whether `text` begins with `word`, case aside (the keys of "OIBInfo.txt"
// are INI keys like those of the other texts).
bool startsNoCase(const std::string& text, const char* word)
{
    const size_t n = std::strlen(word);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// "OIBInfo.txt": lines "key=value"; "MainFileName=" names the main text's
// stream, "Stream...=" lines name the frame (.tif), colour-table (.lut) and
// property (.pty) streams in file order, "Storage...=" names the
// sub-storage by its key.  The thumbnail's property stream is not a frame's.
bool parseOibInfo(const std::string& text, Acquisition& a, std::string& main, std::string& storage)
{
    std::string thumbnail;
    // The thumbnail is recognised by the first ".bmp" in the list, and its name is what lies
    // between that and the nearest '=' at most 100 characters before. "=thumb.bmp" gives
    // "thumb.pty", and property streams beginning with that are left out below. Keeping it would
    // shift the pairing of property streams with frames by one.
    if (const size_t bmp = text.find(".bmp"); bmp != std::string::npos) {
        const size_t from = bmp > 100 ? bmp - 100 : 0;
        const size_t eq = text.rfind('=', bmp);
        if (eq != std::string::npos && eq >= from)
            thumbnail = text.substr(eq + 1, bmp - eq - 1) + ".pty";
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (startsNoCase(key, "MainFileName")) {
            main = value;
        } else if (startsNoCase(key, "Stream")) {
            if (value.find(".tif") != std::string::npos)
                a.tiffStreams.push_back(value);
            else if (value.find(".lut") != std::string::npos)
                a.lutStreams.push_back(value);
            else if (value.find(".pty") != std::string::npos && (thumbnail.empty() || value.rfind(thumbnail, 0) != 0))
                a.propertyStreams.push_back(value);
        } else if (startsNoCase(key, "Storage")) {
            // Here the key itself is kept, not the value, because readCompound opens the
            // sub-storage by that name.
            storage = key;
        }
    }
    // Only the two names are required here; the caller checks for an empty frame list so that it
    // can give its own message.
    return !main.empty() && !storage.empty();
}

// The order of steps matters. The stream lists have to be read before the main text, because they
// supply the provisional channel count and the frame count readAxis compares with. The tables come
// last, as they need both the parsed text and the opened sub-storage.
bool readCompound(const std::string& path, Acquisition& a, std::string& fault)
{
    a.path = path;
    a.folder.clear();
    a.compound = true;
    const std::string name = fileNameOf(path.c_str());
    const std::string damaged = name + ": a header field is damaged: ";
    {
        // The probe has its own scope so that it is gone before the storage is opened on the same
        // path. The size it leaves serves loadFrame as an upper bound for a stream.
        BinaryFile probe;
        if (!probe.open(path.c_str())) {
            fault = readErrorText(kStatusCannotOpen, path.c_str());
            return false;
        }
        a.fileSize = probe.size();
    }
    a.root = vtstg::Storage::open(path);
    if (!a.root) {
        fault = damaged + "the file is not a compound file.";
        return false;
    }
    std::string info, main, storage;
    if (!readStream(*a.root, "OIBInfo.txt", info, kTextLimit)) {
        fault = damaged + "the stream OIBInfo.txt is missing or too large.";
        return false;
    }
    if (!parseOibInfo(narrowText(info), a, main, storage)) {
        fault = damaged + "OIBInfo.txt names no MainFileName or Storage.";
        return false;
    }
    if (a.tiffStreams.empty()) {
        fault = damaged + "OIBInfo.txt lists no TIFF stream.";
        return false;
    }
    // This bound also makes the later conversion of the stream count to LONG exact.
    if (a.tiffStreams.size() > kFrameLimit) {
        fault = damaged + "OIBInfo.txt lists " + std::to_string(a.tiffStreams.size()) + " TIFF streams.";
        return false;
    }
    // One channel a colour-table stream, unless the main text's channel
    // axis says otherwise.
    a.channel.count = std::max<LONG>(1, static_cast<LONG>(std::min<size_t>(a.lutStreams.size(), kAxisLimit)));
    std::string text;
    if (!readStream(*a.root, main, text, kTextLimit)) {
        fault = damaged + "the MainFileName stream " + main + " is missing or too large.";
        return false;
    }
    if (!parseParameters(text, a, fault))
        return false;
    a.sub = a.root->openStorage(storage);
    if (!a.sub) {
        fault = damaged + "the storage " + storage + " is missing.";
        return false;
    }
    // A channel's table is the stream of its LutFileName's name, or the
    // list's stream at its position when the text names none.
    for (size_t n = 0; n < a.tables.size(); ++n) {
        // The stream at the channel's position is the fallback. Once the text names a table the
        // fallback is cleared, so a name that matches no stream leaves the channel without a table
        // instead of giving it another channel's.
        std::string stream = n < a.lutStreams.size() ? a.lutStreams[n] : std::string();
        if (const std::string* lut
            = iniValue(a.ini, "ProfileSaveInfo", numbered("LutFileName%lld", static_cast<long long>(n)))) {
            std::string base = *lut;
            // The text may give a path with either separator, while the list holds bare stream
            // names: "a\b.lut" is sought as "b.lut".
            const size_t cut = base.find_last_of("/\\");
            if (cut != std::string::npos)
                base = base.substr(cut + 1);
            stream.clear();
            for (const std::string& s : a.lutStreams)
                if (s == base)
                    stream = s;
        }
        std::string bytes;
        if (!stream.empty() && readStream(*a.sub, stream, bytes, kLutLimit))
            parseLut(bytes, a.tables[n]);
    }
    // The streams actually listed decide the frame count, whatever the axes' product was.
    a.frames = static_cast<LONG>(a.tiffStreams.size());
    // The channel-by-channel order divides the frames into equal groups, one a channel. A
    // remainder would make fileFrameOf map some frames wrongly or past the end.
    if (a.frames % a.channel.count != 0) {
        fault = damaged + "the " + std::to_string(a.frames) + " TIFF streams are not a multiple of the "
            + std::to_string(a.channel.count) + " channels.";
        return false;
    }
    return true;
}

// Chooses between the two forms by the extension alone, case aside. Any other name, including one
// without a dot, goes to readCompound.
bool isOif(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".oif";
}

// The acquisition of a file, or false after the message in words.
bool describe(HWND window, const std::string& path, Acquisition& a, bool quiet = false)
{
    std::string fault;
    const bool read = isOif(path) ? readParameters(path, a, fault) : readCompound(path, a, fault);
    // A failure that set no message gets a general one, so the test below can rely on `fault`
    // alone and a failed read never passes as success.
    if (!read && fault.empty())
        fault = readErrorText(kStatusDamaged, path.c_str());
    if (fault.empty())
        return true;
    if (!quiet)
        showText(window, fault);
    return false;
}

// Frame i of the output (channel by channel) is file frame k: with c
// channels the file varies the channel fastest.
LONG fileFrameOf(const Acquisition& a, LONG i)
{
    const LONG c = a.channel.count;
    if (c <= 1)
        return i;
    // With 2 channels and 6 frames n is 3, and output frames 0 to 5 are file frames 0, 2, 4, 1, 3,
    // 5. For i = 4 this is (4 % 3) * 2 + 4 / 3 = 3, the second frame of the second channel.
    const LONG n = a.frames / c;
    return (i % n) * c + i / n;
}

// The TIFF and property file of file frame k; false with the fault.
bool frameFiles(const Acquisition& a, LONG k, std::string& tiff, std::string& property, std::string& fault)
{
    if (a.compound) {
        if (k < 0 || static_cast<size_t>(k) >= a.tiffStreams.size()) {
            fault
                = fileNameOf(a.path.c_str()) + ": a header field is damaged: no TIFF stream " + std::to_string(k) + ".";
            return false;
        }
        tiff = a.tiffStreams[static_cast<size_t>(k)];
        // Too few property streams is no fault: the empty name makes applyProperties leave the
        // frame untagged.
        property = static_cast<size_t>(k) < a.propertyStreams.size() ? a.propertyStreams[static_cast<size_t>(k)] : "";
        return true;
    }
    const std::string key = numbered("IniFileName%lld", k);
    const std::string* value = iniValue(a.ini, "ProfileSaveInfo", key);
    const std::string name = fileNameOf(a.path.c_str());
    if (!value) {
        fault = name + ": a header field is damaged: ProfileSaveInfo has no " + key + ".";
        return false;
    }
    // The text names only the property file; the frame has the same name with ".tif", so "x.pty"
    // leads to "x.tif".
    property = besideFile(a, *value);
    const size_t slash = property.find_last_of('/');
    const size_t dot = property.find_last_of('.');
    // A dot before the last separator belongs to a folder name. Without this test a file lacking
    // an extension would have its path cut inside the folder part.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        fault = name + ": a header field is damaged: " + key + " \"" + *value + "\" has no extension.";
        return false;
    }
    tiff = property.substr(0, dot) + ".tif";
    // Opening the file here is only a test of presence, so a missing frame is reported by its key
    // before any pixels are loaded.
    BinaryFile probe;
    if (!probe.open(tiff.c_str())) {
        fault = name + ": the frame file " + tiff + " of " + key + " is missing.";
        return false;
    }
    return true;
}

// The property file's values as frame tags.
void applyProperties(const Acquisition& a, const std::string& path, CORIMG image, int frame)
{
    std::string text;
    // A property text that is absent or unreadable is passed over: the tags are extra, and the
    // frame still loads without them. `a.sub` is used only in the compound form, where
    // readCompound has opened it.
    if (a.compound ? path.empty() || !readStream(*a.sub, path, text, kTextLimit) : !readText(path, text, kTextLimit))
        return;
    const Ini p = parseIni(narrowText(text));
    const char* acq = "Acquisition Parameters Comm";
    long long v = 0;
    if (parseLong(iniValue(p, acq, "Magnification"), v))
        setFrameDouble(image, frame, -862, static_cast<double>(v) / 1000.0);
    if (parseLong(iniValue(p, acq, "ObjectiveLens NAValue"), v))
        setFrameDouble(image, frame, kTagAperture, static_cast<double>(v) / 1000.0);
    // Reads the frame's position on an axis, counted from 1. It succeeds only for an axis with at
    // least two positions and a known section number, and only within 1 to the count. That range
    // check is what makes the v - 1 index into channelNames valid.
    auto number = [&](const Axis& axis, long long& out) {
        return axis.count >= 2 && axis.number > 0
            && parseLong(iniValue(p, numbered("Axis %lld Parameters", axis.number), "Number"), out) && out >= 1
            && out <= axis.count;
    };
    if (number(a.channel, v))
        setFrameText(image, frame, kTagChannelName, a.channelNames[static_cast<size_t>(v - 1)]);
    if (number(a.time, v)) {
        FILETIME when {};
        // Times are offsets from the first time point, which has 0 days. A negative step or a huge
        // or non-finite product gets no time tag rather than reaching the conversion.
        const double days = static_cast<double>(v - 1) * a.timeStep;
        if (std::isfinite(days) && days >= 0 && days < 1e6 && KsDateToFileTime(days, &when))
            CorImgSetFrameData(image, &when, sizeof when, kTagTime, frame);
    }
    // With a start of 10 and a step of 0.5, position 3 is 2 * 0.5 + 10 = 11.
    if (number(a.z, v))
        setFrameDouble(image, frame, kTagZ, static_cast<double>(v - 1) * a.zStep + a.zStart);
    if (number(a.wavelength, v))
        setFrameDouble(image, frame, kTagWavelength, static_cast<double>(v - 1) * a.wavelengthStep + a.wavelengthStart);
}

// One frame file of the acquisition's size and type, or -1 after a message.
CORIMG loadFrame(HWND window, const Acquisition& a, const std::string& tiff)
{
    if (!a.compound)
        return loadTiffPlane(window, tiff.c_str(), a.width, a.height, a.type);
    std::string bytes;
    // No stream can be longer than its file, so the file size bounds the buffer; the second bound
    // keeps the length within a signed 32-bit value.
    if (!readStream(*a.sub, tiff, bytes, std::min<uint64_t>(a.fileSize, 0x7FFFFFFF))) {
        showText(window,
            fileNameOf(a.path.c_str()) + ": a header field is damaged: the TIFF stream " + tiff + " cannot be read.");
        return -1;
    }
    return loadTiffPlane(window, tiff.c_str(), a.width, a.height, a.type, &bytes);
}

void setDisplay(const Acquisition& a, CORIMG image)
{
    // The automatic stretch takes precedence over the range from ValidBitCounts. The cast to WORD
    // below loses nothing, since displayMax is at most 32767.
    if (stretchOn()) {
        applyStretch(image);
    } else if (a.displayMax > 0) {
        COR_DISPLAY_RANGE range {0, static_cast<WORD>(a.displayMax), 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    }
}

std::string calibrationName(const std::string& path)
{
    std::string name = fileNameOf(path.c_str());
    const size_t dot = name.find_last_of('.');
    // Only a short extension, up to four characters after the dot, is removed. "scan.oif" becomes
    // "scan", while "run.series1" stays whole because its last part is taken as belonging to the
    // name.
    if (dot != std::string::npos && name.size() - dot <= 5)
        name.resize(dot);
    return name;
}

} // namespace

// Checks first and reads afterwards: the description, the choice of frames, the room, the target
// and the presence of the files are settled before pixels are read. Tags, tables, calibration and
// display range follow once the image exists.
LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const std::string path = request->Path;
    Acquisition a;
    if (!describe(mainWindow, path, a))
        return kStatusDamaged;
    FrameChoice choice;
    if (a.frames > 1 && !chooseFrames(*request, target, a.frames, choice))
        return kStatusCancelled;
    if (!roomFor(mainWindow, a.width, a.height, choice.toLoad, a.type, path.c_str()))
        return kStatusCancelled;
    if (target >= 0
        && !targetMatches(mainWindow, target, a.width, a.height, a.type, Frames::AtLeast, choice.toLoad, path.c_str()))
        return kStatusCancelled;
    // Every frame file is named and present before any is read.
    std::vector<std::string> tiffs, properties;
    for (LONG i = 0; i < choice.toLoad; ++i) {
        std::string tiff, property, fault;
        // Two mappings are chained: the choice turns the i-th loaded frame into a position in the
        // channel-by-channel order, and fileFrameOf turns that into the position in the file.
        if (!frameFiles(a, fileFrameOf(a, choice.fileFrame(i)), tiff, property, fault)) {
            showText(mainWindow, fault);
            return kStatusCancelled;
        }
        tiffs.push_back(tiff);
        properties.push_back(property);
    }
    Progress report(progress, path.c_str());
    report.range(choice.toLoad);
    MadeImage made;
    const CORIMG image = appendedImage(mainWindow, made, target, a.width, a.height, a.type, choice.toLoad, report,
        path.c_str(), [&](LONG i) { return loadFrame(mainWindow, a, tiffs[static_cast<size_t>(i)]); });
    if (image < 0)
        return kStatusCancelled;
    // At least 1, since the frame count is a multiple of the channel count in both forms.
    const LONG perChannel = a.frames / a.channel.count;
    for (LONG i = 0; i < choice.toLoad; ++i) {
        const int frame = static_cast<int>(i);
        applyProperties(a, properties[static_cast<size_t>(i)], image, frame);
        // In output order each channel is one run of perChannel frames, so the quotient is the
        // channel. With 6 frames and 2 channels, position 4 gives 4 / 3 = 1. The chosen position
        // is used, not i, so that a partial load still gets the right table.
        const size_t c = static_cast<size_t>(choice.fileFrame(i) / perChannel);
        if (c < a.tables.size() && !a.tables[c].empty())
            attachFrameTable(image, frame, a.tables[c].data());
    }
    // A missing or unreadable pixel size is still 0, and then no calibration is offered.
    if (a.pixelWidth != 0 && a.pixelHeight != 0)
        offerPixelSize(mainWindow, image, calibrationName(path).c_str(), a.pixelWidth, a.pixelHeight, a.unit.c_str());
    setDisplay(a, image);
    return finishLoad(mainWindow, image, made, report, path.c_str(), choice, a.frames);
}

// Describes the file from its texts alone, without decoding a frame. Bits and value range follow
// the storage type, so a 12-bit acquisition is reported as 16 bits with 65535.
LONG fileInfo(HWND window, LPCSTR path, ImageInfoRecord* info)
{
    Acquisition a;
    if (!describe(window, path, a))
        return 0;
    const bool deep = a.type == IMC_GRAY16;
    describeFile(*info, path, a.width, a.height, a.type, deep ? 16 : 8, 0.0, deep ? 65535.0 : 255.0, a.frames);
    return 1;
}

// Draws one frame without building the whole image. The acquisition is described quietly, and -1
// tells the caller that nothing was drawn.
LONG previewFile(HWND window, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    Acquisition a;
    if (!describe(window, path, a, true))
        return -1;
    const LONG k = previewFrameIndex();
    if (k < 0 || k >= a.frames)
        return -1;
    std::string tiff, property, fault;
    if (!frameFiles(a, k, tiff, property, fault))
        return -1;
    MadeImage image(loadFrame(window, a, tiff));
    if (!image)
        return -1;
    if (a.displayMax > 0) {
        COR_DISPLAY_RANGE range {0, static_cast<WORD>(a.displayMax), 0, 0, 0, 255};
        CorImgControl(image.get(), COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
    }
    return drawPreview(dc, left, top, width, height, image.get(), stretchOn());
}

// Asks quietly and without a window, so a file that cannot be described simply counts as not
// multi-frame. The frame count is stored only after a successful description, for single-frame
// files too.
LONG isMultiFrame(LPCSTR path)
{
    Acquisition a;
    if (!describe(nullptr, path, a, true))
        return 0;
    storeFileFrames(a.frames);
    return a.frames > 1 ? 1 : 0;
}

} // namespace oif

VT_FORMAT_ENTRIES(OlympusOif, oif)
