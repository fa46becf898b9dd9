// The tool's files as the input/output page reaches them: the measurement
// file (the features and the measurement table of the current image) and
// the outline file of the object counting tool.
//
// Each answers 1 on success; 0 on failure with `fileError` set to the
// code of the tool's file messages (2 cannot open, 3 another format,
// 4 another version, 5 cannot read, 6 cannot write); -1 when this build
// reads or writes no such file (said on the error output).
#ifndef VTMSUR32_IOFILES_H
#define VTMSUR32_IOFILES_H

#include "meas.h"

#include <string>

namespace vtmsur {

inline constexpr int kFilesNotBuilt = -1;

int SaveMeasurementFile(MeasurementTask& task, const std::string& path, int& fileError);
// Reads the file and starts making its features again; the load-as-
// template flag says whether the user draws them.
int LoadMeasurementFile(MeasurementTask& task, const std::string& path, bool asTemplate, int& fileError);
// Whether the file is a measurement file this tool reads.
bool IsMeasurementFile(const std::string& path, int& fileError);
// Writes the features that have an outline form; 1 also when none has
// (nothing is written then).
int SaveOutlineFile(MeasurementTask& task, const std::string& path, int& fileError);
// 0 also when the file is not an outline file (fileError left as it was);
// 1 when it was read, with fileError 1 when it held no objects.
int LoadOutlineFile(MeasurementTask& task, const std::string& path, int& fileError);

} // namespace vtmsur

#endif // VTMSUR32_IOFILES_H
