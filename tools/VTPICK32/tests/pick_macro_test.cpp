// VtPalShow from BASIC macros run headless through the program: good,
// too-small and wrong arguments, what each answers and says; and a batch
// run that ends with the picker open, which ends as any run does and
// leaves the user's macro file and settings as they were.
#include "batch_run.h"
#include "folder_files.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace picktest {
namespace {

namespace fs = std::filesystem;

const char* kHead = "Declare Function VtTemplateMode Lib \"VTMCALL32\" (ByVal mode As Integer) As Long\r\n"
                    "Dim doc As Long, r As Long\r\n";

TEST(PickMacro, VtPalShow)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        // Outside template mode the command does nothing and answers 0.
        {"OutsideTemplateMode",
            " doc = VtWsCreate(4, 2, 72, IMC_RGB)\r\n"
            " Show \"picker\", VtPalShow(1)\r\n Show \"palette\", VtPalShow(2)\r\n Show \"close\", VtPalShow(0)\r\n",
            0, "picker 0\npalette 0\nclose 0\n", ""},
        {"OpenAndClose",
            " r = VtTemplateMode(1)\r\n doc = VtWsCreate(4, 2, 72, IMC_RGB)\r\n"
            " Show \"open\", VtPalShow(1)\r\n Show \"again\", VtPalShow(1)\r\n"
            " Show \"close\", VtPalShow(0)\r\n Show \"closed\", VtPalShow(0)\r\n",
            0, "open 0\nagain 0\nclose 0\nclosed 0\n", ""},
        {"PaletteEditorOnAPaletteImage",
            " doc = VtWsCreate(4, 2, 72, IMC_RGB)\r\n r = VtWsConvertToPaletteMColor()\r\n"
            " r = VtTemplateMode(1)\r\n Show \"palette\", VtPalShow(2)\r\n",
            0, "palette 0\n", ""},
        {"NoImage",
            " r = VtTemplateMode(1)\r\n Show \"picker\", VtPalShow(1)\r\n",
            0, "picker -2\n", "VtPalShow: no image window is open (-2)"},
        {"PaletteEditorOnAGreyImage",
            " r = VtTemplateMode(1)\r\n doc = VtWsCreate(4, 2, 72, IMC_GRAY)\r\n Show \"palette\", VtPalShow(2)\r\n",
            0, "palette -2\n", "VtPalShow: the active image is not a palette image (-2)"},
        {"WrongArguments",
            " r = VtTemplateMode(1)\r\n doc = VtWsCreate(4, 2, 72, IMC_RGB)\r\n"
            " Show \"three\", VtPalShow(3)\r\n Show \"minus\", VtPalShow(-1)\r\n Show \"big\", VtPalShow(32767)\r\n",
            0, "three -7\nminus -7\nbig -7\n",
            "VtPalShow: the argument 3 is none of 0 (close), 1 (picker) and 2 (palette) (-7)"},
        // Too few arguments: the macro is refused before it runs.
        {"TooFew", " Show \"few\", VtPalShow()\r\n", 3, "", "Argument not optional: 'show' of 'VtPalShow'"},
        {"NotANumber", " Show \"text\", VtPalShow(\"one\")\r\n", 3, "", ""},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead);
}

// The picker open when the macro ends: the run exits 0 (the picker's window
// goes with the tools at the exit, before the tool's code), and the macro
// file, the settings and the data folder are byte for byte as they were.
TEST(PickMacro, ABatchRunThatEndsWithThePickerOpen)
{
    const char* base = std::getenv("VT_TEST_ROOT");
    const std::string root = std::string(base && *base ? base : "/tmp") + "/pick-batch-" + std::to_string(getpid());
    fs::remove_all(root);
    const std::string config = root + "/config", data = root + "/data";
    for (const std::string& f : {root + "/home", data, config + "/VistrelPrime", root + "/run"})
        fs::create_directories(f);
    std::ofstream(config + "/VistrelPrime/vtwin32.ini", std::ios::binary) << "[ColorPicker]\r\nKept=1\r\n";
    const std::string script = root + "/pick.vtm";
    const std::string text = std::string(kHead)
        + "Sub Main()\r\n r = VtTemplateMode(1)\r\n doc = VtWsCreate(8, 4, 72, IMC_RGB)\r\n"
          " Print \"open \" & CStr(VtPalShow(1))\r\n"
          " r = VtPalSetRGBBrush(1, 200, 100, 50)\r\n"
          " Print \"done\"\r\nEnd Sub\r\n";
    batch_run::writeText(script, text);
    const auto configBefore = filesBelow(config);
    const auto dataBefore = filesBelow(data);
    const batch_run::Outcome o = batch_run::runProgram({"--headless", "-S", script, "-M", "Main"}, -1, 30000,
        {"HOME=" + root + "/home", "XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + config,
            "VISTREL_RUNTIME_DIR=" + root + "/run"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(o.out, "open 0\ndone\n") << o.err;
    EXPECT_EQ(filesBelow(config), configBefore);
    EXPECT_EQ(filesBelow(data), dataBefore);
    std::ifstream in(script, std::ios::binary);
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), text);
    fs::remove_all(root);
}

} // namespace
} // namespace picktest
