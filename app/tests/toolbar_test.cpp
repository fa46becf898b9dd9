// Tools toolbar, tool switching, workflow toolbar definitions and toolbar
// files.
#include "ui/toolbar.h"

#include "model/aoistate.h"
#include "frame_fixture.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/settings.h"

#include "corimg.h"
#include "vtaoi32.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> toolbarReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the least significant byte first, so 0x0CABF00D becomes 0D F0 AB 0C. The toolbar file
// headers and the bitmap headers built below both depend on this order.
void putU32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

std::unique_ptr<CKsToolbarBtnDef> textButton(const std::string& label, int width, int height = 30)
{
    auto b = std::make_unique<CKsToolbarBtnDef>();
    b->label = label;
    b->width = width;
    b->height = height;
    return b;
}

// The process id keeps two test programs running at once out of each other's folder. Within one
// process the path is the same on every call, so tests that use it rely on the folder being
// removed in between.
fs::path tempDir()
{
    fs::path dir = fs::temp_directory_path() / ("vt_toolbar_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// A 24-bit bitmap file, w x h, every pixel (b, g, r) except pixel (0, 0)
// which is `corner`.
std::vector<uint8_t> bmp24(int w, int h, const uint8_t fill[3], const uint8_t corner[3])
{
    // Bitmap rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes of pixels
    // and gives ((120 + 31) / 32) * 4 = 16, while a width of 16 gives 48 and needs no padding.
    const int stride = ((w * 24 + 31) / 32) * 4;
    std::vector<uint8_t> v {'B', 'M'};
    // The pixels start after 54 bytes: 14 of file header and 40 of info header. The same 54 is
    // written again below as the offset to the pixels.
    putU32(v, static_cast<uint32_t>(54 + stride * h));
    putU32(v, 0);
    putU32(v, 54);
    putU32(v, 40);
    putU32(v, static_cast<uint32_t>(w));
    putU32(v, static_cast<uint32_t>(h));
    // Two 16-bit fields, low byte first: one plane and 24 bits per pixel.
    v.push_back(1), v.push_back(0), v.push_back(24), v.push_back(0);
    // The six remaining info header fields stay zero, which means uncompressed and no palette.
    // With the 16 bytes before them they fill the 40 bytes announced above.
    for (int i = 0; i < 6; ++i)
        putU32(v, 0);
    // A positive height means that rows are stored bottom-up, so the loop counts down and the row
    // holding `corner` is written last. That makes `corner` the top-left pixel on screen.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = (x == 0 && y == 0) ? corner : fill;
            v.insert(v.end(), c, c + 3);
        }
        for (int p = w * 3; p < stride; ++p)
            v.push_back(0);
    }
    return v;
}

} // namespace

// ---- Function templates ---------------------------------------------------------

TEST(ToolbarButtonDef, FunctionTemplateReplacesTheNamedSubHeader)
{
    // Foobar comes first to show that the whole name must match and not just its beginning. The
    // wanted header differs from "Foo" in case, has extra spaces and carries a parameter list, and
    // must still be found.
    const std::string script = "' helper\r\nsub Foobar\r\nend sub\r\nSUB   foo (x)\r\n  x = 1\r\nend sub\r\n";
    CKsToolbarBtnDef b;
    b.SetFunctionFromText(script.data(), script.size(), "Foo");
    EXPECT_EQ(b.functionName, "Foo");
    // The whole header line, parameters included, gives way to a placeholder, while the text
    // before and after it is kept byte for byte. The name is stored as the caller spelled it, not
    // as the script does.
    EXPECT_EQ(std::string(b.functionCode.begin(), b.functionCode.end()),
        "' helper\r\nsub Foobar\r\nend sub\r\nsub <SubName>\r\n  x = 1\r\nend sub\r\n");
    EXPECT_EQ(b.GetFunctionText("Run_3"), "' helper\r\nsub Foobar\r\nend sub\r\nsub Run_3\r\n  x = 1\r\nend sub\r\n");

    // Taking the code moves it out of the button, so a later GetFunctionText has no template to
    // fill and returns an empty string.
    auto code = b.TakeFunctionCode();
    EXPECT_FALSE(code.empty());
    EXPECT_TRUE(b.functionCode.empty());
    EXPECT_EQ(b.GetFunctionText("X"), "");
}

TEST(ToolbarButtonDef, UnmatchedFunctionLeavesNoCodeAndIsStoredWithoutName)
{
    const std::string script = "sub Other\r\nend sub\r\n";
    CKsToolbarBtnDef b;
    // A name left from an earlier function must not survive a failed lookup, or the button would
    // name a function it has no code for.
    b.functionName = "stale";
    b.SetFunctionFromText(script.data(), script.size(), "Missing");
    EXPECT_TRUE(b.functionCode.empty());
    EXPECT_EQ(b.functionName, "");
    b.SetFunctionFromText("", 0, "Other");
    EXPECT_TRUE(b.functionCode.empty());

    // A name with no code is not written to the file.
    b.functionName = "Dangling";
    // The same Serialize call works in both directions: an archive made without arguments collects
    // bytes, and one made from bytes feeds them back.
    ToolbarArchive out;
    b.Serialize(out);
    ToolbarArchive in(out.bytes());
    CKsToolbarBtnDef back;
    back.Serialize(in);
    EXPECT_EQ(back.functionName, "");
}

