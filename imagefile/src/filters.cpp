// Placeholder: the filters of the file dialogs and their map.
#include "filedialogs.h"

namespace stdfile {

FilterMap& filterMap()
{
    static FilterMap map;
    return map;
}
std::string buildFilterString(int, int, LONG, int)
{
    return std::string(2, '\0');
}
int filterPositionOf(int)
{
    return 0;
}
void fitFileTypeList(HWND)
{
}
std::string defaultImageFolder(HWND)
{
    return {};
}

} // namespace stdfile
