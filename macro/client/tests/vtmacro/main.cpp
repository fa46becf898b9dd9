// vtmacro: calls a macro command in a running main program from another
// process, through the macro command library, and prints what came back.
//
//   vtmacro [options] MODULE PROCEDURE COMMAND [ARGUMENT...]
//   vtmacro --serve   plays a main program instead: publishes a main window
//                     that loads tools and serves requests, prints "ready",
//                     and ends after 20 s; its active image is 8-bit grey,
//                     100 x 3, pixel (x, y) = x + 3 y.  Its window has a
//                     menu (File: "&Open...\tCtrl+O" 102, "&Close" 103
//                     disabled) and owns a tool window "Segment" (label
//                     "Threshold:", an edit holding "12", a button "&Apply"
//                     1002).  Sent to its window, WM_USER + 1 answers how
//                     often command 102 came, WM_USER + 2 how often Apply
//                     was clicked, WM_USER + 3 the sum of row 2 of the image
//                     as the image core holds it.
//
// Arguments, in order:
//   i:N            a plain value
//   s:TEXT         an input text (size -1: measured)
//   o:N            an output text with room for N bytes
//   b:N            an output block of N bytes
//   x:FLAGS:SIZE   a buffer of SIZE bytes (at least 0) with these flags and
//                  this size as declared, e.g. x:0x3000:-1
// Options:
//   --next-id N       the next packet id this process takes
//   --record-size N   the record size (508)
//   --count N         the argument count written into the record
//   --repeat N        send the request N times
//   --forge-oversize  send, instead, a packet whose record declares more
//                     data than its mapping holds
//   --threads N       send instead, from N threads at once, command 1 of
//                     the test tool with a text of each thread's own, and
//                     print "threads ok" when every answer was right
//
// Output: "result R" per request; then per output "out<i> TEXT" or
// "block<i> HEX"; "overrun <i>" when bytes past a declared size changed.
// Exit status: 0 sent, 1 bad arguments, 3 no main program for --forge-oversize.
#include "vtmcall32.h"

#include "corimg.h"

#include "vtproto/appmsg.h"
#include "vtsys/winctrl.h"
#include "vtsys/winshare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kGuard = 16;
constexpr unsigned char kGuardByte = 0x5A;

struct Buffer {
    std::vector<unsigned char> bytes; // declared room, then the guard
    size_t room = 0;
    bool text = false;
    bool output = false;
};

int usage()
{
    std::fprintf(stderr, "usage: vtmacro [options] MODULE PROCEDURE COMMAND [i:N|s:TEXT|o:N|b:N|x:FLAGS:SIZE]...\n");
    return 1;
}

// The main window published by the main program, as another process finds it.
HWND publishedMainWindow()
{
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, "VT4IPCSharedMem");
    if (!mapping)
        return nullptr;
    DWORD id = 0;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof id)) {
        std::memcpy(&id, view, sizeof id);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return id ? vtHandleFromId<HWND>(id) : nullptr;
}

// A packet of 516 bytes whose one input argument claims 100000 bytes.
int forgeOversize(const char* module, const char* procedure, DWORD command)
{
    HWND main = publishedMainWindow();
    if (!main)
        return 3;
    const DWORD id = 4000000000u;
    char name[32];
    std::snprintf(name, sizeof name, "VT4IPCPacket_%lu", static_cast<unsigned long>(id));
    HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, MACRO_REQUEST_SIZE + 8, name);
    auto* view = static_cast<unsigned char*>(mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr);
    if (!view)
        return 3;
    const DWORD size = MACRO_REQUEST_SIZE;
    const SHORT count = 1;
    const LONG offset = MACRO_REQUEST_SIZE, declared = 100000;
    const DWORD flags = MACRO_ARG_IN;
    std::memcpy(view + 0, &size, 4);
    std::strncpy(reinterpret_cast<char*>(view + 4), procedure, 127);
    std::strncpy(reinterpret_cast<char*>(view + 132), module, 127);
    std::memcpy(view + 260, &count, 2);
    std::memcpy(view + 264, &offset, 4);
    std::memcpy(view + 344, &flags, 4);
    std::memcpy(view + 424, &declared, 4);
    std::memcpy(view + 504, &command, 4);
    const LRESULT result = SendMessage(main, MSG_MACRO_REQUEST, id, 0);
    std::printf("result %ld\n", static_cast<long>(result));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
}

