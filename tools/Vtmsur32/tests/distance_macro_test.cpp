// The VtDist commands from BASIC macros run headless through the program:
// every command with good, too-small and wrong arguments, without an
// image, with an image, and with the line tool armed on it (the answer,
// the values read back and the words on the error output).
#include "batch_run.h"
#include "macro_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace distancemacro {
namespace {

// Variables the macro bodies share. s needs nine elements, 0 to 8, because VtDistGetSng(21, 9,
// s(0)) fills nine values from s(0) on, the last being the number of distances.
const std::string kPrelude = " Dim r As Long, v As Long, doc As Long, t As String\r\n"
                             " Dim s(0 To 8) As Single\r\n";

// Each Show gives a label and a command's answer, and the expected text lists them in the same
// order, so a command added to a body needs its line at the same place there. v is set to -1
// before a value is read back: \"n 0\" then proves that the command wrote the 0, while an
// untouched variable would show -1.
TEST(DistanceMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    // Without an image the settings can still be read and changed, while commands on distances
    // answer -10 and wrong codes or values -7. The refused line end 8 is followed by an accepted
    // 3, and only the 3 is read back. In the second case an image alone still gives -10; once the
    // tool is armed, distance 0 gives -7 because the list is empty, whereas tagging or deleting
    // all of nothing succeeds with 0. Statistics with room for nine values succeed with a count of
    // 0, and with room for none they give -7.
    const macro_cases::Case cases[] = {
        {"NoImage",
            " Show \"show1\", VtDistShow(1)\r\n"
            " Show \"show0\", VtDistShow(0)\r\n"
            " Show \"toolnone\", VtDistTool(-1)\r\n"
            " Show \"tool5\", VtDistTool(5)\r\n"
            " v = -1: Show \"count\", VtDistGetLong(0, 0, v): Show \"n\", v\r\n"
            " v = -1: Show \"ends\", VtDistGetLong(2, 0, v): Show \"e\", v\r\n"
            " Show \"getwidth\", VtDistGetLong(8, 0, v)\r\n"
            " Show \"get99\", VtDistGetLong(99, 0, v)\r\n"
            " Show \"setwidth7\", VtDistSetLong(8, 7)\r\n"
            " Show \"setwidth8\", VtDistSetLong(8, 8)\r\n"
            " Show \"setwidth99\", VtDistSetLong(8, 99)\r\n"
            " Show \"setwidth100\", VtDistSetLong(8, 100)\r\n"
            " Show \"setends8\", VtDistSetLong(2, 8)\r\n"
            " Show \"setends3\", VtDistSetLong(2, 3)\r\n"
            " v = -1: r = VtDistGetLong(2, 0, v): Show \"e\", v\r\n"
            " Show \"setcolor\", VtDistSetLong(DIST_COLOR, 255)\r\n"
            " v = -1: r = VtDistGetLong(1, 0, v): Show \"c\", v\r\n"
            " Show \"setname\", VtDistSetLong(3, 0)\r\n"
            " v = -1: r = VtDistGetLong(3, 0, v): Show \"nm\", v\r\n"
            " Show \"set99\", VtDistSetLong(99, 1)\r\n"
            " Show \"tag\", VtDistTag(0, 1)\r\n"
            " Show \"delete\", VtDistDelete(-1)\r\n"
            " Show \"sng\", VtDistGetSng(20, 0, s(0))\r\n"
            " t = Space$(64): Show \"face\", VtDistGetStr(10, 0, t): Print Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
            " Show \"setface\", VtDistSetStr(10, 0, \"Arial\")\r\n"
            " t = Space$(64): r = VtDistGetStr(10, 0, t): Print Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
            " Show \"getstr12\", VtDistGetStr(12, 0, t)\r\n"
            " Show \"name\", VtDistGetStr(11, 0, t)\r\n"
            " Show \"setname\", VtDistSetStr(11, 0, \"x\")\r\n"
            " Show \"setstr12\", VtDistSetStr(12, 0, \"x\")\r\n",
            0,
            "show1 0\nshow0 0\ntoolnone 0\ntool5 -7\ncount 0\nn 0\nends 0\ne 6\ngetwidth -7\nget99 -7\n"
            "setwidth7 0\nsetwidth8 0\nsetwidth99 0\nsetwidth100 -7\nsetends8 -7\nsetends3 0\ne 3\nsetcolor 0\nc "
            "255\nsetname 0\nnm 0\n"
            "set99 -7\ntag -10\ndelete -10\nsng -10\nface 0\nSystem\nsetface 0\nArial\ngetstr12 -7\nname -10\n"
            "setname -10\nsetstr12 -7\n",
            "the tool 5 is none of -1, 26 and 100"},
        // The line tool armed on an image makes its distances: none yet.
        {"ArmedOnImage",
            " doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n"
            " Show \"tagbefore\", VtDistTag(0, 1)\r\n"
            " Show \"tool\", VtDistTool(MEAS_DIST)\r\n"
            " v = -1: r = VtDistGetLong(0, 0, v): Show \"n\", v\r\n"
            " Show \"tag\", VtDistTag(0, 1)\r\n"
            " Show \"tagall\", VtDistTag(-1, 1)\r\n"
            " Show \"delete0\", VtDistDelete(0)\r\n"
            " Show \"deletetag\", VtDistDelete(MEAS_TAG)\r\n"
            " Show \"deleteall\", VtDistDelete(MEAS_ALL)\r\n"
            " Show \"sng20\", VtDistGetSng(20, 0, s(0))\r\n"
            " Show \"sng21\", VtDistGetSng(21, 9, s(0)): Show \"count\", CLng(s(8))\r\n"
            " Show \"sng21none\", VtDistGetSng(21, 0, s(0))\r\n"
            " Show \"sng99\", VtDistGetSng(99, 0, s(0))\r\n"
            " Show \"name\", VtDistGetStr(11, 0, t)\r\n"
            " Show \"select\", VtDistTool(MEAS_SELECT)\r\n"
            " Show \"none\", VtDistTool(MEAS_NONE)\r\n",
            0,
            "tagbefore -10\ntool 0\nn 0\ntag -7\ntagall 0\ndelete0 -7\ndeletetag 0\ndeleteall 0\nsng20 -7\n"
            "sng21 0\ncount 0\nsng21none -7\nsng99 -1000\nname -7\nselect 0\nnone 0\n",
            "there is no distance 0"},
    };
    // Every case is passed the same prelude, so a body uses r, v, doc, t and s without declaring
    // them. The bodies are independent: settings changed in one, such as the face or the line
    // ends, should not be counted on in the next.
    for (const macro_cases::Case& c : cases)
        macro_cases::expectCase(c, "", kPrelude);
}

} // namespace

} // namespace distancemacro