TEST(ToolbarButtonDef, FunctionFromLoadedScriptTakesSubThroughEndSub)
{
    // The provider stands in for the loaded script and applies to the whole program, so it is
    // removed at the end of the test. Its lines end in a bare \n, while the text taken from it
    // must come back with \r\n.
    SetToolbarScriptProvider(
        [] { return std::string("sub A\nx\nend sub\nsub B(p)\n  y\n  End Sub\nsub C\nend sub\n"); });
    CKsToolbarBtnDef b;
    EXPECT_TRUE(b.SetFunctionFromScript("b"));
    EXPECT_EQ(b.functionName, "b");
    // The text as the script has it, under its own name: the button editor
    // shows it and hands it back, and only then is the template made.
    auto code = b.TakeFunctionCode();
    EXPECT_EQ(std::string(code.begin(), code.end()), "sub B(p)\r\n  y\r\n  End Sub\r\n");
    // This second step is what turns the header into a template. The parameter list "(p)" is still
    // there after TakeFunctionCode and is gone from the text made for "Z".
    b.SetFunctionFromText(reinterpret_cast<const char*>(code.data()), code.size(), "b");
    EXPECT_EQ(b.GetFunctionText("Z"), "sub Z\r\n  y\r\n  End Sub\r\n");
    // A failed lookup also clears the name "b" that was still set from the call above.
    EXPECT_FALSE(b.SetFunctionFromScript("D"));
    EXPECT_EQ(b.functionName, "");
    SetToolbarScriptProvider(nullptr);
}

// ---- Size rules ------------------------------------------------------------------

TEST(WorkflowToolbar, WidthsOnlyGrowAndHeightsAddUp)
{
    WorkflowToolbarDef t;
    EXPECT_EQ(t.title, "Toolbar");
    EXPECT_EQ(t.maxWidth, 60);
    EXPECT_EQ(t.totalHeight, 30);

    // The height is the sum of the buttons with a floor of 30, not 30 plus the sum. A 20-high
    // button alone stays at the floor, and 20 + 25 then gives 45.
    t.AddButton(textButton("wide", 80, 20));
    EXPECT_EQ(t.maxWidth, 80);
    t.AddButton(textButton("narrow", 40, 25));
    // The 40-wide button is widened to the current maximum as it is added. Its initialWidth
    // changes as well, so the requested 40 is not kept.
    EXPECT_EQ(t.FindButton(1)->width, 80);
    EXPECT_EQ(t.FindButton(1)->initialWidth, 80);
    EXPECT_EQ(t.totalHeight, 45);
    EXPECT_TRUE(t.modified);

    // Removing the widest button does not shrink the others: the maximum stays at 80. The height
    // does follow, from 45 to 25, and is raised to the floor of 30.
    t.RemoveButton(0);
    EXPECT_EQ(t.FindButton(0)->width, 80);
    EXPECT_EQ(t.maxWidth, 80);
    EXPECT_EQ(t.totalHeight, 30); // at least 30

    t.RemoveButton(5); // outside: nothing
    EXPECT_EQ(t.buttons.size(), 1u);

    // A wider button widens text buttons but not bitmap buttons.
    auto pic = textButton("pic", 70);
    pic->bitmap = {1, 2, 3};
    // On being added, the bitmap button is still raised from 70 to the current maximum of 80. What
    // it is spared is the later widening to 120 when "huge" arrives.
    t.AddButton(std::move(pic));
    t.AddButton(textButton("huge", 120));
    EXPECT_EQ(t.FindButton(0)->width, 120);
    EXPECT_EQ(t.FindButton(1)->width, 80);
    EXPECT_EQ(t.FindButton(1)->bitmap.size(), 3u);

    // The arguments are the old and the new index. The order narrow, pic, huge becomes huge,
    // narrow, pic, so the buttons passed over move down by one and keep their order.
    t.MoveButton(2, 0);
    EXPECT_EQ(t.FindButton(0)->label, "huge");
    EXPECT_EQ(t.FindButton(1)->label, "narrow");
    EXPECT_EQ(t.FindButton(2)->label, "pic");

    // Reset is what brings maxWidth back to its starting value, as removing buttons does not.
    t.Reset();
    EXPECT_TRUE(t.buttons.empty());
    EXPECT_EQ(t.maxWidth, 60);
    EXPECT_FALSE(t.modified);
}

// ---- Toolbar files ------------------------------------------------------------------

