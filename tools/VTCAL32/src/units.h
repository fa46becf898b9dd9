// The unit names the tool recognises, each with the size of one unit in
// millimetres.
#ifndef VTCAL32_UNITS_H
#define VTCAL32_UNITS_H

namespace vtcal {

// The size in millimetres of one `unit` (names compared without regard to
// the case of ASCII letters; the micro sign as UTF-8 or as the single
// Latin-1 byte); a negative value when the name is not known.
double UnitMillimetres(const char* unit);

// The unit names the dialogs offer, in their order (the micro sign as
// UTF-8): UnitName(0) to UnitName(UnitNameCount() - 1).
int UnitNameCount();
const char* UnitName(int index);

} // namespace vtcal

#endif // VTCAL32_UNITS_H
