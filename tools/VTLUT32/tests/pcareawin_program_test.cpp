// The pseudo-colour area statistics window in the program: the table's
// cells hold the division areas numpy.digitize gives times the pixel area
// (8-bit, 12-bit and 16-bit images, with and without an area of interest, a
// spatial calibration and a display range), the limits as intensities;
// its outputs (file, clipboard, spreadsheet) record the VtPcSaveData
// statement only when they succeeded; the view and output options are
// kept in the settings for the next window.
#include "clipboard_text.h"
#include "lut_fixture.h"

#include "batch_run.h"
#include "small_disk.h"

#include "model/programinfo.h"

#include "vtutil/settings.h"

#include "area_oracle.h"
#include "pcmodel.h"

#include "ksgrid_grid.h"
#include "opxaoi.h"
#include "opxcal.h"

#include <vtsys/commdlg.h>
#include <vtsys/winuser.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace luttest {
namespace {

using vtlut::PseudoColorState;

class PcAreaWindow : public LutInProgram {
protected:
    void SetUp() override
    {
        LutInProgram::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::string pattern = areaoracle::scratch("win-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        clearSettings();
    }
    void TearDown() override
    {
        clearSettings();
        vtsys::harness::setFileDialogResponder(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        LutInProgram::TearDown();
    }
    // The window's settings at their first values.
    void clearSettings()
    {
        HKEY key = OpenRootKey(frame, 1, KEY_WRITE);
        if (!key)
            return;
        for (const char* name : {"ReportStyle", "ShowTableStart", "ShowTableEnd", "ShowTableArea", "ShowTablePercent",
                 "GraphStyle", "SaveDivNum"})
            SetRegistryInt("PseudoColor", name, 1, key);
        SetRegistryInt("PseudoColor", "SaveStat", 0, key);
        CloseRootKey(key);
    }

    // Runs the window over `state` with `user` acting in it; the window
    // is closed afterwards when `user` left it open.
    void run(PseudoColorState& state, const std::function<void(HWND)>& user)
    {
        const auto open = tool<int (*)(HWND, PseudoColorState*)>("PcAreaStatisticsForTest");
        ASSERT_NE(open, nullptr);
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            user(dialog);
            if (IsWindow(dialog))
                SendMessage(dialog, WM_COMMAND, 1, 0);
        });
        EXPECT_EQ(open(frame, &state), 0);
        vtsys::harness::setDialogResponder(nullptr);
    }

