// The transfer settings of the process, shared by the VtDde command
// (dde.cpp), the transfer itself (transfer.cpp) and the options dialog
// (ddeoptions.cpp).
#ifndef KSGRID_DDESTATE_H
#define KSGRID_DDESTATE_H

#include "ksgrid32.h"

#include <string>

namespace ksgrid {

constexpr LONG kMaxRow = 16384;
constexpr LONG kMaxCol = 230;

struct DdeState {
    std::string iniPath;
    bool started = false;
    std::string sheet; // empty: the active sheet
    std::string targetProgram = "Excel";
    std::string activate = "ACTIVATE", select = "SELECT", workbook = "WORKBOOK", cell = "R%C%";
    std::string paste = "PASTE", system = "system", topics = "topics";
    std::string programPath;
    LONG append = 0; // 0 shift by the increments, 1 below, 2 right
    LONG nextRow = 1, nextCol = 1, lastRow = 1, lastCol = 1;
    LONG rowInc = 0, colInc = 0;
    LONG tableRows = 0, tableCols = 0; // of the last table sent
    bool startProgram = true;
};

DdeState& ddeState();

// The next position from the last one by the append mode, kept inside the
// sheet (rows 1-16384, columns 1-230).
void computeNextPosition(DdeState& s);

// The user's folder that receives transferred tables as CSV sheets
// ($XDG_DATA_HOME/VistrelPrime/Transfer, else ~/.local/share/...), without
// a final separator; created when missing.  Empty when there is none.
std::string transferFolder();

} // namespace ksgrid

#endif
