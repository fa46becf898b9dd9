// The client half of the transport: CallIpcEx, the lookup of the main
// window from another process, the interface-version handshake, the request
// packet, and the library's start and end in the main program (InitIpc,
// IpcInitialize, ControlIpc, CloseIpc).
//
// Packets live in the system layer's named shared memory, which is a
// namespace of the user's own session: the objects are 0600 and their
// companions sit in the user's private runtime folder, so only processes of
// the same user can create or open a packet.  A packet is created
// exclusively: CreateFileMapping answers ERROR_ALREADY_EXISTS for a name
// that exists (decided under the session-wide lock, so two creators never
// share one), and such a name is skipped for the next id.
#include "packet.h"
#include "state.h"

#include "vtproto/appmsg.h"
#include "vtsys/winshare.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vtmcall {

namespace {

constexpr const char* kMainWindowMemory = "VT4IPCSharedMem";
constexpr DWORD kLookupThrottleMs = 500;
// Interface versions of the main program that this library talks to.
constexpr LRESULT kVersionCurrent = 41;
constexpr LRESULT kVersionOld = 15;
// Names taken by other processes are skipped; this many in a row means
// something else is wrong.
constexpr int kPacketNameAttempts = 4096;
// A request waits as long as the main program works on it (49 days).
constexpr UINT kNoTimeLimit = 0xFFFFFFFFu;

struct Transport {
    std::atomic<HWND> mainWindow {nullptr};
    std::atomic<ProgressCallback> callback {nullptr};
    std::atomic<bool> inMainProcess {false};
    std::atomic<WORD> controlWord {0};

    std::mutex lookupMutex; // the time of the last lookup and the lookup itself
    bool lookedUp = false;
    DWORD lastLookup = 0;

    std::mutex packetMutex;
    DWORD nextPacketId = 1;

    std::mutex publishMutex; // "VT4IPCSharedMem" of the main program
    HANDLE mapping = nullptr;
    void* view = nullptr;
    uint32_t publishedId = 0; // the window id this process wrote there
};

Transport& transport()
{
    static Transport* t = new Transport; // requests may run during static destruction
    return *t;
}

// The next packet id; 0 never names a packet, so 4294967295 is followed by 1.
DWORD takePacketId()
{
    Transport& t = transport();
    std::lock_guard lock(t.packetMutex);
    const DWORD id = t.nextPacketId;
    t.nextPacketId = id == 0xFFFFFFFFu ? 1 : id + 1;
    return id;
}

// An open packet: a fresh mapping of this process under its own name.
class Packet {
public:
    Packet() = default;
    ~Packet()
    {
        if (m_view)
            UnmapViewOfFile(m_view);
        if (m_mapping)
            CloseHandle(m_mapping);
    }
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    // 0, or MCR_NO_PACKET.
    LONG create(DWORD size)
    {
        for (int attempt = 0; attempt < kPacketNameAttempts; ++attempt) {
            const DWORD id = takePacketId();
            char name[kPacketNameSize];
            std::snprintf(name, sizeof name, kPacketNameFormat, static_cast<unsigned long>(id));
            SetLastError(ERROR_SUCCESS);
            HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
            if (!mapping)
                return MCR_NO_PACKET;
            if (GetLastError() == ERROR_ALREADY_EXISTS) {
                CloseHandle(mapping); // another process's packet
                continue;
            }
            m_mapping = mapping;
            m_view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size));
            if (!m_view)
                return MCR_NO_PACKET;
            m_id = id;
            return 0;
        }
        return MCR_NO_PACKET;
    }
    DWORD id() const { return m_id; }
    unsigned char* data() const { return m_view; }

private:
    HANDLE m_mapping = nullptr;
    unsigned char* m_view = nullptr;
    DWORD m_id = 0;
};

int argumentCount(const MacroRequest* request)
{
    return request->argCount < 0 ? 0 : request->argCount;
}

// Sizes below -1 mean nothing on any path.
bool sizesValid(const MacroRequest* request)
{
    for (int i = 0; i < argumentCount(request); ++i)
        if (request->flags[i] != 0 && request->sizes[i] < -1)
            return false;
    return true;
}

// Measures input texts of size -1 and turns null data into plain zero
// arguments, in the caller's record; the packet size, or MCR_BAD_PACKET.
int64_t measureArguments(MacroRequest* request)
{
    int64_t total = MACRO_REQUEST_SIZE;
    for (int i = 0; i < argumentCount(request); ++i) {
        if (request->sizes[i] == -1) {
            if ((request->flags[i] & MACRO_ARG_OUT) || !(request->flags[i] & MACRO_ARG_TEXT))
                return MCR_BAD_PACKET;
            if (request->values[i] != 0)
                request->sizes[i] = static_cast<LONG>(
                    std::min<size_t>(std::strlen(reinterpret_cast<const char*>(request->values[i])) + 1, INT32_MAX));
        }
        if (request->flags[i] != 0 && request->values[i] == 0) {
            request->sizes[i] = 0; // a null text is never read
            request->flags[i] = 0;
        }
        if (request->flags[i] != 0)
            total += request->sizes[i];
    }
    // Offsets travel as 32-bit values.
    return total > INT32_MAX ? MCR_BAD_PACKET : total;
}

