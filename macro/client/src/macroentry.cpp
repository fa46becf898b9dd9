// The library's own macro entry: requests to module "VTMCALL32" with the
// procedure "MacroExecFunction".  It runs in the main program's process on
// its user-interface thread (called by CallMacroFunc while the sender
// waits).  Commands of the main program are served here with application
// requests or handed to the main window as MSG_MACRO_COMMAND.
#include "appcommands.h"
#include "docinfo.h"
#include "failure.h"
#include "pixelaccess.h"
#include "requestargs.h"
#include "state.h"

#include "vtproto/appmsg.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using vtmcall::appArg;
using vtmcall::appRequest;

// The room in bytes behind argument `n`: the declared size of an output,
// `fallback` for a plain address (a caller inside this process).
size_t room(const MacroRequest* r, int n, size_t fallback)
{
    if (n < 1 || n > r->argCount || n > MACRO_MAX_ARGS)
        return 0;
    if (r->flags[n - 1] & MACRO_ARG_OUT)
        return r->sizes[n - 1] > 0 ? static_cast<size_t>(r->sizes[n - 1]) : 0;
    return fallback;
}

// Asks for a text (at most REQ_TEXT_BUFFER_SIZE bytes) and copies it into
// the buffer of argument 1 as far as it has room; -7 without a buffer.
LONG textInto(HWND mainWindow, const MacroRequest* r, WPARAM code, bool spaceForNul = false)
{
    auto* out = reinterpret_cast<char*>(appArg(r, 1));
    const size_t size = room(r, 1, REQ_TEXT_BUFFER_SIZE);
    if (!out || size == 0)
        return MCR_BAD_ARGUMENT;
    char text[REQ_TEXT_BUFFER_SIZE + 1] = "";
    appRequest(mainWindow, code, reinterpret_cast<LPARAM>(text));
    text[REQ_TEXT_BUFFER_SIZE] = '\0';
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, length);
    out[length] = spaceForNul ? ' ' : '\0';
    if (spaceForNul && length + 1 < size)
        out[length + 1] = '\0';
    return 0;
}

// Stores a 16-bit value at argument 1; -7 without room for it.
LONG storeShort(const MacroRequest* r, LRESULT value)
{
    auto* out = reinterpret_cast<void*>(appArg(r, 1));
    if (!out || room(r, 1, sizeof(int16_t)) < sizeof(int16_t))
        return MCR_BAD_ARGUMENT;
    const auto v = static_cast<int16_t>(value);
    std::memcpy(out, &v, sizeof v);
    return 0;
}

constexpr WORD kOutputText = 26230;

// The argument list of a command handed to the main window.
MacroCommandArgs commandArgs(WORD command, const MacroRequest* r)
{
    MacroCommandArgs args {};
    args.argCount = static_cast<SHORT>(std::clamp<int>(r->argCount, 0, MACRO_MAX_ARGS));
    for (int i = 0; i < args.argCount; ++i)
        args.values[i] = r->values[i];
    if (command == kOutputText && args.argCount >= 1) {
        // The text's length, NULs inside it included, from the size the
        // transport copied (a measured text: -1, up to its first NUL).
        args.argCount = 2;
        const bool sized = (r->flags[0] & MACRO_ARG_IN) && r->sizes[0] > 0;
        args.values[1] = sized ? r->sizes[0] - 1 : -1;
    }
    return args;
}

// The most any of the main program's commands writes into one output (a
// window or file name, a DDE reply).
constexpr size_t kMostCommandOutput = 4096;

// The outputs of a forwarded request, each in a buffer of the most a
// command writes: the main program's commands do not know the room the
// caller declared, and a request from another process may declare less
// than the command writes.  Only the declared bytes go back.
class OutputRoom {
public:
    OutputRoom(const MacroRequest* r, MacroCommandArgs& args)
    {
        for (int i = 0; i < args.argCount && i < r->argCount; ++i) {
            if (!(r->flags[i] & MACRO_ARG_OUT) || args.values[i] == 0 || r->sizes[i] < 0
                || static_cast<size_t>(r->sizes[i]) >= kMostCommandOutput)
                continue;
            Output o {reinterpret_cast<char*>(args.values[i]), static_cast<size_t>(r->sizes[i]),
                std::vector<char>(kMostCommandOutput + 1, 0)};
            if (r->flags[i] & MACRO_ARG_IN)
                std::memcpy(o.buffer.data(), o.caller, o.size);
            args.values[i] = reinterpret_cast<LONG_PTR>(o.buffer.data());
            m_outputs.push_back(std::move(o));
        }
    }
    ~OutputRoom()
    {
        for (const Output& o : m_outputs)
            std::memcpy(o.caller, o.buffer.data(), o.size);
    }
    OutputRoom(const OutputRoom&) = delete;
    OutputRoom& operator=(const OutputRoom&) = delete;

private:
    struct Output {
        char* caller;
        size_t size;
        std::vector<char> buffer;
    };
    std::vector<Output> m_outputs;
};

