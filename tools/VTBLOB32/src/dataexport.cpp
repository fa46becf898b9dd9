// Data files, the clipboard copy of the data, saving and copying the tool's
// tables, and the file dialog of the tool's files.
#include "blob.h"
#include "macroargs.h"

namespace blob {

LONG& dataOutputFlags()
{
    static LONG flags = 0x8900;
    return flags;
}
void RecordSaveData(const char*, LONG)
{
}
LONG GridOptionsFromOutputFlags(LONG)
{
    return 0;
}
int WriteDataFile(int, const char*, const CountState*, LONG)
{
    return -985;
}
int SaveData(CountState*, const char*, LONG, int)
{
    return -985;
}
int CopyData(CountState*, LONG)
{
    return -985;
}
int SaveTable(HWND, const char*, LONG)
{
    return -992;
}
int CopyTable(HWND, int, LONG)
{
    return -992;
}
bool ChooseDataFile(HWND, std::string&, UINT, UINT, int*)
{
    return false;
}
void DataCommand(HWND, UINT)
{
}

} // namespace blob

LONG vtblob32::serveVtBlbSaveData(const MacroCall&)
{
    return MACRO_UNKNOWN_COMMAND;
}
