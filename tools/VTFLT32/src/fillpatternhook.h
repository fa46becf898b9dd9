// What fillpattern.cpp shows only to the in-process tests: the colour
// model, the row walk and the pattern fills in one table.
#ifndef VTFLT32_FILLPATTERNHOOK_H
#define VTFLT32_FILLPATTERNHOOK_H

#include "fill.h"

namespace flt {

struct FillPatternTestEntries {
    Hsv (*rgbToHsv)(int c0, int c1, int c2, int top);
    void (*hsvToRgb)(const Hsv&, int top, int out[3]);
    int (*colourLevel)(int level8, int top);
    int (*fillRows)(HWND app, CORAREA, const RECT&, ProgressCallback, FillRowBuilder, void* context);
    bool (*loadFillPattern)(FillToolState&);
    void (*releaseFillPattern)(FillToolState&);
    int (*colourizeFill)(FillToolState&, CORAREA, const RECT&, ProgressCallback);
    int (*patternFill)(FillToolState&, CORAREA, const RECT&, ProgressCallback);
};

} // namespace flt

VT_EXPORT const flt::FillPatternTestEntries* FltFillPatternTestEntries(void);

#endif // VTFLT32_FILLPATTERNHOOK_H
