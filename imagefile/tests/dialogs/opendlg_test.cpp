// The library's open dialogs in the program: its main frame with recording
// on, the file library started over it, files of the test's own folder
// chosen by a responder that picks types and files and clicks the template's
// controls as the user does.  What comes back is read as callers read it:
// the list text, the remembered preferences, the loaded images, the
// statements recorded.
#include "tool_in_program.h"

#include "batch_run.h"

#include "ui/fileopen.h"

#include "vtfile32.h"
#include "vtfile32_docio.h"
#include "vtfile32_load.h"
#include "vtsys/commdlg.h"
#include "vtutil/settings.h"

#include "corimg.h"

#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Named, not anonymous: the dialog tests are built as one unit.
namespace opentest {

using vtsys::harness::ShownFileDialog;

// Ids of controls in the template added to the open dialog. Tests look them up in hookDialog, so
// they apply to the dialogs shown with OFN_ENABLETEMPLATE.
constexpr int kInfo = 100, kPreview = 101, kOptions = 555, kAutoContrast = 370;
// The list of the resolution dialog. The responder in CheckResTakesTheChosenImageOnceThenAsks
// knows that dialog by the presence of this control.
constexpr int kResolutionList = 250;

// An 8-bit grey TIFF with one page of each size; pages of different sizes
// are resolutions of one picture.
bool writeTiff(const std::string& path, const std::vector<int>& widths)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    bool ok = true;
    // Pages are square: w serves as width, height and rows per strip, so each page is a single
    // strip. The loop ends at the first failed write, and ok carries that failure to the return
    // value.
    for (size_t p = 0; p < widths.size() && ok; ++p) {
        const int w = widths[p];
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, w);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, w);
        // One row is reused for the whole page. Its grey is 40 times the page number, so three
        // pages have the greys 0, 40 and 80.
        std::vector<uint8_t> row(static_cast<size_t>(w), static_cast<uint8_t>(40 * p));
        for (int y = 0; y < w && ok; ++y)
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
        // Writing the directory ends the page, so the tags set in the next round start a new one.
        // It is skipped once a scanline has failed.
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

// Reads the width of the first directory, the one libtiff selects on opening; later pages are not
// looked at. A file that cannot be opened gives -1, which no real width equals, so a comparison
// with an expected width fails.
int tiffWidth(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return -1;
    uint32_t w = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFClose(tif);
    return static_cast<int>(w);
}

