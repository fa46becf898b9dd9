// File Save As in the program: the Save As dialog over the program's own
// main frame and image windows, answered through the test harness as the
// user would use it (the file type, the compression and bits lists beside
// the file list, the Options button), the file written, the statement
// recorded, and that statement played back headless by the program.
#include "tool_in_program.h"

#include "batch_run.h"
#include "ksedit.h"
#include "model/imagewin.h"
#include "ui/fileopen.h"
#include "vtfile32.h"

#include "corimg.h"
#include "vtsys/commdlg.h"
#include "vtutil/basicstr.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtsys::harness::ShownFileDialog;

constexpr int kCompression = 212;
constexpr int kBits = 222;
constexpr int kOptions = 555;
constexpr int kQualityEdit = 558;
constexpr int kLossless = 1064;

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The 1-based position of the type with the pattern, 0 when not listed.
DWORD typeAt(const ShownFileDialog& d, const std::string& pattern)
{
    for (size_t i = 1; i < d.filter.size(); i += 2)
        if (d.filter[i] == pattern)
            return static_cast<DWORD>(i / 2 + 1);
    return 0;
}

std::vector<std::string> patternsOf(const ShownFileDialog& d)
{
    std::vector<std::string> out;
    for (size_t i = 1; i < d.filter.size(); i += 2)
        out.push_back(d.filter[i]);
    return out;
}

std::vector<std::string> listItems(HWND dialog, int id)
{
    std::vector<std::string> out;
    HWND list = GetDlgItem(dialog, id);
    const LRESULT n = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[128] = {};
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

// The item of the list whose value is `value` chosen as a click would:
// false when the list has none.
bool chooseItem(HWND dialog, int id, LRESULT value)
{
    HWND list = GetDlgItem(dialog, id);
    const LRESULT n = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
            SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            return true;
        }
    return false;
}

void click(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    if ((GetWindowLong(item, GWL_STYLE) & 0x0F) == BS_AUTOCHECKBOX)
        CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// Shown by the dialog: its style, the hidden file dialog of the harness
// being never on the screen.
bool shownOn(HWND dialog, int id)
{
    return (GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

double numberOf(HWND dialog, int id)
{
    double v = -1;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// An 8-bit grey TIFF of a ramp, written by libtiff.
void writeRamp(const std::string& path, int width, int height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_DATETIME, "2026:12:01 10:00:00");
    std::vector<unsigned char> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = static_cast<unsigned char>((x * 7 + y * 3) & 0xFF);
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
}

class SaveAsDialog : public ToolInProgram {
protected:
    SaveAsDialog()
        : ToolInProgram("VTFILE32")
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        // The test process's private folder: tests run side by side.
        const char* root = std::getenv("VT_TEST_ROOT");
        dir = std::string(root && *root ? root : "/tmp") + "/savedlg-test";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setPreference("LastSavePath", "");
        setPreference("LastSaveFormat", "TIF");
        vtsys::harness::clearShownFileDialogs();
        vtsys::harness::clearShownDialogs();
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        closeTool();
        std::filesystem::remove_all(dir);
    }

    void setPreference(const char* key, const char* text)
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            SetRegistryString("FilePreferences", key, text, root);
            CloseRootKey(root);
        }
    }
    void setPreferenceInt(const char* key, LONG value)
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            SetRegistryInt("FilePreferences", key, value, root);
            CloseRootKey(root);
        }
    }
    LONG preferenceInt(const char* key)
    {
        LONG value = 0;
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            value = GetRegistryInt("FilePreferences", key, 12345, root);
            CloseRootKey(root);
        }
        return value;
    }

    // The image in a window of the program, which becomes the active one.
    HWND show(CORIMG image)
    {
        const HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_TRUE(view);
        return view;
    }

    // The line of the recorded text that holds `call`, from the call on.
    static std::string recorded(const std::string& call)
    {
        const std::string& text = RecordedText();
        const size_t at = text.find(call);
        if (at == std::string::npos)
            return {};
        return text.substr(at, text.find('\n', at) - at);
    }

    std::string dir;
};

