// Output of the graph: metafile pictures and their declared size, SVG and
// bitmap files, the clipboard and printing to the PDF printer.
#include "graph_internal.h"
#include "ksgrph32.h"
#include "output_internal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Five points per plot: y = k + i for plot k, x = 0 .. 4.
const double kOutputXs[5] = {0, 1, 2, 3, 4};
// All values lie within 0 to 4, the y range that outputPlotData reports, so no point falls outside
// the axes.
const double kOutputYs[3][5] = {{1, 3, 2, 4, 3}, {2, 1, 3, 1, 2}, {0, 2, 4, 2, 0}};

// Serves the constant tables above, so the pointers it hands out stay valid for the whole run. The
// range is fixed and not computed from the values.
LONG CALLBACK outputPlotData(LONG code, HGRPLOT plot, GrPlotRequest* request)
{
    LONG which = 0;
    GrPlotControl(plot, GRP_USERDATA, 0, 0, &which);
    if (code == GRQ_RANGE) {
        request->xMin = 0;
        request->xMax = 4;
        request->yMin = 0;
        request->yMax = 4;
        request->y2Min = 0;
        request->y2Max = 1;
    } else if (code == GRQ_DATA) {
        request->count = 5;
        request->xMin = 0;
        request->xMax = 4;
        request->x = GrDataSource {GR_DOUBLE, kOutputXs, 0, sizeof(double), 0, 0};
        // Plots after the third reuse the rows from the start: plot index 3 draws row 0 again.
        request->y = GrDataSource {GR_DOUBLE, kOutputYs[which % 3], 0, sizeof(double), 0, 0};
    }
    return 0;
}

constexpr LONG kOutputNoLegend = 0x00FF & ~GRS_LEGEND;

// A line graph of `plots` plots in distinct colours, without markers.
HGRGRAPH outputLineGraph(int plots, const std::vector<COLORREF>& colours = {}, LONG style = 0x00FF)
{
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_TYPE | GRC_SET, GRT_LINE, 0, nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, style, 0, nullptr);
    for (int k = 0; k < plots; ++k) {
        HGRPLOT p = GrPlotCreate(g, nullptr);
        GrText name {};
        std::snprintf(name.text, sizeof name.text, "Plot %d", k + 1);
        // Plots beyond the end of the list share this default, which appears in an SVG as #c80000.
        name.colour = k < static_cast<int>(colours.size()) ? colours[k] : RGB(200, 0, 0);
        GrPlotControl(p, GRP_NAME | GRC_SET, 0, 0, &name);
        GrPlotControl(p, GRP_MARKERMODE | GRC_SET, GRM_NONE << 16, 0, nullptr);
        // The index goes in before the callback, so that outputPlotData never reads an unset one.
        GrPlotControl(p, GRP_USERDATA | GRC_SET, 0, k, nullptr);
        GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&outputPlotData));
    }
    return g;
}

// A copy of a METAFILEPICT's fields, usable after the block is unlocked. It does not own the
// metafile, whose handle is good only as long as the picture exists.
struct OutputPictureInfo {
    LONG mm = 0, xExt = 0, yExt = 0;
    HMETAFILE metafile = nullptr;
};

// Leaves the block's ownership with the caller. If the block cannot be locked the result is all
// zero, so the size checks in the tests fail instead of reading through a null pointer.
OutputPictureInfo outputPictureOf(HGLOBAL picture)
{
    OutputPictureInfo info;
    if (const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(picture))) {
        info = OutputPictureInfo {p->mm, p->xExt, p->yExt, p->hMF};
        GlobalUnlock(picture);
    }
    return info;
}

// The metafile is an object apart from the block that names it, so both have to be freed, and the
// handle must be read before the block goes. Only for pictures the test owns: those fetched from
// the clipboard belong to the clipboard.
void outputDestroyPicture(HGLOBAL picture)
{
    DeleteMetaFile(outputPictureOf(picture).metafile);
    GlobalFree(picture);
}

