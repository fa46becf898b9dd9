// The start, end and request-serving half of the macro command library
// that runs in the main program's process.
#include "vtmcall32.h"

#include "vtproto/appmsg.h"
#include "vtmcall32_text.h"
#include "vtsys/winshare.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

static_assert(sizeof(MacroRequest) == MACRO_REQUEST_SIZE, "MacroRequest layout is binding");
static_assert(offsetof(MacroRequest, module) == 132 && offsetof(MacroRequest, argCount) == 260
        && offsetof(MacroRequest, values) == 264 && offsetof(MacroRequest, flags) == 344
        && offsetof(MacroRequest, sizes) == 424 && offsetof(MacroRequest, command) == 504,
    "MacroRequest offsets");

namespace {

constexpr const char* kMainWindowMemory = "VT4IPCSharedMem";

struct IpcState {
    HWND mainWindow = nullptr;
    ProgressCallback callback = nullptr;
    bool inMainProcess = false;
    bool closing = false;
    HANDLE mapping = nullptr;
    void* view = nullptr;
    WORD optionWord = 0;
};

IpcState& ipc()
{
    static IpcState state;
    return state;
}

// The request record of another process lives in its packet mapping only
// while the request is served.
class PacketView {
public:
    explicit PacketView(DWORD packetId)
    {
        char name[40];
        std::snprintf(name, sizeof name, "VT4IPCPacket_%lu", static_cast<unsigned long>(packetId));
        m_mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, name);
        if (m_mapping)
            m_view = MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    }
    ~PacketView()
    {
        if (m_view)
            UnmapViewOfFile(m_view);
        if (m_mapping)
            CloseHandle(m_mapping);
    }
    PacketView(const PacketView&) = delete;
    PacketView& operator=(const PacketView&) = delete;
    MacroRequest* request() const { return static_cast<MacroRequest*>(m_view); }

private:
    HANDLE m_mapping = nullptr;
    void* m_view = nullptr;
};

} // namespace

namespace {

// Tokens of the texts of requests being served; they never repeat within a
// run, so a stale token finds nothing.
struct TextTable {
    std::mutex lock;
    std::map<LONG, char*> texts;
    LONG next = 0x54580001;
};

TextTable& textTable()
{
    static TextTable table;
    return table;
}

} // namespace

LONG MacroTextArguments::add(char* text)
{
    TextTable& t = textTable();
    std::lock_guard guard(t.lock);
    const LONG token = t.next++;
    if (t.next <= 0)
        t.next = 0x54580001;
    t.texts[token] = text;
    m_tokens.push_back(token);
    return token;
}

MacroTextArguments::~MacroTextArguments()
{
    TextTable& t = textTable();
    std::lock_guard guard(t.lock);
    for (LONG token : m_tokens)
        t.texts.erase(token);
}

VT_EXPORT char* MacroArgText(const MacroRequest* request, LONG index)
{
    if (!request || index < 0 || index >= request->argCount || index >= MACRO_MAX_ARGS)
        return nullptr;
    const DWORD flags = request->flags[index];
    if (flags != MACRO_ARG_IN_TEXT && flags != MACRO_ARG_OUT_TEXT)
        return nullptr;
    TextTable& t = textTable();
    std::lock_guard guard(t.lock);
    const auto it = t.texts.find(request->values[index]);
    return it == t.texts.end() ? nullptr : it->second;
}

VT_EXPORT LONG InitIpc(HWND mainWindow, ProgressCallback callback)
{
    IpcState& s = ipc();
    if (s.mainWindow)
        return 0;
    s.mainWindow = mainWindow;
    s.callback = callback;
    s.inMainProcess = true;
    s.closing = false;
    // Requests inside this process work without the published record, so
    // a failure here leaves window and callback in place.
    s.mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), kMainWindowMemory);
    if (!s.mapping)
        return 0;
    s.view = MapViewOfFile(s.mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DWORD));
    if (!s.view) {
        CloseHandle(s.mapping);
        s.mapping = nullptr;
        return 0;
    }
    const DWORD id = vtHandleId(mainWindow);
    std::memcpy(s.view, &id, sizeof id);
    return 1;
}

VT_EXPORT LONG IpcInitialize(HWND* mainWindow, ProgressCallback* callback)
{
    if (mainWindow)
        *mainWindow = ipc().mainWindow;
    if (callback)
        *callback = ipc().callback;
    return 1;
}

VT_EXPORT LONG ControlIpc(LONG code, LONG value, LONG /*reserved*/)
{
    if (code == 1) {
        ipc().optionWord = static_cast<WORD>(value & 0xFFFF);
        return 0;
    }
    return code == 0 ? -65536 : 0;
}

VT_EXPORT LONG CloseIpc(void)
{
    IpcState& s = ipc();
    s.closing = true;
    s.mainWindow = nullptr;
    s.callback = nullptr;
    if (!s.mapping)
        return 0;
    if (s.view) {
        // Another process that opens the record in between finds no window.
        const DWORD none = 0;
        std::memcpy(s.view, &none, sizeof none);
        UnmapViewOfFile(s.view);
        s.view = nullptr;
    }
    const BOOL closed = CloseHandle(s.mapping);
    s.mapping = nullptr;
    return closed;
}

VT_EXPORT LONG CallMacroFunc(HWND mainWindow, DWORD packetId, MacroRequest* request, ProgressCallback* callbackAddress)
{
    std::unique_ptr<PacketView> packet;
    if (packetId != 0) {
        packet = std::make_unique<PacketView>(packetId);
        if (!packet->request())
            return MCR_BAD_PACKET;
        request = packet->request();
    }
    if (!request || request->size != MACRO_REQUEST_SIZE || request->argCount > MACRO_MAX_ARGS)
        return MCR_BAD_RECORD;

    std::string module(request->module, strnlen(request->module, sizeof request->module - 1));
    module += ".dll";
    const auto handle
        = SendMessage(mainWindow, MSG_APP_REQUEST, REQ_LOAD_TOOL, reinterpret_cast<LPARAM>(module.c_str()));
    if (handle == 0)
        return MCR_NO_MODULE;
    // The module belongs to the main program's cache: it stays loaded even
    // when the entry is missing.
    std::string procedure(request->procedure, strnlen(request->procedure, sizeof request->procedure - 1));
    const auto entry
        = reinterpret_cast<MacroExecFunctionProc>(GetProcAddress(reinterpret_cast<HMODULE>(handle), procedure.c_str()));
    if (!entry)
        return MCR_NO_PROCEDURE;
    return entry(mainWindow, static_cast<int>(request->command & 0xFFFF), request, callbackAddress);
}

namespace {
bool menuEdAttributeValid(LONG attribute)
{
    return attribute >= 1 && attribute <= 7;
}
} // namespace

VT_EXPORT LONG VtMenuEdSet(LONG attribute, LONG /*value*/, void* /*data*/)
{
    return menuEdAttributeValid(attribute) ? MCR_NO_MODULE : -7;
}

VT_EXPORT LONG VtMenuEdShow(LONG /*show*/)
{
    return MCR_NO_MODULE;
}

VT_EXPORT LONG VtMenuEdGet(LONG attribute, LONG /*value*/, void* /*out*/)
{
    return menuEdAttributeValid(attribute) ? MCR_NO_MODULE : -7;
}
