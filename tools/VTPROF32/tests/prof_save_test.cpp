// The profile window's save dialog (offscreen): what it shows (title,
// default name, remembered folder, the boxes of the file-output bits, the
// owner disabled meanwhile), what OK writes and records and how the
// recorded statement replays headless, what Cancel and an unwritable folder
// leave, and the data-transfer options dialog of the menu.
#include "prof_program.h"

#include "corimg.h"
#include "vtsys/harness.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace proftest::save {
namespace {

using vtsys::harness::ShownFileDialog;

// Numbers handed to command(): kLineMove takes the two ends of the line as x, y, x, y, and kGet
// takes a selector and a count and writes its answer into the caller's buffer.
constexpr UINT kLineMove = 18020, kGet = 18160;
// openProfile() recognises the profile window by this start of its caption, since the tool's entry
// point answers with a status and not with a window.
constexpr const char* kCaptionPrefix = "ラインプロファイル - ";
// The four ids must stay consecutive: save() picks the boxes out of the dialog's controls by the
// range kHeaderBox to kCoordsBox and expects exactly four of them.
constexpr int kHeaderBox = 1313, kLegendBox = 1314, kXAxisBox = 1315, kCoordsBox = 1316;

// What one file dialog showed.
struct Seen {
    // Stays false when the command opened no dialog; the other fields then hold their defaults and
    // say nothing.
    bool shown = false;
    std::string title, initialDir, fileName, defaultExtension;
    std::vector<std::string> filter;
    DWORD flags = 0;
    // Starts as true so that a dialog that never appeared fails the check for a disabled owner
    // instead of passing it.
    bool ownerEnabled = true;
    HWND owner = nullptr;
    // Taken before any click, in the order the dialog lists its controls; the tests compare it as
    // a whole vector, so the order counts.
    std::vector<int> checkedBoxes; // of 1313 ... 1316
    bool boxesPresent = false;
};

// Drives the save commands of a real profile window. The dialog is modal, so a responder installed
// beforehand looks at it and answers it while the command is still running; the tests then compare
// what was seen, written and recorded.
class ProfileSaveTest : public ProfileProgram {
protected:
    void TearDown() override
    {
        // The responders capture local variables by reference, so none may still be installed when
        // the base class closes the windows.
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        ProfileProgram::TearDown();
    }

