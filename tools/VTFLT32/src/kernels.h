// What the Kernels page, the kernel editor and the kernel checks share: the
// folder the page lists and the editor reads and writes, and message boxes
// with a caption of their own.
#ifndef VTFLT32_KERNELS_H
#define VTFLT32_KERNELS_H

#include "flt.h"

#include <string>

namespace flt {

// String ids of the kernel messages.
constexpr UINT kStrKernelNotFound = 10401;
constexpr UINT kStrDeleteKernel = 10425;
constexpr UINT kStrConfirmDelete = 10426;
constexpr UINT kStrMorphValues = 10427;
constexpr UINT kStrInvalidKernel = 10428;
constexpr UINT kStrKernelExists = 10429;
constexpr UINT kStrReplaceKernel = 10430;
constexpr UINT kStrOutOfRangeCaption = 10437;
constexpr UINT kStrOutOfRange = 10438;
constexpr UINT kStrTooLarge = 10443;
constexpr UINT kStrTooLargeCaption = 10444;
constexpr UINT kStrSaveFailed = 10480;
constexpr UINT kStrDeleteFailed = 10481;
constexpr UINT kStrKernelBadSize = 10482;
constexpr UINT kStrKernelTooFew = 10483;
constexpr UINT kStrKernelTooMany = 10484;
constexpr UINT kStrKernelNoMemory = 10485;

// Why a kernel file was refused (a problem of OpxFltLoadKernelEx), in words
// that name the file.
std::string KernelLoadProblemText(LONG problem, const std::string& file);

// The caption that goes with a message of CheckKernelValues.
UINT KernelCheckCaption(int textId);

// The folder of the kernels the Kernels page lists, with a trailing
// separator: the kernel path text when it names a folder (the page sets it
// to the kernel folder of the chosen filter), else the kernel folder of the
// kind (user convolution or user morphology).
std::string KernelDirectory(const FilterToolState& state, bool morph);

// The part of a path behind its last separator ('\\' or '/').
std::string FilePart(const std::string& path);

} // namespace flt

#endif // VTFLT32_KERNELS_H
