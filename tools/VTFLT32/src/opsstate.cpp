// The image operations' tool state, stored settings and client procedure.
#include "ops.h"

namespace flt {

OpsSettings DefaultOpsSettings()
{
    OpsSettings s {};
    s.operation = kDefaultOperation;
    s.destination = kToFirstOperand;
    s.scale = 1;
    s.backMethod = 1;
    return s;
}

OpsToolState* FindOpsState(HWND) { return nullptr; }
OpsToolState* GetOrCreateOpsState(HWND) { return nullptr; }
void ReleaseOpsState(HWND) {}
void ReadOpsSettings(HWND, OpsSettings&) {}
void WriteOpsSettings(HWND, const OpsSettings&) {}
void RegisterOpsClient(OpsToolState&) {}
void OpsMessage(HWND, HWND, UINT) {}

int OpenOpsTool(HWND, int, ProgressCallback)
{
    return -1;
}

} // namespace flt