LONG forward(HWND mainWindow, WORD command, const MacroRequest* r)
{
    MacroCommandArgs args = commandArgs(command, r);
    LONG answer = 0;
    {
        const OutputRoom room(r, args);
        answer
            = static_cast<LONG>(SendMessage(mainWindow, MSG_MACRO_COMMAND, command, reinterpret_cast<LPARAM>(&args)));
    }
    // The main program says why it refused a command, or the tool that
    // served it does; only a command it has no server for (-4) is unsaid.
    if (answer < 0 && answer != MCR_NO_PROCEDURE)
        vtmcall::noteFailureSaid();
    return answer;
}

// ---- Area block of VtAoiGet (2078, 2079) ---------------------------------
// The macro's 32-byte block: 0 i32 window (0 the active one), 4 i16 shape,
// 8 i32 left, 12 top, 16 right, 20 bottom, 24 i32 point buffer, 28 i16
// point count.
constexpr size_t kAreaBlockSize = 32;

LONG areaShape(HWND mainWindow, const MacroRequest* r, bool withPoints)
{
    auto* block = reinterpret_cast<unsigned char*>(appArg(r, 1));
    if (!block || room(r, 1, kAreaBlockSize) < kAreaBlockSize)
        return MCR_BAD_ARGUMENT;
    int32_t window = 0;
    std::memcpy(&window, block, sizeof window);
    AoiShapeRequest request {};
    request.window = vtHandleFromId<HWND>(static_cast<uint32_t>(window));
    appRequest(mainWindow, REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&request));
    auto* points = reinterpret_cast<POINT*>(appArg(r, 2));
    if (withPoints && points && request.count > 0) {
        // The main program writes every point: read them into a buffer of
        // their number, then give the caller what its buffer holds.
        std::vector<POINT> all(static_cast<size_t>(request.count));
        AoiShapeRequest again {};
        again.window = vtHandleFromId<HWND>(static_cast<uint32_t>(window));
        again.points = all.data();
        appRequest(mainWindow, REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&again));
        const size_t fits = room(r, 2, all.size() * sizeof(POINT)) / sizeof(POINT);
        const size_t n = std::min({fits, all.size(), static_cast<size_t>(std::max<short>(again.count, 0))});
        std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), points);
        request = again;
    }
    const int16_t shape = request.shape;
    const int32_t rect[4] = {request.left, request.top, request.right, request.bottom};
    const int32_t noBuffer = 0;
    const int16_t count = request.count;
    std::memcpy(block + 4, &shape, sizeof shape);
    std::memcpy(block + 8, rect, sizeof rect);
    std::memcpy(block + 24, &noBuffer, sizeof noBuffer);
    std::memcpy(block + 28, &count, sizeof count);
    return 0;
}

// ---- Paste settings (REQ_PASTE_PARAMS) ----------------------------------
struct PasteSettings {
    int32_t operation; // 0 read, 1 write
    int32_t setting[4];
};

PasteSettings readPaste(HWND mainWindow)
{
    PasteSettings p {};
    appRequest(mainWindow, REQ_PASTE_PARAMS, reinterpret_cast<LPARAM>(&p));
    return p;
}

LONG writePaste(HWND mainWindow, int index, LONG_PTR value, unsigned limit)
{
    const unsigned v = static_cast<uint16_t>(value);
    if (v > limit)
        return MCR_BAD_ARGUMENT;
    PasteSettings p = readPaste(mainWindow);
    p.operation = 1;
    p.setting[index] = static_cast<int32_t>(v);
    appRequest(mainWindow, REQ_PASTE_PARAMS, reinterpret_cast<LPARAM>(&p));
    return 0;
}

// ---- Progress display of VtTrackBar (3140) ------------------------------
struct ProgressRelay {
    int32_t code;
    int16_t first;
    int16_t second;
    const char* text;
};

LONG relayProgress(
    HWND mainWindow, ProgressCallback* callbackAddress, int code, int16_t first, int16_t second, const char* text)
{
    // The callback is the main program's own: called directly it gets the
    // text's full address, which a 32-bit field of the relay block would cut.
    if (callbackAddress && *callbackAddress)
        return (*callbackAddress)(code, first, second, reinterpret_cast<LPARAM>(text));
    ProgressRelay relay {code, first, second, text};
    return static_cast<LONG>(appRequest(mainWindow, REQ_CALL_PROGRESS, reinterpret_cast<LPARAM>(&relay)));
}

