// Cross-process windows: the seam between the window core and the
// per-process socket that carries messages between processes.
//
// Window ids are unique across the processes of one session: the high bits
// hold the process's slot in the session directory, the low 20 bits a
// local index.  Ids of other handle kinds (menus, keys, GDI objects) are
// process-local.
#pragma once

#include "vtsys/wintypes.h"

#include <cstddef>
#include <vector>

namespace vtsys::ipc {

constexpr unsigned kLocalIdBits = 20;

// This process's slot (1..4095), registered in the session directory on
// first use.  0 when the directory cannot be reached: windows then stay
// process-local.
uint32_t processSlot();
inline uint32_t slotOfWindowId(uint32_t id)
{
    return id >> kLocalIdBits;
}

// A descriptor that becomes readable when another process has sent a
// request; the message wait polls it beside its own wake-up descriptor.
// -1 when there is none.
int incomingFd();

// Serves the requests that have arrived: sends are dispatched to the local
// window (SendMessage) and answered, posts are queued (PostMessage).
// Returns at once when nothing is pending.
void serviceIncoming();

// Delivers to a window of another process.  A blocked sender serves the
// requests sent to it meanwhile, so two processes sending to each other do
// not deadlock.  False when the peer is gone or the wait exceeded timeoutMs
// (0: wait without limit); *result is then untouched.
bool sendMessage(uint32_t hwndId, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result);
bool postMessage(uint32_t hwndId, UINT msg, WPARAM wParam, LPARAM lParam);
bool isWindowAlive(uint32_t hwndId);

// Top-level windows of this process are published so that FindWindow in
// another process finds them.
void publishWindow(uint32_t hwndId, const char* className, const char* title);
void updateWindowTitle(uint32_t hwndId, const char* title);
void unpublishWindow(uint32_t hwndId);
// A top-level window of another process matching class and title (either
// may be null: any); 0 when none.
uint32_t findWindow(const char* className, const char* title);
// All such windows of other processes, the most recently published first,
// at most `limit`.
std::vector<uint32_t> findWindows(const char* className, const char* title, size_t limit);

} // namespace vtsys::ipc
