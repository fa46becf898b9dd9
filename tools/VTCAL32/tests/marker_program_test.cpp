// The scale marker in the program (its main frame and image windows
// in-process), made as the marker dialog makes it: its answers on images
// without a calibration, with bars that fit and bars that do not; the
// burned-in marker pasted into the pixels, saved as TIFF and checked with
// numpy against Pillow's ImageDraw drawing the box, the bar and its ticks
// (within one pixel) and against the place of the text that the layout
// rules give with DejaVu Sans, the font the system's sans-serif face
// resolves to; and the overlay marker as tag 40106 keeps it, read with
// tifffile.
#include "batch_run.h"
#include "markerentries.h"
#include "calibration_in_program.h"

#include "model/imagewin.h"

#include "corimg.h"
#include "model/script.h"
#include "vtmcall32_commands.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace caltest {
namespace {

class MarkerInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        marker = entries<vtcal::MarkerEntries>("CalMarkerEntries");
        ASSERT_NE(marker, nullptr);
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
    }
    void TearDown() override
    {
        VtSCalDestroyEx(-3);
        closeTool();
    }

    // A new white image of w x h, active.
    static void newImage(int w, int h)
    {
        ASSERT_GE(VtWsCreate(w, h, 72, IMC_GRAY), 0);
        vtsys::harness::pumpPending();
    }
    // A new w x h image calibrated at `pixelsPerMm` pixels a millimetre
    // (the calibration attached to it), the marker's style and length set.
    static void markerImage(int w, int h, double pixelsPerMm, int style, float length)
    {
        ASSERT_NO_FATAL_FAILURE(newImage(w, h));
        ASSERT_GT(VtSCalCreate(), 0);
        ASSERT_EQ(VtSCalSetSng(-1, 60, static_cast<float>(pixelsPerMm)), 0);
        ASSERT_EQ(VtSCalSetSng(-1, 61, static_cast<float>(pixelsPerMm)), 0);
        ASSERT_EQ(VtSCalSetUnitName("mm"), 0);
        ASSERT_EQ(VtSCalSetLong(-1, 32, 0), 0);
        ASSERT_EQ(VtSCalSetLong(0, 13, style), 0);
        ASSERT_EQ(VtSCalSetSng(0, 66, length), 0);
    }

    const vtcal::MarkerEntries* marker = nullptr;
};

TEST_F(MarkerInProgram, AnswersForEachCase)
{
    struct Case {
        const char* name;
        int width, height;
        double pixelsPerMm; // 0: no calibration
        int style;
        float length;
        int times;
        int answer;
        bool lines; // the image has marker bars afterwards
    };
    const Case cases[] = {
        {"uncalibrated image", 64, 64, 0, 4, 1, 1, -6, false},
        // 100 pixels on a 240-pixel image; again: the old marker replaced.
        {"overlay marker", 240, 120, 10, 4, 10, 2, 0, true},
        // 25 mm is 250 pixels: longer than the image.
        {"longer than the image", 240, 120, 10, 4, 25, 1, -7, false},
        // The vertical bar of style 6 must fit the height: 15 mm is 150 > 120.
        {"vertical bar too long", 240, 120, 10, 6, 15, 1, -7, false},
        {"shorter than a pixel", 240, 120, 10, 4, 0.05f, 1, -7, false},
        {"both bars", 240, 120, 10, 5, 5, 1, 0, true},
        // 7, the overlay kind's place of style 3, has the horizontal bar;
        // a style that is none of 0-7 draws nothing.
        {"style 7", 240, 120, 10, 7, 10, 1, 0, true},
        {"style 8", 240, 120, 10, 8, 10, 1, -7, false},
        {"negative style", 240, 120, 10, -1, 10, 1, -7, false},
    };
    EXPECT_EQ(marker->create(), -6) << "no image";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeImagesUnsaved();
        ASSERT_EQ(GetImageWindowCount(), 0);
        if (c.pixelsPerMm > 0)
            ASSERT_NO_FATAL_FAILURE(markerImage(c.width, c.height, c.pixelsPerMm, c.style, c.length));
        else
            ASSERT_NO_FATAL_FAILURE(newImage(c.width, c.height));
        for (int i = 0; i < c.times; ++i)
            EXPECT_EQ(marker->create(), c.answer) << i;
        EXPECT_EQ(marker->hasLines(), c.lines);
        if (c.lines) {
            marker->remove();
            EXPECT_FALSE(marker->hasLines());
        }
    }
}

