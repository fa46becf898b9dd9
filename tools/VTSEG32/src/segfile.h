// Range files (*.rge): the class table of a record written as text and
// read back, replacing the table or merged into it.
#ifndef VTSEG32_SEGFILE_H
#define VTSEG32_SEGFILE_H

#include "seg.h"

namespace seg {

// Reads a range file into the record, replacing its classes or, with
// `merge`, adding the file's classes to them; 0 on success, -1 when the
// file cannot be opened, is not for the record's image class or is not a
// valid range file, -999 without memory.  A refused file changes nothing.
int LoadRangeFile(CSegProp& prop, const char* path, int merge);
// Writes the record as a range file; 0 when written, a negative code when
// the file cannot be written.
int SaveRangeFile(CSegProp& prop, const char* path);
// The open dialog (template mode and the sheet): asks for a file, loads
// it (merging with `merge`), redraws the preview and records the statement.
void LoadRangesDialog(HWND owner, CSegProp& prop, int merge);
// The save dialog: asks for a file name, saves and records the statement.
void SaveRangesDialog(CSegProp& prop);

} // namespace seg

#endif // VTSEG32_SEGFILE_H