// Each thread sends its own text and checks that it comes back reversed.
int fromThreads(const char* module, const char* procedure, long threads)
{
    std::vector<int> wrong(static_cast<size_t>(threads), 0);
    std::vector<std::thread> running;
    for (long t = 0; t < threads; ++t)
        running.emplace_back([t, module, procedure, &wrong] {
            for (int k = 0; k < 20; ++k) {
                const std::string text = "t" + std::to_string(t) + "k" + std::to_string(k);
                char out[32] = "";
                int32_t block[2] = {};
                MacroRequest r {};
                r.size = MACRO_REQUEST_SIZE;
                r.argCount = 4;
                r.values[0] = reinterpret_cast<LONG_PTR>(text.c_str());
                r.flags[0] = MACRO_ARG_IN_TEXT;
                r.sizes[0] = -1;
                r.values[1] = reinterpret_cast<LONG_PTR>(out);
                r.flags[1] = MACRO_ARG_OUT_TEXT;
                r.sizes[1] = sizeof out;
                r.values[2] = reinterpret_cast<LONG_PTR>(block);
                r.flags[2] = MACRO_ARG_OUT;
                r.sizes[2] = sizeof block;
                r.values[3] = t;
                const LONG result = SendNamedRequest(&r, 1, procedure, module);
                if (result != 100 + t || std::string(out) != std::string(text.rbegin(), text.rend())
                    || block[0] != static_cast<int32_t>(text.size()) || block[1] != 2 * t)
                    ++wrong[static_cast<size_t>(t)];
            }
        });
    for (std::thread& t : running)
        t.join();
    for (long t = 0; t < threads; ++t)
        if (wrong[static_cast<size_t>(t)])
            std::printf("thread %ld wrong %d\n", t, wrong[static_cast<size_t>(t)]);
        else
            std::printf("thread %ld ok\n", t);
    return 0;
}

CORIMG servedImage()
{
    static CORIMG image = -1;
    if (image >= 0)
        return image;
    image = CorImgCreate(100, 3, IMC_GRAY, 0);
    if (CORAREA area = image >= 0 ? CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr) : nullptr) {
        unsigned char row[100];
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 100; ++x)
                row[x] = static_cast<unsigned char>(x + 3 * y);
            CorImgWriteRow(area, y, row, 0);
        }
        CorImgCloseArea(area);
    }
    return image;
}

int g_openCommands = 0;
int g_applyClicks = 0;

LONG servedRowSum(int row)
{
    unsigned char pixels[100] = {};
    if (CORAREA area = CorImgOpenArea(servedImage(), COR_ACCESS_READ, nullptr)) {
        CorImgReadRow(area, row, pixels, 0);
        CorImgCloseArea(area);
    }
    LONG sum = 0;
    for (unsigned char p : pixels)
        sum += p;
    return sum;
}

INT_PTR CALLBACK toolProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && wParam == MAKEWPARAM(1002, BN_CLICKED)) {
        ++g_applyClicks;
        return TRUE;
    }
    return FALSE;
}

const VtDlgItem kToolItems[] = {
    {-1, "STATIC", "Threshold:", 0, 0, 4, 4, 40, 10},
    {1001, "EDIT", "12", WS_TABSTOP, 0, 50, 4, 40, 12},
    {1002, "BUTTON", "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 0, 4, 20, 40, 14},
};
const VtDlgTemplate kTool {nullptr, 0, "Segment", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 40, kToolItems,
    static_cast<int>(sizeof kToolItems / sizeof kToolItems[0]), nullptr, 0};

LRESULT CALLBACK servingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == 102)
            ++g_openCommands;
        return 0;
    case WM_USER + 1:
        return g_openCommands;
    case WM_USER + 2:
        return g_applyClicks;
    case WM_USER + 3:
        return servedRowSum(2);
    case MSG_APP_REQUEST:
        if (wParam == REQ_INTERFACE_VERSION)
            return 41;
        if (wParam == REQ_ACTIVE_IMAGE)
            return servedImage();
        if (wParam == REQ_LOAD_TOOL && vtsysMessageSenderProcess() == 0 && lParam
            && !std::strpbrk(reinterpret_cast<const char*>(lParam), "/\\"))
            return reinterpret_cast<LRESULT>(LoadLibrary(reinterpret_cast<const char*>(lParam)));
        return 0;
    case MSG_MACRO_REQUEST:
        if (vtsysMessageSenderProcess() != 0 && lParam)
            return MCR_BAD_PACKET;
        return CallMacroFunc(window, static_cast<DWORD>(wParam), reinterpret_cast<MacroRequest*>(lParam), nullptr);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

