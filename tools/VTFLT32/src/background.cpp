// Background correction: its dialog and apply routine.
#include "ops.h"

namespace flt {

HWND CreateBackDialog(OpsToolState&) { return nullptr; }
void ReadBackSettings(HWND, OpsSettings&) {}
void WriteBackSettings(HWND, const OpsSettings&) {}
int ApplyBackgroundCorrection(HWND, OpsSettings&, OpsToolState&) { return kNoOperand; }
void FillBackgroundList(HWND, OpsSettings&, int) {}
void ShowBackgroundFrameText(HWND, HWND) {}
void BackDialogEvent(OpsToolState&, int, WPARAM, LPARAM) {}
void RefreshBackDialog(HWND, OpsSettings&) {}

} // namespace flt
