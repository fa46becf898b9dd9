// Pseudo-colour files and "last.psc".
#include "pcmodel.h"

#include "lutio.h"

namespace vtlut {

const char* PscReadErrorText(PscReadError)
{
    return "";
}

PscReadError DecodePscFile(const uint8_t*, size_t, PseudoColorState&)
{
    return PscReadError::Truncated;
}

std::vector<uint8_t> EncodePscFile(const PseudoColorState&)
{
    return {};
}

int LoadPscFile(const std::string&, PseudoColorState&, const char*)
{
    return kLutOpenError;
}

int SavePscFile(const std::string&, const PseudoColorState&, const char*)
{
    return kLutCreateError;
}

std::string LastPscPath(HWND)
{
    return "last.psc";
}

bool LastPscExists(HWND)
{
    return false;
}

int LoadLastPsc(HWND, PseudoColorState&)
{
    return kLutOpenError;
}

int SaveLastPsc(HWND, const PseudoColorState&)
{
    return kLutCreateError;
}

} // namespace vtlut