// Lays the record and the inputs into the packet; the value slots of the
// flagged arguments get the offsets of their data.
void copyArgumentsIn(unsigned char* packet, const MacroRequest* request, WORD command)
{
    WireRequest wire {};
    wire.size = request->size;
    std::memcpy(wire.procedure, request->procedure, sizeof wire.procedure);
    std::memcpy(wire.module, request->module, sizeof wire.module);
    wire.argCount = request->argCount;
    wire.reserved = 0;
    wire.command = command;
    LONG cursor = MACRO_REQUEST_SIZE;
    for (int i = 0; i < MACRO_MAX_ARGS; ++i) {
        wire.flags[i] = request->flags[i];
        wire.sizes[i] = request->sizes[i];
        if (i < argumentCount(request) && request->flags[i] != 0) {
            wire.values[i] = cursor;
            if (request->flags[i] & MACRO_ARG_IN)
                std::memcpy(packet + cursor, reinterpret_cast<const void*>(request->values[i]), request->sizes[i]);
            cursor += request->sizes[i];
        } else {
            // Plain values are 32-bit integers (16-bit ones sign-extended).
            wire.values[i] = static_cast<LONG>(request->values[i]);
        }
    }
    std::memcpy(packet, &wire, sizeof wire);
}

// Copies the outputs back into the caller's buffers, never more than the
// size the caller declared; a text is cut to fit and always terminated.
void copyArgumentsBack(const unsigned char* packet, const MacroRequest* request)
{
    size_t cursor = MACRO_REQUEST_SIZE;
    for (int i = 0; i < argumentCount(request); ++i) {
        if (request->flags[i] == 0)
            continue;
        const size_t size = static_cast<size_t>(request->sizes[i]);
        if (request->flags[i] & MACRO_ARG_OUT && size > 0) {
            auto* out = reinterpret_cast<char*>(request->values[i]);
            const auto* in = reinterpret_cast<const char*>(packet + cursor);
            if (request->flags[i] & MACRO_ARG_TEXT) {
                const size_t length = strnlen(in, size);
                const size_t copied = length < size ? length : size - 1;
                std::memcpy(out, in, copied);
                out[copied] = '\0';
            } else {
                std::memcpy(out, in, size);
            }
        }
        cursor += size;
    }
}

// The main window for a request from this process, looked up when none is
// known or the known one is gone.
HWND mainWindowForRequest(LONG* failure)
{
    Transport& t = transport();
    HWND window = t.mainWindow.load();
    if (window && !IsWindow(window)) {
        t.mainWindow.compare_exchange_strong(window, nullptr); // a restarted program is found again
        window = nullptr;
    }
    if (!window) {
        if (const LONG rc = findMainWindow(); rc != 0) {
            *failure = rc;
            return nullptr;
        }
        window = t.mainWindow.load();
    }
    if (!window)
        *failure = MCR_NO_MAIN_WINDOW;
    return window;
}

LONG sendFromOtherProcess(MacroRequest* request, WORD command)
{
    LONG failure = 0;
    HWND window = mainWindowForRequest(&failure);
    if (!window)
        return failure;
    const LRESULT version = SendMessage(window, MSG_APP_REQUEST, REQ_INTERFACE_VERSION, kVersionCurrent);
    if (version != kVersionCurrent && version != kVersionOld)
        return MCR_NO_MAIN_WINDOW;

    const int64_t size = measureArguments(request);
    if (size < 0)
        return static_cast<LONG>(size);
    Packet packet;
    if (const LONG rc = packet.create(static_cast<DWORD>(size)); rc != 0)
        return rc;
    copyArgumentsIn(packet.data(), request, command);
    // The receiver opens the packet by this id while it serves the request;
    // lParam stays 0, as an address of this process means nothing there.
    // The wait has no limit, but a main program that ends meanwhile must
    // not pass for an answer of 0.
    DWORD_PTR answer = 0;
    const bool answered
        = SendMessageTimeout(window, MSG_MACRO_REQUEST, packet.id(), 0, SMTO_NORMAL, kNoTimeLimit, &answer) != 0;
    copyArgumentsBack(packet.data(), request);
    if (!answered) {
        HWND gone = window;
        transport().mainWindow.compare_exchange_strong(gone, nullptr);
        return MCR_NO_MAIN_WINDOW;
    }
    return static_cast<LONG>(answer);
}

} // namespace

HWND knownMainWindow()
{
    return transport().mainWindow.load();
}

bool isMainProcess()
{
    return transport().inMainProcess.load();
}

ProgressCallback knownProgressCallback()
{
    return transport().callback.load();
}

