// The program-wide part of the application context: what the start-up
// keeps and the display resources, reached through Program(), a view into
// the context the application owns (context.h).  The names and folders of the program are
// the model's (model/programinfo.h).
#ifndef VTWIN32_PROGRAMSTATE_H
#define VTWIN32_PROGRAMSTATE_H

#include "app.h"
#include "vtsys/windows.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the start-up machinery keeps between its steps.
struct StartupState {
    HANDLE startupMutex = nullptr;
    HANDLE sharedWindow = nullptr;
    void* sharedView = nullptr;
    uint32_t publishedId = 0; // the window id written into the shared record
};

struct ProgramState {
    StartupState startup;
    DisplayResources display;
};

// The program-wide part of the current application context.
ProgramState& Program();

#endif
