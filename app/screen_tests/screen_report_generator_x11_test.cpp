// Edit > Report Generator on a real X server with a window manager
// (openbox), chosen as a user chooses it (xdotool), in a program that has no
// report generator beside it: the program stays responsive, the output
// window shows that the report generator is not installed, and says it once
// however often the item is chosen.  What the output window holds is asked
// by a macro handed to the running program (a second start with -S and -M);
// its picture is checked against the same window cleared.  And with the
// stand-in generator installed, a report session recorded through the
// menus (the generator's file events come back as statements) replays on
// the screen, sending the generator the same actions.  With
// VT_SCREENSHOT_DIR set the output window is kept there as a PNG file.
// Skipped when Xvfb, openbox, xdotool or xwd is not installed.
#include "x11_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace screen_report_generator {

// Where the Edit and Macro menus' titles lie on the main frame, from its
// top left corner, and Record Macro in the Macro menu.
constexpr int kEditMenuX = 56, kMacroMenuX = 376, kMenuY = 8, kRecordItemY = 12;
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

    // The popup menu once it is up ("" id when not within the time).
    TopWindow popup(std::chrono::milliseconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            for (const TopWindow& w : windows())
                if (w.title == "Vistrel Prime" && w.width > 40 && w.width < 500 && w.height > 60)
                    return w;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }
    bool menuUp() { return !popup().id.empty(); }

    // Macro > Record Macro, which starts or stops recording.
    void chooseRecordMacro()
    {
        const TopWindow frame = mainFrame();
        ASSERT_FALSE(frame.id.empty()) << "no main frame";
        xdo("mousemove " + std::to_string(frame.x + kMacroMenuX) + " " + std::to_string(frame.y + kMenuY) + " click 1");
        const TopWindow menu = popup();
        ASSERT_FALSE(menu.id.empty()) << "the Macro menu did not open";
        std::this_thread::sleep_for(300ms);
        xdo("mousemove " + std::to_string(menu.x + 40) + " " + std::to_string(menu.y + kRecordItemY) + " click 1");
    }

    // The program on the screen with the stand-in generator installed, its
    // log and script in the test's folder under `name`.
    void startWithGenerator(const std::vector<std::string>& options, const std::string& name, const std::string& script,
        const std::string& frameText)
    {
        for (const char* sub : {"/config", "/data", "/runtime"})
            mkdir((m_folder + sub).c_str(), 0700);
        std::ofstream(m_folder + "/" + name + ".script") << script;
        std::vector<std::string> env = programEnvironment(m_display, m_folder);
        env.push_back(std::string("VISTREL_REPORT_GENERATOR=") + testBinaryFolder() + "vtrptgen32_test");
        env.push_back("VT_RPTGEN_LOG=" + m_folder + "/" + name + ".log");
        env.push_back("VT_RPTGEN_SCRIPT=" + m_folder + "/" + name + ".script");
        std::vector<std::string> args {testBinaryFolder() + "VTWIN32"};
        args.insert(args.end(), options.begin(), options.end());
        spawn(m_program, args, env, m_folder + "/program.log");
        ASSERT_FALSE(frameTitled(frameText, 30s).empty()) << readFile(m_folder + "/program.log");
    }

    // Waits until `file` holds `text`.
    bool waitForText(const std::string& file, const std::string& text, std::chrono::milliseconds limit = 15s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (readFile(file).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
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

// Recorded: Edit > Report Generator (VtRptShow), then what the generator
// tells the program, a document loaded (VtRptOpen with its name) and
// printed (VtRptPrint).  Replayed on the screen, the macro sends the
// generator the document and the print, and goes on to its end.
TEST_F(ReportGeneratorOnX11, ARecordedReportSessionReplaysOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(rememberMenuOfUser());
    const std::string macros = m_folder + "/session.vtm";
    const std::string document = m_folder + "/session.rpt";
    std::ofstream(macros) << "Sub Main()\r\n VtWsCreateEx(64, 48, 72, IMC_GRAY, 1)\r\nEnd Sub\r\n";
    ASSERT_NO_FATAL_FAILURE(startWithGenerator({"-S", macros, "-M", "Main"}, "recording",
        "connect\npoke LDocument " + document + "\npoke Print\nserve 20000\n", "New000"));
    std::this_thread::sleep_for(1s); // the window manager gives the frame the focus

    ASSERT_NO_FATAL_FAILURE(chooseRecordMacro());
    ASSERT_FALSE(waitForTitle("Record Macro", 10s).id.empty()) << "Record Macro asked nothing";
    std::this_thread::sleep_for(300ms);
    xdo("type Report");
    xdo("key Return");
    ASSERT_FALSE(waitForTitle("Recording", 10s).id.empty()) << "the recording did not start";
    std::this_thread::sleep_for(300ms);
    ASSERT_NO_FATAL_FAILURE(chooseReportGenerator());
    const std::string recordingLog = m_folder + "/recording.log";
    ASSERT_TRUE(waitForText(recordingLog, "poked Print")) << readFile(recordingLog);
    std::this_thread::sleep_for(500ms);
    ASSERT_NO_FATAL_FAILURE(chooseRecordMacro()); // stops it
    ASSERT_TRUE(waitForText(macros, "VtRptPrint()")) << readFile(macros);
    const std::string recorded = readFile(macros);
    const size_t sub = recorded.find("Sub Report");
    const size_t show = recorded.find("VtRptShow()", sub);
    const size_t open = recorded.find("VtRptOpen(\"" + document + "\")", sub);
    const size_t print = recorded.find("VtRptPrint()", sub);
    ASSERT_NE(sub, std::string::npos) << recorded;
    EXPECT_TRUE(show != std::string::npos && open != std::string::npos && show < open && open < print) << recorded;
    m_program.stop();

    // The replay: the recorded macro, then an image that shows it ended.
    std::ofstream(macros, std::ios::app) << "Sub Replay()\r\n Report\r\n VtWsCreateEx(16, 16, 72, IMC_GRAY, 1)\r\n"
                                            "End Sub\r\n";
    ASSERT_NO_FATAL_FAILURE(
        startWithGenerator({"-S", macros, "-M", "Replay"}, "replay", "connect\nstartack\nserve 20000\n", "New000"));
    const std::string replayLog = m_folder + "/replay.log";
    EXPECT_TRUE(waitForText(replayLog, "action Print")) << readFile(replayLog);
    const std::string replayed = readFile(replayLog);
    EXPECT_TRUE(replayed.find("started [" + document + "]") != std::string::npos
        || replayed.find("action Open " + document) != std::string::npos)
        << "the document did not reach the generator\n"
        << replayed;
}

} // namespace screen_report_generator