bool markerOraclesPresent()
{
    return std::system("/usr/bin/python3 -c 'import tifffile, numpy, PIL.ImageDraw' >/dev/null 2>&1") == 0
        && std::system("test -r /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") == 0;
}

// Compares before.tif and after.tif of a folder: the marker of style
// `style` (1 or 2: black frames, seen on the white image) with a bar of
// 100 pixels and the text `text` pasted with its top left at (20, 30).
const char* kMarkerBurnOracle = R"PY(
import sys
import numpy as np
import tifffile
from PIL import Image, ImageDraw, ImageFont

folder, style, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
before = tifffile.imread(folder + 'before.tif').astype(int)
after = tifffile.imread(folder + 'after.tif').astype(int)
height, width = after.shape[:2]
L, ox, oy = 100, 20, 30

def muldiv(a, b, c):
    return int(np.floor(a * b / c + 0.5))

T, B = muldiv(2, L, 50), 3
G = P = max(3, muldiv(5, L, 50))
K = max(3, muldiv(7, L, 50))
font_height = max(3, muldiv(6, L, 50))
# A cell height of n pixels is a character height of n * 5 / 6.
font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', font_height * 5 // 6)
ascent, descent = font.getmetrics()
tw, th = int(round(font.getlength(text))), ascent + descent
W, H = max(L, tw) + 2 * P, th + G + B + T + K
ink = 0 if style <= 1 else 255

def bbox(mask):
    ys, xs = np.nonzero(mask)
    return (int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max())) if len(xs) else None

def grow(mask):
    padded = np.pad(mask, 1)
    out = np.zeros_like(mask)
    for dy in range(3):
        for dx in range(3):
            out |= padded[dy:dy + height, dx:dx + width]
    return out

problems = []
# The box: its frame is black on the white image, so the changed pixels
# span it.  Its height holds the text's, which may differ by a pixel
# between two renderers of the font.
box = bbox(after != before)
if box is None or box[:3] != (ox, oy, ox + W - 1) or abs(box[3] - (oy + H - 1)) > 1:
    problems.append('box at %s, expected (%d, %d, %d, %d +-1)' % (box, ox, oy, ox + W - 1, oy + H - 1))
