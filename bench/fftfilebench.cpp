// fftfilebench: the FFT tool's Fourier data file of a 4096 x 4096 spectrum
// (the half plane: 4098 floats a row, 4096 rows, about 64 MiB) saved and
// loaded, beside plain writes and reads of the same bytes (the floor: the
// file's bytes moved once through the page cache).  The save writes a
// temporary file, flushes it to disk and renames it over the target, so the
// plain write flushes too.  The load makes a new image each time, so beside
// the plain read into a buffer used again is one into a fresh buffer (whose
// pages are touched for the first time, as the image's are).  The page
// cache cannot be dropped between rounds here (that needs the machine's
// administrator), so the reads are of a cached file, as a file just written
// or read again is.  The operations and their floors take turns in every
// round; the first run of each is given as "cold".
//
//   fftfilebench [runs]        median, min and max of `runs` rounds (default 5)
#include "corimg.h"
#include "fft.h"

#include "bench_stats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 4096;
constexpr int kH = 4096;
constexpr int kDataWidth = kW + 2; // floats a row of the half plane

// Fourier data as the library lays it out, with values that vary.
CORIMG makeData()
{
    const CORIMG data = CorImgCreate(kDataWidth, kH, IMC_FLOAT, 0);
    if (data < 0)
        return data;
    CORAREA area = CorImgOpenArea(data, COR_ACCESS_READWRITE, nullptr);
    uint32_t seed = 1;
    for (int y = 0; y < kH; ++y) {
        auto* row = static_cast<float*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < kDataWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = float(int(seed >> 12) - (1 << 19)) / float(1 + (x + y) % 97);
        }
    }
    CorImgCloseArea(area);
    return data;
}

// A buffer on large pages where the system gives them, as the image core
// puts large frames, so that the floors and the file's rows land in memory
// of the same kind.
struct FreeBuffer {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeBuffer>;

Buffer largePageBuffer(size_t size)
{
    constexpr size_t kPage = size_t(2) << 20;
    const size_t rounded = (size + kPage - 1) / kPage * kPage;
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(kPage, rounded));
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, rounded, MADV_HUGEPAGE); // advice only
#endif
    return Buffer(p);
}

void plainWrite(const std::string& path, const uint8_t* bytes, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t put = 0;
    ssize_t n = 0;
    while (fd >= 0 && put < size && (n = ::write(fd, bytes + put, size - put)) > 0)
        put += size_t(n);
    if (fd >= 0) {
        ::fsync(fd); // the save syncs before its rename: so does the floor
        ::close(fd);
    }
}

void plainRead(const std::string& path, uint8_t* into, size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    size_t got = 0;
    ssize_t n = 0;
    while (fd >= 0 && got < size && (n = ::read(fd, into + got, size - got)) > 0)
        got += size_t(n);
    if (fd >= 0)
        ::close(fd);
    benchstats::g_sink = benchstats::g_sink + (size ? into[size - 1] : 0);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = (std::filesystem::temp_directory_path() / "vtfftfilebench").string();
    std::filesystem::create_directories(dir);
    const std::string saved = dir + "/spectrum.fft", plain = dir + "/plain.bin";

    const CORIMG data = makeData();
    const CORIMG shown = CorImgCreate(1, 1, IMC_GRAY, 0); // only its frame is read
    if (data < 0 || shown < 0) {
        std::fprintf(stderr, "fftfilebench: no memory for the spectrum\n");
        return 1;
    }
    fft::SpectrumRecord record;
    record.kind = fft::kMagnitude;
    record.partner = data;
    record.halfPlane = 1;
    record.area = {0, 0, kW - 1, kH - 1};
    if (fft::SaveData(shown, record, saved) != 0) {
        std::fprintf(stderr, "fftfilebench: cannot write %s\n", saved.c_str());
        return 1;
    }
    const size_t fileBytes = std::filesystem::file_size(saved);
    Buffer bytes = largePageBuffer(fileBytes);
    if (!bytes) {
        std::fprintf(stderr, "fftfilebench: no memory for the floor\n");
        return 1;
    }
    plainRead(saved, bytes.get(), fileBytes);
    {
        fft::SpectrumRecord back;
        const CORIMG loaded = fft::LoadData(nullptr, back, saved);
        CORAREA a = loaded >= 0 ? CorImgOpenArea(loaded, COR_ACCESS_READ, nullptr) : nullptr;
        CORAREA b = CorImgOpenArea(data, COR_ACCESS_READ, nullptr);
        const bool same
            = a && std::memcmp(CorImgGetRowPtr(a, 0), CorImgGetRowPtr(b, 0), size_t(kDataWidth) * 4 * kH) == 0;
        if (a)
            CorImgCloseArea(a);
        CorImgCloseArea(b);
        CorImgFree(loaded);
        if (!same) {
            std::fprintf(stderr, "fftfilebench: the file does not read back as written\n");
            return 1;
        }
    }

    CORIMG loaded = -1;
    Buffer fresh;
    const std::vector<std::function<void()>> bodies = {
        [&] { plainWrite(plain, bytes.get(), fileBytes); },
        [&] { fft::SaveData(shown, record, saved); },
        [&] { plainRead(saved, bytes.get(), fileBytes); },
        [&] {
            fresh = largePageBuffer(fileBytes);
            plainRead(saved, fresh.get(), fileBytes);
        },
        [&] {
            fft::SpectrumRecord back;
            loaded = fft::LoadData(nullptr, back, saved);
        },
    };
    const std::vector<std::function<void()>> prepare = {
        nullptr,
        nullptr,
        nullptr,
        [&] { fresh.reset(); },
        [&] {
            CorImgFree(loaded);
            loaded = -1;
        },
    };
    const auto f = benchstats::timeInTurn(runs, bodies, prepare);
    if (loaded < 0) {
        std::fprintf(stderr, "fftfilebench: the timed load failed (%ld)\n", long(loaded));
        return 1;
    }
    CorImgFree(loaded);
    fresh.reset();

    std::printf("Fourier data file of a 4096 x 4096 spectrum (half plane, %.1f MiB), %d rounds: median (min-max) ms, "
                "cold first run\n",
        double(fileBytes) / (1 << 20), runs);
    const auto line
        = [&](const char* what, const benchstats::Figure& x, const benchstats::Figure* floor, const char* of) {
              std::printf("  %-40s %-26s cold %7.1f", what, benchstats::show(x, 1).c_str(), x.cold);
              if (floor)
                  std::printf("   %s of the %s", benchstats::ratio(x, *floor).c_str(), of);
              std::printf("\n");
          };
    line("plain write of the same bytes, synced", f[0], nullptr, "");
    line("save (temporary file, sync, rename)", f[1], &f[0], "plain write");
    line("plain read into a buffer used again", f[2], nullptr, "");
    line("plain read into a fresh buffer", f[3], &f[2], "plain read");
    line("load (checks, new image, rows)", f[4], &f[2], "plain read");
    std::printf("  %-40s %s\n", "load beside the fresh-buffer read", benchstats::ratio(f[4], f[3]).c_str());
    std::printf("  (the page cache is not dropped between rounds: that needs the administrator, so reads are of a "
                "cached file)\n");
    CorImgFree(shown);
    CorImgFree(data);
    std::filesystem::remove_all(dir);
    return 0;
}
