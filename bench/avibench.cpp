// avibench: 1000 frames of 640 x 480 Motion JPEG read into one image by
// the library's load dispatcher (the AVI reader: FFmpeg's demuxer and
// decoder, each frame converted into the image's RGB rows), beside the
// ffmpeg program decoding the same file to nothing (`ffmpeg -threads N -i
// f.avi -f null -`), with the same number of decoding threads.
//
// Cold rounds drop the file's pages from the page cache before each run
// (posix_fadvise); warm rounds read it from the cache.  The program's
// figure includes its start, which is what a user of it waits for too.
// Target: ours at most 1.3 times ffmpeg's.
#include "bench_stats.h"
#include "file_library_window.h"

#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtproto/appmsg.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int kFrames = 1000;
constexpr double kTarget = 1.3;

using benchstats::dropFromCache;

// The reader's decoding threads: as many as the processors, at most 8; half
// as many (at most 4) convert the decoded frames into the image's rows.
int readerThreads()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

bool loadAll(HWND main, const std::string& path)
{
    LoadRequest request {};
    InitLoadRequest(main, &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FormatIndex = StdFileFormatIndexFromExt("avi");
    request.FirstFrame = 0;
    request.FrameCount = -2;
    const LONG image = LoadImageFile(main, &request, -1, nullptr);
    if (image < 0)
        return false;
    LONG frames = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    benchstats::g_sink = benchstats::g_sink + static_cast<uint64_t>(frames);
    CorImgFree(image);
    return frames == kFrames;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "avibench-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return 1;
    const std::string root = tmpl;
    const std::string path = root + "/f.avi";
    const int threads = readerThreads();
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=25 -frames:v "
        + std::to_string(kFrames) + " -c:v mjpeg -q:v 3 '" + path + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg cannot make the clip\n");
        return 1;
    }
    HWND main = benchfile::startFileLibrary();
    if (!main) {
        std::fprintf(stderr, "the file library did not start\n");
        return 1;
    }
    const std::string decode = "ffmpeg -nostdin -loglevel error -threads " + std::to_string(threads) + " -i '" + path
        + "' -f null - > /dev/null 2>&1";
    bool ok = true;
    auto ours = [&] { ok = loadAll(main, path) && ok; };
    auto theirs = [&] { ok = std::system(decode.c_str()) == 0 && ok; };
    auto drop = [&] { dropFromCache(path); };

    std::printf("avibench: %d frames of 640 x 480 Motion JPEG (%.1f MB), %d rounds\n", kFrames,
        static_cast<double>(fs::file_size(path)) / 1e6, rounds);
    std::printf("threads: ours %d decoding and %d converting frames into the image, ffmpeg -threads %d\n", threads,
        std::clamp(threads / 2, 1, 4), threads);
    const std::vector<benchstats::Figure> cold = benchstats::timeInTurn(rounds, {ours, theirs}, {drop, drop});
    const std::vector<benchstats::Figure> warm = benchstats::timeInTurn(rounds, {ours, theirs});
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("%-30s %24s %24s\n", "ms, median (min-max)", "cold", "warm");
    std::printf("%-30s %24s %24s\n", "LoadAviFile (dispatcher)", benchstats::show(cold[0]).c_str(),
        benchstats::show(warm[0]).c_str());
    std::printf(
        "%-30s %24s %24s\n", "ffmpeg -f null", benchstats::show(cold[1]).c_str(), benchstats::show(warm[1]).c_str());
    std::printf("%-30s %24s %24s\n", "ratio", benchstats::ratio(cold[0], cold[1]).c_str(),
        benchstats::ratio(warm[0], warm[1]).c_str());
    const bool met = warm[0].median <= kTarget * warm[1].median && cold[0].median <= kTarget * cold[1].median;
    std::printf("target: at most %.1fx ffmpeg: %s\n", kTarget, met ? "met" : "not met");
    DestroyWindow(main);
    fs::remove_all(root);
    return 0;
}
