// The format registry (built-in rows, the site's add-ons and reserved
// extensions), the words of the open errors, and the frame choice of
// multi-page files.
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "corffl.h"
#include "corimg.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Path handed out by registryMainProc. It lives at file scope because a window procedure cannot
// reach the fixture; SetUp sets it before start() writes the file.
std::string g_ini;
// Answer to the "PrfSequencePrompt" setting. SetUp puts it back to 1, so a test that turns the
// prompt off does not affect the next one.
LONG g_sequencePrompt = 1;

// Plays the main program for the library: it answers the profile path and settings requests with 1
// and other requests and macro records with 0. Everything else has to reach DefWindowProc, because
// a 0 for WM_NCCREATE would make CreateWindow fail.
LRESULT CALLBACK registryMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST && wParam == REQ_GET_PROFILE_PATH) {
        std::strcpy(reinterpret_cast<char*>(lParam), g_ini.c_str());
        return 1;
    }
    if (msg == MSG_APP_REQUEST && wParam == REQ_READ_SETTING) {
        auto* s = reinterpret_cast<SettingRequest*>(lParam);
        // The null test comes first because a std::string must not be built from a null pointer.
        // Settings other than this one get the caller's own default.
        if (s->valueName && std::string(s->valueName) == "PrfSequencePrompt")
            s->value = g_sequencePrompt;
        else
            s->value = s->defaultValue;
        return 1;
    }
    if (msg == MSG_APP_REQUEST || msg == MSG_MACRO_RECORD)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives each test its own main window and an emptied directory. A test calls start() before it
// uses the registry, because the rows are built there from the ini text; the other helpers write
// multi-page files and load frame ranges from them.
class Registry : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;

    void SetUp() override
    {
        const char* base = std::getenv("VISTREL_RUNTIME_DIR");
        dir = std::string(base ? base : "/tmp") + "/registry";
        (void)std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        g_ini = dir + "/vistrel.ini";
        g_sequencePrompt = 1;
        WNDCLASS wc {};
        wc.lpfnWndProc = registryMainProc;
        wc.lpszClassName = "RegistryTestMain";
        RegisterClass(&wc);
        main = CreateWindow(
            "RegistryTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(main);
        // The list of shown message boxes outlives a test, so it is emptied here to keep later
        // counts exact.
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override { DestroyWindow(main); }

    // Writes the ini text and builds the registry from it. The temporary stream closes before
    // InitializeStdFile runs, so the file is complete when it is read; an empty text leaves the
    // built-in rows alone.
    void start(const std::string& iniText = "")
    {
        std::ofstream(g_ini) << iniText;
        ASSERT_EQ(InitializeStdFile(main), 1);
    }

    // A file of `pages` 5 x 3 grey pages, page p filled with p * 10 + 1.
    std::string writePages(const std::string& name, int pages)
    {
        const std::string path = dir + "/" + name;
        CorFflFile f {};
        f.module = "pxftif32.dll";
        f.width = 5;
        f.height = 3;
        f.colorModel = CORFFL_MODEL_GREY;
        f.bitsPerSample = 8;
        EXPECT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
        for (int p = 0; p < pages; ++p) {
            // Opening for writing already stands on the first image, so only later pages select a
            // new one before their rows.
            if (p > 0) {
                EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr), 0);
            }
            // 5 x 3 pixels of one byte make 15. Page 2 is filled with 2 * 10 + 1 = 21, which is
            // how the load tests recognise it.
            const std::vector<BYTE> rows(15, BYTE(p * 10 + 1));
            EXPECT_EQ(CorFflWriteRows(&f, rows.data(), 3), 0);
        }
        EXPECT_EQ(CorFflClose(&f), 0);
        return path;
    }

    // The first pixel of every frame of an image.
    static std::vector<int> framePixels(CORIMG image)
    {
        LONG frames = 0;
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        std::vector<int> out;
        for (LONG i = 0; i < frames; ++i) {
            // Frames are opened one at a time by index, and each area is closed before the next is
            // opened.
            CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, i);
            out.push_back(*static_cast<const BYTE*>(CorImgGetRowPtr(area, 0)));
            CorImgCloseArea(area);
        }
        return out;
    }

    // Loads count frames from first (counted from 0) into a new image and returns its handle or a
    // negative code. The request's own fields are set after InitLoadRequest, so that its defaults
    // cannot replace them.
    LONG loadRange(const std::string& path, LONG first, LONG count)
    {
        LoadRequest request;
        InitLoadRequest(main, &request);
        std::strcpy(request.Path, path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt("tif");
        request.FirstFrame = first;
        request.FrameCount = count;
        return LoadImageFile(main, &request, -1, nullptr);
    }
};