class ToolbarFiles : public ::testing::Test {
protected:
    void SetUp() override { dir = tempDir(); }
    // All tests of this fixture share one folder path, so leftovers would reach the next test. The
    // file count in the empty toolbar test depends on a clean folder.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ToolbarFiles, EmptyToolbarIsHeaderTitleFlagCountAndClosingZero)
{
    WorkflowToolbarDef t;
    t.title = "Mine";
    t.showAtStart = true;
    const fs::path p = dir / "empty.vtt";
    ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1);
    // The expected bytes are spelled out by hand so that a change of the format fails here, even
    // if saving and loading were changed together and still agreed. Sizes: 4 + 4 for the header, 1
    // + 4 for the title, then three 32-bit numbers, 25 bytes in all.
    std::vector<uint8_t> expected;
    putU32(expected, 0x0CABF00D);
    putU32(expected, 0x05010000);
    expected.push_back(4);
    for (char c : std::string("Mine"))
        expected.push_back(static_cast<uint8_t>(c));
    // The flag from showAtStart, the number of buttons, and the zero that closes the file, in this
    // order.
    putU32(expected, 1);
    putU32(expected, 0);
    putU32(expected, 0);
    EXPECT_EQ(toolbarReadFile(p), expected);
    EXPECT_EQ(t.path, p.string());
    EXPECT_FALSE(t.modified);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ToolbarFiles, ButtonsRoundTrip)
{
    WorkflowToolbarDef t;
    t.title = std::string(300, 'T'); // a long title takes the 16-bit length form
    auto a = textButton("Count", 70, 28);
    a->description = "Counts the objects";
    // Two separate bits are set so that a mask cut down to its low byte would be noticed.
    a->imageTypeMask = 0x102;
    const std::string script = "sub Go\r\nVtBlbCount()\r\nend sub\r\n";
    a->SetFunctionFromText(script.data(), script.size(), "Go");
    auto b = textButton("", 32, 32);
    // Contains 0 and 255 to show that picture bytes are stored by length and not as text. They
    // form no valid bitmap, and saving and loading must carry them all the same.
    b->bitmap = {'B', 'M', 0, 1, 2, 255};
    // A negative value shows that the sign survives the trip through the file.
    b->mode = -1;
    t.AddButton(std::move(a));
    t.AddButton(std::move(b));
    const fs::path p = dir / "two.vtt";
    ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1);

    WorkflowToolbarDef back;
    ASSERT_EQ(back.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << back.lastError;
    EXPECT_EQ(back.title, t.title);
    EXPECT_FALSE(back.oldVersion);
    EXPECT_FALSE(back.modified);
    EXPECT_EQ(back.path, p.string());
    ASSERT_EQ(back.buttons.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The comparison is with the buttons held by t and not with the numbers given above,
        // because AddButton has already widened the second one from 32 to the toolbar's maximum.
        const CKsToolbarBtnDef& x = *t.FindButton(i);
        const CKsToolbarBtnDef& y = *back.FindButton(i);
        EXPECT_EQ(x.initialWidth, y.initialWidth);
        EXPECT_EQ(x.width, y.width);
        EXPECT_EQ(x.height, y.height);
        EXPECT_EQ(x.mode, y.mode);
        EXPECT_EQ(x.label, y.label);
        EXPECT_EQ(x.description, y.description);
        EXPECT_EQ(x.functionName, y.functionName);
        EXPECT_EQ(x.functionCode, y.functionCode);
        EXPECT_EQ(x.imageTypeMask, y.imageTypeMask);
        EXPECT_EQ(x.bitmap, y.bitmap);
    }
    EXPECT_EQ(back.FindButton(0)->GetFunctionText("Go_1"), "sub Go_1\r\nVtBlbCount()\r\nend sub\r\n");
    // Writing the loaded toolbar again must give the same bytes, which also covers anything the
    // field comparison above leaves out.
    EXPECT_EQ(toolbarReadFile(p), back.toBytes());
}

TEST_F(ToolbarFiles, VersionsAndWideStrings)
{
    // Builds a complete toolbar without buttons in which nothing but the version number varies, so
    // a refusal can come from the version alone.
    auto file = [](uint32_t version) {
        std::vector<uint8_t> v;
        putU32(v, 0x0CABF00D);
        putU32(v, version);
        // Title in two-byte characters: 0xFF 0xFFFE, 2 characters "é€".
        v.insert(v.end(), {0xFF, 0xFE, 0xFF, 2, 0xE9, 0x00, 0xAC, 0x20});
        putU32(v, 0);
        putU32(v, 0);
        putU32(v, 0);
        return v;
    };
    const fs::path p = dir / "v.vtt";
    struct Case {
        uint32_t version;
        int loaded;
        bool old;
    };
    // The high half holds the major version 5 and the minor version. 5.0 is read and marked as
    // old, and 5.1 is what saving writes. A newer minor version and any other major version in the
    // list are refused.
    for (const Case c : {Case {0x05000000, 1, true}, Case {0x05010000, 1, false}, Case {0x05020000, 0, false},
             Case {0x06000000, 0, false}, Case {0x04010000, 0, false}}) {
        writeFile(p, file(c.version));
        WorkflowToolbarDef t;
        EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), c.loaded) << std::hex << c.version;
        // A refused file leaves oldVersion false, so the flag alone cannot tell a current file
        // from one that was not loaded.
        EXPECT_EQ(t.oldVersion, c.old) << std::hex << c.version;
        // Titles are held as UTF-8 in memory: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC, so
        // the two characters take five bytes.
        if (c.loaded)
            EXPECT_EQ(t.title, "\xC3\xA9\xE2\x82\xAC");
        else
            EXPECT_FALSE(t.lastError.empty());
    }
}

TEST_F(ToolbarFiles, DamagedFileIsRefusedAndTheToolbarKeptAsItWas)
{
    WorkflowToolbarDef good;
    good.AddButton(textButton("One", 60));
    good.AddButton(textButton("Two", 60));
    const fs::path goodPath = dir / "good.vtt";
    ASSERT_EQ(good.SaveWorkflowToolbar(nullptr, goodPath.c_str()), 1);
    const std::vector<uint8_t> whole = toolbarReadFile(goodPath);

    std::vector<std::vector<uint8_t>> damaged;
    // Every proper beginning of the file is tried, from zero bytes to one byte short. A loader
    // that did not insist on the complete closing zero would accept the last few.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    auto badMagic = whole;
    badMagic[0] ^= 1;
    damaged.push_back(badMagic);
    auto badRecord = whole;
    // Adds up to 24, the offset just after the button count. The first button's magic follows four
    // bytes later, at 28. The 7 is the length of the default title, so a change to that title
    // moves all these offsets.
    const size_t record = 4 + 4 + 1 + 7 + 4 + 4; // header, "Toolbar", flag, count
    badRecord[record + 4] ^= 0xFF;               // record magic of the first button
    damaged.push_back(badRecord);
    auto hugeLength = whole;
    hugeLength[record + 24] = 0xFF; // label length: 0xFF 0xFFFF 32-bit length beyond the file
    // After the 0xFF set above come FF FF, which announces a 32-bit length, and then FF FF FF 7F,
    // which is 0x7FFFFFFF. A loader that reserved memory before comparing this with the bytes left
    // would ask for about 2 GB.
    hugeLength.insert(hugeLength.begin() + record + 25, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    damaged.push_back(hugeLength);

    const fs::path p = dir / "bad.vtt";
    for (size_t i = 0; i < damaged.size(); ++i) {
        writeFile(p, damaged[i]);
        WorkflowToolbarDef t;
        // A good file is loaded first so that the failing load has something to lose. The two
        // buttons and the path checked below must still be those of the good file.
        ASSERT_EQ(t.LoadWorkflowToolbar(nullptr, goodPath.c_str()), 1);
        EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 0) << "case " << i;
        EXPECT_FALSE(t.lastError.empty()) << "case " << i;
        EXPECT_EQ(t.buttons.size(), 2u) << "case " << i;
        EXPECT_EQ(t.path, goodPath.string()) << "case " << i;
        EXPECT_EQ(toolbarReadFile(p), damaged[i]) << "the file itself is not touched";
    }
}