// A choice of type, compression and bits is saved and recorded as
// VtWsSaveEx with the path the type's extension completes; the statement
// played back headless writes the same bytes.
TEST_F(SaveAsDialog, ChoicesAreSavedRecordedAndPlayBackToTheSameFile)
{
    const std::string source = dir + "/src.tif";
    ASSERT_NO_FATAL_FAILURE(writeRamp(source, 40, 30));
    const CORIMG image = StdFileLoad(frame, source.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    show(image);

    std::vector<std::string> compressions, bits;
    bool bitsEnabled = true, comboFound = false;
    std::string proposed;
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) -> std::vector<std::string> {
        proposed = d.fileName;
        EXPECT_EQ(d.title, "Save As");
        EXPECT_EQ(d.filterIndex, typeAt(d, "*.tif")) << "the image's own type first";
        // Away and back: the lists follow the type.
        d.chooseType(typeAt(d, "*.jpg"));
        d.chooseType(typeAt(d, "*.tif"));
        compressions = listItems(d.hookDialog, kCompression);
        comboFound = chooseItem(d.hookDialog, kCompression, 7);
        bits = listItems(d.hookDialog, kBits);
        bitsEnabled = IsWindowEnabled(GetDlgItem(d.hookDialog, kBits)) != FALSE;
        chooseItem(d.hookDialog, kBits, 8);
        return {dir + "/out"};
    });
    ResetStatementBuffer();
    ASSERT_EQ(SaveImageAs(), 0);
    EXPECT_EQ(proposed, dir + "/src") << "an export proposes the name without its extension";
    EXPECT_EQ(compressions, (std::vector<std::string> {"None", "LZW", "LZW with differencing"}));
    EXPECT_TRUE(comboFound);
    EXPECT_EQ(bits, std::vector<std::string> {"8"});
    EXPECT_FALSE(bitsEnabled) << "a list of one item cannot be opened";

    const std::string out = dir + "/out.tif";
    const std::string statement = recorded("VtWsSaveEx(");
    EXPECT_EQ(statement, "VtWsSaveEx(" + KsBasicQuote(out) + ", \"tif\",7,8)") << RecordedText();
    TIFF* tif = TIFFOpen(out.c_str(), "r");
    ASSERT_TRUE(tif) << "written as " << out;
    uint16_t compression = 0, predictor = 0, bitsPerSample = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFClose(tif);
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
    EXPECT_EQ(bitsPerSample, 8);

    ASSERT_FALSE(statement.empty());
    const std::string replayed = dir + "/replayed.tif";
    std::string again = statement;
    again.replace(again.find(KsBasicQuote(out)), KsBasicQuote(out).size(), KsBasicQuote(replayed));
    const batch_run::Outcome run = batch_run::runMacro("SaveReplay",
        "Sub SaveReplay\r\n Dim rc As Long\r\n Dim ret As Long\r\n rc = VtWsLoad(" + KsBasicQuote(source)
            + ", \"\")\r\n ret = " + again + "\r\nEnd Sub\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(readBytes(replayed).empty()) << run.out << run.err;
    EXPECT_TRUE(readBytes(replayed) == readBytes(out)) << "the played-back save writes the same bytes";
}

// The types offered: those that hold the image's class; for a sequence
// whose range of several frames is on, those that keep several frames.
TEST_F(SaveAsDialog, TypesOfferedFollowTheClassAndTheFrames)
{
    struct Case {
        int imageClass;
        int frames;
        std::vector<std::string> patterns;
    };
    const Case cases[] = {
        {IMC_GRAY, 1,
            {"*.tif", "*.vtw", "*.seq", "*.jpg", "*.jp2", "*.flf", "*.tga", "*.avi", "*.bmp", "*.pct", "*.cut", "*.pcx",
                "*.gif", "*.eps", "*.fit"}},
        {IMC_GRAY, 20, {"*.tif", "*.vtw", "*.seq", "*.avi"}},
        {IMC_GRAY16, 1, {"*.tif", "*.vtw", "*.seq", "*.jp2", "*.flf", "*.fit"}},
        {IMC_GRAY16, 20, {"*.tif", "*.vtw", "*.seq"}},
        {IMC_GRAY12, 1, {"*.tif", "*.vtw", "*.seq", "*.jp2", "*.flf", "*.fit"}},
        {IMC_RGB48, 1, {"*.tif", "*.vtw", "*.seq", "*.jp2", "*.flf"}},
    };
    for (const Case& c : cases) {
        const CORIMG image = CorImgCreateEx(16, 8, c.frames, c.imageClass, 0);
        ASSERT_GE(image, 0);
        if (c.frames > 1) {
            COR_FRAME_RANGE on {0, c.frames, 1};
            CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &on);
        }
        show(image);
        std::vector<std::string> shown;
        vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) {
            shown = patternsOf(d);
            return std::vector<std::string> {};
        });
        EXPECT_EQ(SaveImageAs(), 5) << "cancelled";
        // Built-in rows only: a site's formats would come after them.
        shown.resize(std::min(shown.size(), c.patterns.size()));
        EXPECT_EQ(shown, c.patterns) << "class " << c.imageClass << ", " << c.frames << " frames";
    }
}

