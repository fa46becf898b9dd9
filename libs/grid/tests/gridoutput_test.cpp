// Output of a grid as text (file, memory block, clipboard) and as a picture.
#include "grid_owner.h"
#include "ksgrid32.h"
#include "vtutil/files.h"

#include "../src/gridstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gridtest::GridDialog;
using gridtest::Owner;

// Three rows, four columns (numbers below 1 have no leading zero, as the
// utility library writes them): a caption, a two-line column title, two titles
// the owner gives, row titles from the row data, every cell from the owner
// (values in columns 0 and 2, texts in 1 and 3; row 2 of column 3 left
// unanswered), and row 1 as the first row to save.
const char* const kOutColumnTitles[] = {"Area", "Name\nunit", nullptr, nullptr};
const int kOutRowData[] = {101, 102, 103};

// Width arguments are 10 characters for a cell and 6 for a row title, as the padded lines expected
// below show: "   102" and then "      1.75". The description only points at the static arrays, so
// they have to outlive it. The two null column titles are what makes the grid ask its owner for
// columns 2 and 3.
GridDesc outSampleDesc()
{
    GridDesc d = gridtest::gridOf(4, 3, 10, 6);
    d.columnTitles = kOutColumnTitles;
    d.rowData = kOutRowData;
    d.rowFlags = GRID_TITLE_DATA;
    d.caption = "Obj";
    return d;
}

// Row 0 answers .75, A0, -2.5 and a 15-character text, longer than the cell's 10, so that padded
// output has something to cut. Row 2 of column 3 falls through every branch with the request
// untouched, which stands for an empty cell.
void outSampleAnswer(GridRequest& r)
{
    switch (r.code) {
    case GRQ_COLUMN_TITLE:
        gridtest::setText(r, r.column == 2 ? "Perim" : "Note");
        break;
    case GRQ_CELL:
        if (r.column == 0) {
            r.value = r.row + 0.75;
            r.hasValue = 1;
        } else if (r.column == 2) {
            r.value = -2.5 * (r.row + 1);
            r.hasValue = 1;
        } else if (r.column == 1) {
            gridtest::setText(r, "A" + std::to_string(r.row));
        } else if (r.row == 0) {
            gridtest::setText(r, "abcdefghijklmno");
        } else if (r.row == 1) {
            gridtest::setText(r, "xyz");
        }
        break;
    case GRQ_FIRST_SAVE_ROW:
        // The row number goes back in the rowData field; the row and value fields are not used for
        // this answer.
        r.rowData = 1;
        break;
    default:
        break;
    }
}

// Binary mode keeps the CR LF pairs as they are on disk, so comparisons are byte for byte. A file
// that cannot be opened reads as an empty string.
std::string outReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string outFixture(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(KSGRID_TEST_DATA) / name;
    // This check does not stop the caller: a missing fixture is reported by its path, and the
    // comparison then goes on against an empty text.
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return outReadFile(path);
}

std::filesystem::path outTempPath(const char* name)
{
    const char* root = std::getenv("VT_TEST_ROOT");
    // VT_TEST_ROOT wins over the system's temporary folder. The name is used as given, so two
    // calls with one name mean the same file.
    return std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / name;
}

// GridSave into a fresh file; the file's bytes, or "<failed>".
std::string outSaveToFile(HWND item, LONG flags)
{
    const std::filesystem::path path = outTempPath("grid-save.txt");
    const HFILE file = KsOpenFile(path.c_str(), nullptr, OF_CREATE | OF_WRITE);
    EXPECT_NE(file, HFILE_ERROR);
    const LONG result = GridSave(item, file, flags);
    // Closed before the file is read back, and also after a failed save, so the handle does not
    // leak.
    KsCloseFile(file);
    return result == 1 ? outReadFile(path) : std::string("<failed>");
}

// Takes over the block: it is freed here, so a handle can be passed only once. The text has to end
// in a zero, as the string is built from a bare pointer, and it is copied before the unlock. A
// null handle gives "<null>", which cannot be mistaken for an empty text.
std::string outBlockText(HGLOBAL block)
{
    if (!block)
        return "<null>";
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string text = p ? p : "<unlocked>";
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
}

// Every line gets CR LF, the last one too, so the expected text ends as a saved file does. No
// lines give an empty string.
std::string outLines(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* line : lines)
        s += std::string(line) + "\r\n";
    return s;
}

class GridOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the grid is created, so requests made during creation already get the sample
        // answers.
        owner.answer = outSampleAnswer;
        ASSERT_NE(grid.dialog, nullptr);
        ASSERT_NE(grid.create(outSampleDesc()), nullptr);
    }
    // Declared ahead of the grid, which is built from it: members are destroyed in reverse order,
    // so the owner is still there while the grid goes away.
    Owner owner;
    GridDialog grid {owner};
};

TEST_F(GridOutputTest, SavesPaddedAndUnpaddedTextAsTheFixtures)
{
    EXPECT_EQ(outSaveToFile(grid.item, 0), outFixture("grid_padded.txt"));
    EXPECT_EQ(outSaveToFile(grid.item, GRID_SAVE_NO_PADDING), outFixture("grid_unpadded.txt"));
    // The memory block holds the same text as the file.
    EXPECT_EQ(outBlockText(GridToHandle(grid.item, 0)), outFixture("grid_padded.txt"));
    EXPECT_EQ(outBlockText(GridToHandle(grid.item, GRID_SAVE_NO_PADDING)), outFixture("grid_unpadded.txt"));
}

TEST_F(GridOutputTest, FlagsShapeTheText)
{
    // The expected lines show what each bit does. 0x01 drops the caption and column titles, 0x02
    // the row titles with the caption, 0x08 the caption alone. 0x10 writes a decimal comma, and
    // 0x20 starts at the row the owner names. 0x04 turns padding off: the 15-character text is
    // then whole, while the last case, without 0x04, cuts it to "abcdefghij" and right-aligns the
    // rest in 10. The empty cell is nothing after its tab, or ten spaces when padded.
    struct Case {
        LONG flags;
        std::string expected;
    };
    const Case cases[] = {
        {0x01 | 0x04,
            outLines({"101\t.75\tA0\t-2.5\tabcdefghijklmno", "102\t1.75\tA1\t-5\txyz", "103\t2.75\tA2\t-7.5\t"})},
        {0x02 | 0x04,
            outLines({"Area\tName\tPerim\tNote", "\tunit\t\t", ".75\tA0\t-2.5\tabcdefghijklmno", "1.75\tA1\t-5\txyz",
                "2.75\tA2\t-7.5\t"})},
        {0x08 | 0x04,
            outLines({"\tArea\tName\tPerim\tNote", "\t\tunit\t\t", "101\t.75\tA0\t-2.5\tabcdefghijklmno",
                "102\t1.75\tA1\t-5\txyz", "103\t2.75\tA2\t-7.5\t"})},
        {0x10 | 0x04,
            outLines({"Obj\tArea\tName\tPerim\tNote", "\t\tunit\t\t", "101\t,75\tA0\t-2,5\tabcdefghijklmno",
                "102\t1,75\tA1\t-5\txyz", "103\t2,75\tA2\t-7,5\t"})},
        {0x20 | 0x04,
            outLines(
                {"Obj\tArea\tName\tPerim\tNote", "\t\tunit\t\t", "102\t1.75\tA1\t-5\txyz", "103\t2.75\tA2\t-7.5\t"})},
        {0x01 | 0x02,
            outLines({"       .75\t        A0\t      -2.5\tabcdefghij",
                "      1.75\t        A1\t        -5\t       xyz", "      2.75\t        A2\t      -7.5\t          "})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outSaveToFile(grid.item, c.flags), c.expected) << "flags " << c.flags;
        EXPECT_EQ(outBlockText(GridToHandle(grid.item, c.flags)), c.expected) << "flags " << c.flags;
    }
}

TEST_F(GridOutputTest, FirstRowComesFromTheOwnerOnlyWhenAsked)
{
    // Creating the grid may have left requests in the log; clearing it makes the count below cover
    // this one copy.
    owner.requests.clear();
    // 33 = 32 | 1: text without titles from row 1, not a picture.
    EXPECT_EQ(outBlockText(GridToHandle(grid.item, 33)),
        outLines({"   102\t      1.75\t        A1\t        -5\t       xyz",
            "   103\t      2.75\t        A2\t      -7.5\t          "}));
    int asked = 0;
    for (const GridRequest& r : owner.requests)
        asked += r.code == GRQ_FIRST_SAVE_ROW;
    // Once for the whole copy, not once per row or column.
    EXPECT_EQ(asked, 1);

    owner.requests.clear();
    outSaveToFile(grid.item, 0);
    for (const GridRequest& r : owner.requests)
        EXPECT_NE(r.code, GRQ_FIRST_SAVE_ROW);
}