    std::string folder;
};

// N equal divisions over lower..upper as the model spreads them, with
// colours of their own.
PseudoColorState divisions(HWND frame, int n, int lower, int upper)
{
    PseudoColorState s {};
    s.mainWindow = frame;
    s.divisions = static_cast<int16_t>(n);
    s.lower = static_cast<int16_t>(lower);
    s.upper = static_cast<int16_t>(upper);
    for (int k = 0; k < n; ++k) {
        s.boundaries[size_t(k)] = static_cast<int16_t>(lower + ((k + 1) * (upper - lower)) / n);
        s.red[size_t(k)] = static_cast<uint8_t>(40 * k);
        s.green[size_t(k)] = static_cast<uint8_t>(255 - 30 * k);
        s.blue[size_t(k)] = 100;
    }
    s.scale = 1;
    s.offset = 0;
    s.imageType = IMC_GRAY;
    return s;
}

// What the grid asks its owner for a cell (row and column 0-based, their
// data the division number and the column kind 1-4).
GridRequest cell(HWND dialog, int division, int kind)
{
    GridRequest r {};
    r.code = GRQ_CELL;
    r.row = division - 1;
    r.rowData = division;
    r.columnData = kind;
    SendMessage(dialog, WM_COMMAND, 410, reinterpret_cast<LPARAM>(&r));
    return r;
}

std::string boundsList(const PseudoColorState& s)
{
    std::string t;
    for (int k = 0; k < s.divisions; ++k)
        t += std::to_string(s.boundaries[size_t(k)]) + ",";
    return t;
}

struct AreaCase {
    const char* name;
    int type;
    RECT aoi;                              // right < left: none
    double pixelsPerUnitX, pixelsPerUnitY; // 0: uncalibrated
    int rangeLow, rangeHigh;               // the display range in use; rangeHigh 0: none
};

TEST_F(PcAreaWindow, cellAreasAreNumpyCountsTimesThePixelArea)
{
    if (!areaoracle::haveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const AreaCase cases[] = {
        {"8-bit", IMC_GRAY, {0, 0, -1, 0}, 0, 0, 0, 0},
        {"8-bit in a box, calibrated", IMC_GRAY, {3, 2, 30, 17}, 4, 2.5, 0, 0},
        {"8-bit through a display range 30-200", IMC_GRAY, {0, 0, -1, 0}, 0, 0, 30, 200},
        {"12-bit", IMC_GRAY12, {0, 0, -1, 0}, 0, 0, 0, 0},
        {"12-bit through a display range 100-3000, in a box", IMC_GRAY12, {2, 2, 20, 20}, 5, 5, 100, 3000},
        {"16-bit", IMC_GRAY16, {0, 0, -1, 0}, 0, 0, 0, 0},
        {"16-bit in a box, calibrated", IMC_GRAY16, {5, 1, 22, 19}, 0.3, 7, 0, 0},
        {"16-bit through a display range 1000-30000", IMC_GRAY16, {0, 0, -1, 0}, 2, 2, 1000, 30000},
        {"16-bit through a range, in a box", IMC_GRAY16, {1, 1, 33, 9}, 0, 0, 1000, 30000},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = 37, height = 23;
        const CORIMG image = randomImage(c.type, width, height, 1, 99);
        OPXCAL cal = nullptr;
        double pixelArea = 1.0;
        if (c.pixelsPerUnitX > 0) {
            cal = OpxCalCreateSpatial();
            ASSERT_NE(cal, nullptr);
            ASSERT_EQ(
                OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, 0, const_cast<double*>(&c.pixelsPerUnitX)), 0);
            ASSERT_EQ(
                OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, 0, const_cast<double*>(&c.pixelsPerUnitY)), 0);
            ASSERT_EQ(OpxCalSetSpatial(image, cal), 0);
            pixelArea = (1.0 / c.pixelsPerUnitX) * (1.0 / c.pixelsPerUnitY);
        }
        HWND view = show(image);
        if (c.aoi.right >= c.aoi.left) {
            RECT box = c.aoi;
            ASSERT_EQ(VtAoiCreateBox(&box), 0);
        }
        PseudoColorState s = divisions(frame, 7, 20, 230);
        if (c.rangeHigh > 0) {
            s.rangeInUse = 1;
            s.rangeLow = c.rangeLow;
            s.rangeHigh = c.rangeHigh;
        }
        const std::vector<uint8_t> bytes = frameBytes(image);
        const std::string raw = folder + "pixels.raw";
        writeBytes(raw, bytes.data(), bytes.size());
        std::ostringstream program;
        program << "v = np.fromfile('" << raw << "', dtype=" << (c.type == IMC_GRAY ? "np.uint8" : "'<u2'")
                << ").astype(np.int64).reshape(" << height << ", " << width << ")\n";
        if (c.aoi.right >= c.aoi.left)
            program << "v = v[" << c.aoi.top << ":" << c.aoi.bottom + 1 << ", " << c.aoi.left << ":" << c.aoi.right + 1
                    << "]\n";
        program << "v = v.ravel()\nb = np.array([" << boundsList(s) << "])\n";
        // 12-bit values above 4095 count as 4095.
        if (c.type == IMC_GRAY12)
            program << "v = np.minimum(v, 4095)\n";
        if (c.rangeHigh > 0) {
            // Bins of 16 values of a 16-bit image, of one value otherwise:
            // a bin is in the first division whose limit its first value
            // does not pass.
            const int step = c.type == IMC_GRAY16 ? 16 : 1;
            program << "lim = " << c.rangeLow << " + b * " << c.rangeHigh - c.rangeLow << " // 255\n"
                    << "c = np.bincount(np.digitize((v // " << step << ") * " << step
                    << ", lim[:-1], right=True), minlength=len(b))\n";
        } else {
            // 256 bins: the display level of a value is its top 8 bits.
            program << (c.type == IMC_GRAY ? "d = v\n"
                    : c.type == IMC_GRAY12 ? "d = v >> 4\n"
                                           : "d = v >> 8\n")
                    << "d = d[(d >= 20) & (d <= 230)]\n"
                       "c = np.bincount(np.digitize(d, b[:-1], right=True), minlength=len(b))\n";
        }
        program << "pa = (1.0 / " << (c.pixelsPerUnitX > 0 ? c.pixelsPerUnitX : 1.0) << ") * (1.0 / "
                << (c.pixelsPerUnitY > 0 ? c.pixelsPerUnitY : 1.0) << ")\n"
                << "print(' '.join(repr(float(x) * pa) for x in c))\n";
        const std::vector<std::string> lines = areaoracle::numpyLines(program.str());
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
        std::vector<double> expected;
        std::istringstream in(lines[0]);
        for (double x; in >> x;)
            expected.push_back(x);
        ASSERT_EQ(expected.size(), 7u) << lines[0];
        EXPECT_EQ(pixelArea,
            (1.0 / (c.pixelsPerUnitX > 0 ? c.pixelsPerUnitX : 1.0))
                * (1.0 / (c.pixelsPerUnitY > 0 ? c.pixelsPerUnitY : 1.0)));

        run(s, [&](HWND dialog) {
            double total = 0;
            for (int d = 1; d <= 7; ++d) {
                const GridRequest area = cell(dialog, d, 3);
                EXPECT_EQ(area.hasValue, 1);
                EXPECT_EQ(area.value, expected[size_t(d - 1)]) << "division " << d;
                total += expected[size_t(d - 1)];
                // Limits as intensities (scale 1, offset 0): the level
                // after the previous division's last, and its last.
                EXPECT_EQ(cell(dialog, d, 1).value, d == 1 ? 20 : s.boundaries[size_t(d - 2)] + 1);
                EXPECT_EQ(cell(dialog, d, 2).value, s.boundaries[size_t(d - 1)]);
            }
            if (c.rangeHigh == 0) {
                EXPECT_NEAR(s.total, total, 1e-9 * total);
                for (int d = 1; d <= 7; ++d)
                    EXPECT_NEAR(cell(dialog, d, 4).value, expected[size_t(d - 1)] / s.total * 100, 1e-9);
            }
        });
        closeAll();
        if (cal)
            OpxCalFreeSpatial(cal);
        (void)view;
    }
}

