// The PerkinElmer TIM set description: the parsed ".tim" text and the
// frame positions of a set, kept apart from the loader so that tests and
// the fuzz target reach the parser.
#pragma once

#include "vtsys/windows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtfmt::tim {

struct TimSet {
    LONG lineCount = 0; // N: entry lines after the width and height lines
    LONG width = 0;
    LONG height = 0;
    LONG bits = 0;
    LONG frameTotal = 0;
    LONG groups = 0; // G
    LONG zCount = 0;
    LONG points = 0;         // P
    bool zCountForm = false; // line 1 gave N and a z count only
    bool calibrated = false;
    std::string unit;
    double pixelX = 0.0;
    double pixelY = 0.0;
    std::vector<double> times;      // of the data lines
    std::vector<std::string> names; // of the groups
    LONG planes() const { return zCount > 1 ? zCount : 1; }
};

// Where a frame of the file lies: z fastest, then point, then group.
struct Position {
    LONG z = 0;
    LONG point = 0;
    LONG group = 0;
};
Position positionOf(const TimSet& set, LONG fileFrame);

// Parses the text: 0, or kStatusDamaged (-7) with the field at fault in
// `field`.
LONG parseTimText(const std::string& text, TimSet& out, std::string& field);

// The frame file of a position: base + ".<hex>" without a z stack, else
// base + "_<zzz>.<hex>", the number being group + G + 1.
std::string frameFilePath(const std::string& timPath, const TimSet& set, const Position& at);

// The date at the end of the name without folder and extension
// (YYYYMMDDhhmmss); false when the name holds none.
struct NameDate {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool dateOfName(const char* path, NameDate& out);

} // namespace vtfmt::tim
