// Areas saved through the TIFF module come back as they were, for every
// type; missing files and modules give codes, and a failed save leaves the
// file that was there.
#include "../../opxop/tests/fixtures.h"
#include "corxfm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using fixture::Area;
using fixture::Image;

namespace {

// Each round trip builds an image from a flat list of samples, opens an area on it, saves that
// with CorXfmSaveArea and hands the result of CorXfmLoadFile to a second Image, whose samples are
// compared with the list. The load result is either an image handle or a negative code, so it is
// checked before use. Paths come from tempPath, and the files stay on disk after a test, so tests
// and types use different names.
const char* kTiff = "PXFTIF32.DLL";

// The directory must already exist. With the variable unset, "area.tif" becomes
// /tmp/corxfm_area.tif.
std::string tempPath(const std::string& name)
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    return std::string(base ? base : "/tmp") + "/corxfm_" + name;
}

TEST(CorXfmFiles, EveryTypeComesBackFromATiff)
{
    // Eleven pixels per row leave a bilevel row ending inside its second byte.
    for (int type :
        {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48}) {
        SCOPED_TRACE(type);
        const int c = fixture::channelsOf(type);
        std::vector<double> v;
        // Integer samples step by 37 and wrap at the range of the type: sample 7 of a grey image
        // is 259 % 256 = 3. Float samples run from -3 in halves, which are exact in binary, so the
        // comparison below can ask for equality.
        for (int i = 0; i < 11 * 3 * c; ++i)
            v.push_back(type == IMC_BILEVEL ? i % 3 == 0
                    : type == IMC_FLOAT     ? i * 0.5 - 3
                                            : (i * 37)
                        % (type == IMC_GRAY12 || type == IMC_RGB36 ? 4096
                                : type <= IMC_RGB                  ? 256
                                                                   : 65536));
        Image img(type, 11, 3, v);
        if (type == IMC_PALETTE) {
            std::vector<BYTE> pal(768);
            for (size_t i = 0; i < pal.size(); ++i)
                pal[i] = BYTE(i * 5);
            CorImgControl(img, COR_CTL_SET_PALETTE, 0, 0, pal.data());
        }
        const std::string path = tempPath(std::to_string(type) + ".tif");
        {
            // The block ends the life of the area before the file is read back.
            Area a(img, COR_ACCESS_READ);
            ASSERT_EQ(CorXfmSaveArea(path.c_str(), a, kTiff, 0), 0);
        }
        Image back(CorXfmLoadFile(path.c_str(), kTiff, 0));
        ASSERT_GE(back.h, 0);
        // Starts at -1 so that a query that writes nothing cannot pass for a type.
        LONG t = -1;
        CorImgControl(back, COR_CTL_TYPE, 0, 0, &t);
        EXPECT_EQ(t, type);
        EXPECT_EQ(fixture::read(back), v);
        if (type == IMC_PALETTE) {
            BYTE pal[768];
            CorImgControl(back, COR_CTL_PALETTE, 0, 0, pal);
            // Byte 3 was written as 3 * 5.
            EXPECT_EQ(pal[3], 15);
        }
    }
}

TEST(CorXfmFiles, AnAreaInsideTheImageIsWhatIsSaved)
{
    Image img(IMC_BILEVEL, 12, 2, {0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0});
    // Edges are inclusive: columns 3 to 8 of rows 0 and 1, so 6 x 2 pixels. Column 3 lies inside a
    // byte, so the bits have to be shifted into place.
    const RECT r {3, 0, 8, 1};
    const std::string path = tempPath("area.tif");
    {
        Area a(img, COR_ACCESS_READ, &r);
        ASSERT_EQ(CorXfmSaveArea(path.c_str(), a, kTiff, 0), 0);
    }
    Image back(CorXfmLoadFile(path.c_str(), kTiff, 0));
    EXPECT_EQ(fixture::read(back), (std::vector<double> {1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0}));
}

TEST(CorXfmFiles, MissingFilesAndModulesGiveCodesAndKeepTheOldFile)
{
    EXPECT_EQ(CorXfmLoadFile(tempPath("none.tif").c_str(), kTiff, 0), COR_ERR_CACHE_OPEN);
    EXPECT_EQ(CorXfmLoadFile(nullptr, kTiff, 0), COR_ERR_BAD_PARAMETER);
    const std::string path = tempPath("keep.tif");
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the save is tried.
        std::ofstream(path) << "old";
    }
    Image img(IMC_GRAY, 2, 2, {1, 2, 3, 4});
    Area a(img, COR_ACCESS_READ);
    EXPECT_LT(CorXfmSaveArea(path.c_str(), a, "NOSUCH32.DLL", 0), 0);
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_LT(CorXfmSaveArea(path.c_str(), nullptr, kTiff, 0), 0);
}

} // namespace
