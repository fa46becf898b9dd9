// Annotations burnt into the pixels from BASIC macros run headless, the
// images saved as TIFF and checked with numpy against Pillow's ImageDraw
// drawing the same rectangle: the fill exactly, the outline within one
// pixel, nothing else changed; Undo gives the pixels back byte for byte; a
// line with an ending style the command does not know leaves the image as
// it was.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace anottest {
namespace {

using batch_run::Outcome;
using batch_run::runMacro;

// Burns a rectangle through a macro for each of three image types, then has a Python script
// compare the saved TIFF files with Pillow's drawing. The script needs tifffile, numpy and Pillow,
// so a trial import decides first whether the test runs or is skipped; its output is discarded and
// only the exit status counts. Macro and script share one folder per image type, where the macro
// leaves the images and the script reads them.
bool oraclesPresent()
{
    return std::system("/usr/bin/python3 -c 'import tifffile, numpy, PIL.ImageDraw' >/dev/null 2>&1") == 0;
}

// Compares before.tif, after.tif, undone.tif and ending11.tif of a folder:
// the filled rectangle (10, 10)-(49, 29) with outline colour R D0 G 50
// B 30 and fill R 40 G A0 B 20, in the image's own type.
const char* kOracle = R"PY(
import sys
import numpy as np
import tifffile
from PIL import Image, ImageDraw

folder, kind = sys.argv[1], sys.argv[2]
before = tifffile.imread(folder + 'before.tif')
after = tifffile.imread(folder + 'after.tif')
undone = tifffile.imread(folder + 'undone.tif')
ending11 = tifffile.imread(folder + 'ending11.tif')
outline_rgb, fill_rgb = (0xD0, 0x50, 0x30), (0x40, 0xA0, 0x20)

def grey(c):
    return (77 * c[0] + 151 * c[1] + 28 * c[2] + 128) >> 8

if kind == 'rgb':
    outline, fill = np.array(outline_rgb), np.array(fill_rgb)
    is_value = lambda a, v: np.all(a == v, axis=-1)
    changed = np.any(after != before, axis=-1)
elif kind == 'grey16':
    outline, fill = grey(outline_rgb) * 257, grey(fill_rgb) * 257
    is_value = lambda a, v: a == v
    changed = after != before
else:
    outline, fill = grey(outline_rgb), grey(fill_rgb)
    is_value = lambda a, v: a == v
    changed = after != before

height, width = before.shape[:2]
picture = Image.new('RGB', (width, height), (0, 0, 0))
ImageDraw.Draw(picture).rectangle([10, 10, 49, 29], fill=fill_rgb, outline=outline_rgb, width=1)
drawn = np.asarray(picture)
pil_outline = np.all(drawn == outline_rgb, axis=-1)
pil_fill = np.all(drawn == fill_rgb, axis=-1)

def grow(mask):
    padded = np.pad(mask, 1)
    out = np.zeros_like(mask)
    for dy in range(3):
        for dx in range(3):
            out |= padded[dy:dy + height, dx:dx + width]
    return out

ours_outline = is_value(after, outline) & changed
ours_fill = is_value(after, fill) & changed
problems = []
inner = pil_fill & ~grow(pil_outline)
if not np.all(ours_fill[inner]):
    problems.append('fill missing at %d pixels' % np.count_nonzero(~ours_fill[inner]))
if np.any(ours_fill & ~(pil_fill | pil_outline)):
    problems.append('fill outside the rectangle')
if np.any(ours_outline & ~grow(pil_outline)):
    problems.append('outline farther than one pixel from Pillow\'s')
if np.any(pil_outline & ~grow(ours_outline)):
    problems.append('Pillow\'s outline farther than one pixel from ours')
if np.any(changed & ~(ours_outline | ours_fill)):
    problems.append('pixels of neither colour changed')
if undone.tobytes() != before.tobytes() or undone.dtype != before.dtype:
    problems.append('undo did not restore the pixels')
if ending11.tobytes() != before.tobytes():
    problems.append('the refused line changed the image')
print(' '.join(problems) if problems else 'ok')
)PY";

