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

} // namespace vtmsur

#endif // VTMSUR32_DISTANCES_H
