// Shapes of the library and the holds on them.  A shape is alive while its
// creator has not freed it or while an image or an open area still holds
// it; the last one to let go releases it.
#ifndef OPXAOI_SHAPE_H
#define OPXAOI_SHAPE_H

#include "mask.h"
#include "opxaoi.h"

#include <memory>
#include <mutex>
#include <vector>

namespace opxaoi {

struct Shape {
    int kind = 0;
    Mask mask;
    std::vector<POINT> outline;
    int holds = 0;           // images and areas holding the shape
    bool ownerFreed = false; // the creator's hold is gone
};

using ShapePtr = std::shared_ptr<const Shape>;

// All calls lock the library's state; the functions below are safe from any
// thread.
AOISHAPE registerShape(std::unique_ptr<Shape> shape);
ShapePtr findShape(AOISHAPE handle); // null for a released or unknown id
bool holdShape(AOISHAPE handle);     // false for an unknown id
void dropHold(AOISHAPE handle);
int releaseOwner(AOISHAPE handle); // OpxAoiFree

// Builds the shape described by (data, count, kind); null when the
// arguments are unusable.
std::unique_ptr<Shape> makeShape(const void* data, LONG count, LONG kind);

} // namespace opxaoi

#endif
