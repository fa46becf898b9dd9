// The data export of the Count/Size tool as its tests and benchmarks reach
// it in the program's process: the library exports nothing else of its
// inner parts, so a table of entries (BlobDataExportEntries) hands out the
// functions of dataexport.cpp.
//
//     auto table = reinterpret_cast<const blob::DataExportEntries* (*)()>(
//         GetProcAddress(module, "BlobDataExportEntries"))();
//     table->writeDataFile(-1, "/tmp/a.csv", record, S_HEADER | S_Y_AXIS);
//
// The file-dialog hook dlgFileOptions is exported by name as well.
#ifndef VTBLOB32_DATAEXPORT_H
#define VTBLOB32_DATAEXPORT_H

#include "blob.h"

#include <string>

namespace blob {

struct DataExportEntries {
    LONG& (*dataOutputFlags)();
    void (*recordSaveData)(const char* file, LONG flags);
    LONG (*gridOptionsFromOutputFlags)(LONG flags);
    int (*writeDataFile)(int separatorMode, const char* file, const CountState* record, LONG flags);
    int (*saveData)(CountState* record, const char* file, LONG flags, int separatorMode);
    int (*copyData)(CountState* record, LONG flags);
    int (*saveTable)(HWND dialog, const char* file, LONG flags);
    int (*copyTable)(HWND dialog, int gridId, LONG flags);
    bool (*chooseDataFile)(HWND owner, std::string& name, UINT titleId, UINT flags, int* separatorMode);
    void (*dataCommand)(HWND owner, UINT id);
    // The text a data file of the record holds (what the clipboard copy
    // puts there): 0, or -985 with nothing in range.
    int (*dataText)(int separatorMode, const char* file, const CountState* record, LONG flags, std::string& out);
};

} // namespace blob

VT_EXPORT const blob::DataExportEntries* BlobDataExportEntries(void);
VT_EXPORT UINT_PTR CALLBACK dlgFileOptions(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif // VTBLOB32_DATAEXPORT_H
