// The half of the library that serves requests in the main program's
// process (CallMacroFunc), and its smaller services: calls on the
// user-interface thread (CallIpc), starting other programs (VtAppRun) and
// the template mode command.
#include "failure.h"
#include "packet.h"
#include "state.h"

#include "vtbase/process.h"
#include "vtproto/appmsg.h"
#include "vtsys/winshare.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace vtmcall {

namespace {

// The packet of another process, copied in while one request is served.
class PacketView {
public:
    PacketView() = default;
    ~PacketView()
    {
        if (m_mapping)
            CloseHandle(m_mapping);
    }
    PacketView(const PacketView&) = delete;
    PacketView& operator=(const PacketView&) = delete;

    // 0, or the code of the failure; the request's values then point into
    // this process's copy of the packet.  The packet is copied out with
    // plain reads, never through a view: its sender may shrink it while we
    // read, and a view would then fault where it ended.
    LONG open(DWORD packetId)
    {
        char name[kPacketNameSize];
        std::snprintf(name, sizeof name, kPacketNameFormat, static_cast<unsigned long>(packetId));
        m_mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, name);
        if (!m_mapping)
            return MCR_BAD_PACKET;
        // Offsets in a packet are 32-bit: no honest packet is larger.
        const ULONGLONG size = vtsysMappingSize(m_mapping);
        if (size < MACRO_REQUEST_SIZE || size > INT32_MAX)
            return MCR_BAD_PACKET;
        try {
            m_copy.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return MCR_BAD_PACKET;
        }
        if (vtsysReadMapping(m_mapping, 0, m_copy.data(), m_copy.size()) != m_copy.size())
            return MCR_BAD_PACKET; // shrunk while we read
        return readPacket(m_copy.data(), m_copy.size(), &m_request);
    }
    MacroRequest* request() { return &m_request; }

    // Copies the output arguments back into the packet; false when the
    // packet no longer holds them.
    bool returnOutputs()
    {
        for (int i = 0; i < m_request.argCount; ++i) {
            if (!(m_request.flags[i] & MACRO_ARG_OUT) || m_request.values[i] == 0 || m_request.sizes[i] <= 0)
                continue;
            const auto* data = reinterpret_cast<const unsigned char*>(m_request.values[i]);
            const auto offset = static_cast<ULONGLONG>(data - m_copy.data());
            const auto length = static_cast<SIZE_T>(m_request.sizes[i]);
            if (vtsysWriteMapping(m_mapping, offset, data, length) != length)
                return false;
        }
        return true;
    }

private:
    MacroRequest m_request {};
    HANDLE m_mapping = nullptr;
    std::vector<unsigned char> m_copy;
};