// Pins the order of the built-in rows, which other tests rely on by number. Lookup ignores case
// and covers a row's extra patterns as well as its main extension, but a mere beginning such as
// "ti" or "jp" finds nothing.
TEST_F(Registry, TheBuiltInRowsAndTheirExtensions)
{
    start();
    ASSERT_EQ(StdFileFormatCount(), 32);
    struct Case {
        const char* ext;
        LONG row;
    } cases[] = {{"tiff", 0}, {"TIFF", 0}, {"tif", 0}, {"seq", 2}, {"jpeg", 5}, {"JPG", 5}, {"jp2", 6}, {"jpf", 6},
        {"flf", 7}, {"bmp", 10}, {"pict", 12}, {"raw", 25}, {"fts", 29}, {"fits", 29}, {"fit", 29}, {"tim", 31},
        {"qcl", 4}, {"ti", -1}, {"jp", -1}, {"", -1}, {"xyz", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(StdFileFormatIndexFromExt(c.ext), c.row) << c.ext;
    // A null extension is answered like an unknown one.
    EXPECT_EQ(StdFileFormatIndexFromExt(nullptr), -1);

    // The modules the rows name, and the flat rows' descriptors.
    EXPECT_STREQ(StdFileFormatEntry(0)->Module, "pxftif32.dll");
    EXPECT_STREQ(StdFileFormatEntry(5)->Module, "pxfjpg32.dll");
    EXPECT_STREQ(StdFileFormatEntry(7)->Module, "pxfflt32.dll");
    EXPECT_STREQ(StdFileFormatEntry(7)->Descriptor, "PXFFLAT.DES");
    EXPECT_STREQ(StdFileFormatEntry(25)->Descriptor, "NIH.DES");
    EXPECT_EQ(StdFileFormatEntry(25)->HandlerFlags, 0x82u);
    EXPECT_EQ(StdFileFormatEntry(15)->Options[1], 35344);
    EXPECT_STREQ(StdFileFormatEntry(29)->ExtraPatterns, ";*.fits;*.fts");
    // The 32 rows are numbered 0 to 31, so 32 is the first index without an entry.
    EXPECT_EQ(StdFileFormatEntry(32), nullptr);
}

// Checks the lookups that start from a file, an extension, a module name or an image. They answer
// with the main extension of the row, so "tiff" gives "tif" and "JPEG" gives "jpg".
TEST_F(Registry, FormatsOfFilesImagesExtensionsAndModules)
{
    start();
    const std::string tif = writePages("one.tif", 1);
    EXPECT_STREQ(StdFileFormatFromFile(tif.c_str()), "tif");
    // The extension is known but the file does not exist, so the name alone is not enough here.
    EXPECT_EQ(StdFileFormatFromFile((dir + "/none.tif").c_str()), nullptr);
    EXPECT_STREQ(StdFileFormatFromExt("tiff"), "tif");
    EXPECT_STREQ(StdFileFormatFromExt("JPEG"), "jpg");
    EXPECT_EQ(StdFileFormatFromExt("xyz"), nullptr);
    // Module names are compared without regard to case.
    EXPECT_STREQ(StdFileFormatFromLibrary("PXFJPG32.DLL"), "jpg");
    EXPECT_STREQ(StdFileFormatFromLibrary("pxfflt32.dll"), "flf");
    EXPECT_EQ(StdFileFormatFromLibrary("nothing.dll"), nullptr);
    EXPECT_EQ(StdFileGetMacFileTypeFromExt("tif"), 0);

    const CORIMG image = CorImgCreate(2, 2, IMC_GRAY, 0);
    EXPECT_EQ(StdImageAssociate(image), nullptr);
    // An image's format is an extension, a comma and an option. "tif" without the comma matches no
    // row although the extension is known; for row -1 the comparison needs StdFileFormatEntry to
    // give null as well.
    for (const auto& [format, row] :
        std::vector<std::pair<const char*, LONG>> {{"jpeg,8", 5}, {"raw,0", 25}, {"tif", -1}, {"xyz,1", -1}}) {
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format));
        EXPECT_EQ(StdImageAssociate(image), StdFileFormatEntry(row)) << format;
    }
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("fits,0"));
    // "fits" is one of the row's extra patterns; the answer is its main extension.
    EXPECT_STREQ(StdFileFormatFromImage(image), "fit");
}

// A reserved "JP" removed the JPEG and the JPEG 2000 rows: it was found
// inside their extra patterns ";*.jpeg" and ";*.jpf".
TEST_F(Registry, regression_reserved_extensions_match_whole_extensions)
{
    // No built-in row has exactly the extension "jp", so reserving it must leave all 32 in place.
    start("[RESERVEDEXTS]\nJP=1\n");
    EXPECT_EQ(StdFileFormatCount(), 32);
    EXPECT_EQ(StdFileFormatIndexFromExt("jpg"), 5);
    EXPECT_EQ(StdFileFormatIndexFromExt("jp2"), 6);
}

