// What the tool window and its dialogs share: control ids, texts, the
// active spectrum as the window sees it, and the option dialogs the
// window opens.
#ifndef VTFFT32_WINDOWINT_H
#define VTFFT32_WINDOWINT_H

#include "fft.h"

#include <string>

namespace fft::win {

// Texts of the window and its dialogs.
constexpr UINT kStrLoadTitle = 2;
constexpr UINT kStrSaveTitle = 3;
constexpr UINT kStrFilterPeriod = 4;
constexpr UINT kStrCursorPeriod = 5;
constexpr UINT kStrNewImage = 6;
constexpr UINT kStrHide = 12;
constexpr UINT kStrShow = 13;
constexpr UINT kStrXLabel = 21;
constexpr UINT kStrYLabel = 22;
constexpr UINT kStrMagnitudeLabel = 23;
constexpr UINT kStrAngleLabel = 24;

// Placements, section "FFT".
constexpr const char* kPlacementSection = "FFT";

// The active image window's spectrum: its record and image, or null.
SpectrumRecord* ActiveRecord(HWND app, CORIMG* image = nullptr);
// The spectrum's width and height: the partner's (image size or the
// library's size of Fourier data), else the shown image's own.
bool SizeOf(const SpectrumRecord& record, CORIMG shown, int* width, int* height);

// The modal dialogs, owned by the tool window with the main window
// disabled meanwhile; IDOK or IDCANCEL.
INT_PTR ForwardOptionsDialog(HWND owner);
INT_PTR InverseOptionsDialog(HWND owner);
INT_PTR AoiDialog(HWND owner);

// The period of a position offset along one axis as dialog 101 labels it.
std::string AxisPeriod(int width, int height, double offset, bool yAxis);

} // namespace fft::win

#endif // VTFFT32_WINDOWINT_H