// A module name of the tool folder: no folder, no way out of it.
bool plainModuleName(const char* name)
{
    const std::string_view s(name);
    if (s.empty() || s.find("..") != std::string_view::npos)
        return false;
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// Macro entries of tools are named "MacroExecFunction", optionally with a
// prefix ("OpsMacroExecFunction") and a number ("MacroExecFunction1").
// Other names are not served: a request must not reach a tool's other
// exports or, through the module's dependencies, any function at all.
bool macroEntryName(const char* name)
{
    constexpr std::string_view stem = "MacroExecFunction";
    std::string_view s(name);
    while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    if (s.size() < stem.size() || s.substr(s.size() - stem.size()) != stem)
        return false;
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// ---- Programs started by VtAppRun -------------------------------------

struct StartedPrograms {
    std::mutex mutex;
    std::vector<pid_t> running; // newest first
};

StartedPrograms& startedPrograms()
{
    static StartedPrograms* p = new StartedPrograms;
    return *p;
}

// A command line split at blanks; double quotes group, as programs of the
// system expect, and two of them inside quotes stand for one.
std::vector<std::string> splitCommandLine(const char* commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* p = commandLine; *p; ++p) {
        if (*p == '"') {
            if (quoted && p[1] == '"') {
                word += '"';
                ++p;
            } else {
                quoted = !quoted;
            }
            inWord = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

pid_t spawnProgram(const char* commandLine)
{
    const std::vector<std::string> words = splitCommandLine(commandLine);
    return words.empty() ? -1 : vtbase::spawnProcess(words, true);
}

// True while the program runs; reaps it when it has ended.
bool stillRunning(pid_t pid)
{
    return vtbase::reapProcess(pid, nullptr, WNOHANG) == 0;
}

} // namespace

void terminateStartedPrograms()
{
    std::vector<pid_t> programs;
    {
        StartedPrograms& p = startedPrograms();
        std::lock_guard lock(p.mutex);
        programs.swap(p.running);
    }
    for (const pid_t pid : programs)
        if (stillRunning(pid)) {
            kill(pid, SIGKILL);
            vtbase::reapProcess(pid);
        }
}

} // namespace vtmcall

using namespace vtmcall;

// How the receiver knows whom it serves: the main window's handler asks the
// system layer for the sending process of the message
// (vtsysMessageSenderProcess()).  A request of this process comes as the
// address of its record (packetId 0); one of another process comes by
// packet id only, with lParam 0, and the handler refuses an address from
// another process.  The packet itself lies in the user's own session
// namespace, so its sender runs as the same user.
VT_EXPORT LONG CallMacroFunc(HWND mainWindow, DWORD packetId, MacroRequest* request, ProgressCallback* callbackAddress)
{
    PacketView packet;
    if (packetId != 0) {
        if (const LONG rc = packet.open(packetId); rc != 0)
            return rc;
        request = packet.request();
    }
    if (!request || request->size != MACRO_REQUEST_SIZE || request->argCount > MACRO_MAX_ARGS)
        return MCR_BAD_RECORD;

    const std::string module(request->module, strnlen(request->module, sizeof request->module - 1));
    if (!plainModuleName(module.c_str()))
        return MCR_NO_MODULE;
    const std::string fileName = module + ".dll";
    const auto handle = reinterpret_cast<HMODULE>(
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_LOAD_TOOL, reinterpret_cast<LPARAM>(fileName.c_str())));
    if (!handle)
        return MCR_NO_MODULE;
    // The module belongs to the main program's cache: it stays loaded even
    // when the entry is missing.
    const std::string procedure(request->procedure, strnlen(request->procedure, sizeof request->procedure - 1));
    if (!macroEntryName(procedure.c_str()))
        return MCR_NO_PROCEDURE;
    const FARPROC address = GetProcAddress(handle, procedure.c_str());
    // Only the module's own export: a symbol found in a library that the
    // module uses is not a macro entry of the tool.
    if (!address || vtsysModuleFromAddress(reinterpret_cast<const void*>(address)) != handle)
        return MCR_NO_PROCEDURE;
    const auto entry = reinterpret_cast<MacroExecFunctionProc>(address);
    const LONG result = entry(mainWindow, static_cast<int>(request->command & 0xFFFF), request, callbackAddress);
    if (packetId != 0 && !packet.returnOutputs())
        return MCR_BAD_PACKET;
    return result;
}

VT_EXPORT LONG CallIpc(LONG userData, WORD code, UiThreadProcedure procedure)
{
    HWND window = knownMainWindow();
    if (!window) {
        if (const LONG rc = findMainWindow(); rc != 0)
            return rc;
        window = knownMainWindow();
    }
    // The block is an address of this process: the main window serves it
    // only for callers inside the main program's process.  One block per
    // call keeps threads apart.
    struct {
        LONG userData;
        UiThreadProcedure procedure;
    } block {userData, procedure};
    return static_cast<LONG>(SendMessage(window, MSG_RUN_ON_UI_THREAD, code, reinterpret_cast<LPARAM>(&block)));
}

VT_EXPORT LONG VtAppRun(const char* commandLine, WORD /*showCommand*/, WORD flags)
{
    if (!commandLine)
        return 0;
    const pid_t pid = spawnProgram(commandLine);
    if (pid <= 0)
        return vtmcall::sayAnswerFailed("VtAppRun", 0, "the program could not be started");
    HWND foreground = GetForegroundWindow();
    if (flags & 2) {
        HWND main = knownMainWindow();
        const bool mainEnabled = main && IsWindowEnabled(main);
        const bool foregroundEnabled = foreground && IsWindowEnabled(foreground);
        if (main)
            EnableWindow(main, FALSE);
        if (foreground)
            EnableWindow(foreground, FALSE);
        while (stillRunning(pid)) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (foreground)
            SetForegroundWindow(foreground);
        if (main && mainEnabled)
            EnableWindow(main, TRUE);
        if (foreground && foregroundEnabled)
            EnableWindow(foreground, TRUE);
        return 1;
    }
    if (flags & 1) {
        StartedPrograms& p = startedPrograms();
        std::lock_guard lock(p.mutex);
        p.running.insert(p.running.begin(), pid);
        return 1;
    }
    // Nobody waits for this one: a thread reaps it when it ends.
    std::thread([pid] { vtbase::reapProcess(pid); }).detach();
    return 1;
}

VT_EXPORT LONG VtTemplateMode(SHORT mode)
{
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.argCount = 1;
    request.values[0] = mode;
    const unsigned said = vtmcall::failuresSaid();
    return vtmcall::sayServerAnswer(
        "VtTemplateMode", "VTMCALL32", said, SendNamedRequest(&request, 24000, "MacroExecFunction", "VTMCALL32"));
}

VT_EXPORT const char* LoadLibraryText(UINT id)
{
    // One buffer per thread: a text stays valid while other threads load
    // theirs.
    thread_local char buffer[256] = "";
    char text[sizeof buffer];
    if (LoadString(vtsysModuleFromAddress(reinterpret_cast<const void*>(&LoadLibraryText)), id, text, sizeof text) > 0)
        std::memcpy(buffer, text, sizeof buffer);
    return buffer;
}
