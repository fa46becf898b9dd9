// Fuzz target of the VtChrt macro entry: the input is a run of macro
// requests, each sent to MacroExecFunction1 in-process, as the program's
// macro transport hands them over, with the main program's own frame
// around the tool.  A request's arguments are built from the input: plain
// values (numbers the tool must never follow), input texts (measured, or
// of an explicit size and not ended), input and output blocks of exactly
// their sizes, and odd flag words; the command numbers are all of the
// tool's and some it does not have.  Whatever the request, the tool
// answers one of its codes, writes no input block and nothing beyond an
// output block, and follows no plain value (the sanitizers and the exact
// sizes of the blocks catch the rest).  Each input ends as unloading the
// library ends it: the task and its charts deleted.
//
// Input, repeated while bytes last (at most 24 requests):
//   command selector (1 byte), argument count (1 byte: its value mod 24,
//   0xFF for -1), then per argument (at most 20) a kind byte and its data:
//     0 plain value: 4 bytes, little-endian
//     1 input text, size -1: length byte, the bytes (a NUL is added)
//     2 input text of an explicit size: length byte, the bytes, no NUL
//     3 input block: 2-byte length (at most 4096), the bytes
//     4 output block: length byte (its bytes preset to 0xAB)
//     5 odd flags: 4-byte flag word, size byte (signed), the bytes
// Texts never hold '/', '\\' or ':': files the commands write (appearance,
// data export) land in the target's own temporary folder.
#include "chart.h"

#include "model/programinfo.h"
#include "model/toolevent.h"
#include "ui/mainframe.h"
#include "ui/model_port.h"
#include "vtmcall32.h"