std::string outputLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Drawn line elements of an SVG document in document order, each as its
// kind and stroke colour ("path #c80000"); group colours pass on to their
// children.
std::vector<std::string> outputSvgLines(const QByteArray& svg)
{
    std::vector<std::string> found;
    QXmlStreamReader xml(svg);
    // A stack with one stroke colour per open element. The bottom entry is SVG's initial value,
    // none, and stays when all elements are closed, so back() is valid at the root.
    std::vector<std::string> inherited {"none"};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const std::string name = xml.name().toString().toStdString();
            std::string stroke = xml.attributes().hasAttribute("stroke")
                ? outputLower(xml.attributes().value("stroke").toString().toStdString())
                : inherited.back();
            // Pushed for every element, drawn or not, because every end tag pops one. For a path
            // without a stroke inside a group with stroke "#C80000" the group's colour is on top,
            // and the result is "path #c80000".
            inherited.push_back(stroke);
            if (name == "path" || name == "polyline" || name == "line")
                found.push_back(name + " " + stroke);
        } else if (xml.isEndElement()) {
            inherited.pop_back();
        }
    }
    // A parse error also ends the loop, so it is reported here; what was found up to that point is
    // still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return found;
}

// Counts equal entries of outputSvgLines, so three red paths become one key "path #c80000" with
// the value 3.
std::map<std::string, int> outputSvgStrokes(const QByteArray& svg)
{
    std::map<std::string, int> counts;
    for (const std::string& line : outputSvgLines(svg))
        ++counts[line];
    return counts;
}

// Adds up all kinds of element with the given colour by comparing the end of each key: "path
// #c80000" once and "line #c80000" twice give 3 for "#c80000". The colour must be in lower case,
// as the keys are.
int outputStrokesOf(const std::map<std::string, int>& strokes, const std::string& colour)
{
    int n = 0;
    for (const auto& [key, count] : strokes)
        if (key.size() > colour.size() && key.compare(key.size() - colour.size(), colour.size(), colour) == 0)
            n += count;
    return n;
}

// A file that cannot be opened gives an empty array, which then fails the caller's checks on the
// content.
QByteArray outputRead(const fs::path& p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ids handed out from now on: system objects and memory blocks made
// between two marks and still alive are what a call left behind.
struct OutputIdMark {
    uint32_t gdi = 0;
    uint32_t memory = 0;

    // Makes a throwaway pen and a throwaway block just to read their ids, then frees both. This
    // relies on ids that grow with each new object and are not handed out again in between.
    static OutputIdMark now()
    {
        HPEN pen = CreatePen(PS_SOLID, 1, 0);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1);
        const OutputIdMark m {vtHandleId(pen), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block))};
        DeleteObject(pen);
        GlobalFree(block);
        return m;
    }
};

struct OutputLeft {
    int metafiles = 0, fonts = 0, contexts = 0, blocks = 0;
};

// Looks up every id between the two marks and counts those that still name a live object. What was
// made and freed again in that span no longer has a type or a size and is not counted.
OutputLeft outputLeftBetween(const OutputIdMark& a, const OutputIdMark& b)
{
    OutputLeft left;
    // Both ends are left out because they are the marks' own pens: marks 10 and 15 check 11 to 14.
    for (uint32_t id = a.gdi + 1; id < b.gdi; ++id) {
        switch (GetObjectType(vtHandleFromId<HGDIOBJ>(id))) {
        case OBJ_METAFILE:
            ++left.metafiles;
            break;
        case OBJ_FONT:
            ++left.fonts;
            break;
        case OBJ_DC:
        case OBJ_METADC:
        case OBJ_MEMDC:
            ++left.contexts;
            break;
        default:
            break;
        }
    }
    // GlobalSize gives 0 for a handle that is no longer valid, so only surviving blocks are
    // counted.
    for (uint32_t id = a.memory + 1; id < b.memory; ++id)
        if (GlobalSize(reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(id))) != 0)
            ++left.blocks;
    return left;
}

// Gives each test an empty folder of its own and points the PDF printer at its "prints" subfolder,
// so that a test can tell what it printed by listing that folder. The folder name is fixed, so two
// runs with the same root would disturb each other.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        m_dir = fs::path(root ? root : fs::temp_directory_path().string()) / "graph-output";
        // Clears what an interrupted earlier run may have left; the tests count files and would
        // include it.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "prints");
        // Both variables are set for the whole process, replace existing values and are not put
        // back in TearDown.
        setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
        setenv("VISTREL_PRINT_DIR", (m_dir / "prints").c_str(), 1);
        HDC screen = GetDC(nullptr);
        m_dpiX = GetDeviceCaps(screen, LOGPIXELSX);
        m_dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    void TearDown() override
    {
        // Empties the clipboard so that a picture copied by one test is not found by the next.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        fs::remove_all(m_dir);
    }

    // The order is whatever the directory gives, so callers check that there is exactly one file
    // before using the first.
    std::vector<fs::path> prints() const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(m_dir / "prints"))
            out.push_back(e.path());
        return out;
    }

    fs::path m_dir;
    int m_dpiX = 0, m_dpiY = 0;
};

