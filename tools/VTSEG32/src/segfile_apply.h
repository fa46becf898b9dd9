// Range files on a record, without the file system or the screen: the
// checks a parsed range file must pass before any of it is applied, the
// change it makes to the record, and the record as range-file text.
#ifndef VTSEG32_SEGFILE_APPLY_H
#define VTSEG32_SEGFILE_APPLY_H

#include "rangetext.h"
#include "vtproto/segprop.h"

#include <cstdint>
#include <functional>
#include <string>

namespace seg {

// Converts one colour of `type`'s depth between the RGB and HSI models (in
// place); null: the numbers stay.
using ModelConverter = std::function<void(int type, bool toHsi, int values[3])>;

// What applying a file does beside the class table.
struct RangeApply {
    // The library's cube division count (-1 before the first cube): read
    // and set by the file.
    int* divisionCount = nullptr;
    // The record switches to a colour model (with its classes reset): the
    // histogram and the HSI copy follow the model.  Null: only colorModel
    // changes.
    std::function<void(CSegProp&, int model)> switchModel;
    // Frees the record's cube (and its history); null: the caller frees
    // nothing (the cube pointer is only cleared).
    std::function<void(CSegProp&)> freeCube;
    // Allocates a zero-filled cube of d^3 cells; null on failure.
    std::function<uint16_t*(int d)> allocateCube;
    // The colours of a V.1 file whose header says HSI, to RGB.
    ModelConverter convert;
};

// 0 when the file may be applied to the record: it is for the record's
// image class, a V.1 file is for a colour image and has a valid division
// count.  -1 otherwise, with the reason in *why.
int CheckRangeText(const CSegProp& prop, const segtext::RangeText& file, std::string* why);

// Applies a checked file to the record (replacing its classes, or with
// `merge` adding to those of a colour image).  0, or -999 when the cube
// cannot be had, in which case nothing has changed.
int ApplyRangeText(CSegProp& prop, const segtext::RangeText& file, bool merge, const RangeApply& with);

// The record as range-file text; the cube's cells are written when the
// record has a cube of `divisionCount` divisions.
std::string FormatRangeRecord(const CSegProp& prop, int divisionCount, const ModelConverter& convert);

} // namespace seg

#endif // VTSEG32_SEGFILE_APPLY_H