    // A profile window over a grey image of the tests' formula, its path
    // the line (5, 7)-(40, 7).
    HWND openProfile(int type = IMC_GRAY)
    {
        const CORIMG image = CorImgCreateEx(kWidth, kHeight, 1, type, 0);
        // The ASSERT macros return without a value and cannot be used in a method that returns a
        // window. Failures are noted with EXPECT here, and the tests stop on a null result
        // themselves.
        EXPECT_GE(image, 0);
        const int channels = type == IMC_RGB ? 3 : 1;
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; area && y < kHeight; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            // For a grey image c is 0 and the formula is the one of the macro kit's Make, which
            // the replay test relies on. At (5, 7) it gives 35 + 91 + 1 = 127, at (40, 7) 280 + 91
            // + 8 = 379, which wraps to 128.
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < channels; ++c)
                    row[x * channels + c] = static_cast<uint8_t>((7 * x + 13 * y + 29 * c + (x * y) % 17) % 251);
        }
        if (area)
            CorImgCloseArea(area);
        // Listed before any window opens, so that TearDown clears the modified mark and closes the
        // image even when a later step fails.
        images.push_back(image);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_TRUE(entry && entry(nullptr, frame, 0, 0, 0, 0, nullptr) == 1);
        HWND found = nullptr;
        // The callback has no captures, as a plain function pointer is needed, so the result
        // travels through the LPARAM. Returning FALSE ends the search at the first visible window
        // whose caption starts with the prefix.
        EnumWindows(
            [](HWND window, LPARAM out) -> BOOL {
                char text[512] = {};
                GetWindowText(window, text, sizeof text);
                if (std::string(text).rfind(kCaptionPrefix, 0) == 0 && IsWindowVisible(window)) {
                    *reinterpret_cast<HWND*>(out) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        EXPECT_NE(found, nullptr) << "no profile window opened";
        // Sent after the window exists, because the command acts on the current profile; without
        // it the tests would measure whatever line the tool starts with.
        EXPECT_EQ(command(kLineMove, {5, 7, 40, 7}), 0);
        return found;
    }

    // The menu command `id` with the file dialog answered by `answer` (the
    // path chosen; empty: Cancel) after the boxes `clicks` were clicked.
    Seen save(HWND dialog, UINT id, const std::string& answer, const std::vector<int>& clicks = {})
    {
        Seen seen;
        // Runs inside the SendMessage below, while the dialog is open. What it shows is copied
        // first, then the boxes are clicked, then the answer is returned; an empty list stands for
        // Cancel.
        vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& d) -> std::vector<std::string> {
            seen.shown = true;
            seen.title = d.title;
            seen.initialDir = d.initialDir;
            seen.fileName = d.fileName;
            seen.defaultExtension = d.defaultExtension;
            seen.filter = d.filter;
            seen.flags = d.flags;
            seen.owner = d.owner;
            // A missing owner also reads as not enabled, so this value means something only
            // together with a check of the owner itself.
            seen.ownerEnabled = d.owner && IsWindowEnabled(d.owner);
            int boxes = 0;
            for (const auto& c : d.hookControls)
                if (c.onHookDialog && c.id >= kHeaderBox && c.id <= kCoordsBox) {
                    ++boxes;
                    if (c.checked)
                        seen.checkedBoxes.push_back(c.id);
                }
            seen.boxesPresent = boxes == 4;
            // A click toggles a box, so the list names changes and not the wanted state: clicking
            // the header box while it is checked switches the header off.
            for (int box : clicks)
                if (d.hookDialog)
                    SendMessage(GetDlgItem(d.hookDialog, box), BM_CLICK, 0, 0);
            if (answer.empty())
                return {};
            return {answer};
        });
        // Drops what opening the profile and moving its line recorded, so that recorded()
        // afterwards holds the statements of this one command.
        ResetStatementBuffer();
        // Returns after the modal dialog has closed and the command has finished. By then the
        // record is filled and the responder, which refers to locals of this call, can be removed.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        vtsys::harness::setFileDialogResponder(nullptr);
        return seen;
    }

    int samples() const
    {
        // The command writes a 16-bit integer, and the size passed with the buffer is its two
        // bytes. It starts at 0 so that a failed call yields no samples.
        int16_t n = 0;
        EXPECT_EQ(command(kGet, {100, 0}, &n, 2), 0);
        return n;
    }
};

// Reads in binary so that the CR LF line ends stay visible to the tests. A file that cannot be
// opened gives an empty string, the same as an empty file, so callers check for existence or for
// content.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The lines of a file without those that name the time and the image
// (which differ between two runs).
std::string withoutStamps(const std::string& text)
{
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("# Time:", 0) != 0 && line.rfind("# Image:", 0) != 0)
            out += line + "\n";
    return out;
}

