// Edit > Report Generator on a real X server with a window manager
// (openbox), chosen as a user chooses it (xdotool), in a program that has no
// report generator beside it: the program stays responsive, the output
// window shows that the report generator is not installed, and says it once
// however often the item is chosen.  What the output window holds is asked
// by a macro handed to the running program (a second start with -S and -M);
// its picture is checked against the same window cleared.  With
// VT_SCREENSHOT_DIR set the window is kept there as a PNG file.
// Skipped when Xvfb, openbox, xdotool or xwd is not installed.
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace screen_report_generator {

// Where the Edit menu's title lies on the main frame, from its top left
// corner.
constexpr int kEditMenuX = 56, kMenuY = 8;
constexpr char kMessage[] = "The report generator is not installed.";

class ReportGeneratorOnX11 : public X11DrivenScreen {
protected:
    TopWindow mainFrame()
    {
        for (const TopWindow& w : windows())
            if (w.title.rfind("Vistrel Prime - ", 0) == 0 && w.width > 400)
                return w;
        return {};
    }

    bool menuUp(std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            for (const TopWindow& w : windows())
                if (w.title == "Vistrel Prime" && w.width > 40 && w.width < 500 && w.height > 60)
                    return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Edit > Report Generator with the keys (the item's letter is shared
    // with Preferences further down: the first press marks the first item
    // of the letter, Return chooses it).
    void chooseReportGenerator()
    {
        const TopWindow frame = mainFrame();
        ASSERT_FALSE(frame.id.empty()) << "no main frame";
        xdo("mousemove " + std::to_string(frame.x + kEditMenuX) + " " + std::to_string(frame.y + kMenuY) + " click 1");
        ASSERT_TRUE(menuUp()) << "the Edit menu did not open";
        std::this_thread::sleep_for(200ms);
        xdo("key r");
        std::this_thread::sleep_for(200ms);
        xdo("key Return");
    }

    // Runs the body of a Sub Main in the running program, handed to it by
    // a second start: what it wrote to file #f.
    std::string ask(const std::string& body)
    {
        const std::string path = m_folder + "/ask" + std::to_string(++m_asked) + ".vtm";
        const std::string out = m_folder + "/ask.out";
        unlink(out.c_str());
        std::ofstream(path) << "Sub Main()\r\n Dim f As Integer\r\n f = FreeFile\r\n Open \"" << out
                            << "\" For Output As #f\r\n"
                            << body << " Print #f, \"end\"\r\n Close #f\r\nEnd Sub\r\n";
        return handOverMain(m_display, m_folder, path, out);
    }

    // The output window's text, as the program saves it.
    std::string outputText()
    {
        const std::string saved = m_folder + "/output.txt";
        unlink(saved.c_str());
        const std::string answer = ask(" VtOutputSave(\"" + saved + "\", 0)\r\n");
        EXPECT_NE(answer.find("end"), std::string::npos) << "the program did not run the macro handed to it";
        return readFile(saved);
    }

    static size_t occurrences(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }

    int m_asked = 0;
};

TEST_F(ReportGeneratorOnX11, WithoutAGeneratorTheItemSaysOnceThatItIsNotInstalled)
{
    // Nothing beside the program that it would start.
    ASSERT_NE(access((testBinaryFolder() + "vtrptgen32").c_str(), F_OK), 0);
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string start = m_folder + "/start.vtm";
    std::ofstream(start) << "Sub Main()\r\n VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\nEnd Sub\r\n";
    startProgram(m_display, {"-S", start, "-M", "Main"});
    ASSERT_FALSE(frameTitled("New000").empty()) << readFile(m_folder + "/program.log");
    std::this_thread::sleep_for(1s); // the window manager gives the frame the focus

    ASSERT_NO_FATAL_FAILURE(chooseReportGenerator());
    const TopWindow output = waitForTitle("Output", 10s);
    ASSERT_FALSE(output.id.empty()) << "the output window did not open\n" << readFile(m_folder + "/program.log");
    const Picture said = grabPainted(output.id, 60);
    keepScreenshot(output.id, "report-generator-not-installed");

    // The program answers at once: a macro handed to it runs, and the
    // output holds the message.
    const std::string text = outputText();
    EXPECT_EQ(occurrences(text, kMessage), 1u) << text;

    // Chosen again, it says nothing more.
    ASSERT_NO_FATAL_FAILURE(chooseReportGenerator());
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(occurrences(outputText(), kMessage), 1u);

    // The text is what the window shows: cleared, it shows far less.
    ASSERT_NE(ask(" VtOutputClear()\r\n").find("end"), std::string::npos);
    Picture cleared = grab(output.id);
    for (const auto end = std::chrono::steady_clock::now() + 5s;
         cleared.darkCount() >= said.darkCount() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        cleared = grab(output.id);
    }
    EXPECT_GE(said.darkCount() - cleared.darkCount(), 60)
        << "the message's text is not on the window (" << said.darkCount() << " dark pixels, cleared "
        << cleared.darkCount() << ")";
}

} // namespace screen_report_generator
