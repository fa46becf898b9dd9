/*
 * Binds the interface state and hands it out through one holder.
 */
#include "ui/state.h"

#include "model/bound_state.h"

namespace {

BoundState<UiState> g_bound;

} // namespace

UiState& Ui()
{
    return g_bound.get();
}

void BindUiState(UiState* state)
{
    g_bound.bind(state);
}
