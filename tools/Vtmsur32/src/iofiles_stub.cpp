// The tool's files while this build has no reader or writer for them:
// every call says so on the error output and answers kFilesNotBuilt.
#include "iofiles.h"

#include <cstdio>

namespace vtmsur {

namespace {

int notBuilt(const char* what, const std::string& path)
{
    std::fprintf(stderr, "Vistrel Prime: measurement tool: %s %s: this build does not read or write such files\n", what,
        path.c_str());
    return kFilesNotBuilt;
}

} // namespace

int SaveMeasurementFile(MeasurementTask&, const std::string& path, int&)
{
    return notBuilt("saving the measurement file", path);
}

int LoadMeasurementFile(MeasurementTask&, const std::string& path, bool, int&)
{
    return notBuilt("loading the measurement file", path);
}

bool IsMeasurementFile(const std::string&, int&)
{
    return false;
}

int SaveOutlineFile(MeasurementTask&, const std::string& path, int&)
{
    return notBuilt("saving the outline file", path);
}

int LoadOutlineFile(MeasurementTask&, const std::string& path, int&)
{
    return notBuilt("loading the outline file", path);
}

} // namespace vtmsur