LONG findMainWindow()
{
    Transport& t = transport();
    std::lock_guard lock(t.lookupMutex);
    // Another thread may have found it while this one waited.
    if (HWND known = t.mainWindow.load(); known && IsWindow(known))
        return 0;
    const DWORD now = GetTickCount();
    // One lookup per 500 ms (the difference also holds across the wrap of
    // the tick count).
    if (t.lookedUp && now - t.lastLookup <= kLookupThrottleMs)
        return MCR_NO_MAIN_WINDOW;
    t.lookedUp = true;
    t.lastLookup = now;
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, kMainWindowMemory);
    if (!mapping)
        return MCR_NO_MAIN_WINDOW;
    DWORD id = 0;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof id);
    if (view) {
        std::memcpy(&id, view, sizeof id);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    // A main program that has closed leaves 0 behind.
    if (id == 0)
        return MCR_NO_MAIN_WINDOW;
    t.mainWindow.store(vtHandleFromId<HWND>(id));
    return 0;
}

DWORD newPacketId()
{
    return takePacketId();
}

} // namespace vtmcall

using namespace vtmcall;

VT_EXPORT LONG CallIpcEx(MacroRequest* request, WORD command)
{
    if (!request || request->size != MACRO_REQUEST_SIZE || request->argCount > MACRO_MAX_ARGS)
        return MCR_BAD_RECORD;
    if (!sizesValid(request))
        return MCR_BAD_PACKET;
    if (isMainProcess()) {
        HWND window = knownMainWindow();
        if (!window)
            return MCR_NO_MAIN_WINDOW;
        // The receiver uses the record and the buffers in place.
        request->command = command;
        return static_cast<LONG>(SendMessage(window, MSG_MACRO_REQUEST, 0, reinterpret_cast<LPARAM>(request)));
    }
    return sendFromOtherProcess(request, command);
}

VT_EXPORT LONG SendNamedRequest(MacroRequest* request, WORD command, const char* procedure, const char* module)
{
    if (!request)
        return MCR_BAD_RECORD;
    std::memset(request->procedure, 0, sizeof request->procedure);
    std::memset(request->module, 0, sizeof request->module);
    if (procedure)
        std::strncpy(request->procedure, procedure, sizeof request->procedure - 1);
    if (module)
        std::strncpy(request->module, module, sizeof request->module - 1);
    return CallIpcEx(request, command);
}

VT_EXPORT void VtMcallSetNextPacketId(DWORD id)
{
    Transport& t = transport();
    std::lock_guard lock(t.packetMutex);
    t.nextPacketId = id == 0 ? 1 : id;
}

namespace {

// The main window and progress callback of this process: 1 when set, 0 when
// already initialised.
bool takeMainWindow(Transport& t, HWND mainWindow, ProgressCallback callback)
{
    if (t.mainWindow.load())
        return false;
    t.mainWindow.store(mainWindow);
    t.callback.store(callback);
    t.inMainProcess.store(true);
    return true;
}

// The published record as a 32-bit word that every process changes only
// as a whole.
std::atomic_ref<uint32_t> sharedWord(void* view)
{
    return std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(view));
}

} // namespace

VT_EXPORT LONG InitIpc(HWND mainWindow, ProgressCallback callback)
{
    Transport& t = transport();
    std::lock_guard lock(t.publishMutex);
    if (!takeMainWindow(t, mainWindow, callback))
        return 0;
    // Requests inside this process work without the published record, so
    // a failure here leaves window and callback in place.
    t.mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), kMainWindowMemory);
    if (!t.mapping)
        return 0;
    t.view = MapViewOfFile(t.mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DWORD));
    if (!t.view) {
        CloseHandle(t.mapping);
        t.mapping = nullptr;
        return 0;
    }
    t.publishedId = vtHandleId(mainWindow);
    sharedWord(t.view).store(t.publishedId);
    return 1;
}

VT_EXPORT LONG InitIpcPrivate(HWND mainWindow, ProgressCallback callback)
{
    Transport& t = transport();
    std::lock_guard lock(t.publishMutex);
    return takeMainWindow(t, mainWindow, callback) ? 1 : 0;
}

VT_EXPORT LONG IpcInitialize(HWND* mainWindow, ProgressCallback* callback)
{
    if (mainWindow)
        *mainWindow = knownMainWindow();
    if (callback)
        *callback = knownProgressCallback();
    return 1;
}

VT_EXPORT LONG ControlIpc(LONG code, LONG value, LONG /*reserved*/)
{
    if (code == 1) {
        transport().controlWord.store(static_cast<WORD>(value & 0xFFFF));
        return 0;
    }
    return code == 0 ? -65536 : 0;
}

VT_EXPORT LONG CloseIpc(void)
{
    terminateStartedPrograms();
    Transport& t = transport();
    std::lock_guard lock(t.publishMutex);
    t.mainWindow.store(nullptr);
    t.callback.store(nullptr);
    if (!t.mapping)
        return 0;
    if (t.view) {
        // Another process that opens the record in between finds no window;
        // a record that names another program by now (one that started
        // after this one) stays as it is.
        uint32_t expected = t.publishedId;
        sharedWord(t.view).compare_exchange_strong(expected, 0);
        UnmapViewOfFile(t.view);
        t.view = nullptr;
    }
    const BOOL closed = CloseHandle(t.mapping);
    t.mapping = nullptr;
    t.publishedId = 0;
    return closed;
}