// The file the name stands for exists: the question names it, No keeps
// the dialog open (in the harness: nothing chosen) and the old file stays;
// Yes replaces it.
TEST_F(SaveAsDialog, ReplacingAFileIsAskedFirst)
{
    const std::string target = dir + "/exists.tif";
    std::ofstream(target, std::ios::binary) << "old bytes";
    show(CorImgCreateEx(16, 8, 1, IMC_GRAY, 0));
    vtsys::harness::setFileDialogResponder(
        [&](const ShownFileDialog&) { return std::vector<std::string> {dir + "/exists"}; });
    int answer = IDNO;
    std::vector<vtsys::harness::ShownMessageBox> asked;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        asked.push_back(box);
        return answer;
    });
    ResetStatementBuffer();
    EXPECT_EQ(SaveImageAs(), 5);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find(target), std::string::npos) << asked[0].text;
    EXPECT_EQ(asked[0].type & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(readBytes(target), "old bytes");
    EXPECT_EQ(RecordedText(), "");

    answer = IDYES;
    EXPECT_EQ(SaveImageAs(), 0);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(readBytes(target), "old bytes");
    EXPECT_EQ(recorded("VtWsSaveAs("), "VtWsSaveAs(" + KsBasicQuote(target) + ", \"tif\")");
}

// A save that fails on a full disk says so while nothing of it is left in
// the folder: the temporary file is gone before the message waits for the
// user, and the old file stays whole.
TEST_F(SaveAsDialog, AFailedSaveLeavesNothingBesideTheOldFileWhileItsMessageShows)
{
    const std::string target = dir + "/full.tif";
    std::ofstream(target, std::ios::binary) << "old bytes";
    show(CorImgCreateEx(400, 300, 1, IMC_GRAY, 0));
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {target}; });
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> folderDuringBox;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        texts.push_back(box.text);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        folderDuringBox.push_back(names);
        return IDYES; // replace the file that exists; OK for the failure
    });
    // Files of this process may grow to a few kilobytes: a write beyond
    // fails as on a full disk.
    struct rlimit saved { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = SaveImageAs();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, oldHandler);
    vtsys::harness::setMessageBoxResponder(nullptr);
    EXPECT_NE(result, 0);
    ASSERT_EQ(texts.size(), 2u) << "the question to replace, then the failure";
    EXPECT_NE(texts[1].find(target), std::string::npos) << texts[1];
    EXPECT_EQ(folderDuringBox[1], std::vector<std::string> {"full.tif"}) << texts[1];
    EXPECT_EQ(readBytes(target), "old bytes");
}

// A 16-bit grey image saved as a workspace: lossy compression stores 8-bit
// grey, lossless its 16 bits.
TEST_F(SaveAsDialog, LossyWorkspaceOfASixteenBitImageShowsEightBits)
{
    show(CorImgCreateEx(16, 8, 1, IMC_GRAY16, 0));
    std::vector<std::string> lossy, lossless;
    bool optionsLossy = false, optionsLossless = true;
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) {
        d.chooseType(typeAt(d, "*.vtw"));
        EXPECT_TRUE(chooseItem(d.hookDialog, kCompression, 8));
        lossy = listItems(d.hookDialog, kBits);
        optionsLossy = shownOn(d.hookDialog, kOptions);
        EXPECT_TRUE(chooseItem(d.hookDialog, kCompression, 6));
        lossless = listItems(d.hookDialog, kBits);
        optionsLossless = shownOn(d.hookDialog, kOptions);
        return std::vector<std::string> {};
    });
    EXPECT_EQ(SaveImageAs(), 5);
    EXPECT_EQ(lossy, std::vector<std::string> {"8"});
    EXPECT_EQ(lossless, std::vector<std::string> {"16"});
    EXPECT_TRUE(optionsLossy) << "the lossy workspace has a quality";
    EXPECT_FALSE(optionsLossless);
}

// The quality dialog of JPEG 2000 with the setting -60 (lossless, last
// lossy quality 60): ticked, the edit disabled at 100; unticking shows 60;
// OK stores it.  JPEG has no lossless choice.
TEST_F(SaveAsDialog, QualityDialogOfJpeg2000KeepsTheLastLossyQuality)
{
    setPreferenceInt("LastJPEG2KQuality", -60);
    setPreferenceInt("LastJPEGQuality", 40);
    show(CorImgCreateEx(16, 8, 1, IMC_GRAY, 0));
    struct Seen {
        bool ticked = false, editEnabled = true, losslessEnabled = false;
        double shown = 0, unticked = 0;
    };
    std::vector<Seen> seen;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        Seen s;
        s.ticked = IsDlgButtonChecked(dialog, kLossless) == BST_CHECKED;
        s.editEnabled = IsWindowEnabled(GetDlgItem(dialog, kQualityEdit)) != FALSE;
        s.losslessEnabled = IsWindowEnabled(GetDlgItem(dialog, kLossless)) != FALSE;
        s.shown = numberOf(dialog, kQualityEdit);
        if (s.ticked) {
            click(dialog, kLossless);
            s.unticked = numberOf(dialog, kQualityEdit);
        }
        seen.push_back(s);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) {
        d.chooseType(typeAt(d, "*.jp2"));
        EXPECT_TRUE(shownOn(d.hookDialog, kOptions));
        click(d.hookDialog, kOptions);
        d.chooseType(typeAt(d, "*.jpg"));
        click(d.hookDialog, kOptions);
        return std::vector<std::string> {};
    });
    EXPECT_EQ(SaveImageAs(), 5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].ticked);
    EXPECT_FALSE(seen[0].editEnabled);
    EXPECT_EQ(seen[0].shown, 100);
    EXPECT_EQ(seen[0].unticked, 60);
    EXPECT_EQ(preferenceInt("LastJPEG2KQuality"), 60);
    EXPECT_FALSE(seen[1].ticked);
    EXPECT_FALSE(seen[1].losslessEnabled);
    EXPECT_EQ(seen[1].shown, 40);
    EXPECT_EQ(preferenceInt("LastJPEGQuality"), 40);
}

