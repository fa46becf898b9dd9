// Each family of the program's own macro commands, called from a BASIC
// macro in a headless run: the command reaches its handler inside the
// program (its answer is the handler's, not -4 or -5 of a command nobody
// serves), and a refusal is said on the error output exactly once.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using batch_run::Outcome;
using batch_run::runMacro;

struct FamilyCase {
    const char* family;
    const char* body;                  // the statements of the Sub
    const char* out;                   // what the macro prints
    std::vector<const char*> refusals; // each said once on the error output
};

using batch_run::occurrences;

class MacroCommandFamilies : public ::testing::TestWithParam<FamilyCase> { };

TEST_P(MacroCommandFamilies, aCommandOfTheFamilyReachesItsHandler)
{
    const FamilyCase& c = GetParam();
    const std::string name = std::string("Family") + c.family;
    const Outcome o
        = runMacro(name, "Sub " + name + "()\r\n Dim doc As Long, s As String * 256\r\n" + c.body + "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, c.out) << o.err;
    for (const char* refusal : c.refusals)
        EXPECT_EQ(occurrences(o.err, refusal), 1u) << refusal << "\n" << o.err;
}

// Palette colour: nothing to do without a palette image (0), an index
// outside 0-255 refused.  Toolbar: the selected name reads back; a text
// other than 1 is refused; showing a toolbar whose file is missing says so
// and answers 0.  Output: the text goes
// to standard output headless.  DDE: no conversation can be opened (-2).
// AOI: VtAoiShow needs an image.
INSTANTIATE_TEST_SUITE_P(Families, MacroCommandFamilies,
    ::testing::Values(
        FamilyCase {"Paint",
            " Show \"none\", VtPalSetPaletteColor(5, 1, 2, 3)\r\n"
            " doc = VtWsCreate(8, 8, 72, IMC_PALETTE)\r\n"
            " Show \"set\", VtPalSetPaletteColor(5, 1, 2, 3)\r\n"
            " Show \"index\", VtPalSetPaletteColor(256, 1, 2, 3)\r\n"
            " Show \"brush\", VtPalSetRGBBrush(1, 10, 20, 30)\r\n",
            "none 0\nset 0\nindex -7\nbrush 0\n", {"VtPalSetPaletteColor: an argument is out of range (-7)"}},
        FamilyCase {"Toolbar",
            " Show \"select\", VtToolbarSelect(\"lab tools.vtm\")\r\n"
            " Show \"get\", VtToolbarGetStr(1, s)\r\n"
            " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
            " Show \"other\", VtToolbarGetStr(2, s)\r\n"
            " Show \"show\", VtToolbarShow(1)\r\n",
            "select 0\nget 0\n[lab tools.vtm]\nother -7\nshow 0\n",
            {"VtToolbarGetStr: an argument is out of range (-7)"}},
        FamilyCase {"Windows", " Show \"clear\", VtOutputClear()\r\n Show \"text\", VtOutput(\"seen\" & Chr$(10))\r\n",
            "clear 0\nseen\ntext 0\n", {}},
        FamilyCase {"Program", " Show \"dde\", VtDde(1, \"topic\", s)\r\n", "dde -2\n", {}},
        FamilyCase {"Aoi",
            " Show \"none\", VtAoiShow(10)\r\n"
            " Dim box(3) As Long: box(0) = 1: box(1) = 1: box(2) = 4: box(3) = 4\r\n"
            " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
            " Show \"box\", VtAoiCreateBox(box(0))\r\n"
            " Show \"show\", VtAoiShow(10)\r\n",
            "none -6\nbox 0\nshow 0\n", {"VtAoiShow: no image for it"}},
        FamilyCase {"Workspace",
            " Show \"zoom\", VtWsZoom(100)\r\n"
            " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
            " Show \"zoom\", VtWsZoom(33)\r\n"
            " Show \"zoom\", VtWsZoom(200)\r\n",
            "zoom -6\nzoom -7\nzoom 0\n", {"VtWsZoom: no image for it", "VtWsZoom: an argument is out of range (-7)"}}),
    [](const auto& info) { return std::string(info.param.family); });

} // namespace