TEST_F(GridOutputTest, OwnerIsToldOfEveryPartItsBeginAndEnd)
{
    owner.requests.clear();
    outSaveToFile(grid.item, 0);
    std::vector<std::pair<int, int>> parts;
    for (const GridRequest& r : owner.requests)
        if (r.code == GRQ_PART_BEGIN || r.code == GRQ_PART_END)
            parts.emplace_back(r.code, r.state);
    // Each pair is the request code and the part it concerns. Part 2 is closed before another
    // opens, but 3 and 4 overlap: 7,3 then 7,4 then 8,3 then 8,4. An owner therefore cannot treat
    // the parts as strictly nested.
    const std::vector<std::pair<int, int>> expected = {{7, 2}, {8, 2}, {7, 3}, {7, 4}, {8, 3}, {8, 4}};
    EXPECT_EQ(parts, expected);
}

TEST_F(GridOutputTest, WriteErrorsAreReported)
{
    // A full disk: every write fails.
    const HFILE full = KsOpenFile("/dev/full", nullptr, OF_WRITE);
    ASSERT_NE(full, HFILE_ERROR);
    EXPECT_EQ(GridSave(grid.item, full, 0), 0);
    KsCloseFile(full);
    // A file open for reading only.
    const std::filesystem::path path = outTempPath("read-only.txt");
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before it is opened again for reading.
    std::ofstream(path) << "x";
    const HFILE reading = KsOpenFile(path.c_str(), nullptr, OF_READ);
    ASSERT_NE(reading, HFILE_ERROR);
    EXPECT_EQ(GridSave(grid.item, reading, 0), 0);
    KsCloseFile(reading);
    EXPECT_EQ(GridSave(grid.item, HFILE_ERROR, 0), 0);
}

TEST_F(GridOutputTest, WritesAtTheFilesCurrentPosition)
{
    const std::filesystem::path path = outTempPath("appended.txt");
    const HFILE file = KsOpenFile(path.c_str(), nullptr, OF_CREATE | OF_WRITE);
    ASSERT_NE(file, HFILE_ERROR);
    // Six bytes: "head", CR and LF, without the terminating zero. They move the file position off
    // the start, so a save that rewound or truncated the file would lose them.
    ASSERT_EQ(KsWriteFile(file, "head\r\n", 6), 6);
    EXPECT_EQ(GridSave(grid.item, file, GRID_SAVE_NO_PADDING), 1);
    KsCloseFile(file);
    EXPECT_EQ(outReadFile(path), "head\r\n" + outFixture("grid_unpadded.txt"));
}

// The copy is made twice from inside an empty folder, first writable and then read-only. The same
// text both times, with the folder still empty, shows that the copy does not depend on the current
// folder.
TEST_F(GridOutputTest, LeavesNoTemporaryFileInTheCurrentFolder)
{
    const std::filesystem::path folder = outTempPath("cwd");
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string text = outBlockText(GridToHandle(grid.item, 0));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // A folder that cannot be written to does not stop the copy either.
    const std::string again = outBlockText(GridToHandle(grid.item, 0));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // The current folder belongs to the whole process, so it is put back before the checks;
    // otherwise later tests would run in this one.
    std::filesystem::current_path(previous);
    EXPECT_EQ(text, outFixture("grid_padded.txt"));
    EXPECT_EQ(again, text);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(GridOutputTest, ClipboardTakesTheSameText)
{
    ASSERT_EQ(GridToClipboard(grid.item, GRID_SAVE_NO_PADDING), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle stays the clipboard's property: it is unlocked but not freed, which is why
    // outBlockText cannot be used here.
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    const char* text = static_cast<const char*>(GlobalLock(data));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), outFixture("grid_unpadded.txt"));
    GlobalUnlock(data);
    // The text copy must not leave a picture beside it; the next test checks the reverse.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    CloseClipboard();
}

