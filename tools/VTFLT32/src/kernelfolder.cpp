// The kernel folders and paths.
#include "flt.h"

namespace flt {

std::string KernelFolder(const FilterToolState&, int)
{
    return {};
}

std::string NativePath(const std::string& path)
{
    return path;
}

} // namespace flt