// Reserving any extension of a row removes the whole row: "tiff" takes away row 0 and "fts" the
// FITS row, though both are extra patterns. Add-ons are listed by display name and module under
// [FORMATS], with the details in a section of the same name.
TEST_F(Registry, ReservedRowsGiveWayToAddOns)
{
    start("[STDFILE]\nListAddOnsFirst=0\n"
          "[RESERVEDEXTS]\ntiff=1\nfts=1\n"
          "[FORMATS]\nSite TIFF (TIF)=PXFTIF32.DLL\nSame TGA=pxftga32.dll\nSite Flat (XFL)=PXFFLT32.DLL\n"
          "[Site TIFF (TIF)]\nExt=*.tif\nOptions=1 2 3\n"
          "[Same TGA]\nExt=*.TGA\n"
          "[Site Flat (XFL)]\nExt=*.xfl\nDescriptor=/d/x.des\n");
    // Row 0 and the FITS row went; the add-on identical to the TGA row did
    // not come.
    ASSERT_EQ(StdFileFormatCount(), 32 - 2 + 2);
    // 32 - 2 leaves built-in rows 0 to 29, so the first add-on stands at 30.
    const LONG tif = StdFileFormatIndexFromExt("tif");
    ASSERT_EQ(tif, 30);
    const FileFormatEntry* site = StdFileFormatEntry(tif);
    EXPECT_STREQ(site->DisplayName, "Site TIFF (TIF)");
    // The ini text gives no flags; they follow from the module, here named in capitals.
    EXPECT_EQ(site->HandlerFlags, unsigned(FF_TIFF_FAMILY));
    EXPECT_EQ(site->Options[0], 1);
    EXPECT_EQ(site->Options[2], 3);
    // The ini lists three options, and those not listed read as 0.
    EXPECT_EQ(site->Options[3], 0);
    // "seq" was row 2 and moved up by one when row 0 went, so an index must not be kept across a
    // new initialisation.
    EXPECT_EQ(StdFileFormatIndexFromExt("seq"), 1);
    EXPECT_EQ(StdFileFormatIndexFromExt("fts"), -1);
    const FileFormatEntry* flat = StdFileFormatEntry(StdFileFormatIndexFromExt("xfl"));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->HandlerFlags, unsigned(FF_DESCRIPTOR));
    EXPECT_STREQ(flat->Descriptor, "/d/x.des");
}

// An add-on placed first shifts every built-in row by one, so "tif" moves from 0 to 1. Code that
// needs a row has to look it up by extension.
TEST_F(Registry, AddOnsFirstWhenTheSiteAsks)
{
    start("[STDFILE]\nListAddOnsFirst=1\n[FORMATS]\nMine (MYF)=pxftif32.dll\n[Mine (MYF)]\nExt=*.myf\n");
    EXPECT_EQ(StdFileFormatCount(), 33);
    EXPECT_EQ(StdFileFormatIndexFromExt("myf"), 0);
    EXPECT_EQ(StdFileFormatIndexFromExt("tif"), 1);
}

// The content decides over the name: "bmp" alone would lead to row 10, but the copied TIFF bytes
// lead to row 0.
TEST_F(Registry, ATiffNamedBmpOpensAsTiff)
{
    start();
    const std::string tif = writePages("t.tif", 1);
    const std::string bmp = dir + "/really_tiff.bmp";
    std::ifstream in(tif, std::ios::binary);
    std::ofstream(bmp, std::ios::binary) << in.rdbuf();
    ASSERT_NE(StdFileAssociate(bmp.c_str()), nullptr);
    EXPECT_EQ(StdFileAssociate(bmp.c_str()), StdFileFormatEntry(0));
    EXPECT_GE(StdFileLoad(main, bmp.c_str(), nullptr, nullptr), 0);
}

// A missing file and a folder were both reported as an invalid parameter,
// and a file of no known format by its extension alone.
TEST_F(Registry, regression_open_errors_say_what_happened)
{
    start();
    std::ofstream(dir + "/notes.xyz") << "plain text, no image";
    (void)std::system(("mkdir -p '" + dir + "/folder.tif'").c_str());
    struct Case {
        std::string path;
        std::string words;
    } cases[] = {
        {dir + "/missing.tif", "not found"},
        {dir + "/folder.tif", "is a folder"},
        {dir + "/notes.xyz", "unknown format"},
    };
    // The list is emptied for each case, so a size of 1 proves that one failure shows one box. Its
    // text has to name both the reason and the path.
    for (const Case& c : cases) {
        vtsys::harness::clearShownMessageBoxes();
        EXPECT_LT(StdFileLoad(main, c.path.c_str(), nullptr, nullptr), 0) << c.path;
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u) << c.path;
        const std::string text = vtsys::harness::shownMessageBoxes()[0].text;
        EXPECT_NE(text.find(c.words), std::string::npos) << text;
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
    }
}