TEST_F(GridOutputTest, PictureOnTheClipboardIsAnAnisotropicMetafileOfTheGridsSize)
{
    ASSERT_EQ(GridToClipboard(grid.item, GRID_PICTURE), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    HANDLE data = GetClipboardData(CF_METAFILEPICT);
    ASSERT_NE(data, nullptr);
    const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(data));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
    EXPECT_NE(picture->hMF, nullptr);
    EXPECT_EQ(GetObjectType(picture->hMF), static_cast<DWORD>(OBJ_METAFILE));

    // The size is the grid's on-screen size in hundredths of a millimetre.
    ksgrid::GridState* state = nullptr;
    // The grid writes the address of its own state into the variable. It is only read here and
    // must not be freed.
    SendMessage(grid.item, GM_GETSTATE, 0, reinterpret_cast<LPARAM>(&state));
    ASSERT_NE(state, nullptr);
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // One row title column and four columns of equal width, since this test sets no widths of its
    // own. The height is built the same way from the title and three rows.
    const long width = state->rowTitleWidthPx + 4L * state->columnWidthPx;
    const long height = state->titleHeightPx + 3L * state->rowHeightPx;
    EXPECT_GT(width, 0);
    // Multiplying before dividing keeps the precision of the whole-number arithmetic. At 96 dots
    // per inch, 192 pixels give 192 * 2540 / 96 = 5080, or 50.8 mm.
    EXPECT_EQ(picture->xExt, width * 2540 / dpiX);
    EXPECT_EQ(picture->yExt, height * 2540 / dpiY);
    GlobalUnlock(data);
    CloseClipboard();
}

TEST_F(GridOutputTest, PictureDrawsEachColumnAtTheWidthItHas)
{
    // Unequal on purpose: a picture drawn with one common width would put the edges elsewhere. The
    // 3-pixel column must still have both its edges.
    const std::vector<int> widths = {60, 3, 110, 45};
    ASSERT_EQ(SendMessage(grid.item, GM_SETCOLUMNWIDTHS, widths.size(), reinterpret_cast<LPARAM>(widths.data())), 4);
    ksgrid::GridState* state = nullptr;
    SendMessage(grid.item, GM_GETSTATE, 0, reinterpret_cast<LPARAM>(&state));
    ASSERT_NE(state, nullptr);
    const int w0 = state->rowTitleWidthPx, th = state->titleHeightPx;
    const int H = th + 3 * state->rowHeightPx;
    // The boxes' edges: the row titles' left and right, then the running
    // sums of the widths.
    std::vector<int> edges = {0, w0};
    // With row titles w0 wide, the edges are 0, w0, w0 + 60, w0 + 63, w0 + 173 and w0 + 218; the
    // last is the full width.
    for (int w : widths)
        edges.push_back(edges.back() + w);
    const int W = edges.back();

    HGLOBAL block = GridToHandle(grid.item, GRID_PICTURE);
    ASSERT_NE(block, nullptr);
    METAFILEPICT picture {};
    std::memcpy(&picture, GlobalLock(block), sizeof picture);
    GlobalUnlock(block);
    // Frees only the block that held the structure. The metafile it names is a separate object,
    // still needed for playing and deleted at the end.
    GlobalFree(block);
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen, because a new memory context holds a monochrome bitmap and would give
    // a monochrome one. The 20 spare pixels catch lines drawn past the grid's right edge.
    HBITMAP target = CreateCompatibleBitmap(screen, W + 20, H + 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    const RECT all {0, 0, W + 20, H + 20};
    // A new bitmap's contents are undefined, so it is painted white before black pixels are looked
    // for.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(PlayMetaFile(dc, picture.hMF));
    EXPECT_EQ(picture.xExt, static_cast<LONG>(W) * 2540 / dpiX);
    // Just below the top of the first row, above its texts: black exactly
    // on the edges.
    const int y = th + 1;
    std::vector<int> black;
    for (int x = 0; x < W + 20; ++x)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) == 0)
            black.push_back(x);
    // Comparing the whole list catches a missing line, an extra one and one thicker than a pixel.
    EXPECT_EQ(black, edges);
    // The bitmap has to leave the context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    DeleteMetaFile(picture.hMF);
}

