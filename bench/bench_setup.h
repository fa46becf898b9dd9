// What the image window and screen benchmarks share: the test image, the
// clock, private settings folders, the main frame they open and the sizing
// of an image window to the measured view.
#pragma once

#include "bench_stats.h"

#include "app.h"
#include "corimg.h"
#include "ui/imagewin.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "model/settings.h"
#include "model/record.h"
#include "model/toolevent.h"
#include "requests/dispatch.h"
#include "ui/macromsg.h"
#include "vtproto/toolproto.h"
#include "vtmcall32.h"
#include "ui/zoom.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchkit {

// The image and the view the figures are given for.
constexpr int kW = 4096;
constexpr int kH = 4096;
constexpr int kViewW = 1280;
constexpr int kViewH = 800;

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

inline double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t.empty() ? 0.0 : t[t.size() / 2];
}

// Private folders for settings and runtime files, as the tests have, so
// that a bench never touches the user's own; removed at the end.
struct PrivateRoot {
    std::string root;
    PrivateRoot()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vtbench-XXXXXX").string();
        if (char* dir = mkdtemp(tmpl.data()))
            root = dir;
        if (root.empty())
            return;
        for (const char* sub : {"config", "machine", "runtime", "data"})
            std::filesystem::create_directories(std::filesystem::path(root) / sub);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("VISTREL_MACHINE_CONFIG", (root + "/machine").c_str(), 1);
        setenv("VISTREL_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    }
    ~PrivateRoot()
    {
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }
    PrivateRoot(const PrivateRoot&) = delete;
    PrivateRoot& operator=(const PrivateRoot&) = delete;

    // A further folder below the root, made on the way; its path.
    std::string folder(const char* name) const
    {
        const std::string path = root + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }
};

using benchstats::programFolder;

// The pixels of `image` from `rows`, `rowBytes` bytes a row (as many rows
// as the image has).
inline void putRows(CORIMG image, const void* rows, size_t rowBytes)
{
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return;
    RECT whole {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &whole);
    for (LONG y = 0; y <= whole.bottom - whole.top; ++y)
        std::memcpy(CorImgGetRowPtr(area, static_cast<int>(y)),
            static_cast<const uint8_t*>(rows) + size_t(y) * rowBytes, rowBytes);
    CorImgCloseArea(area);
}

// A microscope-like picture: smooth background, a few bright discs and
// sensor noise in the low bits, so that LZW finds something to pack.
inline CORIMG makeImage()
{
    const CORIMG image = CorImgCreate(kW, kH, IMC_GRAY16, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    std::mt19937 rng(7);
    for (int y = 0; y < kH; ++y) {
        auto* row = static_cast<uint16_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kW; ++x) {
            int v = 8000 + x * 4 + y * 3;
            const int cx = (x & 511) - 256, cy = (y & 511) - 256;
            if (cx * cx + cy * cy < 120 * 120)
                v += 20000;
            v += int(rng() & 63);
            row[x] = uint16_t(std::min(v, 65535));
        }
    }
    CorImgCloseArea(area);
    return image;
}

// The program's main frame, made the main window; nullptr when it cannot
// be made.  The caller shows it (or passes WS_VISIBLE) and then calls
// resetProgramState.
// Delivers the messages the program has posted so far.
inline void pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

inline HWND createMainFrame(const char* title, DWORD style)
{
    ResolveProgramPaths(programFolder());
    if (!RegisterMainFrameClass(AppInstance()))
        return nullptr;
    auto* object = new CMainFrame; // owned by its window
    const RECT place {0, 0, 1800, 1300};
    if (!object->createFrame(title, style, &place))
        return nullptr;
    SetMainWindow(object->hwnd());
    return object->hwnd();
}

// Empty tool and menu item tables, the image document templates, and the
// preferences the figures assume: images open at zoom 1 at the top left
// and close without a question.
inline void resetProgramState()
{
    ClearToolEventTable();
    menuItemTable().reset();
    RegisterImageDocumentTemplates();
    ProgramSettings& prefs = programSettings();
    prefs.prfWsZoomFit = 0;
    prefs.prfWsTopLeft = 1;
    prefs.prfPromptClose = 0;
}

// What a bench of a tool starts with: its private folder made, the
// program's main frame (the bench's name as its title) and the program
// state reset.  Null, said on standard error, when either cannot be made.
inline HWND openBenchProgram(const char* name, DWORD style, const PrivateRoot& root)
{
    if (root.root.empty()) {
        std::fprintf(stderr, "%s: no private folder\n", name);
        return nullptr;
    }
    HWND frame = createMainFrame(name, style);
    if (!frame) {
        std::fprintf(stderr, "%s: no main frame\n", name);
        return nullptr;
    }
    resetProgramState();
    return frame;
}

// The macro entry `entry` of the tool library `module`, loaded by module
// name as the program loads it; null, said on standard error under the
// bench's name, when the library or the entry is missing.
inline MacroExecFunctionProc toolMacroEntry(
    const char* bench, const char* module, const char* entry = "MacroExecFunction")
{
    HMODULE tool = LoadLibrary(module);
    auto proc = tool ? reinterpret_cast<MacroExecFunctionProc>(GetProcAddress(tool, entry)) : nullptr;
    if (!proc)
        std::fprintf(stderr, "%s: %s or its entry %s cannot be loaded\n", bench, module, entry);
    return proc;
}

// The tool library `module`, loaded by module name as the program loads
// it; null, said on standard error under the bench's name ("BENCH: WHAT
// cannot be loaded"), when it cannot be loaded.
inline HMODULE loadTool(const char* bench, const char* module, const char* what)
{
    HMODULE tool = LoadLibrary(module);
    if (!tool)
        std::fprintf(stderr, "%s: %s cannot be loaded\n", bench, what);
    return tool;
}

// A tool library loaded so and its menu entry (InterfaceFunction).
struct ToolEntry {
    HMODULE module = nullptr;
    InterfaceFunctionProc entry = nullptr;
};

// The same with the menu entry; both null, said the same way, when the
// library or its entry is missing.
inline ToolEntry loadToolEntry(const char* bench, const char* module, const char* what)
{
    HMODULE tool = LoadLibrary(module);
    auto entry = tool ? reinterpret_cast<InterfaceFunctionProc>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "%s: %s cannot be loaded\n", bench, what);
        return {};
    }
    return {tool, entry};
}

