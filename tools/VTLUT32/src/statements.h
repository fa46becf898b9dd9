// The statements the contrast tool records, in one place for the dialog
// and the commands: "VtLutSetAttr(LUT_CONTRAST, %d)" with the contrast in
// percent, the levels of a curve as "Lut(%d) = %d" lines before the
// VtLutSetControl that uses them.
#ifndef VTLUT32_STATEMENTS_H
#define VTLUT32_STATEMENTS_H

#include "vtsys/windows.h"

#include <string>
#include <vector>

namespace vtlut {

// "VtLutSetAttr(NAME, value)": the attribute's constant name and the value
// as a macro gives it (contrast in percent of the record's 0-90, gamma
// times 100).
std::string SetAttrStatement(int attribute, int value);
// The lines that set a curve from a macro: "Lut(i) = level" for each level,
// then "VtLutSetControl(KIND, Lut(0), count)".
std::vector<std::string> SetControlStatements(int kind, const std::vector<int>& levels);
// Records them for the main window (statements with their result, lines
// plain).
void RecordSetAttr(HWND mainWindow, int attribute, int value);
void RecordSetControl(HWND mainWindow, int kind, const std::vector<int>& levels);

// The contrast of a record (0-90) as the percent a macro gives, and back.
int ContrastPercent(int recordValue);
int ContrastOfPercent(int percent);

} // namespace vtlut

#endif // VTLUT32_STATEMENTS_H