// Accepts the result of a load as it comes: a negative handle, meaning a failed load, gives -1
// without asking the library about it. The size arrives as two words, width first and height
// second.
int imageWidth(LONG image)
{
    WORD size[2] = {};
    if (image < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return -1;
    return size[0];
}

// Copies the text while the block is locked, because the pointer holds good only until
// GlobalUnlock. The list stays with the caller, who still has to free it. The words returned for a
// null handle cannot be mistaken for a path.
std::string listText(HGLOBAL list)
{
    const char* p = list ? static_cast<const char*>(GlobalLock(list)) : nullptr;
    if (!p)
        return "<no list>";
    std::string text(p);
    GlobalUnlock(list);
    return text;
}

// Tests the style bit of the control itself. IsWindowVisible would also need every parent window
// to be visible, and would answer about the dialog as well as the control.
bool visible(HWND dialog, int id)
{
    return (GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// A button clicked as the user clicks it: a check box changes first.
void clickButton(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // The low four bits of the style hold the button type. The click is sent as a notification
    // straight to the dialog, so the button's own handling does not run and an automatic check box
    // must be toggled here. This comes first so that the dialog reads the new state when it
    // handles the notification.
    if ((GetWindowLong(item, GWL_STYLE) & 0x0F) == BS_AUTOCHECKBOX)
        CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// The 1-based type position whose pattern is `pattern` in the filter shown.
DWORD typePosition(const ShownFileDialog& d, const std::string& pattern)
{
    // The filter holds pairs of name and pattern, so patterns sit at the odd indexes: index 1 is
    // type 1, index 3 is type 2. A pattern matches whole or as the first of several, so "*.tif"
    // finds "*.tif;*.tiff". The entry for all formats may begin the same way, but it comes last
    // and the first match wins.
    for (size_t i = 1; i < d.filter.size(); i += 2)
        if (d.filter[i] == pattern || d.filter[i].rfind(pattern + ";", 0) == 0)
            return static_cast<DWORD>(i / 2 + 1);
    // Positions count from 1, so 0 says that no type has the pattern.
    return 0;
}

std::string binaryFolder()
{
    char path[4096] = {};
    // readlink writes no terminating zero, so the string is built from the length it returns. If
    // it fails, the string is empty, find_last_of gives npos, npos + 1 wraps to 0 and the folder
    // comes back empty.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? static_cast<size_t>(n) : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test the opened tool, an empty set of preferences and a folder of its own. A test
// sets its responder with respond() before it calls a dialog, because the dialog is answered while
// the call runs; afterwards it checks the result, the preferences and the recorded statements.
class OpenDialogs : public ToolInProgram {
protected:
    OpenDialogs()
        : ToolInProgram("VTFILE32")
    {
    }

    void SetUp() override
    {
        // What follows works on the opened tool and passes its frame on, so a fatal failure here
        // ends the setup at once.
        ASSERT_NO_FATAL_FAILURE(openTool());
        forgetPreferences();
        InitializeStdFile(frame);
        // The library's selection as a fresh program has it: an earlier
        // test's preview may have left a crop accepted, or a resolution.
        *StdFileLoadSelection() = LoadSelection {1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0};
        // mkdtemp writes the unique name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/vtopen-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The harness keeps what was shown across tests. Tests that count boxes, or read the last
        // one, need these lists to start empty.
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownFileDialogs();
        vtsys::harness::clearShownMessageBoxes();
        StdFileSetCheckRes(0);
        StdFileLoadSelection()->Stretch = 0;
    }

    void TearDown() override
    {
        // Responders hold references to local variables of the test body, which are gone by now.
        // They are removed first so that nothing shown during the clean-up can call them.
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        forgetPreferences();
        if (addedFormat) {
            // A null key deletes the whole section. Both sections written by addNoInfoFormat go,
            // and the format table is then built again so that the extra type does not reach the
            // next test's filter.
            WritePrivateProfileString("FORMATS", nullptr, nullptr, ini.c_str());
            WritePrivateProfileString(kNoInfoFormat, nullptr, nullptr, ini.c_str());
            InitializeStdFile(frame);
        }
        // The tool is closed after the preferences and the format table are restored, since both
        // of those steps still use frame.
        closeTool();
        // With an error code remove_all reports failure without throwing, so a file that cannot be
        // removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void forgetPreferences()
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "FilePreferences");
            CloseRootKey(root);
        }
    }

    // The dialogs read their preferences when they are called, so a value has to be set before the
    // call it is meant for. If the root key cannot be opened, nothing is written and no failure is
    // reported.
    void setPreference(const char* key, const std::string& value)
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            SetRegistryString("FilePreferences", key, value.c_str(), root);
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

    // Gives -1 both for a value that is not there and for a root key that cannot be opened, which
    // keeps either apart from a stored 0.
    LONG preferenceInt(const char* key)
    {
        LONG value = -1;
        if (HKEY root = OpenRootKey(frame, 1, KEY_READ)) {
            value = GetRegistryInt("FilePreferences", key, -1, root);
            CloseRootKey(root);
        }
        return value;
    }

    std::string preference(const char* key)
    {
        char text[MAX_PATH] = {};
        if (HKEY root = OpenRootKey(frame, 1, KEY_READ)) {
            GetRegistryString("FilePreferences", key, "<none>", text, sizeof text, root);
            CloseRootKey(root);
        }
        return text;
    }

    // A site format whose files give no information (FF_NO_INFO), added
    // through the main INI file as a site adds one.
    static constexpr const char* kNoInfoFormat = "Scope stream (SST)";
    // The line in FORMATS ties the name to a module, and the section of that name gives the
    // pattern and the options. The flag is set before the table is built again, so TearDown
    // removes the entries. Call this before the dialog opens, because the type list is made from
    // the table.
    void addNoInfoFormat()
    {
        WritePrivateProfileString("FORMATS", kNoInfoFormat, "pxfbmp32.dll", ini.c_str());
        WritePrivateProfileString(kNoInfoFormat, "Ext", "*.sst", ini.c_str());
        WritePrivateProfileString(kNoInfoFormat, "FormatOptions", std::to_string(FF_NO_INFO).c_str(), ini.c_str());
        addedFormat = true;
        InitializeStdFile(frame);
    }

    // A file of the folder: a small TIFF whatever its extension.
    std::string touch(const std::string& name)
    {
        // The picture is one page of 2 x 2 pixels. A failed write is reported as a test failure,
        // but the path is still returned.
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(writeTiff(path, {2}));
        return path;
    }

    // The responder's answer, after `act` ran on the dialog shown.
    void respond(std::function<std::vector<std::string>(const ShownFileDialog&)> act)
    {
        // The paths that act returns are the user's choice, and an empty list stands for Cancel.
        // The responder stays in place for later dialogs until it is replaced, so what it refers
        // to must live as long as dialogs may be shown.
        vtsys::harness::setFileDialogResponder(std::move(act));
    }

    // The test's folder, without a separator at the end; the tests add "/" themselves when they
    // build a path.
    std::string dir;
    bool addedFormat = false;

    // `path` opened through the Open dialog's preview, the part kept set in
    // pixels to the edges left, top, right and bottom; whether the preview
    // was shown.
    bool openCroppedThroughPreview(const std::string& path, const std::array<const char*, 4>& edges)
    {
        // Two responders work together here. The one for the file dialog selects the file and
        // clicks Preview; that click opens the preview, which the other one fills in and accepts
        // before the click returns. The file dialog then answers with the same path.
        bool previewShown = false;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            // A dialog without this control is not the preview and is left unanswered, so it does
            // not count as shown.
            if (!GetDlgItem(dialog, 311))
                return;
            previewShown = true;
            // The unit is chosen before the edges are typed, so that the numbers are taken as
            // pixels. CB_SETCURSEL does not notify the dialog, hence the selection message sent by
            // hand on the next line.
            SendDlgItemMessage(dialog, 309, CB_SETCURSEL, 0, 0); // pixels
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(309, CBN_SELCHANGE), 0);
            // The ids do not follow the order of the edges: right is 312 and top is 313. For the
            // edges 2, 3, 9, 7 the control 313 gets 3 and 312 gets 9.
            const std::pair<int, const char*> ids[]
                = {{311, edges[0]}, {313, edges[1]}, {312, edges[2]}, {314, edges[3]}};
            for (const auto& [id, text] : ids) {
                SetDlgItemText(dialog, id, text);
                // Setting the text does not move the focus, so the notice that the user has left
                // the field is sent by hand.
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0);
            }
            clickButton(dialog, IDOK);
        });
        respond([&](const ShownFileDialog& d) {
            // The file has to be selected before the click, because Preview shows the selected
            // file.
            d.select({path});
            clickButton(d.hookDialog, kPreview);
            return std::vector<std::string> {path};
        });
        // Cleared just before the opening, so that the recorded text holds what this one opening
        // records.
        ResetStatementBuffer();
        OpenImageFiles();
        return previewShown;
    }
};

