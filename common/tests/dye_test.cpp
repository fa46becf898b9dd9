// Dye and lens records: colour arithmetic, folders, names, round trips and
// writes that fail without harming the record.
#include "vtproto/appmsg.h"
#include "corimg.h"
#include "vtutil32.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A main window that answers what the records need: the registry key of
// the settings store and the user data folder (request 180).
std::string g_dataFolder;

// The data folder travels through the caller's buffer and the return value stays 0, whereas the
// registry key request answers 1. g_dataFolder is read at the time of the request, so it has to be
// set before a record function asks for it.
LRESULT dyeMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST) {
        switch (wParam) {
        case REQ_GET_REGISTRY_KEY:
            std::strncpy(reinterpret_cast<char*>(lParam), "Software\\Vistrel\\DyeTest", REQ_REGISTRY_KEY_SIZE - 1);
            return 1;
        case REQ_GET_DATA_PATH:
            if (lParam)
                std::strncpy(reinterpret_cast<char*>(lParam), g_dataFolder.c_str(), MAX_PATH - 1);
            return 0;
        default:
            return 0;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Binary mode keeps the bytes as they are on disk, so two results can be compared for an unchanged
// file. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test an empty data folder and a main window that names it. SetUp creates both and
// points the dye and lens folders there; TearDown removes the whole tree, so records never pass
// from one test to the next.
class DyeRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        m_root = fs::path(root ? root : fs::temp_directory_path().string()) / "dyes";
        fs::create_directories(m_root / "data");
        // The trailing separator matters: the tests compare this string with what the folder
        // getters return.
        g_dataFolder = (m_root / "data").string() + "/";
        // A window class name can be registered once per process, while SetUp runs before each
        // test.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc {};
            wc.lpfnWndProc = dyeMainProc;
            wc.lpszClassName = "VtDyeTestMain";
            RegisterClass(&wc);
            registered = true;
        }
        m_main = CreateWindowEx(
            0, "VtDyeTestMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_NE(m_main, nullptr);
        // Folders set by an earlier test of this process would outlive it.
        SetDyePath(m_main, g_dataFolder.c_str());
        SetLensPath(m_main, g_dataFolder.c_str());
    }
    void TearDown() override
    {
        DestroyWindow(m_main);
        // Deleting entries needs write and search rights on the folder that holds them, so the
        // owner's rights on the root are added back before the tree is removed.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_root);
    }

    fs::path data(const char* name) const { return m_root / "data" / name; }

    HWND m_main = nullptr;
    fs::path m_root;
};

} // namespace

TEST(DyeColour, HueAndWavelengthAgreeWithTheirTables)
{
    EXPECT_EQ(DyeWavelengthToHue(520), 78);
    EXPECT_EQ(DyeHueToWavelength(78), 520);
    EXPECT_EQ(DyeHueToWavelength(255), 293);
    // Band edges meet: the hue falls as the wavelength rises.
    int previous = DyeWavelengthToHue(380);
    // Equal neighbours are allowed and unavoidable: 380 to 645 are 266 wavelengths, but the hues
    // from 0 to 252 offer just 253 values.
    for (int w = 381; w <= 645; ++w) {
        const int h = DyeWavelengthToHue(w);
        ASSERT_LE(h, previous) << w;
        ASSERT_GE(h, 0) << w;
        ASSERT_LE(h, 252) << w;
        previous = h;
    }
}

