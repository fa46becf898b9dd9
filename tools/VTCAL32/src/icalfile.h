// The intensity sections of calibration files ("INTENSITY", "INTENSITY1",
// ...): VtICalLoad and VtICalSave, the intensity side of the shared file
// commands, and the intensity part of the reference file VtRef.cal.
#ifndef VTCAL32_ICALFILE_H
#define VTCAL32_ICALFILE_H

#include "calhandle.h"

#include <string>
#include <vector>

namespace vtcal {

class IntensityCalTask;
class ProfileText;

// Modes of ICalWrite: which calibrations go into the file.
inline constexpr int kWriteActiveImage = 1;   // the active image's, as "INTENSITY"; the file first deleted
inline constexpr int kWriteReferences = 2;    // the reference set, numbered
inline constexpr int kWriteList = 3;          // the calibration list, numbered
inline constexpr int kWriteReferencesNew = 4; // the reference set, numbered; the file first deleted
inline constexpr int kWriteOne = 5;           // `cal` (0: the active image's), numbered

// Reads the intensity sections of `file`; every calibration read becomes a
// reference when `asReference`.  The handle of the last calibration read
// (or 0), -999 after an allocation failure, -985 when the file holds no
// intensity section.
LONG ICalLoad(IntensityCalTask& task, const char* file, bool asReference);
// Writes the intensity sections of `mode` into `file` (flags: bit 0 no
// names, bit 1 no system marks); whether it succeeded (false when the
// mode's calibration does not exist).
bool ICalWrite(IntensityCalTask& task, const char* file, int mode, CalHandle cal, int flags);
// VtICalSave: the active image's intensity calibration as the one section
// of a new file; 0, -6 when there is no active image or it carries none.
LONG ICalSave(IntensityCalTask& task, const char* file);
// The reference file: read once at start-up (as references), written
// whenever the reference set changes (not while a file is being read).
void ICalLoadReferenceFile(IntensityCalTask& task);
void ICalSaveReferenceFile(IntensityCalTask& task);

// For the shared file commands, which read and write the spatial and the
// intensity sections of one file together:
// the intensity sections of a file's text read into the task (as ICalLoad
// does), what could not be used added to `problems`.  A file without
// intensity sections changes nothing and answers -985.
LONG ICalRead(IntensityCalTask& task, const ProfileText& profile, bool asReference, std::vector<std::string>& problems);
// The text of the intensity sections of `mode`; `exists` false when the
// mode's calibration does not exist.  Empty when there is nothing to
// write.
std::string ICalText(IntensityCalTask& task, int mode, CalHandle cal, int flags, bool& exists);

} // namespace vtcal

#endif // VTCAL32_ICALFILE_H
