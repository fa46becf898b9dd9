// segmaskbench: a new mask of three colour classes over a 4096 x 4096
// 24-bit image of random colours, headless, three ways in the same run and
// the same rounds, each on one thread:
//   - through the colour segmentation tool's command
//     VtSegCreateMask(4, 0, 0), from its stub through the program's macro
//     channel to the tool: the copy made, classified and shown in a window
//     (the window closed again between rounds, untimed);
//   - the library calls alone (the floor): CorCnvToType's copy of the
//     image and one pass over it through three per-channel class tables;
//   - numpy's range-mask expression on the same array (python3, one
//     thread: the peer), (a >= lo) & (a <= hi) per channel and class.
// Then the preview of a 2048 x 2048 colour window (the painted copy the
// window shows), which must take less than 30 ms.
// The first round (cold) beside the median of the rounds, with the
// fastest and the slowest.
//
//   segmaskbench [rounds]   (default 7)
#include "bench_setup.h"
#include "bench_stats.h"

#include "appfw/frame.h"

#include "corcnv.h"
#include "corimg.h"
#include "opxhst.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kPreviewSide = 2048;

// The classes: low and high of red, green, blue.
constexpr std::array<std::array<int, 6>, 3> kClasses {{
    {{128, 0, 0, 255, 100, 200}},
    {{0, 128, 0, 90, 255, 255}},
    {{0, 0, 0, 60, 60, 60}},
}};

std::string numpy(const std::string& data, int rounds, const std::string& folder)
{
    const std::string script = folder + "mask.py";
    std::ofstream(script)
        << "import sys, time, numpy as np\n"
           "a = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(4096, 4096, 3)\n"
           "classes = [(128, 0, 0, 255, 100, 200), (0, 128, 0, 90, 255, 255), (0, 0, 0, 60, 60, 60)]\n"
           "r, g, b = a[..., 0], a[..., 1], a[..., 2]\n"
           "t = []\n"
           "for _ in range(int(sys.argv[2]) + 1):\n"
           "    s = time.perf_counter()\n"
           "    m = np.zeros(a.shape[:2], dtype=bool)\n"
           "    for c in classes:\n"
           "        m |= ((r >= c[0]) & (r <= c[3]) & (g >= c[1]) & (g <= c[4]) & (b >= c[2]) & (b <= c[5]))\n"
           "    out = np.where(m, np.uint8(255), np.uint8(0))\n"
           "    t.append((time.perf_counter() - s) * 1000)\n"
           "cold = t[0]\n"
           "t = sorted(t[1:])\n"
           "print(cold, t[len(t) // 2], t[0], t[-1])\n";
    return benchstats::pythonOnOneThread({script, data, std::to_string(rounds)});
}

CORIMG randomImage(int side, std::vector<uint8_t>& pixels)
{
    const CORIMG image = CorImgCreate(side, side, IMC_RGB, 0);
    pixels = benchkit::randomSamples<uint8_t>(size_t(side) * side * 3, 5);
    benchkit::putRows(image, pixels.data(), size_t(side) * 3);
    return image;
}

void defineClasses()
{
    VtSegSetAttr(125, 0); // SEG_TABPAGE: the histogram page
    for (size_t k = 0; k < kClasses.size(); ++k) {
        if (k > 0)
            VtSegNew("");
        VtSegSetAttr(124, LONG(k)); // SETCURSEL
        for (int c = 0; c < 3; ++c)
            VtSegSetRange(c, float(kClasses[k][size_t(c)]), float(kClasses[k][size_t(c) + 3]));
    }
}