// Splits at LF alone: in a CR LF file each line keeps its CR, and a blank line comes out as "\r",
// not as an empty string. A final line end adds no extra entry.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ProfileSaveTest, TheDialogShowsTheCommandsTitleNameAndFlagsAndDisablesTheProfileWindow)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        UINT id;
        const char* title;
        const char* name;
        bool overwritePrompt;
    };
    const Case cases[] = {
        {1101, "ﾌﾟﾛﾌｧｲﾙの保存", "profile.HST", true},
        {1104, "ﾌﾟﾛﾌｧｲﾙの保存", "profile.HST", false},
        {1105, "統計の保存", "profstat", true},
        {1106, "統計の保存", "profstat", false},
    };
    // Each dialog is cancelled, so no case changes the folder or the name that the next one
    // expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Seen seen = save(dialog, c.id, "");
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.fileName, c.name);
        EXPECT_EQ(seen.initialDir, "") << "no folder remembered yet";
        EXPECT_EQ(seen.defaultExtension, "HST");
        EXPECT_EQ(seen.filter, (std::vector<std::string> {"ASCII File (*.HST)", "*.hst"}));
        EXPECT_EQ(seen.flags & 0x882Cu, 0x882Cu);
        // Checked apart from the mask above because it differs by command: 1101 and 1105 replace a
        // file and ask first, 1104 and 1106 append to it and do not ask.
        EXPECT_EQ((seen.flags & OFN_OVERWRITEPROMPT) != 0, c.overwritePrompt);
        EXPECT_EQ(seen.owner, dialog);
        EXPECT_FALSE(seen.ownerEnabled) << "the profile window is disabled while the dialog is open";
        EXPECT_TRUE(seen.boxesPresent);
        EXPECT_TRUE(IsWindowEnabled(dialog)) << "and enabled again after it";
    }
}

TEST_F(ProfileSaveTest, TheBoxesShowTheFileOutputBitsAndOkWritesWithTheBoxesChecked)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    const int n = samples();
    ASSERT_GT(n, 2);
    const std::string folder = batch_run::freshFolder("prof-save-boxes") + "/";
    // Each case clicks boxes starting from what the previous case left:
    // the boxes must show the bits the last OK kept.
    struct Case {
        UINT id;
        std::vector<int> clicks;
        std::vector<int> shownBefore;
        const char* flagText;
        bool header, legend, index;
    };
    // The boxes carry over from row to row. The third row finds header and X axis checked; its
    // clicks turn the header off and the legend on, leaving legend and X axis. The fourth adds the
    // coordinates, yet its statistics statement names the legend alone. The last row still finds
    // all three checked, so the bits that statistics leave out of the statement are kept, and its
    // clicks clear them.
    const Case cases[] = {
        {1101, {}, {}, "  S_DATA", false, false, false},
        {1101, {kHeaderBox, kXAxisBox}, {}, "  S_DATA+S_HEADER+S_X_AXIS", true, false, true},
        {1101, {kHeaderBox, kLegendBox}, {kHeaderBox, kXAxisBox}, "  S_DATA+S_LEGEND+S_X_AXIS", false, true, true},
        {1105, {kCoordsBox}, {kLegendBox, kXAxisBox}, "  S_STATS+S_LEGEND", false, true, false},
        {1101, {kLegendBox, kXAxisBox, kCoordsBox}, {kLegendBox, kXAxisBox, kCoordsBox}, "  S_DATA", false, false,
            false},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flagText);
        // A new file for each case, so the line counts below are not disturbed by an earlier save.
        const std::string path = folder + "case" + std::to_string(k++) + ".hst";
        const Seen seen = save(dialog, c.id, path, c.clicks);
        EXPECT_EQ(seen.checkedBoxes, c.shownBefore);
        // Compares the whole text, so a second statement, a missing flag or a flag in another
        // order fails too.
        EXPECT_EQ(recorded(), "VtProfSave(\"" + path + "\"," + c.flagText + ")\n");
        ASSERT_TRUE(std::filesystem::exists(path));
        const std::vector<std::string> lines = linesOf(fileText(path));
        ASSERT_FALSE(lines.empty());
        // The space matters: a legend with the X axis also begins with "#", but in the third case,
        // which has no header, the first line must not begin with "# ".
        EXPECT_EQ(lines.front().rfind("# ", 0) == 0, c.header) << lines.front();
        if (c.id == 1105) {
            EXPECT_EQ(lines.back().find('#'), std::string::npos) << "one line of numbers for a grey image";
            // A legend takes exactly one line, so this serves both as a count of lines and as the
            // offset from the end of the header to the first sample.
            continue;
        }
        // The data lines: one per sample, the 1-based index first with the
        // X axis.
        const size_t legend = c.legend ? 1 : 0;
        size_t first = 0;
        if (c.header) {
            while (first < lines.size() && !lines[first].empty() && lines[first] != "\r")
                ++first;
            // The header block ends in a blank line, the first of the
            // header's own lines too: skip to past the last blank.
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i] == "\r")
                    first = i + 1;
        }
        // Nothing may follow the samples: without header and legend the file has exactly n lines,
        // with a legend alone n + 1.
        ASSERT_EQ(lines.size(), first + legend + static_cast<size_t>(n)) << fileText(path);
        if (c.legend) {
            EXPECT_EQ(lines[first].rfind("#", 0), c.index ? 0u : std::string::npos) << lines[first];
        }
        // numbersOf() splits at white space, so the CR at the end of the line does not count as a
        // value.
        const std::vector<double> row = numbersOf(lines[first + legend]);
        ASSERT_FALSE(row.empty());
        if (c.index) {
            EXPECT_EQ(row.front(), 1.0);
            EXPECT_EQ(row.size(), 3u) << "index, distance, value";
        } else {
            EXPECT_EQ(row.size(), 1u);
        }
    }
}