// `n` samples of random levels over the whole range of T (std::mt19937
// from `seed`, each draw cut to T), the same on every run.
template<typename T> std::vector<T> randomSamples(size_t n, unsigned seed)
{
    std::vector<T> samples(n);
    std::mt19937 rng(seed);
    for (T& v : samples)
        v = static_cast<T>(rng());
    return samples;
}

inline std::vector<uint16_t> randomSamples16(size_t n, unsigned seed)
{
    return randomSamples<uint16_t>(n, seed);
}

// A side x side 16-bit grey image of random levels (randomSamples16 of
// `seed`), its samples in `samples`; -1 when it cannot be made.
inline CORIMG randomImage16(int side, unsigned seed, std::vector<uint16_t>& samples)
{
    const CORIMG image = CorImgCreate(side, side, IMC_GRAY16, 0);
    if (image < 0)
        return -1;
    samples = randomSamples16(static_cast<size_t>(side) * side, seed);
    putRows(image, samples.data(), side * sizeof(uint16_t));
    return image;
}

// Samples written as raw bytes for a peer to read (numpy.fromfile).
template<typename T> void writeSamples(const std::string& path, const std::vector<T>& samples)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(T)));
}

// While it lives, macro commands of the bench's tools travel as in the
// program (the frame's macro channel and dispatcher) and are recorded.
struct RecordingMacros {
    explicit RecordingMacros(HWND frame)
    {
        InitIpcPrivate(frame, nullptr);
        SetMacroCommandHandler(&DispatchMacroCommand);
        SetRecordingFlag(1);
    }
    ~RecordingMacros()
    {
        SetRecordingFlag(0);
        SetMacroCommandHandler(nullptr);
    }
    RecordingMacros(const RecordingMacros&) = delete;
    RecordingMacros& operator=(const RecordingMacros&) = delete;
};

