// Automatic classification of the objects in range.
#include "blob.h"

namespace blob {

int ClassifyObjects(CountState*, const int*, int, int, int)
{
    return 0;
}
int ClassifyValues(const float* const*, int, WORD*, int, int, int)
{
    return 0;
}

} // namespace blob