std::string savedText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Saved, appended and copied from the menu: each records its statement;
// a save that fails is said and records nothing.
TEST_F(PcAreaWindow, outputsRecordTheirStatementsOnlyWhenDone)
{
    show(randomImage(IMC_GRAY, 30, 20, 1, 5));
    PseudoColorState s = divisions(frame, 4, 64, 191);
    const std::string good = folder + "areas.pc", bad = folder + "none/areas.pc";
    std::string chosen;
    // A save asks before it overwrites, an append does not; neither offers
    // read-only; both offer the area tables.
    bool appending = false;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        EXPECT_TRUE(d.save);
        EXPECT_EQ(d.defaultExtension, "pc");
        EXPECT_EQ((d.flags & OFN_OVERWRITEPROMPT) != 0, !appending) << d.title;
        EXPECT_NE(d.flags & OFN_HIDEREADONLY, 0u);
        EXPECT_EQ(d.filter.size() == 2 ? d.filter[1] : std::string(), "*.pc");
        return std::vector<std::string> {chosen};
    });
    std::string copied, saved, appended;
    struct Step {
        const char* name;
        UINT command;
        std::string path;
        std::string recorded; // "" nothing
    };
    run(s, [&](HWND dialog) {
        const Step steps[] = {
            {"save", 102, good, "VtPcSaveData(\"" + good + "\", S_HEADER + S_X_AXIS)"},
            {"save where no folder is", 102, bad, ""},
            {"copy", 107, "", "VtPcSaveData(\"\", S_CLIPBOARD + S_HEADER + S_X_AXIS)"},
            {"statistics on, append", 104, good,
                "VtPcSaveData(\"" + good + "\", S_APPEND + S_HEADER + S_X_AXIS + S_STATS)"},
            {"append where no folder is", 104, bad, ""},
            {"header off, copy", 107, "", "VtPcSaveData(\"\", S_CLIPBOARD + S_X_AXIS + S_STATS)"},
            {"save cancelled", 102, "", ""},
            {"append cancelled", 104, "", ""},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            if (std::string(step.name).rfind("statistics on", 0) == 0)
                SendMessage(dialog, WM_COMMAND, 130, 0);
            if (std::string(step.name).rfind("header off", 0) == 0)
                SendMessage(dialog, WM_COMMAND, 125, 0);
            chosen = step.path;
            appending = step.command == 104;
            ResetStatementBuffer();
            vtsys::harness::clearShownMessageBoxes();
            SendMessage(dialog, WM_COMMAND, step.command, 0);
            const std::string recorded = RecordedText();
            if (step.recorded.empty()) {
                EXPECT_EQ(recorded, "");
                // A failure is said with the file's name; a cancel says nothing.
                const auto& boxes = vtsys::harness::shownMessageBoxes();
                ASSERT_EQ(boxes.size(), step.path.empty() ? 0u : 1u);
                if (!step.path.empty()) {
                    EXPECT_NE(boxes[0].text.find(step.path), std::string::npos) << boxes[0].text;
                }
            } else {
                EXPECT_NE(recorded.find(step.recorded), std::string::npos) << recorded;
            }
            if (step.command == 107)
                copied = clipboardText();
            if (step.command == 102 && !step.recorded.empty())
                saved = savedText(good);
        }
        appended = savedText(good);
    });
    // The saved table: its titles and four division lines.
    const auto rows = areaoracle::tableFields(saved);
    ASSERT_EQ(rows.size(), 5u) << saved;
    EXPECT_EQ(rows[0][0], "       区分");
    EXPECT_EQ(rows[1][0], "         1");
    EXPECT_EQ(rows[1][1], "        64");
    EXPECT_EQ(rows[4][2], "       191");
    // Appended after it: the table again and the two statistics lines.
    EXPECT_EQ(appended.rfind(saved, 0), 0u);
    EXPECT_EQ(areaoracle::tableFields(appended).size(), 5u + 7u);
    // The last copy: division numbers and statistics, no titles.
    const auto copiedRows = areaoracle::tableFields(copied);
    ASSERT_EQ(copiedRows.size(), 6u) << copied;
    EXPECT_EQ(copiedRows[0][0], "         1");
    EXPECT_EQ(copiedRows[4][0], "   Minimum");
    EXPECT_FALSE(std::filesystem::exists(folder + "none"));
}

