// Image Cytometry Standard data sets: a text header (.ics) naming the
// layout of a raw data file beside it (.ids, same name).  Every plane other
// than x-y becomes a frame of one sequence; channels come first, so that
// all planes of channel 0 precede those of channel 1.
//
// Header text: a separator line (empty, or one tab), "ics_version V",
// "filename NAME", then lines of tokens split at tab, space, comma and
// semicolon, handled by their first two words:
//     layout parameters N          layout order bits x y z ch t ...
//     layout sizes 16 256 256 ...  layout significant_bits 12
//     layout coordinates video     representation format integer|real
//     representation sign signed|unsigned
//     representation compression uncompressed
//     representation byte_order 1 2 ...   (descending: big-endian)
//     parameter origin|scale|units|probe|<channel word>|t ...
//     sensor s_params NAME value   history ... date WEEKDAY MONTH ...
// The sizes run fastest first (the first parameter varies fastest in the
// data file): with "bits ch x y ..." one file row holds the channels of
// each pixel side by side.
#include "formats.h"
#include "readerkit.h"

#include "corimg.h"
#include "corxfm.h"
#include "opxcal.h"
#include "vtutil/display.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vtfmt::ics {

namespace {

// Size of the per-parameter arrays in Header. A larger count in the file is cut to this, and later
// parameters are ignored.
constexpr int kMaxParameters = 20;
constexpr int kMaxLabels = 256;
constexpr int kMaxTimeValues = 512;
// One mebibyte (1048576 bytes), passed as the limit when the whole header is read into memory.
constexpr uint64_t kMaxHeaderBytes = 1 << 20;
// A longer line ends the parsing without an error; what was read before it is then checked as if
// the text had ended there.
constexpr size_t kMaxLine = 1023;

// KindNone is 0, so the zero-initialised kind array of a new Header names no axis until the layout
// order line is read.
enum Kind {
    KindNone = 0,
    KindBits = 1,
    KindChannel = 2,
    KindX = 3,
    KindY = 4,
    KindZ = 5,
    KindProbe = 6,
    KindTime = 7,
    KindOther = 8
};

struct Sensor {
    bool present = false;
    double value = 0;
};

// What parseText gathers from the text. kind and size are parallel arrays indexed by the
// parameter's place in the file; the fields from xSize to planes, with bits and interleaved, are
// recomputed from them by derive(). significantBits stays 0 until the file gives it, and parseText
// then fills in the full depth.
struct Header {
    int parameters = 0;
    int kind[kMaxParameters] = {};
    int64_t size[kMaxParameters] = {};
    int64_t xSize = 0, ySize = 0, zSize = 1, channels = 1, times = 1, otherProduct = 1, planes = 1;
    int bits = 0, significantBits = 0;
    double maximum = 0;
    int type = IMC_GRAY;
    bool interleaved = false;
    bool orderSeen = false, sizesSeen = false;
    bool real = false, isSigned = false, cartesian = false, bigEndian = false;
    double originX = 0, originY = 0, originZ = 0, originT = 0;
    double scaleX = 0, scaleY = 0, scaleZ = 0, scaleT = 0;
    // Ticks of 100 ns per unit of the time axis. The default takes times as seconds; the units
    // line can change it to 10000, for milliseconds.
    double timeFactor = 10000000.0;
    bool scalePresent = false;
    std::string xyUnit, zUnit, channelWord;
    bool numericLabels = false;
    std::vector<std::string> labels;
    Sensor lambdaEm, lambdaEx, aperture, refractive;
    std::string dateText;
    FILETIME date {};
    bool datePresent = false;
    bool timeValuesPresent = false;
    std::vector<double> timeValues;
};

// A parse result: the status and, for a damaged header, the field at fault.
struct Parse {
    LONG status = 0;
    std::string field;
};

// Compares without regard to case, so "Layout" and "layout" are one word. The cast to unsigned
// char is required, because std::tolower is undefined for negative char values such as accented
// letters may give.
bool same(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Runs of separators count as one, so a token is never empty and callers may look at its first
// character: "layout\tsizes\t16, 256" gives layout, sizes, 16 and 256. std::strchr also finds the
// terminating zero of its list, so a zero byte inside a line separates tokens too.
std::vector<std::string> tokensOf(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::strchr("\t ,;", line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !std::strchr("\t ,;", line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

int kindOf(const std::string& word)
{
    if (same(word, "bits"))
        return KindBits;
    if (same(word, "ch") || same(word, "channel") || same(word, "channels"))
        return KindChannel;
    if (same(word, "x"))
        return KindX;
    if (same(word, "y"))
        return KindY;
    if (same(word, "z"))
        return KindZ;
    if (same(word, "probe"))
        return KindProbe;
    if (same(word, "t") || same(word, "time"))
        return KindTime;
    return KindOther;
}

// The whole text has to be a finite number: "1.5um" fails because something is left over, and
// "inf", "nan" or "1e400" fail the last test. The value in out is meaningful only when true is
// returned.
bool number(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

bool integer(const std::string& text, int64_t& out)
{
    // Eighteen characters cannot pass the range of int64_t, whose maximum has 19 digits, so no
    // overflow test is needed after the conversion. Text such as "16.0" is refused because of its
    // remainder.
    if (text.empty() || text.size() > 18)
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != 0)
        return false;
    out = v;
    return true;
}

// Bits, x, y and the products of the other parameters once the order and
// the sizes are both known; 0 or a damaged status for products that pass
// what a sequence can hold.
bool derive(Header& h)
{
    // Everything is reset first because this runs again after each further layout line once order
    // and sizes are known. For "bits ch x y z" with sizes 16 3 512 512 10 the result is 16 bits,
    // 512 by 512, 3 channels, 10 z planes, interleaved, and 3 * 10 = 30 planes.
    h.xSize = h.ySize = 0;
    h.zSize = h.channels = h.times = h.otherProduct = h.planes = 1;
    h.bits = 0;
    h.interleaved = false;
    for (int i = 0; i < h.parameters; ++i) {
        const int64_t n = h.size[i];
        switch (h.kind[i]) {
        case KindBits:
            // Clamped so that the cast to int is harmless; an absurd depth is refused later, when
            // the plan is made. The continue here and for x and y keeps these sizes out of the
            // plane product below.
            h.bits = static_cast<int>(std::clamp<int64_t>(n, 0, 1024));
            continue;
        case KindX:
            h.xSize = n;
            continue;
        case KindY:
            h.ySize = n;
            continue;
        case KindZ:
            h.zSize = n;
            break;
        case KindTime:
            h.times = n;
            break;
        case KindChannel:
        case KindProbe:
            h.channels = n;
            // A channel parameter standing before x in the order means that its samples lie side
            // by side in each row. planOf checks that it really stands between bits and x.
            if (i <= 1)
                h.interleaved = true;
            break;
        default:
            h.otherProduct = n <= 0 ? 0 : std::min<int64_t>(h.otherProduct * n, INT32_MAX);
            break;
        }
        // Products kept below 2^31 so that no later step overflows; larger
        // ones are refused after parsing.
        h.planes = n <= 0 ? 0 : std::min<int64_t>(h.planes * n, static_cast<int64_t>(INT32_MAX) + 1);
    }
    return true;
}

// "Wed Feb 13 10:20:30 2008" or "Wednesday, February 13, 2008 10:20:30".
int monthOf(const std::string& word)
{
    static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December"};
    for (int m = 0; m < 12; ++m)
        if (same(word, kMonths[m]))
            return m + 1;
    return 0;
}

// 100-ns ticks since 1 January 1601 of a civil date.
bool fileTimeOf(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second, FILETIME& out)
{
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    // The year is taken to begin in March, so that the leap day is the last day of the counted
    // year; January and February belong to the year before. 400 such years have 146097 days, which
    // is one era.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    // Months from March = 0 to February = 11. The next line turns them into days: (153 * mp + 2) /
    // 5 gives 0, 31, 61 and so on, the days before that month.
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the zero to 1 January 1970 and 134774 moves it on to 1 January 1601. Traced for
    // 1 January 1601: y = 1600, era = 4, yoe = 0, doy = doe = 306, and 584388 + 306 - 719468 =
    // -134774, which the next line turns into 0.
    const int64_t daysFrom1970 = era * 146097 + doe - 719468;
    const int64_t daysFrom1601 = daysFrom1970 + 134774;
    const uint64_t ticks
        = static_cast<uint64_t>(((daysFrom1601 * 24 + hour) * 60 + minute) * 60 + second) * 10000000ULL;
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

bool clockOf(const std::string& text, int64_t& h, int64_t& m, int64_t& s)
{
    int hh = 0, mm = 0, ss = 0;
    char rest = 0;
    // The extra %c tells whether something follows the seconds: "10:20:30" converts exactly 3
    // items, "10:20:305" converts 4 and is refused. The ranges of the numbers are checked in
    // fileTimeOf.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hh, &mm, &ss, &rest) != 3)
        return false;
    h = hh;
    m = mm;
    s = ss;
    return true;
}

void parseDate(Header& h)
{
    // The comma has to be looked for in the raw text, as tokensOf drops it. It decides the order
    // of the last two words: year then time with a comma, time then year without.
    const bool comma = h.dateText.find(',') != std::string::npos;
    const std::vector<std::string> w = tokensOf(h.dateText);
    // Weekday, month, day, time and year make five words; the weekday itself is not checked. A
    // text that cannot be read is no error: datePresent is not set here, and the text stays in
    // dateText for use as it is.
    if (w.size() < 5)
        return;
    const int month = monthOf(w[1]);
    if (month == 0)
        return;
    int64_t day = 0, year = 0, hh = 0, mm = 0, ss = 0;
    if (!integer(w[2], day))
        return;
    if (comma) {
        if (!integer(w[3], year) || !clockOf(w[4], hh, mm, ss))
            return;
    } else if (!clockOf(w[3], hh, mm, ss) || !integer(w[4], year)) {
        return;
    }
    h.datePresent = fileTimeOf(year, month, day, hh, mm, ss, h.date);
}

Parse damaged(const std::string& field)
{
    return {kStatusDamaged, field};
}

// The value of the axis a parameter's kind names, out of an axis' four
// (x, y, z, time); null for the other kinds.
double* axisSlot(int kind, double& x, double& y, double& z, double& t)
{
    switch (kind) {
    case KindX:
        return &x;
    case KindY:
        return &y;
    case KindZ:
        return &z;
    case KindTime:
        return &t;
    default:
        return nullptr;
    }
}

// Applies one header line. The list in t must not be empty, which parseText makes sure of. Lines
// with unknown first or second words are accepted and ignored; only a known field with a missing
// or unreadable value gives a damaged status, with the two words as the field's name.
Parse handleLine(Header& h, const std::vector<std::string>& t, const std::string& line)
{
    const std::string& first = t[0];
    const std::string second = t.size() > 1 ? t[1] : std::string();
    const std::string field = first + " " + second;
    // Value i of a line is token i + 2, after the two naming words; null says that the line is too
    // short.
    auto valueAt = [&](int i) -> const std::string* {
        const size_t at = static_cast<size_t>(i) + 2;
        return at < t.size() ? &t[at] : nullptr;
    };
    if (same(first, "layout")) {
        if (same(second, "parameters")) {
            int64_t n = 0;
            if (!valueAt(0) || !integer(*valueAt(0), n) || n < 0)
                return damaged(field);
            h.parameters = static_cast<int>(std::min<int64_t>(n, kMaxParameters));
        } else if (same(second, "order")) {
            // Reads as many words as there are parameters, so "layout parameters" has to come
            // before the order and the sizes. Further words on the line are ignored.
            for (int i = 0; i < h.parameters; ++i) {
                const std::string* word = valueAt(i);
                if (!word)
                    return damaged(field);
                h.kind[i] = kindOf(*word);
                // The channel's name is kept as the file spells it, because the line with the
                // labels repeats that word: with "ch" in the order, "parameter ch DAPI FITC" gives
                // the labels.
                if (h.kind[i] == KindChannel)
                    h.channelWord = word->substr(0, 31);
            }
            h.orderSeen = true;
        } else if (same(second, "sizes")) {
            for (int i = 0; i < h.parameters; ++i) {
                const std::string* word = valueAt(i);
                int64_t n = 0;
                // The bound of INT32_MAX per size keeps the products in derive() within 64 bits:
                // at most 2^31 times 2^31 - 1. Zero is let through here and refused when the plan
                // is made.
                if (!word || !integer(*word, n) || n < 0 || n > INT32_MAX)
                    return damaged(field);
                h.size[i] = n;
            }
            h.sizesSeen = true;
        } else if (same(second, "significant_bits")) {
            int64_t n = 0;
            if (!valueAt(0) || !integer(*valueAt(0), n) || n < 0 || n > 64)
                return damaged(field);
            h.significantBits = static_cast<int>(n);
        } else if (same(second, "coordinates")) {
            if (valueAt(0) && same(*valueAt(0), "cartesian"))
                h.cartesian = true;
            else if (!valueAt(0) || !same(*valueAt(0), "video"))
                return damaged(field);
        }
        // Order and sizes may come in either sequence; whichever is second triggers the
        // computation. Later lines, such as labels or byte order, rely on the channel count, times
        // and bits found here.
        if (h.orderSeen && h.sizesSeen)
            derive(h);
        return {};
    }
    if (same(first, "representation")) {
        const std::string* v = valueAt(0);
        if (same(second, "format")) {
            if (v && same(*v, "real"))
                h.real = true;
            else if (!v || !same(*v, "integer"))
                return damaged(field);
        } else if (same(second, "sign")) {
            if (v && same(*v, "signed"))
                h.isSigned = true;
            else if (!v || !same(*v, "unsigned"))
                return damaged(field);
        } else if (same(second, "compression")) {
            if (!v || !same(*v, "uncompressed"))
                return damaged(field);
        } else if (same(second, "byte_order")) {
            int64_t a = 0, b = 0;
            if (!v || !integer(*v, a))
                return damaged(field);
            // Only the first two positions are compared: "2 1" or "4 3 2 1" descends and means
            // big-endian, "1 2" means little-endian. A single value is accepted for data of up to
            // 8 bits, which have no byte order.
            if (valueAt(1) && integer(*valueAt(1), b))
                h.bigEndian = b < a;
            else if (h.bits > 8)
                return damaged(field);
        }
        return {};
    }
    if (same(first, "parameter")) {
        if (same(second, "origin")) {
            for (int i = 0; i < h.parameters; ++i) {
                double v = 0;
                if (!valueAt(i) || !number(*valueAt(i), v))
                    return damaged(field);
                // The values are matched to the axes by position. Parameters without a slot, such
                // as bits and channel, still have to supply a readable number, which is then
                // dropped.
                if (double* slot = axisSlot(h.kind[i], h.originX, h.originY, h.originZ, h.originT))
                    *slot = v;
            }
        } else if (same(second, "scale")) {
            // Noted even if the values turn out to be few, since the loader offers a pixel size
            // only when the header had a scale line.
            h.scalePresent = true;
            for (int i = 0; i < h.parameters; ++i) {
                double v = 0;
                if (!valueAt(i)) {
                    // One value short at the end: the channel took none.
                    if (i == h.parameters - 1)
                        break;
                    return damaged(field);
                }
                if (!number(*valueAt(i), v))
                    return damaged(field);
                if (double* slot = axisSlot(h.kind[i], h.scaleX, h.scaleY, h.scaleZ, h.scaleT))
                    *slot = v;
            }
        } else if (same(second, "units")) {
            for (int i = 0; i < h.parameters; ++i) {
                const std::string* u = valueAt(i);
                if (!u)
                    return damaged(field);
                switch (h.kind[i]) {
                case KindX:
                case KindY:
                    // x and y share one unit; when they differ, the one later in the order stays.
                    h.xyUnit = u->substr(0, 31);
                    break;
                case KindZ:
                    h.zUnit = u->substr(0, 31);
                    break;
                case KindTime:
                    // Only the first letter counts: S for seconds, M for milliseconds. Other units
                    // keep the factor as it was.
                    if (!u->empty() && std::toupper(static_cast<unsigned char>((*u)[0])) == 'S')
                        h.timeFactor = 10000000.0;
                    else if (!u->empty() && std::toupper(static_cast<unsigned char>((*u)[0])) == 'M')
                        h.timeFactor = 10000.0;
                    break;
                default:
                    break;
                }
            }
        } else if (same(second, "probe") || (!h.channelWord.empty() && same(second, h.channelWord.c_str()))) {
            h.labels.clear();
            // As many labels as channels are required, up to 256, so the layout has to be known by
            // now. Before that the channel count is 1 and a single label would be read.
            const int64_t count = std::min<int64_t>(h.channels, kMaxLabels);
            for (int64_t i = 0; i < count; ++i) {
                const std::string* label = valueAt(static_cast<int>(i));
                if (!label)
                    return damaged(field);
                h.labels.push_back(label->substr(0, 31));
                // One label that starts with a digit is enough to mark the set as numeric; the
                // frames are then named "Channel 1" instead of a bare "1".
                if (std::isdigit(static_cast<unsigned char>((*label)[0])))
                    h.numericLabels = true;
            }
        } else if (same(second, "t")) {
            h.timeValues.clear();
            // Times past the 512th are not kept. tagFrame then falls back to the time index
            // multiplied by the scale.
            const int64_t count = std::min<int64_t>(h.times, kMaxTimeValues);
            for (int64_t i = 0; i < count; ++i) {
                double v = 0;
                if (!valueAt(static_cast<int>(i)) || !number(*valueAt(static_cast<int>(i)), v))
                    return damaged(field);
                h.timeValues.push_back(v);
            }
            h.timeValuesPresent = true;
        }
        return {};
    }
    if (same(first, "sensor") && same(second, "s_params") && t.size() >= 4) {
        double v = 0;
        // Sensor values only describe the image, so one that is not a number is skipped and does
        // not make the header fail.
        if (!number(t[3], v))
            return {};
        if (same(t[2], "LambdaEm"))
            h.lambdaEm = {true, v};
        else if (same(t[2], "LambdaEx"))
            h.lambdaEx = {true, v};
        else if (same(t[2], "NumAperture"))
            h.aperture = {true, v};
        else if (same(t[2], "RefrInxMedium"))
            h.refractive = {true, v};
        return {};
    }
    if (same(first, "history")) {
        const size_t at = line.find("date");
        if (at != std::string::npos) {
            // Five characters skip the word "date" and the separator after it. The minimum matters
            // when the line ends right after the word: substr throws if its start lies past the
            // end.
            h.dateText = line.substr(std::min(line.size(), at + 5), 127);
            parseDate(h);
        }
    }
    return {};
}

// The header's text (a terminating zero is not needed: lines are cut by
// length) into `h`.
Parse parseText(const std::string& text, Header& h)
{
    // Starts from a clean header, so a caller may pass one that was used before.
    h = Header {};
    size_t at = 0;
    int lineNo = 0;
    Parse result;
    while (at < text.size() && result.status == 0) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end;
        // CR LF counts as one line end, a lone CR or LF as one as well. Were the two counted
        // apart, each line would be followed by an empty one and the fixed places of the first
        // three lines would no longer fit.
        if (at < text.size())
            at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
        if (line.size() > kMaxLine)
            break;
        const std::vector<std::string> t = tokensOf(line);
        // The first three lines are recognised by their number, not by their content, so empty
        // lines count too. From the fourth line on, empty lines are passed over.
        if (lineNo == 0) {
            if (!(line.empty() || line == "\t"))
                return damaged("separator line");
        } else if (lineNo == 1) {
            if (t.size() < 2 || !same(t[0], "ics_version"))
                return damaged("ics_version");
        } else if (lineNo == 2) {
            if (t.empty() || !same(t[0], "filename"))
                return damaged("filename");
        } else if (!t.empty()) {
            result = handleLine(h, t, line);
        }
        ++lineNo;
    }
    if (result.status != 0)
        return result;
    // Reached when the text ended within the fixed lines, or a line that was too long stopped the
    // loop; the message names the first line that is missing.
    if (lineNo < 3)
        return damaged(lineNo < 2 ? "ics_version" : "filename");
    if (!h.orderSeen)
        return damaged("layout order");
    if (!h.sizesSeen)
        return damaged("layout sizes");
    // At least bits, x and y are needed. planOf depends on this when it looks at the first entries
    // of the kind array.
    if (h.parameters <= 2)
        return damaged("layout parameters");
    if (h.bits <= 0)
        return damaged("layout sizes (bits)");

    // Without a significant_bits line all stored bits count. After this and the next test the
    // value lies between 1 and bits, which conversionOf needs for its shift.
    if (h.significantBits == 0)
        h.significantBits = h.bits;
    if (h.significantBits > h.bits)
        return damaged("layout significant_bits");
    // Real data and integers deeper than 16 bits become float images. A 16-bit file with 12
    // significant bits becomes a 12-bit image, with 13 or more a 16-bit one.
    if (h.real) {
        h.type = IMC_FLOAT;
    } else if (h.bits > 16) {
        h.type = IMC_FLOAT;
    } else if (h.bits > 8) {
        h.type = h.significantBits > 12 ? IMC_GRAY16 : IMC_GRAY12;
    } else {
        h.type = IMC_GRAY;
    }
    // The largest value the significant bits can hold: 12 bits give 4096 - 1 = 4095. Above 16 bits
    // the maximum is set to 0.
    h.maximum = h.significantBits <= 16 ? std::ldexp(1.0, h.significantBits) - 1.0 : 0.0;
    return {};
}

Parse parseFile(const char* path, Header& h)
{
    BinaryFile file;
    // An unopened header file is reported as kStatusCancelled, which openSet translates into its
    // own NoHeader. The statuses here never reach the user as they are.
    if (!path || !file.open(path))
        return {kStatusCancelled, {}};
    std::string text;
    if (!file.readAll(text, kMaxHeaderBytes))
        return {kStatusNoMemory, {}};
    return parseText(text, h);
}

// The reading plan of a parsed header: what the loader, the preview and the
// multi-frame test share.
struct Layout {
    // Filled by planOf and valid only when that returned an empty string. planes counts output
    // frames, filePlanes counts x-y blocks in the data file; they differ when channels are
    // interleaved.
    LONG width = 0, height = 0, planes = 0;
    int sampleBytes = 1;
    LONG channels = 1; // channels side by side in a file row (1 unless interleaved)
    uint64_t fileRowBytes = 0;
    uint64_t planeBytes = 0;                // bytes of one file plane (all channels when interleaved)
    LONG filePlanes = 0;                    // planes of the file (positions when interleaved)
    std::vector<int64_t> stride, dimension; // per parameter; 0 for bits, x, y
    int channelParameter = -1, probeParameter = -1, zParameter = -1, timeParameter = -1;
};

// 0, or the damaged field's words.
std::string planOf(const Header& h, Layout& out)
{
    out = Layout {};
    if (h.xSize <= 0)
        return "layout sizes (x)";
    if (h.ySize <= 0)
        return "layout sizes (y)";
    if (h.planes <= 0)
        return "layout sizes (planes)";
    // derive() lets the product grow to one past INT32_MAX and stops it there, so this test
    // recognises a product that was cut.
    if (h.planes > INT32_MAX)
        return "layout sizes (too many planes)";
    // Integers are read with 8, 16 or 32 bits, real values with 32 or 64. kernelFor relies on this
    // and has no branch for other depths.
    const bool knownDepth = h.real ? (h.bits == 32 || h.bits == 64) : (h.bits == 8 || h.bits == 16 || h.bits == 32);
    if (!knownDepth)
        return "layout sizes (bits " + std::to_string(h.bits) + " are not read)";
    // Bits first, then x and y, with one interleaved channel parameter
    // allowed between bits and x; other layouts are not read.
    int p = 0;
    if (h.kind[p] != KindBits)
        return "layout order (bits first)";
    ++p;
    if (h.interleaved) {
        if (h.kind[p] != KindChannel && h.kind[p] != KindProbe)
            return "layout order (channel before bits)";
        out.channels = static_cast<LONG>(h.size[p]);
        ++p;
    }
    // x and y must follow each other directly, since a file plane is read as complete rows, one
    // after the other.
    if (p + 1 >= h.parameters || h.kind[p] != KindX || h.kind[p + 1] != KindY)
        return "layout order (x, y)";
    // A second bits, x or y parameter is refused: derive() keeps just one size for each, so the
    // plane count would not match the data.
    for (int i = p + 2; i < h.parameters; ++i)
        if (h.kind[i] == KindBits || h.kind[i] == KindX || h.kind[i] == KindY)
            return "layout order";
    if (!dimensionsAllowed(static_cast<uint64_t>(h.xSize), static_cast<uint64_t>(h.ySize), 1, h.type))
        return "layout sizes (x, y too large)";

    out.width = static_cast<LONG>(h.xSize);
    out.height = static_cast<LONG>(h.ySize);
    out.planes = static_cast<LONG>(h.planes);
    out.sampleBytes = h.bits / 8;
    // For "bits ch x y z" with 16 3 512 512 10, a file row has 512 * 2 * 3 = 3072 bytes and a file
    // plane 3072 * 512 = 1572864. The 30 output planes come from 30 / 3 = 10 file planes.
    out.fileRowBytes = static_cast<uint64_t>(out.width) * static_cast<uint64_t>(out.sampleBytes)
        * static_cast<uint64_t>(out.channels);
    out.planeBytes = out.fileRowBytes * static_cast<uint64_t>(out.height);
    out.filePlanes = out.planes / out.channels;

    // Strides of the frame order: the parameters after x, y in turn, the
    // interleaved channel last.
    out.stride.assign(static_cast<size_t>(h.parameters), 0);
    out.dimension.assign(static_cast<size_t>(h.parameters), 1);
    int64_t stride = 1;
    // Gives parameter i the current stride and then multiplies the stride by its size, as for the
    // digits of a number. tagFrame takes a frame number apart again with (p / stride) % dimension.
    auto place = [&](int i) {
        out.stride[static_cast<size_t>(i)] = stride;
        out.dimension[static_cast<size_t>(i)] = h.size[i];
        stride *= h.size[i];
        if (h.kind[i] == KindChannel)
            out.channelParameter = i;
        else if (h.kind[i] == KindProbe)
            out.probeParameter = i;
        else if (h.kind[i] == KindZ)
            out.zParameter = i;
        else if (h.kind[i] == KindTime)
            out.timeParameter = i;
    };
    for (int i = p + 2; i < h.parameters; ++i)
        place(i);
    // The channel is placed last and so gets the largest stride. With 10 z planes and 3 channels z
    // has stride 1 and the channel stride 10: frame 17 is z 7 of channel 1. This has to agree with
    // the division in sourceOf.
    if (h.interleaved)
        place(1);
    return {};
}

// The data file: the header's path with its extension replaced.
std::string dataPathOf(const char* path)
{
    std::string p = path;
    // A dot counts as the start of the extension only after the last slash: "/a.b/set" becomes
    // "/a.b/set.ids", and the folder's dot is left alone.
    const size_t slash = p.find_last_of("/\\");
    const size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        p.resize(dot);
    return p + ".ids";
}

// ---- row kernels: one file row (of one channel's samples `step` apart)
// into an image row.
template<typename T> T loadSample(const uint8_t* p, bool swap)
{
    // Copied with memcpy because a sample may lie at an address that is not aligned for its type.
    // The bytes are swapped in an unsigned integer of the same size, as the swap functions work on
    // integers; one-byte samples take none of the branches.
    T v;
    std::memcpy(&v, p, sizeof v);
    if (swap) {
        if constexpr (sizeof(T) == 2) {
            uint16_t u;
            std::memcpy(&u, &v, 2);
            u = swap16(u);
            std::memcpy(&v, &u, 2);
        } else if constexpr (sizeof(T) == 4) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            u = swap32(u);
            std::memcpy(&v, &u, 4);
        } else if constexpr (sizeof(T) == 8) {
            uint64_t u;
            std::memcpy(&u, &v, 8);
            // The 8 bytes are reversed by swapping each half and exchanging the halves.
            u = static_cast<uint64_t>(swap32(static_cast<uint32_t>(u))) << 32 | swap32(static_cast<uint32_t>(u >> 32));
            std::memcpy(&v, &u, 8);
        }
    }
    return v;
}

// Per-file settings handed to the row kernels. limit is used by the integer kernels only.
struct Convert {
    bool swap = false;
    uint32_t offset = 0; // added to signed integers, with wrap-around
    uint32_t limit = 0;  // largest value of the image type
};

using RowKernel = void (*)(const uint8_t* in, size_t step, void* out, size_t count, const Convert& c);

template<typename T, typename Out>
void integerRow(const uint8_t* in, size_t step, void* out, size_t count, const Convert& c)
{
    auto* o = static_cast<Out*>(out);
    for (size_t x = 0; x < count; ++x) {
        const T v = loadSample<T>(in + x * step, c.swap);
        // T is unsigned, so signed data arrive as their bit pattern and the offset moves them up.
        // With 12 significant bits the offset is 2048: -1 is 65535, plus 2048 is 67583, and the
        // mask leaves 2047; -2048 becomes 0 and 2047 becomes 4095.
        uint32_t u = static_cast<uint32_t>(v) + c.offset;
        u &= sizeof(T) == 1 ? 0xFFu : 0xFFFFu;
        // Values above the image type's range are cut and do not wrap: 5000 in a 12-bit image is
        // stored as 4095.
        o[x] = static_cast<Out>(u > c.limit ? c.limit : u);
    }
}

template<typename T> void floatRow(const uint8_t* in, size_t step, void* out, size_t count, const Convert& c)
{
    auto* o = static_cast<float*>(out);
    for (size_t x = 0; x < count; ++x) {
        const T v = loadSample<T>(in + x * step, c.swap);
        if constexpr (std::is_same_v<T, double>) {
            // Converting a double outside the range of float is undefined, so it is clamped first:
            // 1e300 and infinity become FLT_MAX. NaN has no place in a range and is passed on as
            // NaN.
            o[x] = std::isnan(v) ? static_cast<float>(v) : static_cast<float>(std::clamp<double>(v, -FLT_MAX, FLT_MAX));
        } else {
            // 32-bit integers also take this path. A float holds 24 bits exactly, so large ones
            // are rounded: 16777217 becomes 16777216.
            o[x] = static_cast<float>(v);
        }
    }
}

// The output sample size must match the image type that parseText chose: float for real and 32-bit
// data, two bytes for 16 bits, one byte for 8. Signed data of 8 or 16 bits share the unsigned
// kernels, since the offset in Convert takes care of the sign; 32-bit data keep their sign in the
// float.
RowKernel kernelFor(const Header& h)
{
    if (h.real)
        return h.bits == 64 ? floatRow<double> : floatRow<float>;
    if (h.bits == 32)
        return h.isSigned ? floatRow<int32_t> : floatRow<uint32_t>;
    if (h.bits == 16)
        return integerRow<uint16_t, uint16_t>;
    return integerRow<uint8_t, uint8_t>;
}

Convert conversionOf(const Header& h)
{
    Convert c;
    c.swap = h.bigEndian && h.bits > 8;
    // Half the range of the significant bits, which maps the lowest signed value to 0: 32768 for
    // 16 bits, 128 for 8. Float images can hold negative values and get no offset.
    if (!h.real && h.bits <= 16 && h.isSigned)
        c.offset = 1u << (h.significantBits - 1);
    c.limit = h.type == IMC_GRAY ? 255u : h.type == IMC_GRAY12 ? 4095u : 65535u;
    return c;
}

// Cancelled and Failed are kept apart because the loader shows a message only for a failure.
enum class Read { Done, Cancelled, Failed };

// One output frame: the file plane and channel it comes from.
struct Source {
    LONG frame;
    LONG plane;   // plane of the file (position when interleaved)
    LONG channel; // channel in the row
};

// Reads the sources (ordered by plane) into the image's frames; each file
// plane is read once, whatever number of channels it gives.
Read readFrames(BinaryFile& file, const Header& h, const Layout& l, const std::vector<Source>& sources, CORIMG image,
    Progress* report)
{
    const RowKernel kernel = kernelFor(h);
    const Convert convert = conversionOf(h);
    // Distance between two samples of one channel within a row. With 3 channels of 2 bytes it is
    // 6: channel 1 starts at byte 2 and continues at 8, 14 and so on.
    const size_t step = static_cast<size_t>(l.sampleBytes) * static_cast<size_t>(l.channels);
    std::vector<uint8_t> row(static_cast<size_t>(l.fileRowBytes));
    size_t i = 0;
    LONG done = 0;
    while (i < sources.size()) {
        // Collects the run of sources that share a file plane, from i up to j. This is why the
        // list must be sorted by plane; unsorted sources would still be read, but the same plane
        // several times.
        size_t j = i;
        while (j < sources.size() && sources[j].plane == sources[i].plane)
            ++j;
        // The frames of the run are open together, as each row read is spread over all of them.
        // The vector goes out of scope at the end of the pass or at an early return, before the
        // next run opens its own areas.
        std::vector<Area> areas(j - i);
        for (size_t k = i; k < j; ++k) {
            areas[k - i].reset(
                CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, static_cast<int>(sources[k].frame)));
            if (!areas[k - i])
                return Read::Failed;
        }
        // The frames chosen may skip planes, so the position is set for each run and not carried
        // on from the last one.
        if (!file.seek(static_cast<uint64_t>(sources[i].plane) * l.planeBytes))
            return Read::Failed;
        for (LONG y = 0; y < l.height; ++y) {
            if (!file.read(row.data(), row.size()))
                return Read::Failed;
            for (size_t k = i; k < j; ++k) {
                void* out = CorImgGetRowPtr(areas[k - i].get(), static_cast<int>(y));
                if (!out)
                    return Read::Failed;
                kernel(row.data() + static_cast<size_t>(sources[k].channel) * static_cast<size_t>(l.sampleBytes), step,
                    out, static_cast<size_t>(l.width), convert);
            }
        }
        // Progress counts output frames, not file planes, to match the range the loader announced:
        // with 3 channels loaded in full it advances by 3.
        done += static_cast<LONG>(j - i);
        if (report && report->report(done))
            return Read::Cancelled;
        i = j;
    }
    return Read::Done;
}

// Output frame u of file frame index P (channel-major order).
Source sourceOf(const Layout& l, LONG frame, LONG p)
{
    // With 10 file planes and 3 channels, frame index 17 is plane 7, channel 1. Without
    // interleaving the index is the plane itself.
    if (l.channels > 1)
        return {frame, p % l.filePlanes, p / l.filePlanes};
    return {frame, p, 0};
}

bool labelsAreWavelengths(const Header& h)
{
    // The labels must cover all channels, or the first 256 when there are more; one lone channel
    // is never treated this way.
    if (h.channels <= 1 || h.labels.empty()
        || static_cast<int64_t>(h.labels.size()) < std::min<int64_t>(h.channels, kMaxLabels))
        return false;
    for (const std::string& label : h.labels) {
        double v = 0;
        // Every label has to lie between 300 and 1200. Labels 488, 543 and 633 qualify, while 1, 2
        // and 3 are mere numbers and lead to the names "Channel 1" and so on.
        if (!number(label, v) || v < 300 || v > 1200)
            return false;
    }
    return true;
}

// Attaches what the header tells about one frame. frame is the place in the loaded image and p the
// index in the file's frame order; they differ when only some frames were chosen, and the axis
// positions must come from p.
void tagFrame(const Header& h, const Layout& l, CORIMG image, int frame, LONG p, bool wavelengths)
{
    auto indexOf = [&](int parameter) -> int64_t {
        if (parameter < 0)
            return -1;
        const size_t i = static_cast<size_t>(parameter);
        // With z of size 10 at stride 1 and the channel of size 3 at stride 10, p = 17 gives z =
        // 17 % 10 = 7 and channel = 1 % 3 = 1. The sizes are at least 1, so neither the stride nor
        // the dimension is 0.
        return (p / l.stride[i]) % l.dimension[i];
    };
    const int64_t channel = indexOf(l.channelParameter);
    const int64_t probe = indexOf(l.probeParameter);
    const std::string* label = nullptr;
    // Labels can be fewer than the channels, as they are cut at 256 or missing altogether; the
    // pointer stays null then and the name is left out.
    if (channel >= 0 && channel < static_cast<int64_t>(h.labels.size()))
        label = &h.labels[static_cast<size_t>(channel)];
    if (channel >= 0) {
        // A wavelength from the frame's own label goes before the sensor's LambdaEm, which is one
        // value for the whole file. Only the labels also give the frame a colour table of its own.
        if (wavelengths && label) {
            const double nm = std::strtod(label->c_str(), nullptr);
            setFrameDouble(image, frame, kTagWavelength, nm);
            uint8_t table[768];
            wavelengthRamp(static_cast<int>(nm), table);
            attachFrameTable(image, frame, table);
        } else if (h.lambdaEm.present) {
            setFrameDouble(image, frame, kTagWavelength, h.lambdaEm.value);
        }
        if (h.lambdaEx.present)
            setFrameDouble(image, frame, -864, h.lambdaEx.value);
        if (label) {
            if (wavelengths)
                setFrameText(image, frame, kTagChannelName, "Frequency " + *label);
            else if (h.numericLabels)
                setFrameText(image, frame, kTagChannelName, "Channel " + *label);
            else
                setFrameText(image, frame, kTagChannelName, *label);
        }
    } else if (probe >= 0 && probe < static_cast<int64_t>(h.labels.size())) {
        // Probe labels name the frame only in a file without a channel parameter.
        setFrameText(image, frame, kTagChannelName, h.labels[static_cast<size_t>(probe)]);
    }
    if (h.aperture.present)
        setFrameDouble(image, frame, kTagAperture, h.aperture.value);
    if (h.refractive.present)
        setFrameDouble(image, frame, kTagRefractiveIndex, h.refractive.value);
    // 0 is also the value of a header without an origin line, so an origin of exactly (0, 0) is
    // not written.
    if (h.originX != 0 || h.originY != 0) {
        setFrameDouble(image, frame, -882, h.originX);
        setFrameDouble(image, frame, -881, h.originY);
    }
    if (l.zParameter >= 0) {
        const double f = h.zUnit == "mm" ? 1000.0 : 1.0;
        setFrameDouble(image, frame, kTagZ, static_cast<double>(indexOf(l.zParameter)) * h.scaleZ / f + h.originZ);
    }
    if (h.datePresent && l.timeParameter >= 0) {
        const int64_t ti = indexOf(l.timeParameter);
        // A listed time goes before the computed one. For index 4, a scale of 2.5 and seconds, t
        // is 4 * 2.5 * 10000000 = 100000000 ticks, or 10 seconds.
        const double t = (h.timeValuesPresent && ti < static_cast<int64_t>(h.timeValues.size())
                                 ? h.timeValues[static_cast<size_t>(ti)]
                                 : static_cast<double>(ti) * h.scaleT)
            * h.timeFactor;
        // The frame's date includes the origin of the time axis, whereas the time tag below stores
        // t without it.
        const double offset = h.originT * h.timeFactor + t;
        const uint64_t base = static_cast<uint64_t>(h.date.dwHighDateTime) << 32 | h.date.dwLowDateTime;
        // The limits come before the casts, because converting a double that does not fit into
        // int64_t is undefined.
        if (std::isfinite(offset) && std::fabs(offset) < 1e17 && std::fabs(t) < 1e17) {
            const int64_t shift = static_cast<int64_t>(offset);
            // A negative shift works too: as an unsigned number it wraps around, and the sum comes
            // out as the earlier time.
            const uint64_t when = base + static_cast<uint64_t>(shift);
            FILETIME ft {static_cast<DWORD>(when & 0xFFFFFFFFu), static_cast<DWORD>(when >> 32)};
            CorImgControl(image, COR_CTL_SET_FRAME_DATE, 3, frame, &ft);
            const int64_t ticks = static_cast<int64_t>(t);
            CorImgSetFrameData(image, &ticks, sizeof ticks, kTagTime, frame);
        }
    } else if (h.datePresent) {
        // A date without a time axis: the frames all get the same one. A date that could not be
        // read is passed on as its text in the branch after this.
        FILETIME ft = h.date;
        CorImgControl(image, COR_CTL_SET_FRAME_DATE, 2, frame, &ft);
    } else if (!h.dateText.empty()) {
        CorImgControl(image, COR_CTL_SET_FRAME_DATE, 0, frame, const_cast<char*>(h.dateText.c_str()));
    }
}

void setCreationDate(const Header& h, CORIMG image)
{
    if (h.datePresent) {
        // A copy, because the call takes a plain pointer while the header is const.
        FILETIME ft = h.date;
        CorImgControl(image, COR_CTL_SET_DATE, 3, 0, &ft);
    } else if (!h.dateText.empty()) {
        CorImgControl(image, COR_CTL_SET_DATE, 0, 0, const_cast<char*>(h.dateText.c_str()));
    }
}

std::string damagedText(const char* path, const std::string& field)
{
    return std::string(path) + ": a header field is damaged: " + field + ". (7)";
}

// Header, plan and open data file of a set, nothing shown; the words of a
// failure in `why`.
enum class Open { Ok, NoHeader, NoMemory, Damaged, NoData, Short };

// The header of a set opened by its data file: "x.ids" -> "x.ics" (either
// file of a set opens the whole set).
std::string headerPathOf(const char* given)
{
    if (!given)
        return {};
    std::string p = given;
    const size_t slash = p.find_last_of("/\\");
    const size_t dot = p.find_last_of('.');
    // The length test comes before the letters: with exactly four characters from the dot on, the
    // three after it exist. Case is ignored, so "SET.IDS" gives "SET.ics"; a path with another
    // extension is returned as it is.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && p.size() - dot == 4
        && std::tolower(static_cast<unsigned char>(p[dot + 1])) == 'i'
        && std::tolower(static_cast<unsigned char>(p[dot + 2])) == 'd'
        && std::tolower(static_cast<unsigned char>(p[dot + 3])) == 's')
        p.replace(dot, 4, ".ics");
    return p;
}

// The steps build on each other: parse the header, open the data file, make the plan, compare the
// sizes. l and data are fit for use only when Ok is returned; otherwise why holds the message.
// Nothing is displayed here, so the preview can use the same path and stay silent.
Open openSet(const char* given, Header& h, Layout& l, BinaryFile& data, std::string& why)
{
    const std::string header = headerPathOf(given);
    const char* path = header.c_str();
    const Parse parse = parseFile(path, h);
    if (parse.status == kStatusCancelled) {
        why = readErrorText(kTextNoHeaderFile, path);
        return Open::NoHeader;
    }
    if (parse.status == kStatusNoMemory) {
        why = readErrorText(kStatusNoMemory, path);
        return Open::NoMemory;
    }
    if (parse.status != 0) {
        why = damagedText(path, parse.field);
        return Open::Damaged;
    }
    // Built from the header's path, so a set opened through either of its files arrives at the
    // same pair.
    const std::string dataPath = dataPathOf(path);
    if (!data.open(dataPath.c_str())) {
        why = readErrorText(kStatusCannotOpen, dataPath.c_str());
        return Open::NoData;
    }
    if (const std::string field = planOf(h, l); !field.empty()) {
        why = damagedText(path, field);
        return Open::Damaged;
    }
    // Divided rather than multiplied: planes x plane bytes can pass 2^64.
    if (static_cast<uint64_t>(l.filePlanes) > data.size() / l.planeBytes) {
        why = dataPath + ": the file ends early; it holds " + std::to_string(data.size() / l.planeBytes)
            + " planes, the header's layout sizes give " + std::to_string(l.filePlanes) + ". (12)";
        return Open::Short;
    }
    return Open::Ok;
}

} // namespace

// Loads the chosen frames into a new image or into target, when that is 0 or more, and returns the
// result of finishLoad. Failures return a negative status; only a damaged header and lack of
// memory keep their own, the rest end as kStatusCancelled.
LONG loadFile(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress)
{
    const char* path = request->Path;
    ics::Header h;
    ics::Layout l;
    BinaryFile data;
    std::string why;
    const ics::Open open = ics::openSet(path, h, l, data, why);
    if (open != ics::Open::Ok) {
        showText(mainWindow, why);
        if (open == ics::Open::Damaged)
            return kStatusDamaged;
        return open == ics::Open::NoMemory ? kStatusNoMemory : kStatusCancelled;
    }

    FrameChoice choice;
    if (!chooseFrames(*request, target, l.planes, choice))
        return kStatusCancelled;

    // Checked before any reading, so that an unfit target is refused at once. It may have more
    // frames than are loaded.
    if (target >= 0
        && !targetMatches(mainWindow, target, l.width, l.height, h.type, Frames::AtLeast, choice.toLoad, path))
        return kStatusCancelled;
    // The planes are read into an image of the reader's own; a target takes
    // them only once all of them were read, so a cancel or a read error
    // leaves it as it was.
    MadeImage made;
    if (!makeImage(
            mainWindow, made, static_cast<LONG>(l.width), static_cast<LONG>(l.height), choice.toLoad, h.type, path))
        return kStatusCancelled;
    CORIMG image = made.get();

    std::vector<ics::Source> sources;
    sources.reserve(static_cast<size_t>(choice.toLoad));
    // Source i writes output frame i, while its plane and channel come from the file frame that
    // was chosen for that place.
    for (LONG i = 0; i < choice.toLoad; ++i)
        sources.push_back(ics::sourceOf(l, i, choice.fileFrame(i)));
    // For 3 interleaved channels and 10 planes the frames 0, 10 and 20 all need plane 0. Sorting
    // puts them next to each other, as readFrames requires, and the file is read from front to
    // back. The stable sort keeps frames of the same plane in rising order.
    std::stable_sort(
        sources.begin(), sources.end(), [](const ics::Source& a, const ics::Source& b) { return a.plane < b.plane; });

    Progress report(progress, path);
    report.range(choice.toLoad);
    const ics::Read read = ics::readFrames(data, h, l, sources, image, &report);
    if (read == ics::Read::Cancelled)
        return kStatusCancelled;
    if (read == ics::Read::Failed) {
        showReadError(mainWindow, kStatusReadError, ics::dataPathOf(path).c_str());
        return kStatusCancelled;
    }
    data.close();
    // From here on image is the one that counts, which may be the target, so tags, dates and
    // stretch are applied after this step and not to the image read above.
    image = intoTarget(mainWindow, made, target, choice.toLoad, static_cast<LONG>(l.height),
        rowBytes(static_cast<LONG>(l.width), h.type), path);
    if (image < 0)
        return kStatusCancelled;

    // Worked out once for the file, as the answer depends on all labels together and not on a
    // frame.
    const bool wavelengths = ics::labelsAreWavelengths(h);
    for (LONG i = 0; i < choice.toLoad; ++i)
        ics::tagFrame(h, l, image, static_cast<int>(i), choice.fileFrame(i), wavelengths);
    ics::setCreationDate(h, image);
    if (h.scalePresent)
        offerPixelSize(mainWindow, image, baseNameOf(path).c_str(), h.scaleX, h.scaleY, h.xyUnit.c_str());
    if (stretchOn())
        applyStretch(image);
    numberImage(mainWindow, image);
    return finishLoad(mainWindow, image, made, report, path, choice, l.planes);
}

// Needs the header alone: the data file is neither opened nor measured, so a set can be described
// even when its data are absent or short.
LONG fileInfo(HWND window, LPCSTR path, ImageInfoRecord* info)
{
    ics::Header h;
    const ics::Parse parse = ics::parseFile(ics::headerPathOf(path).c_str(), h);
    if (parse.status == kStatusCancelled)
        showReadError(window, kTextNoHeaderFile, path);
    ics::Layout l;
    // The record is not touched on failure. Only a header file that cannot be opened gives a
    // message; a damaged one just returns 0.
    if (parse.status != 0 || !ics::planOf(h, l).empty())
        return 0;
    *info = ImageInfoRecord {};
    describeFile(*info, path, static_cast<LONG>(l.width), static_cast<LONG>(l.height), h.type,
        h.type == IMC_GRAY         ? 8
            : h.type == IMC_GRAY12 ? 12
                                   : 16,
        0.0, h.maximum, l.planes);
    return 1;
}

LONG previewFile(HWND, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height)
{
    ics::Header h;
    ics::Layout l;
    BinaryFile data;
    std::string why;
    if (ics::openSet(path, h, l, data, why) != ics::Open::Ok || width <= 0 || height <= 0)
        return kStatusCancelled;
    // The index comes from outside this reader and may belong to another file, so it is checked
    // against this set's planes before use.
    const LONG p = previewFrameIndex();
    if (p < 0 || p >= l.planes)
        return kStatusCancelled;
    MadeImage frame(CorImgCreateEx(static_cast<int>(l.width), static_cast<int>(l.height), 1, h.type, 0));
    if (!frame)
        return kStatusCancelled;
    // One source is enough: file frame p goes into frame 0 of a one-frame image. For interleaved
    // data the whole rows are read and one channel is picked out of them. Without a progress
    // object the read cannot be cancelled.
    if (ics::readFrames(data, h, l, {ics::sourceOf(l, 0, p)}, frame.get(), nullptr) != ics::Read::Done)
        return kStatusCancelled;
    data.close();
    return drawPreview(dc, left, top, width, height, frame.get(), stretchOn());
}

LONG isMultiFrame(LPCSTR path)
{
    ics::Header h;
    ics::Layout l;
    if (ics::parseFile(ics::headerPathOf(path).c_str(), h).status != 0 || !ics::planOf(h, l).empty())
        return 0;
    // The count is stored for a set with a single plane as well. An unreadable header leaves the
    // stored count unchanged, and its answer of 0 is the same as for a single plane.
    storeFileFrames(l.planes);
    return l.planes > 1 ? 1 : 0;
}

} // namespace vtfmt::ics

VT_FORMAT_ENTRIES(Ics, vtfmt::ics)
