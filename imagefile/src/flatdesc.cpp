// Placeholder: the flat descriptor dialog.
#include "filedialogs.h"

namespace stdfile {

int flatDescriptorDialog(HWND, int, bool)
{
    return 0;
}

} // namespace stdfile
