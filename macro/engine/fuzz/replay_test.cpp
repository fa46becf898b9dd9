// Runs every saved fuzz input (the corpus and the regression cases kept
// from crashes) through the fuzz entry point as an ordinary test: each must
// finish without a crash, whatever it reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(BasicFuzzReplay, savedInputsRunCleanly)
{
    namespace fs = std::filesystem;
    int count = 0;
    for (const char* sub : {"corpus", "regressions"}) {
        fs::path dir = fs::path(VTBENG_FUZZ_DIR) / sub;
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(e.path().string());
            EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
            ++count;
        }
    }
    EXPECT_GT(count, 0);
}
