// Macro commands of image documents and settings run from a BASIC macro in
// a headless batch run: window names, frame ranges and frame editing of
// sequences, rulers and the paste options.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <sys/stat.h>
#include <cstdlib>
#include <fstream>

namespace {

using batch_run::Outcome;
using batch_run::runMacro;

// The paste options: 50 blend preview, 51 blend apply, 52 apply type (0 to
// 2), 53 source percent (0 to 100); a value outside its range is refused
// with -7 and changes nothing; other attributes are unknown (-5).
TEST(MacroSettings, thePasteOptionsAreSetAndReadBack)
{
    const Outcome o = runMacro("Paste",
        "Sub Paste()\r\n"
        " Dim v As Integer\r\n"
        " Show \"set50\", VtAppSet(50, 0)\r\n"
        " Show \"set51\", VtAppSet(51, 0)\r\n"
        " Show \"set52\", VtAppSet(52, 2)\r\n"
        " Show \"set53\", VtAppSet(53, 40)\r\n"
        " Show \"get50\", VtAppGet(50, 0, v): Show \"v50\", v\r\n"
        " Show \"get51\", VtAppGet(51, 0, v): Show \"v51\", v\r\n"
        " Show \"get52\", VtAppGet(52, 0, v): Show \"v52\", v\r\n"
        " Show \"get53\", VtAppGet(53, 0, v): Show \"v53\", v\r\n"
        " Show \"set52-3\", VtAppSet(52, 3)\r\n"
        " Show \"set53-101\", VtAppSet(53, 101)\r\n"
        " Show \"set53-neg\", VtAppSet(53, -1)\r\n"
        " Show \"get52\", VtAppGet(52, 0, v): Show \"v52\", v\r\n"
        " Show \"get53\", VtAppGet(53, 0, v): Show \"v53\", v\r\n"
        " Show \"set50-1\", VtAppSet(50, 1)\r\n"
        " Show \"get50\", VtAppGet(50, 0, v): Show \"v50\", v\r\n"
        " Show \"set49\", VtAppSet(49, 0)\r\n"
        " Show \"set58\", VtAppSet(58, 0)\r\n"
        " Show \"get58\", VtAppGet(58, 0, v)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "set50 0\nset51 0\nset52 0\nset53 0\n"
        "get50 0\nv50 0\nget51 0\nv51 0\nget52 0\nv52 2\nget53 0\nv53 40\n"
        "set52-3 -7\nset53-101 -7\nset53-neg -7\n"
        "get52 0\nv52 2\nget53 0\nv53 40\n"
        "set50-1 0\nget50 0\nv50 1\n"
        "set49 -5\nset58 -5\nget58 -5\n")
        << o.err;
}

// VtWsGetName: mode 0 the window's name (as VtWsChangeDescription 27 set
// it), of a document id or of the active window (-3); a buffer too small
// for it gets -7; an unknown document -6, an unknown mode -7.  VtWsGetId
// finds the id by the name.
TEST(MacroWorkspace, getNameAnswersTheWindowsName)
{
    const Outcome o = runMacro("Names",
        "Sub Names()\r\n"
        " Dim doc As Long, other As Long, s As String * 64, t As String * 3, id As Integer\r\n"
        " Show \"noimage\", VtWsGetName(-3, s, 0)\r\n"
        " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"rename\", VtWsChangeDescription(27, \"alpha\")\r\n"
        " other = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"rename2\", VtWsChangeDescription(27, \"beta gamma\")\r\n"
        " Show \"byid\", VtWsGetName(doc, s, 0)\r\n"
        " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"active\", VtWsGetName(-3, s, 0)\r\n"
        " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"small\", VtWsGetName(doc, t, 0)\r\n"
        " Show \"unknown\", VtWsGetName(999, s, 0)\r\n"
        " Show \"badmode\", VtWsGetName(doc, s, 7)\r\n"
        " Show \"file\", VtWsGetName(doc, s, 1)\r\n"
        " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n"
        " Show \"getid\", VtWsGetId(\"beta gamma\", id)\r\n"
        " Show \"idsame\", Abs(id = other)\r\n"
        " Show \"getid-none\", VtWsGetId(\"delta\", id)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "rename 0\nrename2 0\n"
        "byid 0\n[alpha]\n"
        "active 0\n[beta gamma]\n"
        "small -7\nunknown -6\nbadmode -7\n"
        "file 0\n[]\n"
        "getid 0\nidsame 1\ngetid-none -6\n")
        << o.err;
}

// VtWsSelectFrames sets the working frame range of the active sequence:
// a property written to the range (frame selector -2) reaches frames 1 and
// 2 only.  Ranges outside the five frames are refused with -8, without an
// image -6; first -1 switches the range off.
TEST(MacroWorkspace, selectFramesSetsTheWorkingRange)
{
    const Outcome o = runMacro("Frames",
        "Sub Frames()\r\n"
        " Dim doc As Long, f As Long, z As Double, marks As String\r\n"
        " Show \"noimage\", VtWsSelectFrames(0, 1)\r\n"
        " doc = VtWsCreateEx(8, 8, 72, IMC_GRAY, 5)\r\n"
        " Show \"select\", VtWsSelectFrames(1, 2)\r\n"
        " Show \"beyond\", VtWsSelectFrames(4, 3)\r\n"
        " Show \"outside\", VtWsSelectFrames(5, 1)\r\n"
        " Show \"negative\", VtWsSelectFrames(-2, 1)\r\n"
        " Show \"empty\", VtWsSelectFrames(0, 0)\r\n"
        " Show \"write\", VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, -2, 2.5)\r\n"
        " marks = \"\"\r\n"
        " For f = 0 To 4\r\n"
        "  z = 0\r\n"
        "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 And z = 2.5 Then marks = marks & \"x\" Else marks = "
        "marks & \"-\"\r\n"
        " Next f\r\n"
        " Print \"range \" & marks\r\n"
        " Show \"tolast\", VtWsSelectFrames(3, -1)\r\n"
        " Show \"write\", VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, -2, 7.5)\r\n"
        " marks = \"\"\r\n"
        " For f = 0 To 4\r\n"
        "  z = 0\r\n"
        "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 And z = 7.5 Then marks = marks & \"x\" Else marks = "
        "marks & \"-\"\r\n"
        " Next f\r\n"
        " Print \"range \" & marks\r\n"
        " Show \"off\", VtWsSelectFrames(-1, 0)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "select 0\nbeyond -8\noutside -8\nnegative -8\nempty -8\n"
        "write 0\nrange -xx--\n"
        "tolast 0\nwrite 0\nrange ---xx\n"
        "off 0\n")
        << o.err;
}

// Frame editing of a sequence of five frames whose Z positions are 0, 10,
// 20, 30, 40: a frame that is no longer there has no position ("-").
constexpr const char* kFrameMarks
    = "Function Marks() As String\r\n"
      " Dim f As Long, z As Double, m As String\r\n"
      " For f = 0 To 5\r\n"
      "  z = -1\r\n"
      "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 Then m = m & CStr(z) & \" \" Else m = m & \"- \"\r\n"
      " Next f\r\n"
      " Marks = m\r\n"
      "End Function\r\n"
      "Sub Five()\r\n"
      " Dim doc As Long, f As Long, rc As Long\r\n"
      " doc = VtWsCreateEx(8, 8, 72, IMC_GRAY, 5)\r\n"
      " For f = 0 To 4\r\n"
      "  rc = VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, f, f * 10)\r\n"
      " Next f\r\n"
      "End Sub\r\n";

// VtWsDeleteFrames takes frames out of the sequence (count -1: to the
// last) and the undo puts them back; frames outside it are refused with
// -8, without an image -6.
TEST(MacroWorkspace, deleteFramesTakesFramesOut)
{
    std::string macro = kFrameMarks;
    macro.append("Sub Deleting()\r\n"
                 " Show \"noimage\", VtWsDeleteFrames(0, 1)\r\n"
                 " Five\r\n"
                 " Print Marks()\r\n"
                 " Show \"outside\", VtWsDeleteFrames(5, 1)\r\n"
                 " Show \"toomany\", VtWsDeleteFrames(3, 3)\r\n"
                 " Show \"negative\", VtWsDeleteFrames(-2, 1)\r\n"
                 " Show \"none\", VtWsDeleteFrames(1, 0)\r\n"
                 " Print Marks()\r\n"
                 " Show \"delete\", VtWsDeleteFrames(1, 2)\r\n"
                 " Print Marks()\r\n"
                 " Show \"undo\", VtWsUndo(0)\r\n"
                 " Print Marks()\r\n"
                 " Show \"again\", VtWsDeleteFrames(1, 2)\r\n"
                 " Print Marks()\r\n"
                 " Show \"tolast\", VtWsDeleteFrames(1, -1)\r\n"
                 " Print Marks()\r\n"
                 "End Sub\r\n");
    const Outcome o = runMacro("Deleting", macro);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "0 10 20 30 40 - \n"
        "outside -8\ntoomany -8\nnegative -8\nnone -8\n"
        "0 10 20 30 40 - \n"
        "delete 0\n"
        "0 30 40 - - - \n"
        "undo 0\n"
        "0 10 20 30 40 - \n"
        "again 0\n"
        "0 30 40 - - - \n"
        "tolast 0\n"
        "0 - - - - - \n")
        << o.err;
}

