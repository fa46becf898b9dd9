// colrbench: the three HSV channels of a 4096 x 4096 24-bit image of
// random colours, headless, three ways in the same run and the same
// rounds, each on one thread:
//   - through the colour channel tool's command VtCmChannelExtract(CM_RGB,
//     CM_HSV, 15), from its stub through the program's macro channel to
//     the tool: three grey images made, titled and shown in windows (the
//     windows closed again between rounds, untimed);
//   - OPXOP32's extraction alone (OpxOpExtractChannel for each channel:
//     the floor);
//   - scikit-image's color.rgb2hsv of the same pixels (python3, one
//     thread: the peer), which gives the three channels as doubles.
// The first round (cold: pages and caches not yet warm) beside the median
// of the rounds, with the fastest and the slowest.
//
//   colrbench [rounds]   (default 7)
#include "bench_setup.h"
#include "bench_stats.h"

#include "appfw/frame.h"

#include "corimg.h"
#include "opxop.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"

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

// scikit-image's figures "cold median min max" in ms over the pixels in
// `data` (uint8, R G B), or empty.
std::string skimage(const std::string& data, int rounds, const std::string& folder)
{
    return benchstats::pythonTimed(folder + "hsv.py",
        "import numpy as np\n"
        "from skimage import color\n"
        "p = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(4096, 4096, 3)\n"
        "timed(lambda: color.rgb2hsv(p), int(sys.argv[2]))\n",
        {data, std::to_string(rounds)});
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;
    vtimg::setPoolThreads(1);
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("colrbench", WS_OVERLAPPEDWINDOW, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    if (!benchkit::loadTool("colrbench", "VTCOLR32", "the colour channel tool"))
        return 1;
    const CORIMG image = CorImgCreate(kSide, kSide, IMC_RGB, 0);
    const std::vector<uint8_t> pixels = benchkit::randomSamples<uint8_t>(size_t(kSide) * kSide * 3, 5);
    benchkit::putRows(image, pixels.data(), size_t(kSide) * 3);
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    if (!view) {
        std::fprintf(stderr, "colrbench: no image window\n");
        return 1;
    }
    const CORAREA source = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    LONG last = -1;
    auto closeResults = [&] {
        for (LONG doc = last - 2; last > 0 && doc <= last; ++doc)
            if (HWND w = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_BY_DOC_ID, doc)))
                SendMessage(w, WM_CLOSE, 0, 0);
        last = -1;
        // The source window active again for the next round.
        if (auto* mdi = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(frame)))
            for (HWND child = view; child; child = GetParent(child))
                if (GetParent(child) == mdi->mdiClient()) {
                    mdi->mdiActivate(child);
                    break;
                }
    };
    bool failed = false;
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds,
        {[&] {
             last = VtCmChannelExtract(0, 2, 15);
             failed = failed || last <= 0;
         },
            [&] {
                for (int ch = 0; ch < 3; ++ch) {
                    const CORIMG g = OpxOpExtractChannel(source, 0, OPX_MODEL_HSV, ch, nullptr);
                    failed = failed || g < 0;
                    CorImgFree(g);
                }
            }},
        {closeResults, {}});
    closeResults();
    CorImgCloseArea(source);
    if (failed) {
        std::fprintf(stderr, "colrbench: an extraction failed\n");
        return 1;
    }
    std::printf("colrbench: 4096 x 4096 24-bit, HSV channels, %d rounds, one thread each (pool threads %d)\n", rounds,
        vtimg::poolThreads());
    std::printf("  %-52s %s\n", "", "ms cold / median (min-max)");
    std::printf("  %-52s %.2f / %s\n", "VtCmChannelExtract(CM_RGB, CM_HSV, 15)", figures[0].cold,
        benchstats::show(figures[0]).c_str());
    std::printf("  %-52s %.2f / %s\n", "OpxOpExtractChannel alone (3 channels)", figures[1].cold,
        benchstats::show(figures[1]).c_str());
    std::printf("  %-52s %s\n", "command / library (medians)", benchstats::ratio(figures[0], figures[1]).c_str());
    const std::string data = root.folder("colr") + "/pixels.bin";
    benchkit::writeSamples(data, pixels);
    const std::string peer = skimage(data, rounds, root.folder("colr") + "/");
    double s[4] = {};
    if (!peer.empty() && std::sscanf(peer.c_str(), "%lf %lf %lf %lf", &s[0], &s[1], &s[2], &s[3]) == 4) {
        std::printf("  %-52s %.2f / %.2f (%.2f-%.2f)\n", "scikit-image color.rgb2hsv", s[0], s[1], s[2], s[3]);
        std::printf("  %-52s %.2f  (at most 1)\n", "command / rgb2hsv (medians)", figures[0].median / s[1]);
    } else
        std::printf("  %-52s %s\n", "scikit-image", "not run (python3 with scikit-image is missing)");
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    return 0;
}
