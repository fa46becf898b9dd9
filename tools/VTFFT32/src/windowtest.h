// The tool window's inner entries, for the tool's own tests: one exported
// table, so that the tests reach the window, its readout and the records
// of the loaded library (not a second copy of them).
//
//     auto entries = reinterpret_cast<FftWindowTestEntriesFn>(GetProcAddress(module, "FftWindowTestEntries"))();
//     const fft::Readout r = entries->frequencyReadout(256, 256, 64, 128, true);
#ifndef VTFFT32_WINDOWTEST_H
#define VTFFT32_WINDOWTEST_H

#include "fft.h"

#include <vector>

namespace fft {

// One line of the stripe pattern, in the source window's client coordinates.
struct PatternLine {
    POINT from, to;
};
// The lines of the pattern for a period of `spacing` window pixels at
// `degrees` (the frequency's angle) over a client rectangle; none when the
// spacing is not positive.
std::vector<PatternLine> PatternLines(double degrees, double spacing, const RECT& client);

struct WindowTestEntries {
    Readout (*frequencyReadout)(int, int, int, int, bool);
    RECT (*aoiDialogRect)(int, int, double, double, double, double);
    std::vector<PatternLine> (*patternLines)(double, double, const RECT&);
    ToolState& (*tool)();
    void (*resetTool)();
    SpectrumRecord* (*newRecord)(const SpectrumRecord&);
    bool (*attachRecord)(CORIMG, SpectrumRecord*);
    void (*detachRecord)(CORIMG);
    void (*freeRecord)(SpectrumRecord*);
    SpectrumRecord* (*recordOf)(CORIMG);
    HWND (*createToolWindow)(HWND);
    void (*updateControls)();
    void (*updateFrame)();
    void (*showFrequency)(SpectrumRecord*, const RECT&, bool);
    void (*resetPattern)(SpectrumRecord*);
    LRESULT (*windowMessage)(HWND, UINT, WPARAM, LPARAM);
};

} // namespace fft

using FftWindowTestEntriesFn = const fft::WindowTestEntries* (*)();
VT_EXPORT const fft::WindowTestEntries* FftWindowTestEntries();

#endif // VTFFT32_WINDOWTEST_H
