// The readers against files that other programs wrote (imagefile/tests/
// data, made once by make_golden.py there): each loads with the size,
// class, frames and pixels listed in golden.txt beside them.  A file
// listed and missing is a failure.
#include "vtfile32.h"

#include "vtproto/appmsg.h"
#include "corimg.h"
#include "corimg_unfilled.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST || msg == MSG_MACRO_RECORD)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct Golden {
    std::string file;
    int width = 0, height = 0, cls = -1, frames = 0;
    uint32_t checksum = 0;
};

std::vector<Golden> goldenTable()
{
    std::vector<Golden> out;
    std::string table(VT_GOLDEN_DIR);
    table.append("/golden.txt");
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Golden g;
        fields >> g.file >> g.width >> g.height >> g.cls >> g.frames >> std::hex >> g.checksum;
        out.push_back(g);
    }
    return out;
}

uint32_t fnv1a(uint32_t h, const BYTE* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x01000193u;
    return h;
}

void loadEveryListedFile()
{
    WNDCLASS wc {};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = "GoldenTestMain";
    RegisterClass(&wc);
    HWND main = CreateWindow(
        "GoldenTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(InitializeStdFile(main), 1);
    const std::vector<Golden> table = goldenTable();
    ASSERT_GE(table.size(), 10u);
    for (const Golden& g : table) {
        std::string path(VT_GOLDEN_DIR);
        path.append("/").append(g.file);
        const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(image, 0) << g.file;
        WORD size[2] = {};
        LONG cls = -1, frames = 0;
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        EXPECT_EQ(size[0], g.width) << g.file;
        EXPECT_EQ(size[1], g.height) << g.file;
        EXPECT_EQ(cls, g.cls) << g.file;
        EXPECT_EQ(frames, g.frames) << g.file;
        const size_t rowBytes = size_t(CorImgLineBytes(size[0], cls));
        uint32_t h = 0x811C9DC5u;
        for (LONG f = 0; f < frames; ++f) {
            CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, f);
            for (int y = 0; y < size[1]; ++y)
                h = fnv1a(h, static_cast<const BYTE*>(CorImgGetRowPtr(area, y)), rowBytes);
            CorImgCloseArea(area);
        }
        EXPECT_EQ(h, g.checksum) << g.file << std::hex << " got " << h;
        CorImgFree(image);
    }
    DestroyWindow(main);
}

TEST(Golden, FilesOfOtherWritersLoadAsListed)
{
    loadEveryListedFile();
}

// Images the reader fills without clearing them first start as the memory
// was: with that memory holding either of two bytes, every file still loads
// to its listed pixels, so no byte of any is left unread.
TEST(Golden, FilesOfOtherWritersLoadAsListedWhateverTheMemoryHeld)
{
    for (const int byte : {0x00, 0xA5}) {
        SCOPED_TRACE(byte);
        CorImgSetUnfilledPattern(byte);
        loadEveryListedFile();
        CorImgSetUnfilledPattern(-1);
    }
}

} // namespace
