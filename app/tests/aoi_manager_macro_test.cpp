// The AOI manager from BASIC macros run headless: VtAoiManager,
// VtAoiChangeName and VtAoiGet 201/202 with good, too-small and wrong
// arguments; AOI list files written and read back (every type word, long
// entries wrapped), one hand-written list that pins the text form, and a
// table of damaged lists.
#include "batch_run.h"
#include "file_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A data and a settings folder of their own, so that the list a run saves
// at its end is not the list the next run starts with.
std::string aoiMgrFolder(const std::string& name)
{
    std::string folder = batch_run::dataFolder() + name;
    mkdir(folder.c_str(), 0700);
    for (const char* sub : {"/config", "/data"})
        mkdir((folder + sub).c_str(), 0700);
    unlink((folder + "/config/VistrelPrime/vtaoi.ini").c_str());
    return folder;
}

// Runs Sub Main of the body (with Show and Name helpers) in the folder.
batch_run::Outcome aoiMgrRun(const std::string& folder, const std::string& body, int boundMs = 60000)
{
    const std::string script = folder + "/aoi.vtm";
    batch_run::writeText(script,
        "Sub Show(ByVal label As String, ByVal v As Long)\r\n"
        " Print label & \" \" & CStr(v)\r\n"
        "End Sub\r\n"
        "Function Clean(ByVal s As String) As String\r\n"
        " Dim i As Integer\r\n"
        " i = InStr(s, Chr$(0))\r\n"
        " If i > 0 Then s = Left$(s, i - 1)\r\n"
        " Clean = RTrim$(s)\r\n"
        "End Function\r\n"
        "Sub Main()\r\n"
        " Dim doc As Long, n As Long, s As String, r(0 To 3) As Long, b(0 To 3) As Long, k As Integer\r\n"
            + body + "End Sub\r\n");
    batch_run::Outcome o;
    batch_run::Process p("VTWIN32", {"--headless", "-S", script, "-M", "Main"},
        {"XDG_DATA_HOME=" + folder + "/data", "XDG_CONFIG_HOME=" + folder + "/config"});
    o.status = p.wait(boundMs);
    o.out = p.output();
    return o;
}

// The lines of the output that start with a label of Show or Print.
std::string aoiMgrShown(const std::string& out)
{
    std::string shown;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        if (line.rfind("QStandardPaths", 0) != 0 && line.rfind("VTAOI32:", 0) != 0
            && line.rfind("Vistrel Prime:", 0) != 0)
            shown += line + "\n";
        at = end + 1;
    }
    return shown;
}

// Sets the active window's AOI: rectangle or ellipse of r(0..3).
std::string aoiMgrBox(const char* command, int l, int t, int rr, int bb)
{
    return " r(0) = " + std::to_string(l) + ": r(1) = " + std::to_string(t) + ": r(2) = " + std::to_string(rr)
        + ": r(3) = " + std::to_string(bb) + "\r\n n = " + command + "(r(0))\r\n";
}

// The text form the list file has by its rules: header, then " x y" pairs,
// a line written out once it passes 75 characters.
std::string aoiMgrEntryText(const std::string& header, const std::vector<std::pair<int, int>>& points)
{
    std::string text, line = header;
    for (const auto& [x, y] : points) {
        line += " " + std::to_string(x) + " " + std::to_string(y);
        if (line.size() > 75) {
            text += line + "\r\n";
            line.clear();
        }
    }
    if (!line.empty())
        text += line + "\r\n";
    return text;
}

