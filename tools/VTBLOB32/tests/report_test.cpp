// The tool's report object as the report interface asks it: registered with
// the program's report interface at the start, and its handler answering
// availability, the item's text and the item itself for the active image.
#include "engine_fixture.h"
#include "histogram.h"
#include "ksgrid_grid.h"
#include "report_client.h"
#include "vtrpt32.h"

#include <array>
#include <cstring>
#include <string>

namespace {

using Handler = HGLOBAL (*)(const RptObjRequest*, HWND);

// Asks the tool module's exported report handler for items and checks each answer against the
// tool's window fields and the active image's record. ask() sends a request with code 0 for
// availability or 1 for delivery; for delivery, format 1 gives text, and formats 2 and 3 ask for
// the item itself. Tests first count an image, then place windows in the tool's fields, since
// availability and pictures depend on both. Delivered blocks belong to the test, so textOf() and
// pictureOf() free them.
class ReportObject : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns only from that function; the wrapper stops
        // here too, before module is used.
        ASSERT_NO_FATAL_FAILURE(CountTool::SetUp());
        handler = reinterpret_cast<Handler>(GetProcAddress(module, "BlobObjHandler"));
        ASSERT_NE(handler, nullptr);
    }

    void TearDown() override
    {
        // Runs after failed tests as well, so windows left in the tool's fields are destroyed here
        // and the fields cleared before the base class takes the tool down.
        blob::Tool& t = e->tool();
        for (HWND* w : {&t.histogram, &t.scattergram, &t.statistics, &t.classesTable, &t.popDensity, &t.cluster,
                 &t.rangeStatistics}) {
            if (*w)
                DestroyWindow(*w);
            *w = nullptr;
        }
        CountTool::TearDown();
    }

    // The request as the interface passes it: the name as asked and as
    // matched.
    static RptObjRequest requestOf(LONG what, DWORD format, const char* name) { return {what, format, name, name}; }

    // The request lives on this stack frame, so it is valid only during the handler call. A block
    // returned for delivery passes to the caller.
    HGLOBAL ask(LONG what, LONG format, const char* name)
    {
        const RptObjRequest r = requestOf(what, static_cast<DWORD>(format), name);
        return handler(&r, frame);
    }

    bool available(const char* name) { return ask(0, 0, name) != nullptr; }

    static std::string textOf(HGLOBAL block)
    {
        if (!block)
            return "<none>";
        const char* p = static_cast<const char*>(GlobalLock(block));
        std::string s = p ? std::string(p, strnlen(p, GlobalSize(block))) : std::string("<unlocked>");
        GlobalUnlock(block);
        GlobalFree(block);
        return s;
    }

    // A real but invisible window without a grid. Its class knows nothing of the tool, so
    // destroying it leaves the tool's field set and the test must clear that itself.
    static HWND plainWindow()
    {
        return CreateWindow("STATIC", "", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    }

    // The assertions here leave only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // after that record() is non-null.
    void countSquare()
    {
        openSquare();
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_NE(record(), nullptr);
    }

    Handler handler = nullptr;
};

TEST_F(ReportObject, ItemsAreAvailableWhileTheirWindowsAreOpen)
{
    ASSERT_NO_FATAL_FAILURE(countSquare());
    blob::Tool& t = e->tool();
    struct Case {
        const char* name;
        // A pointer to member lets one loop walk through different window fields of the same tool.
        HWND blob::Tool::*window;
    };
    const Case table[] = {
        {"BlbDistr", &blob::Tool::histogram},
        {"BlbDistr 面積", &blob::Tool::histogram},
        {"BlbScatter", &blob::Tool::scattergram},
        {"BlbScatter Chart", &blob::Tool::scattergram},
        {"BlbStats Table", &blob::Tool::statistics},
        {"blbstats table", &blob::Tool::statistics},
        {"BlbClasses Table", &blob::Tool::classesTable},
        {"BlbPopDens Table", &blob::Tool::popDensity},
        {"BlbCluster Table", &blob::Tool::cluster},
        {"BLBRANGES TABLE", &blob::Tool::rangeStatistics},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(available(c.name)) << "closed";
        t.*c.window = plainWindow();
        EXPECT_TRUE(available(c.name)) << "open";
        DestroyWindow(t.*c.window);
        // The field still holds a non-null handle that names no window, so a mere null check in
        // the handler would fail here.
        EXPECT_FALSE(available(c.name)) << "destroyed, not yet forgotten";
        t.*c.window = nullptr;
    }
    // Tables are named exactly; other names are no items.
    t.statistics = plainWindow();
    // The statistics window is open at this point, so these refusals come from the names alone.
    EXPECT_FALSE(available("BlbStats Table 2"));
    EXPECT_FALSE(available("Stats"));
    EXPECT_FALSE(available(""));
}

