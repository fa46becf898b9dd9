// A stand-in of the capture library for the calibration tool's in-process
// tests: the three capture entries the wizard reaches through the macro
// command library (VtAcqShow, VtAcqControl, VtAcqSnap), answered from a
// state the test sets, with a stored image (a stage micrometer the test
// draws) opened in a new image window for every snap.
//
// Built into testmodules/kscapt32.so, outside the program folder: a test
// loads it by its full path (VTCAL32_CAPTUREPEER) and puts it into the
// program's module cache, after which the program's capture request finds
// it.
#ifndef VTCAL32_CAPTUREPEER_H
#define VTCAL32_CAPTUREPEER_H

#include <vtsys/windows.h>

#include <cstdint>
#include <vector>

struct CapturePeerState {
    HWND mainWindow = nullptr;
    bool initialised = true;
    bool snapFails = false;
    int16_t frameSize[2] = {1280, 1024};         // width, height
    int16_t captureRect[4] = {0, 0, 1023, 1279}; // top, left, bottom, right
    int16_t binning[2] = {1, 1};
    bool live = false;
    // The image every snap opens: 8-bit grey rows.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // What was called: (code, value) of VtAcqShow, the codes of
    // VtAcqControl, the number of snaps.
    std::vector<std::pair<LONG, LONG>> shows;
    std::vector<LONG> controls;
    int snaps = 0;
};

typedef CapturePeerState* (*CapturePeerStateFn)(void);

#endif // VTCAL32_CAPTUREPEER_H
