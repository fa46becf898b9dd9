// The one limit of every format module of CORFFL32 on what a buffer may
// take, header-only so that the modules outside the small-format frame
// share it too.
#ifndef PXFLIMIT_H
#define PXFLIMIT_H

#include "corimg.h"

#include <algorithm>
#include <cstdint>

namespace pxf {

// The largest number of bytes one buffer of a module may take: the image
// memory limit of the core, and never more than 2 GiB.
inline uint64_t byteLimit()
{
    return std::min<uint64_t>(uint64_t(1) << 31, CorImgGetMemoryLimit());
}

} // namespace pxf

#endif