// pdfinfo's answer for one field of a PDF, empty when it cannot be had.
std::string outputPdfField(const fs::path& pdf, const std::string& field)
{
    // The quotes keep a path with spaces in one piece; error output is dropped so that only fields
    // are read.
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string value;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        // The name must start the line and be followed directly by the colon, so "Pages" matches
        // "Pages:   3" but not "Page size:". What follows is trimmed at both ends, giving "3".
        if (s.rfind(field + ":", 0) == 0) {
            value = s.substr(field.size() + 1);
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of("\r\n ") + 1);
        }
    }
    pclose(pipe);
    return value;
}

// The shell returns a non-zero status when the program is not found, and the tests that need it
// then skip themselves.
bool outputHavePdfinfo()
{
    return std::system("pdfinfo -v >/dev/null 2>&1") == 0;
}

TEST_F(OutputTest, PictureDeclaresItsSizeInHundredthsOfAMillimetre)
{
    // The expected extents below are worked out for 96 pixels per inch, so another resolution
    // stops the test here.
    ASSERT_EQ(m_dpiX, 96);
    ASSERT_EQ(m_dpiY, 96);
    // The right and bottom edges count as pixels of the picture: 0 to 400 is 401 pixels, and 401 x
    // 2540 / 96 = 10609.8 gives 10610. An empty rectangle is therefore still one pixel, 26.46
    // rounded to 26.
    struct Case {
        RECT rect;
        LONG xExt, yExt; // (w + 1) x 2540 / 96, rounded
    } cases[] = {
        {{0, 0, 400, 300}, 10610, 7964},
        {{10, 20, 410, 320}, 10610, 7964}, // moved to the origin
        {{0, 0, 0, 0}, 26, 26},
        {{5, 5, 104, 54}, 2646, 1323},
    };
    HGRGRAPH g = outputLineGraph(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.right - c.rect.left << " x " << c.rect.bottom - c.rect.top);
        HGLOBAL h = GrGraphToHandle(g, nullptr, &c.rect);
        ASSERT_NE(h, nullptr);
        const OutputPictureInfo info = outputPictureOf(h);
        EXPECT_EQ(info.mm, MM_ANISOTROPIC);
        EXPECT_EQ(info.xExt, c.xExt);
        EXPECT_EQ(info.yExt, c.yExt);
        EXPECT_EQ(GetObjectType(info.metafile), static_cast<DWORD>(OBJ_METAFILE));
        outputDestroyPicture(h);
    }
    // A right edge left of the left one is refused with a null handle, unlike the empty rectangle
    // above, which gives a picture.
    const RECT inverted {100, 100, 50, 50};
    EXPECT_EQ(GrGraphToHandle(g, nullptr, &inverted), nullptr);
    EXPECT_EQ(GrGraphToHandle(g, nullptr, nullptr), nullptr);
    EXPECT_EQ(GrGraphToHandle(nullptr, nullptr, &cases[0].rect), nullptr);
    GrGraphDestroy(g);
}

