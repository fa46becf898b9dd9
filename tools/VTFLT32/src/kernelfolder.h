// Kernel files found by name: the folders searched and the loader that
// goes through them (kernelfolder.cpp).
#ifndef VTFLT32_KERNELFOLDER_H
#define VTFLT32_KERNELFOLDER_H

#include "flt.h"

#include <string>

namespace flt {

// True for the filter ids whose kernels live in the morphology folder.
bool IsMorphologyKernelFilter(int filterId);
// The kernels shipped beside the program for a filter id ("" when the
// program folder is unknown), with a trailing separator.
std::string ShippedKernelFolder(const FilterToolState& state, int filterId);
// Loads the kernel `name` from the first of `folders` that holds a
// readable kernel of that name (each folder with its trailing separator);
// `path` receives the file used.  Null when none holds one; `problem`
// (when given) then says why: OPXFLT_KERNEL_NOT_OPENED when no folder has
// the file, else the reason the first file found was refused.
OpxFltKernel* LoadKernelFromFolders(
    const std::string& name, const std::string* folders, int count, std::string* path, LONG* problem = nullptr);

} // namespace flt

#endif // VTFLT32_KERNELFOLDER_H
