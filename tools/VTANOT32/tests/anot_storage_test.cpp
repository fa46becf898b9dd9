// Annotations kept with image files, from BASIC macros run headless: every
// kind saved in a TIFF and a workspace reopens with its kind, points,
// colours, font and text; tifffile finds the private tag 40101 in the TIFF;
// a tag or stream that is truncated, of another class or empty opens the
// image without annotations and says why (on the output window too); closing a window that is not the
// active one drops only its image's annotations.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace anottest {
namespace {

using batch_run::Outcome;
using batch_run::runMacro;

// The tests compare what BASIC macros print: Dump turns the active image's annotations into text,
// so a set can be compared before saving and after reopening, or counted after damaged data were
// loaded. It activates each object by its ID before reading its kind and attributes, and so leaves
// the last one active. The string buffers are filled with spaces first; Cut ends them at the first
// zero and drops trailing spaces. A line feed in a text prints as "|", which keeps one line to an
// object. A text prints only its first point, and p(31) has room for 32 points.
const char* kDump
    = "Function Cut(ByVal s As String) As String\r\n"
      " Dim at As Long\r\n"
      " at = InStr(s, Chr$(0))\r\n"
      " If at > 0 Then s = Left$(s, at - 1)\r\n"
      " Cut = RTrim$(s)\r\n"
      "End Function\r\n"
      // Every object of the active image, one line each.
      "Sub Dump()\r\n"
      " Dim count As Long, i As Long, n As Long, id As Long, k As Long, v As Long, r As Long\r\n"
      " Dim s As String, line As String\r\n"
      " Dim p(31) As VtPoint\r\n"
      " r = VtAnGet(100, count)\r\n"
      " Print \"objects \" & CStr(count)\r\n"
      " For i = 0 To count - 1\r\n"
      "  n = i\r\n"
      "  id = VtAnGet(101, n)\r\n"
      "  r = VtAnActivateObjID(id)\r\n"
      "  r = VtAnGet(104, k)\r\n"
      "  line = \"kind \" & CStr(k)\r\n"
      "  r = VtAnGet(GO_ATTR_PENCOLOR, v): line = line & \" pen \" & Hex$(v)\r\n"
      "  r = VtAnGet(GO_ATTR_BRUSHCOLOR, v): line = line & \" brush \" & Hex$(v)\r\n"
      "  r = VtAnGet(GO_ATTR_PENWIDTH, v): line = line & \" width \" & CStr(v)\r\n"
      "  r = VtAnGet(GO_ATTR_PENSTYLE, v): line = line & \" style \" & CStr(v)\r\n"
      "  r = VtAnGet(GO_ATTR_RECTSTYLE, v): line = line & \" fill \" & CStr(v)\r\n"
      "  r = VtAnGet(GO_ATTR_LINESTART, v): line = line & \" ends \" & CStr(v)\r\n"
      "  r = VtAnGet(GO_ATTR_LINEEND, v): line = line & \",\" & CStr(v)\r\n"
      "  r = VtAnGet(GO_ATTR_ZOOM, v): line = line & \" zoom \" & CStr(v)\r\n"
      "  r = VtAnGet(21, n)\r\n"
      "  r = VtAnGet(22, p(0))\r\n"
      "  line = line & \" points\"\r\n"
      "  If k = GO_OBJ_TEXT Then n = 1\r\n"
      "  For v = 0 To n - 1\r\n"
      "   line = line & \" \" & CStr(p(v).x) & \",\" & CStr(p(v).y)\r\n"
      "  Next v\r\n"
      "  If k = GO_OBJ_POLY Then r = VtAnGet(GO_ATTR_CONNECT, v): line = line & \" closed \" & CStr(v)\r\n"
      "  If k = GO_OBJ_TEXT Then\r\n"
      "   s = Space$(200): r = VtAnGet(20, s)\r\n"
      "   line = line & \" text [\" & Replace(Cut(s), Chr$(10), \"|\") & \"]\"\r\n"
      "   s = Space$(40): r = VtAnGetFontName(s): line = line & \" font \" & Cut(s)\r\n"
      "   r = VtAnGet(GO_ATTR_FONTSIZE, v): line = line & \" \" & CStr(v)\r\n"
      "   r = VtAnGet(GO_ATTR_FONTBOLD, v): line = line & \" \" & CStr(v)\r\n"
      "   r = VtAnGet(GO_ATTR_TEXTCOLOR, v): line = line & \" colour \" & Hex$(v)\r\n"
      "  End If\r\n"
      "  Print line\r\n"
      " Next i\r\n"
      "End Sub\r\n";

// One object of every kind with parameters of its own.
const char* kMake
    = " Dim doc As Long, id As Long, r As Long\r\n"
      " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
      " id = VtAnCreateObj(GO_OBJ_LINE)\r\n"
      " r = VtAnMove(1, 3, 4): r = VtAnMove(2, 50, 40)\r\n"
      " r = VtAnSet(GO_ATTR_PENCOLOR, &HFF): r = VtAnSet(GO_ATTR_PENWIDTH, 3)\r\n"
      " r = VtAnSet(GO_ATTR_LINESTART, GO_LINEEND_SMALLARROW)\r\n"
      " r = VtAnSet(GO_ATTR_LINEEND, GO_LINEEND_CIRCLE)\r\n"
      " id = VtAnCreateObj(GO_OBJ_RECT)\r\n"
      " r = VtAnMove(0, 10, 12): r = VtAnMove(5, 40, 30)\r\n"
      " r = VtAnSet(GO_ATTR_BRUSHCOLOR, &HFF00&): r = VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_BORDER_FILL)\r\n"
      " id = VtAnCreateObj(GO_OBJ_ROUNDRECT)\r\n"
      " r = VtAnMove(0, 5, 5): r = VtAnMove(5, 30, 20)\r\n"
      " r = VtAnSet(GO_ATTR_PENSTYLE, GO_PENSTYLE_DASH)\r\n"
      " id = VtAnCreateObj(GO_OBJ_ELLIPSE)\r\n"
      " r = VtAnMove(0, 20, 10): r = VtAnMove(5, 60, 40)\r\n"
      " r = VtAnSet(GO_ATTR_ZOOM, 0)\r\n"
      " id = VtAnCreateObj(GO_OBJ_TEXT)\r\n"
      " r = VtAnMove(0, 2, 30)\r\n"
      " r = VtAnText(\"two\"): r = VtAnAddText(Chr$(10) & \"rows 100% \" & Chr$(34) & \"é\" & Chr$(34))\r\n"
      " r = VtAnSetFontName(\"Courier New\"): r = VtAnSet(GO_ATTR_FONTSIZE, 14)\r\n"
      " r = VtAnSet(GO_ATTR_FONTBOLD, 700): r = VtAnSet(GO_ATTR_TEXTCOLOR, &HFF0000)\r\n"
      " id = VtAnCreateObj(GO_OBJ_POLY)\r\n"
      " r = VtAnPolyAddPtString(\"5 5 30 5 15 25\"): r = VtAnSet(GO_ATTR_CONNECT, 1)\r\n";

// The count and the first three objects of kMake; the other kinds are looked up one by one in the
// test. Values set on one object must not reach the next: the line has pen FF and width 3, the
// rectangle after it FFFF and 1. Handles 0 and 5 are opposite corners, so moves to 10,12 and 40,30
// give 10,12 40,12 40,30 10,30. The rounded rectangle has a fifth point, 18,13, at the middle of
// its box (17.5 and 12.5, rounded up).
const char* kExpectedDump
    = "objects 6\n"
      "kind 1 pen FF brush FF00 width 3 style 0 fill 0 ends 1,5 zoom 1 points 3,4 50,40\n"
      "kind 2 pen FFFF brush FF00 width 1 style 0 fill 1 ends 3,2 zoom 1 points 10,12 40,12 40,30 10,30\n"
      "kind 3 pen FFFF brush FF00 width 1 style 1 fill 0 ends 3,2 zoom 1 points 5,5 30,5 30,20 5,20 18,13\n";

// Gives each test an empty folder of its own. The path ends in a slash, so callers append a file
// name directly. The name goes into a shell command between single quotes and must not contain
// one.
std::string folderFor(const char* name)
{
    const std::string folder = batch_run::dataFolder() + name + "/";
    // Files of an earlier run are removed first; otherwise a save that wrote nothing could go
    // unnoticed, because the old file would still load.
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    return folder;
}

// The lines of `out` from "objects" on: the dump.
std::string dumpOf(const std::string& out)
{
    const size_t at = out.find("objects ");
    // Without a dump the result is empty, so the caller's comparison fails with a message; substr
    // would throw if it were given npos.
    return at == std::string::npos ? std::string() : out.substr(at);
}

// True only if both modules import, since the exit status of the interpreter is the whole answer;
// its messages are discarded.
bool tifffilePresent()
{
    return std::system("/usr/bin/python3 -c 'import tifffile, numpy' >/dev/null 2>&1") == 0;
}

// Runs a Python script with arguments; its standard output, or "<failed>".
std::string python(const std::string& folder, const std::string& script, const std::string& args)
{
    // Both files are overwritten by the next call with the same folder, so a result has to be read
    // before another script runs.
    const std::string path = folder + "oracle.py", out = folder + "oracle.out";
    batch_run::writeText(path, script);
    // The arguments reach the shell as they are, so callers quote their paths. Error output goes
    // into the same file as standard output: a failing script returns its traceback behind
    // "<failed>", and the assertion that compares the result shows it.
    if (std::system(("/usr/bin/python3 '" + path + "' " + args + " > '" + out + "' 2>&1").c_str()) != 0) {
        std::ifstream f(out);
        return "<failed> " + std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::ifstream f(out);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(AnotStorage, everyKindReopensEqualFromTiffAndWorkspace)
{
    const std::string folder = folderFor("every-kind");
    const std::string tif = folder + "kinds.tif", vtw = folder + "kinds.vtw";
    // kMake holds statements only and needs a Sub around it, while kDump holds whole procedures
    // and has to stand outside. Dump runs before the two saves, so it shows the objects as they
    // were made.
    const Outcome made = runMacro("Make",
        std::string(kDump) + "Sub Make()\r\n" + kMake + " Dump\r\n Show \"tif\", VtWsSaveAs(\"" + tif
            + "\", \"tif\")\r\n Show \"vtw\", VtWsSaveAs(\"" + vtw + "\", \"vtw\")\r\nEnd Sub\r\n");
    ASSERT_EQ(made.status, 0) << made.err;
    std::string before = dumpOf(made.out);
    // The results of the saves follow the dump in the same output. They are cut off here because
    // the reopening macro does not print them, and the comparison below is for equality.
    before = before.substr(0, before.find("tif "));
    EXPECT_EQ(before.compare(0, std::string(kExpectedDump).size(), kExpectedDump), 0) << before;
    // The line feed at the end of the expected text matters: it proves that the ellipse has four
    // points and no fifth one.
    EXPECT_NE(before.find(
                  "kind 4 pen FFFF brush FF00 width 1 style 0 fill 0 ends 3,2 zoom 0 points 20,10 60,10 60,40 20,40\n"),
        std::string::npos)
        << before;
    EXPECT_NE(before.find("kind 5 pen FFFF"), std::string::npos) << before;
    // Covers a line feed, a percent sign, double quotes and a letter outside ASCII in one text,
    // along with a font name that contains a space.
    EXPECT_NE(
        before.find("points 2,30 text [two|rows 100% \"é\"] font Courier New 14 700 colour FF0000"), std::string::npos)
        << before;
    // A polyline starts with ends 0,0, where the other kinds show 3,2 unless they were set.
    EXPECT_NE(before.find("kind 6 pen FFFF brush FF00 width 1 style 0 fill 0 ends 0,0 zoom 1 points 5,5 30,5 "
                          "15,25 closed 1"),
        std::string::npos)
        << before;
    EXPECT_NE(made.out.find("tif 0\nvtw 0\n"), std::string::npos) << made.out << made.err;

    for (const std::string& file : {tif, vtw}) {
        SCOPED_TRACE(file);
        const Outcome reopened = runMacro("Reopen",
            std::string(kDump) + "Sub Reopen()\r\n Dim doc As Long\r\n doc = VtWsLoad(\"" + file
                + "\", \"\")\r\n Show \"load\", doc >= 0\r\n Dump\r\nEnd Sub\r\n");
        ASSERT_EQ(reopened.status, 0) << reopened.err;
        // A true comparison is -1 in BASIC, so this line means that VtWsLoad returned a document
        // number of 0 or more.
        EXPECT_NE(reopened.out.find("load -1\n"), std::string::npos) << reopened.out;
        // Equality of the whole dump also checks the order of the objects and the values that were
        // not looked up above, such as those of the text's pen and brush.
        EXPECT_EQ(dumpOf(reopened.out), before) << reopened.err;
    }

    // The skip comes after the round trip, so that part is checked even where Python lacks the
    // modules.
    if (!tifffilePresent())
        GTEST_SKIP() << "tifffile is not installed";
    // Another reader finds the private tag: bytes, the archive of the
    // overlay class.
    const std::string tags = python(folder,
        "import sys, tifffile\n"
        "page = tifffile.TiffFile(sys.argv[1]).pages[0]\n"
        "tag = page.tags.get(40101)\n"
        "print('absent' if tag is None else '%d %d %d' % (tag.dtype, tag.count > 0, b'CkGraphOverlay' in "
        "bytes(tag.value)))\n",
        "'" + tif + "'");
    // The three numbers are the tag's type (1 is BYTE in TIFF), whether it has any data, and
    // whether the class name occurs in it.
    EXPECT_EQ(tags, "1 1 1\n");
}

// Damaged annotations of a TIFF or a workspace: the image opens without
// them and the program says why.
TEST(AnotStorage, damagedAnnotationsOpenTheImageWithoutThem)
{
    // Checked before anything is made: tifffile rewrites the tag and olefile the workspace stream,
    // and no damaged file can be prepared without them.
    if (!tifffilePresent() || std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tifffile or olefile is not installed";
    const std::string folder = folderFor("damaged");
    const std::string tif = folder + "good.tif", vtw = folder + "good.vtw";
    const Outcome made = runMacro("Make",
        "Sub Make()\r\n" + std::string(kMake) + " Show \"tif\", VtWsSaveAs(\"" + tif
            + "\", \"tif\")\r\n Show \"vtw\", VtWsSaveAs(\"" + vtw + "\", \"vtw\")\r\nEnd Sub\r\n");
    // The macro does not call Dump, so the results of the two saves are its entire output.
    ASSERT_EQ(made.out, "tif 0\nvtw 0\n") << made.err;
    // The tag rewritten truncated, of another class (a line's class name in
    // place of the overlay's) and empty; the workspace stream of another
    // class and with its second half zeroed.
    const std::string made2 = python(folder,
        "import sys, shutil, numpy, tifffile, olefile\n"
        "folder, tif, vtw = sys.argv[1:4]\n"
        "page = tifffile.TiffFile(tif).pages[0]\n"
        "pixels = page.asarray()\n"
        "data = bytes(page.tags[40101].value)\n"
        "def put(name, block):\n"
        "    extra = [(40101, 'B', len(block), block, False)] if block is not None else []\n"
        "    tifffile.imwrite(folder + name, pixels, extratags=extra)\n"
        "put('truncated.tif', data[:len(data) // 2])\n"
        "put('otherclass.tif', data.replace(b'CkGraphOverlay', b'CkGraphObjLine'))\n"
        "put('empty.tif', b'')\n"
        "for name, change in (('otherclass.vtw', lambda d: d.replace(b'CkGraphOverlay', b'CkGraphObjLine')),\n"
        "                     ('damaged.vtw', lambda d: d[:len(d) // 2] + bytes(len(d) - len(d) // 2))):\n"
        "    shutil.copy(vtw, folder + name)\n"
        "    ole = olefile.OleFileIO(folder + name, write_mode=True)\n"
        "    ole.write_stream('StorageID=40101', change(ole.openstream('StorageID=40101').read()))\n"
        "    ole.close()\n"
        "print('ok')\n",
        "'" + folder + "' '" + tif + "' '" + vtw + "'");
    // The script prints "ok" last, so every damaged file exists by now. Both class names have 14
    // letters, so the exchange moves no byte behind them and only the class is wrong. The
    // workspace changes must keep the stream's length, because olefile overwrites a stream in
    // place: of 101 bytes, 50 would stay and 51 become zero.
    ASSERT_EQ(made2, "ok\n");

    struct Damaged {
        const char* file;
        const char* said; // a part of the error output
        bool line;        // a line on the output window
    };
    // Only the truncated tag is held to a particular reason, that the data end early. The empty
    // tag is the one case that must put no line on the output window.
    const Damaged cases[] = {
        {"truncated.tif", "cannot be read (the stored data end early)", true},
        {"otherclass.tif", "cannot be read", true},
        {"empty.tif", "", false},
        {"otherclass.vtw", "cannot be read", true},
        {"damaged.vtw", "cannot be read", true},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = runMacro("OpenDamaged",
            std::string(kDump) + "Sub OpenDamaged()\r\n Dim doc As Long\r\n doc = VtWsLoad(\"" + folder + c.file
                + "\", \"\")\r\n Show \"load\", doc >= 0\r\n Dump\r\nEnd Sub\r\n");
        EXPECT_EQ(o.status, 0) << o.err;
        // The two lines must be adjacent: the image opened, and Dump then found no object at all,
        // not even those read before the damage.
        EXPECT_NE(o.out.find("load -1\nobjects 0\n"), std::string::npos) << o.out << o.err;
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        // Compared with the flag instead of merely searched for, so that a message where none
        // belongs fails as well as a missing one.
        EXPECT_EQ(o.out.find("The annotations stored with this image cannot be read; the image is opened without them.")
                != std::string::npos,
            c.line)
            << o.out;
    }
}

// Two images with annotations: closing the one that is not active leaves
// the active one's annotations.
TEST(AnotStorage, closingAWindowDropsOnlyItsAnnotations)
{
    // The second image is the active one, being created last. It gets two objects and the first
    // image one, so the count that is left tells whose annotations went.
    const Outcome o = runMacro("TwoImages",
        "Sub TwoImages()\r\n Dim a As Long, b As Long, id As Long, n As Long, r As Long\r\n"
        " a = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n id = VtAnCreateObj(GO_OBJ_RECT)\r\n"
        " b = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n id = VtAnCreateObj(GO_OBJ_LINE)\r\n id = "
        "VtAnCreateObj(GO_OBJ_TEXT)\r\n"
        " Show \"close\", VtDocCloseEx(a)\r\n r = VtAnGet(100, n)\r\n Show \"left\", n\r\n"
        " Show \"kind\", VtAnGet(104, n)\r\n Show \"n\", n\r\n Show \"last\", VtDocClose()\r\n"
        " Show \"none\", VtAnGet(100, n)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // After the first image is closed, 2 objects are left; 3 would mean that its rectangle was
    // still counted. Reading the kind succeeds (0) and gives 5, the text, so the active object
    // survived too. Once the last image is closed, the same count request returns -6.
    EXPECT_EQ(o.out, "close 0\nleft 2\nkind 0\nn 5\nlast 0\nnone -6\n") << o.err;
}

} // namespace
} // namespace anottest