TEST(AoiManagerMacro, EveryCommandWithGoodTooSmallAndWrongArguments)
{
    const std::string folder = aoiMgrFolder("aoimgr-commands");
    const std::string body =
        // No image window yet: the list's own actions work, the image's do not.
        " Show \"count-empty\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
        " s = \"kept\"\r\n"
        " Show \"name-empty\", VtAoiGet(202, 0, s): Print \"s \" & s\r\n"
        " Show \"next-first\", VtAoiManager(AOISET, \"<next>\")\r\n"
        " Show \"add-noimage\", VtAoiManager(AOIADD, \"x\")\r\n"
        " Show \"delete-missing\", VtAoiManager(AOIDELETE, \"x\")\r\n"
        " doc = VtWsCreate(200, 100, 72, IMC_GRAY)\r\n"
        " Show \"add-noaoi\", VtAoiManager(AOIADD, \"x\")\r\n"
        + aoiMgrBox("VtAoiCreateEllipse", 10, 20, 30, 40)
        + " Show \"add-e1\", VtAoiManager(AOIADD, \"e1\")\r\n"
          " Show \"add-default\", VtAoiManager(AOIADD, \"\")\r\n"
        + aoiMgrBox("VtAoiCreateBox", 1, 2, 50, 60)
        + " Show \"add-rect\", VtAoiManager(AOIADD, \"\")\r\n"
          " Show \"add-blank\", VtAoiManager(AOIADD, \"a b\")\r\n"
          " Show \"add-33\", VtAoiManager(AOIADD, String$(33, \"n\"))\r\n"
          " Show \"add-32\", VtAoiManager(AOIADD, String$(32, \"n\"))\r\n"
          " Show \"add-quote\", VtAoiManager(AOIADD, \"q\"\"1\")\r\n"
          " Show \"action-9\", VtAoiManager(9, \"\")\r\n"
          " Show \"action-neg\", VtAoiManager(-1, \"\")\r\n"
          " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
          " s = Space$(40): Show \"name-0\", VtAoiGet(202, 0, s): Print \"s \" & Clean(s)\r\n"
          " s = Space$(40): Show \"name-1\", VtAoiGet(202, 1, s): Print \"s \" & Clean(s)\r\n"
          " s = Space$(40): Show \"name-4\", VtAoiGet(202, 4, s): Print \"s \" & Clean(s)\r\n"
          " s = \"kept\": Show \"name-5\", VtAoiGet(202, 5, s): Print \"s \" & s\r\n"
          " s = \"kept\": Show \"name-neg\", VtAoiGet(202, -1, s): Print \"s \" & s\r\n"
          " s = \"ab\": Show \"name-small\", VtAoiGet(202, 2, s): Print \"s \" & s\r\n"
          " Show \"query-203\", VtAoiGet(203, 0, n)\r\n"
          // Renames: exact names, a case-only change is another name.
          " Show \"rename-case\", VtAoiChangeName(\"e1\", \"E1\")\r\n"
          " Show \"rename-missing\", VtAoiChangeName(\"e1\", \"z\")\r\n"
          " Show \"rename-taken\", VtAoiChangeName(\"E1\", \"Rectangle1\")\r\n"
          " Show \"rename-empty\", VtAoiChangeName(\"E1\", \"\")\r\n"
          " Show \"rename-blank\", VtAoiChangeName(\"E1\", \"a b\")\r\n"
          // Put on the image: by name, then from the oldest to the newest.
          " Show \"set-rect\", VtAoiManager(AOISET, \"Rectangle1\")\r\n"
          " k = 0: Show \"set-kind\", VtAoiGet(106, 0, k): Show \"kind\", k\r\n"
          " Show \"set-bounds\", VtAoiGet(101, 0, b(0)): Show \"box\", b(0) * 1000000 + b(1) * 10000 + b(2) * 100 + "
          "b(3)\r\n"
          " Show \"set-first\", VtAoiManager(AOISET, \"<FIRST>\")\r\n"
          " k = 0: Show \"first-kind\", VtAoiGet(106, 0, k): Show \"kind\", k\r\n"
          " Show \"first-bounds\", VtAoiGet(101, 0, b(0)): Show \"box\", b(0) * 1000000 + b(1) * 10000 + b(2) * 100 "
          "+ b(3)\r\n"
          " Show \"next-1\", VtAoiManager(AOISET, \"<next>\")\r\n"
          " Show \"next-2\", VtAoiManager(AOISET, \"<Next>\")\r\n"
          " Show \"next-3\", VtAoiManager(AOISET, \"<next>\")\r\n"
          " Show \"next-4\", VtAoiManager(AOISET, \"<next>\")\r\n"
          " Show \"next-5\", VtAoiManager(AOISET, \"<next>\")\r\n"
          " Show \"set-missing\", VtAoiManager(AOISET, \"nothing\")\r\n"
        // Adding under a name in use replaces that entry, at the head.
        + aoiMgrBox("VtAoiCreateEllipse", 5, 5, 9, 9)
        + " Show \"replace\", VtAoiManager(AOIADD, \"Rectangle1\")\r\n"
          " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
          " s = Space$(40): Show \"name-0\", VtAoiGet(202, 0, s): Print \"s \" & Clean(s)\r\n"
          // Files: a path is needed, a missing file or folder fails.
          " Show \"load-empty\", VtAoiManager(AOILOAD, \"\")\r\n"
          " Show \"load-missing\", VtAoiManager(AOILOAD, \""
        + folder
        + "/none.aoi\")\r\n"
          " Show \"save-empty\", VtAoiManager(AOISAVE, \"\")\r\n"
          " Show \"save-nofolder\", VtAoiManager(AOISAVE, \""
        + folder
        + "/no/such/l.aoi\")\r\n"
          " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
          // Deleting: by exact name, then everything.
          " Show \"delete-case\", VtAoiManager(AOIDELETE, \"e1\")\r\n"
          " Show \"delete\", VtAoiManager(AOIDELETE, \"E1\")\r\n"
          " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
          " Show \"delete-all\", VtAoiManager(AOIDELETE, \"\")\r\n"
          " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
          " Show \"dialog-show\", VtAoiManager(AOISHOWDLG, \"\")\r\n"
          " Show \"dialog-hide\", VtAoiManager(AOIHIDEDLG, \"\")\r\n";
    const batch_run::Outcome o = aoiMgrRun(folder, body);
    EXPECT_EQ(o.status, 0) << o.out;
    // Entries, newest first, after the adds: q"1, nnn...(32), Rectangle1,
    // Ellipse1, e1.  VtAoiGet 106 gives 1 for a rectangle, 3 for an ellipse.
    const std::string n32(32, 'n');
    EXPECT_EQ(aoiMgrShown(o.out),
        "count-empty 0\nn 0\n"
        "name-empty -2\ns kept\n"
        "next-first -2\n"
        "add-noimage -6\n"
        "delete-missing -2\n"
        "add-noaoi -2\n"
        "add-e1 0\n"
        "add-default 0\n"
        "add-rect 0\n"
        "add-blank -7\n"
        "add-33 -7\n"
        "add-32 0\n"
        "add-quote 0\n"
        "action-9 -7\n"
        "action-neg -7\n"
        "count 0\nn 5\n"
        "name-0 0\ns q\"1\n"
        "name-1 0\ns "
            + n32
            + "\n"
              "name-4 0\ns e1\n"
              "name-5 -2\ns kept\n"
              "name-neg -2\ns kept\n"
              "name-small -7\ns ab\n"
              "query-203 -5\n"
              "rename-case 0\n"
              "rename-missing -2\n"
              "rename-taken -7\n"
              "rename-empty -7\n"
              "rename-blank -7\n"
              "set-rect 0\nset-kind 0\nkind 1\nset-bounds 0\nbox 1025060\n"
              "set-first 0\nfirst-kind 0\nkind 3\nfirst-bounds 0\nbox 10203040\n"
              "next-1 0\nnext-2 0\nnext-3 0\nnext-4 0\nnext-5 -2\n"
              "set-missing -2\n"
              "replace 0\ncount 0\nn 5\nname-0 0\ns Rectangle1\n"
              "load-empty -7\nload-missing -9\nsave-empty -7\nsave-nofolder -9\ncount 0\nn 5\n"
              "delete-case -2\ndelete 0\ncount 0\nn 4\n"
              "delete-all 0\ncount 0\nn 0\n"
              "dialog-show 0\ndialog-hide 0\n");
    // Each failure is said in words on the error output.
    EXPECT_NE(o.out.find("no AOI \"nothing\" in the AOI list"), std::string::npos) << o.out;
}

