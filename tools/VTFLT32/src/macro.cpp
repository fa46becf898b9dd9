// The filter macro commands (10000-10299), template mode and the fill commands (23140, 23145).
#include "flt.h"

#include "vtflt32_macro.h"

LONG vtflt32::serveVtFltClose(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltConvolveKernel(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltDilate(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltErode(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltExtractBkgnd(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltFlatten(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltHiPass(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltLaplacian(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltLoPass(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltMedian(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltOpen(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltPhase(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltRoberts(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltSharpen(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltSobel(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltThin(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltThinEx(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltPrune(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltWatershed(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltWatershedEx(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltShow(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltVariance(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltUserErode(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltUserDilate(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltLocHistEq(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltDistance(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltReduce(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltGauss(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltRank(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltBranchEnd(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtFltDespeckle(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtWsFill(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtflt32::serveVtWsFillPattern(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