TEST_F(ReportObject, NothingWithoutACountedActiveImage)
{
    blob::Tool& t = e->tool();
    // Both windows are opened first, leaving the image, and then its count, as the only thing
    // missing.
    t.statistics = plainWindow();
    t.histogram = plainWindow();
    EXPECT_FALSE(available("BlbStats Table")) << "no image";
    openSquare();
    EXPECT_FALSE(available("BlbStats Table")) << "not counted";
    // Even text, which needs no open window, needs a counted image.
    EXPECT_EQ(ask(1, 1, "BlbDistr"), nullptr);
    EXPECT_EQ(handler(nullptr, nullptr), nullptr);
}

TEST_F(ReportObject, TextNamesTheItemAndTheGraphsMeasurements)
{
    ASSERT_NO_FATAL_FAILURE(countSquare());
    // The graph captions are built from these two choices: the histogram names the first, the
    // scattergram both, joined by a semicolon.
    record()->xMeasurement = OPXBLB_M_AREA;
    record()->yMeasurement = OPXBLB_M_PERIMETER;
    // Text is answered whether or not the window is open.
    EXPECT_EQ(textOf(ask(1, 1, "BlbDistr")), "BlbDistr 面積");
    EXPECT_EQ(textOf(ask(1, 1, "BlbScatter")), "BlbScatter 面積;周囲長");
    EXPECT_EQ(textOf(ask(1, 1, "BlbStats Table")), "BlbStats Table");
    // Matching ignores case, but the answer keeps the spelling that was asked.
    EXPECT_EQ(textOf(ask(1, 1, "blbcluster table")), "blbcluster table");
    EXPECT_EQ(ask(1, 1, "Something"), nullptr);
}

TEST_F(ReportObject, AnItemItselfNeedsItsWindow)
{
    ASSERT_NO_FATAL_FAILURE(countSquare());
    blob::Tool& t = e->tool();
    EXPECT_EQ(ask(1, 2, "BlbStats Table"), nullptr) << "closed";
    EXPECT_EQ(ask(1, 3, "BlbDistr"), nullptr) << "closed";
    // Open, but without a grid to render.
    t.statistics = plainWindow();
    // The same kind of window is enough for availability, so null here comes from the absent grid.
    EXPECT_EQ(ask(1, 2, "BlbStats Table"), nullptr);
}

INT_PTR CALLBACK plainDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A picture block's mapping mode and extents; the block and its metafile
// are freed.  {-1, -1, -1} for no picture.
std::array<LONG, 3> pictureOf(HGLOBAL block)
{
    std::array<LONG, 3> shape {-1, -1, -1};
    if (!block)
        return shape;
    if (GlobalSize(block) == sizeof(METAFILEPICT))
        if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(block))) {
            shape = {p->mm, p->xExt, p->yExt};
            // The metafile is a separate GDI object that freeing the block would leave behind; its
            // handle must be read while the block is locked.
            if (p->hMF)
                DeleteMetaFile(p->hMF);
            GlobalUnlock(block);
        }
    GlobalFree(block);
    return shape;
}

