// The pages of the spatial calibration wizard: the start, welcome,
// capture test, magnifier, objective and micrometer capture pages
// (wizardpages.cpp) and the naming, reference-line and result pages
// (wizardlines.cpp).
#ifndef VTCAL32_WIZARDPAGES_H
#define VTCAL32_WIZARDPAGES_H

#include "wizard.h"

#include <vtsys/winctrl.h>

#include <cstddef>
#include <string>

namespace vtcal {

class SpatialCalTask;

// The dialog ids of the pages (also their records' template ids).
inline constexpr int kStartPageId = 25;
inline constexpr int kWelcomePageId = 36;
inline constexpr int kCaptureTestPageId = 26;
inline constexpr int kMagnifierPageId = 27;
inline constexpr int kObjectivePageId = 28;
inline constexpr int kMicrometerPageId = 31;
inline constexpr int kReferenceLinePageId = 29;
inline constexpr int kReferenceDonePageId = 30;
inline constexpr int kNamePageId = 39;
inline constexpr int kImageDonePageId = 38;

// Controls of the pages.
inline constexpr int kStartReference = 1935;
inline constexpr int kStartActiveImage = 1936;
inline constexpr int kWelcomeSkip = 1810;
inline constexpr int kCaptureStatus = 1831;
inline constexpr int kCaptureTest = 1832;
inline constexpr int kCaptureText = 1833;
inline constexpr int kCaptureReset = 1834;
inline constexpr int kCaptureText2 = 1835;
// The button that opens an image file when there is no capture source
// (pages 26 and 31).
inline constexpr int kCaptureOpenFile = 1944;
inline constexpr int kMagnifierUse = 1820;
inline constexpr int kMagnifierValue = 1821;
inline constexpr int kObjectiveText = 1834;
inline constexpr int kObjectiveName = 1835;
inline constexpr int kObjectiveSelect = 1836;
inline constexpr int kObjectiveNote = 1837;
inline constexpr int kMicrometerPreview = 1938;
inline constexpr int kMicrometerCapture = 1939;
inline constexpr int kMicrometerStatus = 1831;
inline constexpr int kNameEdit = 1835;
inline constexpr int kNameSelect = 1836;
inline constexpr int kNameUnit = 1937;
inline constexpr int kNameReference = 1940;
inline constexpr int kNameSystem = 1941;
inline constexpr int kLineBestFit = 1838;
inline constexpr int kLineDraw = 1839;
inline constexpr int kLineStatistics = 1840;
inline constexpr int kLineColour = 1021;
inline constexpr int kLineText = 1942;
inline constexpr int kLineText2 = 1943;
inline constexpr int kDoneText = 1841;
inline constexpr int kDoneAnother = 1842;

// The capture library's codes the pages use.
inline constexpr LONG kAcqCaptureRect = 48;
inline constexpr LONG kAcqBinning = 52;
inline constexpr LONG kAcqFrameSize = 55;
inline constexpr LONG kAcqRead = 0x8000;
inline constexpr LONG kAcqShowLive = 5;
inline constexpr LONG kAcqShowLiveState = 6;
inline constexpr LONG kAcqShowInitialised = 11;

// The styles of the wizard's controls, and the longest calibration name
// its fields take.
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kText = kChild | SS_LEFT;
inline constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr int kNameLength = 128;

// The template of a page: a child dialog of the frame's page area.
template<size_t N> constexpr VtDlgTemplate PageTemplate(int id, const VtDlgItem (&items)[N])
{
    return VtDlgTemplate {
        nullptr, id, "", WS_CHILD | DS_CONTROL, 0, 0, 276, 142, items, static_cast<int>(N), "MS Sans Serif", 8};
}

// Whether a capture source exists: the capture library is loaded or can
// be loaded from the program's folder (asked without a word to the user).
bool CaptureSourceExists();

// `text` without blanks (space, tab, line feed, carriage return) is empty.
bool OnlyBlanks(const std::string& text);

WizardPage* MakeStartPage(SpatialCalTask& task);
WizardPage* MakeWelcomePage(SpatialCalTask& task);
WizardPage* MakeCaptureTestPage(SpatialCalTask& task);
WizardPage* MakeMagnifierPage(SpatialCalTask& task);
WizardPage* MakeObjectivePage(SpatialCalTask& task);
WizardPage* MakeMicrometerPage(SpatialCalTask& task);
WizardPage* MakeNamePage(SpatialCalTask& task);
WizardPage* MakeReferenceLinePage(SpatialCalTask& task);
// `id`: 30 (the reference route) or 38 (the active-image route).
WizardPage* MakeDonePage(SpatialCalTask& task, int id);

} // namespace vtcal

#endif // VTCAL32_WIZARDPAGES_H