// The rendering changes the graph's fonts, colours and metrics only while
// it runs, also when it fails.
TEST_F(OutputTest, RenderingLeavesTheGraphAsItWas)
{
    HGRGRAPH g = outputLineGraph(2);
    HFONT own = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Serif");
    GrText title {};
    std::strcpy(title.text, "Counts");
    title.colour = RGB(0, 0, 200);
    title.font = vtHandleId(own);
    GrGraphControl(g, GRC_TITLE | GRC_SET, 0, 0, &title);
    // The title font and this background are unusual values, so a rendering that put defaults back
    // would show up in the comparison.
    GrGraphControl(g, GRC_BACKGROUND | GRC_SET, 0, RGB(1, 2, 3), nullptr);
    const RECT paint {0, 0, 300, 200};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    HGDIOBJ old = SelectObject(memory, bitmap);
    GrGraphPaint(g, memory, &paint, nullptr, 1); // a plot rectangle of its own
    // A copy of the whole record, so that the byte comparison below also catches changes in fields
    // that have no check of their own.
    const GrGraph before = *ksgrph::graphRecord(g);

    // The second rectangle is inverted and takes the failing path, where the temporary settings
    // have to be undone as well.
    const RECT rects[] = {{0, 0, 400, 300}, {0, 0, -5, 10}};
    for (const RECT& r : rects) {
        HGLOBAL h = GrGraphToHandle(g, nullptr, &r);
        if (h)
            outputDestroyPicture(h);
        const GrGraph& after = *ksgrph::graphRecord(g);
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0) << "rect right " << r.right;
        EXPECT_EQ(after.title.font, vtHandleId(own));
        EXPECT_EQ(after.background, RGB(1, 2, 3));
        EXPECT_EQ(after.fixedMetrics, 0);
    }
    // The bitmap must be out of the context before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(own);
    GrGraphDestroy(g);
}

// Reports the kind of context it was given through user, which has to be the address of a DWORD,
// then draws one line in a colour that no plot in these tests uses.
void CALLBACK outputDrawOnTop(HDC dc, LONG_PTR user)
{
    *reinterpret_cast<DWORD*>(user) = GetObjectType(dc);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x12, 0x34, 0x56));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 400, 300);
    // The pen is taken out of the context before it is deleted, since a selected object must not
    // be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The caller's drawing lands in the same picture, after (on top of) the
// graph: the last stroked element of its SVG.
TEST_F(OutputTest, DrawingFunctionDrawsOnTopOfTheGraphInTheSamePicture)
{
    HGRGRAPH g = outputLineGraph(1, {RGB(0xC8, 0, 0)});
    const RECT r {0, 0, 400, 300};
    DWORD kind = 0;
    HGLOBAL h = GrGraphToHandleEx(g, nullptr, &r, outputDrawOnTop, reinterpret_cast<LONG_PTR>(&kind));
    ASSERT_NE(h, nullptr);
    // The function ran before the call returned, and on a metafile context, so its line was
    // recorded along with the graph and not painted over it later.
    EXPECT_EQ(kind, static_cast<DWORD>(OBJ_METADC));
    const fs::path file = m_dir / "on-top.svg";
    ASSERT_EQ(GrPictureToFile(h, file.c_str()), GR_FILE_WRITTEN);
    const QByteArray svg = outputRead(file);
    const auto strokes = outputSvgStrokes(svg);
    EXPECT_EQ(outputStrokesOf(strokes, "#123456"), 1);
    const std::vector<std::string> lines = outputSvgLines(svg);
    // Stops the test on an empty list, for which back() would be undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "path #123456");
    // Without a function the picture has no such line.
    HGLOBAL plain = GrGraphToHandleEx(g, nullptr, &r, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(GrPictureToFile(plain, (m_dir / "plain.svg").c_str()), GR_FILE_WRITTEN);
    EXPECT_EQ(outputStrokesOf(outputSvgStrokes(outputRead(m_dir / "plain.svg")), "#123456"), 0);
    outputDestroyPicture(h);
    outputDestroyPicture(plain);
    GrGraphDestroy(g);
}

// A line plot is one path of its colour however many segments it has (the
// legend, which would add each plot's marker in its colour, is off).
TEST_F(OutputTest, SvgHoldsOnePathPerPlot)
{
    const std::vector<COLORREF> colours {RGB(0xC8, 0, 0), RGB(0, 0x90, 0), RGB(0x10, 0x20, 0xF0)};
    // The three colours above as outputSvgLines spells them, in the same order and in lower case.
    const char* names[] = {"#c80000", "#009000", "#1020f0"};
    HGRGRAPH g = outputLineGraph(3, colours, kOutputNoLegend);
    const RECT r {0, 0, 400, 300};
    HGLOBAL h = GrGraphToHandle(g, nullptr, &r);
    ASSERT_NE(h, nullptr);
    const fs::path file = m_dir / "three.svg";
    ASSERT_EQ(GrPictureToFile(h, file.c_str()), GR_FILE_WRITTEN);
    const QByteArray svg = outputRead(file);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    // The 400 x 300 rectangle includes its edge pixels here too, hence 401 x 301.
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 401, 301));
    // The declared size is the picture's: 401 pixels at 96 per inch.
    EXPECT_TRUE(svg.contains("width=\"106.098mm\" height=\"79.6396mm\"")) << svg.left(300).toStdString();
    const auto strokes = outputSvgStrokes(svg);
    for (const char* colour : names)
        EXPECT_EQ(outputStrokesOf(strokes, colour), 1) << colour;
    outputDestroyPicture(h);
    GrGraphDestroy(g);
}

