// Range files (*.rge): the class table of a record written as text and
// read back, replacing the table or merged into it.
#ifndef VTSEG32_SEGFILE_H
#define VTSEG32_SEGFILE_H

#include "seg.h"

#include <string>

namespace seg {

// Reads a range file into the record, replacing its classes or, with
// `merge`, adding the file's classes to them; 0 on success, -1 when the
// file cannot be opened, is not for the record's image class or is not a
// valid range file, -999 without memory.  A refused file changes nothing,
// the colour model included; *why (when given) says why it was refused.
int LoadRangeFile(CSegProp& prop, const char* path, int merge, std::string* why = nullptr);
// Writes the record as a range file, through a temporary file renamed over
// the target (a failed write leaves an existing file whole); 0 when
// written, -1 when the file cannot be written, -999 without memory.
int SaveRangeFile(CSegProp& prop, const char* path, std::string* why = nullptr);
// The open dialog (template mode and the sheet): asks for a file, loads
// it (merging with `merge`), redraws the preview and records the statement.
void LoadRangesDialog(HWND owner, CSegProp& prop, int merge);
// The save dialog: asks for a file name, saves and records the statement.
void SaveRangesDialog(CSegProp& prop);

} // namespace seg

#endif // VTSEG32_SEGFILE_H
