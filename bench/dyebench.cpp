// dyebench: what applying a dye with its tint costs beside the frame data
// it writes.
//
// On a 64 x 64 8-bit sequence of 1,000 frames in an image window of the
// program in this process:
//   tool          VtDyeApply("Amber", APPLYTO_IMAGE, 1) through the macro
//                 channel as a macro's call reaches the tool: the dye file
//                 read, every frame's emission, excitation, name and a new
//                 768-byte colour table (the one before freed), the events
//                 broadcast and the window repainted
//   image core    the same blocks written on an image of the bench's own:
//                 per frame -879 and -864, -878 when the frame names no
//                 channel, a table allocated, filled and stored under -926
//                 (the one before freed by the core)
// Both run on the user-interface thread (threads 1), in turn, so a busy
// machine slows both alike; the first run of each is the cold one (the
// tool loaded and its task made on its first command).  ms: median
// (min-max) of the rounds, and the ratio of the medians.
//
//   dyebench [rounds]   rounds (default 15)
#include "bench_setup.h"
#include "bench_stats.h"

#include "vtmcall32_commands.h"
#include "vtutil/dyes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 1000;
constexpr int kSide = 64;

CORIMG sequence()
{
    return CorImgCreateEx(kSide, kSide, kFrames, IMC_GRAY, 0);
}

// The image core alone: what the tool writes per frame.
void writeFrameData(CORIMG image, const BYTE* table)
{
    const double emission = 610, excitation = 580;
    static const char name[] = "Amber";
    for (int f = 0; f < kFrames; ++f) {
        CorImgSetFrameData(image, &emission, sizeof emission, -879, f);
        CorImgSetFrameData(image, &excitation, sizeof excitation, -864, f);
        LONG size = 0;
        if (CorImgGetFrameDataSize(image, -878, f, &size) != 0 || size <= 1)
            CorImgSetFrameData(image, name, sizeof name, -878, f);
        void* copy = CorImgAlloc(COR_MEM_FIXED, 768);
        std::memcpy(copy, table, 768);
        CorImgSetFrameData(image, &copy, sizeof copy, -926, f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("dyebench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const std::string folder = root.folder("dyes") + "/";
    std::ofstream(folder + "Amber.vtd") << "[Definition]\r\nWavelength=610\r\nExcitationWavelength=580\r\nRed=255\r\n"
                                           "Green=160\r\nBlue=0\r\n";
    SetDyePath(frame, folder.c_str());

    const CORIMG own = sequence();
    const HWND view = OpenImageWindow(nullptr, sequence(), "sequence", 0);
    if (own < 0 || !view) {
        std::fprintf(stderr, "dyebench: no sequence of %d frames\n", kFrames);
        return 1;
    }
    benchkit::pump();
    BYTE table[768];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            table[c * 256 + i] = BYTE(i * (c == 0 ? 255 : c == 1 ? 160 : 0) / 255);

    double load[3] = {0, 0, 0};
    std::printf("dyebench: apply with tint to %d frames of %d x %d 8-bit, %d rounds, threads 1\n", kFrames, kSide,
        kSide, rounds);
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    LONG answer = 0;
    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds,
        {[&] {
             answer = VtDyeApply("Amber", 2, 1);
             benchkit::pump();
         },
            [&] { writeFrameData(own, table); }});
    if (answer != 0) {
        std::fprintf(stderr, "dyebench: VtDyeApply answered %ld\n", static_cast<long>(answer));
        return 1;
    }
    std::printf("  %-12s %-7s %-28s %s\n", "", "threads", "ms median (min-max)", "cold ms");
    std::printf("  %-12s %-7d %-28s %.2f\n", "tool", 1, benchstats::show(f[0]).c_str(), f[0].cold);
    std::printf("  %-12s %-7d %-28s %.2f\n", "image core", 1, benchstats::show(f[1]).c_str(), f[1].cold);
    std::printf("  tool / image core: %s (warm medians), %.2fx cold\n", benchstats::ratio(f[0], f[1]).c_str(),
        f[1].cold > 0 ? f[0].cold / f[1].cold : 0.0);
    CorImgFree(own);
    return 0;
}
