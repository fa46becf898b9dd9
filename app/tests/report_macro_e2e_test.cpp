// The report commands from BASIC macros run headless through the program,
// without a report generator and with the stand-in generator
// (vtrptgen32_test) that the program starts where it looks for one.
#include "batch_run.h"

#include "vtrpt32.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using batch_run::occurrences;
using batch_run::runMacro;

// Each test writes a BASIC macro as text, runs it in the program through runMacro and compares the
// "label value" lines that Show prints. Where the test generator takes part, a script written
// beforehand steers it, and its log, read back here as lines, shows what reached it. The log also
// carries the process ids, so endGenerators can run only after the macro has finished.
std::vector<std::string> logLines(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Keeps the lines that start with the word and a blank, and returns what follows: "pid 4711" gives
// "4711" for "pid". The blank keeps a longer word with the same beginning from matching. A log
// that can't be opened gives an empty list.
std::vector<std::string> logged(const std::string& path, const std::string& word)
{
    std::vector<std::string> out;
    for (const std::string& line : logLines(path))
        if (line.rfind(word + " ", 0) == 0)
            out.push_back(line.substr(word.size() + 1));
    return out;
}

// Ends the generators a run left (their ids are in the log).
// The environment of a run whose report generator is the test generator,
// logging to `log` and following `script`.
std::vector<std::string> generatorEnvironment(const std::string& log, const std::string& script)
{
    return {std::string(RPT_GENERATOR_VARIABLE) + "=" + testBinaryFolder() + "vtrptgen32_test", "VT_RPTGEN_LOG=" + log,
        "VT_RPTGEN_SCRIPT=" + script};
}

// Kills the process of each "pid" line in the log. Without a log there is nothing to do, but a pid
// line that doesn't start with a number makes std::stol throw.
void endGenerators(const std::string& log)
{
    for (const std::string& pid : logged(log, "pid"))
        kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
}

TEST(ReportMacro, WithoutAGeneratorEveryCommandAnswersMinusOneAtOnceAndSaysSoOnce)
{
    // Doubled quotes inside a BASIC string stand for one, so "open-quoted" passes a name that
    // already has quotes around it. "open-long" passes 300 characters, which with two quotes makes
    // 302.
    const std::string body = "Sub Main\r\n"
                             " Show \"show\", VtRptShow()\r\n"
                             " Show \"new\", VtRptNew(\"a.tpl\")\r\n"
                             " Show \"new-empty\", VtRptNew(\"\")\r\n"
                             " Show \"open\", VtRptOpen(\"a b.rpt\")\r\n"
                             " Show \"open-quoted\", VtRptOpen(\"\"\"a.rpt\"\"\")\r\n"
                             " Show \"open-long\", VtRptOpen(String$(300, \"x\"))\r\n"
                             " Show \"close\", VtRptClose()\r\n"
                             " Show \"save\", VtRptSave(\"b.rpt\")\r\n"
                             " Show \"save-empty\", VtRptSave(\"\")\r\n"
                             " Show \"print\", VtRptPrint()\r\n"
                             "End Sub\r\n";
    // The variable names a path that doesn't exist, so starting the generator fails even on a
    // machine where one is installed.
    const auto o = runMacro("Main", body, {std::string(RPT_GENERATOR_VARIABLE) + "=/nonexistent/vtrptgen32"});
    ASSERT_EQ(o.status, 0) << o.err;
    struct Case {
        const char* label;
        int result;
    };
    // The over-long name has its own result, so the argument is checked even when no generator can
    // be started.
    const Case cases[] = {
        {"show", RPT_NOT_AVAILABLE},
        {"new", RPT_NOT_AVAILABLE},
        {"new-empty", RPT_NOT_AVAILABLE},
        {"open", RPT_NOT_AVAILABLE},
        {"open-quoted", RPT_NOT_AVAILABLE},
        {"open-long", RPT_BAD_ARGUMENT}, // the quoted name would be over 279 characters
        {"close", RPT_NOT_AVAILABLE},
        {"save", RPT_NOT_AVAILABLE},
        {"save-empty", RPT_NOT_AVAILABLE},
        {"print", RPT_NOT_AVAILABLE},
    };
    // The blank after the label keeps "open" from matching the "open-quoted" line, and the line
    // end keeps -1 from matching a longer number.
    for (const Case& c : cases)
        EXPECT_EQ(occurrences(o.out, std::string(c.label) + " " + std::to_string(c.result) + "\n"), 1u)
            << c.label << o.out;
    // Nine commands fail for want of a generator, yet the message may appear just once in the
    // whole run.
    EXPECT_EQ(occurrences(o.out, "The report generator is not installed."), 1u) << o.out;
    // The limit covers the whole run, so the commands can't each sit through a long wait for a
    // generator that never starts.
    EXPECT_LT(o.elapsedMs, 15000);
}

TEST(ReportMacro, TheRecordedStatementsReplay)
{
    // The forms the generator's pokes record, a quote in a name doubled.
    const std::string body = "Sub Main\r\n"
                             " ret = VtRptNew(\"C:\\r\\a.tpl\"): Show \"new\", ret\r\n"
                             " ret = VtRptOpen(\"say \"\"hi\"\".rpt\"): Show \"open\", ret\r\n"
                             " ret = VtRptSave(\"c.rpt\"): Show \"save\", ret\r\n"
                             " ret = VtRptClose(): Show \"close\", ret\r\n"
                             " ret = VtRptPrint(): Show \"print\", ret\r\n"
                             "End Sub\r\n";
    const auto o = runMacro("Main", body, {std::string(RPT_GENERATOR_VARIABLE) + "=/nonexistent/vtrptgen32"});
    ASSERT_EQ(o.status, 0) << o.err;
    // The macro stores each result in ret before showing it, so this also proves that the recorded
    // form with an assignment compiles and runs.
    for (const char* label : {"new", "open", "save", "close", "print"})
        EXPECT_EQ(occurrences(o.out, std::string(label) + " -1\n"), 1u) << label << o.out;
}

TEST(ReportMacro, WithTheGeneratorActionsAreSentAndAcknowledged)
{
    const std::string folder = batch_run::dataFolder();
    const std::string log = folder + "rptgen-actions.log";
    const std::string script = folder + "rptgen-actions.script";
    // Lines left in the log by an earlier run would otherwise be counted with this run's, and
    // their process ids would be killed.
    std::remove(log.c_str());
    // The script has to be on disk before the macro runs, because the generator is started from
    // within that run.
    batch_run::writeText(script, "connect\nstartack\nserve 20000\n");
    const std::string body = "Sub Main\r\n"
                             " Show \"open\", VtRptOpen(\"first.rpt\")\r\n"
                             " Show \"print\", VtRptPrint()\r\n"
                             " Show \"save\", VtRptSave(\"s.rpt\")\r\n"
                             " Show \"new-missing\", VtRptNew(\"missing.tpl\")\r\n"
                             " Show \"show\", VtRptShow()\r\n"
                             " Show \"save-long\", VtRptSave(String$(280, \"s\"))\r\n"
                             " Show \"close\", VtRptClose()\r\n"
                             "End Sub\r\n";
    const auto o = runMacro("Main", body, generatorEnvironment(log, script));
    // Done before the status is asserted: a failed ASSERT leaves the test at once and would leave
    // the generator running.
    endGenerators(log);
    ASSERT_EQ(o.status, 0) << o.err;
    // The rows follow the order of the macro, which matters for "show": it reports the failure of
    // "new-missing" just before it. A successful command between the two would change the expected
    // value.
    const std::pair<const char*, int> cases[] = {
        {"open", 0},
        {"print", 0},
        {"save", 0},
        {"new-missing", RPT_ACTION_FAILED},
        {"show", RPT_ACTION_FAILED}, // the kept result of the action before
        {"save-long", RPT_BAD_ARGUMENT},
        {"close", 0},
    };
    for (const auto& [label, result] : cases)
        EXPECT_EQ(occurrences(o.out, std::string(label) + " " + std::to_string(result) + "\n"), 1u) << label << o.out;
    // The first open travels as the argument the generator is started with, which is why no open
    // appears among the actions below.
    EXPECT_EQ(logged(log, "started"), std::vector<std::string> {"[first.rpt]"});
    // The 280-character save is missing here because it is refused before anything is sent. The
    // show is missing too, as it sends no action.
    const std::vector<std::string> actions = {"Print", "Save s.rpt", "New missing.tpl", "Close"};
    EXPECT_EQ(logged(log, "action"), actions);
    EXPECT_EQ(occurrences(o.out, "not installed"), 0u);
}

TEST(ReportMacro, TheGeneratorListsAndFetchesTheProgramsObjects)
{
    const std::string folder = batch_run::dataFolder();
    const std::string log = folder + "rptgen-dump.log";
    const std::string script = folder + "rptgen-dump.script";
    std::remove(log.c_str());
    // The dump step stands ahead of startack, so the generator lists and fetches the objects
    // before it acknowledges its start to the waiting VtRptShow.
    batch_run::writeText(script, "connect\ndump " + folder + "\nstartack\nserve 20000\n");
    const std::string body = "Sub Main\r\n"
                             " Dim doc As Long\r\n"
                             " doc = VtWsCreate(64, 32, 72, IMC_GRAY)\r\n"
                             " Show \"count\", VtBlbCount()\r\n"
                             " Show \"show\", VtRptShow()\r\n"
                             "End Sub\r\n";
    const auto o = runMacro("Main", body, generatorEnvironment(log, script));
    endGenerators(log);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(occurrences(o.out, "show 0\n"), 1u) << o.out;
    const std::vector<std::string> services = logged(log, "services");
    ASSERT_EQ(services.size(), 1u);
    EXPECT_NE(services[0].find("Image;"), std::string::npos) << services[0];
    const std::vector<std::string> items = logged(log, "item");
    // Joined with line ends so that the patterns below can pin the end of an item as well as its
    // beginning.
    std::string all;
    for (const std::string& i : items)
        all += i + "\n";
    // Count/Size lists its items; with its windows closed none is available
    // and none gives data.
    EXPECT_EQ(occurrences(services[0], ";"), 2u) << services[0];
    EXPECT_EQ(occurrences(all, "/BlbStats Table 1 False BlbStats Table none\n"), 1u) << all;
    EXPECT_EQ(occurrences(all, "/BlbDistr 1 False "), 1u) << all;
    EXPECT_EQ(occurrences(all, "Image/Image 1 True Image "), 1u) << all;
    EXPECT_EQ(occurrences(all, "Image/Image Overlay 1 True Image Overlay "), 1u) << all;
    // The picture crosses as mapping mode, extents and a metafile.
    std::ifstream in(folder + "Image.Image.data", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string picture = bytes.str();
    // Asserted, since the sizes below subtract the header in unsigned arithmetic and a shorter
    // file would wrap to a huge length.
    ASSERT_GT(picture.size(), static_cast<size_t>(RPT_PICTURE_HEADER_SIZE));
    int32_t header[3];
    // Copied rather than cast, as the string's bytes carry no promise of alignment for int32_t.
    std::memcpy(header, picture.data(), sizeof header);
    EXPECT_EQ(header[0], MM_ANISOTROPIC);
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(picture.size() - RPT_PICTURE_HEADER_SIZE),
        reinterpret_cast<const BYTE*>(picture.data() + RPT_PICTURE_HEADER_SIZE));
    ASSERT_NE(mf, nullptr);
    // With a null buffer the call just returns the size needed. Equality shows that everything
    // after the header belongs to the metafile.
    EXPECT_EQ(GetMetaFileBitsEx(mf, 0, nullptr), picture.size() - RPT_PICTURE_HEADER_SIZE);
    DeleteMetaFile(mf);
}

} // namespace
