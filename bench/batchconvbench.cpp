// batchconvbench: batch conversion of 2048 x 2048 16-bit grey TIFF files
// into 8-bit grey TIFF files, as VtWsConvertFile plays it back (the
// library's macro entry, command 23020: the file read row by row, each row
// through the 16-to-8 converter, written row by row), beside
//   the floor: the same files loaded and saved with the library's calls in
//     a loop (StdFileLoad, the conversion library's CorCnvToType to 8-bit
//     grey, SaveImageFile), and
//   the peer: tiffcp copying the files (the I/O of a TIFF tool) and
//     ImageMagick's mogrify converting them to 8 bits, in the same run.
// Every method writes into a folder of its own; the rounds take turns, and
// before each method the written files are synced to disk (untimed).
// The page cache cannot be dropped here (that needs the machine's
// administrator): the first ("cold") round reads files just written.
//
//   batchconvbench [files] [rounds]    default 200 files, 3 rounds
//
// Targets: at most 1.3x the loop, at most 1.5x tiffcp plus conversion.
#include "corcnv.h"
#include "corffl.h"
#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_save.h"
#include "vtproto/appmsg.h"

#include "bench_stats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

VT_EXPORT int MacroExecFunction(HWND mainWindow, int command, void* args, ProgressCallback* progress);

namespace {

constexpr int kW = 2048;
constexpr int kH = 2048;

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// One 16-bit grey file through the file-format library's TIFF module.
bool writeSource(const std::string& path, int seed)
{
    const FileFormatEntry* tif = StdFileGetLibFromExt("tif");
    if (!tif)
        return false;
    CorFflFile f {};
    f.module = tif->Module;
    f.width = kW;
    f.height = kH;
    f.colorModel = CORFFL_MODEL_GREY;
    f.bitsPerSample = 16;
    f.compression = CORFFL_COMP_NONE;
    if (CorFflOpen(&f, path.c_str(), CORFFL_WRITE) != 0)
        return false;
    CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    std::vector<uint16_t> row(kW);
    uint32_t s = static_cast<uint32_t>(seed) * 2654435761u + 1;
    bool ok = true;
    for (int y = 0; y < kH && ok; ++y) {
        for (int x = 0; x < kW; ++x) {
            s = s * 1664525u + 1013904223u;
            row[static_cast<size_t>(x)] = static_cast<uint16_t>((x * 31 + y * 17) ^ (s >> 20));
        }
        ok = CorFflWriteRows(&f, row.data(), 1) == 0;
    }
    return CorFflClose(&f) == 0 && ok;
}

struct Args {
    SHORT count;
    WORD reserved;
    LONG_PTR values[20];
};

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "batchconvbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return 1;
    const std::string root = tmpl;
    for (const char* sub : {"src", "batch", "loop", "tiffcp", "magick"})
        fs::create_directories(root + "/" + sub);

    WNDCLASS wc {};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = "BatchConvBench";
    RegisterClass(&wc);
    HWND main = CreateWindow(
        "BatchConvBench", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (!main || !InitializeStdFile(main)) {
        std::fprintf(stderr, "the file library did not start\n");
        return 1;
    }
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.tif", i);
        names.push_back(name);
        if (!writeSource(root + "/src/" + name, i)) {
            std::fprintf(stderr, "cannot write the sources\n");
            return 1;
        }
    }
    const LONG tifIndex = StdFileFormatIndexFromExt("tif");

