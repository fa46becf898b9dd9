// stripbench: a 3 x 3 gamma test strip (1.00 to 2.50, cells at 50 %) of a
// 2048 x 2048 8-bit image: 9 cells of 1024 x 1024 on a 3088 x 3109 strip.
//
// Rows (ms, median of the rounds with min and max; the first run of each,
// cold, beside it).  One thread: the builder runs on the caller's thread.
//   macro path     the tool's macro entry MacroExecFunction(23320) as the
//                  program hands VtWsTestStrips(3, 3, LUT_GAMMA, 100, 250,
//                  50, 1, 1, 1) to it, in this process on an image window of
//                  the program: environment, area, reduced copy, nine cells,
//                  labels, title, statement and the strip's new window (the
//                  window is closed after each run, untimed)
//   builder alone  BuildTestStrip on the same image, the strip freed
//   floor          one pass reading the source and writing the strip's
//                  pixels (what any strip of this size must at least cost)
//
//   stripbench [rounds]   rounds per row (default 9)
#include "bench_setup.h"
#include "bench_stats.h"

#include "strip.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using benchstats::Figure;

constexpr int kSide = 2048;

CORIMG sourceImage()
{
    const CORIMG image = CorImgCreate(kSide, kSide, IMC_GRAY, 0);
    if (image < 0)
        return image;
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kSide; ++x)
            row[x] = static_cast<BYTE>((x / 8 + y / 8 + ((x * 7) ^ (y * 3))) & 0xFF);
    }
    CorImgCloseArea(area);
    return image;
}

void row(const char* name, const Figure& f, const Figure& floor)
{
    std::printf("  %-40s %-28s cold %8.2f   %s of the floor\n", name, benchstats::show(f).c_str(), f.cold,
        benchstats::ratio(f, floor).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    benchkit::PrivateRoot root;
    const HWND frame = benchkit::openBenchProgram("stripbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    benchkit::RecordingMacros macros(frame);
    SetRecordingFlag(0);
    const CORIMG image = sourceImage();
    const HWND view = image >= 0 ? OpenImageWindow(nullptr, image, "source", 0) : nullptr;
    HMODULE tool = view ? LoadLibrary("VTCONV32") : nullptr;
    auto entry = tool ? reinterpret_cast<MacroExecFunctionProc>(GetProcAddress(tool, "MacroExecFunction")) : nullptr;
    using Table = const conv::StripTestEntries* (*)();
    auto table = tool ? reinterpret_cast<Table>(GetProcAddress(tool, "ConvStripTestEntries")) : nullptr;
    if (!entry || !table) {
        std::fprintf(stderr, "stripbench: the conversion tool cannot be loaded\n");
        return 1;
    }
    const conv::StripTestEntries* e = table();
    benchkit::pump();

    int made = 0, width = 0, height = 0;
    auto macroPath = [&] {
        MacroCommandArgs args {};
        const LONG_PTR values[] = {3, 3, 2, 100, 250, 50, 1, 1, 1};
        args.argCount = 9;
        for (int i = 0; i < 9; ++i)
            args.values[i] = values[i];
        ProgressCallback progress = nullptr;
        made += entry(frame, 23320, &args, &progress) == 0;
    };
    auto closeStrip = [&] {
        benchkit::pump();
        const HWND shown = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
        if (shown && shown != view) {
            const CORIMG strip = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
            WORD size[2] = {};
            CorImgControl(strip, COR_CTL_SIZE, 0, 0, size);
            width = size[0];
            height = size[1];
            VtDocClose(shown);
        }
        // The source's window becomes the active one again.
        const HWND child = GetParent(view);
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        benchkit::pump();
    };
    conv::TestStripRecord record;
    record.kind = conv::kStripGamma;
    record.columns = record.rows = 3;
    record.resize = 50;
    record.gammaFrom = 10000;
    record.gammaTo = 25000;
    record.imageType = IMC_GRAY;
    record.title = "gamma";
    auto builderAlone = [&] {
        const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        conv::StripEnvironment* environment = e->getEnvironment(frame);
        const CORIMG strip
            = e->build(frame, area, 0, 0, kSide - 1, kSide - 1, conv::kStripGamma, record, nullptr, environment);
        CorImgCloseArea(area);
        e->releaseEnvironment(frame);
        if (strip >= 0)
            CorImgFree(strip);
    };
    // The strip's size, for the floor.
    macroPath();
    closeStrip();
    if (made != 1 || width == 0) {
        std::fprintf(stderr, "stripbench: the strip was not made\n");
        return 1;
    }
    std::vector<uint8_t> in(static_cast<size_t>(kSide) * kSide), out(static_cast<size_t>(width) * height);
    const CORAREA source = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    std::memcpy(in.data(), CorImgGetRowPtr(source, 0), in.size());
    CorImgCloseArea(source);
    auto floor = [&] { benchstats::readWriteFloor(in.data(), in.size(), out.data(), out.size()); };

    std::printf("3 x 3 gamma strip of a 2048 x 2048 8-bit image, cells at 50 %%: strip %d x %d; %d rounds; 1 thread\n",
        width, height, rounds);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-40s %-28s\n", "", "ms median (min-max)");
    const std::vector<Figure> f
        = benchstats::timeInTurn(rounds, {macroPath, builderAlone, floor}, {closeStrip, nullptr, nullptr});
    closeStrip();
    row("macro path: MacroExecFunction(23320)", f[0], f[2]);
    row("builder alone: BuildTestStrip", f[1], f[2]);
    row("floor: read source, write strip once", f[2], f[2]);
    std::printf("strips made through the macro path: %d of %d\n", made, rounds + 2);
    FreeLibrary(tool);
    return 0;
}