// VtWsSubSampleFrames opens a new window with every interval-th frame of
// the working range from its frame start on; a start outside the range or
// an interval below 2 is refused with -8.
TEST(MacroWorkspace, subSampleFramesMakesANewSequence)
{
    std::string macro = kFrameMarks;
    macro.append("Sub Sampling()\r\n"
                 " Dim doc As Long, id As Integer\r\n"
                 " Show \"noimage\", VtWsSubSampleFrames(0, 2)\r\n"
                 " Five\r\n"
                 " Show \"interval1\", VtWsSubSampleFrames(0, 1)\r\n"
                 " Show \"startout\", VtWsSubSampleFrames(5, 2)\r\n"
                 " Show \"all\", VtWsSubSampleFrames(0, 2)\r\n"
                 " Print Marks()\r\n"
                 " Show \"back\", VtAppSelectDoc(DOCSEL_PREVID) >= 0\r\n"
                 " Print Marks()\r\n"
                 " Show \"range\", VtWsSelectFrames(1, 4)\r\n"
                 " Show \"ranged\", VtWsSubSampleFrames(1, 2)\r\n"
                 " Print Marks()\r\n"
                 "End Sub\r\n");
    const Outcome o = runMacro("Sampling", macro);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "noimage -6\n"
        "interval1 -8\nstartout -8\n"
        "all 0\n"
        "0 20 40 - - - \n"
        "back -1\n"
        "0 10 20 30 40 - \n"
        "range 0\n"
        "ranged 0\n"
        "20 40 - - - - \n")
        << o.err;
}

