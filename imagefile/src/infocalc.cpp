// The information dialog's arithmetic and its recorded statements.
#include "infocalc.h"

#include "vtutil/basicstr.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace info {

namespace {

// Image class codes as the image core numbers them.
constexpr long kBilevel = 0, kPalette = 2, kRgb = 3, kGray12 = 4, kFloat = 5, kGray16 = 6, kRgb36 = 8, kRgb48 = 9;

// The calculations run in long long and are brought back here; with a 32-bit long a plain cast
// could turn a large result into a small or negative one.
long clampToLong(long long v)
{
    return v > LONG_MAX ? LONG_MAX : v < LONG_MIN ? LONG_MIN : static_cast<long>(v);
}

// The recorded fields of VtWsChangeDescription and VtWsChangeInfo.
std::string describe(const char* prefix, const char* field, const std::string& text)
{
    return std::string(prefix) + "ChangeDescription(" + field + "," + KsBasicQuote(text) + ")";
}

// Nine significant digits, so 4095 is written "4095" without trailing zeros.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

} // namespace

// Adding half the factor before dividing rounds to the nearest: 2953 gives 295300 + 1968 = 297268,
// divided by 3937 that is 75. A factor that is not positive gives 0 instead of a division by zero.
long shownResolution(long dotsPerMetre, long factor)
{
    if (factor <= 0)
        return 0;
    return clampToLong((static_cast<long long>(dotsPerMetre) * 100 + factor / 2) / factor);
}

// The inverse, rounded the same way: 75 for inches gives 295275 + 50, divided by 100 that is 2953.
long dotsPerMetre(long shown, long factor)
{
    return clampToLong((static_cast<long long>(shown) * factor + 50) / 100);
}

long maxResolution(long factor)
{
    if (factor <= 0)
        return kMinResolution;
    // The value recorded is the resolution set, in dots per inch: start
    // near the bound and step to the last value whose statement replays.
    long shown = static_cast<long>(static_cast<long long>(kMaxRecordedDpi) * kInchFactor / factor);
    // What the statement would hold after both roundings, to dots per metre and on to dots per
    // inch. In centimetres 12900 is recorded as 32766 but 12901 as 32769, so 12900 is the limit.
    const auto recorded = [factor](long v) { return shownResolution(dotsPerMetre(v, factor), kInchFactor); };
    while (recorded(shown + 1) <= kMaxRecordedDpi)
        ++shown;
    // The estimate may also lie too high; stepping down ends at kMinResolution, so the range does
    // not become empty.
    while (shown > kMinResolution && recorded(shown) > kMaxRecordedDpi)
        --shown;
    return shown;
}

bool resolutionAcceptable(long shown, long factor)
{
    return shown >= kMinResolution && shown <= maxResolution(factor);
}

std::string resolutionRangeMessage(long factor)
{
    return "The resolution must be between " + std::to_string(kMinResolution) + " and "
        + std::to_string(maxResolution(factor)) + ".";
}

// Works in whole hundredths: 602 pixels at 75 give (60200 + 37) / 75 = 803, shown as "8.03". The
// two-digit field keeps the zero.
std::string sizeInUnits(long pixels, long resolution)
{
    if (resolution <= 0)
        return {};
    const long long hundredths = (static_cast<long long>(pixels) * 100 + resolution / 2) / resolution;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%02d", hundredths / 100, static_cast<int>(hundredths % 100));
    return text;
}

// An image of 640 x 480 at 12 bits counts 640 * 16 / 8 = 1280 bytes a row, 614400 in all. The
// product is taken in 64 bits, as large images exceed 32.
uint64_t imageBytes(long width, long height, int bits)
{
    if (width <= 0 || height <= 0 || bits <= 0)
        return 0;
    const uint64_t b = bits == 12 ? 16 : static_cast<uint64_t>(bits);
    return static_cast<uint64_t>(width) * b / 8 * static_cast<uint64_t>(height);
}

// Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
// 1234,567 and then 1,234,567.
std::string commaNumber(uint64_t value)
{
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// The bits are those of a whole pixel and also feed the byte count. A code without a case here
// counts as 8-bit grey.
ClassLine classLine(long imageClass)
{
    switch (imageClass) {
    case kBilevel:
        return {"Black and white", 1};
    case kPalette:
        return {"Palette colour", 8};
    case kRgb:
        return {"RGB colour", 24};
    case kGray12:
        return {"Grey 12-bit", 12};
    case kFloat:
        return {"Floating point", 32};
    case kGray16:
        return {"Grey 16-bit", 16};
    case kRgb36:
        return {"RGB colour 36-bit", 36};
    case kRgb48:
        return {"RGB colour 48-bit", 48};
    default:
        return {"Grey scale", 8};
    }
}

// The upper end follows the bits of one sample, so RGB of 36 bits shares 4095 with 12-bit grey.
// Floating point takes the default 255 until the image's own range is read.
void defaultRange(long imageClass, double& low, double& high)
{
    low = 0;
    switch (imageClass) {
    case kBilevel:
        high = 1;
        break;
    case kGray12:
    case kRgb36:
        high = 4095;
        break;
    case kGray16:
    case kRgb48:
        high = 65535;
        break;
    default:
        high = 255;
        break;
    }
}

// Reading stops at the first character that is no digit: " 75 dpi" gives 75, an empty text 0.
long parseDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long v = 0;
    // Digits past any accepted resolution stop counting, so that a long
    // number stays too large instead of wrapping.
    constexpr long long kCap = 100000000000LL;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (v < kCap)
            v = v * 10 + (text[i] - '0');
    return clampToLong(negative ? -v : v);
}

std::string cutUtf8(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // The text is longer than maxBytes here, so text[end] exists. With a limit of 2, an "a"
    // followed by a two-byte letter has a continuation byte at 2, steps back to 1 and leaves "a".
    size_t end = maxBytes;
    // Back over continuation bytes to the start of the character that does
    // not fit whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Once a single value differs, the texts and both resolutions are all recorded, the unchanged ones
// too. A resolution of 2953 dots per metre appears as "VtWsChangeInfo(INF_DPIX,75)".
std::vector<std::string> changeStatements(const Values& before, const Values& after, long imageClass, bool gallery)
{
    if (before == after)
        return {};
    const char* prefix = gallery ? "VtGal" : "VtWs";
    std::vector<std::string> out;
    if (imageClass == kFloat)
        out.push_back(std::string(prefix) + "ChangeDescription(INF_RANGE,\"" + number(after.rangeMin) + ", "
            + number(after.rangeMax) + "\")");
    out.push_back(describe(prefix, "INF_ARTIST", after.artist));
    out.push_back(describe(prefix, "INF_DESCRIPTION", after.comment));
    out.push_back(describe(prefix, "INF_TITLE", after.title));
    out.push_back(describe(prefix, "INF_DATE", after.date));
    // VtWsChangeInfo takes dots per inch whatever unit the dialog showed.
    out.push_back(
        std::string(prefix) + "ChangeInfo(INF_DPIX," + std::to_string(shownResolution(after.resX, kInchFactor)) + ")");
    out.push_back(
        std::string(prefix) + "ChangeInfo(INF_DPIY," + std::to_string(shownResolution(after.resY, kInchFactor)) + ")");
    return out;
}

} // namespace info