else:
    H = box[3] - oy + 1
    inside = np.zeros((height, width), bool)
    inside[oy + 1:oy + H - 1, ox + 1:ox + W - 1] = True
    inked = inside & (after == ink)
    if np.any(inside & (after != ink) & (after != 255 - ink)):
        problems.append('pixels of neither colour in the box')
    # The bar and its ticks as Pillow draws them.
    drawn = Image.new('1', (width, height), 0)
    d = ImageDraw.Draw(drawn)
    x0, k = (W - L - 2) // 2, K // 2
    y = H - k - G
    for (a, b2, c, e) in [(x0, y - k, x0, y + k), (x0, y, x0 + L, y), (x0 + L, y - k, x0 + L, y + k)]:
        d.line([(ox + a, oy + b2), (ox + c, oy + e)], fill=1, width=1)
    bar = np.asarray(drawn).astype(bool)
    lower = np.zeros_like(inside)
    lower[oy + y - k - 1:, :] = True
    ours_bar = inked & lower
    if np.any(ours_bar & ~grow(bar)):
        problems.append('bar pixels farther than one pixel from Pillow\'s: %s' % (bbox(ours_bar & ~grow(bar)),))
    if np.any(bar & ~grow(ours_bar)):
        problems.append('Pillow\'s bar farther than one pixel from ours: %s' % (bbox(bar & ~grow(ours_bar)),))
    # The text: centred, T below the top; its ink within a pixel of where
    # Pillow puts the same text.
    words = Image.new('1', (width, height), 0)
    ImageDraw.Draw(words).text((ox + (W - tw) // 2, oy + T), text, fill=1, font=font, anchor='la')
    ours_text = inked & ~lower
    a, b = bbox(ours_text), bbox(np.asarray(words).astype(bool))
    if a is None:
        problems.append('no text')
    elif any(abs(p - q) > 1 for p, q in zip(a, b)):
        problems.append('text at %s, Pillow\'s at %s' % (a, b))
print(' '.join(problems) if problems else 'ok')
)PY";

TEST_F(MarkerInProgram, BurnedInMarkerIsTheBoxBarAndTextTheLayoutGives)
{
    if (!markerOraclesPresent())
        GTEST_SKIP() << "tifffile, numpy, Pillow or DejaVu Sans is not installed";
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        CloseAllImages();
        const std::string folder = batch_run::dataFolder() + "marker-burn-" + std::to_string(style) + "/";
        std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
        ASSERT_NO_FATAL_FAILURE(markerImage(240, 120, 10, style, 10));
        ASSERT_EQ(VtWsSaveAs((folder + "before.tif").c_str(), "tif"), 0);
        // As a batch run: the hint to place the marker goes to the error
        // output, and the marker is put down at (20, 30).
        SetBatchRun(true);
        const int made = marker->create();
        SetBatchRun(false);
        ASSERT_EQ(made, 0);
        ASSERT_EQ(VtWsPaste(20, 30), 0);
        ASSERT_EQ(VtWsSaveAs((folder + "after.tif").c_str(), "tif"), 0);
        const std::string script = folder + "oracle.py", result = folder + "oracle.out";
        batch_run::writeText(script, kMarkerBurnOracle);
        std::system(("/usr/bin/python3 '" + script + "' '" + folder + "' " + std::to_string(style) + " '10 mm' > '"
            + result + "' 2>&1")
                        .c_str());
        std::ifstream f(result);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), "ok\n");
    }
}

// tifffile reads tag 40106 of a TIFF saved with a marker: the record's
// magic, version 2, one bar from (362, 462) to (462, 462) (1 mm at 0.01 mm
// a pixel on 512 x 512), the text and the colour; the image opened again
// and saved once more carries the same record, so the marker came back at
// the same place.
const char* kMarkerTagOracle = R"PY(
import struct, sys
import tifffile

def record(path):
    with tifffile.TiffFile(path) as t:
        tag = t.pages[0].tags.get(40106)
        if tag is None:
            return None
        value = tag.value
        return bytes(value) if not isinstance(value, bytes) else value

a, b = record(sys.argv[1]), record(sys.argv[2])
problems = []
if a is None or len(a) != 376:
    problems.append('first file: no 376-byte tag 40106')
else:
    magic, version, count = struct.unpack_from('<III', a, 0)
    line1, line2 = struct.unpack_from('<4i', a, 12), struct.unpack_from('<4i', a, 28)
    text = a[60:312].split(b'\0')[0]
    colour = struct.unpack_from('<I', a, 312)[0]
    if (magic, version, count) != (0x10204080, 2, 1):
        problems.append('header %x %d %d' % (magic, version, count))
    if line1 != (362, 462, 462, 462) or line2 != (0, 0, 0, 0):
        problems.append('lines %s %s' % (line1, line2))
    if text != b'1 mm':
        problems.append('text %r' % text)
    if colour != 0x00FF00:
        problems.append('colour %06x' % colour)
    if b != a:
        problems.append('the reopened image saved another record')
print(' '.join(problems) if problems else 'ok')
)PY";

