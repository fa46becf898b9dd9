// Editing counted objects: exclusion, deletion, holes, smoothing,
// splitting, drawn objects and background flattening.
#include "blob.h"

namespace blob {

int SetObjectExclusion(int)
{
    return 0;
}
void ExcludeObjectsByClicking(HWND)
{
}
int DeleteExcludedObjects(HWND)
{
    return 0;
}
void DeleteAllObjects(HWND)
{
}
int FillObjectHoles()
{
    return OPXBLB_ERR_NO_OBJECTS;
}
int SmoothObjects(int)
{
    return OPXBLB_ERR_NO_OBJECTS;
}
void SplitObjectsAuto()
{
}
void SplitObjectsByLines(const DrawnLine*)
{
}
void SplitObjectsWatershed(int)
{
}
void AddDrawnObjects(const DrawnLine*)
{
}
int AssignClassesByBounds(LONG, int, const float*, int)
{
    return OPXBLB_ERR_NO_OBJECTS;
}
void FlattenBackground(CountState&)
{
}
POINT* GetImageAoiPoints(CORIMG, LONG* count)
{
    *count = 0;
    return nullptr;
}
POINT* GetIrregularAoiPoints(CORIMG, LONG* count)
{
    *count = 0;
    return nullptr;
}
void SetIrregularAoiPoints(CORIMG, const POINT*, LONG)
{
}

} // namespace blob