TEST_F(ToolbarFiles, FailuresReturnZeroAndChangeNothing)
{
    WorkflowToolbarDef t;
    t.AddButton(textButton("One", 60));
    const fs::path p = dir / "keep.vtt";
    ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1);
    const auto before = toolbarReadFile(p);

    // Without a path and without a dialog the save counts as cancelled.
    t.AddButton(textButton("Two", 60));
    // The toolbar already has a path from the first save, yet a null path does not fall back on
    // it: the file on disk stays as it was.
    EXPECT_EQ(t.SaveWorkflowToolbar(nullptr, nullptr), 0);
    // The folders "no" and "such" do not exist, and saving does not create them.
    EXPECT_EQ(t.SaveWorkflowToolbar(nullptr, (dir / "no" / "such" / "x.vtt").c_str()), 0);
    EXPECT_FALSE(t.lastError.empty());
    // A failed save must leave the toolbar marked as modified, or the second button could be lost
    // without a question.
    EXPECT_TRUE(t.modified);
    EXPECT_EQ(t.path, p.string());

    EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, (dir / "missing.vtt").c_str()), 0);
    EXPECT_EQ(t.buttons.size(), 2u);
    EXPECT_EQ(toolbarReadFile(p), before);

    // A dialog that names a file without extension saves as .vtt.
    SetToolbarFileDialog([this](HWND, bool save, std::string& path) {
        // The save branch names a file without an extension and the load branch a complete name,
        // so one dialog serves both calls below.
        path = (dir / (save ? "chosen" : "keep.vtt")).string();
        return true;
    });
    EXPECT_EQ(t.SaveWorkflowToolbar(nullptr, nullptr), 1);
    EXPECT_TRUE(fs::exists(dir / "chosen.vtt"));
    EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, nullptr), 1);
    // One button and not two: keep.vtt was written before "Two" was added, and the failed saves
    // since then did not touch it.
    EXPECT_EQ(t.buttons.size(), 1u);
    // The dialog function holds `this` of the fixture, so it must not outlive the test.
    SetToolbarFileDialog(nullptr);
}

// ---- Button images ---------------------------------------------------------------

TEST(ToolbarButtonImages, SystemGreysBecomeSystemColours)
{
    const COLORREF faceRef = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadowRef = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF lightRef = GetSysColor(COLOR_3DLIGHT);
    // A COLORREF keeps red in its lowest byte, whereas bitmap pixels are stored blue first.
    // Without the swap the comparisons would fail for any system colour that is not grey.
    auto bgr = [](COLORREF c) { return std::vector<uint8_t> {GetBValue(c), GetGValue(c), GetRValue(c)}; };
    const auto face = bgr(faceRef), shadow = bgr(shadowRef), light = bgr(lightRef);
    struct Case {
        std::vector<uint8_t> in, normal, disabled;
    };
    const std::vector<Case> deep = {
        {{192, 192, 192}, face, face}, {{64, 64, 64}, shadow, face}, {{223, 223, 223}, light, light},
        {{250, 200, 10}, {250, 200, 10}, face},   // average 153
        {{10, 20, 200}, {10, 20, 200}, shadow},   // average 76
        {{129, 129, 128}, {129, 129, 128}, face}, // average 128.67 -> 128: not above
    };
    for (const Case& c : deep) {
        // MakeButtonImages rewrites the normal pixels in place and fills the disabled ones, so it
        // works on a copy and the table row stays intact.
        auto n = c.in;
        std::vector<uint8_t> d(3);
        MakeButtonImages(n.data(), d.data(), 1, true);
        // This row's expected disabled colour is chosen here rather than taken from the table.
        // (129 + 129 + 128) / 3 is 128 in whole numbers, and an average has to be above 128 to
        // give the face colour, so the result is the shadow colour.
        const bool roundsDown = c.in == std::vector<uint8_t> {129, 129, 128};
        EXPECT_EQ(n, c.normal);
        EXPECT_EQ(d, roundsDown ? shadow : c.disabled) << int(c.in[0]);
    }
    // Palette images: the normal image stays as loaded.
    auto n = shadow;
    std::vector<uint8_t> d(3);
    MakeButtonImages(n.data(), d.data(), 1, false);
    EXPECT_EQ(n, shadow);
    EXPECT_EQ(d, shadow);
    // The last argument false switches off the replacement in the normal image, but the disabled
    // image is still made: a grey of 192 lies above 128 and becomes the face colour.
    n = {192, 192, 192};
    MakeButtonImages(n.data(), d.data(), 1, false);
    EXPECT_EQ(n, (std::vector<uint8_t> {192, 192, 192}));
    EXPECT_EQ(d, face);
}

TEST(ToolbarButtonImages, WorkflowButtonShowsFaceBehindItsPicture)
{
    const uint8_t grey[3] = {192, 192, 192};
    const uint8_t red[3] = {0, 0, 255};
    CKsToolbarBtnDef def;
    def.label = "Pic";
    def.width = 16;
    def.height = 16;
    // The fill is the grey that is replaced by the face colour. The red corner, stored blue first,
    // has to stay red, which shows that other colours are left alone.
    def.bitmap = bmp24(16, 16, grey, red);
    WorkflowButtonWindow w;
    w.Prepare(def);
    ASSERT_TRUE(w.isBitmapButton());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, w.normalBitmap);
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    SelectObject(dc, w.disabledBitmap);
    // Red averages 255 / 3 = 85, which is not above 128, so the disabled picture shows the shadow
    // colour there.
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    // The bitmaps belong to the button window, so the context gets its own bitmap back before it
    // is deleted and they are free when the window object goes.
    SelectObject(dc, old);
    DeleteDC(dc);

    // Bytes that are no bitmap leave a text button.
    def.bitmap = {'B', 'M', 1, 2};
    WorkflowButtonWindow text;
    text.Prepare(def);
    EXPECT_FALSE(text.isBitmapButton());
}

