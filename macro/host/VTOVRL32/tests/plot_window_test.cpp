// Plot windows through the library's exports: the settings text, the data
// and ranges as the graph control receives them through the data callback,
// and the data file written from the window's menu.
#include "vtovrl32.h"

#include "ksgrph32.h"
#include "vtsys/commdlg.h"
#include "vtsys/harness.h"
#include "vtsys/winbase.h"
#include "vtsys/winctrl.h"
#include "vtsys/wingdi.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plot_window_test {

// WM_COMMAND numbers of the plot window's menu, sent by save(). They must stay equal to the
// numbers the window itself answers to.
constexpr UINT kSaveData = 500;
constexpr UINT kAppendData = 501;

// Reads in binary so that the \r\n line ends are compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Gives each test a fresh plot with its owner window, the handles of its graph and top plot, and a
// temporary folder for data files. Settings and data go in through the library's exports, and the
// helpers read the result back from the graph control, so both sides of the library are checked.
class PlotWindow : public ::testing::Test {
protected:
    // Each step needs the one before: the owner for the plot, the plot's id for its graph, the
    // graph for its top plot. A failed assertion here skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        m_owner = CreateWindowEx(0, "STATIC", "owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_owner);
        m_id = _VtPlotCreate(m_owner, "Profile");
        ASSERT_GT(m_id, 0);
        ASSERT_EQ(_VtPlotControl(m_id, 1, &m_graph), OVRL_OK);
        ASSERT_TRUE(m_graph);
        ASSERT_EQ(GrGraphControl(m_graph, GRC_TOPPLOT, 0, 0, &m_plot), GRE_OK);
        ASSERT_TRUE(m_plot);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/plotwinXXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        m_folder = folder;
    }
    void TearDown() override
    {
        // The responder is shared by the whole process and holds the path of the last save; left
        // in place it would answer dialogs of later tests.
        vtsys::harness::setFileDialogResponder(nullptr);
        // The result is not checked because some tests have already ended the plot, by closing its
        // window or the tools, and its id is then unknown.
        _VtPlotDestroy(m_id);
        DestroyWindow(m_owner);
        std::string cmd = "rm -rf '" + m_folder + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // The control writes a signed 16-bit value. Casting it to unsigned keeps a set top bit from
    // turning the style negative when it is compared with the flags.
    uint16_t style() const
    {
        int16_t s = 0;
        GrGraphControl(m_graph, GRC_STYLE, 0, 0, &s);
        return static_cast<uint16_t>(s);
    }
    int16_t shortOf(LONG code, LONG axis = 0) const
    {
        // If the control writes nothing, -99 remains and the comparison in the test fails visibly.
        int16_t v = -99;
        GrGraphControl(m_graph, code, axis, 0, &v);
        return v;
    }
    std::string block(LONG code) const
    {
        GrText t {};
        GrGraphControl(m_graph, code, 0, 0, &t);
        return t.text;
    }
    // The plot's x or y range as the graph control asks the data callback.
    std::vector<double> range(LONG axis) const
    {
        // NaN equals nothing, itself included, so a range the control does not fill in can never
        // match an expected one.
        double r[2] = {NAN, NAN};
        GrPlotControl(m_plot, GRP_RANGE, axis, 0, r);
        return {r[0], r[1]};
    }
    // Saves (or appends) the data through the window's menu.
    std::string save(UINT command, const std::string& name)
    {
        const std::string path = m_folder + "/" + name;
        // The lambda holds its own copy of the path because the responder stays set after this
        // method returns, until the next save or TearDown.
        vtsys::harness::setFileDialogResponder(
            [path](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
        // Saving goes through the window, so the plot is shown first and its window is then
        // fetched with control code 2.
        EXPECT_EQ(_VtPlotShow(m_id, 1), OVRL_OK);
        HWND window = nullptr;
        EXPECT_EQ(_VtPlotControl(m_id, 2, &window), OVRL_OK);
        EXPECT_TRUE(window);
        // SendMessage returns only after the window has handled the command, so callers can read
        // the file at once.
        SendMessage(window, WM_COMMAND, command, 0);
        return path;
    }

    HWND m_owner = nullptr;
    SHORT m_id = 0;
    HGRGRAPH m_graph = nullptr;
    HGRPLOT m_plot = nullptr;
    std::string m_folder;
};

// The title, label and legend blocks already have texts although their style flags are off; a text
// being there does not mean it is displayed.
TEST_F(PlotWindow, NewGraphHasTheTemplateLook)
{
    EXPECT_EQ(style(), GRS_AXIS | GRS_MAJORTICS | GRS_LABELTICS | GRS_GRID);
    EXPECT_EQ(shortOf(GRC_TYPE), GRT_LINE);
    EXPECT_EQ(block(GRC_TITLE), "Graph");
    EXPECT_EQ(block(GRC_XLABEL), "x-axis");
    EXPECT_EQ(block(GRC_YLABEL), "y-axis");
    EXPECT_EQ(block(GRC_LEGEND), "Legend");
}

TEST_F(PlotWindow, SettingsTextOfFourItems)
{
    // The type is changed to histogram first, so that the later "line" item has something to
    // change back. The answer is the number of items applied.
    ASSERT_EQ(_VtPlotSet(m_id, "histogram"), 1);
    EXPECT_EQ(_VtPlotSet(m_id, "title=Counts, grid=off, line, x tics=5"), 4);
    EXPECT_EQ(block(GRC_TITLE), "Counts");
    // Giving a title also switches on GRS_TITLE, and grid=off removes only GRS_GRID. The remaining
    // flags are those of the template.
    EXPECT_EQ(style(), GRS_TITLE | GRS_AXIS | GRS_MAJORTICS | GRS_LABELTICS);
    EXPECT_EQ(shortOf(GRC_TYPE), GRT_LINE);
    EXPECT_EQ(shortOf(GRC_TICKS, GR_AXIS_X), 5);
}

// One row of the table: a settings text, the number of items it should apply, and the style that
// should result.
struct SettingsCase {
    const char* text;
    LONG applied;
    uint16_t style; // after the text, from the template's style
};

// A flag named without a value replaces the whole style, while on or off changes that flag only.
// Items apply from left to right until one is refused, and those before it stay: "grid=off,
// axis=blue, frame" applies 1 item and never reaches frame.
TEST_F(PlotWindow, SettingsTable)
{
    const uint16_t start = GRS_AXIS | GRS_MAJORTICS | GRS_LABELTICS | GRS_GRID;
    const SettingsCase cases[] = {
        {"grid", 1, GRS_GRID},                // alone: the only flag left
        {"GRID = OFF", 1, start & ~GRS_GRID}, // case and blanks do not matter
        {"frame=on, legend=On", 2, start | GRS_FRAME | GRS_LEGEND},
        {"colour=red, grid", 0, start},                       // unknown first item: nothing applied
        {"grid=off, axis=blue, frame", 1, start & ~GRS_GRID}, // a style given a text stops
        {",, grid=off,,", 1, start & ~GRS_GRID},              // empty items skipped
        {"x label=Time", 1, start | GRS_LABELS},
        {"active plot=1", 1, start}, // applied, changes nothing
        {"top plot=0, active plot=0", 2, start},
        {"line style=dash, plot title=Counts, plot=off, plot", 4, start},
        {"bars=1", 0, start}, // a type takes no value
        {"y tics", 0, start}, // tics need a number
        {"", 0, start},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        // All rows share one graph, so the style is put back before each of them; otherwise the
        // lone "grid" of the first row would carry over into the next.
        GrGraphControl(m_graph, GRC_STYLE | GRC_SET, start, 0, nullptr);
        EXPECT_EQ(_VtPlotSet(m_id, c.text), c.applied);
        EXPECT_EQ(style(), c.style);
    }
}

TEST_F(PlotWindow, SettingsReachThePlotAndTheBlocks)
{
    EXPECT_EQ(_VtPlotSet(m_id, "line style=dashdot, plot title=Counts, plot=off"), 3);
    GrText name {};
    GrPlotControl(m_plot, GRP_NAME, 0, 0, &name);
    EXPECT_STREQ(name.text, "Counts");
    int16_t line = -1;
    GrPlotControl(m_plot, GRP_LINESTYLE, 0, 0, &line);
    EXPECT_EQ(line, 3);
    int32_t visible = -1;
    GrPlotControl(m_plot, GRP_VISIBLE, 0, 0, &visible);
    EXPECT_EQ(visible, 0);
    // An unknown line style name still counts as applied and sets style 0, so the answer is 2. A
    // bare "plot" makes the plot visible again.
    EXPECT_EQ(_VtPlotSet(m_id, "line style=wavy, plot"), 2);
    GrPlotControl(m_plot, GRP_LINESTYLE, 0, 0, &line);
    EXPECT_EQ(line, 0);
    GrPlotControl(m_plot, GRP_VISIBLE, 0, 0, &visible);
    EXPECT_EQ(visible, 1);

    EXPECT_EQ(_VtPlotSet(m_id, "y label=Counts, legend=Two"), 2);
    EXPECT_EQ(block(GRC_YLABEL), "Counts");
    EXPECT_EQ(block(GRC_LEGEND), "Two");
    // Setting a label or legend text switches its flag on as well. The mask leaves out the
    // template's other flags.
    EXPECT_EQ(style() & (GRS_LABELS | GRS_LEGEND), GRS_LABELS | GRS_LEGEND);
}

TEST_F(PlotWindow, LongTextsAreKeptAndBlocksCutOnACharacter)
{
    // 126 ASCII characters and a three-byte character: the block holds 127
    // bytes, so the character goes whole.
    const std::string title = "title=" + std::string(126, 'a') + "\xE3\x81\x82";
    EXPECT_EQ(_VtPlotSet(m_id, title.c_str()), 1);
    EXPECT_EQ(block(GRC_TITLE), std::string(126, 'a'));

    // Longer than 254 characters: still applied.
    std::string many;
    // 40 items of 9 characters make 360, past the 254 mentioned above.
    for (int i = 0; i < 40; ++i)
        many += "grid=on, ";
    ASSERT_GT(many.size(), 254u);
    EXPECT_EQ(_VtPlotSet(m_id, many.c_str()), 40);
    // Beyond 64 KiB the text is refused and nothing is applied.
    const std::string huge = "grid," + std::string(70000, ' ');
    // The style is reduced to the axis flag so that an applied "grid" would show. The text is 5 +
    // 70000 = 70005 characters, above the 65536 of 64 KiB.
    GrGraphControl(m_graph, GRC_STYLE | GRC_SET, GRS_AXIS, 0, nullptr);
    EXPECT_EQ(_VtPlotSet(m_id, huge.c_str()), OVRL_NOT_READY);
    EXPECT_EQ(style(), GRS_AXIS);
}

TEST_F(PlotWindow, UnknownIdsAndBadArguments)
{
    // Ids only grow, and the fixture's plot is the newest here, so an id 100 higher has not been
    // given out.
    const SHORT unknown = static_cast<SHORT>(m_id + 100);
    const double values[2] = {1, 2};
    EXPECT_EQ(_VtPlotSet(unknown, "grid"), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtPlotData(unknown, 1, 5, values, 2), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtPlotRange(unknown, 1, 5, 0, values), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtPlotShow(unknown, 1), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtPlotUpdate(unknown), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtPlotDestroy(unknown), OVRL_UNKNOWN_ID);
    HWND w = nullptr;
    EXPECT_EQ(_VtPlotControl(unknown, 1, &w), OVRL_UNKNOWN_ID);
    // An unknown control code on an existing plot gives the same answer as an unknown id.
    EXPECT_EQ(_VtPlotControl(m_id, 9, &w), OVRL_UNKNOWN_ID);

    // Refused arguments leave the data as they were.
    ASSERT_EQ(_VtPlotData(m_id, 1, 5, values, 2), OVRL_OK);
    const double nan[2] = {1, NAN};
    // Each call breaks one rule: an axis other than 0 or 1, a NaN among the values, a null array,
    // a type outside the table. The range calls do the same with mode 4, a null pointer and a NaN.
    EXPECT_EQ(_VtPlotData(m_id, 2, 5, values, 2), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtPlotData(m_id, 1, 5, nan, 2), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtPlotData(m_id, 1, 5, nullptr, 2), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtPlotData(m_id, 1, 9, values, 2), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtPlotRange(m_id, 1, 5, 4, values), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtPlotRange(m_id, 1, 5, 0, nullptr), OVRL_NOT_FOUND);
    EXPECT_EQ(_VtPlotRange(m_id, 1, 5, 0, nan), OVRL_NOT_FOUND);
    // The y range still spans the values 1 and 2 stored before the refusals, so none of them
    // replaced or cleared the data.
    EXPECT_EQ(range(GR_AXIS_Y), (std::vector<double> {1, 2}));
}

TEST_F(PlotWindow, YDataAloneGeneratesX)
{
    const int16_t y[4] = {5, -3, 9, 2};
    ASSERT_EQ(_VtPlotData(m_id, 1, 0, y, 4), OVRL_OK);
    // Without x data the x values start at 1 with step 1. The range ends at 1 + 4 x 1 = 5, one
    // step past the last x value, 4.
    EXPECT_EQ(range(GR_AXIS_X), (std::vector<double> {1, 5}));
    EXPECT_EQ(range(GR_AXIS_Y), (std::vector<double> {-3, 9}));

    const std::string text = readFile(save(kSaveData, "y.dat"));
    // Each value is right-aligned in 11 characters with a tab between the columns. The header puts
    // # in front, so its first column is one character wider than the rows below.
    EXPECT_EQ(text,
        "#     x-axis\t     y-axis\r\n"
        "          1\t          5\r\n"
        "          2\t         -3\r\n"
        "          3\t          9\r\n"
        "          4\t          2\r\n");
}

TEST_F(PlotWindow, GeneratedXKeepsTheCount)
{
    const float y[3] = {0.5f, 1.5f, 2.0f};
    ASSERT_EQ(_VtPlotData(m_id, 1, 4, y, 3), OVRL_OK);
    const double startStep[2] = {0.5, 0.25};
    // With 0x8000 added to type 5 the array holds only a start and a step, not seven values. The
    // count of 7 gives the range end 0.5 + 7 x 0.25 = 2.25.
    ASSERT_EQ(_VtPlotData(m_id, 0, 0x8005, startStep, 7), OVRL_OK);
    // The range runs from start to start + count x step.
    EXPECT_EQ(range(GR_AXIS_X), (std::vector<double> {0.5, 2.25}));

    const std::string text = readFile(save(kSaveData, "g.dat"));
    // The file has three rows, as many as there are y values, although x was given a count of 7.
    // Values below one are written without the leading zero.
    EXPECT_EQ(text,
        "#     x-axis\t     y-axis\r\n"
        "         .5\t         .5\r\n"
        "        .75\t        1.5\r\n"
        "          1\t          2\r\n");
}

TEST_F(PlotWindow, LongerXFreesBothArrays)
{
    const int32_t x[2] = {10, 20};
    const int32_t y[2] = {7, 8};
    ASSERT_EQ(_VtPlotData(m_id, 0, 2, x, 2), OVRL_OK);
    ASSERT_EQ(_VtPlotData(m_id, 1, 2, y, 2), OVRL_OK);
    const int32_t x3[3] = {1, 2, 3};
    // The new x array is longer than the two values each axis held. The old y values 7 and 8 go
    // with the old x, and y is written as 0 until new y data arrive.
    ASSERT_EQ(_VtPlotData(m_id, 0, 2, x3, 3), OVRL_OK);
    EXPECT_EQ(readFile(save(kSaveData, "x.dat")),
        "#     x-axis\t     y-axis\r\n"
        "          1\t          0\r\n"
        "          2\t          0\r\n"
        "          3\t          0\r\n");
}

TEST_F(PlotWindow, FirstArrayLongerThanTheOtherAxisHolds)
{
    const int16_t y[2] = {4, 6};
    ASSERT_EQ(_VtPlotData(m_id, 1, 0, y, 2), OVRL_OK);
    const int16_t x[3] = {1, 2, 3};
    // Unlike in the test above, x has had no array before this call, so the length must also be
    // checked against the other axis when an axis gets its first data.
    ASSERT_EQ(_VtPlotData(m_id, 0, 0, x, 3), OVRL_OK);
    // The y array held two values: it is dropped rather than read past.
    EXPECT_EQ(readFile(save(kSaveData, "f.dat")),
        "#     x-axis\t     y-axis\r\n"
        "          1\t          0\r\n"
        "          2\t          0\r\n"
        "          3\t          0\r\n");
}

TEST_F(PlotWindow, RangeModes)
{
    const double y[3] = {2, 8, 5};
    ASSERT_EQ(_VtPlotData(m_id, 1, 5, y, 3), OVRL_OK);
    const int16_t limits[2] = {-10, 50};
    // Mode 2 fixes the minimum at the first limit, -10, while the maximum still follows the data,
    // here 8. The limits have their own type, 16-bit integers, though the data are doubles.
    ASSERT_EQ(_VtPlotRange(m_id, 1, 0, 2, limits), OVRL_OK); // fixed minimum
    EXPECT_EQ(range(GR_AXIS_Y), (std::vector<double> {-10, 8}));
    // New data keep the fixed minimum.
    const double y2[2] = {1, 3};
    ASSERT_EQ(_VtPlotData(m_id, 1, 5, y2, 2), OVRL_OK);
    EXPECT_EQ(range(GR_AXIS_Y), (std::vector<double> {-10, 3}));
    // Mode 3 reads a single value from the pointer it is given, hence the address of the second
    // limit. It also releases the minimum fixed before: the next data bring it back to 2.
    ASSERT_EQ(_VtPlotRange(m_id, 1, 0, 3, &limits[1]), OVRL_OK); // fixed maximum
    ASSERT_EQ(_VtPlotData(m_id, 1, 5, y, 3), OVRL_OK);
    EXPECT_EQ(range(GR_AXIS_Y), (std::vector<double> {2, 50}));
    ASSERT_EQ(_VtPlotRange(m_id, 1, 0, 0, limits), OVRL_OK); // both fixed
    EXPECT_EQ(range(GR_AXIS_Y), (std::vector<double> {-10, 50}));
}

TEST_F(PlotWindow, SaveAndAppend)
{
    ASSERT_EQ(_VtPlotSet(m_id, "x label=Time, y label=Counts"), 2);
    const double y[2] = {1.25, 1e6};
    ASSERT_EQ(_VtPlotData(m_id, 1, 5, y, 2), OVRL_OK);
    // The labels set above become the column headings, and 1e6 is written out in full instead of
    // with an exponent.
    const std::string block = "#       Time\t     Counts\r\n"
                              "          1\t       1.25\r\n"
                              "          2\t    1000000\r\n";
    const std::string path = save(kSaveData, "d.dat");
    EXPECT_EQ(readFile(path), block);
    save(kAppendData, "d.dat");
    // Appending puts two blank lines between the old block and the new one, and each block has its
    // own heading.
    EXPECT_EQ(readFile(path), block + "\r\n\r\n" + block);
    // Appending to a missing file creates it without the blank lines.
    EXPECT_EQ(readFile(save(kAppendData, "new.dat")), block);

    // Save asks with an overwrite prompt, append without one; the next
    // dialog starts in the folder chosen last.
    const auto& shown = vtsys::harness::shownFileDialogs();
    ASSERT_GE(shown.size(), 3u);
    // The list can still hold dialogs of earlier tests, so it is read from its end. This test
    // showed three: the save, the append to d.dat and the append to new.dat.
    const vtsys::harness::ShownFileDialog& saved = shown[shown.size() - 3];
    const vtsys::harness::ShownFileDialog& appended = shown.back();
    EXPECT_TRUE(saved.save);
    EXPECT_EQ(saved.title, "Save Data");
    EXPECT_EQ(saved.filter, (std::vector<std::string> {"*.dat", "*.dat"}));
    EXPECT_TRUE(saved.flags & OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(appended.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(appended.initialDir, m_folder);
}

TEST_F(PlotWindow, UnwritableFileLeavesNothing)
{
    const double y[1] = {3};
    ASSERT_EQ(_VtPlotData(m_id, 1, 5, y, 1), OVRL_OK);
    int told = 0;
    // The responder refers to the local counter, so it has to be removed before this test returns.
    vtsys::harness::setMessageBoxResponder([&told](const vtsys::harness::ShownMessageBox&) {
        ++told;
        return IDOK;
    });
    // The subfolder does not exist, so the file cannot be created. The user gets exactly one
    // message and no file appears.
    const std::string path = save(kSaveData, "missing/d.dat");
    std::ifstream in(path);
    EXPECT_FALSE(in);
    EXPECT_EQ(told, 1);
    // A folder in the file's place stays a folder, and the user is told.
    const std::string folder = m_folder + "/taken.dat";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    save(kSaveData, "taken.dat");
    EXPECT_EQ(told, 2);
    struct stat st { };
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Looking at the type of the entry proves that the failed save neither deleted the folder nor
    // replaced it with a file.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    vtsys::harness::setMessageBoxResponder(nullptr);
}

TEST_F(PlotWindow, ShowHideAndDestroy)
{
    ASSERT_EQ(_VtPlotShow(m_id, 1), OVRL_OK);
    HWND window = nullptr;
    ASSERT_EQ(_VtPlotControl(m_id, 2, &window), OVRL_OK);
    ASSERT_TRUE(IsWindow(window));
    char title[64] = {};
    GetWindowText(window, title, sizeof title);
    EXPECT_STREQ(title, "Profile");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(_VtPlotShow(m_id, 0), OVRL_OK);
    EXPECT_FALSE(IsWindowVisible(window));
    // Updating a hidden plot succeeds: hiding keeps the plot and its window alive.
    EXPECT_EQ(_VtPlotUpdate(m_id), OVRL_OK);
    // The user closing the window frees the plot.
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(_VtPlotSet(m_id, "grid"), OVRL_UNKNOWN_ID);
    // Ids are never reused.
    const SHORT next = _VtPlotCreate(m_owner, "Next");
    // The closed plot's id stays retired, so a macro still holding it gets an unknown id and not
    // somebody else's plot.
    EXPECT_GT(next, m_id);
    EXPECT_EQ(_VtPlotDestroy(next), OVRL_OK);
}

TEST_F(PlotWindow, CopyDataPutsTheDataTextOnTheClipboard)
{
    const int32_t y[2] = {-7, 12};
    ASSERT_EQ(_VtPlotData(m_id, 1, 2, y, 2), OVRL_OK);
    ASSERT_EQ(_VtPlotShow(m_id, 1), OVRL_OK);
    HWND window = nullptr;
    ASSERT_EQ(_VtPlotControl(m_id, 2, &window), OVRL_OK);
    // 509 is the menu command that copies the data. It produces the same text as the data file.
    SendMessage(window, WM_COMMAND, 509, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string text;
    if (data) {
        // The clipboard owns the memory, so the text is copied while it is locked and before the
        // clipboard is closed, and the handle is not freed here.
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_EQ(text,
        "#     x-axis\t     y-axis\r\n"
        "          1\t         -7\r\n"
        "          2\t         12\r\n");
}

TEST_F(PlotWindow, ClosingTheToolsEndsEveryPlotWindow)
{
    // This plot is never shown, so the test covers plots with and without a visible window.
    const SHORT hidden = _VtPlotCreate(m_owner, "Hidden");
    ASSERT_GT(hidden, m_id);
    ASSERT_EQ(_VtPlotShow(m_id, 1), OVRL_OK);
    HWND window = nullptr;
    ASSERT_EQ(_VtPlotControl(m_id, 2, &window), OVRL_OK);
    ASSERT_TRUE(IsWindow(window));
    // The event is sent without an image and still ends every plot: both ids are unknown
    // afterwards, and so TearDown finds nothing left to destroy.
    OverlayClientProc(nullptr, 0, 0, TE_CLOSE_TOOLS, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(_VtPlotSet(m_id, "grid"), OVRL_UNKNOWN_ID);
    EXPECT_EQ(_VtPlotSet(hidden, "grid"), OVRL_UNKNOWN_ID);
}

// The window shows the graph over its whole client area, the data coming
// through the callback, and after a size change at the new size: the
// window's pixels equal those of the graph painted into a bitmap of that
// size.
TEST_F(PlotWindow, WindowPaintsTheGraphOverItsClientArea)
{
    const double y[5] = {1, 4, 2, 8, 5};
    ASSERT_EQ(_VtPlotData(m_id, 1, 5, y, 5), OVRL_OK);
    ASSERT_EQ(_VtPlotSet(m_id, "title=Counts, frame=on"), 2);
    ASSERT_EQ(_VtPlotShow(m_id, 1), OVRL_OK);
    HWND window = nullptr;
    ASSERT_EQ(_VtPlotControl(m_id, 2, &window), OVRL_OK);

    // The first pass checks the window at its original size, the second after it has grown by 60 x
    // 40 pixels.
    for (int grow = 0; grow < 2; ++grow) {
        SCOPED_TRACE(grow);
        if (grow) {
            RECT w {};
            GetWindowRect(window, &w);
            SetWindowPos(
                window, nullptr, 0, 0, w.right - w.left + 60, w.bottom - w.top + 40, SWP_NOMOVE | SWP_NOZORDER);
        }
        // UpdateWindow paints at once instead of waiting for the message loop, so the pixels read
        // below belong to the current size.
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        RECT client {};
        GetClientRect(window, &client);
        std::vector<uint32_t> shown;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(vtsys::harness::windowImageBGRA(window, shown, width, height));

        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Painting the same graph directly into a bitmap of the client size gives the expected
        // picture.
        GrGraphPaint(m_graph, memory, &client, nullptr, 1);
        int differing = 0;
        int drawn = 0;
        // The top left pixel is taken as the background colour, against which drawn pixels are
        // counted.
        const COLORREF background = GetPixel(memory, 0, 0);
        // Every third pixel in each direction is compared, about one in nine, which keeps the test
        // quick.
        for (int yy = 0; yy < client.bottom; yy += 3) {
            for (int xx = 0; xx < client.right; xx += 3) {
                const COLORREF expected = GetPixel(memory, xx, yy);
                if (expected != background)
                    ++drawn;
                if (vtsys::harness::readPixel(window, xx, yy) != expected)
                    ++differing;
            }
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        // Two blank pictures would also be equal; this makes sure that something was drawn.
        EXPECT_GT(drawn, 50);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace plot_window_test