LONG trackBar(HWND mainWindow, WORD command, const MacroRequest* r, ProgressCallback* callbackAddress)
{
    static const char kLock[] = "lock";
    switch (appArg(r, 1)) {
    case 1:
        relayProgress(mainWindow, callbackAddress, PROGRESS_BEGIN, 0, 0, reinterpret_cast<const char*>(appArg(r, 3)));
        relayProgress(mainWindow, callbackAddress, PROGRESS_RESERVE, 0, 0, kLock);
        relayProgress(mainWindow, callbackAddress, PROGRESS_RANGE, 0, static_cast<int16_t>(appArg(r, 2)), nullptr);
        return forward(mainWindow, command, r);
    case 2:
        return relayProgress(mainWindow, callbackAddress, PROGRESS_STEP, static_cast<int16_t>(appArg(r, 2)), 0, kLock);
    case 3:
        relayProgress(mainWindow, callbackAddress, PROGRESS_END, 0, 0, kLock);
        return forward(mainWindow, command, r);
    default:
        return forward(mainWindow, command, r);
    }
}

// ---- MacroWait (13330) ---------------------------------------------------
void dispatchWaiting()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

LONG macroWait(HWND mainWindow, int16_t tenths)
{
    if (tenths == 0) {
        dispatchWaiting();
        return 0;
    }
    HWND active = GetActiveWindow();
    const DWORD start = GetTickCount();
    const bool mainEnabled = mainWindow && IsWindowEnabled(mainWindow);
    if (mainWindow)
        EnableWindow(mainWindow, FALSE);
    const bool other = active && active != mainWindow;
    const bool activeEnabled = other && IsWindowEnabled(active);
    if (other)
        EnableWindow(active, FALSE);
    const int64_t total = static_cast<int64_t>(tenths) * 100;
    while (static_cast<int64_t>(GetTickCount() - start) < total) {
        dispatchWaiting();
        while (total - static_cast<int64_t>(GetTickCount() - start) > 100)
            Sleep(100);
        if (total - static_cast<int64_t>(GetTickCount() - start) > 0)
            Sleep(static_cast<DWORD>(total - static_cast<int64_t>(GetTickCount() - start)));
    }
    if (mainEnabled)
        EnableWindow(mainWindow, TRUE);
    if (activeEnabled)
        EnableWindow(active, TRUE);
    return 0;
}

// An empty or null text is no text.
const char* textOrNull(LONG_PTR value)
{
    const auto* text = reinterpret_cast<const char*>(value);
    return text && *text ? text : nullptr;
}

struct OutputBlock {
    int32_t flags;
    const char* text;
    int32_t value;
};

// The commands that the main program serves (MSG_MACRO_COMMAND), sorted.
constexpr WORD kForwarded[] = {2000, 2010, 2020, 2030, 2040, 2050, 2060, 2070, 2075, 2076, 2077, 2080, 3150, 10090,
    10170, 11110, 15060, 17000, 17010, 17020, 17030, 17040, 21000, 21010, 22560, 23000, 23010, 23020, 23025, 23030,
    23040, 23050, 23060, 23070, 23080, 23090, 23091, 23092, 23093, 23095, 23096, 23097, 23098, 23100, 23110, 23120,
    23130, 23140, 23145, 23150, 23160, 23170, 23180, 23190, 23200, 23210, 23215, 23216, 23220, 23230, 23232, 23240,
    23250, 23260, 23270, 23271, 23280, 23290, 23300, 23310, 23320, 23330, 23340, 23350, 23360, 23370, 23380, 23390,
    23391, 23392, 23393, 23394, 23395, 24000, 25000, 26000, 26100, 26200, 26210, 26220, 26230, 26240, 26400, 27050,
    32000, 32102, 32200, 32201, 32202};

static_assert(std::is_sorted(std::begin(kForwarded), std::end(kForwarded)), "searched by halves");

template<size_t N> bool listed(const WORD (&table)[N], WORD command)
{
    return std::binary_search(table, table + N, command);
}

} // namespace

