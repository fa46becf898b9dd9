// Range files (*.rge).
#include "segfile.h"

namespace seg {

int LoadRangeFile(CSegProp& /*prop*/, const char* /*path*/, int /*merge*/)
{
    return kNotServed;
}

int SaveRangeFile(CSegProp& /*prop*/, const char* /*path*/)
{
    return kNotServed;
}

void LoadRangesDialog(HWND /*owner*/, CSegProp& /*prop*/, int /*merge*/)
{
}

void SaveRangesDialog(CSegProp& /*prop*/)
{
}

} // namespace seg
