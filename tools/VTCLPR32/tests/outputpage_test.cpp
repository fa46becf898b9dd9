// The input/output page offscreen, made into the program's frame beside a
// measurement page: the tables to a file (replaced or appended to, the
// old file kept when the folder cannot be written), the clipboard, the
// spreadsheet transfer and the printer; the profile's pictures; the
// output button's statements and file dialogs; the choices kept in the
// settings; and the settings file buttons.
#include "measpage_fixture.h"

#include "kspfx/cliptext.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clprtest::CaliperPages;

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string clipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

std::string join(const std::vector<std::string>& cells)
{
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "\t" : "") + cells[i];
    return line + "\r\n";
}

class CaliperOutput : public CaliperPages {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CaliperPages::SetUp());
        char pattern[] = "/tmp/clpr-output-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        addMeasurements();
        ASSERT_NO_FATAL_FAILURE(makeMeasurementPage());
        ASSERT_NO_FATAL_FAILURE(makeOutputPage());
        statements();
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
        CaliperPages::TearDown();
    }

    // The two tables as the page writes them at precision 2: the
    // measurement table (the corner, the titles; a row number and the
    // values of each row), then the statistics table without its title
    // row; texts from Python and numpy.
    std::string expectedTables()
    {
        std::vector<std::string> questions {"title 2 A", "title 2 A - A", "title 2 A - B", "title 2 C"};
        for (const auto& v : kValues) {
            if (!v.empty())
                questions.push_back(question("fmt", 2, 0, v));
            questions.push_back(question("stats", 2, 0, v));
        }
        std::string why;
        const auto a = clprtest::AskTableOracle(questions, why);
        EXPECT_EQ(why, "");
        if (!why.empty())
            return {};
        std::vector<std::vector<std::string>> columns, stats;
        size_t next = 4;
        for (const auto& v : kValues) {
            columns.push_back(v.empty() ? std::vector<std::string> {} : a[next++]);
            stats.push_back(a[next++]);
        }
        std::string text = join({"       ", a[0][0], a[1][0], a[2][0], a[3][0]});
        for (size_t r = 0; r < 3; ++r) {
            std::vector<std::string> row {std::to_string(r + 1) + "      "};
            for (const auto& c : columns)
                row.push_back(r < c.size() ? c[r] : "");
            text += join(row);
        }
        const char* titles[6] = {"最小値", "最大値", "平均 ", "標準偏差", "サンプル数", "合計 "};
        for (size_t r = 0; r < 6; ++r) {
            std::vector<std::string> row {titles[r]};
            for (const auto& s : stats)
                row.push_back(s[r]);
            text += join(row);
        }
        return text;
    }

    HWND item(int id) const { return GetDlgItem(output->Window(), id); }
    void click(int id) { SendMessage(item(id), BM_CLICK, 0, 0); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }

    fs::path folder;
};

TEST_F(CaliperOutput, TablesToAFileHoldTheMeasurementThenTheStatisticsTable)
{
    const std::string expected = expectedTables();
    ASSERT_FALSE(expected.empty());
    const fs::path file = folder / "m.cpm";
    write(file, "old\r\n");
    // Replacing, then appending to the file, then appending to a file that
    // is not there yet.
    ASSERT_EQ(output->Output(8, file.string()), 0);
    EXPECT_EQ(read(file), expected);
    ASSERT_EQ(output->Output(8 | 1, file.string()), 0);
    EXPECT_EQ(read(file), expected + expected);
    const fs::path fresh = folder / "new.cpm";
    ASSERT_EQ(output->Output(8 | 1, fresh.string()), 0);
    EXPECT_EQ(read(fresh), expected);
    // No temporary file beside them, none in the current folder.
    EXPECT_EQ(filesIn(folder), (std::set<std::string> {"m.cpm", "new.cpm"}));
    EXPECT_FALSE(fs::exists("CLPR$$$$.TMP"));
}

TEST_F(CaliperOutput, AFolderThatCannotBeWrittenKeepsTheOldFileAndSaysSo)
{
    const fs::path file = folder / "m.cpm";
    write(file, "old\r\n");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    for (int flags : {8, 8 | 1}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(output->Output(flags, file.string()), clpr::kBad);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(file.string() + ": cannot be written"), std::string::npos) << said;
        EXPECT_EQ(read(file), "old\r\n");
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(filesIn(folder), (std::set<std::string> {"m.cpm"}));
    // A file without a name is refused before anything is written.
    testing::internal::CaptureStderr();
    EXPECT_EQ(output->Output(8, ""), clpr::kBad);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no output file is named"), std::string::npos);
}