// Every type word, and a polygon long enough to wrap, saved, emptied,
// loaded and saved again: the same text both times, and the text the
// format's rules give.
TEST(AoiManagerMacro, ListFilesRoundTripEveryTypeAndLongEntries)
{
    const std::string folder = aoiMgrFolder("aoimgr-roundtrip");
    std::string points;
    std::vector<std::pair<int, int>> polygon;
    for (int i = 0; i < 30; ++i) {
        const int x = 100 + 3 * i, y = i % 2 ? 90 - i : 10 + i;
        polygon.emplace_back(x, y);
        points += " pts(" + std::to_string(2 * i) + ") = " + std::to_string(x) + ": pts(" + std::to_string(2 * i + 1)
            + ") = " + std::to_string(y) + "\r\n";
    }
    const std::string a = folder + "/a.aoi", b = folder + "/b.aoi";
    const std::string body = " doc = VtWsCreate(300, 200, 72, IMC_GRAY)\r\n" + aoiMgrBox("VtAoiCreateBox", 1, 2, 50, 60)
        + " Show \"r\", VtAoiManager(AOIADD, \"r1\")\r\n" + aoiMgrBox("VtAoiCreateEllipse", 10, 20, 30, 40)
        + " Show \"e\", VtAoiManager(AOIADD, \"e1\")\r\n" + " Dim pts(0 To 59) As Long\r\n" + points
        + " n = VtAoiCreateIrregular(pts(0), 30)\r\n"
        + " Show \"p\", VtAoiManager(AOIADD, \"p1\")\r\n"
          " Show \"save-a\", VtAoiManager(AOISAVE, \""
        + a
        + "\")\r\n"
          " Show \"clear\", VtAoiManager(AOIDELETE, \"\")\r\n"
          " Show \"load-a\", VtAoiManager(AOILOAD, \""
        + a + "\")\r\n Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
        + " Show \"save-b\", VtAoiManager(AOISAVE, \"" + b + "\")\r\n";
    const batch_run::Outcome o = aoiMgrRun(folder, body);
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(aoiMgrShown(o.out), "r 0\ne 0\np 0\nsave-a 0\nclear 0\nload-a 0\ncount 0\nn 3\nsave-b 0\n");
    const std::string expected = aoiMgrEntryText("Polygon 0 30 p1", polygon)
        + aoiMgrEntryText("Ellipse 0 2 e1", {{10, 20}, {30, 40}})
        + aoiMgrEntryText("Rectangle 0 2 r1", {{1, 2}, {50, 60}});
    EXPECT_EQ(readFile(a), expected);
    EXPECT_EQ(readFile(b), expected);
    EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 4); // the polygon wrapped
}

