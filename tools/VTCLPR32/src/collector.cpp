// The caliper as a source of the data collector: the data set "Caliper"
// (detectors, each measurement, the measured frame).
#include "clpr.h"

namespace clpr {

void UpdateCollectorRegistration(CaliperTask& /*task*/)
{
}

int AnswerCollector(CaliperTask* /*task*/, int /*type*/, void* /*request*/)
{
    return 0;
}

} // namespace clpr
