// The annotation macro commands.
#include "tool.h"

#include "vtanot32_macro.h"

LONG vtanot32::serveVtAnGetFontName(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtTextShow(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtTextBurn(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtTextSetAttr(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtTextFont(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnCreateObj(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnShow(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnShowAnnot(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnDeleteObj(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnDeleteAll(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnMove(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnSet(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnGet(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnText(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnAddText(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnSetFontName(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnPolyAddPtArray(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnPolyAddPtString(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnBurn(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnActivateObjID(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnActivateObjXY(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnActivateDefaultObj(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnotAttr(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnotLine(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnotBox(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnotEllipse(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}

LONG vtanot32::serveVtAnActivateAll(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