// A list written by hand: the ellipse "e1" at (10,20)-(30,40) is one line.
// Loading it and putting "e1" on the image gives that ellipse; saving it
// gives the same text.
TEST(AoiManagerMacro, AHandWrittenListPinsTheTextForm)
{
    const std::string folder = aoiMgrFolder("aoimgr-pinned");
    const std::string text = "Ellipse 0 2 e1 10 20 30 40\r\n";
    batch_run::writeText(folder + "/hand.aoi", text);
    const std::string body = " doc = VtWsCreate(100, 100, 72, IMC_GRAY)\r\n"
                             " Show \"load\", VtAoiManager(AOILOAD, \""
        + folder
        + "/hand.aoi\")\r\n"
          " Show \"set\", VtAoiManager(AOISET, \"e1\")\r\n"
          " k = 0: Show \"kind-ret\", VtAoiGet(106, 0, k): Show \"kind\", k\r\n"
          " Show \"bounds\", VtAoiGet(101, 0, b(0))\r\n"
          " Show \"l\", b(0): Show \"t\", b(1): Show \"r\", b(2): Show \"b\", b(3)\r\n"
          " Show \"save\", VtAoiManager(AOISAVE, \""
        + folder + "/out.aoi\")\r\n";
    const batch_run::Outcome o = aoiMgrRun(folder, body);
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(aoiMgrShown(o.out), "load 0\nset 0\nkind-ret 0\nkind 3\nbounds 0\nl 10\nt 20\nr 30\nb 40\nsave 0\n");
    EXPECT_EQ(readFile(folder + "/out.aoi"), text);
}

