// The report interface's state, shared by its registry and servers
// (objects.cpp) and the generator control (control.cpp).
#pragma once

#include "vtrpt32.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace vtrpt32 {

constexpr size_t kListGrowth = 20;
constexpr size_t kMaxApps = 10;
constexpr auto kLockWait = std::chrono::milliseconds(2000);

struct Record {
    LONG handle = 0;
    std::string service; // the object's name, or its first item's name
    HCONV conv = nullptr;
    RptObjHandlerProc proc = nullptr;
    HWND window = nullptr;
    WORD commandId = 0;
    std::string objectName;
    LONG notify = 0;
    std::vector<RptItem> items;
};

struct State {
    std::recursive_timed_mutex lock;
    std::vector<Record*> objects; // registration order
    size_t capacity = 0;          // grows by kListGrowth slots
    std::vector<HWND> apps;
    LONG nextHandle = 1;

    DWORD serverInstance = 0;
    DWORD objectInstance = 0;
    HCONV slots[2] = {nullptr, nullptr}; // the generator's conversations with the server
    bool advise = false;                 // the generator holds the "Report Action" link
    std::string action;                  // the current action's text

    HWND ackWindow = nullptr;
    bool ackWindowMade = false; // once per load
    HWND waitWindow = nullptr;
    WORD ackId = 0;
    bool acknowledged = false;
    LONG kept = 0;
    bool saidNotInstalled = false;
    bool startPending = false; // a start waits for the generator's first acknowledgement
};

State& state();

// Takes the lock within kLockWait; owns() tells whether it did.
class Guard {
public:
    Guard()
        : m_owns(state().lock.try_lock_for(kLockWait))
    {
    }
    ~Guard()
    {
        if (m_owns)
            state().lock.unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool owns() const { return m_owns; }

private:
    bool m_owns;
};

// The statement goes to every application window.
void recordStatement(const std::string& statement);
// Frees the records and ends both instances.
void shutdownServers();
// Ends the wait of a report command with the kept result (control.cpp).
void releaseWait();
// The generator's conversations with the server have all ended.
void generatorGone();

} // namespace vtrpt32