// The program's own glyphs as the drawing calls of each lay them out: the
// pen draws the first and not the last row and column of a rectangle.
TEST(ToolbarButtonImages, ProgramGlyphsAreDrawnInBlackOutlineOnTheButtonFace)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF black = RGB(0, 0, 0);
    struct Probe {
        const char* glyph;
        int x, y;
        COLORREF colour;
        const char* what;
    };
    // The rectangle's outline runs from (4, 6) to (19, 17) inclusive, and the point (20, 18) just
    // past it must still show the face. This pair of probes catches an outline that is one pixel
    // too large or too small.
    const Probe probes[] = {
        {"AOIRECTup", 4, 6, black, "top-left corner of the outline"},
        {"AOIRECTup", 19, 17, black, "bottom-right corner of the outline"},
        {"AOIRECTup", 20, 18, face, "past the outline"},
        {"AOIRECTup", 12, 12, face, "hollow inside"},
        {"ZOOMup", 9, 9, RGB(255, 255, 255), "the lens"},
        {"ZOOMup", 17, 17, black, "the two-pixel handle"},
        {"ZOOMup", 2, 2, face, "outside the lens"},
        {"SAVEup", 4, 4, black, "the disk's outline"},
        {"SAVEup", 12, 15, RGB(0, 0, 160), "the disk"},
        {"SAVEup", 12, 7, RGB(255, 255, 255), "the label"},
        {"HISTOGRAMup", 11, 6, black, "the tallest bar's outline"},
        {"HISTOGRAMup", 12, 12, RGB(64, 64, 64), "inside the tallest bar"},
        {"HISTOGRAMup", 5, 20, black, "the base line"},
        {"HISTOGRAMup", 12, 3, face, "above the bars"},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Probe& p : probes) {
        // The caller owns the bitmap returned here. It is taken out of the context before
        // DeleteObject, since a bitmap that is still selected cannot be deleted.
        HBITMAP glyph = CreateGlyphBitmap(p.glyph);
        ASSERT_NE(glyph, nullptr) << p.glyph;
        HGDIOBJ old = SelectObject(dc, glyph);
        EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.glyph << " at " << p.x << "," << p.y << ": " << p.what;
        SelectObject(dc, old);
        DeleteObject(glyph);
    }
    DeleteDC(dc);
    // Unknown names and a null name give null instead of an empty bitmap.
    EXPECT_EQ(CreateGlyphBitmap("NOSUCHGLYPHup"), nullptr);
    EXPECT_EQ(CreateGlyphBitmap(nullptr), nullptr);
}

// ---- The tools toolbar and the image window tools --------------------------------

namespace {

constexpr char kViewClass[] = "ToolbarTestView";

// Builds a child window that passes for an image window: a 32 x 32 image in a record, with the
// record's address stored in the window itself. Nothing here is freed, so the caller must release
// the window, the image and the record.
HWND makeImageWindow(HWND frame, int type, ImageWindowRecord** out)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    // The extra bytes hold the record's address at offset 0. Without them SetWindowLongPtr below
    // would fail, as the window would have no room for it.
    wc.cbWndExtra = 20;
    wc.hInstance = AppInstance();
    wc.lpszClassName = kViewClass;
    WNDCLASS existing {};
    // The class stays registered between tests, and registering the same name twice fails, so this
    // is done once per process.
    if (!GetClassInfo(AppInstance(), kViewClass, &existing))
        RegisterClass(&wc);
    HWND view = CreateWindow(
        kViewClass, "view", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, nullptr, AppInstance(), nullptr);
    ImageWindowRecord* rec = AllocImageWindowRecord();
    rec->image = CorImgCreate(32, 32, type, 0);
    rec->view = view;
    rec->opening = 0;
    SetWindowLongPtr(view, 0, reinterpret_cast<LONG_PTR>(rec));
    if (out)
        *out = rec;
    return view;
}

// It is the label that makes an entry a toolbar button. Text without a label makes a menu item, as
// the test of the menu table shows.
MenuItemEntry buttonEntry(const char* label, UINT id, DWORD flags, const char* text = "tip")
{
    MenuItemEntry e;
    e.label = label;
    e.commandId = static_cast<uint16_t>(id);
    e.flags = flags;
    e.text = text;
    e.number = -1;
    return e;
}

} // namespace

class ToolsToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure inside the helper would otherwise end the helper alone, and the setup would go
        // on without a main window.
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        // Emptied after recording is switched on, so that RecordedText returns just what the test
        // itself causes.
        ResetStatementBuffer();
        // The toolbar has to exist before AoiInit, which is given its window on the next line.
        ASSERT_NE(CreateToolsToolbar(frame), nullptr);
        AoiInit(frame, GetAoiToolbar());
    }
    void TearDown() override
    {
        // The active window is cleared first so that nothing keeps pointing at a view that is
        // about to be destroyed.
        SetActiveImageWindow(nullptr);
        for (auto& [view, rec] : windows) {
            // The address is taken out of the window before the window goes, so messages sent
            // during destruction find no record. The image is freed before the record, because the
            // record holds the pointer to it.
            SetWindowLongPtr(view, 0, 0);
            DestroyWindow(view);
            CorImgFree(rec->image);
            FreeImageWindowRecord(rec);
        }
        SetRecordingFlag(0);
        closeMainFrame(frame);
    }
    // The new window becomes the active one, and earlier ones stay open until TearDown. A test can
    // therefore switch images by calling this twice.
    HWND open(int type)
    {
        ImageWindowRecord* rec = nullptr;
        HWND view = makeImageWindow(frame, type, &rec);
        windows.emplace_back(view, rec);
        SetActiveImageWindow(view);
        return view;
    }
    HWND frame = nullptr;
    std::vector<std::pair<HWND, ImageWindowRecord*>> windows;
};

