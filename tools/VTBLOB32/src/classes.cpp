// Object classes: the option dialogs and the class and range tables.
#include "blob.h"
#include "macroargs.h"

namespace blob {

void RunAutoClassDialog(HWND)
{
}
void RunSingleClassDialog(HWND)
{
}
void ShowClassTable(CountState*, int)
{
}
void RefreshClassTables()
{
}
void UpdateStaleClasses(CountState*)
{
}

} // namespace blob

LONG vtblob32::serveVtBlbShowAutoClass(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbShowSingleClass(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
LONG vtblob32::serveVtBlbSaveClasses(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
