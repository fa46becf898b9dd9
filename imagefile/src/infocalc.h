// What the image information dialog computes, apart from its window: the
// resolution in the unit shown (the image keeps dots per metre), sizes in
// that unit, the byte count, the class line, the texts cut to their fields
// and the statements a change records.
//
//     const long shown = info::shownResolution(2953, info::kInchFactor); // 75
//     info::sizeInUnits(640, shown);                                      // "8.53"
//
// The unit factor is dots per metre times 100 per shown unit, rounded: 3937
// for inches, 10000 for centimetres.  Everything here is pure and checked on
// its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace info {

constexpr long kInchFactor = 3937;
constexpr long kCentimetreFactor = 10000;
// The resolutions the dialog accepts, in the unit shown: from 25 up to what
// the recorded VtWsChangeInfo statement carries, whose value is a macro
// Integer (16 bits) of dots per inch, so that every accepted value replays.
constexpr long kMinResolution = 25;
constexpr long kMaxRecordedDpi = 32767;
// Bytes a text field holds, without the terminator.
constexpr size_t kShortTextBytes = 63;
constexpr size_t kCommentBytes = 511;

// Dots per metre in the unit of `factor`, rounded.
long shownResolution(long dotsPerMetre, long factor);
// The unit's value back in dots per metre, rounded.
long dotsPerMetre(long shown, long factor);
// The largest resolution accepted in the unit of `factor`: 32767 dots per
// inch, 12900 dots per centimetre.
long maxResolution(long factor);
bool resolutionAcceptable(long shown, long factor);
// The text of the refusal of a resolution outside the range of the unit.
std::string resolutionRangeMessage(long factor);

// `pixels` at `resolution` per unit as "%ld.%02d" (hundredths, rounded);
// empty for a resolution that is not positive.
std::string sizeInUnits(long pixels, long resolution);
// width x bits / 8 x height, 12 bits counting as 16.
uint64_t imageBytes(long width, long height, int bits);
// Thousands separated by commas: 1234567 -> "1,234,567".
std::string commaNumber(uint64_t value);

struct ClassLine {
    const char* name;
    int bits;
};
ClassLine classLine(long imageClass);
// The default intensity range of an image class.
void defaultRange(long imageClass, double& low, double& high);

// The leading whole number of a field's text (blanks, a sign, digits; 0 when
// none), as the resolution fields read it.
long parseDecimal(const std::string& text);
// At most `maxBytes` bytes of UTF-8 text, never half a character.
std::string cutUtf8(const std::string& text, size_t maxBytes);

// What the dialog edits of an image.
struct Values {
    long resX = 0, resY = 0; // dots per metre
    std::string title, artist, date, comment;
    double rangeMin = 0, rangeMax = 0;
    bool operator==(const Values&) const = default;
};
// The statements that replay a change from `before` to `after` of an image
// of class `imageClass`, in order: for floating point the range, then
// artist, description, title and date, then both resolutions in dots per
// inch.  `gallery` selects the gallery's command prefix.  None when nothing
// changed.
std::vector<std::string> changeStatements(const Values& before, const Values& after, long imageClass, bool gallery);

} // namespace info
