// Cross-process windows (placeholder: every window is process-local).
#include "ipc.h"

namespace vtsys::ipc {

uint32_t processSlot() { return 0; }
int incomingFd() { return -1; }
void serviceIncoming() {}
// The result pointer is never written, so the false return is the caller's only sign that nothing
// was delivered.
bool sendMessage(uint32_t, UINT, WPARAM, LPARAM, DWORD, LRESULT*) { return false; }
bool postMessage(uint32_t, UINT, WPARAM, LPARAM) { return false; }
// Every id reads as dead, even one just passed to publishWindow.
bool isWindowAlive(uint32_t) { return false; }
void publishWindow(uint32_t, const char*, const char*) {}
void updateWindowTitle(uint32_t, const char*) {}
void unpublishWindow(uint32_t) {}
uint32_t findWindow(const char*, const char*) { return 0; }

} // namespace vtsys::ipc