#include <vtsys/winuser.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int vtsysSelectBackend(const char* name);
VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace {

bool g_ready = false;
HWND g_frame = nullptr;
std::string g_folder;

constexpr int kCommands[] = {10020, 10040, 10050, 10060, 10070, 10080, 10090, 10100, 10110, 10120, 10130, 10140, 10150,
    10160, 10170, 10180, 10190,
    // numbers it does not serve, and one whose low 16 bits are 10040
    10030, 10010, 10200, 0, 65535, 0x10000 + 10040};

struct Reader {
    const uint8_t* p;
    size_t left;
    uint8_t byte()
    {
        if (!left)
            return 0;
        --left;
        return *p++;
    }
    uint32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::vector<uint8_t> bytes(size_t n)
    {
        n = std::min(n, left);
        std::vector<uint8_t> v(p, p + n);
        p += n;
        left -= n;
        return v;
    }
};

// An argument's data: exactly its bytes, on the heap, so that a read or
// write beyond them is seen.
struct Data {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    std::vector<uint8_t> before; // an input block's bytes, to compare after
    bool input = false;
};

void safeText(std::vector<uint8_t>& t)
{
    for (uint8_t& c : t)
        if (c == '/' || c == '\\' || c == ':' || c == 0)
            c = '_';
}

Data make(std::vector<uint8_t> content, size_t size)
{
    Data d;
    d.size = size;
    d.bytes.reset(new uint8_t[size]);
    std::memset(d.bytes.get(), 0xAB, size);
    if (!content.empty())
        std::memcpy(d.bytes.get(), content.data(), std::min(size, content.size()));
    return d;
}

void setUp()
{
    char folder[] = "/tmp/vtchrt-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    g_folder = folder;
    for (const char* v :
        {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        setenv(v, folder, 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    });
    vtsysSelectBackend("headless");
    InstallUserInterfacePort();
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    ResolveProgramPaths(path.substr(0, path.find_last_of('/') + 1));
    if (!RegisterMainFrameClass(AppInstance()))
        std::abort();
    g_ready = true;
}

// The program's frame of one input, as the program's tests open it.
HWND openFrame()
{
    auto* frame = new CMainFrame;
    const RECT place {0, 0, 400, 300};
    if (!frame->createFrame("frame", WS_OVERLAPPEDWINDOW, &place))
        std::abort();
    SetMainWindow(frame->hwnd());
    ClearToolEventTable();
    return frame->hwnd();
}

void closeFrame(HWND frame)
{
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (!g_ready)
        setUp();
    g_frame = openFrame();
    // Relative file names the commands write land in the folder of the
    // target (the run's own folder is back after the input).
    char here[4096] = {};
    if (!getcwd(here, sizeof here) || chdir(g_folder.c_str()) != 0)
        std::abort();
    Reader in {input, size};
    for (int n = 0; n < 24 && in.left; ++n) {
        const int command = kCommands[in.byte() % (sizeof kCommands / sizeof kCommands[0])];
        const uint8_t countByte = in.byte();
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        std::strcpy(r.procedure, "MacroExecFunction1");
        std::strcpy(r.module, "VTCHRT");
        r.argCount = static_cast<SHORT>(countByte == 0xFF ? -1 : countByte % 24);
        r.command = static_cast<DWORD>(command & 0xFFFF);
        std::vector<Data> data;
        data.reserve(MACRO_MAX_ARGS);
        for (int i = 0; i < std::min<int>(r.argCount, MACRO_MAX_ARGS); ++i) {
            const int kind = in.byte() % 6;
            Data d;
            switch (kind) {
            case 0:
                r.values[i] = static_cast<int32_t>(in.word());
                continue;
            case 1: {
                std::vector<uint8_t> t = in.bytes(in.byte());
                safeText(t);
                t.push_back(0);
                d = make(t, t.size());
                r.flags[i] = MACRO_ARG_IN_TEXT;
                r.sizes[i] = -1;
                d.input = true;
                break;
            }
            case 2: {
                std::vector<uint8_t> t = in.bytes(in.byte());
                safeText(t);
                d = make(t, t.size());
                r.flags[i] = MACRO_ARG_IN_TEXT;
                r.sizes[i] = static_cast<LONG>(t.size());
                d.input = true;
                break;
            }
            case 3: {
                const size_t length = (in.byte() | (in.byte() << 8)) % 4097;
                d = make(in.bytes(length), length);
                r.flags[i] = MACRO_ARG_IN;
                r.sizes[i] = static_cast<LONG>(length);
                d.input = true;
                break;
            }
            case 4: {
                const size_t length = in.byte();
                d = make({}, length);
                r.flags[i] = MACRO_ARG_OUT;
                r.sizes[i] = static_cast<LONG>(length);
                break;
            }
            default: {
                const DWORD flags = in.word();
                const int8_t sized = static_cast<int8_t>(in.byte());
                // A measured text ends in its NUL, as the transport makes
                // it; every other size is exactly the bytes there are (fewer
                // than asked for where the input ends).
                std::vector<uint8_t> t = in.bytes(sized > 0 ? static_cast<size_t>(sized) : 0);
                safeText(t);
                if (sized < 0)
                    t.assign(1, 0);
                d = make(t, t.size());
                r.flags[i] = flags;
                r.sizes[i] = sized < 0 ? sized : static_cast<LONG>(t.size());
                d.input = (flags & MACRO_ARG_IN) && !(flags & MACRO_ARG_OUT);
                break;
            }
            }
            r.values[i] = reinterpret_cast<LONG_PTR>(d.bytes.get());
            if (d.input)
                d.before.assign(d.bytes.get(), d.bytes.get() + d.size);
            data.push_back(std::move(d));
        }
        ProgressCallback progress = nullptr;
        const int result = MacroExecFunction1(g_frame, command, &r, &progress);
        if (result < 0 && result != chrt::kNoWindow && result != chrt::kUnknown && result != chrt::kBadArgument)
            std::abort();
        for (const Data& d : data)
            if (d.input && d.size && std::memcmp(d.before.data(), d.bytes.get(), d.size) != 0)
                std::abort();
    }
    // The library unloaded: the task, its charts and own data sets go;
    // then the frame.
    chrt::DropTask();
    closeFrame(g_frame);
    g_frame = nullptr;
    if (chdir(here) != 0)
        std::abort();
    return 0;
}
