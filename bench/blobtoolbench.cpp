// blobtoolbench: the Count/Size tool's count of a 4096 x 4096 8-bit image
// with about 18,000 objects (blbbench's image: an ellipse in each 30 x 30
// cell on a noisy background), all 56 measurements enabled, 8-connected,
// beside the object-set library doing the same work alone, beside
// scikit-image, and the redraw of the objects' outlines.
//
// Rows (ms, median of the rounds with min and max; the first run of each,
// cold, beside it; the process's very first count on its own row).  The
// library and the tool use the image libraries' pool at its default (the
// machine's processors, at most 8, or VISTREL_THREADS), printed as
// "threads" (the macro's program inherits the same environment, so the same
// pool); scikit-image runs on one thread, and the library is timed on one
// thread too to stand beside it at equal counts.
//   library alone     what one count costs the tool in library calls: a new
//                     set, its parameters, OpxBlbCount, OpxBlbAttachImage
//                     (56 measurements) and freeing the set counted before,
//                     in-process
//   tool, in-process  the tool's macro entry MacroExecFunction(4001) on an
//                     image window of the program in this process, showing
//                     the whole image (4096 x 4096, zoom 1): the library's
//                     work plus the tool's installing, refreshing and the
//                     repaint of the view with every outline; and the same
//                     with the objects hidden (BLOB_MEASGRAPHICS 0), which
//                     repaints no outline
//   tool, by macro    VtBlbCount in a BASIC macro run headless (a program of
//                     its own): each count timed by the macro's Timer (a
//                     Single: its steps are 4 ms near the end of the day),
//                     and the whole run with N counts minus the same run
//                     with none, over N
//   scikit-image      label + regionprops_table (area, bbox, centroid,
//                     orientation, perimeter) of the thresholded image,
//                     timed inside python3 (one thread, as it runs)
//   redraw            the tool's client procedure painting every outline
//                     (outline mode 1, no labels) on a 4096 x 4096 view at
//                     zoom 1 (headless: into the window's surface), and a
//                     full repaint of that view with the objects shown
//                     minus one with them hidden
// Both counts of the tool draw the objects as they are set to (outlines,
// no labels): the repaint after a count is part of what a user waits for.
//
//   blobtoolbench [rounds]   rounds per row (default 9)
#include "bench_setup.h"
#include "bench_stats.h"
#include "blob_bench_image.h"

#include "opxblb.h"
#include "vtimg/threadpool.h"
#include "vtmcall32.h"
#include "vtproto/toolproto.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using benchstats::Figure;

using blobbench::kSize;

using blobbench::imageOf;

bool writeTiff(const std::vector<uint8_t>& px, const std::string& path)
{
    return benchkit::writeGrayTiff(px.data(), px.size(), kSize, 8, path);
}

using benchstats::capture;
using benchstats::numbersAfter;

void row(const char* name, const char* threads, const benchstats::Figure& f)
{
    benchstats::printRow(52, name, threads, f);
}

// ---- The tool in this process ------------------------------------------------------

using MacroEntry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
using ClientEntry = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

int call(MacroEntry entry, HWND frame, int command, std::initializer_list<LONG_PTR> args = {})
{
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.command = DWORD(command);
    for (LONG_PTR a : args)
        request.values[request.argCount++] = a;
    ProgressCallback progress = nullptr;
    return entry(frame, command, &request, &progress);
}