// Sets the view's zoom and sizes its frame until the display area is
// wantW x wantH window pixels.
inline void sizeViewTo(HWND view, const ImageWindowRecord& record, int zoom, int wantW, int wantH)
{
    SetZoomFactor(view, zoom);
    HWND frame = GetParent(view);
    for (int pass = 0; pass < 4; ++pass) {
        const RECT& d = record.displayRect;
        const int dw = wantW - (d.right - d.left), dh = wantH - (d.bottom - d.top);
        if (dw == 0 && dh == 0)
            break;
        RECT fr {};
        GetWindowRect(frame, &fr);
        SetWindowPos(frame, nullptr, 0, 0, fr.right - fr.left + dw, fr.bottom - fr.top + dh,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The same with a display area of kViewW x kViewH (or the image's size at
// the zoom, where that is smaller).
inline void sizeView(HWND view, const ImageWindowRecord& record, int zoom)
{
    sizeViewTo(view, record, zoom, std::min(kViewW, ZoomScale(kW, zoom)), std::min(kViewH, ZoomScale(kH, zoom)));
}

// A baseline TIFF of a side x side grey image: little-endian, one
// uncompressed strip of `bits`-bit samples (`bytes` of them at `px`).
inline bool writeGrayTiff(const void* px, size_t bytes, int side, int bits, const std::string& path)
{
    auto put16 = [](std::string& s, unsigned v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& s, unsigned v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    };
    const unsigned w = unsigned(side);
    const unsigned tags[][3] = {{256, 4, w}, {257, 4, w}, {258, 3, unsigned(bits)}, {259, 3, 1}, {262, 3, 1},
        {273, 4, 0}, {277, 3, 1}, {278, 4, w}, {279, 4, unsigned(bytes)}};
    const unsigned count = sizeof tags / sizeof tags[0];
    std::string s = "II";
    put16(s, 42);
    put32(s, 8);
    put16(s, count);
    for (const auto& t : tags) {
        put16(s, t[0]);
        put16(s, t[1]);
        put32(s, 1);
        const unsigned v = t[0] == 273 ? 8 + 2 + count * 12 + 4 : t[2];
        if (t[1] == 3) {
            put16(s, v);
            put16(s, 0);
        } else {
            put32(s, v);
        }
    }
    put32(s, 0);
    s.append(static_cast<const char*>(px), bytes);
    std::ofstream f(path, std::ios::binary);
    f << s;
    return bool(f);
}

// A macro request with plain values, as a macro passes them to a tool.
// A tool's bench image: a random 16-bit image of side x side kept in the
// bench's folder `sub` as a TIFF and as raw samples for the peers, the same
// image open in an image window of the program, and the tool's macro entry.
struct ToolImage {
    CORIMG own = -1;
    std::vector<uint16_t> samples;
    std::string folder, tiff, raw;
    HWND view = nullptr;
    MacroExecFunctionProc entry = nullptr;
};

// False, said on standard error under the bench's name, when any of it
// cannot be had.
inline bool openToolImage(
    const char* bench, const char* module, int side, const PrivateRoot& root, const char* sub, ToolImage& t)
{
    t.own = randomImage16(side, 7, t.samples);
    t.folder = root.folder(sub);
    t.tiff = t.folder + "/random16.tif";
    t.raw = t.folder + "/random16.raw";
    if (t.own < 0 || !writeGrayTiff(t.samples.data(), t.samples.size() * 2, side, 16, t.tiff)) {
        std::fprintf(stderr, "%s: cannot make the image in %s\n", bench, t.folder.c_str());
        return false;
    }
    writeSamples(t.raw, t.samples);
    std::vector<uint16_t> same;
    t.view = OpenImageWindow(nullptr, randomImage16(side, 7, same), "image", 0);
    t.entry = toolMacroEntry(bench, module, "MacroExecFunction");
    if (!t.view || !t.entry)
        return false;
    pump();
    return true;
}

struct Request {
    MacroRequest r {};
    explicit Request(std::initializer_list<LONG_PTR> values)
    {
        r.size = MACRO_REQUEST_SIZE;
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
    }
};

// A Single argument as a macro request carries it: its bits.
inline LONG_PTR floatBits(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return LONG_PTR(bits);
}

// The macro file `script` run headless by `program` (a process of its own,
// Main its entry): the run's wall time in ms, -1 when it failed; `out` its
// standard output.
inline double headlessMacroMs(const std::string& program, const std::string& script, std::string& out)
{
    int status = 0;
    const std::string cmd = "'" + program + "' --headless -S '" + script + "' -M Main 2>/dev/null";
    const double ms = benchstats::msOf([&] { out = benchstats::capture(cmd, status); });
    return status == 0 ? ms : -1;
}

} // namespace benchkit
