// For the child process of a test on a real X server (see x11_fixture.h):
// the screen backend installed on the test's display, and the event loop
// run for a while so that windows map, paint and answer.
//
//   ASSERT_TRUE(vttest::installOn(display));
//   ShowWindow(frame, SW_SHOW);
//   vttest::settle(8);  // about 240 ms of window messages and Qt events
//
// Only for test binaries that link the screen backend and Qt.
#pragma once

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace vttest {

// The screen backend on `display`, through Qt's X platform.
inline bool installOn(const std::string& display)
{
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return vtdisplay::installScreenBackend();
}

// Lets the window messages and Qt's events run `rounds` times over, with
// a pause after each round.
inline void pumpMessages(int rounds, std::chrono::milliseconds pause = std::chrono::milliseconds(0))
{
    for (int i = 0; i < rounds; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
        if (pause.count())
            std::this_thread::sleep_for(pause);
    }
}

// Lets the window messages and Qt's events run, `rounds` times 30 ms.
inline void settle(int rounds)
{
    pumpMessages(rounds, std::chrono::milliseconds(30));
}

} // namespace vttest
