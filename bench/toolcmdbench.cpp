// toolcmdbench: what a tool command costs beside the library call it makes,
// on 4096 x 4096 images at the program's default settings (one undo state,
// the objects' outlines and labels as a new installation draws them).
//
// Commands and the library call each makes:
//   VtFltMedian(3, 1)                16-bit   OpxFltMedian(area, 3)
//   VtFltMedian(31, 1)               16-bit   OpxFltMedian(area, 31)
//   VtFltGauss(7, 10, 1)             16-bit   OpxFltConvolveRowColumn (the tool's
//                                             7-tap weights, strength 100)
//   VtOpNumberArithmetics(3, OPA_ADD, 0) 16-bit OpxOpApply(area, 3, OPA_ADD)
//   VtBlbCount()                     8-bit    a new set, its range and
//                                             connectivity, OpxBlbCount,
//                                             OpxBlbAttachImage (the tool's
//                                             default measurements), freeing
//                                             the set counted before
//   VtFltMedian(3, 1) on the first of 8 frames of a 16-bit sequence whose
//                     working range is off (the macro makes it with
//                     VtWsCreateEx and VtWsSelectFrames(-1, 0)): its undo
//                     state holds every frame
// Rows (ms, median of the rounds with min and max; the first run, cold,
// beside it):
//   library alone     the call on an image of the bench's own, in-process
//   undo copy         the image core's undo state of the whole image saved
//                     and freed (what the tool's undo state cost when it
//                     copied the image before the command)
//   tool in-process   the tool's macro entry on an image window of the
//                     program in this process (default view: 1280 x 800 of
//                     the image at zoom 1), the window's repaint included
//   tool by macro     the command in a BASIC macro run headless by the
//                     program (a process of its own): (the run with N
//                     commands - the run with none) / N, and by the macro's
//                     Timer the first command of the run (cold) and the
//                     other N - 1 together, divided by N - 1 (the Timer
//                     steps by 4 ms near the end of the day: a block of
//                     commands is timed, not each)
// The library and the tool run on the image libraries' pool at its default
// (the machine's processors, at most 8, or VISTREL_THREADS), printed as
// "threads"; the macro's program inherits the same environment.  Each ratio
// of tool to library is printed against the target of at most 1.50x.
//
//   toolcmdbench [rounds]   rounds per row (default 9)
#include "bench_setup.h"
#include "bench_stats.h"
#include "blob_bench_image.h"

#include "opxblb.h"
#include "opxflt.h"
#include "opxop.h"
#include "vtimg/threadpool.h"
#include "vtproto/apprequest.h"
#include "vtproto/appmsg.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;

constexpr int kSize = 4096;
constexpr size_t kPixels = size_t(kSize) * kSize;
constexpr int kGaussSize = 7;
constexpr int kGaussStrength = 10;

char g_threads[16];

void row(const char* name, const Figure& f, const std::string& extra = {})
{
    std::printf(
        "  %-50s %-7s %-26s cold %7.2f  %s\n", name, g_threads, benchstats::show(f).c_str(), f.cold, extra.c_str());
}

bool writeTiff(const void* px, size_t bytes, int bits, const std::string& path)
{
    return benchkit::writeGrayTiff(px, bytes, kSize, bits, path);
}

using benchstats::capture;
using benchstats::numbersAfter;

std::vector<uint16_t> noise16()
{
    std::vector<uint16_t> px(kPixels);
    std::mt19937 rng(3);
    for (size_t i = 0; i < kPixels; ++i)
        px[i] = uint16_t((i % kSize) * 8 + rng() % 4096);
    return px;
}