TEST(GridOutputEmpty, ZeroRowsSaveTheTitleLinesOnly)
{
    Owner owner;
    owner.answer = outSampleAnswer;
    GridDialog grid(owner);
    GridDesc d = outSampleDesc();
    d.rows = 0;
    d.rowData = nullptr;
    ASSERT_NE(grid.create(d), nullptr);
    EXPECT_EQ(
        outSaveToFile(grid.item, GRID_SAVE_NO_PADDING), outLines({"Obj\tArea\tName\tPerim\tNote", "\t\tunit\t\t"}));
    // An empty text, not "<failed>": saving nothing to a file still counts as success, whereas the
    // block and the clipboard below report that there was nothing.
    EXPECT_EQ(outSaveToFile(grid.item, GRID_SAVE_NO_TITLES), "");
    // Nothing to copy: no block.
    EXPECT_EQ(GridToHandle(grid.item, GRID_SAVE_NO_TITLES), nullptr);
    EXPECT_EQ(GridToClipboard(grid.item, GRID_SAVE_NO_TITLES), 0);
}

TEST(GridOutputValues, ValuesArrayIsFormattedAndBlankCellsAreSpaces)
{
    Owner owner;
    GridDialog grid(owner);
    // Stored row by row: row 0 is 1.5 and -2, row 1 is 100 and 3. The owner has no answers set, so
    // the cells come from this array.
    const float values[] = {1.5f, -2.0f, 100.0f, 3.0f};
    GridDesc d = gridtest::gridOf(2, 2, 6, 3);
    d.values = values;
    d.columnFlags = GRID_TITLE_INDEX;
    d.rowFlags = GRID_TITLE_INDEX;
    ASSERT_NE(grid.create(d), nullptr);
    // Without a caption the corner is blank, padded to the row titles' width of 3. Index titles
    // count from 0.
    EXPECT_EQ(
        outSaveToFile(grid.item, 0), outLines({"   \t     0\t     1", "  0\t   1.5\t    -2", "  1\t   100\t     3"}));
    EXPECT_EQ(outSaveToFile(grid.item, GRID_SAVE_NO_PADDING | GRID_SAVE_DECIMAL_COMMA),
        outLines({"\t0\t1", "0\t1,5\t-2", "1\t100\t3"}));
}

// Large tables are written in chunks: the rows still come out whole and in
// order.
TEST(GridOutputLarge, ManyRowsComeOutInOrder)
{
    Owner owner;
    GridDialog grid(owner);
    constexpr int rows = 9000, columns = 3;
    std::vector<float> values(size_t(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            values[size_t(r) * columns + c] = static_cast<float>(r) + 0.5f * c;
    // The values are multiples of one half, which a float holds exactly at this size, so the
    // expected text needs no rounding.
    GridDesc d = gridtest::gridOf(columns, rows, 9, 5);
    d.values = values.data();
    d.rowFlags = GRID_TITLE_INDEX;
    d.columnFlags = GRID_TITLE_INDEX;
    ASSERT_NE(grid.create(d), nullptr);
    // Columns hold r, r + 0.5 and r + 1.
    std::string expected = "\t0\t1\t2\r\n";
    // Row 0 needs its own case because .5 is written without a leading zero: the line is "0", "0",
    // ".5", "1", while row 7 gives "7", "7", "7.5", "8".
    for (int r = 0; r < rows; ++r)
        expected += std::to_string(r) + "\t" + std::to_string(r) + "\t" + (r ? std::to_string(r) : "") + ".5\t"
            + std::to_string(r + 1) + "\r\n";
    EXPECT_EQ(outSaveToFile(grid.item, GRID_SAVE_NO_PADDING), expected);
    EXPECT_EQ(outBlockText(GridToHandle(grid.item, GRID_SAVE_NO_PADDING)), expected);
}

// A plain static control is a valid window but no grid, so each call has to notice this for itself
// and answer 0 or null, for text and picture alike.
TEST(GridOutputNoGrid, WindowsWithoutAGridGiveNothing)
{
    HWND plain = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    const std::filesystem::path path = outTempPath("nothing.txt");
    const HFILE file = KsOpenFile(path.c_str(), nullptr, OF_CREATE | OF_WRITE);
    EXPECT_EQ(GridSave(plain, file, 0), 0);
    KsCloseFile(file);
    EXPECT_EQ(GridToHandle(plain, 0), nullptr);
    EXPECT_EQ(GridToHandle(plain, GRID_PICTURE), nullptr);
    EXPECT_EQ(GridToClipboard(plain, 0), 0);
    EXPECT_EQ(GridSave(nullptr, file, 0), 0);
    DestroyWindow(plain);
}

} // namespace
