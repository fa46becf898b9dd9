// Fuzz target of the lens file reader: the input is the text of a lens
// file.  A file read as a lens holds three values within their ranges; in
// a file that is not one, the values before the first bad one are kept
// and the others are -1; the calibration text read beside them always fits
// its buffer.
#include "vtutil/dyes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vtlens32_fuzz_" + std::to_string(getpid()) + ".vtl";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    double m = 0, a = 0, r = 0;
    if (ReadLens(nullptr, path.c_str(), &m, &a, &r)) {
        if (!(m > 0 && m <= 3000) || !(a >= 0.01 && a <= 2) || !(r >= 1 && r <= 3))
            std::abort();
    } else {
        // Kept in the order of the file's checks: a value read means the
        // ones before it were read too.
        const bool mOk = m > 0 && m <= 3000, aOk = a >= 0.01 && a <= 2;
        if ((!mOk && m != -1) || (!aOk && a != -1) || r != -1 || (a != -1 && !mOk))
            std::abort();
    }
    char calibration[LENS_CALIB_SIZE + 16];
    std::memset(calibration, 'x', sizeof calibration);
    GetLensCalib(nullptr, path.c_str(), calibration);
    if (std::memchr(calibration, 0, LENS_CALIB_SIZE) == nullptr)
        std::abort();
    return 0;
}