CORIMG image16(const std::vector<uint16_t>& px, int frames = 1)
{
    const CORIMG img = CorImgCreateEx(kSize, kSize, frames, IMC_GRAY16, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(CorImgGetRowPtr(a, y), px.data() + size_t(y) * kSize, kSize * 2);
    CorImgCloseArea(a);
    // A sequence with its working range off: the filters work on the
    // frame shown.
    COR_FRAME_RANGE range {};
    CorImgControl(img, COR_CTL_FRAME_RANGE, 0, 0, &range);
    range.on = 0;
    CorImgControl(img, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    return img;
}

// The filter tool's Gaussian weights for a size (100 e^-(2d / n)^2).
std::vector<SHORT> gaussWeights(int size)
{
    const int b = size / 2;
    const double n = b + 1;
    std::vector<SHORT> out(static_cast<size_t>(size));
    for (int k = 0; k < (size + 1) / 2; ++k) {
        const int d = b - k;
        const SHORT w = SHORT(std::lround(100.0 * std::exp(-std::pow(2.0 * d / n, 2.0))));
        out[size_t(k)] = w;
        out[size_t(size - 1 - k)] = w;
    }
    return out;
}

using benchkit::floatBits;
using benchkit::Request;

// One command as the bench runs it three ways.
struct Command {
    const char* name;   // as the macro writes it
    const char* module; // the tool's library
    const char* entry;  // its macro entry
    int number;         // the command number
    std::vector<LONG_PTR> values;
    bool eightBit; // the blob image, else the 16-bit one
    std::function<void(CORAREA, CORIMG)> library;
    int frames = 1; // more: a sequence made by the macro, the pixels in its first frame
};

std::string macroText(const std::string& tiff, const Command& c, int commands)
{
    std::ostringstream m;
    m << "Sub Main()\r\n"
         " Dim doc As Long, n As Long, r As Long, k As Integer, t As Single, s As String\r\n";
    if (c.frames > 1)
        m << " doc = VtWsCreateEx(" << kSize << ", " << kSize << ", 72, IMC_GRAY16, " << c.frames
          << ")\r\n"
             " r = VtWsSelectFrames(-1, 0)\r\n";
    else
        m << " doc = VtWsLoad(\"" << tiff << "\", \"tif\")\r\n";
    if (c.eightBit)
        m << " r = VtBlbSetRange(128, 255)\r\n"
             " r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n";
    // The first command, then the others as one block.
    m << " s = \"times\"\r\n";
    if (commands > 0)
        m << " t = Timer\r\n"
             " n = "
          << c.name
          << "\r\n"
             " s = s & \" \" & CStr(CLng((Timer - t) * 1000))\r\n";
    if (commands > 1)
        m << " t = Timer\r\n"
             " For k = 2 To "
          << commands
          << "\r\n"
             "  n = "
          << c.name
          << "\r\n"
             " Next\r\n"
             " s = s & \" \" & CStr(CLng((Timer - t) * 1000000 / "
          << commands - 1 << ") / 1000)\r\n";
    m << " Print s\r\n"
         " Print \"result \" & CStr(n)\r\n"
         "End Sub\r\n";
    return m.str();
}

using benchkit::headlessMacroMs;

// The tool's time against the library's, held to the target of 1.50x.
std::string verdict(const Figure& tool, const Figure& library)
{
    if (library.median <= 0)
        return "-";
    return tool.median / library.median <= 1.5 ? "met" : "missed";
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("toolcmdbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    std::snprintf(g_threads, sizeof g_threads, "%d", vtimg::poolThreads());
    std::printf("toolcmdbench: 4096 x 4096, %d rounds, threads %s\n", rounds, g_threads);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("  %-50s %-7s %-26s\n", "", "threads", "ms median (min-max)");

    const std::string folder = root.folder("tools");
    const std::vector<uint16_t> px16 = noise16();
    const std::vector<uint8_t> px8 = blobbench::ellipsePixels();
    const std::string tiff16 = folder + "/noise16.tif", tiff8 = folder + "/cells.tif";
    if (!writeTiff(px16.data(), px16.size() * 2, 16, tiff16) || !writeTiff(px8.data(), px8.size(), 8, tiff8)) {
        std::fprintf(stderr, "toolcmdbench: cannot write %s\n", folder.c_str());
        return 1;
    }

    const std::vector<SHORT> weights = gaussWeights(kGaussSize);
    OpxFltKernel rowKernel {};
    rowKernel.width = SHORT(weights.size());
    rowKernel.height = 1;
    rowKernel.xOffset = SHORT(weights.size() / 2);
    rowKernel.values = const_cast<SHORT*>(weights.data());
    rowKernel.strengthScale = SHORT(kGaussStrength * 10);
    OpxFltKernel columnKernel = rowKernel;
    columnKernel.width = 1;
    columnKernel.height = SHORT(weights.size());
    columnKernel.xOffset = 0;
    columnKernel.yOffset = SHORT(weights.size() / 2);

    OpxBlbSet previousSet = -1;
    const std::vector<Command> commands = {
        {"VtFltMedian(3, 1)", "VTFLT32", "MacroExecFunction", 10090, {3, 1}, false,
            [](CORAREA a, CORIMG) { OpxFltMedian(a, 3, 0.0, nullptr); }},
        {"VtFltMedian(31, 1)", "VTFLT32", "MacroExecFunction", 10090, {31, 1}, false,
            [](CORAREA a, CORIMG) { OpxFltMedian(a, 31, 0.0, nullptr); }},
        {"VtFltGauss(7, 10, 1)", "VTFLT32", "MacroExecFunction", 10240, {kGaussSize, kGaussStrength, 1}, false,
            [&](CORAREA a, CORIMG) { OpxFltConvolveRowColumn(a, &rowKernel, &columnKernel, nullptr); }},
        {"VtOpNumberArithmetics(3, OPA_ADD, 0)", "VTFLT32", "OpsMacroExecFunction", 15040,
            {floatBits(3.0f), OPA_ADD, 0}, false,
            [](CORAREA a, CORIMG) {
                const double v[3] = {3, 3, 3};
                OpxOpApply(a, v, OPA_ADD, nullptr);
            }},
        {"VtBlbCount()", "VTBLOB32", "MacroExecFunction", 4001, {}, true,
            [&](CORAREA a, CORIMG img) {
                const OpxBlbSet next = blobbench::countedSet(a, img);
                OpxBlbFreeSet(previousSet);
                previousSet = next;
            }},
        {"VtFltMedian(3, 1)", "VTFLT32", "MacroExecFunction", 10090, {3, 1}, false,
            [](CORAREA a, CORIMG) { OpxFltMedian(a, 3, 0.0, nullptr); }, 8},
    };

    const std::string program = benchkit::programFolder() + "VTWIN32";
    for (const Command& c : commands) {
        if (c.frames > 1)
            std::printf("%s on the first of %d frames\n", c.name, c.frames);
        else
            std::printf("%s\n", c.name);
        const CORIMG own = c.eightBit ? blobbench::imageOf(px8) : image16(px16, c.frames);
        const HWND view
            = OpenImageWindow(nullptr, c.eightBit ? blobbench::imageOf(px8) : image16(px16, c.frames), "image", 0);
        const MacroExecFunctionProc entry = benchkit::toolMacroEntry("toolcmdbench", c.module, c.entry);
        if (own < 0 || !view || !entry)
            return 1;
        benchkit::pump();
        if (c.frames > 1) {
            // The window may set the sequence's working range: off again,
            // as VtWsSelectFrames(-1, 0) sets it in the macro.
            const CORIMG shown = CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, LPARAM(view)));
            COR_FRAME_RANGE range {};
            CorImgControl(shown, COR_CTL_FRAME_RANGE, 0, 0, &range);
            range.on = 0;
            CorImgControl(shown, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
        }
        if (c.eightBit) {
            Request range({128, 255});
            ProgressCallback none = nullptr;
            entry(frame, 4010, &range.r, &none);
            Request all({0xFFFF, 1});
            entry(frame, 4200, &all.r, &none);
        }
        auto library = [&] {
            CORAREA a = CorImgOpenArea(own, c.eightBit ? COR_ACCESS_READ : COR_ACCESS_READWRITE, nullptr);
            c.library(a, own);
            CorImgCloseArea(a);
        };
        auto undoCopy = [&] {
            const LONG kept = CorImgUndoSave(own, nullptr, 1);
            if (kept > 0) {
                // What the state cost when it copied every frame as it was
                // saved (the store now copies rows as they are first
                // written: every frame's pointer given out copies them all).
                for (int f = 0; f < c.frames; ++f) {
                    CORAREA a = CorImgOpenFrameArea(own, COR_ACCESS_READWRITE, nullptr, f);
                    CorImgGetDataPtr(a);
                    CorImgCloseArea(a);
                }
                CorImgUndoFree(own, kept);
            }
        };
        // The library call with an undo state of the whole image saved
        // before it, as the tool saves one: the least the tool can do.
        auto libraryWithUndo = [&] {
            const LONG kept = CorImgUndoSave(own, nullptr, 1);
            library();
            if (kept > 0)
                CorImgUndoFree(own, kept);
        };
        int toolResult = 0;
        auto tool = [&] {
            Request q({});
            for (LONG_PTR v : c.values)
                q.r.values[q.r.argCount++] = v;
            ProgressCallback none = nullptr;
            toolResult = entry(frame, c.number, &q.r, &none);
            ResetStatementBuffer();
            UpdateWindow(view);
            benchkit::pump();
        };
        const auto t = benchstats::timeInTurn(rounds, {library, tool, undoCopy, libraryWithUndo});
        row("library alone", t[0]);
        if (!c.eightBit) {
            row(c.frames > 1 ? "undo copy of every frame (as saved before)" : "undo copy of the whole image", t[2]);
            row("library after an undo state of the image", t[3], benchstats::ratio(t[3], t[0]) + " of the library");
        }
        row("tool in-process, macro entry and repaint", t[1],
            (toolResult < 0 ? "(failed " + std::to_string(toolResult) + ") " : std::string())
                + benchstats::ratio(t[1], t[0]) + " of the library (target: at most 1.50x, " + verdict(t[1], t[0])
                + ")");

        // By macro, headless, in a process of its own.
        const std::string withCommands = folder + "/with.vtm", without = folder + "/without.vtm";
        // Enough commands that the Timer's steps are small beside a block.
        const int perRun = c.eightBit ? 8 : 24;
        std::ofstream(withCommands, std::ios::binary) << macroText(c.eightBit ? tiff8 : tiff16, c, perRun);
        std::ofstream(without, std::ios::binary) << macroText(c.eightBit ? tiff8 : tiff16, c, 0);
        std::vector<double> first, warm, runWith, runWithout, libBeside;
        std::string out, sample;
        for (int r = 0; r < std::max(3, rounds / 2); ++r) {
            const double a = headlessMacroMs(program, withCommands, out);
            if (a < 0) {
                std::fprintf(stderr, "toolcmdbench: the macro run failed\n%s", out.c_str());
                break;
            }
            sample = out;
            const std::vector<double> times = numbersAfter(out, "times");
            for (size_t i = 0; i < times.size(); ++i)
                (i == 0 ? first : warm).push_back(times[i]);
            runWith.push_back(a);
            const double b = headlessMacroMs(program, without, out);
            if (b >= 0)
                runWithout.push_back(b);
            for (int k = 0; k < 2; ++k)
                libBeside.push_back(benchstats::msOf(library));
        }
        if (!warm.empty()) {
            const Figure w = benchstats::figureOf(runWith), wo = benchstats::figureOf(runWithout);
            Figure perCommand {};
            perCommand.median = (w.median - wo.median) / perRun;
            perCommand.min = (w.min - wo.max) / perRun;
            perCommand.max = (w.max - wo.min) / perRun;
            Figure timer = benchstats::figureOf(warm);
            timer.cold = benchstats::figureOf(first).median;
            const Figure libNow = benchstats::figureOf(libBeside);
            const std::vector<double> result = numbersAfter(sample, "result");
            row("tool by macro: Timer, warm commands (cold: first)", timer,
                "each run's " + std::to_string(perRun - 1) + " commands after its first as one block");
            char note[160];
            std::snprintf(note, sizeof note, "runs %.0f and %.0f ms, %d commands, result %.0f", w.median, wo.median,
                perRun, result.empty() ? -1.0 : result[0]);
            row("tool by macro: (run with - run without) / N", perCommand, note);
            row("library alone, between those runs", libNow);
            std::printf("  %-50s %-7s %s (Timer), %s (runs) of the library (target: at most 1.50x: %s by the Timer, "
                        "%s by the runs)\n",
                "  ratio macro command / library", "", benchstats::ratio(timer, libNow).c_str(),
                benchstats::ratio(perCommand, libNow).c_str(), verdict(timer, libNow).c_str(),
                verdict(perCommand, libNow).c_str());
        }
        CloseAllImages();
        benchkit::pump();
        CorImgFree(own);
    }
    OpxBlbFreeSet(previousSet);
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
