// The application context: the program's mutable state in one object,
// grouped by concern.  The application object creates it at start and
// owns it; Ctx() reaches it.  Parts driven without an application object
// (the tests) share one context that lives as long as the process.
//
// Each layer reaches its own part through a view that needs only the
// layer's header: Program() (programstate.h), Model() (model/state.h),
// Ui() (ui/state.h) and Requests() (requests/state.h).  Only the
// application and this file see the whole.  The model library cannot see
// this context: the application binds its model part while it lives
// (BindModelState), and without an application the model keeps its own.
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
