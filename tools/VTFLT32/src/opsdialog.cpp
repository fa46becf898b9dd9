// The image operations dialog.
#include "ops.h"

namespace flt {

HWND CreateOpsDialog(OpsToolState&) { return nullptr; }
void UpdateOpsDialog(HWND, OpsSettings&, bool) {}
void BuildOperationLabel(HWND, const OpsSettings&) {}
void FillOperandLists(HWND, OpsSettings&, int) {}
std::string OperationLabelText(HWND, const OpsSettings&) { return {}; }

} // namespace flt