TEST_F(ProfileSaveTest, TheRecordedSaveReplaysHeadlessToTheSameFile)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    const std::string folder = batch_run::freshFolder("prof-save-replay") + "/";
    // Each case's clicks start from the boxes the previous one left; an
    // append goes to a file that holds a line already.
    struct Case {
        UINT id;
        std::vector<int> clicks;
        const char* before;
    };
    // Followed through the toggles, the saves run with legend, X axis and coordinates; then with
    // all four boxes; then with X axis and coordinates; then with the legend added again. The last
    // two append.
    const Case cases[] = {
        {1101, {kLegendBox, kXAxisBox, kCoordsBox}, nullptr},
        {1105, {kHeaderBox}, nullptr},
        {1104, {kHeaderBox, kLegendBox}, "earlier\r\n"},
        {1106, {kLegendBox}, "earlier\r\n"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = folder + "window" + std::to_string(k) + ".hst";
        const std::string replayed = folder + "replay" + std::to_string(k) + ".hst";
        ++k;
        if (c.before) {
            // Both files get the same earlier line, so the window's append and the replayed one
            // start from equal content and can be compared whole.
            batch_run::writeText(path, c.before);
            batch_run::writeText(replayed, c.before);
        }
        save(dialog, c.id, path, c.clicks);
        if (c.before) {
            // The old line keeps its own line end, and two empty lines follow it before the new
            // block.
            EXPECT_EQ(fileText(path).rfind(std::string(c.before) + "\r\n\r\n", 0), 0u) << "appended after a blank pair";
        }
        // Takes the raw text and not recorded(), because the macro needs the assignment to ret: it
        // prints that value at its end.
        std::string statements = RecordedText();
        ASSERT_NE(statements.find(path), std::string::npos) << statements;
        // Swaps the path alone and leaves the flags as recorded, so the replay writes beside the
        // window's file and not over it.
        statements.replace(statements.find(path), path.size(), replayed);
        // The macro builds its own image and profile. Its size, formula and line must match
        // kWidth, kHeight and openProfile(), or the two files would differ for reasons that have
        // nothing to do with the save.
        const batch_run::Outcome o = batch_run::runMacro("SaveReplay",
            kMacroKit + "Sub SaveReplay()\r\n Dim ret As Long\r\n Make 64, 48\r\n ret = VtProfCreate()\r\n"
                + " ret = VtProfLineMove(5, 7, 40, 7)\r\n" + batch_run::macroLines(statements)
                + " Print \"saved \" & CStr(ret)\r\nEnd Sub\r\n");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "saved 0\n") << o.err;
        const std::string expected = fileText(path);
        // Two empty texts would compare equal, so the window's file must hold something before the
        // comparison means anything.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(withoutStamps(fileText(replayed)), withoutStamps(expected));
    }
}

