// Range files on a record; see segfile_apply.h.
#include "segfile_apply.h"

#include "segmodel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace seg {

namespace {

// The bounds test comes before the table is read, so a class number outside the table gives "?"
// instead of an access past its end.
const char* className(int type)
{
    return type >= 0 && type < segtext::kImageClassCount ? segtext::kImageClassNames[type] : "?";
}

// A class whose table entry is an empty string is shown as "type" and its number, so a refusal
// still tells the classes apart.
std::string quoted(int type)
{
    const char* name = className(type);
    return *name ? std::string("\"") + name + "\"" : "type " + std::to_string(type);
}

float toFloat(double v)
{
    // Only a NaN differs from itself. It is caught here because std::clamp would pass it through,
    // and the later clamp to the image's range would too.
    if (v != v)
        return 0;
    // The clamp comes before the cast: converting a double beyond the float range is undefined, so
    // 1e300 becomes FLT_MAX first.
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The slot of a class the file adds, as a new class starts: the whole
// range, not inverted, not defined; its name and colour stay until the
// file gives them.
void clearSlot(CSegProp& prop, int slot)
{
    CSegClass& c = prop.classes[slot];
    for (int ch = 0; ch < 3; ++ch) {
        c.low[ch] = static_cast<float>(LevelToValue(prop, 0));
        // The max keeps a record without levels from turning -1 into a huge unsigned level.
        c.high[ch] = static_cast<float>(LevelToValue(prop, static_cast<unsigned>(std::max(prop.levels - 1, 0))));
    }
    c.invert = 0;
    c.defined = 0;
}

// Lays the fields the file gives over a slot that clearSlot has prepared; what the file leaves out
// keeps the slot's value. With `named` false the name stays too.
void applyClass(CSegProp& prop, int slot, const segtext::ClassText& text, bool named)
{
    CSegClass& c = prop.classes[slot];
    if (named) {
        // The zero fill and the copy of at most size - 1 bytes keep the name terminated, however
        // long the file's name is.
        std::memset(c.name, 0, sizeof c.name);
        std::memcpy(c.name, text.name.data(), std::min(text.name.size(), sizeof c.name - 1));
    }
    if (text.hasColour) {
        c.red = static_cast<uint8_t>(text.colour[0]);
        c.green = static_cast<uint8_t>(text.colour[1]);
        c.blue = static_cast<uint8_t>(text.colour[2]);
    }
    if (text.hasInvert)
        c.invert = text.invert;
    // Only the channels the file gives are written, the others keep the whole range. A single
    // channel is enough to make the class defined; a class with cube lines alone stays undefined.
    for (int ch = 0; ch < text.channels; ++ch) {
        c.low[ch] = toFloat(text.low[ch]);
        c.high[ch] = toFloat(text.high[ch]);
        c.defined = 1;
    }
}

// The cell of a colour of the file at the image's channel depth, -1 when
// a value lies outside it.
int cellOf(const segtext::Colour3& c, int divisions, int maximum)
{
    // Written as a negated test so that a NaN fails it as well; the casts below then see only
    // values that fit.
    for (double v : c)
        if (!(v >= 0 && v <= maximum))
            return -1;
    return segtext::CubeCellOf(
        static_cast<long long>(c[0]), static_cast<long long>(c[1]), static_cast<long long>(c[2]), divisions, maximum);
}

// Only sets bits, so a cell can belong to several classes: with bit 2 a word of 1 becomes 5.
// Colours outside the channel range are skipped one by one, and without a cube or with a bit
// outside the table nothing happens.
void setCells(CSegProp& prop, const std::vector<segtext::Colour3>& colours, int bit, int divisions)
{
    if (!prop.cube || bit < 0 || bit >= SEG_MAX_CLASSES)
        return;
    const int maximum = segtext::ChannelMaximum(prop.imageType);
    for (const auto& colour : colours) {
        const int cell = cellOf(colour, divisions, maximum);
        if (cell >= 0)
            prop.cube[cell] = static_cast<uint16_t>(prop.cube[cell] | (1u << bit));
    }
}

} // namespace

// Only reads the record, so a refusal leaves nothing to undo. The first failing check gives the
// reason.
int CheckRangeText(const CSegProp& prop, const segtext::RangeText& file, std::string* why)
{
    auto refuse = [&](const std::string& text) {
        if (why)
            *why = text;
        return -1;
    };
    if (file.imageClass < 0)
        return refuse("the file names no image class: it is no range file");
    if (file.imageClass != prop.imageType)
        return refuse("the ranges are for an image of class " + quoted(file.imageClass) + ", the image is of class "
            + quoted(prop.imageType));
    if (file.v1 && !segtext::IsColourType(prop.imageType))
        return refuse("an old (V.1) range file holds colours, and the image is not a colour image");
    // ApplyRangeText computes V.1 cells with this count without testing it again, so it must be
    // refused here. A newer file with a bad count passes and is applied without cells.
    if (file.v1 && !segtext::SensitivityOfDivisions(file.divisions))
        return refuse("the old (V.1) range file has no valid colour cube division count ("
            + std::to_string(file.divisions) + ")");
    return 0;
}

int ApplyRangeText(CSegProp& prop, const segtext::RangeText& file, bool merge, const RangeApply& with)
{
    const bool colour = segtext::IsColourType(prop.imageType);
    const int divisions = file.divisions;
    const bool validDivisions = segtext::SensitivityOfDivisions(divisions) != 0;
    // On a grey image a merge acts as a replacement.
    merge = merge && colour;

    // Everything that can fail comes first: the record is not touched
    // until the new cube is in hand.
    bool keepCube = false;
    uint16_t* newCube = nullptr;
    if (colour && validDivisions) {
        // The present cube is kept only when its cells mean the same as the file's: the record's
        // sensitivity and the library must both stand at the file's count. Otherwise even a merge
        // starts with an empty cube, and the kept classes keep their bounds but not their cells.
        keepCube = merge && CubeDivisions(prop.sensitivity) == divisions && prop.cube && with.divisionCount
            && *with.divisionCount == divisions;
        if (!keepCube) {
            newCube = with.allocateCube ? with.allocateCube(divisions) : nullptr;
            if (!newCube)
                return -999;
        }
    }

    // A merge leaves the record's colour model alone, since the bounds of the kept classes are
    // numbers of that model.
    if (colour && file.histogramOutput && !merge) {
        const int model = file.histogramOutputHsi ? SEG_MODEL_HSI : SEG_MODEL_RGB;
        if (model != prop.colorModel) {
            if (with.switchModel)
                with.switchModel(prop, model);
            else
                prop.colorModel = model;
        }
    }

    // A grey file carries no cube: the cube of colour images and the
    // library's division count are left alone.
    if (colour) {
        if (!keepCube) {
            if (with.freeCube)
                with.freeCube(prop);
            prop.cube = nullptr;
        }
        // Without a valid count the record stays without a cube and the library's count becomes
        // -1; setCells then stops at its null test. A kept cube comes here with newCube null and
        // is left in place.
        if (validDivisions) {
            prop.sensitivity = segtext::SensitivityOfDivisions(divisions);
            if (newCube)
                prop.cube = newCube;
        }
        if (with.divisionCount)
            *with.divisionCount = validDivisions ? divisions : -1;
    }

    if (!merge) {
        ResetClasses(prop);
        prop.classCount = 0;
        prop.currentClass = 0;
    }
    // New classes start after the kept ones: with 3 kept and 2 in the file, base is 3, slots 3 and
    // 4 are filled and the count ends at 5. A replacement starts at 0.
    const int base = std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
    prop.classCount = base;
    for (int slot = base; slot < SEG_MAX_CLASSES; ++slot)
        clearSlot(prop, slot);

    if (file.v1) {
        // All colours of a V.1 file go into one new class; when the table is full they are
        // dropped.
        if (base < SEG_MAX_CLASSES) {
            std::vector<segtext::Colour3> colours;
            const int maximum = segtext::ChannelMaximum(prop.imageType);
            for (segtext::Colour3 c : file.v1Colours) {
                // Tested on the file's own numbers, before the conversion, which would otherwise
                // turn a value out of range into some valid colour.
                if (cellOf(c, divisions, maximum) < 0)
                    continue;
                if (file.hsi && with.convert) {
                    int values[3] = {static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2])};
                    with.convert(prop.imageType, false, values);
                    c = {
                        static_cast<double>(values[0]), static_cast<double>(values[1]), static_cast<double>(values[2])};
                }
                colours.push_back(c);
            }
            setCells(prop, colours, base, divisions);
            prop.classCount = base + 1;
        }
    } else {
        // Lines before the first name belong to the slot after the kept
        // classes; their cube lines to the last kept class.
        if (base < SEG_MAX_CLASSES)
            applyClass(prop, base, file.leading, false);
        // With no kept class the bit is -1 and setCells ignores these lines.
        if (colour)
            setCells(prop, file.leading.cube, base - 1, divisions);
        for (const segtext::ClassText& c : file.classes) {
            // Classes beyond the table's size are dropped without an error.
            if (prop.classCount >= SEG_MAX_CLASSES)
                break;
            const int slot = prop.classCount++;
            applyClass(prop, slot, c, true);
            if (colour)
                setCells(prop, c.cube, slot, divisions);
        }
    }
    // The table never ends empty: a file with bounds but no name leaves them in slot 0, which is
    // counted here.
    if (prop.classCount == 0)
        prop.classCount = 1;
    if (prop.currentClass < 0 || prop.currentClass >= prop.classCount)
        prop.currentClass = 0;
    // Every bound into the image's range first (a missing number reads as
    // -1, a hand-made file may hold anything), then each pair in order.
    const float first = static_cast<float>(LevelToValue(prop, 0));
    const float last = static_cast<float>(LevelToValue(prop, static_cast<unsigned>(std::max(prop.levels - 1, 0))));
    // Starts at base, so the kept classes of a merge are not clamped.
    for (int k = base; k < prop.classCount; ++k) {
        CSegClass& c = prop.classes[k];
        for (int ch = 0; ch < 3; ++ch) {
            c.low[ch] = std::clamp(c.low[ch], first, last);
            c.high[ch] = std::clamp(c.high[ch], first, last);
        }
    }
    NormalizeRanges(prop, 0);
    return 0;
}

