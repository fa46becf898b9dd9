// The distance tool in the program (its main frame and image windows
// in-process): a line drawn with the mouse measured in calibrated units,
// saved with a TIFF file (tag 40107 read with tifffile) and opened again,
// the line width the command sets on the lines, and a tool code the
// command refuses leaving the measurement tool's armed tool as it was.
#include "batch_run.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"

#include <ksovr50.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace distanceprogram {
namespace {

using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

class DistanceInProgram : public ToolInProgram {
protected:
    DistanceInProgram()
        : ToolInProgram("Vtmsur32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("Distances")); }
    void TearDown() override { closeTool(); }

    // A new image of 200 x 150 with x 0.5 and y 1.0 µm a pixel.
    CORIMG calibratedImage() const
    {
        const LONG doc = VtWsCreate(200, 150, 72, IMC_GRAY);
        EXPECT_GE(doc, 0);
        vtsys::harness::pumpPending();
        const CORIMG image = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
        OPXCAL cal = OpxCalCreateSpatial();
        double ppu[2] = {2.0, 1.0};
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("µm"));
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, 0, &ppu[0]);
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, 0, &ppu[1]);
        EXPECT_EQ(OpxCalSetSpatial(image, cal), 0);
        return image;
    }

    POINT toClient(HWND view, POINT at) const
    {
        POINT client {};
        PointListRequest request {view, &at, &client, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return client;
    }
    void drag(HWND view, POINT from, POINT to) const
    {
        const POINT p = toClient(view, from), q = toClient(view, to);
        vtsys::harness::mouseDown(view, p.x, p.y);
        vtsys::harness::mouseMove(view, (p.x + q.x) / 2, (p.y + q.y) / 2, MK_LBUTTON);
        vtsys::harness::mouseMove(view, q.x, q.y, MK_LBUTTON);
        vtsys::harness::mouseUp(view, q.x, q.y);
        vtsys::harness::pumpPending();
    }

    // The distance overlay of the image (tag -859), null without one.
    static CkGraphOverlay* overlayOf(CORIMG image)
    {
        void* pointer = nullptr;
        LONG size = 0;
        if (CorImgGetDataSize(image, -859, &size) != 0 || size != static_cast<LONG>(sizeof pointer))
            return nullptr;
        return CorImgGetData(image, -859, &pointer) == 0 ? static_cast<CkGraphOverlay*>(pointer) : nullptr;
    }
    static CkGraphObj* firstLine(CkGraphOverlay* overlay)
    {
        return overlay ? overlay->GetObjectA(GO_ALL, 0, RUNTIME_CLASS(CkGraphObjLine), 0) : nullptr;
    }
};

bool tifffilePresent()
{
    return std::system("/usr/bin/python3 -c 'import tifffile' >/dev/null 2>&1") == 0;
}

// tifffile reads tag 40107: the block's header (magic, version, one
// distance, the colour yellow), its length 76 + 16 and the line's ends.
const char* kTagOracle = R"PY(
import struct, sys
import tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    tag = t.pages[0].tags.get(40107)
    if tag is None:
        print('no tag 40107'); sys.exit()
    b = tag.value if isinstance(tag.value, bytes) else bytes(tag.value)
    head = struct.unpack_from('<4I', b, 0)
    line = struct.unpack_from('<4i', b, 76) if len(b) >= 92 else None
    print('%d %x %x %d %x %s' % (len(b), head[0], head[1], head[2], head[3], line))
)PY";

TEST_F(DistanceInProgram, LineMeasuredInCalibratedUnitsAndKeptWithTiff)
{
    const CORIMG image = calibratedImage();
    const HWND view = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(VtDistTool(26), 0);
    // A 45 degree line of 71 x 71 pixels: sqrt((71 x 0.5)^2 + 71^2) µm.
    drag(view, {20, 20}, {91, 91});
    LONG n = -1;
    ASSERT_EQ(VtDistGetLong(0, 0, &n), 0);
    ASSERT_EQ(n, 1);
    const double expected = std::hypot(71 * 0.5, 71.0);
    float length = 0;
    ASSERT_EQ(VtDistGetSng(20, 0, &length), 0);
    EXPECT_NEAR(length, expected, 1e-3);
    float stats[9] = {};
    ASSERT_EQ(VtDistGetSng(21, 9, stats), 0);
    EXPECT_NEAR(stats[0], expected, 1e-3); // shortest
    EXPECT_NEAR(stats[2], expected, 1e-3); // longest
    EXPECT_NEAR(stats[7], expected, 1e-3); // sum
    EXPECT_EQ(stats[8], 1.0f);

    // The width the command sets goes onto the line.
    ASSERT_EQ(VtDistSetLong(8, 7), 0);
    CkGraphObj* line = firstLine(overlayOf(image));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPenWidth(), 7);

    if (!tifffilePresent())
        GTEST_SKIP() << "tifffile is not installed";
    const std::string folder = batch_run::dataFolder() + "distance-tag/";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    ASSERT_EQ(VtWsSaveAs((folder + "a.tif").c_str(), "tif"), 0);
    const std::string script = folder + "tag.py", result = folder + "tag.out";
    batch_run::writeText(script, kTagOracle);
    std::system(("/usr/bin/python3 '" + script + "' '" + folder + "a.tif' > '" + result + "' 2>&1").c_str());
    std::ifstream f(result);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()),
        "92 10208040 50000 1 ffff (20, 20, 91, 91)\n");

    closeImagesUnsaved();
    ASSERT_GE(VtWsLoad((folder + "a.tif").c_str(), "tif"), 0);
    vtsys::harness::pumpPending();
    const CORIMG reopened = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    OPXCAL cal = OpxCalCreateSpatial();
    double ppu[2] = {2.0, 1.0};
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 0, 0, &ppu[0]);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXELS_PER_UNIT, 1, 0, &ppu[1]);
    ASSERT_EQ(OpxCalSetSpatial(reopened, cal), 0);
    n = -1;
    ASSERT_EQ(VtDistGetLong(0, 0, &n), 0);
    EXPECT_EQ(n, 1);
    length = 0;
    ASSERT_EQ(VtDistGetSng(20, 0, &length), 0);
    EXPECT_NEAR(length, expected, 1e-3);
}

TEST_F(DistanceInProgram, RefusedToolCodeLeavesTheMeasurementToolArmed)
{
    calibratedImage();
    // The measurement tool's line tool (VtMeasTool(MEAS_LENGTH)).
    ASSERT_EQ(VtMeasTool(4), 0);
    ASSERT_EQ(CkGraphTool::c_nTool, 2);
    const int measuring = CkGraphTool::c_nToolbarID;
    EXPECT_EQ(VtDistTool(5), -7);
    EXPECT_EQ(CkGraphTool::c_nTool, 2);
    EXPECT_EQ(CkGraphTool::c_nToolbarID, measuring);
    // A tool the command knows takes the mouse over.
    EXPECT_EQ(VtDistTool(26), 0);
    EXPECT_NE(CkGraphTool::c_nToolbarID, measuring);
}

} // namespace

} // namespace distanceprogram
