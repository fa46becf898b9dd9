// VtClprSave and VtClprGetData from a BASIC macro run headless, where the
// caliper has no window: the measurements written to a file and appended
// to it, the destinations that need the window refused, and the tables'
// cells answered with the negative code of a missing table.
#include "batch_run.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace caliper_output {
namespace {

namespace fs = std::filesystem;

std::string line(const std::string& label, const std::string& call)
{
    return " r = " + call + "\r\n Print \"" + label + " \" & CStr(r)\r\n";
}

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CaliperOutputMacro, MeasurementsAreSavedAndAppendedAndTheTablesNeedTheWindow)
{
    char pattern[] = "/tmp/clpr-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const std::string file = (folder / "m.cpm").string();
    // A 64 x 48 image dark left of column 30 and bright from it on: one
    // rising edge on a line across it.
    const std::string prelude = " Dim r As Long, h As Long, x As Integer, y As Integer, t As String\r\n"
                                " Dim whole(0 To 3) As Long, row(0 To 63) As Byte, pts(0 To 3) As Long\r\n"
                                " t = String(50, \" \")\r\n"
                                " r = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
                                " whole(2) = 64: whole(3) = 48\r\n"
                                " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                                " For x = 0 To 63\r\n"
                                "  row(x) = 20: If x >= 30 Then row(x) = 200\r\n"
                                " Next x\r\n"
                                " For y = 0 To 47: r = VtDocPutLine(h, y, row(0), 0): Next y\r\n"
                                " r = VtDocCloseVri(h)\r\n"
                                " pts(0) = 4: pts(1) = 10: pts(2) = 60: pts(3) = 10\r\n";
    const std::string lines = line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
        + line("edge", "VtClprCreateDerivativeEdge(\"rise\", \"R\", 255, 0, CLPR_RISING)")
        + line("meas", "VtClprCreateMeas(CLPR_MEAS_POSX, \"rise\", \"\")")
        + line("save", "VtClprSave(\"" + file + "\", S_DATA2)")
        + line("append", "VtClprSave(\"" + file + "\", S_DATA2 + S_APPEND)")
        + line("clipboard", "VtClprSave(\"\", S_DATA2 + S_CLIPBOARD)") + line("noname", "VtClprSave(\"\", S_DATA2)")
        + line("rows", "VtClprGetData(1, 0, 0, t)") + line("cell", "VtClprGetData(3, 1, 1, t)")
        + line("statrows", "VtClprGetData(&H801, 0, 0, t)");
    macro_cases::expectCase({"Output", lines, 0,
                                "sampler 0\nedge 0\nmeas 0\nsave 0\nappend 0\nclipboard -7\nnoname -7\nrows -10\n"
                                "cell -10\nstatrows -10\n",
                                "the statistics table is shown only in the caliper window"},
        "", prelude);
    // The second save added the same table after the first.
    const std::string text = read(file);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.size() % 2, 0u);
    EXPECT_EQ(text.substr(0, text.size() / 2), text.substr(text.size() / 2));
    EXPECT_EQ(text.rfind("rise.x", 0), 0u) << text;
    // Only the file itself: no temporary file is left.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u);
    fs::remove_all(folder);
}

} // namespace
} // namespace caliper_output