// The view (graph, bar style, columns) and the output options division
// numbers and statistics are the next window's; the titles option is not
// kept.
TEST_F(PcAreaWindow, viewAndOutputOptionsAreKept)
{
    show(randomImage(IMC_GRAY, 30, 20, 1, 5));
    PseudoColorState s = divisions(frame, 4, 64, 191);
    run(s, [&](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, 118, 0);  // graph
        SendMessage(dialog, WM_COMMAND, 122, 0);  // bars
        SendMessage(dialog, WM_COMMAND, 1112, 0); // lower limit off
        SendMessage(dialog, WM_COMMAND, 127, 0);  // division numbers off
        SendMessage(dialog, WM_COMMAND, 130, 0);  // statistics on
        SendMessage(dialog, WM_COMMAND, 125, 0);  // titles off
    });
    HKEY key = OpenRootKey(frame, 1, KEY_READ);
    ASSERT_NE(key, nullptr);
    struct Kept {
        const char* name;
        LONG value;
    };
    const Kept kept[] = {{"ReportStyle", 0}, {"GraphStyle", 0}, {"ShowTableStart", 0}, {"ShowTableEnd", 1},
        {"ShowTableArea", 1}, {"ShowTablePercent", 1}, {"SaveDivNum", 0}, {"SaveStat", 1}};
    for (const Kept& k : kept)
        EXPECT_EQ(GetRegistryInt("PseudoColor", k.name, -5, key), k.value) << k.name;
    CloseRootKey(key);

    // The next window shows the graph; switching to the table with every
    // column off turns all four on.
    run(s, [&](HWND dialog) {
        HMENU menu = GetMenu(dialog);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuState(menu, 118, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
        EXPECT_EQ(GetMenuState(menu, 127, MF_BYCOMMAND) & MF_CHECKED, 0u);
        EXPECT_EQ(GetMenuState(menu, 130, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
        for (UINT c : {1113u, 1114u, 1115u})
            SendMessage(dialog, WM_COMMAND, c, 0);
        SendMessage(dialog, WM_COMMAND, 116, 0);
        for (UINT c : {1112u, 1113u, 1114u, 1115u})
            EXPECT_EQ(GetMenuState(menu, c, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED)) << c;
    });
}

// What the window recorded (a save with statistics, a copy), replayed by a
// headless run on the same image after the pseudo-colour's own
// statements, writes the same table.
TEST_F(PcAreaWindow, recordedOutputsReplayHeadlessToTheSameTable)
{
    if (!areaoracle::haveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const std::string tif = folder + "grey16.tif";
    const auto made = areaoracle::numpyLines("import tifffile\nrng = np.random.default_rng(72)\n"
                                             "tifffile.imwrite('"
        + tif + "', rng.integers(0, 65536, size=(30, 40), dtype=np.uint16))\nprint('ok')\n");
    ASSERT_EQ(made, std::vector<std::string> {"ok"});
    ASSERT_GE(VtWsLoad(tif.c_str(), "tif"), 0);
    vtsys::harness::pumpPending();
    PseudoColorState s = divisions(frame, 6, 30, 220);
    const std::string saved = folder + "window.pc", replayed = folder + "replay.pc";
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {saved}; });
    ResetStatementBuffer();
    run(s, [&](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, 130, 0); // statistics on
        SendMessage(dialog, WM_COMMAND, 102, 0); // save
        SendMessage(dialog, WM_COMMAND, 107, 0); // copy
    });
    std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("VtPcSaveData(\"\", S_CLIPBOARD + S_HEADER + S_X_AXIS + S_STATS)"), std::string::npos)
        << recorded;
    const size_t at = recorded.find(saved);
    ASSERT_NE(at, std::string::npos) << recorded;
    recorded.replace(at, saved.size(), replayed);
    const std::string home = folder + "replay-home";
    const batch_run::Outcome o = batch_run::runMacro("Main",
        "Sub Main()\r\n Dim ret As Long, doc As Long, r As Long\r\n doc = VtWsLoad(\"" + tif
            + "\", \"tif\")\r\n r = VtPcSetDivisions(6)\r\n r = VtPcSetRange(-1, 30, 220)\r\n"
            + batch_run::macroLines(recorded) + " Print \"ret \" & CStr(ret)\r\nEnd Sub\r\n",
        {"XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("ret 0"), std::string::npos) << o.out << o.err;
    const std::string table = savedText(saved);
    EXPECT_EQ(areaoracle::tableFields(table).size(), 1u + 6u + 2u) << table;
    EXPECT_EQ(savedText(replayed), table);
}

// A copy that cannot be made (the user's data folder and the temporary
// folder on a read-only disk, so that the table's temporary file cannot be
// written) is said and records nothing, for the clipboard and for the
// spreadsheet alike.
TEST_F(PcAreaWindow, aCopyThatCannotBeMadeIsSaidAndRecordsNothing)
{
    show(randomImage(IMC_GRAY, 30, 20, 1, 5));
    PseudoColorState s = divisions(frame, 4, 64, 191);
    const std::string disk = folder + "disk";
    std::filesystem::create_directories(disk);
    const std::string data = GetUserDataFolder();
    const char* was = std::getenv("TMPDIR");
    const std::string tmp = was ? was : "";
    struct Outcome {
        std::string recorded;
        std::vector<std::string> said;
    };
    std::vector<Outcome> outcomes;
    {
        batch_run::SmallDisk small(disk);
        if (!small.mounted())
            GTEST_SKIP() << small.reason();
        ASSERT_TRUE(small.readOnly());
        SetUserDataFolder(disk);
        setenv("TMPDIR", disk.c_str(), 1);
        run(s, [&](HWND dialog) {
            for (UINT command : {107u, 109u}) {
                ResetStatementBuffer();
                vtsys::harness::clearShownMessageBoxes();
                SendMessage(dialog, WM_COMMAND, command, 0);
                Outcome o;
                o.recorded = RecordedText();
                for (const auto& box : vtsys::harness::shownMessageBoxes())
                    o.said.push_back(box.text);
                outcomes.push_back(o);
            }
        });
        SetUserDataFolder(data);
        if (was)
            setenv("TMPDIR", tmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    ASSERT_EQ(outcomes.size(), 2u);
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.recorded, "");
        ASSERT_EQ(o.said.size(), 1u);
        EXPECT_NE(o.said[0].find("nothing was copied"), std::string::npos) << o.said[0];
    }
}

// With only the area and percentage columns shown, the table has two value
// columns, titled absolute area and relative area, each showing the value
// its title names; every column off leaves no table, and the table view
// chosen again turns all four on.
TEST_F(PcAreaWindow, theTableShowsTheColumnsChosen)
{
    show(randomImage(IMC_GRAY, 30, 20, 1, 5));
    PseudoColorState s = divisions(frame, 4, 64, 191);
    std::string twoColumns, fourColumns;
    bool tableWithoutColumns = true;
    run(s, [&](HWND dialog) {
        const auto gridText = [&] {
            HGLOBAL block = GridToHandle(GetDlgItem(dialog, 410), GRID_SAVE_NO_PADDING);
            if (!block)
                return std::string();
            std::string text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
            GlobalFree(block);
            return text;
        };
        SendMessage(dialog, WM_COMMAND, 1112, 0);
        SendMessage(dialog, WM_COMMAND, 1113, 0);
        twoColumns = gridText();
        SendMessage(dialog, WM_COMMAND, 1114, 0);
        SendMessage(dialog, WM_COMMAND, 1115, 0);
        tableWithoutColumns = !gridText().empty();
        SendMessage(dialog, WM_COMMAND, 118, 0);
        SendMessage(dialog, WM_COMMAND, 116, 0);
        fourColumns = gridText();
    });
    EXPECT_FALSE(tableWithoutColumns);
    const auto split = [](const std::string& text) {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            std::vector<std::string> fields;
            std::istringstream f(line);
            for (std::string field; std::getline(f, field, '\t');)
                fields.push_back(field);
            rows.push_back(fields);
        }
        return rows;
    };
    const auto two = split(twoColumns), four = split(fourColumns);
    ASSERT_EQ(two.size(), 5u) << twoColumns;
    ASSERT_EQ(four.size(), 5u) << fourColumns;
    EXPECT_EQ(two[0], (std::vector<std::string> {"区分", "絶対面積", "相対面積 (%)"}));
    EXPECT_EQ(four[0], (std::vector<std::string> {"区分", "下限値", "上限値", "絶対面積", "相対面積 (%)"}));
    double total = 0;
    for (int d = 1; d <= 4; ++d) {
        SCOPED_TRACE(d);
        ASSERT_EQ(two[size_t(d)].size(), 3u);
        ASSERT_EQ(four[size_t(d)].size(), 5u);
        EXPECT_EQ(two[size_t(d)][1], four[size_t(d)][3]);
        EXPECT_EQ(two[size_t(d)][2], four[size_t(d)][4]);
        EXPECT_EQ(std::atoi(four[size_t(d)][1].c_str()), d == 1 ? 64 : s.boundaries[size_t(d - 2)] + 1);
        EXPECT_EQ(std::atoi(four[size_t(d)][2].c_str()), s.boundaries[size_t(d - 1)]);
        total += std::atof(two[size_t(d)][1].c_str());
    }
    for (int d = 1; d <= 4; ++d)
        EXPECT_NEAR(std::atof(two[size_t(d)][2].c_str()), std::atof(two[size_t(d)][1].c_str()) / total * 100, 1e-4);
}

// Without divisions the window shows an empty table and an empty graph and
// copies a table without division lines; without an image window the
// areas stay as they were.
TEST_F(PcAreaWindow, noDivisionsAndNoImage)
{
    show(randomImage(IMC_GRAY, 30, 20, 1, 5));
    PseudoColorState none = divisions(frame, 0, 0, 255);
    std::string copied;
    run(none, [&](HWND dialog) {
        for (UINT c : {118u, 122u, 120u, 116u})
            SendMessage(dialog, WM_COMMAND, c, 0);
        UpdateWindow(dialog);
        SendMessage(dialog, WM_COMMAND, 107, 0);
        copied = clipboardText();
    });
    EXPECT_EQ(copied, "       区分\t     下限値\t       上限値\t      絶対面積\t%% of total\r\n");
    EXPECT_EQ(none.total, 0);
    closeAll();
    PseudoColorState s = divisions(frame, 3, 0, 255);
    s.areas[0] = 7;
    s.total = 7;
    run(s, [&](HWND) {});
    EXPECT_EQ(s.areas[0], 7) << "no image: the areas are kept";
    EXPECT_EQ(s.total, 7);
}

} // namespace
} // namespace luttest
