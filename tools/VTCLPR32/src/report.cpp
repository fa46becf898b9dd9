// The caliper's report object: the profile chart ("Plot") and the
// measurement and statistics tables ("GridMeas", "GridStat").
#include "clpr.h"

namespace clpr {

void RegisterReportObject(CaliperTask& /*task*/)
{
}

LRESULT AnswerReport(CaliperTask* /*task*/, int /*mode*/, int /*kind*/, const char* /*item*/)
{
    return 0;
}

} // namespace clpr