TEST_F(ToolsToolbarTest, ChoosingTheSelectedToolAgainChoosesNone)
{
    HWND view = open(IMC_GRAY);
    EXPECT_EQ(ToolsToolbarCommand(frame, TOOL_CMD_RECT), 1);
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_RECT);
    EXPECT_TRUE(IsToolbarButtonPressed(TOOL_CMD_RECT));
    EXPECT_EQ(GetWindowAoiType(view), 1);
    // The slot number is kept because CurrentAoiToolState returns -1 once the tool has stopped,
    // and the slot itself must then be seen to have lost its procedure.
    const int slot = CurrentAoiToolState();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(GetToolSlot(slot)->procedure, &RectFrameClientProc);

    ToolsToolbarCommand(frame, TOOL_CMD_RECT);
    EXPECT_EQ(SelectedAoiFrameTool(), -1);
    EXPECT_EQ(CurrentAoiToolState(), -1);
    EXPECT_FALSE(IsToolbarButtonPressed(TOOL_CMD_RECT));
    EXPECT_EQ(GetToolSlot(slot)->procedure, nullptr);
    // One statement for two commands: switching the tool on records nothing, and switching it off
    // does.
    EXPECT_EQ(RecordedText(), "\tret = VtAoiShow(FRAME_NONE)\n");
}

TEST_F(ToolsToolbarTest, SwitchingBetweenToolsKeepsOneToolActive)
{
    HWND view = open(IMC_GRAY);
    ToolsToolbarCommand(frame, TOOL_CMD_ELLIPSE);
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_ELLIPSE);
    EXPECT_EQ(GetWindowAoiType(view), 2);
    EXPECT_EQ(CurrentAoiToolState(), AoiEllipse(frame, GetAoiToolbar(), AOI_CMD_SLOT, nullptr));

    ToolsToolbarCommand(frame, TOOL_CMD_IRREGULAR);
    EXPECT_EQ(GetWindowAoiType(view), 3);
    EXPECT_FALSE(IsToolbarButtonPressed(TOOL_CMD_ELLIPSE));
    EXPECT_TRUE(IsToolbarButtonPressed(TOOL_CMD_IRREGULAR));
    // Asked with AOI_CMD_SLOT, a tool answers with the slot it occupies, or -1 when it is not
    // running. Checking this and not just the button shows that the old tool gave up its slot.
    EXPECT_EQ(AoiEllipse(frame, GetAoiToolbar(), AOI_CMD_SLOT, nullptr), -1) << "the ellipse tool was stopped";
    EXPECT_EQ(CurrentAoiToolState(), AoiIrregular(frame, GetAoiToolbar(), AOI_CMD_SLOT, nullptr));

    ToolsToolbarCommand(frame, TOOL_CMD_HAND);
    EXPECT_EQ(GetWindowAoiType(view), 0);
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_HAND);
    // Three commands give two statements, one for each area tool that was left: the ellipse and
    // then the irregular one.
    EXPECT_EQ(RecordedText(), "\tret = VtAoiShow(FRAME_NONE)\n\tret = VtAoiShow(FRAME_NONE)\n");
}

TEST_F(ToolsToolbarTest, SelectAoiToolMapsShapesQuietly)
{
    EXPECT_EQ(SelectAoiTool(1, 1), 0) << "no active image window";
    EXPECT_EQ(SelectedAoiFrameTool(), -1);

    HWND view = open(IMC_GRAY);
    // The result is the area type from before the call and not the new one, here 0 because the
    // window had none.
    EXPECT_EQ(SelectAoiTool(4, 1), 0);
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_IRREGULAR);
    EXPECT_EQ(GetWindowAoiType(view), 4);

    // Shapes 3 and 4 share the irregular button. As it is already pressed, the request is ignored,
    // and the window keeps type 4 instead of changing to 3.
    EXPECT_EQ(SelectAoiTool(3, 1), 4) << "already pressed: nothing happens";
    EXPECT_EQ(GetWindowAoiType(view), 4);

    EXPECT_EQ(SelectAoiTool(1, 1), 4);
    EXPECT_EQ(SelectedAoiFrameTool(), TOOL_CMD_RECT);
    // A second argument of 0 releases the tool. The result is again the earlier type, 1 for the
    // rectangle.
    EXPECT_EQ(SelectAoiTool(1, 0), 1);
    EXPECT_EQ(SelectedAoiFrameTool(), -1);
    EXPECT_EQ(GetWindowAoiType(view), 0);
    EXPECT_EQ(RecordedText(), "") << "switches for requests record nothing";
}

