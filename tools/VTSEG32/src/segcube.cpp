// The colour cube: selection and classification.
#include "segcube.h"

namespace seg {

int SelectCubeFromAoi(CSegProp& /*prop*/)
{
    return kNotServed;
}

int PickCubeColor(CSegProp& /*prop*/, int /*x*/, int /*y*/)
{
    return 0;
}

int ClearCubeClass(uint16_t* /*cube*/, int /*n*/, int /*fill*/)
{
    return 0;
}

void ApplyCube(CSegProp& /*prop*/, CORIMG /*mask*/, bool /*currentFrameOnly*/)
{
}

int ClassifyCube(CSegProp& /*prop*/, CORAREA /*source*/, CORAREA /*output*/, const RECT& /*rect*/, int /*divisor*/)
{
    return kNotServed;
}

} // namespace seg
