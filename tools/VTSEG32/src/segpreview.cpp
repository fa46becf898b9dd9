// The preview of the classes over the image window.
#include "segpreview.h"

namespace seg {

void UpdatePreview(CSegProp& /*prop*/)
{
}

void UpdateCubePreview(CSegProp& /*prop*/)
{
}

void RefreshPreview(CSegProp& prop)
{
    if (!CurrentPage())
        return;
    if (prop.tabPage == SEG_PAGE_CUBE)
        UpdateCubePreview(prop);
    else
        UpdatePreview(prop);
}

void RecordPreview(CSegProp& /*prop*/)
{
}

} // namespace seg