// The Options button shows for the types that have options; a cancelled
// flat descriptor dialog says the change waits for the next time; the help
// button says why the list is what it is.
TEST_F(SaveAsDialog, OptionsButtonAndHelpOfTheTypes)
{
    show(CorImgCreateEx(16, 8, 1, IMC_GRAY, 0));
    struct Case {
        const char* pattern;
        bool options;
    };
    const Case cases[]
        = {{"*.tif", false}, {"*.bmp", false}, {"*.jpg", true}, {"*.jp2", true}, {"*.flf", true}, {"*.vtw", false}};
    std::vector<vtsys::harness::ShownMessageBox> boxes;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        boxes.push_back(box);
        return IDOK;
    });
    vtsys::harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) {
        for (const Case& c : cases) {
            d.chooseType(typeAt(d, c.pattern));
            EXPECT_EQ(shownOn(d.hookDialog, kOptions), c.options) << c.pattern;
        }
        d.chooseType(typeAt(d, "*.flf"));
        click(d.hookDialog, kOptions);
        click(d.hookDialog, 1065);
        return std::vector<std::string> {};
    });
    EXPECT_EQ(SaveImageAs(), 5);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("next time"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(boxes[1].caption, "Listed File Types");
}

// File Save of an image without a name asks, records VtWsSaveAs (nothing
// chosen in the lists) and names the image; the type chosen is offered
// first the next time.
TEST_F(SaveAsDialog, SavingAnUnnamedImageAsksAndTheTypeIsRemembered)
{
    const CORIMG image = CorImgCreateEx(16, 8, 1, IMC_GRAY, 0);
    const HWND view = show(image);
    ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_TRUE(record);
    std::vector<std::string> firstTypes;
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) {
        firstTypes.push_back(d.filter.size() > 1 ? d.filter[(d.filterIndex - 1) * 2 + 1] : "");
        d.chooseType(typeAt(d, "*.bmp"));
        return std::vector<std::string> {dir + "/plain"};
    });
    ResetStatementBuffer();
    ASSERT_EQ(StdFilePut(frame, record->docId, image, nullptr, nullptr), 0);
    const std::string path = dir + "/plain.bmp";
    EXPECT_EQ(recorded("VtWsSaveAs("), "VtWsSaveAs(" + KsBasicQuote(path) + ", \"bmp\")");
    char name[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FILE_NAME, 0, sizeof name, name);
    EXPECT_EQ(std::string(name), path);
    EXPECT_EQ(readBytes(path).substr(0, 2), "BM");

    show(CorImgCreateEx(16, 8, 1, IMC_GRAY, 0));
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) {
        firstTypes.push_back(d.filter.size() > 1 ? d.filter[(d.filterIndex - 1) * 2 + 1] : "");
        return std::vector<std::string> {};
    });
    EXPECT_EQ(SaveImageAs(), 5);
    EXPECT_EQ(firstTypes, (std::vector<std::string> {"*.tif", "*.bmp"}));
}

// Save As of a 20-frame image whose frame range is off: the frames warning
// answered No gives -2; no file dialog, nothing written or recorded.
TEST_F(SaveAsDialog, FramesWarningAnsweredNoSavesNothing)
{
    const CORIMG image = CorImgCreateEx(16, 8, 20, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    show(image);
    COR_FRAME_RANGE off {0, 20, 0};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &off);
    vtsys::harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    vtsys::harness::setFileDialogResponder(
        [&](const ShownFileDialog&) { return std::vector<std::string> {dir + "/frames.tif"}; });
    ResetStatementBuffer();
    EXPECT_EQ(SaveImageAs(), -2);
    EXPECT_TRUE(vtsys::harness::shownFileDialogs().empty());
    EXPECT_FALSE(std::filesystem::exists(dir + "/frames.tif"));
    EXPECT_EQ(RecordedText(), "");
}

} // namespace
