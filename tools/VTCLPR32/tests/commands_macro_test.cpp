// The VtClpr commands from BASIC macros run headless on a workspace image:
// samplers drawn, selected, moved and deleted; detectors and measurements
// made, selected and deleted; options and detector properties set and
// read back; each command's refusals of wrong arguments.
#include "batch_run.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace caliper_commands {

// Each test builds the text of one BASIC macro from the pieces that line() and value() return, and
// hands it to macro_cases::expectCase with the printed lines it must give and a message text. This
// prelude supplies what those pieces use: r takes answers, n, v and t take values that are read,
// and t starts as 256 blanks. The array pts holds the points (4,10), (40,10) and (40,30), so a
// count of 2 gives a level line and 3 a bent one. The array vals starts with the two-value pattern
// 0, 100. Calls in a macro build on the ones before them, so their order matters.
const std::string kPrelude = " Dim r As Long, n As Integer, v As Single, t As String\r\n"
                             " Dim pts(0 To 15) As Long, vals(0 To 63) As Single\r\n"
                             " t = String(256, \" \")\r\n"
                             " r = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
                             " pts(0) = 4: pts(1) = 10: pts(2) = 40: pts(3) = 10\r\n"
                             " pts(4) = 40: pts(5) = 30\r\n"
                             " vals(0) = 0: vals(1) = 100\r\n";

// Stores the answer of a call in r and prints it behind the label: line("copy",
// "VtClprClipboard(CLPR_COPY)") prints "copy 0" when the call answers 0. The label is pasted into
// a BASIC string literal as it is, so it must not contain a quotation mark.
std::string line(const std::string& label, const std::string& call)
{
    return " r = " + call + "\r\n Print \"" + label + " \" & CStr(r)\r\n";
}

// Prints a variable without calling anything, so it belongs straight after the line() whose call
// fills that variable. Whole numbers held in the Single v print without decimals, which is why a
// level of 60 is expected as "60".
std::string value(const std::string& label, const std::string& variable)
{
    return " Print \"" + label + " \" & CStr(" + variable + ")\r\n";
}

