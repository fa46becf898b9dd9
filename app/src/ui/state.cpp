#include "ui/state.h"

namespace {

// The state of the running application while one is bound; the process's
// own otherwise (parts driven without an application, the tests).
UiState* g_bound = nullptr;

} // namespace

UiState& Ui()
{
    if (g_bound)
        return *g_bound;
    static UiState processUi;
    return processUi;
}

void BindUiState(UiState* state)
{
    g_bound = state;
}
