// Start-up helpers of the application object and the recovery of modified
// images when nobody can answer a save prompt.
#include "app.h"
#include "context.h"
#include "model/strings_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

// A run of blanks separates only once, quotes keep their blanks and are themselves dropped, and an
// empty pair of quotes still counts as a word.
TEST(CommandLine, SplitsAtBlanksAndTabsOutsideQuotes)
{
    size_t total = 0;
    auto words = SplitCommandLine("a.tif  \"my image.tif\"\t-S \"\" x", 50, &total);
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[1], "my image.tif");
    EXPECT_EQ(words[3], "");
    EXPECT_EQ(total, 5u);
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += "f" + std::to_string(i) + " ";
    // The limit cuts the list to 50 words, but total still counts all 60, which tells a caller
    // that some were left out.
    words = SplitCommandLine(sixty, 50, &total);
    EXPECT_EQ(words.size(), 50u);
    EXPECT_EQ(total, 60u);
}

TEST(CommandLine, MenuFileOption)
{
    SetMenuFileName("Complete.mnu");
    // The name may follow the option directly or as the next word, after a dash or a slash and
    // with the letter in either case.
    ReadMenuFileOption({"a.tif", "-ICustom.mnu"});
    EXPECT_EQ(GetMenuFileName(), "Custom.mnu");
    ReadMenuFileOption({"/i", "Other.mnu"});
    EXPECT_EQ(GetMenuFileName(), "Other.mnu");
    // The next word starts with a dash and so is an option, not a name; the earlier name stays.
    ReadMenuFileOption({"-I", "-S"});
    EXPECT_EQ(GetMenuFileName(), "Other.mnu");
    SetMenuFileName("Complete.mnu");
}

TEST(Strings, StripMenuText)
{
    char out[64];
    // A single & is removed and a doubled one becomes a literal &; the dots and everything from
    // the tab on are cut. The return value is the number of lines.
    EXPECT_EQ(StripMenuText("&Open a&&b...\tCtrl+O", out, sizeof out), 1);
    EXPECT_STREQ(out, "Open a&b");
    EXPECT_EQ(StripMenuText("Two\nLines", out, sizeof out), 2);
}

TEST(Recovery, ModifiedDocumentsAreSavedUnderTheirTitlesAndTheFolderIsNamed)
{
    std::vector<RecoveryDocument> documents;
    auto writer = [](const std::string& path) {
        std::ofstream(path) << "tiff";
        return true;
    };
    documents.push_back({"cells.tif", writer});
    documents.push_back({"cells.tif", writer});
    documents.push_back({"New 1", writer});
    // A title must not lead out of the folder: the slashes become underscores and the leading dots
    // go, giving _escape_x.tif.
    documents.push_back({"../escape/x", writer});
    testing::internal::CaptureStderr();
    bool allSaved = false;
    const std::string folder = SaveRecoveryDocuments(documents, &allSaved);
    // Read before the first ASSERT, whose early return would leave stderr captured for later
    // tests.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(allSaved);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.rfind(RecoveryBaseFolder(), 0), 0u);
    // XDG_DATA_HOME must be set for the test run, since its value is used here as a string.
    EXPECT_EQ(RecoveryBaseFolder().rfind(std::getenv("XDG_DATA_HOME"), 0), 0u)
        << RecoveryBaseFolder() << " is not under " << std::getenv("XDG_DATA_HOME");
    EXPECT_NE(err.find(folder), std::string::npos);
    struct stat st { };
    for (const char* name : {"cells.tif", "cells (2).tif", "New 1.tif", "_escape_x.tif"})
        EXPECT_EQ(stat((folder + "/" + name).c_str(), &st), 0) << name;
}

TEST(Recovery, AFailedSaveIsReported)
{
    testing::internal::CaptureStderr();
    bool allSaved = true;
    SaveRecoveryDocuments({{"a", [](const std::string&) { return false; }}}, &allSaved);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(allSaved);
    // With nothing to save no folder is named, and the empty list counts as saved.
    EXPECT_EQ(SaveRecoveryDocuments({}, &allSaved), "");
    EXPECT_TRUE(allSaved);
}

} // namespace

// The application owns the program's state: what it changes while it runs
// goes with it, and parts driven without an application keep their own.
// Each layer's view (Model, Ui, Requests) is the application's part while
// it lives, bound by the application, not looked up through it.
TEST(AppContextOwnership, TheApplicationsContextIsCurrentWhileItLives)
{
    AppContext& process = Ctx();
    ModelState& model = Model();
    UiState& ui = Ui();
    RequestState& requests = Requests();
    // A mark in the process's own state: the application must neither see it nor change it.
    requests.busyCode = 7;
    {
        CVtwinApp application(AppOptions {});
        AppContext& context = application.context();
        EXPECT_EQ(&Ctx(), &context);
        EXPECT_NE(&Ctx(), &process);
        EXPECT_EQ(&Program(), &context.program);
        EXPECT_EQ(&Model(), &context.model);
        EXPECT_EQ(&Ui(), &context.ui);
        EXPECT_EQ(&Requests(), &context.requests);
        EXPECT_EQ(Requests().busyCode, 0);
        Requests().busyCode = 3;
        EXPECT_EQ(requests.busyCode, 7);
    }
    EXPECT_EQ(&Ctx(), &process);
    EXPECT_EQ(&Program(), &process.program);
    EXPECT_EQ(&Model(), &model);
    EXPECT_EQ(&Ui(), &ui);
    EXPECT_EQ(&Requests(), &requests);
    EXPECT_EQ(Requests().busyCode, 7);
    // This state outlives the test, so the mark is taken off again.
    requests.busyCode = 0;
}
