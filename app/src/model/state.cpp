/*
 * Forwards model state lookup and binding to one shared, file-local holder.
 */
#include "model/state.h"

#include "model/bound_state.h"

namespace {

BoundState<ModelState> g_bound;

} // namespace

ModelState& Model()
{
    return g_bound.get();
}

void BindModelState(ModelState* state)
{
    g_bound.bind(state);
}
