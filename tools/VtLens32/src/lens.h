// What the lens manager's parts share: the settings section, the immersion
// presets, the magnification a lens name carries, applying a lens to frames
// of the active image, and the dialogs the task runs.
#ifndef VTLENS32_LENS_H
#define VTLENS32_LENS_H

#include "kspfx/kspfx.h"

#include <string>

namespace lens {

// The settings section, also the task's name.
inline constexpr const char* kSection = "LensManagement";
// The help context the program gets before the manager shows.
inline constexpr LPARAM kHelpContext = 135;

// Frame data a lens stamps (8-byte floating point each).
inline constexpr LONG kTagMagnification = -862;
inline constexpr LONG kTagAperture = -877;
inline constexpr LONG kTagRefractiveIndex = -876;

// Ranges of the values a lens may hold.
inline constexpr double kMaxMagnification = 3000.0;
inline constexpr double kMinAperture = 0.01, kMaxAperture = 2.0;
inline constexpr double kMinIndex = 1.0, kMaxIndex = 3.0;

// The immersion media of the preset list, in its order; the last entry,
// the user's own setting, has no value.
struct Immersion {
    const char* label;
    double index;
};
inline constexpr Immersion kImmersions[]
    = {{"Air", 1.0}, {"Water", 1.333}, {"Glycerin", 1.47}, {"Oil", 1.515}, {"User setting", 0.0}};
inline constexpr int kUserImmersion = 4;
// The first preset whose value equals `index` exactly, else the user's
// setting.
int ImmersionOf(double index);

// The magnification a lens name states ("Plan 40x/0.65" 40, "10 X" 10,
// "0.5x" 0.5): true and the value, false when it states none.
bool MagnificationOfName(const std::string& name, double& magnification);

// APPLYTO_FRAME, APPLYTO_IMAGE, APPLYTO_PORTION for modes 1-3, else null.
const char* ModeName(int mode);

// The lens `name` stamped on the frames of the active image that `mode`
// chooses.  0; -6 without an active image; -7 for another mode or a lens
// that cannot be read; -8 when the image refused a frame's data (the
// frames before it keep theirs).  What went wrong is said in *why.
int ApplyLens(HWND app, const char* name, int mode, std::string* why);

// A message box of the tool; on the error output while a macro runs or
// without a main window (IDNO for a question, IDCANCEL otherwise).
int Message(HWND owner, const std::string& text, UINT flags);

// The manager run modally over the main window, starting at `initial`
// (empty: the list's own choice).  Whether it ended with OK; the name of
// the lens it showed last in *chosen.
bool RunManager(CkPluginTask& task, const std::string& initial, std::string* chosen);

} // namespace lens

#endif // VTLENS32_LENS_H