TEST_F(Registry, ThreePagesLoadAsAskedFor)
{
    start();
    const std::string path = writePages("three.tif", 3);
    // With the prompt off, a load without a given range takes all pages.
    g_sequencePrompt = 0;
    const CORIMG all = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(all, 0);
    EXPECT_EQ(framePixels(all), (std::vector<int> {1, 11, 21}));

    // With 3 pages, {2, 2} ends at 4, one too many, and is cut to page 2. {2, 3} ends at 5 and is
    // refused. {3, 1} also ends at 4 but starts behind the last page, so nothing is left to load.
    // A count of -2 stands for the whole file.
    struct Case {
        LONG first, count;
        std::vector<int> pages; // empty: refused with -5
    } cases[] = {
        {1, 2, {11, 21}},
        {0, -2, {1, 11, 21}},
        {0, 1, {1}},
        // One past the last page is forgiven: page 2 alone.
        {2, 2, {21}},
        {2, 3, {}},
        {3, 1, {}},
    };
    for (const Case& c : cases) {
        const LONG image = loadRange(path, c.first, c.count);
        if (c.pages.empty()) {
            EXPECT_EQ(image, -5) << c.first << "," << c.count;
            continue;
        }
        ASSERT_GE(image, 0) << c.first << "," << c.count;
        EXPECT_EQ(framePixels(image), c.pages) << c.first << "," << c.count;
        // The load leaves its result in the shared selection: Pages is what the file holds,
        // FramesToRead the count after cutting, so 1 for {2, 2}.
        const LoadSelection* s = StdFileLoadSelection();
        EXPECT_EQ(s->Pages, 3);
        EXPECT_EQ(s->FramesToRead, LONG(c.pages.size()));
        CorImgFree(image);
    }
}

// Calls the range decision directly, without a file. It returns 1 to go on and 0 to refuse, and
// leaves the range in the shared selection.
TEST_F(Registry, SelectSequenceFramesDecidesTheRange)
{
    start();
    LoadRequest request;
    InitLoadRequest(main, &request);
    // This points at the shared selection itself, so one pointer shows the outcome of each call
    // below.
    const LoadSelection* s = StdFileLoadSelection();

    // One image: nothing to choose.
    EXPECT_EQ(SelectSequenceFrames(&request, -1, 1), 1);
    EXPECT_EQ(s->TotalImages, 1);
    EXPECT_EQ(s->RangeLength, 1);

    // Not given: the prompt's answer (the whole file), or with the prompt
    // off the whole file.
    for (LONG prompt : {0, 1}) {
        g_sequencePrompt = prompt;
        EXPECT_EQ(SelectSequenceFrames(&request, -1, 12), 1);
        EXPECT_EQ(s->FirstFrame, 0);
        EXPECT_EQ(s->RangeLength, 12);
        EXPECT_EQ(s->FramesToRead, 12);
    }

    // Given: taken when it fits, refused when it ends beyond the file.
    request.FirstFrame = 5;
    // 5 + 10 = 15 goes well beyond 12 frames. The count of 7 set next ends exactly at 12 and is
    // accepted.
    request.FrameCount = 10;
    EXPECT_EQ(SelectSequenceFrames(&request, -1, 12), 0);
    request.FrameCount = 7;
    EXPECT_EQ(SelectSequenceFrames(&request, -1, 12), 1);
    EXPECT_EQ(s->FirstFrame, 5);
    EXPECT_EQ(s->RangeLength, 7);

    // A reload takes every frame whatever the request says.
    const CORIMG target = CorImgCreate(4, 4, IMC_GRAY, 0);
    // FirstFrame is still 5, so 5 + 10 would not fit into 10 frames; the call succeeds only
    // because a target image is given.
    request.FrameCount = 10;
    EXPECT_EQ(SelectSequenceFrames(&request, target, 10), 1);
    EXPECT_EQ(s->FirstFrame, 0);
    EXPECT_EQ(s->RangeLength, 10);

    request.FirstFrame = 0;
    // -2 asks for the whole file, so the length becomes the 4 frames passed in.
    request.FrameCount = -2;
    EXPECT_EQ(SelectSequenceFrames(&request, -1, 4), 1);
    EXPECT_EQ(s->RangeLength, 4);
}

} // namespace

