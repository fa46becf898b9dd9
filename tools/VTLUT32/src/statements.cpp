// The statements of the contrast tool.
#include "statements.h"

#include "tool.h"

#include <cstdio>

namespace vtlut {

namespace {

const char* attributeName(int attribute)
{
    switch (attribute) {
    case kBrightness:
        return "LUT_BRIGHTNESS";
    case kContrast:
        return "LUT_CONTRAST";
    case kGamma:
        return "LUT_GAMMA";
    case kAttrGrid:
        return "GRID";
    case kAttrCurve:
        return "CURVE";
    case kAttrChannel:
        return "CHANNEL";
    default:
        return nullptr;
    }
}

// MulDiv: the product over the divisor rounded half away from zero.
int mulDiv(int value, int numerator, int denominator)
{
    // The 64-bit product cannot overflow. Division truncates toward zero, so half the divisor is
    // added away from zero first: 50 x 100 / 90 is (5000 + 45) / 90 = 56. The divisor must be
    // positive.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

const char* KindName(int kind)
{
    static const char* const names[]
        = {"LUT_BRIGHTNESS", "LUT_CONTRAST", "LUT_GAMMA", "LUT_HISHAD", "LUT_4TONES", "LUT_8TONES", "LUT_FREEFORM"};
    // The kind is the index, so the names must stay in the order of the kind values.
    return kind >= 0 && kind <= 6 ? names[kind] : "LUT_ALL";
}

// A record value 0-90 survives the trip to percent and back, but a percent may not: 5 becomes
// record value 5, which reads back as 6.
int ContrastPercent(int recordValue)
{
    return mulDiv(recordValue, 100, 90);
}

int ContrastOfPercent(int percent)
{
    return mulDiv(percent, 90, 100);
}

// An attribute without a constant name is written as its number. The value goes in unconverted, so
// contrast must already be in percent.
std::string SetAttrStatement(int attribute, int value)
{
    const char* name = attributeName(attribute);
    char text[64];
    if (name)
        std::snprintf(text, sizeof text, "VtLutSetAttr(%s, %d)", name, value);
    else
        std::snprintf(text, sizeof text, "VtLutSetAttr(%d, %d)", attribute, value);
    return text;
}

// Levels {0, 128} give "Lut(0) = 0", "Lut(1) = 128", then the call with count 2. Without levels
// only the call remains, with count 0.
std::vector<std::string> SetControlStatements(int kind, const std::vector<int>& levels)
{
    std::vector<std::string> lines;
    lines.reserve(levels.size() + 1);
    char text[80];
    for (size_t i = 0; i < levels.size(); ++i) {
        std::snprintf(text, sizeof text, "Lut(%zu) = %d", i, levels[i]);
        lines.emplace_back(text);
    }
    std::snprintf(text, sizeof text, "VtLutSetControl(%s, Lut(0), %zu)", KindName(kind), levels.size());
    lines.emplace_back(text);
    return lines;
}

void RecordSetAttr(HWND mainWindow, int attribute, int value)
{
    pfx::Record(mainWindow, SetAttrStatement(attribute, value), MACRO_KIND_RESULT);
}

void RecordSetControl(HWND mainWindow, int kind, const std::vector<int>& levels)
{
    const std::vector<std::string> lines = SetControlStatements(kind, levels);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        pfx::Record(mainWindow, lines[i], MACRO_KIND_PLAIN);
    // The call line is there even for empty `levels`, so back() is valid.
    pfx::Record(mainWindow, lines.back(), MACRO_KIND_RESULT);
}

} // namespace vtlut
