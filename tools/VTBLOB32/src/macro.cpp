// The macro commands of the Count/Size tool (4000-4330).
#include "blob.h"
#include "vtblob32_macro.h"

LONG vtblob32::serveVtBlbCount(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbCreateMask(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbData(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbDelete(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbEnableMeas(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbFilter(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbFromAoi(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbGet(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbHideObject(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbHitTest(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbLoadOutline(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbLoadSetting(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbMeasure(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbMultiRanges(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbRange(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbRemoveHoles(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSaveClasses(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSaveData(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSaveOutline(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSavePopDensities(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSaveSetting(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSetAttr(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSetFilterRange(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSetRange(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSetRangeEx(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShow(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowAutoClass(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowCluster(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowData(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowHistogram(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowObjectWindow(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowPopDens(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowScattergram(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowSingleClass(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowStatistics(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSmoothObjects(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSplitObjects(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbUpdate(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
