// The curve editor of the contrast dialog.
#include "curveedit.h"

namespace vtlut {

void CurveEditorRedraw(ContrastToolState&)
{
}

void ResponseGraphRedraw(ContrastToolState&)
{
}

} // namespace vtlut
