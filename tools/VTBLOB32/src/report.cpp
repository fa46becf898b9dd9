// The report objects of the tool: its graphs and tables in reports.
#include "blob.h"

namespace blob {

bool RegisterReportObjects()
{
    return true;
}

} // namespace blob
