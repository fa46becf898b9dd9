// The annotation macro commands from BASIC macros run headless through the
// program: good, too-small and wrong arguments, with and without an image,
// what each answers, what it leaves behind and what it says.
#include "macro_cases.h"

namespace anottest {
namespace {

// BASIC source put in front of the macros here, with three helpers. Cut takes the text out of a
// Space$ buffer a command has filled: in an 8000-character s with the terminator at position 4096,
// InStr gives 4096 and Left$ keeps 4095. Without a terminator InStr gives 0 and just the RTrim$
// applies, so trailing spaces of the text itself are lost too. Image keeps doc to itself, so the
// calling macro's doc stays unset. Points reads the count (21) before the points (22) and ends
// early on an error code; p(31) holds 32 points, a limit for the objects it may be called on.
const char* kHead = "Function Cut(ByVal s As String) As String\r\n"
                    " Dim at As Long\r\n"
                    " at = InStr(s, Chr$(0))\r\n"
                    " If at > 0 Then s = Left$(s, at - 1)\r\n"
                    " Cut = RTrim$(s)\r\n"
                    "End Function\r\n"
                    "Sub Image()\r\n"
                    " Dim doc As Long\r\n"
                    " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
                    "End Sub\r\n"
                    // The points of the active object as "x,y x,y ...".
                    "Sub Points()\r\n"
                    " Dim n As Long, i As Long, r As Long, s As String\r\n"
                    " Dim p(31) As VtPoint\r\n"
                    " r = VtAnGet(21, n)\r\n"
                    " If r <> 0 Then Print \"points \" & CStr(r): Exit Sub\r\n"
                    " r = VtAnGet(22, p(0))\r\n"
                    " s = \"points \" & CStr(r) & \":\"\r\n"
                    " For i = 0 To n - 1\r\n"
                    "  s = s & \" \" & CStr(p(i).x) & \",\" & CStr(p(i).y)\r\n"
                    " Next i\r\n"
                    " Print s\r\n"
                    "End Sub\r\n";
// Locals placed at the top of a case's Sub, so that the case lines can use r, n, id, doc and s
// without a Dim; declaring one of these names again in a case would clash. The types matter,
// because VtAnGet writes through its second argument: n or id receives a number, s receives text
// and must first be widened with Space$. Image and Points declare variables of their own under the
// same names, so calling them in the middle of a case leaves these values as they were.
const char* kPrelude = " Dim r As Long, n As Long, id As Long, doc As Long, s As String\r\n";

// Every command, without an image: -6, said in words.
TEST(AnotMacro, everyCommandWithoutAnImageAnswersMinus6)
{
    // clang-format off
    const char* lines =
        " Show \"create\", VtAnCreateObj(GO_OBJ_LINE)\r\n"
        " Show \"show\", VtAnShow(1)\r\n"
        " Show \"showannot\", VtAnShowAnnot(1)\r\n"
        " Show \"delete\", VtAnDeleteObj()\r\n"
        " Show \"deleteall\", VtAnDeleteAll()\r\n"
        " Show \"move\", VtAnMove(0, 1, 2)\r\n"
        " Show \"set\", VtAnSet(GO_ATTR_PENWIDTH, 3)\r\n"
        " Show \"get\", VtAnGet(100, n)\r\n"
        " Show \"text\", VtAnText(\"a\")\r\n"
        " Show \"addtext\", VtAnAddText(\"a\")\r\n"
        " Show \"setfont\", VtAnSetFontName(\"Arial\")\r\n"
        " s = Space$(40)\r\n"
        " Show \"getfont\", VtAnGetFontName(s)\r\n"
        " Show \"ptstring\", VtAnPolyAddPtString(\"1 2\")\r\n"
        " Show \"burn\", VtAnBurn()\r\n"
        " Show \"byid\", VtAnActivateObjID(1)\r\n"
        " Show \"byxy\", VtAnActivateObjXY(1, 2)\r\n"
        " Show \"default\", VtAnActivateDefaultObj(GO_OBJ_RECT)\r\n"
        " Show \"all\", VtAnActivateAll()\r\n"
        " Show \"textshow\", VtTextShow(1)\r\n"
        " Show \"textattr\", VtTextSetAttr(1, 1)\r\n"
        " Show \"textfont\", VtTextFont(\"Arial\", 12)\r\n"
        " Show \"anotattr\", VtAnotAttr(2, 1)\r\n"
        " vtRect.left = 1: vtRect.top = 1: vtRect.right = 5: vtRect.bottom = 5\r\n"
        " Show \"box\", VtAnotBox(vtRect, 1)\r\n";
    // One macro holds all 23 calls, which works because a negative answer is an ordinary return
    // value: the macro carries on and ends with status 0. The lines never call Image, and that
    // alone produces the -6. The arguments are otherwise usable, so no other complaint can come
    // first; with an image but no active object VtAnSet would answer -5, and VtAnBurn -13.
    // VtAnDeleteObj answers -6 in both situations, so for that command the number does not tell
    // them apart. The expected output follows the order of the calls, and a new call needs its
    // line at the same place.
    const macro_cases::Case cases[] = {
        {"NoImage", lines, 0,
         "create -6\nshow -6\nshowannot -6\ndelete -6\ndeleteall -6\nmove -6\nset -6\nget -6\ntext -6\n"
         "addtext -6\nsetfont -6\ngetfont -6\nptstring -6\nburn -6\nbyid -6\nbyxy -6\ndefault -6\nall -6\n"
         "textshow -6\ntextattr -6\ntextfont -6\nanotattr -6\nbox -6\n",
         "no image is active"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// Each row is a macro body with its expected status, output and a piece of the message. Refusals
// are answers and leave the status at 0: -5 for a wrong value or kind of object, -6 for nothing to
// delete, -7 for an index out of range, -10 for a point without an object. A missing argument
// gives status 3. BASIC prints True as -1, hence "hit -1" for a comparison that holds. Handle 0
// moves the whole object and handle 5 the opposite corner: (10,12) and (40,30) give 10,12 40,12
// 40,30 10,30. VtAnDeleteObj removes one object even with three selected, so two are left.
TEST(AnotMacro, objectCommandsWithGoodTooSmallAndWrongArguments)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"KindZero", " Image\r\n Show \"r\", VtAnCreateObj(0)\r\n Show \"get\", VtAnGet(100, n)\r\n Show \"n\", n\r\n",
         0, "r -5\nget 0\nn 0\n", "kind 0"},
        {"KindSeven", " Image\r\n Show \"r\", VtAnCreateObj(7)\r\n", 0, "r -5\n", "kind 7"},
        {"CreateWithoutKind", " Image\r\n Show \"r\", VtAnCreateObj()\r\n", 3, "", "Argument not optional"},
        {"EveryKind",
         " Image\r\n For n = 1 To 6\r\n  id = VtAnCreateObj(n)\r\n  r = VtAnGet(104, id)\r\n  Print CStr(r) & \" \" & CStr(id)\r\n Next n\r\n",
         0, "0 1\n0 2\n0 3\n0 4\n0 5\n0 6\n", ""},
        // Text "a" and "b" added: "ab" in the default font.
        {"TextAndAddText",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n Show \"text\", VtAnText(\"a\")\r\n"
         " Show \"add\", VtAnAddText(\"b\")\r\n s = Space$(100)\r\n Show \"get\", VtAnGet(20, s)\r\n"
         " Print \"[\" & Cut(s) & \"]\"\r\n Show \"len\", VtAnGet(19, n)\r\n Show \"n\", n\r\n"
         " s = Space$(40)\r\n Show \"font\", VtAnGetFontName(s)\r\n Print Cut(s)\r\n"
         " Show \"height\", VtAnGet(GO_ATTR_FONTSIZE, n)\r\n Show \"n\", n\r\n"
         " Show \"weight\", VtAnGet(GO_ATTR_FONTBOLD, n)\r\n Show \"n\", n\r\n",
         0, "text 0\nadd 0\nget 0\n[ab]\nlen 0\nn 2\nfont 0\nArial\nheight 0\nn 20\nweight 0\nn 400\n", ""},
        {"TextOnALine",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n Show \"text\", VtAnText(\"a\")\r\n"
         " Show \"add\", VtAnAddText(\"b\")\r\n Show \"font\", VtAnSetFontName(\"Arial\")\r\n"
         " Show \"len\", VtAnGet(19, n)\r\n",
         0, "text -5\nadd -5\nfont -5\nlen -5\n", "no text box"},
        {"FontNameCutAt31",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n"
         " Show \"set\", VtAnSetFontName(String$(40, \"F\"))\r\n s = Space$(60)\r\n"
         " Show \"get\", VtAnGetFontName(s)\r\n Show \"len\", Len(Cut(s))\r\n",
         0, "set 0\nget 0\nlen 31\n", ""},
        // An id of no object: 0, the selection cleared, the next VtAnSet -5.
        {"ActivateNoObject",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n Show \"byid\", VtAnActivateObjID(id)\r\n"
         " Show \"sel\", VtAnGet(102, n)\r\n Show \"n\", n\r\n Show \"none\", VtAnActivateObjID(999)\r\n"
         " Show \"sel\", VtAnGet(102, n)\r\n Show \"n\", n\r\n Show \"set\", VtAnSet(GO_ATTR_PENWIDTH, 3)\r\n",
         0, "byid 0\nsel 0\nn 1\nnone 0\nsel 0\nn 0\nset -5\n", "no annotation object is active"},
        {"TriangleAndRoundRect",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n Show \"add\", VtAnPolyAddPtString(\"5 5 30 5 15 25\")\r\n"
         " Show \"close\", VtAnSet(GO_ATTR_CONNECT, 1)\r\n Show \"closed\", VtAnGet(GO_ATTR_CONNECT, n)\r\n"
         " Show \"n\", n\r\n Points\r\n"
         " id = VtAnCreateObj(GO_OBJ_ROUNDRECT)\r\n r = VtAnMove(0, 10, 12)\r\n r = VtAnMove(5, 40, 30)\r\n"
         " Show \"count\", VtAnGet(21, n)\r\n Show \"n\", n\r\n",
         0, "add 0\nclose 0\nclosed 0\nn 1\npoints 0: 5,5 30,5 15,25\ncount 0\nn 5\n", ""},
        {"RectangleCorners",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n Show \"move\", VtAnMove(0, 10, 12)\r\n"
         " Show \"corner\", VtAnMove(5, 40, 30)\r\n Points\r\n",
         0, "move 0\ncorner 0\npoints 0: 10,12 40,12 40,30 10,30\n", ""},
        {"LineEnds",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n r = VtAnMove(1, 3, 4)\r\n r = VtAnMove(2, 50, 40)\r\n"
         " Points\r\n Show \"kind\", VtAnGet(104, n)\r\n Show \"n\", n\r\n",
         0, "points 0: 3,4 50,40\nkind 0\nn 1\n", ""},
        {"ConnectOnARectangle",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n Show \"set\", VtAnSet(GO_ATTR_CONNECT, 1)\r\n"
         " Show \"get\", VtAnGet(GO_ATTR_CONNECT, n)\r\n",
         0, "set -5\nget -5\n", "needs a polyline"},
        // Widths the overlay refuses: -5, the width kept.
        // An empty polyline gives one point; a pen style outside 0-4 is
        // taken as solid and answers 0.
        {"EmptyPolylineAndOddPenStyle",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n Show \"count\", VtAnGet(21, n)\r\n Show \"n\", n\r\n"
         " r = VtAnSet(GO_ATTR_PENSTYLE, GO_PENSTYLE_DASH)\r\n Show \"style9\", VtAnSet(GO_ATTR_PENSTYLE, 9)\r\n"
         " r = VtAnGet(GO_ATTR_PENSTYLE, n)\r\n Show \"style\", n\r\n",
         0, "count 0\nn 1\nstyle9 0\nstyle 0\n", ""},
        {"PenWidths",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n Show \"w99\", VtAnSet(GO_ATTR_PENWIDTH, 99)\r\n"
         " Show \"w0\", VtAnSet(GO_ATTR_PENWIDTH, 0)\r\n Show \"w100\", VtAnSet(GO_ATTR_PENWIDTH, 100)\r\n"
         " Show \"get\", VtAnGet(GO_ATTR_PENWIDTH, n)\r\n Show \"n\", n\r\n",
         0, "w99 0\nw0 -5\nw100 -5\nget 0\nn 99\n", "refuses 0"},
        {"AttributesSetAndRead",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n"
         " r = VtAnSet(GO_ATTR_PENCOLOR, &H123456)\r\n r = VtAnGet(GO_ATTR_PENCOLOR, n)\r\n Show \"pen\", n\r\n"
         " r = VtAnSet(GO_ATTR_BRUSHCOLOR, &HABCDEF)\r\n r = VtAnGet(GO_ATTR_BRUSHCOLOR, n)\r\n Show \"brush\", n\r\n"
         " r = VtAnSet(GO_ATTR_PENSTYLE, GO_PENSTYLE_DOT)\r\n r = VtAnGet(GO_ATTR_PENSTYLE, n)\r\n Show \"style\", n\r\n"
         " r = VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_NOBORDER_FILL)\r\n r = VtAnGet(GO_ATTR_RECTSTYLE, n)\r\n"
         " Show \"rect\", n\r\n Show \"rect9\", VtAnSet(GO_ATTR_RECTSTYLE, 9)\r\n"
         " r = VtAnSet(GO_ATTR_LINESTART, GO_LINEEND_CIRCLE)\r\n r = VtAnGet(GO_ATTR_LINESTART, n)\r\n"
         " Show \"start\", n\r\n Show \"end8\", VtAnSet(GO_ATTR_LINEEND, 8)\r\n"
         " r = VtAnSet(GO_ATTR_ZOOM, 0)\r\n r = VtAnGet(GO_ATTR_ZOOM, n)\r\n Show \"zoom\", n\r\n"
         " Show \"attr0\", VtAnSet(0, 1)\r\n Show \"attr19\", VtAnSet(19, 1)\r\n"
         " Show \"get14\", VtAnGet(14, n)\r\n Show \"get99\", VtAnGet(99, n)\r\n"
         " Show \"textcolour\", VtAnSet(GO_ATTR_TEXTCOLOR, 5)\r\n",
         0,
         "pen 1193046\nbrush 11259375\nstyle 2\nrect 2\nrect9 -5\nstart 5\nend8 -5\nzoom 0\nattr0 -5\nattr19 -5\n"
         "get14 -5\nget99 -5\ntextcolour -5\n",
         "attribute 0"},
        {"TextAttributes",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n"
         " r = VtAnSet(GO_ATTR_TEXTCOLOR, 255)\r\n r = VtAnGet(GO_ATTR_TEXTCOLOR, n)\r\n Show \"colour\", n\r\n"
         " r = VtAnSet(GO_ATTR_TEXTCENTERED, 1)\r\n r = VtAnGet(GO_ATTR_TEXTCENTERED, n)\r\n Show \"centred\", n\r\n"
         " r = VtAnSet(GO_ATTR_FONTSIZE, 33)\r\n r = VtAnGet(GO_ATTR_FONTSIZE, n)\r\n Show \"size\", n\r\n"
         " r = VtAnSet(GO_ATTR_FONTBOLD, 700)\r\n r = VtAnGet(GO_ATTR_FONTBOLD, n)\r\n Show \"bold\", n\r\n"
         " r = VtAnSet(GO_ATTR_FONTITALIC, 1)\r\n r = VtAnGet(GO_ATTR_FONTITALIC, n)\r\n Show \"italic\", n\r\n"
         " r = VtAnSet(GO_ATTR_FONTUNDERLINE, 1)\r\n r = VtAnGet(GO_ATTR_FONTUNDERLINE, n)\r\n Show \"under\", n\r\n",
         0, "colour 255\ncentred 1\nsize 33\nbold 700\nitalic 1\nunder 1\n", ""},
        // An index equal to the count: -7, the variable unchanged.
        {"IndexOfObjects",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n"
         " n = 1\r\n Show \"second\", VtAnGet(101, n) = id\r\n Show \"n\", n\r\n"
         " n = 2\r\n Show \"past\", VtAnGet(101, n)\r\n Show \"n\", n\r\n"
         " n = -1\r\n Show \"minus\", VtAnGet(101, n)\r\n"
         " n = 0\r\n Show \"nosel\", VtAnGet(103, n)\r\n",
         0, "second -1\nn 1\npast -7\nn 2\nminus -7\nnosel -7\n", "no object with index 2"},
        {"ActivateAtAPoint",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n r = VtAnMove(0, 10, 10)\r\n r = VtAnMove(5, 40, 30)\r\n"
         " r = VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_BORDER_FILL)\r\n"
         " Show \"hit\", VtAnActivateObjXY(20, 20) = id\r\n Show \"sel\", VtAnGet(102, n)\r\n Show \"n\", n\r\n"
         " Show \"empty\", VtAnActivateObjXY(60, 45)\r\n Show \"sel\", VtAnGet(102, n)\r\n Show \"n\", n\r\n"
         " Show \"set\", VtAnSet(GO_ATTR_PENWIDTH, 2)\r\n",
         0, "hit -1\nsel 0\nn 1\nempty -10\nsel 0\nn 0\nset -5\n", "no annotation object lies at (60, 45)"},
        {"ActivateAllAndDelete",
         " Image\r\n Show \"allnone\", VtAnActivateAll()\r\n Show \"delnone\", VtAnDeleteAll()\r\n"
         " Show \"delone\", VtAnDeleteObj()\r\n"
         " id = VtAnCreateObj(GO_OBJ_LINE)\r\n id = VtAnCreateObj(GO_OBJ_ELLIPSE)\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n"
         " Show \"all\", VtAnActivateAll()\r\n r = VtAnGet(102, n)\r\n Show \"sel\", n\r\n"
         " Show \"del\", VtAnDeleteObj()\r\n r = VtAnGet(100, n)\r\n Show \"left\", n\r\n"
         " Show \"again\", VtAnDeleteObj()\r\n Show \"delall\", VtAnDeleteAll()\r\n r = VtAnGet(100, n)\r\n"
         " Show \"left\", n\r\n",
         0, "allnone -5\ndelnone -6\ndelone -6\nall 0\nsel 3\ndel 0\nleft 2\nagain -6\ndelall 0\nleft 0\n",
         "no annotation objects"},
        // A default object made active: its parameters go to later objects.
        {"DefaultObject",
         " Image\r\n Show \"kind9\", VtAnActivateDefaultObj(9)\r\n"
         " Show \"default\", VtAnActivateDefaultObj(GO_OBJ_ELLIPSE) > 0\r\n"
         " Show \"set\", VtAnSet(GO_ATTR_PENWIDTH, 7)\r\n"
         " id = VtAnCreateObj(GO_OBJ_ELLIPSE)\r\n r = VtAnGet(GO_ATTR_PENWIDTH, n)\r\n Show \"width\", n\r\n"
         " r = VtAnGet(100, n)\r\n Show \"objects\", n\r\n",
         0, "kind9 -5\ndefault -1\nset 0\nwidth 7\nobjects 1\n", "kind 9"},
        {"MoveRefused",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n Show \"handle9\", VtAnMove(9, 5, 5)\r\n", 0,
         "handle9 -5\n", "refuses the move of handle 9"},
        {"MoveTooFew", " Image\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n Show \"r\", VtAnMove(0, 5)\r\n", 3, "",
         "Argument not optional"},
        {"GetWithoutVariable", " Image\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n Show \"r\", VtAnGet(100)\r\n", 3, "",
         "Argument not optional"},
        {"ShowAnnotations",
         " Image\r\n Show \"off\", VtAnShowAnnot(0)\r\n Show \"on\", VtAnShowAnnot(1)\r\n"
         " Show \"show\", VtAnShow(1)\r\n Show \"hide\", VtAnShow(0)\r\n",
         0, "off 0\non 0\nshow 0\nhide 0\n", ""},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// Each command given one argument fewer than it takes: the macro stops
// with the missing argument named, and nothing reaches the tool.
TEST(AnotMacro, tooFewArgumentsStopTheMacro)
{
    // One row of the table below: a call that lacks an argument and the parameter the message has
    // to name. All three texts are pasted into generated BASIC source or into the expected message
    // as they stand, without quoting or escaping, so a row has to hold text that is valid in that
    // place.
    struct Short {
        // Appended to "Short" to form both the name given to runMacro and the name of the Sub in
        // the source, which therefore stay equal. It may hold just characters allowed in a BASIC
        // name, and it should differ from row to row so that a failure points to one call. With
        // the prefix, "Set" becomes ShortSet, an ordinary name, where Set alone is a keyword of
        // the language.
        const char* name;
        // A complete BASIC expression, because it is placed inside CStr( ) in a Print line:
        // "VtAnShow()" becomes CStr(VtAnShow()). The parentheses are needed even when no argument
        // is left between them. The arguments that are given have to be valid, so that the absent
        // one is the only reason for the macro to stop.
        const char* call;
        // The first parameter left without an argument, spelled as the message spells it. For
        // VtAnotLine(Pts(0), 2, 1) three arguments are present and the fourth, b, is absent; for
        // VtAnotBox(vtRect) it is the second, a. Renaming such a parameter in the command's BASIC
        // declaration changes the message, and the row has to follow.
        const char* missing;
    };
    // Rows leave out the last argument and keep those before it, so a command with two parameters
    // such as VtAnSet still gets its first. VtAnBurn, VtAnDeleteObj, VtAnDeleteAll and
    // VtAnActivateAll take no arguments and cannot be called with too few, so they have no row.
    // VtAnCreateObj, VtAnMove and VtAnGet are tried in the same way by CreateWithoutKind,
    // MoveTooFew and GetWithoutVariable in the table of the object commands.
    const Short shorts[] = {
        {"Show", "VtAnShow()", "show"},
        {"ShowAnnot", "VtAnShowAnnot()", "show"},
        {"Set", "VtAnSet(GO_ATTR_PENWIDTH)", "value"},
        {"Text", "VtAnText()", "text"},
        {"AddText", "VtAnAddText()", "text"},
        {"SetFont", "VtAnSetFontName()", "itemName"},
        {"PtArray", "VtAnPolyAddPtArray(Pts(0))", "count"},
        {"PtString", "VtAnPolyAddPtString()", "points"},
        {"ById", "VtAnActivateObjID()", "id"},
        {"ByXY", "VtAnActivateObjXY(1)", "y"},
        {"Default", "VtAnActivateDefaultObj()", "kind"},
        {"TextShow", "VtTextShow()", "show"},
        {"TextBurn", "VtTextBurn(\"a\")", "point"},
        {"TextAttr", "VtTextSetAttr(1)", "value"},
        {"TextFont", "VtTextFont(\"Arial\")", "size"},
        {"AnotAttr", "VtAnotAttr(2)", "value"},
        {"AnotLine", "VtAnotLine(Pts(0), 2, 1)", "b"},
        {"AnotBox", "VtAnotBox(vtRect)", "a"},
        {"AnotEllipse", "VtAnotEllipse(Pts(0), 3, 4)", "c"},
    };
    // Every row runs as a macro of its own, since a missing argument ends the macro at that call:
    // with two such calls in one macro the second would never be reached. The checks in the body
    // are EXPECT and not ASSERT, so one row that fails does not keep the rows after it from
    // running.
    for (const Short& c : shorts) {
        // The checks below stand on the same source lines for all rows, so a failure alone would
        // not tell which call it belongs to. The trace adds the row's name to each failure
        // reported until the end of this pass through the loop, and is then withdrawn before the
        // next row sets its own.
        SCOPED_TRACE(c.name);
        // Builds the whole source: the helpers, then for the first row "Sub ShortShow()", the
        // locals, a call of Image, the line Print "r " & CStr(VtAnShow()) and End Sub. Image comes
        // before the call so that a command that did run would find an image and not answer -6 for
        // want of one. The std::string around kHead, and the one around "Short", are required: two
        // plain character pointers cannot be joined with +, and the additions run from left to
        // right.
        const batch_run::Outcome o = batch_run::runMacro(std::string("Short") + c.name,
            std::string(kHead) + "Sub Short" + c.name + "()\r\n" + kPrelude + " Image\r\n Print \"r \" & CStr(" + c.call
                + ")\r\nEnd Sub\r\n");
        // Status 3 is a macro stopped by an error, the same value the rows for missing arguments
        // in the object table expect. A command that was called and refused its work would end
        // with 0, as the cases answering -5 or -6 do, so this check separates a stop from a
        // refusal. The macro's error text is added to the failure, since it tells why the status
        // differs.
        EXPECT_EQ(o.status, 3) << o.err;
        // Print works out its whole expression before it writes, so a stop inside the call leaves
        // not even the leading "r ". Had the command been reached, its answer would stand here,
        // for example "r 0" or "r -5". Image prints nothing, so the output has to be completely
        // empty.
        EXPECT_EQ(o.out, "") << o.err;
        // Looks for the message inside the error text instead of comparing the whole, so other
        // words around it, such as the place of the error, do no harm. For the first row the piece
        // searched for is Argument not optional: 'show'. The closing quote belongs to it: without
        // it the one-letter names would also match any longer parameter name that starts with the
        // same letter, and 'a would be found in 'angle'.
        EXPECT_NE(o.err.find(std::string("Argument not optional: '") + c.missing + "'"), std::string::npos) << o.err;
    }
}

// A text's copy ends inside the 4096 bytes the stub gives: the longest
// text is cut to 4095 characters and its terminator, also for 100,000
// characters; texts of other scripts come back byte for byte.
TEST(AnotMacro, longAndNonAsciiTextsComeBackWithinTheBuffer)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"HundredThousand",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n Show \"text\", VtAnText(String$(100000, \"x\"))\r\n"
         " Show \"len\", VtAnGet(19, n)\r\n Show \"n\", n\r\n s = Space$(8000)\r\n"
         " Show \"get\", VtAnGet(20, s)\r\n Show \"got\", Len(Cut(s))\r\n",
         0, "text 0\nlen 0\nn 100000\nget 0\ngot 4095\n", ""},
        {"ExactlyFull",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n r = VtAnText(String$(4096, \"y\"))\r\n"
         " s = Space$(8000)\r\n Show \"get\", VtAnGet(20, s)\r\n Show \"got\", Len(Cut(s))\r\n",
         0, "get 0\ngot 4095\n", ""},
        // A text longer than the buffer ends on a whole character: "Ä" is
        // two bytes in UTF-8, so 2047 of them (4094 bytes) fill the 4095
        // bytes before the terminator.
        {"CutOnAWholeCharacter",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n For n = 1 To 3000: s = s & \"Ä\": Next n\r\n"
         " r = VtAnText(s)\r\n s = Space$(8000)\r\n Show \"get\", VtAnGet(20, s)\r\n s = Cut(s)\r\n"
         " Show \"got\", Len(s)\r\n Show \"whole\", Replace(s, \"Ä\", \"\") = \"\"\r\n",
         0, "get 0\ngot 4094\nwhole -1\n", ""},
        // A face name of more than 31 bytes is cut before the character
        // that would not fit: ten three-byte characters (30 bytes).
        {"FontNameCutOnAWholeCharacter",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n"
         " r = VtAnSetFontName(\"ああああああああああああ\")\r\n s = Space$(60)\r\n"
         " Show \"get\", VtAnGetFontName(s)\r\n Print Cut(s)\r\n"
         " r = VtTextFont(\"いいいいいいいいいいいい\", 12)\r\n r = VtAnActivateDefaultObj(GO_OBJ_TEXT)\r\n"
         " s = Space$(60)\r\n r = VtAnGetFontName(s)\r\n Print Cut(s)\r\n",
         0, "get 0\nああああああああああ\nいいいいいいいいいい\n", ""},
        {"NonAscii",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n r = VtAnText(\"注釈 Ähre\")\r\n"
         " r = VtAnAddText(\" µm\")\r\n s = Space$(100)\r\n r = VtAnGet(20, s)\r\n Print Cut(s)\r\n",
         0, "注釈 Ähre µm\n", ""},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// Point strings: pairs of whole numbers; the first text that is no number,
// a number beyond 32 bits or an odd count append nothing and answer -7.
TEST(AnotMacro, pointStringsAppendWholePairsOrNothing)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"FourNumbers",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n Show \"r\", VtAnPolyAddPtString(\"10 20 30 40\")\r\n Points\r\n",
         0, "r 0\npoints 0: 10,20 30,40\n", ""},
        {"OddCount",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n Show \"r\", VtAnPolyAddPtString(\"10 20 30\")\r\n"
         " Show \"count\", VtAnGet(21, n)\r\n Show \"n\", n\r\n",
         0, "r -7\ncount 0\nn 1\n", "do not come in x, y pairs"},
        {"Letters",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n r = VtAnPolyAddPtString(\"1 2\")\r\n"
         " Show \"r\", VtAnPolyAddPtString(\"a b\")\r\n Points\r\n",
         0, "r -7\npoints 0: 1,2\n", "\"a b\" is no whole number"},
        {"NumberThenLetters",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n r = VtAnPolyAddPtString(\"1 2\")\r\n"
         " Show \"r\", VtAnPolyAddPtString(\"3 4 5x 6\")\r\n Points\r\n",
         0, "r -7\npoints 0: 1,2\n", "\"5x 6\" is no whole number"},
        {"Beyond32Bits",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n r = VtAnPolyAddPtString(\"1 2\")\r\n"
         " Show \"r\", VtAnPolyAddPtString(\"3 4 2147483648 6\")\r\n"
         " Show \"huge\", VtAnPolyAddPtString(\"99999999999999999999999 1\")\r\n Points\r\n",
         0, "r -7\nhuge -7\npoints 0: 1,2\n", "2147483648 lies outside the 32-bit range"},
        {"Negative",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n Show \"r\", VtAnPolyAddPtString(\" -3\" & Chr$(9) & \"+4\" & Chr$(13) & Chr$(10) & \"-16777216 7 \")\r\n"
         " Points\r\n",
         0, "r 0\npoints 0: -3,4 -16777216,7\n", ""},
        {"BeyondAnImage",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n r = VtAnPolyAddPtString(\"1 2\")\r\n"
         " Show \"r\", VtAnPolyAddPtString(\"3 4 -2147483648 7\")\r\n"
         " r = VtListPts(Pts(0), \"5 6 16777217 8\")\r\n Show \"array\", VtAnPolyAddPtArray(Pts(0), 2)\r\n"
         " Show \"line\", VtAnotLine(Pts(0), 2, 0, 0)\r\n Points\r\n",
         0, "r -7\narray -7\nline -5\npoints 0: 1,2\n", "beyond the coordinates of an image"},
        {"Empty",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n Show \"r\", VtAnPolyAddPtString(\"\")\r\n", 0, "r 0\n", ""},
        {"NotAPolyline",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n Show \"r\", VtAnPolyAddPtString(\"1 2\")\r\n", 0, "r -5\n",
         "no polyline"},
        {"TenThousandPairs",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n s = \"\"\r\n"
         " For n = 1 To 10000\r\n  s = s & CStr(n) & \" \" & CStr(n Mod 7) & \" \"\r\n Next n\r\n"
         " Show \"r\", VtAnPolyAddPtString(s)\r\n Show \"count\", VtAnGet(21, n)\r\n Show \"n\", n\r\n",
         0, "r 0\ncount 0\nn 10000\n", ""},
        {"PointArray",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n r = VtListPts(Pts(0), \"4 5 4 5 9 9 20 3\")\r\n"
         " Show \"r\", VtAnPolyAddPtArray(Pts(0), 4)\r\n Points\r\n"
         " id = VtAnCreateObj(GO_OBJ_LINE)\r\n Show \"line\", VtAnPolyAddPtArray(Pts(0), 4)\r\n",
         0, "r 0\npoints 0: 4,5 9,9 20,3\nline -5\n", "no polyline"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// A burn that did nothing answers a code of its own: -13 nothing to burn
// (no objects, or only the default objects); a macro's burn takes the Yes the recording implies and burns.
TEST(AnotMacro, aBurnThatDidNothingAnswersItsOwnCode)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"NothingToBurn", " Image\r\n Show \"r\", VtAnBurn()\r\n", 0, "r -13\n", "no annotation objects to burn"},
        {"OnlyDefaults",
         " Image\r\n r = VtAnActivateDefaultObj(GO_OBJ_RECT)\r\n r = VtAnSet(GO_ATTR_PENWIDTH, 4)\r\n"
         " Show \"r\", VtAnBurn()\r\n",
         0, "r -13\n", "no annotation objects to burn"},
        {"BurnsHeadless",
         " Image\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n r = VtAnMove(0, 5, 5)\r\n r = VtAnMove(5, 20, 20)\r\n"
         " Show \"r\", VtAnBurn()\r\n r = VtAnGet(100, n)\r\n Show \"left\", n\r\n Show \"again\", VtAnBurn()\r\n",
         0, "r 0\nleft 0\nagain -13\n", ""},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

// The older commands: defaults changed, shapes drawn into the pixels.
TEST(AnotMacro, olderCommandsChangeDefaultsAndDraw)
{
    // clang-format off
    const macro_cases::Case cases[] = {
        {"WideLines",
         " Image\r\n Show \"wide\", VtAnotAttr(2, 1)\r\n"
         " For n = GO_OBJ_RECT To GO_OBJ_POLY Step 2\r\n  id = VtAnCreateObj(n)\r\n  r = VtAnGet(GO_ATTR_PENWIDTH, id)\r\n  Show \"width\", id\r\n Next n\r\n"
         " Show \"thin\", VtAnotAttr(2, 0)\r\n id = VtAnCreateObj(GO_OBJ_POLY)\r\n r = VtAnGet(GO_ATTR_PENWIDTH, n)\r\n"
         " Show \"width\", n\r\n Show \"two\", VtAnotAttr(2, 2)\r\n Show \"attr3\", VtAnotAttr(3, 0)\r\n",
         0, "wide 0\nwidth 5\nwidth 5\nwidth 5\nthin 0\nwidth 1\ntwo -5\nattr3 -5\n", "not 2"},
        {"Colours",
         " Image\r\n Show \"fill\", VtAnotAttr(0, 255)\r\n Show \"line\", VtAnotAttr(1, 65280)\r\n"
         " id = VtAnCreateObj(GO_OBJ_TEXT)\r\n r = VtAnGet(GO_ATTR_TEXTCOLOR, n)\r\n Show \"text\", n\r\n"
         " r = VtAnGet(GO_ATTR_BRUSHCOLOR, n)\r\n Show \"textfill\", n\r\n"
         " id = VtAnCreateObj(GO_OBJ_RECT)\r\n r = VtAnGet(GO_ATTR_PENCOLOR, n)\r\n Show \"pen\", n\r\n",
         0, "fill 0\nline 0\ntext 65280\ntextfill 255\npen 65280\n", ""},
        {"TextDefaults",
         " Image\r\n Show \"bold\", VtTextSetAttr(1, 1)\r\n Show \"italic\", VtTextSetAttr(3, 1)\r\n"
         " Show \"back\", VtTextSetAttr(6, 1)\r\n Show \"attr4\", VtTextSetAttr(4, 1)\r\n"
         " Show \"font\", VtTextFont(\"Courier New\", 31)\r\n id = VtAnCreateObj(GO_OBJ_TEXT)\r\n"
         " r = VtAnGet(GO_ATTR_FONTBOLD, n)\r\n Show \"weight\", n\r\n r = VtAnGet(GO_ATTR_FONTITALIC, n)\r\n"
         " Show \"italic\", n\r\n r = VtAnGet(GO_ATTR_RECTSTYLE, n)\r\n Show \"rect\", n\r\n"
         " r = VtAnGet(GO_ATTR_FONTSIZE, n)\r\n Show \"size\", n\r\n s = Space$(40)\r\n r = VtAnGetFontName(s)\r\n"
         " Print Cut(s)\r\n",
         0, "bold 0\nitalic 0\nback 0\nattr4 -5\nfont 0\nweight 700\nitalic 1\nrect 2\nsize 31\nCourier New\n",
         "attribute 4"},
        // Drawn straight into the pixels: no annotation object stays.
        {"DrawnIntoThePixels",
         " Image\r\n r = VtListPts(Pts(0), \"2 2 30 2 30 20\")\r\n Show \"line\", VtAnotLine(Pts(0), 3, 1, 0)\r\n"
         " vtRect.left = 5: vtRect.top = 5: vtRect.right = 20: vtRect.bottom = 15\r\n"
         " Show \"box\", VtAnotBox(vtRect, 1)\r\n"
         " Pts(0).x = 30: Pts(0).y = 30\r\n Show \"ellipse\", VtAnotEllipse(Pts(0), 8, 5, 0)\r\n"
         " Show \"text\", VtTextBurn(\"A\", Pts(0))\r\n Show \"show\", VtTextShow(1)\r\n"
         " r = VtAnGet(100, n)\r\n Show \"objects\", n\r\n",
         0, "line 0\nbox 0\nellipse 0\ntext 0\nshow 0\nobjects 0\n", ""},
        {"Ending11",
         " Image\r\n r = VtListPts(Pts(0), \"2 2 30 2\")\r\n Show \"r\", VtAnotLine(Pts(0), 2, 11, 0)\r\n"
         " Show \"minus\", VtAnotLine(Pts(0), 2, -1, 0)\r\n",
         0, "r -5\nminus -5\n", "not 11"},
        {"LineWithoutPoints",
         " Image\r\n Show \"r\", VtAnotLine(Pts(0), 0, 1, 0)\r\n", 0, "r -5\n", "does not hold 0 points"},
    };
    // clang-format on
    macro_cases::expectCases(cases, kHead, kPrelude);
}

} // namespace
} // namespace anottest