// Damaged lists: each bad entry is skipped and counted on the output
// window, the good entries around it load.
TEST(AoiManagerMacro, MalformedEntriesAreSkippedAndCounted)
{
    struct Case {
        const char* what;
        std::string text;
        int loaded;
        int skipped;
    };
    const std::string good = "Ellipse 0 2 g 1 2 3 4\r\n";
    const Case cases[] = {
        {"unknown-type", "Triangle 0 2 t 1 2 3 4\r\n" + good, 1, 1},
        {"no-name", "Ellipse 0 2\r\n" + good, 1, 1},
        {"name-33", "Ellipse 0 2 " + std::string(33, 'n') + " 1 2 3 4\r\n" + good, 1, 1},
        {"name-32", "Ellipse 0 2 " + std::string(32, 'n') + " 1 2 3 4\r\n" + good, 2, 0},
        {"count-0", "Polygon 0 0 p\r\n" + good, 1, 1},
        {"count-32001", "Polygon 0 32001 p 1 2 3 4 5 6\r\n" + good, 1, 1},
        {"count-huge", "Polygon 0 99999999999999999999 p 1 2\r\n" + good, 1, 1},
        {"count-negative", "Polygon 0 -3 p 1 2\r\n" + good, 1, 1},
        {"rect-3-points", "Rectangle 0 3 r 1 2 3 4 5 6\r\n" + good, 1, 1},
        {"polygon-2-points", "Polygon 0 2 p 1 2 3 4\r\n" + good, 1, 1},
        {"number-junk", "Ellipse 0 2 e 1 2x 3 4\r\n" + good, 1, 1},
        {"coordinate-overflow", "Ellipse 0 2 e 1 2 3 4294967296\r\n" + good, 1, 1},
        {"odd-coordinates", "Ellipse 0 2 e 1 2 3\r\n4\r\n" + good, 1, 2}, // the "4" is a line of its own
        {"extra-number", "Ellipse 0 2 e 1 2 3 4 5\r\n" + good, 1, 1},
        {"points-missing-at-end", good + "Polygon 0 5 p 1 2 3 4\r\n", 1, 1},
        {"last-line-unended", good + "Ellipse 0 2 e 1 2 3 4", 1, 0},
        {"blank-lines", "\r\n   \r\n" + good, 1, 0},
        {"local-type-word", "\x91\xc8\x89\x7e 0 2 sj 1 2 3 4\r\n" + good, 2, 0},
    };
    const std::string folder = aoiMgrFolder("aoimgr-bad");
    std::string body, expected;
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.what + ".aoi";
        batch_run::writeText(path, c.text);
        body += " Show \"" + std::string(c.what) + "\", VtAoiManager(AOILOAD, \"" + path
            + "\")\r\n n = -1: k = VtAoiGet(201, 0, n): Show \"n\", n\r\n";
        // The output window says it while the command runs, before Show.
        if (c.skipped > 0)
            expected += "AOI list \"" + path + "\": " + std::to_string(c.skipped) + " malformed "
                + (c.skipped == 1 ? "entry" : "entries") + " skipped\n";
        expected += std::string(c.what) + " 0\n";
        expected += "n " + std::to_string(c.loaded) + "\n";
    }
    const batch_run::Outcome o = aoiMgrRun(folder, body);
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(aoiMgrShown(o.out), expected);
}

// The seconds a stretch of the macro took, from its "label seconds" line.
double aoiMgrSeconds(const std::string& out, const std::string& label)
{
    const size_t at = out.find(label + " ");
    return at == std::string::npos ? -1 : std::stod(out.substr(at + label.size() + 1));
}

