// Measurement files on the tool's side: the current document saved into a
// *.msr file, and a file loaded into the re-creation's templates and
// stored entries, which then places the features at their stored
// coordinates or has the user draw them again.  The input and output
// page's buttons and the VtMeasSave and VtMeasLoad commands call these.
//
//     if (!SaveMeasurementFile(task, path))
//         ReportFileError(task, kTextSaveFeatures);   // the box, or a beep and stderr in a macro
//
// A save replaces the file only when the whole of it was written (through
// vtbase::SafeFile): the previous file stays byte for byte otherwise.  A
// load reads and checks the whole file before anything changes: a file
// that fails leaves the features, the templates and the table as they
// were.  Every failure sets the state's last file error (2-6,
// msrfile::FileError) unless one is already set, and says its reason on
// the error output.
#ifndef VTMSUR32_MSRFILECMDS_H
#define VTMSUR32_MSRFILECMDS_H

#include "meas.h"

#include <string>

namespace vtmsur {

// The load modes of VtMeasLoad: 2 places the features at their stored
// coordinates, every other mode has the user draw them again.
inline constexpr int MLOAD_INTERACTIVE = 1;
inline constexpr int MLOAD_RELOAD = 2;

// Captions of the file-error messages (the tool's string table).
inline constexpr int kTextOutlineLoad = 10042;  // "アウトラインをロード"
inline constexpr int kTextLoadFeatures = 10043; // "図形をロード"
inline constexpr int kTextSaveFeatures = 10044; // "図形を保存"

// Writes the active image's document (an empty one when it has none) with
// the active image's size and its measurement-table rows.  1, or 0 with
// the last file error 2 (the file cannot be made) or 6 (not written).
// Records VtMeasSave("path") unless a macro command runs.
int SaveMeasurementFile(MeasurementTask& task, const std::string& path);

// Reads a file into the templates and stored entries and starts their
// re-creation, interactive unless `mode` is MLOAD_RELOAD.  1, or 0 with
// the last file error 2, 3 (not a measurement file), 4 (its version) or 5
// (short or damaged).  Unless a macro command runs, records
// VtMeasAttr(MEAS_SHOWLAYOUT, n) first and VtMeasLoad("path", mode) after
// a success.
int LoadMeasurementFile(MeasurementTask& task, const std::string& path, int mode);

// Whether the file opens and starts as a measurement file of version 4.0
// to 4.5 (a read failure sets the last file error 5).
bool IsMeasurementFile(MeasurementTask& task, const std::string& path);

int LastFileError(MeasurementTask& task);
void ClearFileError(MeasurementTask& task);

// The message of the last file error in a box with the caption string and
// the warning icon; while a macro command runs a beep, and the words on
// the error output.  Codes 0 and 1 show nothing.
void ReportFileError(MeasurementTask& task, int captionId);

// The message text of a file error, empty for 0 and 1.
const char* FileErrorText(int error);

// The open and save dialogs of the load and save buttons: the chosen path,
// empty when cancelled, and the filter chosen (1 measurement files, 2
// outline files, 3 all files).
std::string ChooseFileToLoad(MeasurementTask& task, int& filterIndex);
std::string ChooseFileToSave(MeasurementTask& task, int& filterIndex);

} // namespace vtmsur

#endif // VTMSUR32_MSRFILECMDS_H
