// Masks made from the classes.
#include "segmask.h"

namespace seg {

int CreateSegMask(CSegProp& /*prop*/, int /*mode*/, int /*classArgument*/, int /*colour*/)
{
    return kNotServed;
}

int PaintGreyColour(CSegProp& /*prop*/, CORIMG /*copy*/)
{
    return 0;
}

int CubeMaskPass(CSegProp& /*prop*/, int /*mode*/, int /*colour*/, CORIMG /*copy*/)
{
    return kNotServed;
}

} // namespace seg