// The ending of the name decides the format, in upper or lower case. An unknown ending is a bad
// name, while a good name in a missing folder is a failed write. One picture serves all cases, so
// writing a file must not use it up.
TEST_F(OutputTest, PictureFilesOfEachKind)
{
    HGRGRAPH g = outputLineGraph(2, {RGB(0xC8, 0, 0), RGB(0, 0x90, 0)});
    const RECT r {0, 0, 200, 100};
    HGLOBAL h = GrGraphToHandle(g, nullptr, &r);
    ASSERT_NE(h, nullptr);
    struct Case {
        const char* name;
        LONG result;
        bool image; // read back as a 201 x 101 bitmap
    } cases[] = {
        {"graph.svg", GR_FILE_WRITTEN, false},
        {"GRAPH.PNG", GR_FILE_WRITTEN, true},
        {"graph.bmp", GR_FILE_WRITTEN, true},
        {"graph.gif", GR_FILE_BADNAME, false},
        {"no-folder/graph.png", GR_FILE_NOTWRITTEN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_dir / c.name;
        EXPECT_EQ(GrPictureToFile(h, file.c_str()), c.result);
        EXPECT_EQ(fs::exists(file), c.result == GR_FILE_WRITTEN);
        if (c.image) {
            const QImage img(QString::fromStdString(file.string()));
            EXPECT_EQ(img.size(), QSize(201, 101));
        }
    }
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString((m_dir / "graph.svg").string())).isValid());
    // Only the files asked for were left: no temporary files beside them.
    size_t files = 0;
    // Counts regular files only, which leaves out the "prints" folder; the three are the SVG, PNG
    // and BMP files.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u);
    // A missing picture and a missing name have results of their own.
    EXPECT_EQ(GrPictureToFile(nullptr, (m_dir / "x.svg").c_str()), GR_FILE_BADPICTURE);
    EXPECT_EQ(GrPictureToFile(h, nullptr), GR_FILE_BADNAME);
    outputDestroyPicture(h);
    GrGraphDestroy(g);
}