TEST_F(CaliperOutput, TablesGoToTheClipboardTheTransferAndThePrinter)
{
    const std::string expected = expectedTables();
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(output->Output(8 | 16, ""), 0);
    EXPECT_EQ(clipboardText(), expected);

    // No program takes the transfer: the table stays on the clipboard, the
    // user is told where it went, and the answer is -1.
    pfx::putTextOnClipboard(nullptr, "something else");
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(output->Output(8 | 4096, ""), -1);
    EXPECT_EQ(clipboardText(), expected);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);

    // The printer here writes each job as a PDF file into the print
    // folder: one for the tables, one for the profile; no temporary file
    // of the tables is left behind.
    const fs::path prints = folder / "prints";
    setenv("VISTREL_PRINT_DIR", prints.c_str(), 1);
    const std::set<std::string> before = filesIn("/tmp");
    EXPECT_EQ(output->Output(8 | 16384, ""), 0);
    EXPECT_EQ(filesIn(prints).size(), 1u);
    state->current()->profile = {1, 5, 2, 8, 3};
    state->current()->count = 5;
    EXPECT_EQ(output->Output(16384, ""), 0);
    unsetenv("VISTREL_PRINT_DIR");
    EXPECT_EQ(filesIn(prints).size(), 2u);
    for (const std::string& name : filesIn(prints))
        EXPECT_EQ(read(prints / name).substr(0, 5), "%PDF-") << name;
    for (const std::string& name : filesIn("/tmp"))
        EXPECT_TRUE(before.count(name) || name.rfind("caliper-print-", 0) != 0) << name;
}

TEST_F(CaliperOutput, WithoutTheTablesNothingIsWrittenAndTheAnswerIsNegative)
{
    // An output page with no measurement page (the tool window's absent).
    output->SetMeasurementPage(nullptr);
    const fs::path file = folder / "m.cpm";
    testing::internal::CaptureStderr();
    EXPECT_EQ(output->Output(8, file.string()), clpr::kMissing);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("測定テーブルは空です。"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CaliperOutput, TheProfileIsWrittenAsABitmapPngOrSvgPicture)
{
    std::vector<double> profile(64);
    for (size_t i = 0; i < profile.size(); ++i)
        profile[i] = static_cast<double>((i * 37) % 200);
    clpr::Sampler& s = *state->current();
    s.profile = profile;
    s.count = static_cast<int>(profile.size());
    s.profileRange[0] = 0;
    s.profileRange[1] = 200;
    const struct {
        const char* name;
        std::string start; // the format's signature
    } cases[] = {{"p.bmp", "BM"}, {"p.PNG", "\x89PNG"}, {"p.svg", "<"}};
    for (const auto& c : cases) {
        const fs::path file = folder / c.name;
        ASSERT_EQ(output->Output(0, file.string()), 0) << c.name;
        EXPECT_EQ(read(file).substr(0, c.start.size()), c.start) << c.name;
    }
    // A metafile is not written, nor anything else.
    testing::internal::CaptureStderr();
    EXPECT_EQ(output->Output(0, (folder / "p.wmf").string()), clpr::kBad);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("p.wmf"), std::string::npos);
    EXPECT_EQ(filesIn(folder).size(), 3u);
    // The transfer takes no picture; the clipboard does.
    EXPECT_EQ(output->Output(4096, ""), 0);
    ASSERT_EQ(output->Output(16, ""), 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_NE(GetClipboardData(CF_METAFILEPICT), nullptr);
    CloseClipboard();
    // Without a current sampler there is no profile.
    state->selectedObject = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(output->Output(0, (folder / "q.png").string()), clpr::kMissing);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(folder / "q.png"));
}

