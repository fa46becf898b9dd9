// Metafiles written as SVG documents (vtsysMetaFileToSvg).
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A drawn element of an SVG document with the stroke and fill it has or
// takes from its groups.
struct MetaSvgShape {
    std::string name;
    std::string stroke;
    std::string fill;
    std::string d;
};

// Reads the document once with a stack of inherited values: a start tag copies the top entry,
// overrides what the element sets itself and pushes the result, and the end tag pops it. A rect
// without a stroke inside a group with stroke "#FF0000" is thus reported with "#ff0000". Values
// given in a style attribute are not looked at.
std::vector<MetaSvgShape> metaSvgShapes(const QByteArray& svg)
{
    std::vector<MetaSvgShape> found;
    // The bottom entry holds SVG's initial values, no stroke and a black fill, for elements that
    // set neither. It also keeps back() valid for the root element.
    std::vector<MetaSvgShape> groups {{"", "none", "black", ""}};
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            MetaSvgShape s = groups.back();
            s.name = xml.name().toString().toStdString();
            if (a.hasAttribute("stroke"))
                s.stroke = a.value("stroke").toString().toLower().toStdString();
            if (a.hasAttribute("fill"))
                s.fill = a.value("fill").toString().toLower().toStdString();
            // Path data is not inherited: without the attribute this is empty and clears what the
            // copy took from the parent.
            s.d = a.value("d").toString().toStdString();
            // Elements that are not shapes are pushed too, because the end-tag branch pops once
            // for whichever element closes.
            groups.push_back(s);
            if (s.name == "path" || s.name == "rect" || s.name == "line" || s.name == "polyline")
                found.push_back(s);
        } else if (xml.isEndElement()) {
            groups.pop_back();
        }
    }
    // Checked after the loop because atEnd() is also true once the reader meets an error; a
    // malformed document would otherwise just look short.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return found;
}

QByteArray metaSvgOf(HMETAFILE mf, int width, int height)
{
    // Asks for the size without a buffer, then has the second call fill that many bytes. A zero
    // size or a differing second answer gives an empty array.
    const UINT size = vtsysMetaFileToSvg(mf, width, height, nullptr, 0);
    QByteArray svg(static_cast<qsizetype>(size), '\0');
    if (!size || vtsysMetaFileToSvg(mf, width, height, svg.data(), size) != size)
        return {};
    return svg;
}

// Two lines of a red pen, then a rectangle of a blue pen and a green brush.
HMETAFILE metaSvgLinesAndRectangle()
{
    HDC rec = CreateMetaFile(nullptr);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(rec, red);
    MoveToEx(rec, 10, 10, nullptr);
    LineTo(rec, 90, 10);
    MoveToEx(rec, 10, 30, nullptr);
    LineTo(rec, 90, 30);
    // The pen changes after both lines, so the lines form one run of equal strokes.
    SelectObject(rec, blue);
    SelectObject(rec, green);
    Rectangle(rec, 20, 40, 80, 70);
    HMETAFILE mf = CloseMetaFile(rec);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
    return mf;
}

} // namespace

TEST(MetaFileSvg, LinesOfOnePenAreOnePath)
{
    HMETAFILE mf = metaSvgLinesAndRectangle();
    ASSERT_NE(mf, nullptr);
    const QByteArray svg = metaSvgOf(mf, 100, 80);
    ASSERT_FALSE(svg.isEmpty());
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 100, 80));

    int redPaths = 0, greenFills = 0;
    for (const MetaSvgShape& s : metaSvgShapes(svg)) {
        if (s.stroke == "#ff0000") {
            ++redPaths;
            EXPECT_EQ(s.name, "path");
            EXPECT_EQ(s.fill, "none");
            // Both lines: two starting points in one outline.
            EXPECT_EQ(std::count(s.d.begin(), s.d.end(), 'M'), 2) << s.d;
        }
        if (s.fill == "#00ff00") {
            ++greenFills;
            EXPECT_EQ(s.stroke, "#0000ff");
        }
    }
    // The counts prove that the loop met the shapes; without them its checks would pass on a
    // document with no red or green in it.
    EXPECT_EQ(redPaths, 1) << svg.toStdString();
    EXPECT_EQ(greenFills, 1) << svg.toStdString();
    EXPECT_TRUE(DeleteMetaFile(mf));
}

TEST(MetaFileSvg, SizeIsGivenAndCopiedOnlyIntoRoom)
{
    HMETAFILE mf = metaSvgLinesAndRectangle();
    ASSERT_NE(mf, nullptr);
    const UINT size = vtsysMetaFileToSvg(mf, 100, 80, nullptr, 0);
    ASSERT_GT(size, 0u);
    // Too small a buffer is left as it was; the size needed is still given.
    std::string small(16, 'x');
    EXPECT_EQ(vtsysMetaFileToSvg(mf, 100, 80, small.data(), static_cast<UINT>(small.size())), size);
    EXPECT_EQ(small, std::string(16, 'x'));
    // Eight bytes more than needed: the answer must be the size, not the room, and the last eight
    // must stay 'x', so not even a closing zero is written past the document.
    std::string room(size + 8, 'x');
    EXPECT_EQ(vtsysMetaFileToSvg(mf, 100, 80, room.data(), static_cast<UINT>(room.size())), size);
    EXPECT_NE(room.find("<svg"), std::string::npos);
    EXPECT_EQ(room.substr(size), std::string(8, 'x'));

    // What cannot be drawn gives nothing.
    EXPECT_EQ(vtsysMetaFileToSvg(mf, 0, 80, nullptr, 0), 0u);
    EXPECT_EQ(vtsysMetaFileToSvg(mf, 100, -1, nullptr, 0), 0u);
    EXPECT_EQ(vtsysMetaFileToSvg(nullptr, 100, 80, nullptr, 0), 0u);
    const RECT frame {0, 0, 1000, 1000};
    HDC erec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
    Rectangle(erec, 1, 1, 9, 9);
    HENHMETAFILE emf = CloseEnhMetaFile(erec);
    ASSERT_NE(emf, nullptr);
    // The enhanced metafile is live but of another kind, so its handle must be refused here even
    // though it is not null.
    EXPECT_EQ(vtsysMetaFileToSvg(reinterpret_cast<HMETAFILE>(emf), 100, 80, nullptr, 0), 0u);
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    EXPECT_TRUE(DeleteMetaFile(mf));
    // A deleted metafile is unknown.
    EXPECT_EQ(vtsysMetaFileToSvg(mf, 100, 80, nullptr, 0), 0u);
}
