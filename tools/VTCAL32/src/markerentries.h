// The scale marker's operations for the in-process tests, in one table
// (CalMarkerEntries): the tests make and take off the marker as the
// marker dialog does, on the active image of the program.
#ifndef VTCAL32_MARKERENTRIES_H
#define VTCAL32_MARKERENTRIES_H

namespace vtcal {

struct MarkerEntries {
    // The marker of the task's style and length on the active image: 0;
    // -6 without a current calibration or an active image; -7 when the bar
    // does not fit the image; -8 when it cannot be made.
    int (*create)();
    // The bars and the text of the active image's marker taken off.
    void (*remove)();
    // Whether the active image's marker has a bar.
    bool (*hasLines)();
};

} // namespace vtcal

#endif // VTCAL32_MARKERENTRIES_H
