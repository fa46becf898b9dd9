// Placeholder: the Save As dialog.
#include "filedialogs.h"

namespace stdfile {

int selectSaveFileDialog(HWND, SaveRequest&)
{
    return -1;
}
const LONG* lastSaveRect()
{
    static const LONG none[4] = {0, 0, 0, 0};
    return none;
}

} // namespace stdfile
