// Calibration handles as the macro commands and the image core carry them:
// the 32-bit id of a calibration of the calibration value library, 0 for
// none.
#ifndef VTCAL32_CALHANDLE_H
#define VTCAL32_CALHANDLE_H

#include "opxcal.h"

#include <cstdint>

namespace vtcal {

// A spatial calibration handle: the library's id (0 = none).
using CalHandle = LONG;

inline OPXCAL toOpx(CalHandle handle)
{
    return vtHandleFromId<OPXCAL>(static_cast<uint32_t>(handle));
}

inline CalHandle fromOpx(OPXCAL calibration)
{
    return static_cast<CalHandle>(vtHandleId(calibration));
}

} // namespace vtcal

#endif // VTCAL32_CALHANDLE_H