TEST_F(ProfileSaveTest, TheBoxesStartFromTheSettingAndWhatOkKeptIsStoredWhenTheWindowCloses)
{
    // Writes the value, or reads it with -1 for a missing key. The settings are opened and closed
    // again on each call, so no handle stays open while the profile window reads or stores its
    // own.
    auto setting = [this](const char* key, LONG value, bool write) {
        SettingHandle* settings = OpenSetting(frame, 1, 0x20006);
        if (write)
            SetSettingInt("LineProfile", key, value, settings);
        else
            value = GetSettingInt("LineProfile", key, -1, settings);
        CloseSetting(settings);
        return value;
    };
    // Must come before the window opens, which is when the boxes take their start from it. SetUp
    // has put the value back to 0, so the other tests begin with clear boxes.
    setting("SaveHeader", 0x500, true);
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    const std::string folder = batch_run::freshFolder("prof-save-setting") + "/";
    const Seen seen = save(dialog, 1101, folder + "kept.hst", {kHeaderBox, kCoordsBox});
    EXPECT_EQ(seen.checkedBoxes, (std::vector<int> {kHeaderBox, kXAxisBox}));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1103, BN_CLICKED), 0);
    // Stored 0x500 shows header and X axis; the clicks turn the header off and the coordinates on,
    // giving 0xC00. The bit both values share, 0x400, is the X axis, which leaves 0x100 for the
    // header and 0x800 for the coordinates.
    EXPECT_EQ(setting("SaveHeader", 0, false), 0xC00) << "X axis and coordinates";
}

TEST_F(ProfileSaveTest, CancelWritesRecordsAndKeepsNothingOfTheDialog)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    const std::string folder = batch_run::freshFolder("prof-save-cancel") + "/";
    // Boxes clicked, then Cancel: the next dialog shows them as before, on
    // the same folder and name.
    for (UINT id : {1101u, 1104u, 1105u, 1106u}) {
        SCOPED_TRACE(id);
        const Seen seen = save(dialog, id, "", {kHeaderBox, kCoordsBox});
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(recorded(), "");
        // Opened without clicks, this second dialog reveals whether the cancelled one left any
        // box, folder or name behind.
        const Seen again = save(dialog, id, "");
        EXPECT_TRUE(again.checkedBoxes.empty());
        EXPECT_EQ(again.initialDir, "");
        EXPECT_EQ(again.fileName, id <= 1104 ? "profile.HST" : "profstat");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ProfileSaveTest, OkRemembersTheFolderAndTheDataNameWhicheverCommandOpenedTheDialog)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    const std::string first = batch_run::freshFolder("prof-save-first") + "/";
    const std::string second = batch_run::freshFolder("prof-save-second") + "/";
    struct Step {
        UINT id;
        std::string answer;
        std::string shownFolder, shownName;
    };
    // The folder is shared by the four commands. Saving statistics as stats.hst changes the name
    // offered for data, while the one offered for statistics stays profstat. The fourth step
    // cancels, so the fifth still finds the folder and the name more.hst from the third.
    const Step steps[] = {
        {1101, first + "mine.hst", "", "profile.HST"},
        {1105, second + "stats.hst", first, "profstat"},
        // The statistics' name became the data default name; the
        // statistics default name stays.
        {1104, first + "more.hst", second, "stats.hst"},
        {1106, "", first, "profstat"},
        {1101, "", first, "more.hst"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answer);
        const Seen seen = save(dialog, s.id, s.answer);
        // Compared with its trailing slash, so the remembered folder is the chosen path up to and
        // including the last separator.
        EXPECT_EQ(seen.initialDir, s.shownFolder);
        EXPECT_EQ(seen.fileName, s.shownName);
        if (!s.answer.empty()) {
            // The third step appends to a file that does not exist yet, so this also shows that an
            // append creates its file.
            EXPECT_TRUE(std::filesystem::exists(s.answer));
        }
    }
}

