// The intensity sections of calibration files.
#include "icalfile.h"

#include "itask.h"

namespace vtcal {

LONG ICalLoad(IntensityCalTask& task, const char* file, bool asReference)
{
    (void)task;
    (void)file;
    (void)asReference;
    return -985;
}

bool ICalWrite(IntensityCalTask& task, const char* file, int mode, CalHandle cal, int flags)
{
    (void)task;
    (void)file;
    (void)mode;
    (void)cal;
    (void)flags;
    return false;
}

LONG ICalSave(IntensityCalTask& task, const char* file)
{
    (void)task;
    (void)file;
    return -6;
}

void ICalLoadReferenceFile(IntensityCalTask& task)
{
    task.setReferencesLoaded();
}

void ICalSaveReferenceFile(IntensityCalTask& task)
{
    (void)task;
}

} // namespace vtcal