int serve()
{
    WNDCLASS wc {};
    wc.lpfnWndProc = servingProc;
    wc.lpszClassName = "VtMacroServe";
    RegisterClass(&wc);
    HWND main = CreateWindow(wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!main || InitIpc(main, nullptr) != 1)
        return 3;
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 102, "&Open...\tCtrl+O");
    AppendMenu(file, MF_STRING | MF_GRAYED, 103, "&Close");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    SetMenu(main, bar);
    const HWND tool = CreateDialogIndirect(nullptr, &kTool, main, &toolProc);
    if (!tool)
        return 3;
    SetActiveWindow(tool);
    std::printf("ready\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 20000) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        Sleep(1);
    }
    CloseIpc();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0)
        return serve();
    int i = 1;
    long recordSize = MACRO_REQUEST_SIZE, repeat = 1;
    bool countGiven = false, forge = false;
    long count = 0, threads = 0;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        if (option == "--forge-oversize") {
            forge = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (option == "--next-id")
            VtMcallSetNextPacketId(static_cast<DWORD>(std::strtoul(value, nullptr, 0)));
        else if (option == "--record-size")
            recordSize = std::strtol(value, nullptr, 0);
        else if (option == "--count")
            count = std::strtol(value, nullptr, 0), countGiven = true;
        else if (option == "--repeat")
            repeat = std::strtol(value, nullptr, 0);
        else if (option == "--threads")
            threads = std::strtol(value, nullptr, 0);
        else
            return usage();
    }
    if (argc - i < 3)
        return usage();
    const char* module = argv[i];
    const char* procedure = argv[i + 1];
    const auto command = static_cast<WORD>(std::strtoul(argv[i + 2], nullptr, 0));
    if (forge)
        return forgeOversize(module, procedure, command);
    if (threads > 0)
        return fromThreads(module, procedure, threads);

    MacroRequest request {};
    std::vector<Buffer> buffers;
    std::vector<std::string> texts;
    texts.reserve(MACRO_MAX_ARGS);
    int n = 0;
    for (int a = i + 3; a < argc; ++a, ++n) {
        if (n >= MACRO_MAX_ARGS)
            return usage();
        const std::string spec = argv[a];
        if (spec.size() < 2 || spec[1] != ':')
            return usage();
        const std::string value = spec.substr(2);
        buffers.emplace_back();
        Buffer& b = buffers.back();
        switch (spec[0]) {
        case 'i':
            request.values[n] = std::strtol(value.c_str(), nullptr, 0);
            break;
        case 's':
            texts.push_back(value);
            request.values[n] = reinterpret_cast<LONG_PTR>(texts.back().c_str());
            request.flags[n] = MACRO_ARG_IN_TEXT;
            request.sizes[n] = -1;
            break;
        case 'o':
        case 'b':
        case 'x': {
            LONG size;
            DWORD flags;
            if (spec[0] == 'x') {
                char* end = nullptr;
                flags = static_cast<DWORD>(std::strtoul(value.c_str(), &end, 0));
                if (!end || *end != ':')
                    return usage();
                size = std::strtol(end + 1, nullptr, 0);
            } else {
                size = std::strtol(value.c_str(), nullptr, 0);
                flags = spec[0] == 'o' ? MACRO_ARG_OUT_TEXT : MACRO_ARG_OUT;
            }
            b.room = size > 0 ? static_cast<size_t>(size) : 0;
            b.bytes.assign(b.room + kGuard, kGuardByte);
            if (b.room)
                std::memset(b.bytes.data(), 0, b.room);
            b.text = flags & MACRO_ARG_TEXT;
            b.output = flags & MACRO_ARG_OUT;
            request.values[n] = reinterpret_cast<LONG_PTR>(b.bytes.data());
            request.flags[n] = flags;
            request.sizes[n] = size;
            break;
        }
        default:
            return usage();
        }
    }
    for (long k = 0; k < repeat; ++k) {
        request.size = static_cast<DWORD>(recordSize);
        request.argCount = static_cast<SHORT>(countGiven ? count : n);
        const LONG result = SendNamedRequest(&request, command, procedure, module);
        std::printf("result %ld\n", static_cast<long>(result));
    }
    for (int a = 0; a < n; ++a) {
        const Buffer& b = buffers[static_cast<size_t>(a)];
        if (!b.output)
            continue;
        if (b.text) {
            std::printf("out%d %.*s\n", a + 1, static_cast<int>(b.room), reinterpret_cast<const char*>(b.bytes.data()));
        } else {
            std::printf("block%d ", a + 1);
            for (size_t k = 0; k < b.room; ++k)
                std::printf("%02x", b.bytes[k]);
            std::printf("\n");
        }
        for (size_t k = b.room; k < b.bytes.size(); ++k)
            if (b.bytes[k] != kGuardByte) {
                std::printf("overrun %d\n", a + 1);
                break;
            }
    }
    return 0;
}
