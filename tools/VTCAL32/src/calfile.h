// Calibration files (*.cal) and the reference file VtRef.cal: what the
// shared commands VtCalLoad, VtCalSave, VtCalSaveAll, VtCalSaveEx and the
// spatial VtSCalLoad and VtSCalSave do.  A file name of null asks the user
// in a file dialog (-12 when cancelled).
#ifndef VTCAL32_CALFILE_H
#define VTCAL32_CALFILE_H

#include "calhandle.h"

#include <string>
#include <vector>

namespace vtcal {

class SpatialCalTask;

// VtCalLoad: every calibration of the file; the handle of the last
// spatial calibration read (positive), -7 when the file holds no spatial
// section, -12 when the dialog is cancelled.
LONG CalLoad(SpatialCalTask& task, const char* file);
// VtCalSave (`all` false: the active image's calibrations) and
// VtCalSaveAll (`all` true: every calibration): 0; -6 when there is
// nothing to write; -12 cancelled.
LONG CalSave(SpatialCalTask& task, const char* file, bool all);
// VtCalSaveEx: the calibrations of the image of document `document`;
// 0; -6 no such image or the write failed; -10 no spatial calibration.
LONG CalSaveEx(SpatialCalTask& task, const char* file, int document, int flags);
// VtSCalLoad: the spatial sections of a file, as references when
// `asReference`; the handle of the last calibration read, or -7.
LONG SpatialLoad(SpatialCalTask& task, const char* file, bool asReference);
// VtSCalSave: `calibrations` into `file`; 0, -6 when the write failed.
LONG SpatialSave(SpatialCalTask& task, const std::vector<CalHandle>& calibrations, const char* file);
// The reference file: read once at start-up (every calibration read a
// reference), written whenever the reference set or system calibration
// changes.
void LoadReferenceFile(SpatialCalTask& task);
void SaveReferenceFile(SpatialCalTask& task);

// Shared with the intensity sections (icalfile.h):
// the path of the reference file beside the program's settings file
// (empty when it has none).
std::string ReferenceFilePath(HWND mainWindow);
// The reference file written whole: the spatial and the intensity
// references of the tasks there are; with none, a file that held some is
// taken away.
void WriteReferenceFile(HWND mainWindow);
// The reference file read at start-up held calibrations.
void NoteReferenceFileHeld();
// What a file held that could not be used, said once on the output window
// (and on stderr): the first few in full and how many more there were.
void SayFileProblems(const std::string& path, const std::vector<std::string>& problems);

} // namespace vtcal

#endif // VTCAL32_CALFILE_H