TEST_F(OpenDialogs, ChosenFilesComeBackAsTheFolderAndQuotedNamesOrOnePlainPath)
{
    struct Case {
        const char* what;
        // A pointer to the function under test, so the two dialogs go through the same checks and
        // differ in title and template.
        HGLOBAL (*dialog)(HWND);
        const char* title;
        bool withTemplate;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"three files, without template", &StdFileMultiSelect, "Add Files", false, {"a.tif", "b c.tif", "d&\"e\".tif"}},
        {"three files, with template", &StdFileMultiSelectEx, "Open File", true, {"a.tif", "b c.tif", "d&\"e\".tif"}},
        {"one file, without template", &StdFileMultiSelect, "Add Files", false, {"only one.tif"}},
        {"one file, with template", &StdFileMultiSelectEx, "Open File", true, {"only one.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> paths;
        for (const std::string& n : c.names)
            paths.push_back(touch(n));
        ShownFileDialog shown;
        respond([&](const ShownFileDialog& d) {
            shown = d;
            return paths;
        });
        HGLOBAL list = c.dialog(frame);
        ASSERT_NE(list, nullptr);
        // One file gives the plain path. Several give the folder with its separator followed by
        // the names, each in quotes and with nothing between them, as in /folder/"a.tif""b c.tif".
        std::string expected = dir + "/";
        if (c.names.size() == 1) {
            expected += c.names.front();
        } else {
            // A quote inside a name is written as the three characters "/".
            for (std::string n : c.names) {
                // The search goes on after the three characters just written. They contain quotes
                // themselves, so starting any earlier would find one of those and replace it again
                // without end. The name d&"e".tif becomes d&"/"e"/".tif.
                for (size_t at = n.find('"'); at != std::string::npos; at = n.find('"', at + 3))
                    n.replace(at, 1, "\"/\"");
                expected += "\"" + n + "\"";
            }
        }
        EXPECT_EQ(listText(list), expected);
        EXPECT_EQ(StdFileCountFilesInList(list), static_cast<LONG>(c.names.size()));
        char last[MAX_PATH] = {};
        // Names count from 0, so size - 1 asks for the last one. In the cases with three files
        // that is the name with quotes, which must come back as the real path with the escape
        // undone.
        EXPECT_EQ(StdFileGetFileNameFromList(list, static_cast<LONG>(c.names.size() - 1), last), 1);
        EXPECT_EQ(std::string(last), paths.back());
        // The list belongs to the caller. GlobalFree returns null when it succeeds and the handle
        // when it fails.
        EXPECT_EQ(GlobalFree(list), nullptr);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_TRUE(shown.flags & OFN_ALLOWMULTISELECT);
        EXPECT_EQ((shown.flags & OFN_ENABLETEMPLATE) != 0, c.withTemplate);
        EXPECT_EQ(preference("LastOpenPath"), dir) << "the folder is remembered without its separator";
    }
    // An empty answer stands for Cancel, which must give a null handle and not an empty list.
    respond([](const ShownFileDialog&) { return std::vector<std::string> {}; });
    EXPECT_EQ(StdFileMultiSelect(frame), nullptr) << "cancelled";
    EXPECT_EQ(StdFileMultiSelectEx(frame), nullptr) << "cancelled";
}

TEST_F(OpenDialogs, FiveThousandFilesComeBackWhole)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 5000; ++i) {
        char name[40];
        // Each name has 19 characters and gets two quotes in the list, so 5000 files need 105,000
        // characters after the folder.
        std::snprintf(name, sizeof name, "plate %04d well.tif", i);
        paths.push_back(dir + "/" + name);
        std::ofstream(paths.back(), std::ios::binary) << "x"; // the list is all that is read
    }
    respond([&](const ShownFileDialog&) { return paths; });
    for (auto dialog : {&StdFileMultiSelect, &StdFileMultiSelectEx}) {
        HGLOBAL list = dialog(frame);
        ASSERT_NE(list, nullptr) << "a selection longer than the dialog's buffer is no failure";
        EXPECT_EQ(StdFileCountFilesInList(list), 5000);
        char path[MAX_PATH] = {};
        // The first, a middle and the last name are read, which shows a list that is cut short as
        // well as one whose positions have shifted.
        for (LONG i : {0, 2500, 4999}) {
            ASSERT_EQ(StdFileGetFileNameFromList(list, i, path), 1) << i;
            EXPECT_EQ(std::string(path), paths[static_cast<size_t>(i)]);
        }
        EXPECT_GT(static_cast<size_t>(GlobalSize(list)), size_t(STDFILE_LIST_BYTES))
            << "the block is as long as the list";
        GlobalFree(list);
    }
}

