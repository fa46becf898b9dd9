// ffttoolbench: the FFT tool's forward transform of a 4096 x 4096 8-bit grey
// image into a spectrum window, beside the Fourier library's work alone.
//
//   OPXFFT32 forward     OpxFftForward of the whole image, half plane: the
//                        floor, the transform the tool cannot avoid
//   OPXFFT32 + display   the forward transform and the 8-bit magnitude
//                        display image made from it (OpxFftInverse mode 1,
//                        logarithmic, gain 70): the library's share of what
//                        the tool shows
//   tool                 VtFftForward(FFT_SPECTRUM, 0) through the tool's
//                        MacroExecFunction on an image window of the
//                        program in this process: the area opened, the
//                        transform, the display image, the spectrum record
//                        and tag, the window opened and titled, the
//                        statement recorded (the window is closed again
//                        untimed)
//
// Each figure is the median of the rounds (argument 1, default 7) with the
// fastest and slowest beside it and the first, cold, run; the rows take
// turns so that a busy machine slows all of them alike.  The library runs
// on the image libraries' pool (VISTREL_THREADS or the machine's
// processors, at most 8).
#include "bench_setup.h"
#include "bench_stats.h"

#include "model/record.h"
#include "opxfft.h"
#include "ui/imagewin.h"
#include "vtimg/threadpool.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 4096;

void row(const char* name, const char* threads, const benchstats::Figure& f, const std::string& extra = {})
{
    benchstats::printRow(40, name, threads, f, extra);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("ffttoolbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const MacroExecFunctionProc entry = benchkit::toolMacroEntry("ffttoolbench", "VTFFT32");
    if (!entry)
        return 1;

    // Smooth shading with a fine pattern: a spectrum with structure.
    const CORIMG source = CorImgCreateEx(kSize, kSize, 1, IMC_GRAY, 0);
    CORAREA write = source >= 0 ? CorImgOpenArea(source, COR_ACCESS_READWRITE, nullptr) : nullptr;
    if (!write) {
        std::fprintf(stderr, "ffttoolbench: no image\n");
        return 1;
    }
    std::vector<uint8_t> line(kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            line[size_t(x)] = uint8_t((x + y) * 200 / (2 * kSize) + ((x * 7 + y * 13) % 50));
        CorImgWriteRow(write, y, line.data(), 0);
    }
    CorImgCloseArea(write);
    const HWND view = OpenImageWindow(nullptr, source, "source", 0);
    if (!view) {
        std::fprintf(stderr, "ffttoolbench: no image window\n");
        return 1;
    }
    benchkit::pump();

    const int threads = vtimg::poolThreads();
    char poolThreads[16];
    std::snprintf(poolThreads, sizeof poolThreads, "%d", threads);
    std::printf("%d x %d 8-bit grey to a magnitude spectrum window (half plane, display image); %d rounds; "
                "threads %d\n",
        kSize, kSize, rounds, threads);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-40s %-7s %-26s\n", "", "threads", "ms median (min-max)");

    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    auto forward = [&] {
        const CORIMG data = OpxFftForward(area, 1, nullptr);
        if (data >= 0)
            CorImgFree(data);
    };
    auto withDisplay = [&] {
        const CORIMG data = OpxFftForward(area, 1, nullptr);
        if (data < 0)
            return;
        const CORIMG shown = OpxFftInverse(data, OPXFFT_DISPLAY, OPXFFT_MAGNITUDE | OPXFFT_LOG, 70.0, nullptr);
        if (shown >= 0)
            CorImgFree(shown);
        CorImgFree(data);
    };

    int toolResult = 0;
    HWND lastWindow = nullptr;
    auto viaTool = [&] {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = 9000;
        r.values[r.argCount++] = 2; // FFT_SPECTRUM
        r.values[r.argCount++] = 0; // half plane
        ProgressCallback noProgress = nullptr;
        toolResult = entry(frame, 9000, &r, &noProgress);
        lastWindow = toolResult >= 0
            ? reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_BY_DOC_ID, toolResult))
            : nullptr;
    };
    auto closeSpectrum = [&] {
        if (lastWindow)
            VtDocClose(lastWindow);
        lastWindow = nullptr;
        ResetStatementBuffer();
        const HWND child = GetParent(view);
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        benchkit::pump();
    };

    const auto t = benchstats::timeInTurn(rounds, {forward, withDisplay, viaTool}, {nullptr, nullptr, closeSpectrum});
    closeSpectrum();

    row("OPXFFT32 alone: OpxFftForward, half", poolThreads, t[0], "the floor");
    row("OPXFFT32: forward + display image", poolThreads, t[1], benchstats::ratio(t[1], t[0]) + " of the floor");
    row("tool: VtFftForward(FFT_SPECTRUM, 0)", poolThreads, t[2],
        benchstats::ratio(t[2], t[0]) + " of the floor, " + benchstats::ratio(t[2], t[1]) + " of forward + display"
            + (toolResult >= 0 ? "" : " (the command failed)"));
    CorImgCloseArea(area);
    return 0;
}