TEST_F(MarkerInProgram, OverlayMarkerSavedWithTiffComesBackAtTheSamePlace)
{
    if (std::system("/usr/bin/python3 -c 'import tifffile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tifffile is not installed";
    const std::string folder = batch_run::dataFolder() + "marker-tag/";
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    ASSERT_NO_FATAL_FAILURE(markerImage(512, 512, 100, 4, 1));
    ASSERT_EQ(marker->create(), 0);
    ASSERT_EQ(VtWsSaveAs((folder + "a.tif").c_str(), "tif"), 0);
    CloseAllImages();
    ASSERT_GE(VtWsLoad((folder + "a.tif").c_str(), "tif"), 0);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(marker->hasLines());
    ASSERT_EQ(VtWsSaveAs((folder + "b.tif").c_str(), "tif"), 0);
    const std::string script = folder + "tag.py", result = folder + "tag.out";
    batch_run::writeText(script, kMarkerTagOracle);
    std::system(
        ("/usr/bin/python3 '" + script + "' '" + folder + "a.tif' '" + folder + "b.tif' > '" + result + "' 2>&1")
            .c_str());
    std::ifstream f(result);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), "ok\n");
}

// The bars of each non-destructive style as tag 40106 keeps them, read with
// tifffile: the margins of 10 or 50 pixels to the right and bottom edges,
// the vertical bar of styles 5 and 6, and one set of bars after the marker
// is made twice.  Bars at 0.01 mm a pixel, 1 mm long: 100 pixels.
const char* kMarkerLinesOracle = R"PY(
import struct, sys
import tifffile
with tifffile.TiffFile(sys.argv[1]) as t:
    tag = t.pages[0].tags.get(40106)
    if tag is None:
        print('no tag')
    else:
        a = bytes(tag.value)
        count = struct.unpack_from('<I', a, 8)[0]
        print(count, *struct.unpack_from('<8i', a, 12))
)PY";

TEST_F(MarkerInProgram, BarsOfEachStyleAreWhereTheMarginsPutThem)
{
    if (std::system("/usr/bin/python3 -c 'import tifffile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tifffile is not installed";
    struct Case {
        const char* name;
        int style, width, height, times;
        const char* lines; // count, then both bars' ends
    };
    const Case cases[] = {
        {"horizontal", 4, 512, 512, 1, "1 362 462 462 462 0 0 0 0"},
        // W - L = 20: a margin of 10, x0 = 10.
        {"horizontal, narrow image", 4, 120, 512, 1, "1 10 462 110 462 0 0 0 0"},
        // H - Lv = 412: y0 = 362; the vertical bar at x = W - 50.
        {"both bars", 5, 512, 512, 1, "2 362 462 462 462 462 362 462 462"},
        // H - Lv = 30 <= 50: a margin of 10, y0 = 20.
        {"vertical, low image", 6, 300, 130, 1, "1 250 20 250 120 0 0 0 0"},
        {"made twice", 4, 512, 512, 2, "1 362 462 462 462 0 0 0 0"},
        // Style 7 is made as style 4.
        {"style 7", 7, 512, 512, 1, "1 362 462 462 462 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = batch_run::dataFolder() + "marker-lines/";
        std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
        CloseAllImages();
        ASSERT_NO_FATAL_FAILURE(markerImage(c.width, c.height, 100, c.style, 1));
        for (int i = 0; i < c.times; ++i)
            EXPECT_EQ(marker->create(), 0) << i;
        ASSERT_EQ(VtWsSaveAs((folder + "m.tif").c_str(), "tif"), 0);
        const std::string script = folder + "lines.py", result = folder + "lines.out";
        batch_run::writeText(script, kMarkerLinesOracle);
        std::system(("/usr/bin/python3 '" + script + "' '" + folder + "m.tif' > '" + result + "' 2>&1").c_str());
        std::ifstream f(result);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()),
            std::string(c.lines) + "\n");
    }
}

} // namespace
} // namespace caltest
