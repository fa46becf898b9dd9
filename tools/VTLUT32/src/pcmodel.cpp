// The pseudo-colour model: divisions, spreads, the display table and the
// palettes.
#include "pcmodel.h"

#include <new>

namespace vtlut {

void PseudoColorStateDeleter::operator()(PseudoColorState* state) const
{
    if (!state)
        return;
    if (state->palette)
        DeleteObject(state->palette);
    delete state;
}

PseudoColorStatePtr NewPseudoColorState(HWND mainWindow)
{
    PseudoColorStatePtr state(new (std::nothrow) PseudoColorState {});
    if (state)
        state->mainWindow = mainWindow;
    return state;
}

void SpreadDivisions(PseudoColorState&, bool)
{
}

void NormalizeDivisions(PseudoColorState&, int)
{
}

void SelectColorSpread(int, PseudoColorState&)
{
}

void ReadCustomSpread(HWND, int, uint32_t& start, uint32_t& end, int16_t& interpolation)
{
    start = 0;
    end = 255;
    interpolation = 0;
}

bool WriteCustomSpread(HWND, int, uint32_t, uint32_t, int)
{
    return false;
}

void InitPseudoColorDefaults(PseudoColorState&)
{
}

int PreferredDivisionCount(HWND)
{
    return kDefaultDivisions;
}

void StorePreferredDivisionCount(HWND, int)
{
}

void BuildPseudoColorTable(const PseudoColorState&, uint8_t*)
{
}

int DivisionOfLevel(const PseudoColorState&, int)
{
    return 0;
}

int ApplyPseudoColor(HWND, PseudoColorState&)
{
    return 0;
}

HPALETTE CreateDivisionPalette(const PseudoColorState&)
{
    return nullptr;
}

HPALETTE CreateDefaultPalette()
{
    return nullptr;
}

void ReplaceStatePalette(PseudoColorState& state, HPALETTE palette)
{
    if (state.palette && state.palette != palette)
        DeleteObject(state.palette);
    state.palette = palette;
}

} // namespace vtlut