void activate(HWND frame, HWND view)
{
    if (auto* mdi = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(frame)))
        for (HWND child = view; child; child = GetParent(child))
            if (GetParent(child) == mdi->mdiClient()) {
                mdi->mdiActivate(child);
                break;
            }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;
    vtimg::setPoolThreads(1);
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("segmaskbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    HMODULE tool = benchkit::loadTool("segmaskbench", "VTSEG32", "the colour segmentation tool");
    if (!tool)
        return 1;
    std::vector<uint8_t> pixels;
    const CORIMG image = randomImage(kSide, pixels);
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    if (!view) {
        std::fprintf(stderr, "segmaskbench: no image window\n");
        return 1;
    }
    defineClasses();

    // The floor's tables: bit k of table[ch][v] when v is in class k's range of channel ch.
    std::array<std::array<uint8_t, 256>, 3> table {};
    for (size_t k = 0; k < kClasses.size(); ++k)
        for (int c = 0; c < 3; ++c)
            for (int v = kClasses[k][size_t(c)]; v <= kClasses[k][size_t(c) + 3]; ++v)
                table[size_t(c)][size_t(v)] |= uint8_t(1u << k);

    std::vector<double> levels(256 * 3);
    LONG last = -1;
    auto closeResult = [&] {
        if (last > 0)
            if (HWND w = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_BY_DOC_ID, last)))
                SendMessage(w, WM_CLOSE, 0, 0);
        last = -1;
        activate(frame, view);
    };
    bool failed = false;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             last = VtSegCreateMask(4, 0, 0);
             failed = failed || last <= 0;
         },
            [&] {
                const CORAREA source = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
                const CORIMG copy = CorCnvToType(source, IMC_RGB, nullptr);
                CorImgCloseArea(source);
                failed = failed || copy < 0;
                const CORAREA out = CorImgOpenArea(copy, COR_ACCESS_READWRITE, nullptr);
                for (int y = 0; y < kSide; ++y) {
                    auto* p = static_cast<uint8_t*>(CorImgGetRowPtr(out, y));
                    for (int x = 0; x < kSide; ++x, p += 3) {
                        const uint8_t v = (table[0][p[0]] & table[1][p[1]] & table[2][p[2]]) ? 255 : 0;
                        p[0] = p[1] = p[2] = v;
                    }
                }
                CorImgCloseArea(out);
                CorImgFree(copy);
            },
            [&] {
                const CORAREA whole = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
                failed = failed || OpxHstLevels(whole, levels.data(), 256, 0) != 0;
                CorImgCloseArea(whole);
            }},
        {closeResult, {}, {}});
    closeResult();
    if (failed) {
        std::fprintf(stderr, "segmaskbench: a mask failed\n");
        return 1;
    }
    std::printf("segmaskbench: 4096 x 4096 24-bit, three colour classes, %d rounds, one thread each\n", rounds);
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    std::printf(
        "  %-52s %.2f / %s\n", "VtSegCreateMask(4, 0, 0)", figures[0].cold, benchstats::show(figures[0]).c_str());
    std::printf("  %-52s %.2f / %s\n", "CorCnvToType and the table pass alone", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %s  (at most 1.2)\n", "command / library (medians)",
        benchstats::ratio(figures[0], figures[1]).c_str());
    // What every command of the tool spends on the image's record before it
    // starts: its level histogram made again.
    std::printf("  %-52s %.2f / %s\n", "OpxHstLevels of the image (each command's record)", figures[2].cold,
        benchstats::show(figures[2]).c_str());
    benchstats::Figure less = figures[0]; // the command without the record's histogram
    less.median -= figures[2].median;
    std::printf("  %-52s %s\n", "(command - record) / library (medians)", benchstats::ratio(less, figures[1]).c_str());
    const std::string data = root.folder("segmask") + "/pixels.bin";
    benchkit::writeSamples(data, pixels);
    const std::string peer = numpy(data, rounds, root.folder("segmask") + "/");
    double s[4] = {};
    if (!peer.empty() && std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &s[0], &s[1], &s[2], &s[3]) == 4) {
        std::printf("  %-52s %.2f / %.2f (%.2f-%.2f)\n", "numpy range masks", s[0], s[1], s[2], s[3]);
        std::printf("  %-52s %.2f  (at most 1)\n", "command / numpy (medians)", figures[0].median / s[1]);
    } else
        std::printf("  %-52s %s\n", "numpy", "not run (python3 with numpy is missing)");

    // The preview of a 2048 x 2048 colour window, all classes, class colours over the image.
    std::vector<uint8_t> small;
    const CORIMG previewed = randomImage(kPreviewSide, small);
    if (!OpenImageWindow(nullptr, previewed, nullptr, 0)) {
        std::fprintf(stderr, "segmaskbench: no preview window\n");
        return 1;
    }
    defineClasses();
    VtSegPreview(2); // ALL_C_T
    auto update = reinterpret_cast<int (*)()>(GetProcAddress(tool, "SegUpdatePreviewForTest"));
    if (!update) {
        std::fprintf(stderr, "segmaskbench: the preview entry is missing\n");
        return 1;
    }
    const std::vector<benchstats::Figure> preview
        = benchstats::timeInTurn(rounds, {[&] { failed = failed || update() != 1; }});
    std::printf("  %-52s %.2f / %s  (under 30)\n", "preview of a 2048 x 2048 colour window", preview[0].cold,
        benchstats::show(preview[0]).c_str());
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    return failed ? 1 : 0;
}