// The outline may be off by a pixel, so the script demands fill only where Pillow's outline, grown
// by one pixel, does not reach: columns 12 to 47 and rows 12 to 27 of the rectangle.
TEST(AnotBurn, aFilledRectangleBurnsLikePillowsAndUndoRestoresIt)
{
    if (!oraclesPresent())
        GTEST_SKIP() << "tifffile, numpy or Pillow is not installed";
    struct Kind {
        const char* name;
        const char* type;
    };
    // The names also choose the script's branch: "rgb" and "grey16" are tested for, and anything
    // else is taken as 8-bit grey. There the outline becomes 115 and the fill 117, in 16 bits
    // 29555 and 30069. Other colours must keep the two greys apart, or outline and fill could not
    // be told from each other.
    const Kind kinds[] = {{"grey8", "IMC_GRAY"}, {"grey16", "IMC_GRAY16"}, {"rgb", "IMC_RGB"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string folder = batch_run::dataFolder() + "burn-" + k.name + "/";
        // Emptied first, so that images or results of an earlier run cannot stand in for ones this
        // run failed to write.
        std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
        // Makes a macro line that saves the image and shows the name with the result, as in
        // "before 0". The name is thus both the file name the script expects and a word of the
        // output checked below.
        auto save = [&](const char* name) {
            return " Show \"" + std::string(name) + "\", VtWsSaveAs(\"" + folder + name + ".tif\", \"tif\")\r\n";
        };
        // Colours are written blue first: &H3050D0 is red D0, green 50, blue 30, as in the
        // script's outline_rgb. The rectangle is set by moving the whole object to (10, 10) and
        // then handle 5 to (49, 29). The refused line is tried after the undo, so that
        // ending11.tif can be compared with before.tif.
        const Outcome o = runMacro("Burn",
            "Sub Burn()\r\n Dim doc As Long, id As Long, r As Long, n As Long\r\n"
            " doc = VtWsCreate(64, 48, 72, "
                + std::string(k.type) + ")\r\n" + save("before")
                + " id = VtAnCreateObj(GO_OBJ_RECT)\r\n r = VtAnMove(0, 10, 10)\r\n r = VtAnMove(5, 49, 29)\r\n"
                  " r = VtAnSet(GO_ATTR_PENCOLOR, &H3050D0)\r\n r = VtAnSet(GO_ATTR_BRUSHCOLOR, &H20A040)\r\n"
                  " r = VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_BORDER_FILL)\r\n Show \"burn\", VtAnBurn()\r\n"
                  " r = VtAnGet(100, n)\r\n Show \"left\", n\r\n"
                + save("after") + " Show \"undo\", VtWsUndo(0)\r\n" + save("undone")
                + " r = VtListPts(Pts(0), \"2 2 60 40\")\r\n Show \"ending11\", VtAnotLine(Pts(0), 2, 11, 0)\r\n"
                + save("ending11") + "End Sub\r\n");
        ASSERT_EQ(o.status, 0) << o.err;
        // "ending11" comes twice: -5 is the answer of VtAnotLine to ending style 11, and the 0
        // after it is the saving of the image.
        EXPECT_EQ(o.out, "before 0\nburn 0\nleft 0\nafter 0\nundo 0\nundone 0\nending11 -5\nending11 0\n") << o.err;
        const std::string script = folder + "oracle.py", result = folder + "oracle.out";
        batch_run::writeText(script, kOracle);
        // The folder is passed with its closing slash because the script appends the file names
        // directly. Error output goes into the same file, so a Python traceback shows up in the
        // failed comparison.
        std::system(
            ("/usr/bin/python3 '" + script + "' '" + folder + "' " + k.name + " > '" + result + "' 2>&1").c_str());
        std::ifstream f(result);
        // The script prints "ok" or a list of problems; comparing the whole output also catches a
        // script that died without printing anything.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), "ok\n");
    }
}

} // namespace
} // namespace anottest