// The clipboard gets the picture with its bitmap and its SVG beside it.
TEST_F(OutputTest, ClipboardGetsPictureBitmapAndSvg)
{
    HGRGRAPH g = outputLineGraph(2, {RGB(0xC8, 0, 0), RGB(0, 0x90, 0)}, kOutputNoLegend);
    const RECT r {0, 0, 400, 300};
    ASSERT_EQ(GrGraphToClipboard(g, nullptr, &r), 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    // Registering a name that is already known returns the same id, so this finds the format the
    // library registered.
    const UINT svgFormat = RegisterClipboardFormat("image/svg+xml");
    EXPECT_TRUE(IsClipboardFormatAvailable(svgFormat));

    // Asking whether a format is present works without opening the clipboard, but fetching data
    // does not. The handles fetched belong to the clipboard, so the test does not free them and
    // reads them before closing it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    const OutputPictureInfo info = outputPictureOf(GetClipboardData(CF_METAFILEPICT));
    EXPECT_EQ(info.mm, MM_ANISOTROPIC);
    EXPECT_EQ(info.xExt, 10610);
    EXPECT_EQ(info.yExt, 7964);
    EXPECT_EQ(GetObjectType(info.metafile), static_cast<DWORD>(OBJ_METAFILE));

    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    BITMAPINFOHEADER head {};
    // Makes sure that the block is large enough for the header before it is copied out.
    ASSERT_GE(GlobalSize(dib), sizeof head);
    std::memcpy(&head, GlobalLock(dib), sizeof head);
    // Bitmap rows are padded to whole 32-bit units: 401 pixels of 3 bytes are 1203 bytes, and
    // (9624 + 31) / 32 = 301 units make 1204.
    const size_t stride = ((401 * 24 + 31) / 32) * 4;
    EXPECT_EQ(head.biWidth, 401);
    EXPECT_EQ(head.biHeight, 301);
    EXPECT_EQ(head.biBitCount, 24);
    // At 24 bits there is no colour table, so the block is exactly the header and 301 rows: 40 +
    // 1204 x 301 = 362444 bytes.
    EXPECT_EQ(GlobalSize(dib), sizeof head + stride * 301);
    GlobalUnlock(dib);

    HANDLE svg = GetClipboardData(svgFormat);
    ASSERT_NE(svg, nullptr);
    // The byte array copies the text, so it stays valid after the block is unlocked.
    const QByteArray doc(static_cast<const char*>(GlobalLock(svg)), static_cast<qsizetype>(GlobalSize(svg)));
    GlobalUnlock(svg);
    EXPECT_TRUE(QSvgRenderer(doc).isValid());
    const auto strokes = outputSvgStrokes(doc);
    EXPECT_EQ(outputStrokesOf(strokes, "#c80000"), 1);
    EXPECT_EQ(outputStrokesOf(strokes, "#009000"), 1);
    CloseClipboard();
    GrGraphDestroy(g);
}

// A clipboard held by another thread: result 2, and neither the picture's
// block nor its metafile is left behind.
TEST_F(OutputTest, BusyClipboardLeavesNoPictureBehind)
{
    HGRGRAPH g = outputLineGraph(1);
    const RECT r {0, 0, 120, 80};
    ASSERT_EQ(GrGraphToClipboard(g, nullptr, &r), 0); // whatever is made once per process
    std::promise<void> opened, done;
    // An open clipboard belongs to the thread that opened it, so a second thread is needed to make
    // it busy. It signals through opened once it holds the clipboard, then waits for done before
    // closing it.
    std::thread holder([&opened, release = done.get_future()]() mutable {
        OpenClipboard(nullptr);
        opened.set_value();
        release.wait();
        CloseClipboard();
    });
    opened.get_future().wait();
    // Both marks are taken while the other thread only waits, so the ids between them come from
    // the refused copy.
    const OutputIdMark before = OutputIdMark::now();
    EXPECT_EQ(GrGraphToClipboard(g, nullptr, &r), 2);
    const OutputIdMark after = OutputIdMark::now();
    // The clipboard must be released and the thread finished before this thread can open it for
    // the last check.
    done.set_value();
    holder.join();
    const OutputLeft left = outputLeftBetween(before, after);
    EXPECT_EQ(left.metafiles, 0);
    EXPECT_EQ(left.blocks, 0);
    EXPECT_EQ(left.fonts, 0);
    EXPECT_EQ(left.contexts, 0);
    // The earlier copy is still there, untouched.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(outputPictureOf(GetClipboardData(CF_METAFILEPICT)).xExt, 3201); // 121 x 2540 / 96
    CloseClipboard();
    GrGraphDestroy(g);
}

// Every way of printing puts one page in one PDF named after the document,
// and leaves the graph with the window colour as its background.
TEST_F(OutputTest, PrintingWritesOnePage)
{
    if (!outputHavePdfinfo())
        GTEST_SKIP() << "pdfinfo is not installed";
    // Lambdas without captures convert to the plain function pointer, which lets the three calls
    // share one loop. Only the first has a result to check.
    struct Case {
        const char* name;
        void (*print)(HGRGRAPH);
    } cases[] = {
        {"dialog", [](HGRGRAPH g) { EXPECT_EQ(gpmPrintGraph(nullptr, g), 0); }},
        {"default printer", [](HGRGRAPH g) { gpmPrintGraphEx(nullptr, g, 0); }},
        {"dialog, Ex", [](HGRGRAPH g) { gpmPrintGraphEx(nullptr, g, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGRGRAPH g = outputLineGraph(3, {RGB(0xC8, 0, 0), RGB(0, 0x90, 0), RGB(0x10, 0x20, 0xF0)});
        // A colour unlike the window's, so that the check after printing can tell that the
        // background was really changed.
        GrGraphControl(g, GRC_BACKGROUND | GRC_SET, 0, RGB(9, 9, 9), nullptr);
        const GrGraph before = *ksgrph::graphRecord(g);
        c.print(g);
        const std::vector<fs::path> files = prints();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(outputPdfField(files[0], "Pages"), "1");
        EXPECT_EQ(outputPdfField(files[0], "Title"), "\xE7\xB7\x9A\xEF\xBD\xB8\xEF\xBE\x9E\xEF\xBE\x97\xEF\xBE\x8C");
        const GrGraph& after = *ksgrph::graphRecord(g);
        EXPECT_EQ(after.background, GetSysColor(COLOR_WINDOW));
        // The title and both axis labels, with their fonts and colours, must come back byte for
        // byte.
        EXPECT_EQ(std::memcmp(&after.title, &before.title, sizeof before.title), 0);
        EXPECT_EQ(std::memcmp(&after.xLabel, &before.xLabel, sizeof before.xLabel), 0);
        EXPECT_EQ(std::memcmp(&after.yLabel, &before.yLabel, sizeof before.yLabel), 0);
        // Removed so that the next case again finds exactly one file.
        fs::remove(files[0]);
        GrGraphDestroy(g);
    }
}

// Calls printCopies directly, without a dialog: three copies make three pages of a single
// document, and the result is the number of pages printed.
TEST_F(OutputTest, EachCopyIsAPageOfItsOwn)
{
    if (!outputHavePdfinfo())
        GTEST_SKIP() << "pdfinfo is not installed";
    HGRGRAPH g = outputLineGraph(1);
    HDC dc = CreateDC(nullptr, VTSYS_PDF_PRINTER_NAME, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ksgrph::printCopies(dc, g, 3, "Copies"), 3);
    DeleteDC(dc);
    const std::vector<fs::path> files = prints();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(outputPdfField(files[0], "Pages"), "3");
    GrGraphDestroy(g);
}

// The abort callback has no parameter for a counter of the test's own, so it is a global that the
// test resets before use.
int g_outputPagesEnded = 0;
// A non-zero result lets printing go on. The first call gives 1 < 2 and continues; the second
// gives 2 < 2, which is false and cancels the job.
BOOL CALLBACK outputRefuseSecondPage(HDC, int)
{
    return ++g_outputPagesEnded < 2;
}

// A page that cannot be ended abandons the whole document: no PDF and no
// temporary file is left, the printer font is deleted, the graph's blocks
// are put back and the context can start a new document.
TEST_F(OutputTest, FailingPageEndAbandonsTheDocument)
{
    HGRGRAPH g = outputLineGraph(1);
    const GrGraph before = *ksgrph::graphRecord(g);
    HDC dc = CreateDC(nullptr, VTSYS_PDF_PRINTER_NAME, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    g_outputPagesEnded = 0;
    ASSERT_EQ(SetAbortProc(dc, outputRefuseSecondPage), 1);
    // Objects the library and the system make once per process (the
    // default font) are made before the count starts.
    HDC screen = GetDC(nullptr);
    const RECT warm {0, 0, 100, 100};
    GrGraphPaint(g, screen, &warm, nullptr, 1);
    ReleaseDC(nullptr, screen);
    const OutputIdMark start = OutputIdMark::now();
    // The result is 0 and not 1, although the first page had been ended: the abandoned document
    // counts as nothing printed.
    EXPECT_EQ(ksgrph::printCopies(dc, g, 3, "Refused"), 0);
    const OutputIdMark end = OutputIdMark::now();
    EXPECT_EQ(g_outputPagesEnded, 2); // the third copy was not started
    EXPECT_TRUE(prints().empty());
    EXPECT_EQ(outputLeftBetween(start, end).fonts, 0);
    const GrGraph& after = *ksgrph::graphRecord(g);
    EXPECT_EQ(std::memcmp(&after.title, &before.title, sizeof before.title), 0);
    EXPECT_EQ(std::memcmp(&after.yLabel, &before.yLabel, sizeof before.yLabel), 0);
    // Without this the counter, already at 2, would refuse the next document as well.
    SetAbortProc(dc, nullptr);
    DOCINFO info {};
    info.cbSize = sizeof info;
    info.lpszDocName = "Again";
    // Starting a document succeeds only if the abandoned one is no longer open on this context.
    EXPECT_GT(StartDoc(dc, &info), 0);
    // Aborted straight away, as only the start matters here and no PDF is wanted.
    EXPECT_GT(AbortDoc(dc), 0);
    DeleteDC(dc);
    GrGraphDestroy(g);
}

} // namespace
