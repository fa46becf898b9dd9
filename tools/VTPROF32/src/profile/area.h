// What setting a path and sampling it share: the area opened on a path and
// the outline of a circle, both relative to the area's origin.
#ifndef VTPROF32_AREA_H
#define VTPROF32_AREA_H

#include "profile.h"

#include "opxaoi_guards.h"

#include <vector>

namespace vtprof {

// A read area on a path rectangle, and the path relative to the area's
// origin running from left to right.  The area may be smaller than the
// rectangle (the image core clips it to the image): the origin is that of
// the area, so that relative coordinates plus the origin are always image
// coordinates; samples outside the area are 0.
struct ProfileArea {
    opxaoi::AreaOwner area;
    RECT relative {};
    POINT origin {};
};

// No area (an empty owner) when the rectangle lies wholly outside the image
// or the image is not valid.
ProfileArea OpenProfileArea(CORIMG image, const RECT& path);

// The outline of the ellipse inscribed in the relative rectangle `r` (the
// image-operation library's ellipse shape): empty when it cannot be made.
std::vector<POINT> CircleOutline(const RECT& r);

// The sampler's colour model (OPXHST32: 0 RGB, 1 HSI, 2 HSV, 3 YIQ) for the
// record's: grey images always 0.
int SamplerModel(const ProfileRecord& record);

} // namespace vtprof

#endif // VTPROF32_AREA_H
