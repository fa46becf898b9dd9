// Fourier data files as the tool meets them: any bytes written to a file
// and read back headless (no window, no one to answer).  Whatever the reader
// hands back must be what its header promised: a Fourier data image (or a
// magnitude and a phase image of one size) with every frame, and nothing
// else left behind.
#include "fft.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_scratch;

void removeScratch()
{
    if (!g_scratch.empty())
        unlink(g_scratch.c_str());
}

// One file for the whole run, rewritten for every input and removed at the
// end.
const std::string& scratchPath()
{
    if (g_scratch.empty()) {
        char pattern[] = "/tmp/vtfft-datafile-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        g_scratch = pattern;
        std::atexit(removeScratch);
    }
    return g_scratch;
}

LONG longOf(CORIMG image, int code)
{
    LONG value = -1;
    return CorImgControl(image, code, 0, 0, &value) == 0 ? value : -1;
}

// Reads every byte of every frame, so that a frame left short shows under
// the sanitizers.
void touchAll(CORIMG image)
{
    const LONG frames = longOf(image, COR_CTL_FRAME_COUNT);
    const LONG rowBytes = longOf(image, COR_CTL_ROW_BYTES);
    WORD size[2] = {0, 0};
    if (frames < 1 || rowBytes < 1 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        std::abort();
    unsigned sum = 0;
    for (LONG f = 0; f < frames; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, static_cast<int>(f));
        if (!area)
            std::abort();
        for (int y = 0; y < size[1]; ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            for (LONG x = 0; x < rowBytes; ++x)
                sum += row[x];
        }
        CorImgCloseArea(area);
    }
    static volatile unsigned sink;
    sink = sink + sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    fft::SpectrumRecord record;
    const CORIMG image = fft::LoadData(nullptr, record, path);
    if (image < 0) {
        if (record.partner != -1)
            std::abort();
        return 0;
    }
    touchAll(image);
    if (record.floatData) {
        if (record.partner < 0 || longOf(record.partner, COR_CTL_FRAME_COUNT) != longOf(image, COR_CTL_FRAME_COUNT))
            std::abort();
        touchAll(record.partner);
        CorImgFree(record.partner);
    } else if (record.partner != -1) {
        std::abort();
    }
    CorImgFree(image);
    return 0;
}