// The entry has the tool protocol's type exactly (MacroExecFunctionProc):
// the caller calls it through that type.
VT_EXPORT int WINAPI MacroExecFunction(
    HWND mainWindow, int commandNumber, void* request, ProgressCallback* callbackAddress)
{
    const WORD command = static_cast<WORD>(commandNumber);
    auto* r = static_cast<MacroRequest*>(request);
    if (!r)
        return MCR_BAD_RECORD;
    if (LONG result = 0; vtmcall::servePixelCommand(mainWindow, command, r, &result))
        return result;
    if (LONG result = 0; vtmcall::serveDocInfoCommand(mainWindow, command, r, &result))
        return result;
    if (LONG result = 0; vtmcall::serveAppCommand(mainWindow, command, r, &result))
        return result;
    switch (command) {
    case 2078:
        return areaShape(mainWindow, r, false);
    case 2079:
        return areaShape(mainWindow, r, true);
    case 3110:
        appRequest(mainWindow, REQ_ARRANGE, 0);
        return 0;
    case 3130:
        return textInto(mainWindow, r, REQ_GET_MODULE_FOLDER, appArg(r, 2) == 1);
    case 3135:
        return textInto(mainWindow, r, REQ_GET_DATA_PATH);
    case 3140:
        return trackBar(mainWindow, command, r, callbackAddress);
    case 3160:
        return textInto(mainWindow, r, REQ_GET_PROFILE_PATH);
    case 3170:
        return textInto(mainWindow, r, REQ_GET_CAPTION);
    case 3175:
        return textInto(mainWindow, r, REQ_GET_VERSION);
    case 3176:
        return storeShort(r, readPaste(mainWindow).setting[0]);
    case 3177:
        return storeShort(r, readPaste(mainWindow).setting[1]);
    case 3178:
        return storeShort(r, readPaste(mainWindow).setting[3]);
    case 3182:
        return storeShort(r, readPaste(mainWindow).setting[2]);
    case 3179:
        return writePaste(mainWindow, 0, appArg(r, 1), 0xFFFF);
    case 3180:
        return writePaste(mainWindow, 1, appArg(r, 1), 0xFFFF);
    case 3181:
        return writePaste(mainWindow, 3, appArg(r, 1), 2);
    case 3183:
        return writePaste(mainWindow, 2, appArg(r, 1), 100);
    case 3184:
        return storeShort(r, appRequest(mainWindow, REQ_GET_TOOL_FLAG, 0));
    case 3186:
        return storeShort(r, appRequest(mainWindow, REQ_GET_TILE_OPTIONS, 0));
    case 3188:
        return storeShort(r, appRequest(mainWindow, REQ_GET_SYNC_VIEW, 0));
    case 3190:
        return storeShort(r, appRequest(mainWindow, REQ_GET_DARK_MODE, 0));
    case 3185:
        appRequest(mainWindow, REQ_SET_TOOL_FLAG, static_cast<uint16_t>(appArg(r, 1)));
        return 0;
    case 3187:
        appRequest(mainWindow, REQ_SET_TILE_OPTIONS, static_cast<uint16_t>(appArg(r, 1)));
        return 0;
    case 3189:
        appRequest(mainWindow, REQ_SET_SYNC_VIEW, static_cast<uint16_t>(appArg(r, 1)));
        return 0;
    case 3191:
        appRequest(mainWindow, REQ_SET_DARK_MODE, static_cast<uint16_t>(appArg(r, 1)));
        return 0;
    case 13300: {
        struct {
            const char* macroFile;
            const char* macroName;
            int32_t macroNumber;
        } script {textOrNull(appArg(r, 2)), textOrNull(appArg(r, 1)), -1};
        return static_cast<LONG>(appRequest(mainWindow, REQ_OPEN_SCRIPT, reinterpret_cast<LPARAM>(&script)));
    }
    case 13310: {
        OutputBlock output {static_cast<int32_t>(appArg(r, 2)), reinterpret_cast<const char*>(appArg(r, 1)),
            static_cast<int32_t>(appArg(r, 3))};
        return static_cast<LONG>(appRequest(mainWindow, REQ_MACRO_PROMPT, reinterpret_cast<LPARAM>(&output)));
    }
    case 13330:
        return macroWait(mainWindow, static_cast<int16_t>(appArg(r, 1)));
    default:
        break;
    }
    if (listed(kForwarded, command))
        return forward(mainWindow, command, r);
    return MCR_UNKNOWN_COMMAND;
}

VT_EXPORT LONG VtMcallForwardedCommand(const MacroRequest* request, WORD command, MacroCommandArgs* args)
{
    // The numbers the entry serves itself (pixels, documents, the program's
    // windows, its own switch) are none of the forwarded ones.
    if (!request || !args || !listed(kForwarded, command))
        return 0;
    *args = commandArgs(command, request);
    return 1;
}

VT_EXPORT void VtMcallNoteFailureSaid(void)
{
    vtmcall::noteFailureSaid();
}