TEST_F(OpenDialogs, TypeListShowsEveryReadableFormatThenAllFormats)
{
    ShownFileDialog shown;
    respond([&](const ShownFileDialog& d) {
        shown = d;
        return std::vector<std::string> {};
    });
    StdFileMultiSelectEx(frame);
    // Every row the registry marks readable (option word 6 without 0x2), in
    // registry order, with its extra patterns; the last entry holds them all,
    // each followed by ';'.
    std::vector<std::string> expected;
    std::string all;
    for (LONG i = 0; i < StdFileFormatCount(); ++i) {
        const FileFormatEntry* row = StdFileFormatEntry(i);
        if (row->Options[6] & 0x2)
            continue;
        expected.push_back(row->DisplayName);
        // The extra patterns bring their own leading ';': "*.tif" and ";*.tiff" join to
        // "*.tif;*.tiff", as checked below.
        expected.push_back(std::string(row->Pattern) + row->ExtraPatterns);
        all += std::string(row->Pattern) + row->ExtraPatterns + ";";
    }
    // The two strings more are the name and the pattern of the closing entry for all formats. The
    // assertion also guards the indexes used in the loop below.
    ASSERT_EQ(shown.filter.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(shown.filter[i], expected[i]) << i;
    EXPECT_EQ(shown.filter.back(), all);
    EXPECT_EQ(shown.filter[1], "*.tif;*.tiff");
    EXPECT_EQ(typePosition(shown, "*.eps"), 0u) << "PostScript cannot be read";
    EXPECT_NE(typePosition(shown, "*.pcd"), 0u) << "PhotoCD can be read, not written";
}

TEST_F(OpenDialogs, RememberedFormatChoosesTheTypeShownFirst)
{
    const std::string file = touch("a.tif");
    struct Case {
        const char* remembered; // "LastOpenFormat"; null: none
        const char* pattern;    // the type shown first; null: all formats
    };
    // No value, *ALL* and an extension that no format has all lead to the last type. The pair TIF
    // and "*.tif" shows that upper and lower case do not matter.
    const Case cases[] = {{nullptr, nullptr}, {"*ALL*", nullptr}, {"qqq", nullptr}, {"jpg", "*.jpg"}, {"TIF", "*.tif"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered ? c.remembered : "none");
        // Forgotten in each round, so that the case without a value does not find the one before
        // it.
        forgetPreferences();
        if (c.remembered)
            setPreference("LastOpenFormat", c.remembered);
        ShownFileDialog shown;
        respond([&](const ShownFileDialog& d) {
            shown = d;
            return std::vector<std::string> {};
        });
        EXPECT_EQ(StdFileMultiSelectEx(frame), nullptr);
        // There are two strings for each type and positions count from 1, so half the size is the
        // position of the last type, the one for all formats.
        const DWORD last = static_cast<DWORD>(shown.filter.size() / 2);
        EXPECT_EQ(shown.filterIndex, c.pattern ? typePosition(shown, c.pattern) : last);
    }

    // The type chosen is remembered: its extension, or *ALL*.
    for (const char* pattern : {"*.jpg", ""}) {
        respond([&](const ShownFileDialog& d) {
            // The file returned is a TIFF in both rounds, so "jpg" in the preference below can
            // come from the type chosen but not from the file.
            d.chooseType(*pattern ? typePosition(d, pattern) : static_cast<DWORD>(d.filter.size() / 2));
            return std::vector<std::string> {file};
        });
        HGLOBAL list = StdFileMultiSelectEx(frame);
        ASSERT_NE(list, nullptr);
        GlobalFree(list);
        EXPECT_EQ(preference("LastOpenFormat"), *pattern ? "jpg" : "*ALL*");
    }
}

TEST_F(OpenDialogs, TypeDecidesInfoPreviewAndOptions)
{
    // Added before the dialog is called, because the type list is built from the format table.
    addNoInfoFormat();
    struct Seen {
        bool info, preview, options;
    };
    std::vector<Seen> seen;
    respond([&](const ShownFileDialog& d) {
        EXPECT_NE(d.hookDialog, nullptr);
        // All three types are chosen in the same open dialog. The one without information comes
        // second, so the TIFF after it also shows that Info and Preview are enabled again.
        for (const char* pattern : {"*.flf", "*.sst", "*.tif"}) {
            d.chooseType(typePosition(d, pattern));
            seen.push_back(
                {enabled(d.hookDialog, kInfo), enabled(d.hookDialog, kPreview), visible(d.hookDialog, kOptions)});
        }
        return std::vector<std::string> {};
    });
    StdFileMultiSelectEx(frame);
    // Stops the test if the responder did not run through, since the checks below index all three
    // entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].info && seen[0].preview && seen[0].options) << "a flat format shows Options";
    // Written with "or" under EXPECT_FALSE, so a single control left on is enough to fail.
    EXPECT_FALSE(seen[1].info || seen[1].preview || seen[1].options) << "a format without information";
    EXPECT_TRUE(seen[2].info && seen[2].preview && !seen[2].options) << "TIFF";

    // The single-file dialog has the same template.
    bool single = false;
    respond([&](const ShownFileDialog& d) {
        d.chooseType(typePosition(d, "*.sst"));
        single = !enabled(d.hookDialog, kInfo) && !visible(d.hookDialog, kOptions);
        d.chooseType(typePosition(d, "*.raw"));
        single = single && visible(d.hookDialog, kOptions) && enabled(d.hookDialog, kPreview);
        return std::vector<std::string> {};
    });
    char path[MAX_PATH] = {};
    // The dialog is cancelled, which gives a negative result. The call also shows that the module
    // and crop arguments may be null.
    EXPECT_LT(StdFileSelect(frame, path, nullptr, nullptr), 0);
    EXPECT_TRUE(single);
}

TEST_F(OpenDialogs, AutomaticContrastRecordsItsStateAndIsRemembered)
{
    const std::string file = touch("a.tif");
    struct Case {
        LONG remembered; // "StretchLut" before
        int clicks;
        const char* recorded;
        LONG after;
    };
    // Each click records a statement with the new state, even if a later click takes it back: two
    // clicks from 0 record 1 and then 0 and leave the preference at 0.
    const Case cases[] = {
        {0, 1, "VtWsStretchLut(1)", 1},
        {1, 1, "VtWsStretchLut(0)", 0},
        {0, 2, "VtWsStretchLut(1)\nVtWsStretchLut(0)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.remembered) + " clicked " + std::to_string(c.clicks));
        setPreferenceInt("StretchLut", c.remembered);
        ResetStatementBuffer();
        bool checkedAtStart = false;
        respond([&](const ShownFileDialog& d) {
            checkedAtStart = IsDlgButtonChecked(d.hookDialog, kAutoContrast) == BST_CHECKED;
            for (int i = 0; i < c.clicks; ++i)
                clickButton(d.hookDialog, kAutoContrast);
            return std::vector<std::string> {file};
        });
        HGLOBAL list = StdFileMultiSelectEx(frame);
        ASSERT_NE(list, nullptr);
        GlobalFree(list);
        EXPECT_EQ(checkedAtStart, c.remembered == 1);
        std::string recorded;
        for (const char* p = RecordedText().c_str(); *p;) {
            const char* end = std::strchr(p, '\n');
            std::string line(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
            // Keeps the contrast statements alone and cuts each line from "VtWs" on, which drops
            // the assignment in front of it. Other statements the dialog may record do not disturb
            // the comparison.
            if (line.find("VtWsStretchLut") != std::string::npos)
                recorded += (recorded.empty() ? "" : "\n") + line.substr(line.find("VtWs"));
            p = end ? end + 1 : p + line.size();
        }
        EXPECT_EQ(recorded, c.recorded);
        EXPECT_EQ(preferenceInt("StretchLut"), c.after);
    }
}

TEST_F(OpenDialogs, CheckResTakesTheChosenImageOnceThenAsks)
{
    const std::string path = dir + "/pyramid.tif";
    // The widths tell the pages apart: 8 is the first image, 4 the second and 2 the third and
    // smallest.
    ASSERT_TRUE(writeTiff(path, {8, 4, 2}));
    int asked = 0;
    int line = 0;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // Other dialogs are left alone, so the count is of resolution dialogs.
        if (!GetDlgItem(dialog, kResolutionList))
            return;
        ++asked;
        SendDlgItemMessage(dialog, kResolutionList, LB_SETCURSEL, line, 0);
        // LB_SETCURSEL does not notify the dialog, so the change of selection is reported by hand
        // before OK is clicked.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kResolutionList, LBN_SELCHANGE), 0);
        clickButton(dialog, IDOK);
    });
    auto widthOfLoad = [&] {
        const LONG image = StdFileLoad(frame, path.c_str(), nullptr, nullptr);
        const int width = imageWidth(image);
        if (image >= 0)
            CorImgFree(image);
        return width;
    };
    struct Case {
        SHORT preset;
        int width; // of the next load
        int asked; // resolution dialogs it showed
        int line;  // the line the user takes when asked
    };
    const Case cases[] = {
        {3, 2, 0, 0},  // the third image, without asking
        {1, 8, 0, 1},  // the first
        {-2, 2, 0, 0}, // the smallest
        {0, 4, 1, 1},  // asks: the user takes the second line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        StdFileSetCheckRes(c.preset);
        asked = 0;
        line = c.line;
        EXPECT_EQ(widthOfLoad(), c.width);
        EXPECT_EQ(asked, c.asked);
        asked = 0;
        line = 2;
        EXPECT_EQ(widthOfLoad(), 2) << "the load after it asks again";
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(OpenDialogs, MacroSetsTheResolutionOfItsNextLoadHeadless)
{
    const std::string path = dir + "/pyramid.tif";
    ASSERT_TRUE(writeTiff(path, {8, 4, 2}));
    // The macro's argument counts from 0; an image past the last asks, and
    // headless the dialog takes its first line.
    struct Case {
        const char* argument;
        int width;
    };
    // The arguments are one lower than the presets of StdFileSetCheckRes: 2 takes the third image
    // as preset 3 does, and -3 the smallest as preset -2 does. Argument 7 is past the three
    // images, so the dialog's first line gives width 8.
    const Case cases[] = {{"2", 2}, {"1", 4}, {"0", 8}, {"-3", 2}, {"7", 8}};
    std::string macro = "Sub Main\r\n Dim rc As Long\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string out = dir + "/out" + std::to_string(i) + ".tif";
        // The resolution is set again before each load, because a setting serves one load. The
        // document is closed at the end of each round, so the next save finds the image loaded in
        // its own round.
        macro += std::string(" Print \"set \" & VtWsLoadSetRes(") + cases[i].argument + ")\r\n";
        macro += " rc = VtWsLoad(\"" + path + "\", \"\")\r\n";
        macro += " Print \"save \" & VtWsSaveAs(\"" + out + "\", \"tif\")\r\n";
        macro += " rc = VtDocClose()\r\n";
    }
    macro += "End Sub\r\n";
    const std::string script = dir + "/m.vtm";
    std::ofstream(script, std::ios::binary) << macro;
    // Output and errors go to separate files, since the output is compared as a whole and any
    // other text in it would fail the test. The quotes keep the paths whole in the shell.
    const std::string command = "'" + binaryFolder() + "VTWIN32' --headless -S '" + script + "' -M Main > '" + dir
        + "/out.txt' 2> '" + dir + "/err.txt'";
    const int rc = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << readFile(dir + "/err.txt");
    // Both commands answer 0 in each round, also for argument 7: a number past the last image is
    // not refused when it is set.
    std::string expected;
    for (size_t i = 0; i < std::size(cases); ++i)
        expected += "set 0\nsave 0\n";
    EXPECT_EQ(readFile(dir + "/out.txt"), expected) << readFile(dir + "/err.txt");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(tiffWidth(dir + "/out" + std::to_string(i) + ".tif"), cases[i].width) << cases[i].argument;
}

TEST_F(OpenDialogs, ImportAndSelectTakeTheFileOfTheSingleDialog)
{
    const std::string path = dir + "/one.tif";
    ASSERT_TRUE(writeTiff(path, {6}));
    ShownFileDialog shown;
    respond([&](const ShownFileDialog& d) {
        shown = d;
        return std::vector<std::string> {path};
    });
    const LONG image = StdFileImport(frame, nullptr);
    EXPECT_EQ(imageWidth(image), 6);
    if (image >= 0)
        CorImgFree(image);
    EXPECT_EQ(shown.title, "Open File");
    EXPECT_FALSE(shown.flags & OFN_ALLOWMULTISELECT);
    EXPECT_TRUE(shown.flags & OFN_ENABLETEMPLATE);
    EXPECT_EQ(preference("LastOpenPath"), dir);

    char chosen[MAX_PATH] = {}, module[16] = {};
    // Filled with 7 beforehand, so that the -1 checked below must have been written by the call.
    LONG crop[4] = {7, 7, 7, 7};
    // On success the result is the index of the file's format, the same one that is found from the
    // extension.
    EXPECT_EQ(StdFileSelect(frame, chosen, module, crop), StdFileFormatIndexFromExt("tif"));
    EXPECT_EQ(std::string(chosen), path);
    EXPECT_STREQ(module, "pxftif32.dll");
    EXPECT_EQ(crop[0], -1) << "no crop accepted";
    // The responder is still in place, so shown now describes this second dialog. Its folder is
    // the one that the import above stored in LastOpenPath.
    EXPECT_EQ(shown.initialDir, dir) << "starts in the folder remembered";

    respond([&](const ShownFileDialog&) { return std::vector<std::string> {dir + "/unknown.qqq"}; });
    std::ofstream(dir + "/unknown.qqq", std::ios::binary) << "no image";
    EXPECT_EQ(StdFileImport(frame, nullptr), -1) << "a file of no known format";
}

// A file chosen in the dialog that no format opens: the message says why,
// in the words of the format its extension names when that format tried.
TEST_F(OpenDialogs, AFileNoFormatOpensIsRefusedWithTheFormatsReason)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The length 10 is given because the bytes contain zeros; built from the literal alone, the
    // string would end at the first one. The two .tif files fail in different ways and so get
    // different words.
    const Case cases[] = {
        {"unknown.qqq", "no image", "Unknown file format extension: "},
        {"header.tif", std::string("II*\0\x08\0\0\0\xff\xff", 10), "a header field is damaged"},
        {"noise.tif", std::string(64, '\x5a'), "unknown file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        respond([&](const ShownFileDialog&) { return std::vector<std::string> {path}; });
        vtsys::harness::clearShownMessageBoxes();
        EXPECT_LT(StdFileImport(frame, nullptr), 0) << "no image";
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        // Exactly one box: the failed import must not report the same file twice.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(c.says), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
        // These names have a known extension, so the message must speak of the contents and not
        // blame the extension.
        if (std::string(c.name).ends_with(".tif")) {
            EXPECT_EQ(boxes[0].text.find("extension"), std::string::npos) << boxes[0].text;
        }
    }
}

TEST_F(OpenDialogs, FileOpenOfTheProgramLoadsEveryFileChosen)
{
    std::vector<std::string> paths;
    for (const char* name : {"first.tif", "second file.tif"}) {
        paths.push_back(dir + "/" + name);
        ASSERT_TRUE(writeTiff(paths.back(), {5}));
    }
    respond([&](const ShownFileDialog&) { return paths; });
    ResetStatementBuffer();
    OpenImageFiles();
    // SendMessage returns after the frame has handled the request, so the structure can be read on
    // the next line.
    ImageListRequest listed {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&listed));
    EXPECT_EQ(listed.count, 2);
    const std::string recorded = RecordedText();
    size_t loads = 0;
    // The bracket belongs to the search text: without it VtWsLoadPreview would be counted as a
    // load too.
    for (size_t at = recorded.find("VtWsLoad("); at != std::string::npos; at = recorded.find("VtWsLoad(", at + 1))
        ++loads;
    EXPECT_EQ(loads, 2u) << recorded;
    EXPECT_NE(recorded.find("second file.tif"), std::string::npos) << recorded;
}

TEST_F(OpenDialogs, CropAcceptedInThePreviewIsLoadedAndRecordedOnce)
{
    // 12 x 10 pixels; the crop typed in pixels, edges inclusive.
    const std::string path = dir + "/crop \"me\" & co.tif";
    // Written here and not with writeTiff, which makes square pages of one grey. Sides of
    // different length show width and height swapped, and each pixel has its own value, y * 12 +
    // x, from 0 to 119.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 12);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 10);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 10);
    std::vector<uint8_t> row(12);
    for (uint32_t y = 0; y < 10; ++y) {
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = static_cast<uint8_t>(y * 12 + x);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);

    // The edges are left 2, top 3, right 9 and bottom 7. As both ends belong to the crop, the
    // width is 9 - 2 + 1 = 8 and the height 7 - 3 + 1 = 5.
    EXPECT_TRUE(openCroppedThroughPreview(path, {"2", "3", "9", "7"}));

    ImageListRequest listed {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&listed));
    ASSERT_EQ(listed.count, 1) << "the cropped image alone";
    EXPECT_EQ(imageWidth(listed.image[0]), 8);
    WORD size[2] = {};
    CorImgControl(listed.image[0], COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[1], 5);

    const std::string recorded = RecordedText();
    // A quote in the file name is doubled inside a macro string. The four numbers stand in the
    // order left, top, right, bottom, as they were typed.
    const std::string statement = "VtWsLoadPreview(\"" + dir + "/crop \"\"me\"\" & co.tif\",\"tif\",2,3,9,7)";
    const size_t at = recorded.find(statement);
    EXPECT_NE(at, std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("VtWsLoadPreview", at + 1), std::string::npos) << "recorded once: " << recorded;
    // A plain load recorded as well would bring in the whole image a second time when the macro is
    // played back.
    EXPECT_EQ(recorded.find("VtWsLoad("), std::string::npos) << recorded;
}

