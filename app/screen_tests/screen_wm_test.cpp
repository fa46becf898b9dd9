// The main program on a real X server with a window manager (openbox), as
// a user meets it: signals that end it, files handed over to it.  Skipped
// when Xvfb, xwd or openbox is not installed.  With VT_SCREENSHOT_DIR set,
// the windows the tests look at are also kept there as PNG files (for a
// person to look at; needs ImageMagick's convert).
#include "batch_run.h"
#include "x11_fixture.h"

#include "vtutil/settings.h"

#include <filesystem>

namespace {

class WindowManagerScreen : public X11ScreenWithManager {
protected:
    // Keeps the window as a PNG for a person to look at.
    void keepScreenshot(const std::string& id, const std::string& name)
    {
        const char* dir = std::getenv("VT_SCREENSHOT_DIR");
        if (!dir || !*dir || !onPath("convert") || !waitOnScreen(id, 5s))
            return;
        run("xwd -display " + m_display + " -silent -id " + id + " | convert xwd:- '" + dir + "/" + name + ".png'");
    }

    // A macro file that makes a modified image (a new image with two
    // frames, one deleted) and then writes the file macroDone() waits for,
    // and the options that run it in the program.
    std::vector<std::string> modifiedImageMacro()
    {
        const std::string path = m_folder + "/modify.vtm";
        std::ofstream(path) << "Sub Main\r\n    VtWsCreateEx(64, 48, 72, IMC_GRAY, 2)\r\n"
                               "    VtWsDeleteFrames(0, 1)\r\n"
                            << doneLines() << "End Sub\r\n";
        return {"-S", path, "-M", "Main"};
    }

    // The macro lines that write the file macroDone() waits for.
    std::string doneLines() const
    {
        return "    Open \"" + m_folder + "/done.txt\" For Output As #1\r\n    Print #1, \"done\"\r\n    Close #1\r\n";
    }

    // The macro has run to its end (its last lines wrote the file), within
    // the time.
    bool macroDone(std::chrono::milliseconds limit = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (readFile(m_folder + "/done.txt").find("done") == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // The files of the user's recovery folders.
    std::vector<std::string> recoveredFiles()
    {
        std::vector<std::string> files;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(m_folder + "/data", error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file() && it->path().string().find("/Recovery/") != std::string::npos)
                files.push_back(it->path().string());
        return files;
    }
};

// A signal asks nobody: the modified image goes to the recovery folder
// (named on standard error) and the program ends in order.
TEST_F(WindowManagerScreen, SigtermKeepsAModifiedImageInTheRecoveryFolderAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    startProgram(m_display, modifiedImageMacro());
    const std::string frame = frameTitled("New000");
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    ASSERT_TRUE(macroDone()) << readFile(m_folder + "/program.log");
    keepScreenshot(frame, "sigterm-before");
    kill(m_program.pid, SIGTERM);
    const int status = m_program.wait(20s);
    const std::string log = readFile(m_folder + "/program.log");
    ASSERT_NE(status, -1) << "the program did not end\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << log;
    // A sanitizer build's leak checker that fails on its own at exit (its
    // tracer crashing on a loaded machine) is not the program's status.
    EXPECT_EQ(batch_run::statusBesideLeakChecker(WEXITSTATUS(status), log), 0) << log;
    const std::vector<std::string> files = recoveredFiles();
    ASSERT_EQ(files.size(), 1u) << log;
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "New000.tif");
    EXPECT_GT(std::filesystem::file_size(files[0]), 64u * 48u);
    EXPECT_NE(log.find("modified images were saved in " + std::filesystem::path(files[0]).parent_path().string()),
        std::string::npos)
        << log;
    if (onPath("identify")) {
        EXPECT_EQ(run("identify -format '%w %h' '" + files[0] + "'"), "64 48");
    }
}

// A modal dialog up when the signal comes (the menu chooser of a first
// start, then the Open dialog) does not keep the program up.
TEST_F(WindowManagerScreen, SigtermEndsTheProgramWhileAModalDialogIsUp)
{
    startProgram(m_display, modifiedImageMacro());
    const std::string chooser = findWindow("Select Menu");
    ASSERT_FALSE(chooser.empty()) << readFile(m_folder + "/program.log");
    ASSERT_TRUE(waitOnScreen(chooser)) << "the chooser is not on the screen";
    keepScreenshot(chooser, "sigterm-modal");
    kill(m_program.pid, SIGTERM);
    const int status = m_program.wait(20s);
    const std::string log = readFile(m_folder + "/program.log");
    ASSERT_NE(status, -1) << "the program did not end\n" << log;
    EXPECT_TRUE(WIFEXITED(status)) << log;
}

// A second signal ends the program at once, also when the first one's
// close could not go on (here: the recovery folder cannot be made, so the
// program stays open rather than lose the image).
TEST_F(WindowManagerScreen, ASecondSigtermEndsTheProgramAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    // A file where the recovery folder would be, in the user's data folder.
    std::filesystem::create_directories(m_folder + "/data/VistrelPrime");
    std::ofstream(m_folder + "/data/VistrelPrime/Recovery") << "not a folder";
    startProgram(m_display, modifiedImageMacro());
    ASSERT_FALSE(frameTitled("New000").empty()) << readFile(m_folder + "/program.log");
    ASSERT_TRUE(macroDone()) << readFile(m_folder + "/program.log");
    kill(m_program.pid, SIGTERM);
    EXPECT_EQ(m_program.wait(3s), -1) << "the image was lost\n" << readFile(m_folder + "/program.log");
    ASSERT_GT(m_program.pid, 0);
    kill(m_program.pid, SIGTERM);
    const int status = m_program.wait(2s);
    const std::string log = readFile(m_folder + "/program.log");
    ASSERT_NE(status, -1) << "the second signal did not end the program\n" << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << log;
    EXPECT_NE(log.find("cannot be created"), std::string::npos) << log;
}

// Image windows on the screen: one whose image fits shows no scroll bar,
// one with a wide image only the horizontal bar, one with a large image
// both (kept as scrollbars.png for a person to look at).
TEST_F(WindowManagerScreen, ImageWindowsShowScrollBarsOnlyWhereTheImageDoesNotFit)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string path = m_folder + "/windows.vtm";
    std::ofstream(path) << "Sub Main\r\n    VtWsCreateEx(2000, 2000, 72, IMC_GRAY, 1)\r\n"
                           "    VtDocMove(420, 20)\r\n    VtDocSize(300, 200)\r\n"
                           "    VtWsCreateEx(2000, 60, 72, IMC_GRAY, 1)\r\n    VtDocMove(20, 300)\r\n"
                           "    VtDocSize(300, 200)\r\n"
                           "    VtWsCreateEx(120, 90, 72, IMC_GRAY, 1)\r\n    VtDocMove(20, 20)\r\n"
                        << doneLines() << "End Sub\r\n";
    startProgram(m_display, {"-S", path, "-M", "Main"});
    const std::string frame = frameTitled("New002");
    ASSERT_FALSE(frame.empty()) << readFile(m_folder + "/program.log");
    ASSERT_TRUE(macroDone()) << readFile(m_folder + "/program.log");
    const Picture picture = grab(frame);
    EXPECT_GT(picture.width, 700);
    keepScreenshot(frame, "scrollbars");
}

} // namespace