std::string FormatRangeRecord(const CSegProp& prop, int divisionCount, const ModelConverter& convert)
{
    segtext::RangeOut out;
    out.imageType = prop.imageType;
    const bool colour = segtext::IsColourType(prop.imageType);
    out.divisions = divisionCount;
    out.hsi = prop.colorModel == SEG_MODEL_HSI;
    // The cells are walked only when this holds, so an unset count of -1 never reaches the
    // divisions below.
    out.hasCube = colour && prop.cube && segtext::SensitivityOfDivisions(divisionCount);
    const int maximum = segtext::ChannelMaximum(prop.imageType);
    const int d = divisionCount;
    const int count = std::clamp(prop.classCount, 0, SEG_MAX_CLASSES);
    for (int k = 0; k < count; ++k) {
        const CSegClass& c = prop.classes[k];
        segtext::ClassOut o;
        // strnlen stops at the array's end, so a name that fills it without a terminator is still
        // read within bounds.
        o.name.assign(c.name, strnlen(c.name, sizeof c.name));
        o.colour = {c.red, c.green, c.blue};
        o.invert = c.invert;
        std::copy(std::begin(c.low), std::end(c.low), o.low.begin());
        std::copy(std::begin(c.high), std::end(c.high), o.high.begin());
        if (out.hasCube) {
            const int cells = d * d * d;
            // The whole cube is walked once for each class, picking the cells with its bit.
            for (int cell = 0; cell < cells; ++cell) {
                if (!(prop.cube[cell] & (1u << k)))
                    continue;
                std::array<int, 6> line {};
                // The index is taken apart with the first channel as the highest digit: at 32
                // divisions cell 2115 is 2 x 1024 + 2 x 32 + 3, giving the steps 2, 2 and 3. Each
                // step is written as the centre of its cell.
                line[0] = segtext::CubeCentre(cell / (d * d), d, maximum);
                line[1] = segtext::CubeCentre(cell / d % d, d, maximum);
                line[2] = segtext::CubeCentre(cell % d, d, maximum);
                int hsi[3] = {line[0], line[1], line[2]};
                // The line's last three numbers are the same colour in HSI; without a converter
                // they repeat the first three.
                if (convert)
                    convert(prop.imageType, true, hsi);
                std::copy(std::begin(hsi), std::end(hsi), line.begin() + 3);
                o.cube.push_back(line);
            }
        }
        out.classes.push_back(std::move(o));
    }
    return segtext::FormatRangeText(out);
}

} // namespace seg
