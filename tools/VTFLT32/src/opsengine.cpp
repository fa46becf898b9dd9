// The operation table, the operands and ApplyOperation.
#include "ops.h"

namespace flt {

const OperationRow* OperationTable() { return nullptr; }
int RowOfButton(int) { return -1; }
int RowOfName(const std::string&) { return -1; }
int RowOfCode(int, bool) { return 0; }
std::string RowName(int) { return {}; }
int ApplyOperation(const OpsSettings&, HWND, OpsToolState&) { return kNoOperand; }
int OpenFirstOperand(HWND, const OpsSettings&, CORAREA*, RECT*, CORIMG*) { return kNoOperand; }
int OpenSecondOperand(HWND, const OpsSettings&, const RECT&, int, CORAREA*) { return kNoOperand; }
CORIMG CopyAreaToNewImage(CORAREA, int) { return -1; }

} // namespace flt
