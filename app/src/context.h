// The application context: the program's mutable state in one object,
// grouped by concern.  The application object creates it at start and
// owns it; Ctx() reaches it.
//
// Each layer reaches its own part through a view that needs only the
// layer's header: Program() (programstate.h), Model() (model/state.h),
// Ui() (ui/state.h) and Requests() (requests/state.h).  Only the
// application and this file see the whole.  No layer looks the context up
// through the application: the application binds each layer's part while
// it lives (BindModelState, BindUiState, BindRequestState), and without an
// application each layer keeps its own.  Parts driven without an
// application object (the tests) then share the process's program state,
// the program part of a context that lives as long as the process.
#ifndef VTWIN32_CONTEXT_H
#define VTWIN32_CONTEXT_H

#include "model/state.h"
#include "programstate.h"
#include "requests/state.h"
#include "ui/state.h"

struct AppContext {
    ProgramState program;
    ModelState model;
    UiState ui;
    RequestState requests;
};

// The context of the running application, or the process's while none runs.
AppContext& Ctx();

#endif