TEST(DyeColour, WavelengthToDisplayColourAndBack)
{
    struct Case {
        int wavelength;
        BYTE r, g, b;
    };
    // The 36 for 520 nm fits a linear rise of red between the band edges 510 and 580: 255 * 10 /
    // 70 = 36.4, cut to 36.
    for (const Case& c :
        {Case {520, 36, 255, 0}, Case {700, 255, 0, 90}, Case {440, 0, 0, 255}, Case {300, 255, 0, 0}}) {
        BYTE rgb[3];
        DyeWavelengthToRGB(c.wavelength, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.wavelength;
        EXPECT_EQ(rgb[1], c.g) << c.wavelength;
        EXPECT_EQ(rgb[2], c.b) << c.wavelength;
    }
    const BYTE red[] = {255, 0, 0}, blue[] = {0, 0, 255}, grey[] = {128, 128, 128};
    // The way back is not unique: 300 nm also shows as pure red, yet pure red leads to 645. Grey
    // has no hue, and 0 stands for no wavelength.
    EXPECT_EQ(DyeRGBToWavelength(red), 645);
    EXPECT_EQ(DyeRGBToWavelength(blue), 440);
    EXPECT_EQ(DyeRGBToWavelength(grey), 0);
    // At a band edge the colour leads back to its wavelength.
    for (int w : {440, 510, 580, 645}) {
        BYTE rgb[3];
        DyeWavelengthToRGB(w, rgb);
        EXPECT_EQ(DyeRGBToWavelength(rgb), w) << w;
    }
}

TEST_F(DyeRecords, FoldersDefaultToTheDataFolderAndEndWithASeparator)
{
    char folder[MAX_PATH];
    // These first checks read back the folder that SetUp stored for this window.
    GetDyePath(m_main, folder);
    EXPECT_EQ(std::string(folder), g_dataFolder);
    GetLensPath(m_main, folder);
    EXPECT_EQ(std::string(folder), g_dataFolder);

    const std::string dyes = (m_root / "mydyes").string();
    fs::create_directories(dyes);
    // The path is passed without a separator and comes back with one. Success is 0 here, unlike
    // the Write functions, which return 0 on failure.
    EXPECT_EQ(SetDyePath(m_main, dyes.c_str()), 0);
    GetDyePath(m_main, folder);
    EXPECT_EQ(std::string(folder), dyes + "/");
    GetLensPath(m_main, folder); // the lens folder is separate
    EXPECT_EQ(std::string(folder), g_dataFolder);

    BYTE green[] = {0, 200, 0};
    // The extension .vtd is added to a bare name, and the new folder applies from the next write
    // on.
    ASSERT_NE(WriteDye(m_main, "GFP", 509, 488, green, -1), 0);
    EXPECT_TRUE(fs::exists(fs::path(dyes) / "GFP.vtd"));
}

TEST_F(DyeRecords, DyeRoundTripsWithAndWithoutColour)
{
    const BYTE colour[] = {10, 200, 30};
    // The arguments after the name are emission, excitation, colour and display wavelength. A
    // given colour wins, so the 600 is not stored and reads back as -1.
    ASSERT_NE(WriteDye(m_main, "Alexa", 520, 495, colour, 600), 0);
    int emission = 0, excitation = 0, display = 0;
    BYTE got[3];
    ASSERT_EQ(ReadDye(m_main, "Alexa", &emission, got, &excitation, &display), 1);
    EXPECT_EQ(emission, 520);
    EXPECT_EQ(excitation, 495);
    EXPECT_EQ(display, -1); // not written when a colour is given
    EXPECT_EQ(std::vector<BYTE>(got, got + 3), std::vector<BYTE>(colour, colour + 3));

    // Rewriting drops keys of the old record.
    ASSERT_NE(WriteDye(m_main, "Alexa", 520, -1, nullptr, 700), 0);
    ASSERT_EQ(ReadDye(m_main, "Alexa", &emission, got, &excitation, &display), 1);
    EXPECT_EQ(display, 700);
    EXPECT_EQ(excitation, -1);
    EXPECT_EQ(std::vector<BYTE>(got, got + 3), (std::vector<BYTE> {255, 0, 90})); // colour of 700 nm
    // All outputs may be null, which turns the call into a test for a valid record.
    EXPECT_EQ(ReadDye(m_main, "Alexa", nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(DyeRecords, IncompleteColourAndInvalidWavelength)
{
    // Blue is absent, so the red and green values are ignored as well. There is no display
    // wavelength either, so the colour falls back to that of the emission, 520 nm.
    std::ofstream(data("Half.vtd")) << "[Definition]\r\nWavelength=520\r\nRed=1\r\nGreen=2\r\n";
    BYTE got[3];
    ASSERT_EQ(ReadDye(m_main, "Half", nullptr, got, nullptr, nullptr), 1);
    EXPECT_EQ(std::vector<BYTE>(got, got + 3), (std::vector<BYTE> {36, 255, 0}));

    std::ofstream(data("Low.vtd")) << "[Definition]\r\nWavelength=299\r\nRed=1\r\nGreen=2\r\nBlue=3\r\n";
    // The preset 5 shows that a refused record still writes its outputs: the emission becomes -1
    // and the colour black, even though all three colour keys are present.
    int emission = 5;
    EXPECT_EQ(ReadDye(m_main, "Low", &emission, got, nullptr, nullptr), 0);
    EXPECT_EQ(emission, -1);
    EXPECT_EQ(std::vector<BYTE>(got, got + 3), (std::vector<BYTE> {0, 0, 0}));
    EXPECT_EQ(ReadDye(m_main, "Missing", &emission, got, nullptr, nullptr), 0);

    LPSTR list = nullptr;
    // The list leaves out the record that ReadDye refuses, so the count is 1 although two files
    // exist. The caller owns the returned block and frees it with CorImgFreeMem.
    ASSERT_EQ(GetDyeList(m_main, &list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list, "Half");
    CorImgFreeMem(list);
}

TEST_F(DyeRecords, NamesAreTrimmedOrTakenAsFullPaths)
{
    // Blanks, tabs and quotes around a name are dropped. If nothing remains, the record is stored
    // as NoName, and an extension already present is recognised in either case and not added
    // twice.
    ASSERT_NE(WriteDye(m_main, " \"FITC\"\t", 520, -1, nullptr, -1), 0);
    EXPECT_TRUE(fs::exists(data("FITC.vtd")));
    ASSERT_NE(WriteDye(m_main, "  ", 520, -1, nullptr, -1), 0);
    EXPECT_TRUE(fs::exists(data("NoName.vtd")));
    ASSERT_NE(WriteDye(m_main, "Upper.VTD", 520, -1, nullptr, -1), 0);
    EXPECT_TRUE(fs::exists(data("Upper.VTD")));

    fs::create_directories(m_root / "elsewhere");
    const std::string slashPath = (m_root / "elsewhere" / "Cy3").string();
    ASSERT_NE(WriteDye(m_main, slashPath.c_str(), 570, -1, nullptr, -1), 0);
    EXPECT_TRUE(fs::exists(slashPath + ".vtd"));
    // The same folder spelled with backslashes has to lead to the same place, for writing and for
    // reading.
    std::string backslashPath = (m_root / "elsewhere" / "Cy5").string();
    for (char& c : backslashPath)
        if (c == '/')
            c = '\\';
    ASSERT_NE(WriteDye(m_main, backslashPath.c_str(), 670, -1, nullptr, -1), 0);
    EXPECT_TRUE(fs::exists(m_root / "elsewhere" / "Cy5.vtd"));
    int emission = 0;
    EXPECT_EQ(ReadDye(m_main, backslashPath.c_str(), &emission, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(emission, 670);

    // Deleting trims the name as writing does. A non-zero result means that a file was removed, so
    // the second call returns 0.
    EXPECT_NE(DeleteDye(m_main, " FITC "), 0);
    EXPECT_FALSE(fs::exists(data("FITC.vtd")));
    EXPECT_EQ(DeleteDye(m_main, "FITC"), 0);
}

TEST_F(DyeRecords, FailedWritesLeaveTheOldRecord)
{
    ASSERT_NE(WriteDye(m_main, "Keep", 520, 490, nullptr, -1), 0);
    const std::string before = readAll(data("Keep.vtd"));

    // A read-only record is refused, even for a user who may write anything.
    fs::permissions(data("Keep.vtd"), fs::perms::owner_read | fs::perms::group_read);
    // A missing record counts as writable, as the last check of this group shows; callers cannot
    // use this function to test whether a record exists.
    EXPECT_EQ(IsDyeReadOnly(m_main, "Keep"), 1);
    EXPECT_EQ(WriteDye(m_main, "Keep", 600, -1, nullptr, -1), 0);
    EXPECT_EQ(readAll(data("Keep.vtd")), before);
    // The write permission has to come back before the next step, or the write there would be
    // refused for being read-only and never reach the size limit.
    fs::permissions(data("Keep.vtd"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(IsDyeReadOnly(m_main, "Keep"), 0);
    EXPECT_EQ(IsDyeReadOnly(m_main, "Absent"), 0);

    // A write that runs out of room part-way (a file size limit stands in
    // for a full disk).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    // Eight bytes are less than the section line "[Definition]", so the write breaks off early.
    // Lowering just the soft limit allows it to be raised again afterwards.
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const int written = WriteDye(m_main, "Keep", 600, 550, nullptr, -1);
    // The limit covers all files of the process, so it is restored before any check can print or
    // write something.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(readAll(data("Keep.vtd")), before);
    // A half-written temporary file would show up here as a second entry in the folder.
    for (const auto& e : fs::directory_iterator(m_root / "data"))
        EXPECT_EQ(e.path().filename(), "Keep.vtd") << "left behind: " << e.path();
}

TEST_F(DyeRecords, LensRoundTripKeepsItsReferenceCalibration)
{
    ASSERT_NE(WriteLens(m_main, "x40", 40.0, 0.95, 1.0), 0);
    ASSERT_NE(SetLensCalib(m_main, "x40", "Objective 40x"), 0);
    // Rewriting a lens replaces its numbers but keeps the calibration set in between. Dye records
    // behave differently: there a rewrite drops the old keys.
    ASSERT_NE(WriteLens(m_main, "x40", 40.0, 0.75, 1.515), 0);
    double m = 0, na = 0, ri = 0;
    ASSERT_EQ(ReadLens(m_main, "x40", &m, &na, &ri), 1);
    EXPECT_DOUBLE_EQ(m, 40.0);
    EXPECT_DOUBLE_EQ(na, 0.75);
    EXPECT_DOUBLE_EQ(ri, 1.515);
    char calib[LENS_CALIB_SIZE];
    ASSERT_EQ(GetLensCalib(m_main, "x40", calib), 1);
    EXPECT_STREQ(calib, "Objective 40x");
    EXPECT_NE(readAll(data("x40.vtl")).find("Magnification=40.000000"), std::string::npos);

    // Out of bounds: the values read before the bad one are kept.
    ASSERT_NE(WriteLens(m_main, "bad", 10.0, 0.001, 1.0), 0);
    // Writing accepts the aperture 0.001; the bounds are applied on reading. The magnification
    // comes first and keeps its 10.0, the aperture is replaced by -1, and the call returns 0.
    m = na = ri = 0;
    EXPECT_EQ(ReadLens(m_main, "bad", &m, &na, &ri), 0);
    EXPECT_DOUBLE_EQ(m, 10.0);
    EXPECT_DOUBLE_EQ(na, -1.0);
    EXPECT_EQ(GetLensCalib(m_main, "bad", calib), 0);

    LPSTR list = nullptr;
    ASSERT_EQ(GetLensList(m_main, &list), 1);
    // The record "bad" is on disk but fails its bounds, so the list passes over it.
    EXPECT_STREQ(list, "x40");
    CorImgFreeMem(list);
}

TEST_F(DyeRecords, LensNamesWithADriveLetterAreFullPaths)
{
    // "D:\lenses\x40" names the relative path D:/lenses/x40 on this system.
    const fs::path cwd = fs::current_path();
    // The folder named "D:" has to exist below the temporary working directory, because the lens
    // path is resolved relative to it.
    fs::create_directories(m_root / "cwd" / "D:" / "lenses");
    fs::current_path(m_root / "cwd");
    // Results are stored and checked after the working directory is restored. An assertion that
    // returned in between would leave the process in a folder that TearDown deletes.
    const int ok = WriteLens(m_main, "D:\\lenses\\x40", 40.0, 0.95, 1.0);
    const bool there = fs::exists(m_root / "cwd" / "D:" / "lenses" / "x40.vtl");
    fs::current_path(cwd);
    EXPECT_NE(ok, 0);
    EXPECT_TRUE(there);
    EXPECT_FALSE(fs::exists(data("D:\\lenses\\x40.vtl")));
}

TEST_F(DyeRecords, ListsSkipInvalidRecordsAndGrowPastOneBlock)
{
    // The names are 100 letters plus one or two digits. With their terminators they need 10 * 102
    // + 30 * 103 = 4110 bytes, so the list has to grow while it is filled. The number keeps names
    // apart once the letters repeat after 26.
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::string(100, 'a' + i % 26) + std::to_string(i);
        ASSERT_NE(WriteDye(m_main, name.c_str(), 400 + i, -1, nullptr, -1), 0);
    }
    // 900 nm can be written but is not valid on reading, so the count below stays at 40.
    ASSERT_NE(WriteDye(m_main, "Invalid", 900, -1, nullptr, -1), 0);
    LPSTR list = nullptr;
    ASSERT_EQ(GetDyeList(m_main, &list), 40);
    int seen = 0;
    // The list is a row of zero-terminated strings, one directly after the other. The count
    // returned by GetDyeList bounds the walk.
    for (const char* p = list; seen < 40; p += std::strlen(p) + 1, ++seen)
        ASSERT_TRUE(std::strlen(p) == 101 || std::strlen(p) == 102) << seen;
    CorImgFreeMem(list);
}