// The rows of frame 0 of an 8-bit image, without padding.
std::string frameBytes(LONG image)
{
    WORD size[2] = {};
    LONG type = 0;
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    // The bytes of a row that hold pixels: three for each pixel of an RGB image, one for each
    // pixel otherwise. Copying this many from each row pointer leaves out any padding behind them.
    const size_t row = static_cast<size_t>(size[0]) * (type == IMC_RGB ? 3 : 1);
    std::string out;
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, 0);
    if (!area)
        return out;
    for (int y = 0; y < size[1]; ++y)
        out.append(static_cast<const char*>(CorImgGetRowPtr(area, y)), row);
    CorImgCloseArea(area);
    return out;
}

// The first page of a TIFF file, its rows without padding, read with libtiff.
std::string tiffFirstPage(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::string page;
    // Set to zero first, so a file that cannot be opened gives an empty page and sizes that fail
    // the caller's checks.
    width = height = 0;
    // Silences libtiff's warnings for the whole process, and they stay off after this function
    // returns.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return page;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::string row(static_cast<size_t>(TIFFScanlineSize(tif)), '\0');
    // A row that cannot be read is left out, which makes the page too short and so unequal to the
    // expected pixels.
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFReadScanline(tif, row.data(), y, 0) >= 0)
            page += row;
    TIFFClose(tif);
    return page;
}

