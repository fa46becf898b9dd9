// The distances of the distance tool as its report objects and its data
// set read them: per distance of the active image its name, its length
// (calibrated) with the text and unit the tool shows, and its two end
// points; with them the display options the texts follow.
#ifndef VTMSUR32_DISTANCES_H
#define VTMSUR32_DISTANCES_H

#include <vtsys/wintypes.h>

#include <string>
#include <vector>

namespace vtmsur {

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