TEST(CaliperCommands, SamplersAreCreatedSelectedMovedAndDeleted)
{
    // The refused creations use up no index: after L1 at 0, the circle gets 1 although four calls
    // failed between them. The newest sampler is current, hence index 2 after the polyline. With
    // the line L1 selected, setting the circle origin is refused while reading it gives 90; once
    // index 1, the circle, is selected, 45 is stored and read back. Deleting the circle leaves two
    // samplers and no current one (index -1), so the next delete, edit and copy have nothing to
    // act on until sampler 0 is selected again.
    const std::string lines = line("line", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
        + line("samename", "VtClprCreateSampler(CLPR_POLYLINE, \"L1\", pts(0), 3)")
        + line("badtype", "VtClprCreateSampler(4, \"X\", pts(0), 2)")
        + line("onepoint", "VtClprCreateSampler(CLPR_POLYLINE, \"X\", pts(0), 1)")
        + line("noname", "VtClprCreateSampler(CLPR_LINE, \"\", pts(0), 2)")
        + line("circle", "VtClprCreateSampler(CLPR_CWCIRCLE, \"C1\", pts(0), 2)")
        + line("poly", "VtClprCreateSampler(CLPR_POLYLINE, \"P1\", pts(0), 3)")
        + line("count", "VtClprGetIntEx(400, 0, n)") + value("samplers", "n")
        + line("current", "VtClprGetIntEx(450, 0, n)") + value("index", "n")
        + line("serial", "VtClprGetIntEx(401, 1, n)") + value("serial1", "n")
        + line("nosampler", "VtClprGetIntEx(401, 3, n)") + line("badcode", "VtClprGetIntEx(499, 0, n)")
        + line("name", "VtClprGetStrEx(500, 0, t)") + " ShowText \"name0\", t\r\n"
        + line("namebad", "VtClprGetStrEx(501, 0, t)") + line("select", "VtClprSelectSampler(0)")
        + line("now", "VtClprGetIntEx(450, 0, n)") + value("index", "n") + line("selectnone", "VtClprSelectSampler(7)")
        + line("selectneg", "VtClprSelectSampler(-1)") + line("lineorigin", "VtClprSet(CLPR_CIRCLE_ORIGIN, 45)")
        + line("getorigin", "VtClprGet(CLPR_CIRCLE_ORIGIN, v)") + value("angle", "v")
        + line("setintex", "VtClprSetIntEx(450, 1)") + line("setintexbad", "VtClprSetIntEx(450, 3)")
        + line("setintexcode", "VtClprSetIntEx(451, 0)") + line("circleorigin", "VtClprSet(CLPR_CIRCLE_ORIGIN, 45)")
        + line("again", "VtClprGet(CLPR_CIRCLE_ORIGIN, v)") + value("angle", "v")
        + line("edit2", "VtClprEditSampler(2, 10, 10)") + line("edit0", "VtClprEditSampler(0, 5, 5)")
        + line("edit5", "VtClprEditSampler(5, 30, 30)") + line("delete", "VtClprDeleteSampler()")
        + line("left", "VtClprGetIntEx(400, 0, n)") + value("samplers", "n")
        + line("nocurrent", "VtClprGetIntEx(450, 0, n)") + value("index", "n")
        + line("deleteagain", "VtClprDeleteSampler()") + line("editnone", "VtClprEditSampler(0, 1, 1)")
        + line("copynone", "VtClprClipboard(CLPR_COPY)") + line("select0", "VtClprSelectSampler(0)")
        + line("copy", "VtClprClipboard(CLPR_COPY)") + line("paste", "VtClprClipboard(CLPR_PASTE)")
        + line("pasted", "VtClprGetIntEx(400, 0, n)") + value("samplers", "n")
        + line("pastedname", "VtClprGetStrEx(500, 2, t)") + " ShowText \"name2\", t\r\n"
        + line("cut", "VtClprClipboard(CLPR_CUT)") + line("afterCut", "VtClprGetIntEx(400, 0, n)")
        + value("samplers", "n") + line("clipbad", "VtClprClipboard(3)");
    // One output line stands here for each Print, in the order of the calls, because labels such
    // as "samplers" and "index" occur several times. With no current sampler, delete and copy
    // answer -7 but edit answers -6. On the two-point circle, edit number 2 is refused while 0 and
    // 5 are accepted, so the accepted numbers are not a plain range up to the point count. The
    // pasted copy of L1 comes last in the list and gets the free name L2, since names are unique
    // on an image.
    const char* out = "line 0\nsamename -7\nbadtype -7\nonepoint -7\nnoname -7\ncircle 1\npoly 2\n"
                      "count 0\nsamplers 3\ncurrent 0\nindex 2\nserial 0\nserial1 1\nnosampler -7\nbadcode -7\n"
                      "name 0\nname0 [L1]\nnamebad -7\nselect 0\nnow 0\nindex 0\nselectnone -7\nselectneg -7\n"
                      "lineorigin -7\ngetorigin 0\nangle 90\nsetintex 0\nsetintexbad -7\nsetintexcode -7\n"
                      "circleorigin 0\nagain 0\nangle 45\nedit2 -7\nedit0 0\nedit5 0\n"
                      "delete 0\nleft 0\nsamplers 2\nnocurrent 0\nindex -1\ndeleteagain -7\neditnone -6\n"
                      "copynone -7\nselect0 0\ncopy 0\npaste 0\npasted 0\nsamplers 3\npastedname 0\nname2 [L2]\n"
                      "cut 0\nafterCut 0\nsamplers 2\nclipbad -7\n";
    // The message text belongs to the "samename" call, the second creation with the name L1.
    macro_cases::expectCase({"Samplers", lines, 0, out, "a sampler of the image is already named \"L1\""},
        macro_cases::kShowHelpers, kPrelude);
}

// Checks that detector commands act on the selected detector: creating one selects it, a failed
// selection keeps it, and deleting it leaves none selected.
TEST(CaliperCommands, DetectorsAreMadeSelectedEditedAndDeleted)
{
    // The pattern detector p is made last of the two, so the level 60, the colour 65280 and the
    // edits that follow are its own; e still exists, which is why renaming p to "e" is refused. A
    // label must be exactly one character, a pattern needs at least one value, and 4 is past the
    // last style. Selecting the unknown name "zz" answers 0 and still leaves q selected, so the
    // name is read again afterwards; an empty name is refused. After e is deleted, q remains in
    // the list but is not selected, so the second delete and the last VtClprSet fail.
    const std::string lines = line("nodetector", "VtClprSet(CLPRE_OFFSET, 5)")
        + line("getnone", "VtClprGet(CLPRE_OFFSET, v)") + line("setstrnone", "VtClprSetStr(CLPRE_NAME, \"x\")")
        + line("getstrnone", "VtClprGetStr(CLPRE_NAME, t)") + line("togglenone", "VtClprTool(6)")
        + line("derivative", "VtClprCreateDerivativeEdge(\"e\", \"A\", 255, 0, CLPR_PEAK)")
        + line("samename", "VtClprCreateDerivativeEdge(\"e\", \"B\", 255, 0, CLPR_PEAK)")
        + line("longlabel", "VtClprCreateDerivativeEdge(\"f\", \"AB\", 255, 0, CLPR_PEAK)")
        + line("emptylabel", "VtClprCreateDerivativeEdge(\"f\", \"\", 255, 0, CLPR_PEAK)")
        + line("badstyle", "VtClprCreateDerivativeEdge(\"f\", \"B\", 255, 0, 4)")
        + line("nopattern", "VtClprCreatePatternMatchEdge(\"p\", \"B\", 65280, 1, 50, vals(0), 0)")
        + line("pattern", "VtClprCreatePatternMatchEdge(\"p\", \"B\", 65280, 1, 60, vals(0), 2)")
        + line("patternname", "VtClprCreatePatternMatchEdge(\"e\", \"C\", 255, 0, 50, vals(0), 2)")
        + line("level", "VtClprGet(CLPRE_THRESHOLD, v)") + value("level", "v")
        + line("colour", "VtClprGet(CLPRE_COLOR, v)") + value("colour", "v")
        + line("offset", "VtClprSet(CLPRE_OFFSET, 5)") + line("getoffset", "VtClprGet(CLPRE_OFFSET, v)")
        + value("offset", "v") + line("badlevel", "VtClprSet(CLPRE_THRESHOLD, 101)")
        + line("sens", "VtClprSet(CLPRE_SENS, -20)") + line("getsens", "VtClprGet(CLPRE_SENS, v)") + value("sens", "v")
        + line("badcolour", "VtClprSet(CLPRE_COLOR, -1)") + line("renameused", "VtClprSetStr(CLPRE_NAME, \"e\")")
        + line("rename", "VtClprSetStr(CLPRE_NAME, \"q\")") + line("label", "VtClprSetStr(CLPRE_LABEL, \"Q\")")
        + line("longl", "VtClprSetStr(CLPRE_LABEL, \"QR\")") + line("badattr", "VtClprSetStr(303, \"Q\")")
        + line("empty", "VtClprSetStr(CLPRE_NAME, \"\")") + line("getname", "VtClprGetStr(CLPRE_NAME, t)")
        + " ShowText \"name\", t\r\n" + line("getlabel", "VtClprGetStr(CLPRE_LABEL, t)") + " ShowText \"label\", t\r\n"
        + line("selectnone", "VtClprSelectEdge(\"zz\")") + line("still", "VtClprGetStr(CLPRE_NAME, t)")
        + " ShowText \"name\", t\r\n" + line("selectempty", "VtClprSelectEdge(\"\")")
        + line("select", "VtClprSelectEdge(\"e\")") + line("style", "VtClprSet(CLPRE_STYLE, CLPR_FALLING)")
        + line("getstyle", "VtClprGet(CLPRE_STYLE, v)") + value("style", "v")
        + line("badstyle2", "VtClprSet(CLPRE_STYLE, 4)") + line("markertool", "VtClprTool(6)")
        + line("delete", "VtClprDeleteEdge()") + line("deleteagain", "VtClprDeleteEdge()")
        + line("afterdelete", "VtClprSet(CLPRE_OFFSET, 5)");
    // With no detector selected, VtClprSet answers -7 whereas VtClprGet, VtClprSetStr and
    // VtClprGetStr answer -10; callers that tell these codes apart depend on the difference. Tool
    // 6 answers -10 at both places in this macro, the second time with e selected, because no
    // sampler has been made here.
    const char* out = "nodetector -7\ngetnone -10\nsetstrnone -10\ngetstrnone -10\ntogglenone -10\n"
                      "derivative 0\nsamename -7\nlonglabel -7\nemptylabel -7\nbadstyle -7\nnopattern -7\npattern 0\n"
                      "patternname -7\nlevel 0\nlevel 60\ncolour 0\ncolour 65280\noffset 0\ngetoffset 0\noffset 5\n"
                      "badlevel -7\nsens 0\ngetsens 0\nsens -20\nbadcolour -7\nrenameused -7\nrename 0\nlabel 0\n"
                      "longl -7\nbadattr -7\nempty -7\ngetname 0\nname [q]\ngetlabel 0\nlabel [Q]\n"
                      "selectnone 0\nstill 0\nname [q]\nselectempty -7\nselect 0\nstyle 0\ngetstyle 0\nstyle 3\n"
                      "badstyle2 -7\nmarkertool -10\ndelete 0\ndeleteagain -7\nafterdelete -7\n";
    // This message comes from VtClprSet both before the first detector is made and after the
    // selected one is deleted.
    macro_cases::expectCase(
        {"Detectors", lines, 0, out, "VtClprSet: no detector is selected"}, macro_cases::kShowHelpers, kPrelude);
}

// Sets and reads each option in turn. A refused value must leave the stored one alone, so each set
// is followed by a read, whether it succeeded or not.
TEST(CaliperCommands, OptionsAreSetWithinTheirRangesAndReadBack)
{
    // The fields are texts because name and value are pasted into the macro and the other two into
    // the expected output. The field answer is what VtClprSet must return.
    struct Option {
        const char* name;
        const char* value;
        const char* answer;
        const char* readBack; // the value read afterwards
    };
    // Smoothing 0-51 taps, thickness 1-51, precision 0-10, flags 0 and 1;
    // values are truncated toward zero.
    const Option options[] = {
        {"CLPRO_SMOOTHING", "11", "0", "11"},
        {"CLPRO_SMOOTHING", "52", "-7", "11"},
        {"CLPRO_SMOOTHING", "-1", "-7", "11"},
        {"CLPRO_THICKNESS", "3.7", "0", "3"},
        {"CLPRO_THICKNESS", "0", "-7", "3"},
        {"CLPRO_APPLY_ICAL", "1", "0", "1"},
        {"CLPRO_APPLY_SCAL", "2", "-7", "0"},
        {"CLPRO_AUTO_SCALE", "1", "0", "1"},
        {"CLPRO_SHOW_LABEL", "0", "0", "0"},
        {"CLPRO_SHOW_NUMBER", "1", "0", "1"},
        {"CLPRO_PRECISION", "4", "0", "4"},
        {"CLPRO_PRECISION", "11", "-7", "4"},
        {"CLPRO_LOAD_AS_TEMPLATE", "1", "0", "1"},
        {"CLPR_AUTO_REFRESH", "1", "0", "1"},
    };
    // The macro and its expected output grow side by side, so a call added to one needs its
    // printed line in the other.
    std::string lines;
    std::string out;
    // The rows run in one macro and their order counts: smoothing 52 is refused and must read back
    // as the 11 stored by the row before, and thickness 0 as the 3 that 3.7 was cut to.
    // CLPRO_APPLY_SCAL has no earlier row, so its refused 2 reads back as the 0 it started with.
    for (const Option& o : options) {
        const std::string label = std::string(o.name) + "=" + o.value;
        lines += line(label, std::string("VtClprSet(") + o.name + ", " + o.value + ")")
            + line("get", std::string("VtClprGet(") + o.name + ", v)") + value("is", "v");
        // Three printed lines a row, for example "CLPRO_THICKNESS=3.7 0", "get 0" and "is 3".
        out += label + " " + o.answer + "\nget 0\nis " + o.readBack + "\n";
    }
    // Attribute numbers that no option or detector property uses: below, between and above the
    // known ones. They answer -5, apart from the -7 of a known attribute given a bad value, for
    // reading as well as for setting.
    lines += line("below", "VtClprSet(199, 1)") + line("gap", "VtClprSet(250, 1)") + line("above", "VtClprSet(319, 1)")
        + line("getgap", "VtClprGet(250, v)") + line("getbelow", "VtClprGet(100, v)");
    out += "below -5\ngap -5\nabove -5\ngetgap -5\ngetbelow -5\n";
    // The string out is a local that outlives this call, so the pointer from c_str() stays valid
    // while the case runs.
    macro_cases::expectCase({"Options", lines, 0, out.c_str(), "VtClprSet: the attribute 250 is unknown"},
        macro_cases::kShowHelpers, kPrelude);
}

// Follows the measurement list through its creations and deletions, and checks that a deletion
// finds its entry by kind and both detector names together.
TEST(CaliperCommands, MeasurementsAreMadeAndDeletedByKindAndDetectors)
{
    // Three measurements are made: dist on e, dist2 from e to f, and posx on f; index 3 is
    // therefore one past the end. Asking to delete dist2 with e twice, or without a second name,
    // matches nothing. After dist2 and posx are gone, kind 7 with the name e removes the remaining
    // dist, so it is not matched against the stored kind, but it still needs a detector name.
    // Deleting detector f at the end takes the new dist1 measurement with it. The label "deletef"
    // stands on the call that selects f, "deleted" on the one that deletes it.
    const std::string lines = line("nostate", "VtClprDeleteMeas(-1, \"\", \"\")")
        + line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
        + line("e", "VtClprCreateDerivativeEdge(\"e\", \"A\", 255, 0, CLPR_RISING)")
        + line("f", "VtClprCreateDerivativeEdge(\"f\", \"B\", 255, 0, CLPR_FALLING)")
        + line("dist", "VtClprCreateMeas(CLPR_MEAS_DIST, \"e\", \"\")")
        + line("dist2", "VtClprCreateMeas(CLPR_MEAS_DIST2, \"e\", \"f\")")
        + line("posx", "VtClprCreateMeas(CLPR_MEAS_POSX, \"f\", \"\")")
        + line("badkind", "VtClprCreateMeas(5, \"e\", \"\")") + line("negkind", "VtClprCreateMeas(-1, \"e\", \"\")")
        + line("nosecond", "VtClprCreateMeas(CLPR_MEAS_DIST2, \"e\", \"\")")
        + line("unknown", "VtClprCreateMeas(CLPR_MEAS_DIST, \"zz\", \"\")")
        + line("unknown2", "VtClprCreateMeas(CLPR_MEAS_DIST2, \"e\", \"zz\")")
        + line("nofirst", "VtClprCreateMeas(CLPR_MEAS_DIST, \"\", \"\")") + line("count", "VtClprGetIntEx(403, 0, n)")
        + value("measurements", "n") + line("values", "VtClprGetIntEx(404, 3, n)")
        + line("delwrong", "VtClprDeleteMeas(CLPR_MEAS_DIST2, \"e\", \"e\")")
        + line("delnosecond", "VtClprDeleteMeas(CLPR_MEAS_DIST2, \"e\", \"\")")
        + line("deldist2", "VtClprDeleteMeas(CLPR_MEAS_DIST2, \"e\", \"f\")")
        + line("dellast", "VtClprDeleteMeas(CLPR_MEAS_POSX, \"f\", \"\")")
        + line("delagain", "VtClprDeleteMeas(CLPR_MEAS_POSX, \"f\", \"\")") + line("count", "VtClprGetIntEx(403, 0, n)")
        + value("measurements", "n") + line("kind7empty", "VtClprDeleteMeas(7, \"\", \"\")")
        + line("kind7", "VtClprDeleteMeas(7, \"e\", \"\")") + line("count", "VtClprGetIntEx(403, 0, n)")
        + value("measurements", "n") + line("again", "VtClprCreateMeas(CLPR_MEAS_DIST1, \"f\", \"\")")
        + line("deletef", "VtClprSelectEdge(\"f\")") + line("deleted", "VtClprDeleteEdge()")
        + line("count", "VtClprGetIntEx(403, 0, n)") + value("measurements", "n")
        + line("dataex", "VtClprGetDataEx(0, 4, vals(0))") + line("all", "VtClprDeleteMeas(-1, \"\", \"\")");
    // The four counts read 3, 1, 0 and 0. Deleting with kind -1 answers -6 at the start, before
    // anything has been made on the image, but 0 at the end, although the list is empty by then
    // too.
    const char* out = "nostate -6\nsampler 0\ne 0\nf 0\ndist 0\ndist2 0\nposx 0\nbadkind -7\nnegkind -7\n"
                      "nosecond -7\nunknown -7\nunknown2 -7\nnofirst -7\ncount 0\nmeasurements 3\nvalues -7\n"
                      "delwrong -7\ndelnosecond -7\ndeldist2 0\ndellast 0\ndelagain -7\ncount 0\nmeasurements 1\n"
                      "kind7empty -7\nkind7 0\ncount 0\nmeasurements 0\nagain 0\ndeletef 0\ndeleted 0\ncount 0\n"
                      "measurements 0\ndataex -7\nall 0\n";
    // The name "zz" is refused as first and as second detector; the text quoted here names the
    // command and the missing detector.
    macro_cases::expectCase({"Measurements", lines, 0, out, "VtClprCreateMeas: no detector is named \"zz\""},
        macro_cases::kShowHelpers, kPrelude);
}

// Asks the query and tool commands first on an untouched image, then with one sampler and one
// detector, so that each index can be tried at one past its end.
TEST(CaliperCommands, EdgeQueriesAndToolsCheckTheirIndices)
{
    // The first six queries must stay ahead of the line tool and the sampler, because they check
    // the answers given before the image has any caliper data. With one sampler and one detector,
    // index 1 is the first bad one for both. Query 702 then puts the edge count into n, and asking
    // for edge n is one past the last whatever that count is, so the check does not depend on how
    // many edges were found. The marker is toggled at (60,45), well away from the line from (4,10)
    // to (40,10).
    const std::string lines = line("nostate", "VtClprGetIntEx(450, 0, n)") + line("count", "VtClprGetIntEx(400, 0, n)")
        + value("samplers", "n") + line("toolnostate", "VtClprTool(1)") + line("toolnone", "VtClprTool(0)")
        + line("detnostate", "VtClprDetGetInt(700, 0, 0, n)") + line("sngnostate", "VtClprGetSngEx(600, 0, vals(0))")
        + line("linetool", "VtClprTool(2)") + line("badtool", "VtClprTool(7)")
        + line("sampler", "VtClprCreateSampler(CLPR_LINE, \"L1\", pts(0), 2)")
        + line("e", "VtClprCreateDerivativeEdge(\"e\", \"A\", 255, 0, CLPR_PEAK)")
        + line("copies", "VtClprDetGetInt(700, 0, 0, n)") + line("badsampler", "VtClprDetGetInt(700, 1, 0, n)")
        + line("baddetector", "VtClprDetGetInt(702, 0, 1, n)")
        + line("badcode", "VtClprDetGetInt(703, 0, 0, n)")
        // The edge index equal to the edge count (0 while none is found).
        + " n = 0\r\n r = VtClprDetGetInt(702, 0, 0, n)\r\n" + line("edgecount", "VtClprDetGetSng(800, 0, 0, n, v)")
        + line("negedge", "VtClprDetGetSng(800, 0, 0, -1, v)") + line("sngbad", "VtClprGetSngEx(601, 0, vals(0))")
        + line("sngindex", "VtClprGetSngEx(600, 1, vals(0))") + line("getdata", "VtClprGetData(1, 0, 0, t)")
        + line("toggleaway", "VtClprToggleMarker(60, 45)") + line("settingsempty", "VtClprSettings(\"\", 0)")
        + line("saveempty", "VtClprSave(\"\", 8)") + line("selecttool", "VtClprTool(1)")
        + line("markertool", "VtClprTool(6)");
    // Before any sampler exists the count query still answers 0 with n at 0, and tool 0 is
    // accepted, while tool 1 and the other queries answer -10. At the end tools 1 and 6 both
    // answer 0, since a sampler and a detector are there.
    const char* out = "nostate -10\ncount 0\nsamplers 0\ntoolnostate -10\ntoolnone 0\ndetnostate -10\n"
                      "sngnostate -10\nlinetool 0\nbadtool -7\nsampler 0\ne 0\ncopies 0\nbadsampler -7\n"
                      "baddetector -7\nbadcode -7\nedgecount -7\nnegedge -7\nsngbad -7\nsngindex -7\n"
                      "getdata -10\ntoggleaway -6\nsettingsempty -7\nsaveempty -7\nselecttool 0\nmarkertool 0\n";
    // The message is given just up to "the ", so the text after it is left open here.
    macro_cases::expectCase({"Queries", lines, 0, out, "VtClprDetGetSng: the "}, macro_cases::kShowHelpers, kPrelude);
}

} // namespace caliper_commands