// An AVI video (a reader of the library's own) cropped in the preview: the
// part loaded on screen, the statement recorded for it, and that statement
// played back headless by the program giving the same pixels in frame 0
// (the frame the statement loads), which are the ffmpeg program's crop of
// the frame.
TEST_F(OpenDialogs, AviCropRecordedOnScreenReplaysHeadless)
{
    const std::string path = dir + "/clip.avi";
    // Three frames of ffmpeg's test picture, 64 x 48 pixels. The ffv1 codec is lossless, so
    // decoded pixels can be compared byte for byte.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 3 "
                           "-c:v ffv1 '"
                  + path + "'")
                              .c_str()),
        0);
    // With both ends included, 10 to 40 gives a width of 31 and 5 to 30 a height of 26.
    EXPECT_TRUE(openCroppedThroughPreview(path, {"10", "5", "40", "30"}));

    ImageListRequest listed {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&listed));
    ASSERT_EQ(listed.count, 1) << "the cropped image alone";
    const LONG shown = listed.image[0];
    WORD size[2] = {};
    CorImgControl(shown, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 31);
    EXPECT_EQ(size[1], 26);
    // The same text is looked for in the recording and then run in the macro, so what is played
    // back is the statement that was recorded.
    const std::string crop = "VtWsLoadPreview(\"" + path + "\",\"avi\",10,5,40,30)";
    const std::string recorded = RecordedText();
    ASSERT_NE(recorded.find(crop), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("VtWsLoadPreview", recorded.find(crop) + 1), std::string::npos) << recorded;

    const std::string replayed = dir + "/replayed.tif";
    const batch_run::Outcome run = batch_run::runMacro("CropReplay",
        "Sub CropReplay\r\n Dim ret As Long\r\n ret = " + crop + "\r\n ret = VtWsSaveAs(\"" + replayed
            + "\", \"tif\")\r\nEnd Sub\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    uint32_t width = 0, height = 0;
    const std::string again = tiffFirstPage(replayed, width, height);
    EXPECT_EQ(width, 31u) << run.out << run.err;
    EXPECT_EQ(height, 26u);
    // Compared inside EXPECT_TRUE, so a difference prints the message and not the 31 * 26 * 3 =
    // 2,418 bytes of pixels.
    EXPECT_TRUE(again == frameBytes(shown)) << "the played-back crop is the one on screen";
    std::string ffmpegCrop;
    // ffmpeg's crop takes width, height, x and y, so the edges 10, 5, 40, 30 become 31:26:10:5.
    // Raw rgb24 output has no header or padding, the same layout that tiffFirstPage returns.
    if (FILE* p = popen(("ffmpeg -nostdin -loglevel error -i '" + path
                            + "' -vf crop=31:26:10:5 -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null")
                            .c_str(),
            "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            ffmpegCrop.append(buffer, n);
        pclose(p);
    }
    EXPECT_TRUE(again == ffmpegCrop) << "ffmpeg's crop of the frame";
}

// The hook is a plain function and cannot capture a local variable, so its count is kept here and
// reset by the test.
int g_ownHookCalls = 0;
UINT_PTR CALLBACK ownHook(HWND, UINT message, WPARAM, LPARAM)
{
    // WM_INITDIALOG comes once for each dialog, so the count is of dialogs and not of messages.
    // Returning 0 leaves the message to the default handling.
    if (message == WM_INITDIALOG)
        ++g_ownHookCalls;
    return 0;
}

TEST_F(OpenDialogs, GeneralDialogGivesFolderAndNameAsItsCallersReadThem)
{
    struct Case {
        const char* what;
        LONG flags;
        std::vector<std::string> answer; // names in the folder
        std::string name;                // fileName after OK (NULs as '|')
        bool folderIsFirstPath;          // initialDir: the whole first text, else the folder
        DWORD mustHave, mustLack;        // OFN_ flags of the dialog shown
    };
    // In the raw list '|' stands for a zero character: the folder, then each name, then two zeros
    // at the end. When one file is chosen from a dialog for several, its full path takes the place
    // of the folder. The save case turns "new" into "new.lut".
    const Case cases[] = {
        {"open", FILEDLG_OPEN, {"x.lut"}, "x.lut", false,
            OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_ENABLEHOOK, OFN_ALLOWMULTISELECT},
        {"open several: the raw list", FILEDLG_OPEN | FILEDLG_MULTI, {"a.lut", "b c.lut"}, "<dir>|a.lut|b c.lut||",
            true, OFN_ALLOWMULTISELECT, 0},
        {"open several, one chosen: its path", FILEDLG_OPEN | FILEDLG_MULTI, {"a.lut"}, "<dir>/a.lut||", true,
            OFN_ALLOWMULTISELECT, 0},
        {"save: the type's extension added", 0, {"new"}, "new.lut", false, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
            OFN_FILEMUSTEXIST},
        {"save to append: no overwrite prompt", FILEDLG_APPEND, {"log.lut"}, "log.lut", false, OFN_PATHMUSTEXIST,
            OFN_OVERWRITEPROMPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files to be opened are created because the dialog asks for existing ones. The names
        // of the save cases are not created.
        for (const std::string& n : c.answer)
            if (c.flags & FILEDLG_OPEN)
                touch(n);
        ShownFileDialog shown;
        respond([&](const ShownFileDialog& d) {
            shown = d;
            std::vector<std::string> paths;
            for (const std::string& n : c.answer)
                paths.push_back(dir + "/" + n);
            return paths;
        });
        char folder[MAX_PATH] = "", name[MAX_PATH] = "*.lut";
        // The filter needs two zeros at its end: the literal spells out one and the compiler adds
        // the other.
        ASSERT_NE(FileDlg(frame, folder, name, "Tables", "Tables\0*.lut\0All\0*.*\0", c.flags), 0);
        std::string got;
        // Stops at the first pair of zeros, the end of the list, and writes a single zero as '|'.
        // The bound i + 1 keeps the look at the next character inside the array.
        for (size_t i = 0; i + 1 < sizeof name && (name[i] || name[i + 1]); ++i)
            got.push_back(name[i] ? name[i] : '|');
        // The loop stops before the closing pair, so it is added here to match the expected text.
        if (c.flags & FILEDLG_MULTI)
            got += "||";
        std::string expected = c.name;
        if (const size_t at = expected.find("<dir>"); at != std::string::npos)
            expected.replace(at, 5, dir);
        EXPECT_EQ(got, expected);
        // The text up to the first '|': the folder when several files came back, the full path
        // when one came back from a dialog for several.
        const std::string firstText = expected.substr(0, expected.find('|'));
        EXPECT_EQ(std::string(folder), c.folderIsFirstPath ? firstText : dir);
        // Compared with the mask itself, so every required flag has to be set; a test for non-zero
        // would be content with one of them.
        EXPECT_EQ(shown.flags & c.mustHave, c.mustHave);
        EXPECT_EQ(shown.flags & c.mustLack, 0u);
        EXPECT_EQ(shown.title, "Tables");
    }

    // A caller's own hook and answer size.
    g_ownHookCalls = 0;
    respond([&](const ShownFileDialog&) { return std::vector<std::string> {dir + "/x.lut"}; });
    char folder[MAX_PATH] = "", name[MAX_PATH] = "";
    FileDlgParams params {folder, name, "Tables", "Tables\0*.lut\0", FILEDLG_OPEN, &ownHook, 1024, 0};
    ASSERT_EQ(FileDlgHook(frame, &params), 1);
    EXPECT_EQ(g_ownHookCalls, 1);
    EXPECT_EQ(std::string(name), "x.lut");
    // The offset is where the file name starts in the full path: after the folder and its
    // separator.
    EXPECT_EQ(params.fileOffset, dir.size() + 1);
    respond([](const ShownFileDialog&) { return std::vector<std::string> {}; });
    EXPECT_EQ(FileDlgHook(frame, &params), 0) << "cancelled";
    EXPECT_EQ(FileDlgHook(frame, nullptr), 0);
}

TEST_F(OpenDialogs, FolderThatCannotBeReadFallsBackOnTheImagesFolder)
{
    // The Images folder lies beside the INI file. Its path ends with a separator, while a
    // remembered folder is expected back exactly as it was stored.
    const std::string images = ini.substr(0, ini.find_last_of('/') + 1) + "Images/";
    struct Case {
        const char* what;
        std::string remembered;
        std::string multiple; // the folder the multiple-file dialogs start in
    };
    const Case cases[] = {
        {"none remembered", "", images},
        {"a folder that is gone", dir + "/gone", images},
        {"a file, not a folder", dir + "/plain.tif", images},
        {"a folder that can be read", dir, dir},
    };
    touch("plain.tif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetPreferences();
        // Empty text stands for nothing remembered: the value is left out and not stored as an
        // empty one.
        if (!c.remembered.empty())
            setPreference("LastOpenPath", c.remembered);
        std::vector<std::string> starts;
        respond([&](const ShownFileDialog& d) {
            // The folders are gathered in the order of the three calls below: the two dialogs for
            // several files first, the one for a single file last.
            starts.push_back(d.initialDir);
            return std::vector<std::string> {};
        });
        StdFileMultiSelect(frame);
        StdFileMultiSelectEx(frame);
        char path[MAX_PATH] = {};
        StdFileSelect(frame, path, nullptr, nullptr);
        ASSERT_EQ(starts.size(), 3u);
        EXPECT_EQ(starts[0], c.multiple);
        EXPECT_EQ(starts[1], c.multiple);
        // Without one, the single-file dialog starts in the folder of the
        // last file opened in this run.
        if (!c.remembered.empty()) {
            // No fallback applies here: for the folder that is gone and for the plain file, this
            // dialog is still given the remembered path, while the other two start in the Images
            // folder.
            EXPECT_EQ(starts[2], c.remembered) << "the single-file dialog keeps the one remembered";
        }
    }
}

} // namespace opentest
