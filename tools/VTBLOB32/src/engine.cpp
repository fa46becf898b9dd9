// The count engine: counting the ranges of an image into object sets,
// installing them in the image's record, measuring, filtering, and keeping
// the tool windows and the data collector up to date.
#include "blob.h"

namespace blob {

int CountObjects(CORIMG, int)
{
    return -8;
}
CountState* InstallObjectSets(CountState* record, int, int, int, CORIMG, const LONG*)
{
    return record;
}
int MeasureRange(CountState*, int, CORIMG)
{
    return OPXBLB_ERR_NO_OBJECTS;
}
void MeasureAgain()
{
}
void FilterAgain(CountState*)
{
}
CountState* CleanUpAfterEdit(CORIMG, CountState* record)
{
    return record;
}
void RefreshToolWindows()
{
}
void NotifyCountChanged()
{
}
void FreeCountState(CountState*)
{
}
HWND CreateObjectMask()
{
    return nullptr;
}
void ObjectsFromAoi(int)
{
}
LONG HitTestObjects(HWND, int, int, LONG*)
{
    return -1;
}
LONG CountInRange(const CountState*, LONG)
{
    return 0;
}
int EditFilterRangeOnImage(HWND, int, float*)
{
    return 0;
}
double scaleFrom8Bit(CORIMG, double value)
{
    return value;
}

} // namespace blob
