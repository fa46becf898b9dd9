// Placeholder: batch conversion.
#include "filedialogs.h"

namespace stdfile {

int runConvertFileCommand(HWND, const void*, ProgressCallback)
{
    return -7;
}

} // namespace stdfile
