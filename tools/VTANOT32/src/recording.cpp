#include "recording.h"

#include "task.h"

namespace annot {

int AnnotOnNotify(CAnnotTask&, const NMHDR&)
{
    return kNotifyPassedOn;
}

} // namespace annot
