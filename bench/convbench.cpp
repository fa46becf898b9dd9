// convbench: 16-bit grey to 8-bit grey through a range (1000-50000 onto
// 0-255) on a 4096 x 4096 image, the way the conversion tool does it
// beside the conversion library alone and a floor.
//
//   floor                  the plain memory work: 32 MB read, 16 MB written
//   CORCNV32 alone         CorCnvToTypeEx with the range (values low..high
//                          spread over 0-255), on the pool's threads and on
//                          one thread
//   tool: ConvertToGrayEx  the export the print tool calls (one 65536-entry
//                          table, the rows in place over the pool's threads)
//   tool: menu command     InterfaceFunction code 1 with SELECT16BITRANGE
//                          answered (the range typed, Convert clicked), the
//                          settings read and written, the statement recorded
//
// Each figure is the median of the rounds (argument 1, default 15) with the
// fastest and slowest beside it and the first, cold, run; the rows take
// turns so that a busy machine slows all of them alike.  The tool's samples
// are checked against the formula of the range (outLow + (v - inLow) x
// (outHigh - outLow) / (inHigh - inLow), truncated), and the library's
// differences from it are counted.
#include "bench_setup.h"
#include "bench_stats.h"

#include "corcnv.h"
#include "ksedit.h"
#include "vtimg/threadpool.h"
#include "vtproto/appmsg.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kSize = 4096;
constexpr size_t kPixels = size_t(kSize) * kSize;
constexpr WORD kIn[2] = {1000, 50000};
constexpr WORD kOut[2] = {0, 255};

using GreyEx = CORIMG(WINAPI*)(CORAREA, const WORD*, const WORD*, ProgressCallback);
using MenuEntry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

void row(const char* name, const char* threads, const benchstats::Figure& f, const std::string& extra = {})
{
    benchstats::printRow(48, name, threads, f, extra);
}

std::vector<uint8_t> pixelsOf(CORIMG image)
{
    std::vector<uint8_t> out(kPixels);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    for (int y = 0; area && y < kSize; ++y)
        CorImgReadRow(area, y, out.data() + size_t(y) * kSize, 0);
    if (area)
        CorImgCloseArea(area);
    return out;
}