namespace {

// Rows of a file come top-down, bottom-up or in four interlaced passes;
// each lands in its place on loading and is taken from its place on
// saving.
TEST_F(Registry, RowOrdersOfAFormatModule)
{
    start("[FORMATS]\nTest rows (TST)=pxftst32.dll\n[Test rows (TST)]\nExt=*.tst\nOptions=0 1 0 0 0 0 0 0\n");
    // The small heights leave some interlaced passes empty: with 1 row only the first pass has
    // any. 9 and 17 rows go just past a multiple of 8, so the first pass gets an extra row.
    for (int height : {1, 2, 5, 9, 17}) {
        const CORIMG image = CorImgCreate(3, height, IMC_GRAY, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        // Row y is filled with y + 1, so a row that was never written, left at 0, cannot pass for
        // row 0. The check on the file subtracts the 1 again.
        for (int y = 0; y < height; ++y)
            std::memset(CorImgGetRowPtr(area, y), y + 1, 3);
        CorImgCloseArea(area);
        for (int order : {0, 1, 2}) {
            const std::string path = dir + "/o" + std::to_string(order) + "_" + std::to_string(height) + ".tst";
            const std::string format = "tst," + std::to_string(order);
            // StdFilePut gets no path or format here; it takes both from the image, so they are
            // set before each save. The number after the comma is the row order.
            CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
            CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format.c_str()));
            ASSERT_EQ(StdFilePut(main, 0, image, nullptr, nullptr), 0) << order;
            // The file holds the rows in its own order.
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A header of 16 bytes, then 3 bytes per row without padding.
            ASSERT_EQ(bytes.size(), 16u + 3u * height);
            std::vector<int> stored;
            for (int r = 0; r < height; ++r)
                stored.push_back(bytes[16 + 3 * r] - 1);
            std::vector<int> expected;
            // Passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. For 9 rows the file
            // holds 0, 8, then 4, then 2, 6, then 1, 3, 5, 7. Order 1 is bottom-up: 5 rows are
            // stored as 4, 3, 2, 1, 0.
            if (order == 2) {
                for (int start : {0, 4, 2, 1})
                    for (int y = start; y < height; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
                        expected.push_back(y);
            } else {
                for (int r = 0; r < height; ++r)
                    expected.push_back(order == 1 ? height - 1 - r : r);
            }
            EXPECT_EQ(stored, expected) << order << " " << height;
            const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
            ASSERT_GE(back, 0);
            CORAREA a = CorImgOpenArea(back, COR_ACCESS_READ, nullptr);
            // Looks at the last of the three columns, so a row that arrived too short shows up
            // too.
            for (int y = 0; y < height; ++y)
                EXPECT_EQ(static_cast<const BYTE*>(CorImgGetRowPtr(a, y))[2], y + 1) << order << " " << y;
            CorImgCloseArea(a);
            CorImgFree(back);
        }
        CorImgFree(image);
    }
}

} // namespace

namespace {

// Pages of the given sizes, pixel (x, y) of page p = p * 64 + y * 8 + x.
std::string writeSizes(const std::string& path, const std::vector<std::pair<int, int>>& sizes)
{
    // One file record serves all pages: width and height are changed in it before a page is opened
    // or selected, so each page takes its own size.
    CorFflFile f {};
    f.module = "pxftif32.dll";
    f.colorModel = CORFFL_MODEL_GREY;
    f.bitsPerSample = 8;
    for (size_t p = 0; p < sizes.size(); ++p) {
        f.width = sizes[p].first;
        f.height = sizes[p].second;
        if (p == 0) {
            EXPECT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
        } else {
            EXPECT_EQ(CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr), 0);
        }
        // The values stay distinct for up to four pages of at most 8 x 8 pixels: the largest is 3
        // * 64 + 7 * 8 + 7 = 255, which still fits a byte.
        std::vector<BYTE> rows;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                rows.push_back(BYTE(p * 64 + y * 8 + x));
        EXPECT_EQ(CorFflWriteRows(&f, rows.data(), f.height), 0);
    }
    EXPECT_EQ(CorFflClose(&f), 0);
    return path;
}

// Returns the pixels row by row, top row first, and the size if asked for. It reads one byte per
// pixel, so it suits 8-bit grey images only. If the size cannot be read it stays 0 x 0 and the
// result is empty.
std::vector<int> allPixels(CORIMG image, int* w = nullptr, int* h = nullptr)
{
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    if (w)
        *w = size[0];
    if (h)
        *h = size[1];
    std::vector<int> out;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    for (int y = 0; y < size[1]; ++y)
        for (int x = 0; x < size[0]; ++x)
            out.push_back(static_cast<const BYTE*>(CorImgGetRowPtr(area, y))[x]);
    CorImgCloseArea(area);
    return out;
}

