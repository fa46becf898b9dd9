// The unit names of spatial calibrations and their sizes.
#include "units.h"

#include <strings.h>

namespace vtcal {
namespace {

struct Unit {
    const char* name;
    double millimetres;
};

// In the order the dialogs offer them.
constexpr Unit kUnits[] = {
    {"nm", 1e-06}, {"nanometer", 1e-06}, {"nanometers", 1e-06}, {"nanometre", 1e-06}, {"nanometres", 1e-06},
    {"mm", 1.0}, {"millimeter", 1.0}, {"millimeters", 1.0}, {"millimetre", 1.0}, {"millimetres", 1.0}, {"cm", 10.0},
    {"centimeter", 10.0}, {"centimeters", 10.0}, {"centimetre", 10.0}, {"centimetres", 10.0}, {"dm", 100.0},
    {"decimeter", 100.0}, {"decimeters", 100.0}, {"decimetre", 100.0}, {"decimetres", 100.0}, {"m", 1000.0},
    {"meter", 1000.0}, {"meters", 1000.0}, {"metre", 1000.0}, {"metres", 1000.0}, {"km", 1000000.0},
    {"kilometer", 1000000.0}, {"kilometers", 1000000.0}, {"kilometre", 1000000.0}, {"kilometres", 1000000.0},
    {"\xC2\xB5m", 0.001}, // micro sign (UTF-8) and m
    {"um", 0.001}, {"ums", 0.001}, {"micron", 0.001}, {"microns", 0.001}, {"mil", 0.0254}, {"mils", 0.0254},
    {"minch", 0.0254}, {"minches", 0.0254}, {"inch", 25.4}, {"inches", 25.4}, {"in", 25.4}, {"foot", 304.8},
    {"feet", 304.8}, {"ft", 304.8}, {"yard", 914.4}, {"yards", 914.4}, {"yd", 914.4},
    {"\xB5m", 0.001}, // the micro sign as written by older files (Latin-1)
};

// The names offered: all but the last entry.
constexpr int kOffered = static_cast<int>(sizeof kUnits / sizeof kUnits[0]) - 1;

} // namespace

int UnitNameCount()
{
    return kOffered;
}

const char* UnitName(int index)
{
    return index >= 0 && index < kOffered ? kUnits[index].name : "";
}

double UnitMillimetres(const char* unit)
{
    if (!unit)
        return -1.0;
    for (const Unit& u : kUnits)
        if (strcasecmp(u.name, unit) == 0)
            return u.millimetres;
    return -1.0;
}

} // namespace vtcal
