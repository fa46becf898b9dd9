#include "model/state.h"

namespace {

// The state of the running application while one is bound; the process's
// own otherwise (parts driven without an application, the tests).
ModelState* g_bound = nullptr;

} // namespace

ModelState& Model()
{
    if (g_bound)
        return *g_bound;
    static ModelState processModel;
    return processModel;
}

void BindModelState(ModelState* state)
{
    g_bound = state;
}
