// The fill's colour model, its colourize, pattern and texture fills, the
// pattern image and the row walk.
#include "fill.h"

namespace flt {

Hsv RgbToHsv(int, int, int, int) { return {}; }
void HsvToRgb(const Hsv&, int, int out[3]) { out[0] = out[1] = out[2] = 0; }
int ColourLevel(int level8, int) { return level8; }
int FillRows(HWND, CORAREA, const RECT&, ProgressCallback, FillRowBuilder, void*) { return -1; }
bool LoadFillPattern(FillToolState&) { return false; }
void ReleaseFillPattern(FillToolState&) {}
int ColourizeFill(FillToolState&, CORAREA, const RECT&, ProgressCallback) { return 0; }
int PatternFill(FillToolState&, CORAREA, const RECT&, ProgressCallback) { return 0; }

} // namespace flt
