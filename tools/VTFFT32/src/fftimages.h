// What the transforms, filters and loading share: small questions to the
// image core and the main program about images and windows, frame copies,
// and the progress record the Fourier library reads.
#ifndef VTFFT32_FFTIMAGES_H
#define VTFFT32_FFTIMAGES_H

#include "fft.h"

#include <vector>

namespace fft {

// Texts of the transforms (Japanese, as the tool's other texts).
constexpr UINT kStrLoadTitle = 2;
constexpr UINT kStrSaveTitle = 3;
constexpr UINT kStrPhase = 7;
constexpr UINT kStrMagnitude = 8;
constexpr UINT kStrInverseCaption = 9;
constexpr UINT kStrForward = 10;
constexpr UINT kStrShowing = 11;
constexpr UINT kStrLoading = 14;

// The progress record of the Fourier library: {callback, text}.
struct ProgressRecord {
    ProgressCallback callback;
    const char* text;
};

int ImageType(CORIMG image);
// Width and height; false for a handle the core does not know.
bool ImageSize(CORIMG image, int* width, int* height);
int FrameCountOf(CORIMG image);
bool PowerOfTwo(int v);

HWND ActiveWindow(HWND app);
CORIMG WindowImage(HWND app, HWND window);
int DocIdOf(HWND app, HWND window);
// The bounding rectangle of the window's area of interest, or the whole
// image when it has none.
RECT AoiRect(HWND app, HWND window);
// Whether the image is shown in an open image window.
bool Shown(HWND app, CORIMG image);

// A new one-frame image holding frame `frame` of the image, with its tags
// (the spectrum tag left out) and its intensity range; negative on failure.
CORIMG CopyFrame(CORIMG image, int frame);
// A copy of every frame.
CORIMG CopyImage(CORIMG image);
// Writes the one-frame image `from` into frame `frame` of `to` (same size
// and type); false when either cannot be opened.
bool WriteFrame(CORIMG to, int frame, CORIMG from);

// Frees an image whose record (when it has one) goes with it.
void FreeWithRecord(CORIMG image);

} // namespace fft

#endif
