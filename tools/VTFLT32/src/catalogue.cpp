// The filter catalogue: pages, option dialogs, texts; shape names and element lists.
#include "flt.h"

namespace flt {

const std::vector<FilterInfo>& Catalogue()
{
    static const std::vector<FilterInfo> catalogue;
    return catalogue;
}

const FilterInfo* FindFilter(int)
{
    return nullptr;
}

std::string FilterProgressText(const FilterParams&, const FilterToolState&)
{
    return {};
}

const char* MorphoShapeName(int)
{
    return "";
}

int BuildStructuringElement(int code, int out[3])
{
    out[0] = code;
    return 1;
}

} // namespace flt