TEST_F(ProfileSaveTest, AFolderThatRefusesTheFileKeepsNothingWrittenAndRecordsNothing)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    std::string folder = batch_run::freshFolder("prof-save-readonly") + "/";
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Whoever may write even there (the superuser) is refused in /sys.
    if (std::ofstream(folder + "probe")) {
        std::filesystem::remove(folder + "probe");
        folder = "/sys/";
    }
    // Makes sure that the chosen folder really refuses a new file; otherwise the checks below
    // would test an ordinary save.
    ASSERT_FALSE(std::ofstream(folder + "probe")) << folder;
    for (UINT id : {1101u, 1104u, 1105u, 1106u}) {
        SCOPED_TRACE(id);
        const std::string path = folder + "refused" + std::to_string(id) + ".hst";
        testing::internal::CaptureStderr();
        const Seen seen = save(dialog, id, path, {kHeaderBox});
        // Fetched before the ASSERT below, which may leave the test: a capture still running would
        // swallow later output.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(recorded(), "");
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_NE(err.find(path), std::string::npos) << "the failure is said: " << err;
    }
    if (folder != "/sys/") {
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        // Gives the write permission back so that the folder can be cleared or used again by a
        // later run.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
}

TEST_F(ProfileSaveTest, TheTransferOptionsDialogIsOwnedByTheMainWindowWithTheProfileWindowDisabled)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    std::string title;
    HWND owner = nullptr;
    // Starts as true, so the test fails if the responder is never called.
    bool profileEnabled = true;
    vtsys::harness::setDialogResponder([&](HWND options) {
        char text[128] = {};
        GetWindowText(options, text, sizeof text);
        title = text;
        owner = GetWindow(options, GW_OWNER);
        // Has to be read in here: the profile window is disabled only while the options dialog is
        // open, and the check after the command expects it enabled again.
        profileEnabled = IsWindowEnabled(dialog) != FALSE;
        // Another way to place consecutive tables, confirmed.
        const int other = IsDlgButtonChecked(options, 1005) == BST_CHECKED ? 1002 : 1005;
        // Picks whichever of the two choices is not set, so that OK confirms a real change
        // whatever the stored setting was.
        SendDlgItemMessage(options, other, BM_CLICK, 0, 0);
        SendDlgItemMessage(options, IDOK, BM_CLICK, 0, 0);
    });
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1109, BN_CLICKED), 0);
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_EQ(title, "データ転送の設定");
    // Unlike the save dialog, which the profile window owns, this one belongs to the main window,
    // so the profile window's disabled state does not follow from ownership.
    EXPECT_EQ(owner, frame);
    EXPECT_FALSE(profileEnabled);
    EXPECT_TRUE(IsWindowEnabled(dialog));
    // The dialog's choice is the transfer's (its own statement); the
    // profile records none of its own.
    const std::string text = recorded();
    EXPECT_NE(text.find("VtDde(DDE_SET"), std::string::npos) << text;
    EXPECT_EQ(text.find("VtProf"), std::string::npos) << text;
}

TEST_F(ProfileSaveTest, TheTransferBitsToggleByTheirMenuItemsAndShowAsMarks)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    auto marked = [dialog](UINT id) {
        HMENU bar = GetMenu(dialog);
        // The marks are brought up to date when a menu is about to open, so that message is sent
        // before the state is read; no menu has to be shown.
        SendMessage(dialog, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    for (UINT id = 514; id <= 518; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(marked(id));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        EXPECT_TRUE(marked(id));
        // Bits set earlier stay on: after 516 is toggled, 514 to 516 are marked while 517 and 518
        // are not. This shows that each item changes its own bit alone.
        for (UINT other = 514; other <= 518; ++other)
            EXPECT_EQ(marked(other), other <= id) << other;
    }
    // The transfer bits are not the file's: the save dialog's boxes stay
    // clear.
    const Seen seen = save(dialog, 1101, "");
    EXPECT_TRUE(seen.checkedBoxes.empty());
}

} // namespace
} // namespace proftest::save