TEST_F(Registry, ACropAcceptedInThePreviewLoadsThatPart)
{
    start("[FORMATS]\nTest rows (TST)=pxftst32.dll\n[Test rows (TST)]\nExt=*.tst\n");
    const std::string tif = writeSizes(dir + "/crop.tif", {{8, 6}});
    // The same picture stored bottom-up.
    const CORIMG whole = StdFileLoad(main, tif.c_str(), nullptr, nullptr);
    ASSERT_GE(whole, 0);
    const std::string tst = dir + "/crop.tst";
    CorImgControl(whole, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(tst.c_str()));
    CorImgControl(whole, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tst,1"));
    ASSERT_EQ(StdFilePut(main, 0, whole, nullptr, nullptr), 0);

    // The same crop from a top-down and a bottom-up file must give the same pixels, so skipping
    // rows has to respect the stored order.
    for (const std::string& path : {tif, tst}) {
        LoadRequest request;
        InitLoadRequest(main, &request);
        std::strcpy(request.Path, path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt(path.substr(path.size() - 3).c_str());
        // Left, top, right and bottom, with the last column and row included: 2 to 5 is 4 wide and
        // 1 to 3 is 3 high. The first pixel is 1 * 8 + 2 = 10.
        const LONG rect[4] = {2, 1, 5, 3};
        std::memcpy(request.CropRect, rect, sizeof rect);
        // The switch for the crop is in the shared selection, not in the request that carries the
        // rectangle, so both have to be set before the load.
        StdFileLoadSelection()->PreviewCrop = 1;
        const CORIMG part = LoadImageFile(main, &request, -1, nullptr);
        ASSERT_GE(part, 0) << path;
        int w = 0, h = 0;
        const std::vector<int> px = allPixels(part, &w, &h);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(px, (std::vector<int> {10, 11, 12, 13, 18, 19, 20, 21, 26, 27, 28, 29})) << path;
        // Starts as "x" so that an empty name afterwards was really written. A cropped image
        // carries no file name and counts as modified, unlike an image loaded whole.
        char name[COR_MAX_PATH] = "x";
        CorImgControl(part, COR_CTL_FILE_NAME, 0, sizeof name, name);
        EXPECT_STREQ(name, "");
        LONG kept[4] = {};
        // The image keeps the rectangle it was cut with as four LONG values under this tag.
        ASSERT_EQ(CorImgGetData(part, -928, kept), 0);
        EXPECT_EQ(std::vector<LONG>(kept, kept + 4), std::vector<LONG>(rect, rect + 4));
        LONG modified = 0;
        CorImgControl(part, COR_CTL_MODIFIED, 0, 0, &modified);
        EXPECT_EQ(modified, 1);
    }

    // A crop of the whole picture is no crop: the file loads as itself.
    LoadRequest request;
    InitLoadRequest(main, &request);
    std::strcpy(request.Path, tif.c_str());
    request.FormatIndex = 0;
    // Columns 0 to 7 and rows 0 to 5 are all of the 8 x 6 picture.
    const LONG all[4] = {0, 0, 7, 5};
    std::memcpy(request.CropRect, all, sizeof all);
    StdFileLoadSelection()->PreviewCrop = 1;
    const CORIMG same = LoadImageFile(main, &request, -1, nullptr);
    ASSERT_GE(same, 0);
    // The load itself drops the switch when the rectangle covers everything.
    EXPECT_EQ(StdFileLoadSelection()->PreviewCrop, 0);
    EXPECT_EQ(allPixels(same), allPixels(whole));
    char name[COR_MAX_PATH] = "";
    CorImgControl(same, COR_CTL_FILE_NAME, 0, sizeof name, name);
    EXPECT_EQ(std::string(name), tif);
}

TEST_F(Registry, OneOfSeveralResolutions)
{
    start();
    const std::string path = writeSizes(dir + "/pyramid.tif", {{8, 6}, {4, 3}, {2, 2}});
    int w = 0, h = 0;
    // Nothing chosen: the resolution dialog asks; as it comes up it takes
    // the first (largest) image, which the image remembers.
    vtsys::harness::clearShownDialogs();
    const CORIMG first = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(first, 0);
    EXPECT_EQ(vtsys::harness::shownDialogs(), (std::vector<std::string> {"Select Resolution"}));
    allPixels(first, &w, &h);
    EXPECT_EQ(w, 8);
    // Starts at a value no page has, so the 0 below must come from the image.
    WORD index = 99;
    ASSERT_EQ(CorImgGetData(first, -913, &index), 0);
    EXPECT_EQ(index, 0);

    // The smallest, once.
    StdFileLoadSelection()->Smallest = 1;
    const CORIMG smallest = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(smallest, 0);
    // The third page starts at 2 * 64 = 128, and its second row at 128 + 8 = 136.
    EXPECT_EQ(allPixels(smallest, &w, &h), (std::vector<int> {128, 129, 136, 137}));
    // The wish holds for a single load; the load clears it.
    EXPECT_EQ(StdFileLoadSelection()->Smallest, 0);
    char name[COR_MAX_PATH] = "";
    CorImgControl(smallest, COR_CTL_FILE_NAME, 0, sizeof name, name);
    EXPECT_EQ(std::string(name), path);

    // A choice made before the load: image 1, remembered with the image.
    StdFileLoadSelection()->Ask = 0;
    // The choice counts from 1, so 2 means image 1, and the index kept with the image is 1. Ask is
    // turned off for this load and is back at 1 after it.
    StdFileLoadSelection()->ResolutionChoice = 2;
    const CORIMG chosen = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(chosen, 0);
    allPixels(chosen, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    ASSERT_EQ(CorImgGetData(chosen, -913, &index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(StdFileLoadSelection()->Ask, 1);

    // Reloading that image takes the same resolution again.
    CORAREA area = CorImgOpenArea(chosen, COR_ACCESS_READWRITE, nullptr);
    // Blanks the start of the image, so that the 64 found below can only come from reading page 1
    // again.
    std::memset(CorImgGetRowPtr(area, 0), 0, 12);
    CorImgCloseArea(area);
    // A reload fills the image passed in and returns that same handle.
    EXPECT_EQ(StdFileLoadInVri(main, path.c_str(), 0, chosen, nullptr), chosen);
    EXPECT_EQ(allPixels(chosen)[0], 64);
}

// Images of several sizes are no sequence: a range over more than one is
// refused with words that say why, the whole file loads the image chosen.
TEST_F(Registry, ARangeOverImagesOfSeveralSizesIsRefusedInWords)
{
    start();
    const std::string path = writeSizes(dir + "/sizes.tif", {{8, 6}, {4, 3}});
    struct Case {
        LONG first, count;
        const char* words; // of the refusal; nullptr: it loads
        int width;
    };
    // {0, 2} spans both sizes and {1, 5} runs past the 2 images, so each has its own words. {1, 1}
    // stays within one image and loads it. The width tells which of the two was loaded.
    const Case cases[] = {
        {0, 2,
            "as a sequence: its images differ in size or kind (image 0 is 8 x 6 grey 8-bit, image 1 is 4 x 3 grey "
            "8-bit)",
            0},
        {1, 5, "it holds 2 images; the range asked for (first image 1, 5 images, counted from 0) does not fit", 0},
        {1, 1, nullptr, 4}, {0, -1, nullptr, 8}, // the whole file: the resolution dialog's first line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        vtsys::harness::clearShownMessageBoxes();
        const CORIMG image = SequenceFileLoad(main, -1, path.c_str(), nullptr, c.first, c.count, nullptr);
        if (!c.words) {
            ASSERT_GE(image, 0);
            int w = 0;
            allPixels(image, &w);
            EXPECT_EQ(w, c.width);
            CorImgFree(image);
            continue;
        }
        EXPECT_LT(image, 0);
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find(c.words), std::string::npos)
            << vtsys::harness::shownMessageBoxes()[0].text;
    }
}

// Pages of one size and two kinds: the dialog tells them apart by kind, and
// the line chosen is the page that loads.
TEST_F(Registry, PagesOfOneSizeAndTwoKindsAreToldApartInTheResolutionDialog)
{
    start();
    const std::string path = dir + "/kinds.tif";
    CorFflFile f {};
    f.module = "pxftif32.dll";
    f.colorModel = CORFFL_MODEL_GREY;
    f.width = 4;
    f.height = 3;
    for (int page = 0; page < 2; ++page) {
        // The depth is changed in the record before the page is opened or selected, just as the
        // sizes are in writeSizes.
        f.bitsPerSample = page == 0 ? 8 : 16;
        if (page == 0)
            ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
        else
            ASSERT_EQ(CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr), 0);
        // The 16-bit samples are handed over as whole words, so the layout is set once the page is
        // selected and before its rows are written.
        if (page == 1)
            CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
        const std::vector<uint16_t> words(12, 300);
        const std::vector<BYTE> bytes(12, 7);
        // The cast gives both arms of the choice a common pointer type. Either buffer holds 3 rows
        // of 4 samples.
        ASSERT_EQ(CorFflWriteRows(&f, page == 0 ? static_cast<const void*>(bytes.data()) : words.data(), 3), 0);
    }
    ASSERT_EQ(CorFflClose(&f), 0);
    std::vector<std::string> lines;
    // Runs while the load waits in the dialog: it notes the lines of the list, picks the second
    // and confirms.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        const HWND list = GetDlgItem(dialog, 250);
        for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[64] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            lines.push_back(text);
        }
        SendMessage(list, LB_SETCURSEL, 1, 0);
        // Setting the selection by message does not send LBN_SELCHANGE, so the notice is sent by
        // hand before OK.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(250, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    const CORIMG image = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    // Taken out right after the load, because it refers to this test's local variables.
    vtsys::harness::setDialogResponder(nullptr);
    ASSERT_GE(image, 0);
    EXPECT_EQ(lines, (std::vector<std::string> {"4 X 3 (grey 8-bit)", "4 X 3 (grey 16-bit)"}));
    LONG cls = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    // Only the second page is 16-bit, so the class proves that the chosen line was the one loaded.
    EXPECT_EQ(cls, IMC_GRAY16);
    CorImgFree(image);
}

TEST_F(Registry, ACropInThePreviewOfOneResolutionIsCutFromThatImage)
{
    start();
    const std::string path = writeSizes(dir + "/pyramid.tif", {{8, 6}, {4, 3}, {2, 2}});
    // The crop is cut from the image chosen. Choice 2 is image 1, whose pixel (1, 1) is 64 + 8 + 1
    // = 73; with -1 it is image 0, where the same pixel is 9.
    struct Case {
        LONG choice;
        std::vector<int> pixels; // rows 1-2, columns 1-2 of the image chosen
    } cases[] = {
        {2, {73, 74, 81, 82}}, {-1, {9, 10, 17, 18}}, // the preview's "none" is the first image
    };
    for (const Case& c : cases) {
        LoadRequest request;
        InitLoadRequest(main, &request);
        std::strcpy(request.Path, path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt("tif");
        const LONG rect[4] = {1, 1, 2, 2};
        std::memcpy(request.CropRect, rect, sizeof rect);
        StdFileLoadSelection()->PreviewCrop = 1;
        StdFileLoadSelection()->ResolutionChoice = c.choice;
        const CORIMG part = LoadImageFile(main, &request, -1, nullptr);
        ASSERT_GE(part, 0) << c.choice;
        int w = 0, h = 0;
        EXPECT_EQ(allPixels(part, &w, &h), c.pixels) << c.choice;
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 2);
        CorImgFree(part);
    }
    // The selection is shared by all loads, so both fields are reset for the tests that follow.
    StdFileLoadSelection()->PreviewCrop = 0;
    StdFileLoadSelection()->ResolutionChoice = 0;
}

// RGB as three planes in the test format: sample c of pixel (x, y) is
// c x 50 + y x 4 + x; rows stored top-down (order 0) or bottom-up (1).
std::string writePlanes(const std::string& path, int w, int h, int order)
{
    std::ofstream out(path, std::ios::binary);
    // With the four letters before it this makes the 16 bytes of header that the row order test
    // counts too. The bit added to the order goes with the three planes written below.
    const LONG header[3] = {w, h, order | 0x100};
    out.write("VTST", 4);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < h; ++r) {
            // Bottom-up turns the rows round within each plane; the planes themselves stay in the
            // order 0, 1, 2.
            const int y = order == 1 ? h - 1 - r : r;
            for (int x = 0; x < w; ++x)
                out.put(char(c * 50 + y * 4 + x));
        }
    return path;
}

TEST_F(Registry, ColourPlanesLoadAsColourPixels)
{
    start("[FORMATS]\nTest rows (TST)=pxftst32.dll\n[Test rows (TST)]\nExt=*.tst\n");
    // Reads three bytes per pixel, so it is meant for images of class IMC_RGB.
    auto rgbOf = [](CORIMG image, int* w, int* h) {
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        *w = size[0];
        *h = size[1];
        std::vector<int> out;
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        for (int y = 0; y < size[1]; ++y)
            for (int i = 0; i < size[0] * 3; ++i)
                out.push_back(static_cast<const BYTE*>(CorImgGetRowPtr(area, y))[i]);
        CorImgCloseArea(area);
        return out;
    };
    // Builds the same samples pixel by pixel instead of plane by plane: pixel (0, 0) gives 0, 50,
    // 100 and pixel (1, 1) gives 5, 55, 105.
    auto expected = [](int left, int top, int w, int h) {
        std::vector<int> out;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x)
                for (int c = 0; c < 3; ++c)
                    out.push_back(c * 50 + y * 4 + x);
        return out;
    };
    for (int order : {0, 1}) {
        const std::string path = writePlanes(dir + "/planes" + std::to_string(order) + ".tst", 4, 3, order);
        const CORIMG whole = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(whole, 0) << order;
        LONG type = -1;
        CorImgControl(whole, COR_CTL_TYPE, 0, 0, &type);
        EXPECT_EQ(type, IMC_RGB);
        int w = 0, h = 0;
        EXPECT_EQ(rgbOf(whole, &w, &h), expected(0, 0, 4, 3)) << order;

        // A crop: each plane's rows are found past the rows left out
        // (this module cannot seek).
        LoadRequest request;
        InitLoadRequest(main, &request);
        std::strcpy(request.Path, path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt("tst");
        const LONG rect[4] = {1, 1, 2, 2};
        std::memcpy(request.CropRect, rect, sizeof rect);
        StdFileLoadSelection()->PreviewCrop = 1;
        const CORIMG part = LoadImageFile(main, &request, -1, nullptr);
        // Reset before the assertion, which leaves the test on failure and would otherwise keep
        // the crop switched on for later loads.
        StdFileLoadSelection()->PreviewCrop = 0;
        ASSERT_GE(part, 0) << order;
        EXPECT_EQ(rgbOf(part, &w, &h), expected(1, 1, 2, 2)) << order;
        CorImgFree(part);
        CorImgFree(whole);
    }
}

} // namespace