TEST_F(ToolsToolbarTest, ButtonsComeFromTheMenuTableAndFollowTheActiveImage)
{
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("OPEN", 102, 0, "Open"));
    entries.push_back(buttonEntry("NOSUCHPICTURE", 103, 0));
    entries.push_back(buttonEntry("AOIRECT", TOOL_CMD_RECT, MIF_TYPE_MASK, "Rectangle area"));
    entries.push_back(buttonEntry("HISTOGRAM", 300, 0x100)); // grey 12 only
    entries.push_back(buttonEntry("CONTRAST", 301, MIF_UNAVAILABLE));
    // This entry gets no button at all, while the unavailable one above it, without the hide flag,
    // keeps a disabled one. Seven labelled entries therefore give six buttons, and SAVE lands in
    // slot 5.
    entries.push_back(buttonEntry("FILTERS", 302, MIF_UNAVAILABLE | MIF_HIDE_IF_MISSING));
    entries.push_back(buttonEntry("SAVE", 303, MIF_NO_TAG_920));
    MenuItemEntry item; // a menu item: no button
    item.text = "Item";
    item.commandId = 500;
    entries.push_back(item);
    RebuildToolsToolbar();
    ToolsToolbar* bar = GetToolsToolbarObject();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 6);
    EXPECT_EQ(bar->slotId(0), 102u);
    EXPECT_EQ(bar->slotId(1), 103u) << "no picture: the button shows its label";
    EXPECT_EQ(bar->slotText(1), "NOSUCHPICTURE");
    EXPECT_EQ(bar->slotId(5), 303u);
    EXPECT_EQ(bar->tooltipText(TOOL_CMD_RECT), "Rectangle area");

    // Without an image, the button with a type mask and the grey 12 one are disabled. SAVE stays
    // enabled, as its flag objects to a tag and there is no image that could carry one.
    UpdateAoiToolbar();
    EXPECT_TRUE(bar->isEnabled(102));
    EXPECT_FALSE(bar->isEnabled(TOOL_CMD_RECT));
    EXPECT_FALSE(bar->isEnabled(300));
    EXPECT_FALSE(bar->isEnabled(301));
    EXPECT_TRUE(bar->isEnabled(303));

    HWND grey8 = open(IMC_GRAY);
    UpdateAoiToolbar();
    EXPECT_TRUE(bar->isEnabled(TOOL_CMD_RECT));
    EXPECT_FALSE(bar->isEnabled(300));
    const LONG mark = 1;
    // Any data stored under -920 disables the button with MIF_NO_TAG_920. The toolbar notices at
    // the next UpdateAoiToolbar.
    CorImgSetData(GetImageWindowRecord(grey8)->image, &mark, sizeof mark, -920);
    UpdateAoiToolbar();
    EXPECT_FALSE(bar->isEnabled(303));

    // The second window becomes active and its image has no such data, so SAVE is enabled again
    // although the first image still carries the mark.
    open(IMC_GRAY12);
    UpdateAoiToolbar();
    EXPECT_TRUE(bar->isEnabled(300));
    EXPECT_TRUE(bar->isEnabled(303));
    EXPECT_FALSE(bar->isEnabled(301));
}

TEST_F(ToolsToolbarTest, SeparatorLabelsGiveSeparatorsOnly)
{
    auto& entries = menuItemTable().entries;
    for (UINT id = 600; id < 670; ++id)
        entries.push_back(buttonEntry("SEPARATOR", id, 0));
    RebuildToolsToolbar();
    ToolsToolbar* bar = GetToolsToolbarObject();
    ASSERT_EQ(bar->count(), 70) << "every entry keeps its place";
    // The label outranks the command id: the ids 600 to 669 given above are dropped and each place
    // reports 0.
    for (int s = 0; s < bar->count(); ++s)
        EXPECT_EQ(bar->slotId(s), 0u);
}