TEST_F(ReportObject, ATableItemIsThePictureOfItsWindowsGrid)
{
    ASSERT_NO_FATAL_FAILURE(countSquare());
    // A table window as the tool's table windows are: a grid in item 1068.
    static const VtDlgItem items[] = {{1068, "STATIC", "", WS_VISIBLE | WS_BORDER, 0, 4, 4, 200, 100}};
    static const VtDlgTemplate dialogTemplate
        = {nullptr, 1998, "Table", WS_POPUP | WS_CAPTION, 0, 0, 220, 120, items, 1, "MS Sans Serif", 8};
    HWND table = CreateDialogIndirectParam(nullptr, &dialogTemplate, nullptr, &plainDialog, 0);
    ASSERT_NE(table, nullptr);
    static const float values[] = {1.5f, 2.5f, 3.5f, 4.5f};
    GridDesc desc {};
    // Two columns by two rows use exactly the four values above.
    desc.columns = 2;
    desc.rows = 2;
    desc.cellWidth = 8;
    desc.rowTitleWidth = 6;
    desc.values = values;
    desc.columnFlags = GRID_TITLE_INDEX;
    desc.rowFlags = GRID_TITLE_INDEX;
    HWND grid = GridCreate(table, 1068, &desc);
    ASSERT_NE(grid, nullptr);
    // From here TearDown destroys the table through this field.
    e->tool().cluster = table;
    const std::array<LONG, 3> picture = pictureOf(ask(1, 3, "BlbCluster Table"));
    // Positive extents rule out a match of two failed pictures, both {-1, -1, -1}. The comparison
    // below covers mapping mode and extents, not the drawn content.
    EXPECT_GT(picture[1], 0);
    EXPECT_GT(picture[2], 0);
    EXPECT_EQ(picture, pictureOf(GridToHandle(GetDlgItem(table, 1068), GRID_PICTURE)));
    EXPECT_EQ(ask(1, 3, "BlbStats Table"), nullptr) << "another table's window is closed";
}

TEST_F(ReportObject, TheHistogramItemFollowsTheHistogramWindow)
{
    ASSERT_NO_FATAL_FAILURE(countSquare());
    record()->xMeasurement = OPXBLB_M_AREA;
    using Entries = const blob::HistogramEntries* (*)();
    auto entries = reinterpret_cast<Entries>(GetProcAddress(module, "BlobHistogramEntries"));
    ASSERT_NE(entries, nullptr);
    EXPECT_FALSE(available("BlbDistr")) << "closed";
    EXPECT_EQ(ask(1, 3, "BlbDistr"), nullptr) << "no picture while closed";
    entries()->openHistogram();
    ASSERT_NE(e->tool().histogram, nullptr);
    EXPECT_TRUE(available("BlbDistr"));
    EXPECT_FALSE(available("BlbScatter")) << "the scattergram stays closed";
    EXPECT_EQ(textOf(ask(1, 1, "BlbDistr")), "BlbDistr 面積");
    // The picture of another measurement leaves the window's choice as it was.
    record()->measEnabled[OPXBLB_M_CENTRX] = 1;
    // The name asks for X Center while the record is set to area; drawing it must not leave the
    // record changed.
    const std::array<LONG, 3> picture = pictureOf(ask(1, 3, "BlbDistr X Center"));
    EXPECT_GT(picture[1], 0);
    EXPECT_GT(picture[2], 0);
    EXPECT_EQ(record()->xMeasurement, OPXBLB_M_AREA);
    DestroyWindow(e->tool().histogram);
    // The tool's own window clears its field when destroyed, unlike the plain windows above.
    EXPECT_EQ(e->tool().histogram, nullptr);
    EXPECT_FALSE(available("BlbDistr"));
}

TEST_F(ReportObject, IsRegisteredWithTheReportInterfaceOnce)
{
    ASSERT_NO_FATAL_FAILURE(countSquare());
    // The generator finds the tool's object and its statistics item, whose
    // caption the handler answers.
    rpttest::ReportClient generator;
    const std::string list = generator.services();
    // Takes the first service; without a semicolon find gives npos and the whole list is used.
    const std::string service = list.substr(0, list.find(';'));
    ASSERT_FALSE(service.empty()) << list;
    EXPECT_EQ(generator.listed(service), 1u);
    HCONV conv = generator.object(service.c_str());
    ASSERT_NE(conv, nullptr);
    // The trailing comma makes sure the entry ends there and is not the start of a longer name.
    EXPECT_NE(generator.text(conv, "Data Objects").find("BlbStats Table,"), std::string::npos);
    EXPECT_EQ(generator.text(conv, "BlbStats Table", CF_TEXT), "BlbStats Table");
    // A later start registers nothing again.
    using Start = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto start = reinterpret_cast<Start>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_EQ(start(nullptr, frame, 0, 0, 0, -1, nullptr), 1);
    // Comparing the whole list would reveal a second entry under any name.
    EXPECT_EQ(generator.services(), list);
}

} // namespace