std::string differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want)
{
    size_t n = 0;
    int most = 0;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i]) {
            ++n;
            most = std::max(most, std::abs(int(got[i]) - int(want[i])));
        }
    char s[96];
    std::snprintf(s, sizeof s, "%zu samples differ from the formula (by at most %d)", n, most);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("convbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    HMODULE tool = LoadLibrary("VTCONV32");
    auto greyEx = tool ? reinterpret_cast<GreyEx>(GetProcAddress(tool, "ConvertToGrayEx")) : nullptr;
    auto menu = tool ? reinterpret_cast<MenuEntry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    if (!greyEx || !menu) {
        std::fprintf(stderr, "convbench: VTCONV32 or its entries cannot be loaded\n");
        return 1;
    }

    // A scene of smooth shading with noise over the whole 16-bit range.
    std::vector<uint16_t> scene(kPixels);
    std::mt19937 random(7);
    for (size_t i = 0; i < kPixels; ++i) {
        const size_t x = i % kSize, y = i / kSize;
        scene[i] = uint16_t(std::min<size_t>(65535, (x + y) * 65535 / (2 * kSize) + random() % 2000));
    }
    const CORIMG source = CorImgCreateEx(kSize, kSize, 1, IMC_GRAY16, 0);
    CORAREA write = source >= 0 ? CorImgOpenArea(source, COR_ACCESS_READWRITE, nullptr) : nullptr;
    if (!write) {
        std::fprintf(stderr, "convbench: no image\n");
        return 1;
    }
    for (int y = 0; y < kSize; ++y)
        CorImgWriteRow(write, y, scene.data() + size_t(y) * kSize, 0);
    CorImgCloseArea(write);

    std::vector<uint8_t> formula(kPixels);
    for (size_t i = 0; i < kPixels; ++i) {
        const long v = std::clamp<long>(scene[i], kIn[0], kIn[1]);
        formula[i] = uint8_t(kOut[0] + (v - kIn[0]) * (kOut[1] - kOut[0]) / (kIn[1] - kIn[0]));
    }

    const int threads = vtimg::poolThreads();
    char poolThreads[16];
    std::snprintf(poolThreads, sizeof poolThreads, "%d", threads);
    std::printf("%d x %d 16-bit grey to 8-bit, input %u-%u onto %u-%u; %d rounds\n", kSize, kSize, kIn[0], kIn[1],
        kOut[0], kOut[1], rounds);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average at the start: %.2f\n", load[0]);
    std::printf("  %-48s %-7s %-26s\n", "", "threads", "ms median (min-max)");

    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    std::vector<uint8_t> out(kPixels);
    CORIMG lastLibrary = -1, lastTool = -1, lastMenu = -1;
    const double range[2] = {double(kIn[0]), double(kIn[1])};
    auto keep = [](CORIMG& slot, CORIMG image) {
        if (slot >= 0)
            CorImgFree(slot);
        slot = image;
    };
    auto floor = [&] {
        benchstats::readWriteFloor(reinterpret_cast<const uint8_t*>(scene.data()), kPixels * 2, out.data(), kPixels);
    };
    auto library = [&] { keep(lastLibrary, CorCnvToTypeEx(area, IMC_GRAY, 0, 1, range)); };
    auto libraryOne = [&] {
        vtimg::setPoolThreads(1);
        keep(lastLibrary, CorCnvToTypeEx(area, IMC_GRAY, 0, 1, range));
        vtimg::setPoolThreads(0);
    };
    auto export_ = [&] { keep(lastTool, greyEx(area, kIn, kOut, nullptr)); };
    vtsys::harness::setDialogResponder([](HWND dialog) {
        for (const auto& [id, v] : {std::pair<int, double> {205, kIn[0]}, {206, kIn[1]}}) {
            HWND edit = GetDlgItem(dialog, id);
            SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(edit));
        }
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    auto viaMenu = [&] {
        CORAREA a = CorImgOpenArea(source, COR_ACCESS_READWRITE, nullptr);
        keep(lastMenu, menu(nullptr, frame, 0, reinterpret_cast<LPARAM>(a), 0, 1, nullptr));
        CorImgCloseArea(a);
        ResetStatementBuffer();
    };
    const auto t = benchstats::timeInTurn(rounds, {floor, library, libraryOne, export_, viaMenu});
    vtsys::harness::setDialogResponder(nullptr);

    row("floor: 32 MB read, 16 MB written", "1", t[0]);
    row("CORCNV32 alone: CorCnvToTypeEx with the range", poolThreads, t[1],
        benchstats::ratio(t[1], t[0]) + " of the floor");
    row("CORCNV32 alone, one thread", "1", t[2], benchstats::ratio(t[2], t[0]) + " of the floor");
    row("tool: ConvertToGrayEx", poolThreads, t[3],
        benchstats::ratio(t[3], t[1]) + " of CORCNV32, " + benchstats::ratio(t[3], t[0]) + " of the floor");
    row("tool: menu command, dialog answered", poolThreads, t[4],
        benchstats::ratio(t[4], t[1]) + " of CORCNV32, " + benchstats::ratio(t[4], t[3]) + " of the export");
    if (lastTool >= 0)
        std::printf("    tool:     %s\n", differences(pixelsOf(lastTool), formula).c_str());
    if (lastMenu >= 0)
        std::printf("    menu:     %s\n", differences(pixelsOf(lastMenu), formula).c_str());
    if (lastLibrary >= 0)
        std::printf("    CORCNV32: %s\n", differences(pixelsOf(lastLibrary), formula).c_str());
    for (CORIMG i : {lastLibrary, lastTool, lastMenu})
        if (i >= 0)
            CorImgFree(i);
    CorImgCloseArea(area);
    CorImgFree(source);
    return 0;
}