TEST_F(ToolsToolbarTest, DockedBarWrapsAtTheMainWindowWidth)
{
    auto& entries = menuItemTable().entries;
    for (UINT id = 0; id < 12; ++id)
        entries.push_back(buttonEntry("OPEN", 700 + id, 0));
    // This setting is shared by the whole program, so the test puts it back to 1 at the end.
    programSettings().prfWrapToolBar = 1;
    RebuildToolsToolbar();
    HWND bar = GetAoiToolbar();
    auto barHeight = [bar] {
        RECT r {};
        GetWindowRect(bar, &r);
        return r.bottom - r.top;
    };
    SetWindowPos(frame, nullptr, 0, 0, 800, 300, SWP_NOZORDER | SWP_NOMOVE);
    const int wide = barHeight();
    // Twelve buttons of 27 pixels need 324, which fits in a window 800 wide but not in one of 120,
    // so the bar has to grow in height.
    SetWindowPos(frame, nullptr, 0, 0, 120, 300, SWP_NOZORDER | SWP_NOMOVE);
    const int narrow = barHeight();
    EXPECT_GT(narrow, wide);

    programSettings().prfWrapToolBar = 0;
    // One pixel wider than before, because setting the same size again would send no size message
    // and the bar would not be laid out anew with the changed setting.
    SetWindowPos(frame, nullptr, 0, 0, 121, 300, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(barHeight(), wide);
    programSettings().prfWrapToolBar = 1;
}

// The listener is a plain function without any context of its own, so the commands it sees are
// collected in a global. Tests clear it before they click.
std::vector<UINT> g_toolbarCommands;
int WINAPI commandListener(HWND, int, int, UINT event, WPARAM wParam, LPARAM)
{
    if (event == WM_COMMAND)
        g_toolbarCommands.push_back(LOWORD(wParam));
    return 0;
}

TEST_F(ToolsToolbarTest, ClickingAnEnabledButtonSendsItsCommand)
{
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("OPEN", 102, 0));
    entries.push_back(buttonEntry("AOIRECT", 790, MIF_TYPE_MASK));
    RebuildToolsToolbar();
    // The enabled state is worked out here. The click on the rectangle button is meant to be
    // refused because no image is open.
    UpdateAoiToolbar();
    RegisterToolClient(frame, CLIENT_TYPE_ALL, commandListener);
    g_toolbarCommands.clear();
    ToolsToolbar* bar = GetToolsToolbarObject();
    auto clickButton = [bar](int index) {
        const RECT r = bar->buttonRect(index);
        vtsys::harness::click(bar->hwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The command is delivered through the message queue, so pending messages are handled
        // before the next click or the result could be read too early.
        vtsys::harness::pumpPending();
    };
    clickButton(1); // disabled without an image
    clickButton(0);
    EXPECT_EQ(g_toolbarCommands, std::vector<UINT> {102});
}

TEST_F(ToolsToolbarTest, ButtonsWrapAtTheFrameWidthAndAreHitWhereTheyAreDrawn)
{
    auto& entries = menuItemTable().entries;
    entries.push_back(buttonEntry("OPEN", 102, 0));
    entries.push_back(buttonEntry("NOSUCHPICTURE", 0, 0)); // a gap
    entries.push_back(buttonEntry("SAVE", 103, 0));
    entries.push_back(buttonEntry("HISTOGRAM", 104, 0));
    // Client 80 wide: 27-pixel buttons from a 2-pixel margin, an 8-pixel gap;
    // the fourth one no longer fits the first row.
    RECT window {}, client {};
    GetWindowRect(frame, &window);
    GetClientRect(frame, &client);
    // SetWindowPos takes the outer width, so the frame's border is measured first to arrive at a
    // client area of exactly 80.
    const int border = (window.right - window.left) - (client.right - client.left);
    SetWindowPos(frame, nullptr, 0, 0, 80 + border, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(frame, &client);
    ASSERT_EQ(client.right - client.left, 80);
    RebuildToolsToolbar();
    UpdateAoiToolbar();
    ToolsToolbar* bar = GetToolsToolbarObject();
    ASSERT_EQ(bar->buttonCount(), 4);
    const std::vector<RECT> rects = bar->buttonRects();
    ASSERT_EQ(rects.size(), 4u);
    // The right and bottom edges are exclusive. The first row runs 2 + 27 = 29, + 8 = 37, + 27 =
    // 64. Another 27 would end at 91, beyond 80, so the fourth button starts a second row at y =
    // 28.
    const RECT expected[4] = {{2, 2, 29, 28}, {29, 2, 37, 28}, {37, 2, 64, 28}, {2, 28, 29, 54}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(EqualRect(&rects[static_cast<size_t>(i)], &expected[i]));
        const RECT one = bar->buttonRect(i);
        EXPECT_TRUE(EqualRect(&one, &expected[i]));
    }

    RegisterToolClient(frame, CLIENT_TYPE_ALL, commandListener);
    g_toolbarCommands.clear();
    vtsys::harness::click(bar->hwnd(), 15, 41); // second row
    vtsys::harness::pumpPending();
    vtsys::harness::click(bar->hwnd(), 33, 15); // the gap
    vtsys::harness::pumpPending();
    vtsys::harness::click(bar->hwnd(), 50, 15);
    vtsys::harness::pumpPending();
    // The click at (15, 41) falls in the fourth rectangle and sends 104, the one at x = 33 lies in
    // the gap from 29 to 37 and sends nothing, and the one at x = 50 sends 103.
    EXPECT_EQ(g_toolbarCommands, (std::vector<UINT> {104, 103}));
}

TEST_F(ToolsToolbarTest, MultipleAoiShowAndAppendRecord)
{
    HWND view = open(IMC_GRAY);
    RECT rect {2, 2, 10, 10};
    SetWindowRect(view, rect);
    SetWindowAoiType(view, 1);
    // Appending while the set is hidden shows it first, which is why VtAoiMultShow(1) is recorded
    // ahead of the append.
    MultipleAoiCommand(frame, TOOL_CMD_MULTI_APPEND);
    EXPECT_TRUE(IsToolbarButtonPressed(TOOL_CMD_MULTI_AOI));
    MultipleAoiCommand(frame, TOOL_CMD_MULTI_SHOW);
    EXPECT_FALSE(IsToolbarButtonPressed(TOOL_CMD_MULTI_AOI));
    EXPECT_EQ(RecordedText(), "\tret = VtAoiMultShow(1)\n\tret = VtAoiMultAppend(1)\n\tret = VtAoiMultShow(0)\n");

    // Reset asks first and only while the set is shown.
    ResetStatementBuffer();
    vtsys::harness::clearShownMessageBoxes();
    // The set was hidden by the last command above, so this reset must neither ask nor record
    // anything.
    MultipleAoiCommand(frame, TOOL_CMD_MULTI_RESET);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    MultipleAoiCommand(frame, TOOL_CMD_MULTI_SHOW);
    // The answer has to be in place before the reset, which waits for it. It is removed afterwards
    // so that later tests do not inherit a yes.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    MultipleAoiCommand(frame, TOOL_CMD_MULTI_RESET);
    vtsys::harness::setMessageBoxResponder(nullptr);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "Multiple AOIs");
    EXPECT_FALSE(IsToolbarButtonPressed(TOOL_CMD_MULTI_AOI));
    // The reset is recorded as VtAoiMultAppend(0). It also hides the set, but no VtAoiMultShow(0)
    // is recorded for that.
    EXPECT_EQ(RecordedText(), "\tret = VtAoiMultShow(1)\n\tret = VtAoiMultAppend(0)\n");
}

TEST(ToolbarWindowIcon, SetsTheClassIconExceptForIndexOne)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = AppInstance();
    wc.lpszClassName = "ToolbarIconTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND w = CreateWindow("ToolbarIconTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, AppInstance(), nullptr);
    ASSERT_NE(w, nullptr);
    // A system icon loaded this way is shared, so the test does not destroy it.
    HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(icon, nullptr);
    // The class was registered without an icon, so the value read back is still 0 unless this call
    // changes it.
    SetWindowIcon(w, 1, icon);
    EXPECT_EQ(GetClassLongPtr(w, GCLP_HICON), 0u);
    SetWindowIcon(w, 0, icon);
    EXPECT_EQ(GetClassLongPtr(w, GCLP_HICON), reinterpret_cast<ULONG_PTR>(icon));
    DestroyWindow(w);
}