// A main frame large enough for a 4096 x 4096 view at zoom 1.
HWND bigFrame()
{
    HWND frame = benchkit::createMainFrame("blobtoolbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    if (!frame)
        return nullptr;
    SetWindowPos(frame, nullptr, 0, 0, kSize + 300, kSize + 400, SWP_NOMOVE | SWP_NOZORDER);
    return frame;
}

void sizeWholeView(HWND view)
{
    if (const ImageWindowRecord* record = GetImageWindowRecord(view))
        benchkit::sizeViewTo(view, *record, 1, kSize, kSize);
}

// ---- The macro run headless ---------------------------------------------------------

std::string macroText(const std::string& tiff, int counts)
{
    std::ostringstream m;
    m << "Sub Main()\r\n"
         " Dim doc As Long, n As Long, r As Long, k As Integer, t As Single, s As String\r\n"
         " doc = VtWsLoad(\""
      << tiff
      << "\", \"tif\")\r\n"
         " r = VtBlbSetRange(128, 255)\r\n"
         " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
         " r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
         " r = VtBlbSetAttr(BLOB_ADDCOUNT, 1)\r\n"
         " r = VtBlbSetAttr(BLOB_8CONNECT, 1)\r\n"
         " r = VtBlbSetAttr(BLOB_OUTLINEMODE, 1)\r\n"
         " r = VtBlbSetAttr(BLOB_LABELMODE, 0)\r\n"
         " r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n"
         " s = \"counts\"\r\n"
         " For k = 1 To "
      << counts
      << "\r\n"
         "  t = Timer\r\n"
         "  n = VtBlbCount()\r\n"
         "  s = s & \" \" & CStr(CLng((Timer - t) * 1000))\r\n"
         " Next\r\n"
         " Print s\r\n"
         " Print \"objects \" & CStr(n)\r\n"
         "End Sub\r\n";
    return m.str();
}

using benchkit::headlessMacroMs;

// ---- scikit-image -----------------------------------------------------------------

const char* kSkimage = R"(import sys, time
import numpy as np
from skimage import measure
img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(4096, 4096)
rounds = int(sys.argv[2])
props = ("area", "bbox", "centroid", "orientation", "perimeter")
times = []
for i in range(rounds + 1):
    t = time.perf_counter()
    labels = measure.label(img >= 128, connectivity=2)
    table = measure.regionprops_table(labels, img, properties=props)
    times.append((time.perf_counter() - t) * 1000)
print("objects", len(table["area"]))
print("ms", " ".join("%.3f" % t for t in times))
)";

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    if (root.root.empty()) {
        std::fprintf(stderr, "blobtoolbench: no private folder\n");
        return 1;
    }
    const std::string folder = root.folder("blob");
    const std::vector<uint8_t> px = blobbench::ellipsePixels();
    const std::string tiff = folder + "/cells.tif", raw = folder + "/cells.raw";
    if (!writeTiff(px, tiff)
        || !(std::ofstream(raw, std::ios::binary)
                 .write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size())))) {
        std::fprintf(stderr, "blobtoolbench: cannot write %s\n", folder.c_str());
        return 1;
    }
    const int machine = vtimg::poolThreads();
    char threads[32];
    std::snprintf(threads, sizeof threads, "%d", machine);

    // The library alone.
    const CORIMG img = imageOf(px);
    CORAREA area = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    OpxBlbSet previous = -1;
    const double firstUse = benchstats::msOf([&] { previous = blobbench::countedSet(area, img); });
    const LONG objects = OpxBlbObjectCount(previous);
    std::printf("4096 x 4096 8-bit, %ld objects, all 56 measurements, 8-connected; %d rounds; machine's threads %d\n",
        long(objects), rounds, machine);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-52s %-8s %s\n", "", "threads", "ms median (min-max)");
    auto libraryCount = [&] {
        const OpxBlbSet next = blobbench::countedSet(area, img);
        OpxBlbFreeSet(previous);
        previous = next;
    };

    // The tool in this process, on an image window of the program (of an
    // image of its own: the window owns it), timed in turn with the library
    // alone so that the machine's load weighs on both alike.
    Figure lib {}, inProcess {}, inProcessHidden {}, drawOnly {}, repaintShown {}, repaintHidden {};
    int toolObjects = -1;
    if (HWND frame = bigFrame()) {
        benchkit::resetProgramState();
        const HWND view = OpenImageWindow(nullptr, imageOf(px), "cells", 0);
        HMODULE tool = view ? LoadLibrary("VTBLOB32") : nullptr;
        auto entry = tool ? reinterpret_cast<MacroEntry>(GetProcAddress(tool, "MacroExecFunction")) : nullptr;
        auto client = tool ? reinterpret_cast<ClientEntry>(GetProcAddress(tool, "BlobClientProc")) : nullptr;
        if (entry && client) {
            sizeWholeView(view);
            benchkit::pump();
            call(entry, frame, 4010, {128, 255});
            for (auto [attr, value] : {std::pair {10, 1}, {11, 0}, {12, 1}, {15, 1}, {16, 1}, {0, 1}, {2, 0}})
                call(entry, frame, 4000, {attr, value});
            call(entry, frame, 4200, {0xFFFF, 1});
            auto toolCount = [&](int shown) {
                return [&, shown] {
                    call(entry, frame, 4000, {16, shown});
                    toolObjects = call(entry, frame, 4001);
                    benchkit::pump();
                };
            };
            const auto f = benchstats::timeInTurn(rounds, {libraryCount, toolCount(1), toolCount(0)});
            lib = f[0];
            inProcess = f[1];
            inProcessHidden = f[2];
            call(entry, frame, 4000, {16, 1});
            // Redraw: the client procedure's paint of the whole view, and a
            // full repaint with the objects shown and hidden.
            auto repaint = [&] {
                InvalidateRect(view, nullptr, FALSE);
                UpdateWindow(view);
            };
            const auto d = benchstats::timeInTurn(rounds, {[&] { client(view, 0, 1, WM_PAINT, 0, 0); }});
            drawOnly = d[0];
            const auto shown = benchstats::timeInTurn(rounds, {repaint});
            call(entry, frame, 4000, {16, 0});
            benchkit::pump();
            const auto hidden = benchstats::timeInTurn(rounds, {repaint});
            call(entry, frame, 4000, {16, 1});
            repaintShown = shown[0];
            repaintHidden = hidden[0];
        } else {
            std::fprintf(stderr, "blobtoolbench: no image window or no tool\n");
        }
        CloseAllImages();
        benchkit::pump();
        if (IsWindow(frame))
            delete appfw::Window::fromHandle(frame);
        SetMainWindow(nullptr);
        benchkit::pump();
    }
    if (!lib.n)
        lib = benchstats::timeInTurn(rounds, {libraryCount})[0];
    row("library alone: new set, count, 56 measurements", threads, lib);
    std::printf("  %-52s %-8s %.2f\n", "library alone: first count of the process", threads, firstUse);
    if (inProcess.n) {
        row("tool in-process: MacroExecFunction(4001), drawn", threads, inProcess);
        row("tool in-process: the same, objects hidden", threads, inProcessHidden);
        std::printf("  %-52s %-8s %s drawn, %s hidden (objects in range %d; target: at most 1.50x)\n",
            "  ratio tool / library alone", "", benchstats::ratio(inProcess, lib).c_str(),
            benchstats::ratio(inProcessHidden, lib).c_str(), toolObjects);
    }

    // The tool through a macro run headless.
    const std::string program = benchkit::programFolder() + "VTWIN32";
    const std::string withCounts = folder + "/counts.vtm", none = folder + "/none.vtm";
    const int perRun = 5;
    std::ofstream(withCounts, std::ios::binary) << macroText(tiff, perRun);
    std::ofstream(none, std::ios::binary) << macroText(tiff, 0);
    std::vector<double> timerFirst, timerWarm, runWith, runWithout, libBeside;
    std::string out, sample;
    for (int r = 0; r < std::max(3, rounds / 2); ++r) {
        const double a = headlessMacroMs(program, withCounts, out);
        if (a < 0) {
            std::fprintf(stderr, "blobtoolbench: the macro run failed\n%s", out.c_str());
            break;
        }
        sample = out;
        const std::vector<double> t = numbersAfter(out, "counts");
        for (size_t i = 0; i < t.size(); ++i)
            (i == 0 ? timerFirst : timerWarm).push_back(t[i]);
        runWith.push_back(a);
        const double b = headlessMacroMs(program, none, out);
        if (b >= 0)
            runWithout.push_back(b);
        for (int k = 0; k < 2; ++k)
            libBeside.push_back(benchstats::msOf(libraryCount));
    }
    // The library on one thread, to set beside scikit-image at its one
    // thread: the first count after the change, then warm rounds.
    OpxBlbSetThreads(1);
    Figure libOne {};
    {
        const double cold = benchstats::msOf(libraryCount);
        std::vector<double> t;
        for (int r = 0; r < rounds; ++r)
            t.push_back(benchstats::msOf(libraryCount));
        libOne = benchstats::figureOf(t);
        libOne.cold = cold;
    }
    OpxBlbSetThreads(0);
    OpxBlbFreeSet(previous);
    CorImgCloseArea(area);
    Figure macroWarm {}, macroFirst {}, perCount {};
    if (!timerWarm.empty()) {
        macroWarm = benchstats::figureOf(timerWarm);
        macroFirst = benchstats::figureOf(timerFirst);
        macroWarm.cold = macroFirst.median;
        const std::vector<double> objectsLine = numbersAfter(sample, "objects");
        const Figure libNow = benchstats::figureOf(libBeside);
        row("tool by macro: VtBlbCount, Timer, warm counts", threads, macroWarm);
        std::printf("  %-52s %-8s %s\n", "tool by macro: VtBlbCount, Timer, first of the run", threads,
            benchstats::show(macroFirst).c_str());
        const Figure w = benchstats::figureOf(runWith), wo = benchstats::figureOf(runWithout);
        perCount.median = (w.median - wo.median) / perRun;
        perCount.min = (w.min - wo.max) / perRun;
        perCount.max = (w.max - wo.min) / perRun;
        std::printf("  %-52s %-8s %s   (runs %.0f and %.0f ms, %d counts; objects %.0f)\n",
            "tool by macro: (run with counts - run without) / N", threads, benchstats::show(perCount).c_str(), w.median,
            wo.median, perRun, objectsLine.empty() ? -1.0 : objectsLine[0]);
        std::printf(
            "  %-52s %-8s %s\n", "library alone, between those runs", threads, benchstats::show(libNow).c_str());
        std::printf("  %-52s %-8s %s (Timer), %s (runs) (target: at most 1.50x)\n",
            "  ratio macro count / library alone", "", benchstats::ratio(macroWarm, libNow).c_str(),
            benchstats::ratio(perCount, libNow).c_str());
    }

    // scikit-image.
    const std::string script = folder + "/skimage_bench.py";
    std::ofstream(script, std::ios::binary) << kSkimage;
    Figure sk {};
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        int status = 0;
        const std::string text
            = capture(std::string(py) + " '" + script + "' '" + raw + "' " + std::to_string(rounds) + " 2>&1", status);
        if (status != 0)
            continue;
        std::vector<double> t = numbersAfter(text, "ms");
        const std::vector<double> n = numbersAfter(text, "objects");
        if (t.size() < 2)
            continue;
        const double cold = t.front();
        t.erase(t.begin());
        sk = benchstats::figureOf(t);
        sk.cold = cold;
        row("scikit-image: label + regionprops_table, 5 properties", "1", sk);
        std::printf("  %-52s %-8s objects %.0f\n", "", "", n.empty() ? -1.0 : n[0]);
        break;
    }
    if (!sk.n)
        std::printf("  scikit-image: no python3 with scikit-image (Debian: python3-skimage)\n");
    row("library alone: new set, count, 56 measurements", "1", libOne);
    if (sk.n) {
        std::printf("  %-52s %-8s %s (equal threads: 1 and 1)\n", "  ratio library alone / scikit-image", "",
            benchstats::ratio(libOne, sk).c_str());
        if (macroWarm.n)
            std::printf("  %-52s %-8s %s (macro at %s threads, scikit-image at 1; target: at most 0.10x)\n",
                "  ratio macro count / scikit-image", "", benchstats::ratio(macroWarm, sk).c_str(), threads);
    }

    if (drawOnly.n) {
        row("redraw: client procedure paint, 4096 x 4096 view, zoom 1", "1", drawOnly);
        row("repaint of that view, objects shown", "1", repaintShown);
        row("repaint of that view, objects hidden", "1", repaintHidden);
        std::printf("  %-52s %-8s %.2f (target: under 50 ms)\n", "  outlines: shown - hidden (medians)", "",
            repaintShown.median - repaintHidden.median);
    }
    CorImgFree(img);
    return 0;
}