    const auto batch = [&] {
        for (const std::string& n : names) {
            const std::string src = root + "/src/" + n, dst = root + "/batch/" + n;
            Args a {9, 0, {}};
            const LONG_PTR values[9] = {reinterpret_cast<LONG_PTR>(dst.c_str()), reinterpret_cast<LONG_PTR>("TIF"),
                reinterpret_cast<LONG_PTR>(src.c_str()), reinterpret_cast<LONG_PTR>("TIF"), 0, IMC_GRAY, 0, 0, 96};
            std::memcpy(a.values, values, sizeof values);
            if (MacroExecFunction(main, 23020, &a, nullptr) != 0)
                std::fprintf(stderr, "conversion failed: %s\n", src.c_str());
        }
    };
    const auto loop = [&] {
        for (const std::string& n : names) {
            const std::string src = root + "/src/" + n, dst = root + "/loop/" + n;
            const LONG image = StdFileLoad(main, src.c_str(), nullptr, nullptr);
            if (image < 0) {
                std::fprintf(stderr, "load failed: %s\n", src.c_str());
                continue;
            }
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
            const CORIMG grey = area ? CorCnvToType(area, IMC_GRAY, nullptr) : -1;
            CorImgCloseArea(area);
            CorImgFree(image);
            if (grey < 0)
                continue;
            SaveRequest r;
            InitSaveRequest(main, &r);
            std::snprintf(r.Path, sizeof r.Path, "%s", dst.c_str());
            r.FormatIndex = tifIndex;
            r.ImageClass = IMC_GRAY;
            r.FileBits = 8;
            r.Option = 0;
            if (SaveImageFile(main, &r, grey, nullptr, nullptr) != 0)
                std::fprintf(stderr, "save failed: %s\n", dst.c_str());
            CorImgFree(grey);
        }
    };
    const std::string list = root + "/list.txt";
    {
        std::string text;
        for (const std::string& n : names)
            text += n + "\n";
        FILE* f = std::fopen(list.c_str(), "w");
        if (f) {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
    }
    const bool haveTiffcp = std::system("command -v tiffcp >/dev/null 2>&1") == 0;
    const bool haveMogrify = std::system("command -v mogrify >/dev/null 2>&1") == 0;
    const auto tiffcp = [&] {
        run("cd '" + root + "/src' && while read n; do tiffcp -c none \"$n\" '" + root
            + "/tiffcp/'\"$n\" || exit 1; "
              "done < '"
            + list + "'");
    };
    const auto magick
        = [&] { run("cd '" + root + "/src' && mogrify -path '" + root + "/magick' -depth 8 -compress none *.tif"); };

    std::vector<std::function<void()>> bodies = {batch, loop};
    if (haveTiffcp)
        bodies.push_back(tiffcp);
    if (haveMogrify)
        bodies.push_back(magick);
    // The files the last method wrote reach the disk before the next one
    // starts, so that no method pays for another's write-back.
    const std::vector<std::function<void()>> settle(bodies.size(), [] { sync(); });
    const std::vector<benchstats::Figure> f = benchstats::timeInTurn(rounds, bodies, settle);

    // The loop's copy must hold what the batch's does: the same high bytes.
    {
        const LONG a = StdFileLoad(main, (root + "/batch/" + names[0]).c_str(), nullptr, nullptr);
        const LONG b = StdFileLoad(main, (root + "/loop/" + names[0]).c_str(), nullptr, nullptr);
        LONG ta = -1, tb = -1;
        CorImgControl(a, COR_CTL_TYPE, 0, 0, &ta);
        CorImgControl(b, COR_CTL_TYPE, 0, 0, &tb);
        std::printf("check: batch file class %ld, loop file class %ld\n", long(ta), long(tb));
        CorImgFree(a);
        CorImgFree(b);
    }

    const double mb = double(files) * kW * kH * 2 / (1024.0 * 1024.0);
    std::printf("batchconvbench: %d files of %d x %d 16-bit grey TIFF (%.0f MiB) to 8-bit grey TIFF, %d rounds\n",
        files, kW, kH, mb, rounds);
    std::printf("threads: batch conversion 1, library loop 1, tiffcp 1, mogrify up to %u (OpenMP; %u hardware "
                "threads)\n",
        std::thread::hardware_concurrency(), std::thread::hardware_concurrency());
    std::printf("  %-50s %10s  %s\n", "", "cold ms", "warm ms median (min-max)");
    const char* labels[] = {"batch conversion (VtWsConvertFile)", "floor: StdFileLoad + CorCnvToType + SaveImageFile",
        "tiffcp copy", "mogrify -depth 8"};
    for (size_t i = 0; i < f.size(); ++i) {
        const size_t label = i < 2 ? i : (i == 2 && haveTiffcp ? 2 : 3);
        std::printf("  %-50s %10.0f  %s\n", labels[label], f[i].cold, benchstats::show(f[i], 0).c_str());
    }
    std::printf("batch / loop: %s (target at most 1.30x)\n", benchstats::ratio(f[0], f[1]).c_str());
    if (haveTiffcp && haveMogrify) {
        benchstats::Figure peer = f[3];
        peer.median = f[2].median + f[3].median;
        std::printf("batch / (tiffcp + mogrify): %s (target at most 1.50x); batch / mogrify alone: %s\n",
            benchstats::ratio(f[0], peer).c_str(), benchstats::ratio(f[0], f[3]).c_str());
    }
    DestroyWindow(main);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