// Adding does not slow down as the list grows: the last 10,000 of 100,000
// boxes added one by one take about as long as the first 10,000 (adding
// that walked the list, or refilled the manager's list box, took ten times
// as long and more), by name and by default name, with the manager open
// and closed.  Saving and loading the list of 100,000 take about ten times
// what a list of 10,000 takes.  The bound ends a run that slows down
// before it ends by itself.
TEST(AoiManagerMacro, AddingSavingAndLoadingDoNotSlowDownAsTheListGrows)
{
    const std::string folder = aoiMgrFolder("aoimgr-linear");
    const std::string small = folder + "/small.aoi", large = folder + "/large.aoi";
    // Adds names b<from>..b<to> (empty prefix: default names), timed when
    // a label is given.
    const auto adds = [](const std::string& label, long from, long to, bool named) {
        std::string text = label.empty() ? "" : " t = Timer\r\n";
        text += " For i = " + std::to_string(from) + " To " + std::to_string(to) + "\r\n";
        text += named ? "  k = VtAoiManager(AOIADD, \"b\" & CStr(i))\r\n" : "  k = VtAoiManager(AOIADD, \"\")\r\n";
        text += " Next i\r\n";
        if (!label.empty())
            text += " Print \"" + label + " \" & CStr(Timer - t)\r\n";
        return text;
    };
    const auto timed = [](const std::string& label, const std::string& statement) {
        return " t = Timer\r\n k = " + statement + "\r\n Print \"" + label + " \" & CStr(Timer - t)\r\n";
    };
    const std::string body = " Dim i As Long, t As Double\r\n doc = VtWsCreate(200, 100, 72, IMC_GRAY)\r\n"
        + aoiMgrBox("VtAoiCreateBox", 1, 2, 50, 60)
        // Closed manager: by name, then by default name on the long list.
        + adds("named-first", 1, 10000, true) + timed("save-small", "VtAoiManager(AOISAVE, \"" + small + "\")")
        + adds("", 10001, 90000, true) + adds("named-last", 90001, 100000, true)
        + timed("save-large", "VtAoiManager(AOISAVE, \"" + large + "\")")
        + timed("load-small", "VtAoiManager(AOILOAD, \"" + small + "\")")
        + timed("load-large", "VtAoiManager(AOILOAD, \"" + large + "\")")
        + " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n" + adds("default-last", 1, 10000, false)
        + " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n"
        + " s = Space$(40): k = VtAoiGet(202, 0, s): Print \"newest \" & Clean(s)\r\n"
        // The manager open: its list box follows every add.
        + " k = VtAoiManager(AOIDELETE, \"\")\r\n k = VtAoiManager(AOISHOWDLG, \"\")\r\n"
        + adds("dialog-first", 1, 10000, true) + adds("", 10001, 40000, true) + adds("dialog-last", 40001, 50000, true)
        + " Show \"count\", VtAoiGet(201, 0, n): Show \"n\", n\r\n" + " k = VtAoiManager(AOIDELETE, \"\")\r\n";
    const batch_run::Outcome o = aoiMgrRun(folder, body, 60000);
    ASSERT_EQ(o.status, 0) << o.out;
    // The list: 100,000 read back, 10,000 default names after them, the
    // numbers of the default names going on from the largest.
    EXPECT_NE(o.out.find("count 0\nn 100000\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("count 0\nn 110000\nnewest Rectangle10000\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("count 0\nn 50000\n"), std::string::npos) << o.out;
    // Timer counts in 1/256 s: a stretch of 10,000 adds takes tens of
    // steps; twice the first stretch and a quarter second more stands for
    // "about the same".
    const double first = aoiMgrSeconds(o.out, "named-first");
    ASSERT_GE(first, 0) << o.out;
    for (const char* label : {"named-last", "default-last"})
        EXPECT_LE(aoiMgrSeconds(o.out, label), 2 * first + 0.25) << label << "\n" << o.out;
    EXPECT_LE(aoiMgrSeconds(o.out, "dialog-last"), 2 * aoiMgrSeconds(o.out, "dialog-first") + 0.25) << o.out;
    // Ten times the entries: at most twenty times the time, and a quarter
    // second more.
    EXPECT_LE(aoiMgrSeconds(o.out, "save-large"), 20 * aoiMgrSeconds(o.out, "save-small") + 0.25) << o.out;
    EXPECT_LE(aoiMgrSeconds(o.out, "load-large"), 20 * aoiMgrSeconds(o.out, "load-small") + 0.25) << o.out;
}

} // namespace
