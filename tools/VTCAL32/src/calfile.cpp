// Calibration files: not written yet; every command answers that nothing
// was read or written.
#include "calfile.h"

#include "task.h"

#include "kspfx/host.h"

namespace vtcal {

LONG CalLoad(SpatialCalTask&, const char*)
{
    return pfx::SayRefusal("VtCalLoad", -7, "calibration files cannot be read yet");
}

LONG CalSave(SpatialCalTask&, const char*, bool all)
{
    return pfx::SayRefusal(all ? "VtCalSaveAll" : "VtCalSave", -6, "calibration files cannot be written yet");
}

LONG CalSaveEx(SpatialCalTask&, const char*, int, int)
{
    return pfx::SayRefusal("VtCalSaveEx", -6, "calibration files cannot be written yet");
}

LONG SpatialLoad(SpatialCalTask&, const char*, bool)
{
    return pfx::SayRefusal("VtSCalLoad", -7, "calibration files cannot be read yet");
}

LONG SpatialSave(SpatialCalTask&, const std::vector<CalHandle>&, const char*)
{
    return pfx::SayRefusal("VtSCalSave", -6, "calibration files cannot be written yet");
}

void LoadReferenceFile(SpatialCalTask& task)
{
    task.setReferenceFileLoaded();
}

void SaveReferenceFile(SpatialCalTask&)
{
}

} // namespace vtcal
