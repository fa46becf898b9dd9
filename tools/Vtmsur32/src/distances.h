// The distances of an image as the distance tool keeps them, for the
// readers outside the tool's window: the data collector's distance data
// and the "DistanceGrid" report object.  Each call copies what the tool
// holds at that moment; an image without distances (or one the tool has
// not seen) gives an empty list.
//
//     for (const vtmsur::ImageDistance& d : vtmsur::DistancesOfImage(image))
//         std::printf("%s %g %s\n", d.name.c_str(), d.length, d.units.c_str());
#ifndef VTMSUR32_DISTANCES_H
#define VTMSUR32_DISTANCES_H

#include "planegeom.h"

#include <vtsys/wintypes.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vtmsur {

struct ImageDistance {
    std::string name;  // "D1", "D2", ... or the name the user gave
    double length = 0; // in the image's spatial calibration
    std::string units; // the calibration's unit ("ﾋﾟｸｾﾙ" without one)
    Point start;       // the line's ends, image pixels
    Point end;
};

// The distances of the image (core image handle), in the order they were
// drawn.
std::vector<ImageDistance> DistancesOfImage(int32_t image);

// The distances of the active image window, empty without one.
std::vector<ImageDistance> DistancesOfActiveImage();

// The significant digits the tool shows lengths with (3-20).
int DistanceSignificantDigits();

// The distances of the active image as the report objects and the data
// set read them, with the display options their texts follow.
struct DistanceItem {
    std::string name;
    double length = 0;      // in the image's calibrated unit
    std::string lengthText; // the length as the tool writes it
    std::string unit;       // the unit text the tool writes after it
    POINT from {};          // end points, image pixels
    POINT to {};
};

struct DistanceList {
    bool hasSet = false; // the active image has a set of distances
    std::vector<DistanceItem> items;
    bool showUnits = true;
    bool commaDecimal = false;
    int frame = 0; // the image's current frame when the last distance was made
};

// The distances of the active image; false when the distance tool has no
// task (the list is then left empty).
bool ActiveImageDistances(DistanceList& list);

} // namespace vtmsur

#endif // VTMSUR32_DISTANCES_H