TEST_F(CaliperOutput, TheOutputButtonRecordsWhatItPutsOut)
{
    const std::string expected = expectedTables();
    click(1057); // measurements
    click(1044); // clipboard
    click(1060);
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtClprSave(\"\", S_DATA2 + S_CLIPBOARD)"}));
    EXPECT_EQ(clipboardText(), expected);

    // A file with append: the dialog starts with the last file, does not
    // ask to overwrite, and the file gets the tables at its end.
    const fs::path file = folder / "m.cpm";
    write(file, "old\r\n");
    task->lastMeasFile = file.string();
    click(1058);
    SendMessage(item(1091), BM_SETCHECK, BST_CHECKED, 0);
    std::vector<vtsys::harness::ShownFileDialog> shown;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown.push_back(d);
        return std::vector<std::string> {file.string()};
    });
    click(1060);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].fileName, file.string());
    EXPECT_EQ(shown[0].defaultExtension, "cpm");
    EXPECT_EQ(shown[0].flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(statements(),
        (std::vector<std::string> {
            "VtClprSave(" + PfxMakeQuoteString(file.string().c_str()) + ", S_DATA2 + S_APPEND)"}));
    EXPECT_EQ(read(file), "old\r\n" + expected);

    // A cancelled dialog writes and records nothing.
    vtsys::harness::setFileDialogResponder(
        [](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {}; });
    click(1060);
    EXPECT_TRUE(statements().empty());
    EXPECT_EQ(read(file), "old\r\n" + expected);
}

TEST_F(CaliperOutput, ChoicesEnableTheirControlsAndAreKeptInTheSettings)
{
    click(1056); // the profile: no file, transfer, append or options
    for (int id : {1058, 1053, 1091, 1052})
        EXPECT_FALSE(enabled(id)) << id;
    click(1057);
    click(1053);
    EXPECT_TRUE(enabled(1052));
    EXPECT_FALSE(enabled(1091));
    click(1058);
    EXPECT_TRUE(enabled(1091));
    EXPECT_FALSE(enabled(1052));
    SendMessage(item(1091), BM_SETCHECK, BST_CHECKED, 0);
    ShowWindow(output->Window(), SW_HIDE);
    EXPECT_EQ(setting("LastOutputType"), 1);
    EXPECT_EQ(setting("LastOutputDest"), 0);
    EXPECT_EQ(setting("FileAppend"), 1);
    // A page made again shows them.
    ASSERT_NO_FATAL_FAILURE(makeOutputPage());
    EXPECT_EQ(IsDlgButtonChecked(output->Window(), 1057), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(output->Window(), 1058), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(output->Window(), 1044), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(output->Window(), 1091), BST_CHECKED);
    // The template box sets the option and records it.
    click(1097);
    EXPECT_EQ(task->loadAsTemplate, 1);
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtClprSet(CLPRO_LOAD_AS_TEMPLATE, 1)"}));
}

TEST_F(CaliperOutput, SettingsFilesAreSavedAndLoadedThroughTheirButtons)
{
    // Settings, detectors and measurements (the samplers here stand for
    // outlines that are not drawn).
    state->samplers.clear();
    state->selectedObject = nullptr;
    const fs::path file = folder / "s.cps";
    task->settingsFolder = folder.string() + "/";
    std::vector<vtsys::harness::ShownFileDialog> shown;
    std::string answer;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown.push_back(d);
        return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
    });
    // Cancelled: nothing written, nothing recorded.
    click(1025);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].initialDir, folder.string() + "/");
    EXPECT_EQ(shown[0].defaultExtension, "cps");
    EXPECT_TRUE(statements().empty());
    EXPECT_TRUE(filesIn(folder).empty());

    answer = file.string();
    click(1025);
    EXPECT_TRUE(fs::exists(file));
    const std::string quoted = PfxMakeQuoteString(file.string().c_str());
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtClprSettings(" + quoted + ", 1)"}));
    EXPECT_EQ(task->lastSettingFile, file.string());
    char shownName[512] = "";
    GetDlgItemText(output->Window(), 1083, shownName, sizeof shownName);
    EXPECT_EQ(std::string(shownName), file.string());

    // Saving over another file replaces it whole.
    write(file, "kept");
    click(1025);
    EXPECT_NE(read(file), "kept");
    statements();

    // Loading the file brings its measurements back.
    task->measurements.clear();
    click(1024);
    EXPECT_EQ(task->measurements.size(), 4u);
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtClprSettings(" + quoted + ", 0)"}));
    EXPECT_EQ(task->lastSettingFile, file.string());
}

} // namespace