// The ruler statements the view records replay: shown or hidden, units 0
// (cm), 1 (inch) or 2 (pixels); other units -7, no image -6.
TEST(MacroWorkspace, rulerStatementsReplay)
{
    const Outcome o = runMacro("Rulers",
        "Sub Rulers()\r\n"
        " Dim doc As Long\r\n"
        " Show \"noimage\", VtWsRulerShow(1)\r\n"
        " Show \"noimage-type\", VtWsRulerType(1)\r\n"
        " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"show\", VtWsRulerShow(1)\r\n"
        " Show \"pixels\", VtWsRulerType(2)\r\n"
        " Show \"three\", VtWsRulerType(3)\r\n"
        " Show \"negative\", VtWsRulerType(-1)\r\n"
        " Show \"hide\", VtWsRulerShow(0)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "noimage -6\nnoimage-type -6\nshow 0\npixels 0\nthree -7\nnegative -7\nhide 0\n") << o.err;
}

// Headless, nobody sees a refusal but in the result: each command the
// program refuses says why on the error output, once, with its name; one
// that succeeds says nothing, and a save that failed in the file library
// (which says why itself) is not said twice.
TEST(MacroWorkspace, aRefusedCommandSaysWhyOnceOnTheErrorOutput)
{
    const std::string locked
        = std::string(std::getenv("VT_TEST_ROOT") ? std::getenv("VT_TEST_ROOT") : "/tmp") + "/refused-locked.tif";
    std::ofstream(locked) << "old";
    chmod(locked.c_str(), 0444);
    const Outcome o = runMacro("Refused",
        "Sub Refused()\r\n"
        " Dim doc As Long\r\n"
        " Show \"zoom\", VtWsZoom(100)\r\n"
        " Show \"saveas\", VtWsSaveAs(\"/nonexistent/x.tif\", \"tif\")\r\n"
        " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n"
        " Show \"type\", VtWsRulerType(3)\r\n"
        " Show \"bilevel\", VtWsConvertToBilevel(0, 0, 0)\r\n"
        " Show \"shown\", VtWsRulerShow(1)\r\n"
        " Show \"convert\", VtWsConvertFile(\"a.tif\", \"b.bmp\", \"bmp\", \"\", 0, 0, 0, 0, 0)\r\n"
        " Show \"locked\", VtWsSaveAs(\""
            + locked
            + "\", \"tif\")\r\n"
              "End Sub\r\n");
    unlink(locked.c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "zoom -6\nsaveas -6\ntype -7\nbilevel -7\nshown 0\nconvert -7\nlocked -1000\n") << o.err;
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = o.err.find(text); at != std::string::npos; at = o.err.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("VtWsZoom: no image for it"), 1u) << o.err;
    EXPECT_EQ(count("VtWsSaveAs: no image for it"), 1u) << o.err;
    EXPECT_EQ(count("VtWsRulerType: an argument is out of range (-7)"), 1u) << o.err;
    EXPECT_EQ(count("VtWsConvertToBilevel: a conversion to a bilevel image is not offered"), 1u) << o.err;
    EXPECT_EQ(count("VtWsConvertToBilevel:"), 1u) << o.err;
    EXPECT_EQ(count("VtWsRulerShow"), 0u) << o.err;
    EXPECT_EQ(count("VtWsConvertFile:"), 1u) << o.err;
    EXPECT_EQ(count("the image class 0 cannot be a destination"), 1u) << o.err;
    EXPECT_EQ(count(locked), 1u) << o.err;
    EXPECT_EQ(count("VtWsSaveAs:"), 1u) << o.err;
}

} // namespace
