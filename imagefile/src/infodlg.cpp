// Placeholder: the image information dialog.
#include "filedialogs.h"

namespace stdfile {

int getSelectedFileInfo(HWND, const char*, int)
{
    return 0;
}

} // namespace stdfile
