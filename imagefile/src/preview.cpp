// Placeholder: the preview and crop dialog.
#include "filedialogs.h"

namespace stdfile {

int inspectSelectedFile(HWND, const char*, int)
{
    return 0;
}
const LONG* previewCropRect()
{
    static const LONG none[4] = {0, 0, 0, 0};
    return none;
}
LONG previewFrame()
{
    return 0;
}

} // namespace stdfile
