// Workflow toolbar files (*.vtt): the byte layout as the file format gives
// it, round trips, damaged and absurd files refused whole with words, write
// failures that keep the old file, and the statement that selects a
// toolbar replaying in a headless run.
#include "ui/toolbar.h"

#include "model/toolbar_script.h"

#include "batch_run.h"

#include <gtest/gtest.h>
#include <vtsys/harness.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tbfiles {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- Files assembled by hand, from the format's tables ---------------------------

struct Builder {
    Bytes b;
    // Lowest byte first whatever the host's byte order: 0x0CABF00D is stored as 0D F0 AB 0C. Each
    // writer returns the builder, so a file can be written as one chain in field order.
    Builder& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Takes a uint32_t so that character constants and UTF-16 units go in without a cast; the
    // upper 16 bits are dropped.
    Builder& u16(uint32_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Builder& raw(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // An 8-bit string below 255 bytes: its length in one byte.
    Builder& str(const std::string& s)
    {
        // At 255 the length byte would be 0xFF, which announces a longer form, and at 256 it would
        // wrap to 0. Longer strings need their prefix written by hand.
        b.push_back(static_cast<uint8_t>(s.size()));
        return raw(s);
    }
    Builder& bytes(const Bytes& x)
    {
        b.insert(b.end(), x.begin(), x.end());
        return *this;
    }
};

// The fields of one button record as the file holds them.
struct Record {
    // The version of the record, separate from the version in the file header. A record keeps
    // 0x05000000 here while toolbarFile writes 0x05010000 into the header.
    uint32_t version = 0x05000000;
    uint32_t magic = 0x0BADBEEF;
    // Signed, because the tests also store negative sizes. The default mode of -1 goes into the
    // file as FF FF FF FF.
    int32_t initialWidth = 0, width = 60, height = 30, mode = -1;
    std::string label, description, functionName, code;
    uint32_t imageTypes = 0;
    Bytes bitmap;
};

// The fixed part of a record is 39 bytes: six 32-bit values (24), three one-byte string lengths
// (3), and the code length, image types and bitmap length (12). Texts and bitmap come on top, so a
// record with just the label "One" takes 42. The size sums and the damaged counts below rest on
// this figure.
void putRecord(Builder& f, const Record& r)
{
    f.u32(r.version).u32(r.magic);
    f.u32(static_cast<uint32_t>(r.initialWidth)).u32(static_cast<uint32_t>(r.width));
    f.u32(static_cast<uint32_t>(r.height)).u32(static_cast<uint32_t>(r.mode));
    f.str(r.label).str(r.description).str(r.functionName);
    f.u32(static_cast<uint32_t>(r.code.size())).raw(r.code);
    f.u32(r.imageTypes);
    f.u32(static_cast<uint32_t>(r.bitmap.size())).bytes(r.bitmap);
}

// The button count is taken from the vector, so a file from here agrees with itself. Tests that
// need a count or a length that does not match its data assemble the header with Builder instead.
Bytes toolbarFile(
    const std::string& title, uint32_t start, const std::vector<Record>& records, uint32_t version = 0x05010000)
{
    Builder f;
    f.u32(0x0CABF00D).u32(version).str(title).u32(start).u32(static_cast<uint32_t>(records.size()));
    for (const Record& r : records)
        putRecord(f, r);
    // The closing value, four zero bytes after the last record. The reader demands it: the damaged
    // files include one without it and one with half of it.
    f.u32(0);
    return f.b;
}

Bytes readAll(const fs::path& p)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector,
    // so comparing with the expected bytes also shows a missing file.
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const Bytes& bytes)
{
    // The stream closes when the function returns, so the bytes have left its buffer before a test
    // loads the file. Truncating matters because several tests write shorter files over longer
    // ones at the same path.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Leaves initialWidth, mode and the texts at the defaults of the class. The result is a unique_ptr
// because AddButton takes the button over.
std::unique_ptr<CKsToolbarBtnDef> button(const std::string& label, int width, int height = 30)
{
    auto b = std::make_unique<CKsToolbarBtnDef>();
    b->label = label;
    b->width = width;
    b->height = height;
    return b;
}

// Gives each test an empty folder of its own, so that counting its entries shows whether a save
// left something beside the toolbar file.
class ToolbarFileFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test name keep tests that run at the same time in separate
        // processes out of each other's folder.
        dir = fs::temp_directory_path()
            / ("vt_tbfile_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a folder under the same name, and its files would
        // spoil the entry counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Counts the direct entries of the folder, subfolders included, without descending into them.
    size_t entries() const
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    fs::path dir;
};

// ---- The byte layout -------------------------------------------------------------

// A text button and a bitmap button, each field at the place the format
// gives it, read field by field; written back, the same toolbar gives the
// same bytes.
TEST_F(ToolbarFileFormat, HandAssembledFileReadsFieldByFieldAndIsWrittenTheSame)
{
    Record words;
    words.initialWidth = 60;
    words.width = 80;
    words.height = 28;
    words.label = "Count Cells";
    words.description = "Counts the cells";
    words.functionName = "VTTB_Count_Cells";
    words.code = "sub <SubName>\r\n VtBlbCount()\r\nend sub\r\n";
    words.imageTypes = 0x00120000;
    Record picture;
    picture.initialWidth = 32;
    picture.width = 32;
    picture.height = 24;
    picture.mode = -1;
    picture.description = "Shows the histogram";
    picture.imageTypes = 0;
    picture.bitmap = {'B', 'M', 0x00, 0xFF, 0x7F, 0x80};
    const Bytes file = toolbarFile("Lab", 1, {words, picture});

    // Offsets of the header as the format's table gives them.
    const size_t first
        = 39 + words.label.size() + words.description.size() + words.functionName.size() + words.code.size();
    const size_t second = 39 + picture.description.size() + picture.bitmap.size();
    // Magic and version (8), title (1 + 3), start flag (4), count (4), both records and the
    // closing value (4). Here first is 39 + 11 + 16 + 16 + 39 = 121 and second is 39 + 19 + 6 =
    // 64, so the file has 209 bytes.
    ASSERT_EQ(file.size(), 8 + (1 + 3) + 4 + 4 + first + second + 4);
    // In the offsets n is the size of the whole title field, length byte included: 1 + 3 = 4 here.
    // The start flag is therefore at 12 and the count at 16; as values are stored lowest byte
    // first, looking at one byte is enough for these small numbers.
    EXPECT_EQ(file[8], 3);      // title length at offset 8
    EXPECT_EQ(file[8 + 4], 1);  // showAtStart at 8+n
    EXPECT_EQ(file[12 + 4], 2); // button count at 12+n

    const fs::path p = dir / "lab.vtt";
    writeAll(p, file);
    WorkflowToolbarDef t;
    ASSERT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
    EXPECT_EQ(t.title, "Lab");
    EXPECT_TRUE(t.showAtStart);
    EXPECT_FALSE(t.oldVersion);
    EXPECT_FALSE(t.modified);
    EXPECT_EQ(t.path, p.string());
    ASSERT_EQ(t.buttons.size(), 2u);
    const CKsToolbarBtnDef& a = *t.FindButton(0);
    EXPECT_EQ(a.initialWidth, 60);
    EXPECT_EQ(a.width, 80);
    EXPECT_EQ(a.height, 28);
    EXPECT_EQ(a.mode, -1);
    EXPECT_EQ(a.label, "Count Cells");
    EXPECT_EQ(a.description, "Counts the cells");
    EXPECT_EQ(a.functionName, "VTTB_Count_Cells");
    EXPECT_EQ(text(a.functionCode), words.code);
    EXPECT_EQ(a.imageTypeMask, 0x00120000);
    EXPECT_TRUE(a.bitmap.empty());
    // The placeholder in the stored code gives way to the name passed in, which need not be
    // functionName. The other lines come back byte for byte.
    EXPECT_EQ(a.GetFunctionText("VTTB_Count_Cells_1"), "sub VTTB_Count_Cells_1\r\n VtBlbCount()\r\nend sub\r\n");
    const CKsToolbarBtnDef& b = *t.FindButton(1);
    EXPECT_EQ(b.width, 32); // a bitmap button keeps the width of its picture
    EXPECT_EQ(b.label, "");
    EXPECT_EQ(b.functionName, "");
    EXPECT_TRUE(b.functionCode.empty());
    EXPECT_EQ(b.bitmap, picture.bitmap);
    EXPECT_EQ(t.maxWidth, 80);
    EXPECT_EQ(t.totalHeight, 28 + 24);

    // The bytes can match because loading had nothing to widen: the text button is itself the
    // widest at 80, and the bitmap button is left at 32. A second, narrower text button would be
    // written back with its new width.
    EXPECT_EQ(t.toBytes(), file);
    ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
    EXPECT_EQ(readAll(p), file);
}

// The string forms: one length byte below 255; 0xFF and a 16-bit length
// below 0xFFFE; 0xFF 0xFFFF and a 32-bit length from there; 0xFF 0xFFFE
// announcing two-byte characters, counted by the length after it.
TEST_F(ToolbarFileFormat, StringLengthFormsAtTheirBoundaries)
{
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // Lengths on both sides of each change of form. 254 is the last that fits one byte, 0xFFFD the
    // last for 16 bits, since 0xFFFE in that place announces two-byte characters. Multi-byte
    // lengths are stored lowest byte first: 300 is 0x012C, hence 2C 01, and 70000 is 0x00011170,
    // hence 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string s(c.length, 'x');
        ToolbarArchive out;
        out.writeString(s);
        Bytes expected = c.prefix;
        expected.insert(expected.end(), s.begin(), s.end());
        EXPECT_EQ(out.bytes(), expected);
        // Reads from the expected bytes rather than from what the writer made, so a mistake shared
        // by writer and reader cannot cancel itself out.
        ToolbarArchive in(expected);
        EXPECT_EQ(in.readString(), s);
        EXPECT_EQ(in.remaining(), 0u);
    }

    // Two-byte characters: "Zähle €" and a character beyond the first plane
    // (a surrogate pair), then the 16-bit length form of 300 characters.
    Builder wide;
    // FF, then FE FF for the 16-bit value 0xFFFE, then the length in units. The text has seven
    // characters of one unit and one of two, so the length is 9, not 8.
    wide.b = {0xFF, 0xFE, 0xFF, 9};
    // D83D DE00 is the surrogate pair of U+1F600. The reader has to join both halves into the one
    // UTF-8 sequence F0 9F 98 80 rather than convert each alone.
    for (uint32_t unit : {0x5A, 0xE4, 0x68, 0x6C, 0x65, 0x20, 0x20AC, 0xD83D, 0xDE00})
        wide.u16(unit);
    // After the two-byte marker the length starts over with its own form: FF says that 16 bits
    // follow, and 2C 01 is 300.
    wide.b.insert(wide.b.end(), {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01});
    for (int i = 0; i < 300; ++i)
        wide.u16('w');
    // Both strings lie in one archive, so the second can be read correctly only if the first
    // consumed exactly its 18 bytes of characters.
    ToolbarArchive in(wide.b);
    EXPECT_EQ(in.readString(), "Z\xC3\xA4hle \xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(in.readString(), std::string(300, 'w'));
    EXPECT_EQ(in.remaining(), 0u);
}

TEST_F(ToolbarFileFormat, OldVersionLoadsAndIsWrittenAsTheCurrentOne)
{
    Record r;
    r.label = "Old";
    const fs::path p = dir / "old.vtt";
    writeAll(p, toolbarFile("Before", 0, {r}, 0x05000000));
    WorkflowToolbarDef t;
    ASSERT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
    EXPECT_TRUE(t.oldVersion);
    EXPECT_EQ(t.FindButton(0)->label, "Old");
    // The record version is the same in both files, so the version in the header is the one
    // difference between what was read and what is written.
    EXPECT_EQ(t.toBytes(), toolbarFile("Before", 0, {r}, 0x05010000));

    // A later minor version of the current format is read as current; a
    // record version above the one written is accepted.
    r.version = 0x05010203;
    // The low 16 bits of the header version do not matter to the reader: 0x0501FFFF passes,
    // whereas 0x05020000 is refused among the damaged files. Loading into the same object also
    // shows that oldVersion is set back.
    writeAll(p, toolbarFile("Later", 0, {r}, 0x0501FFFF));
    ASSERT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
    EXPECT_FALSE(t.oldVersion);
    EXPECT_EQ(t.title, "Later");
}

// ---- Round trips -----------------------------------------------------------------

TEST_F(ToolbarFileFormat, ToolbarsComeBackAsTheyWereSaved)
{
    struct Case {
        const char* what;
        std::function<void(WorkflowToolbarDef&)> fill;
    };
    // The function does not start at the first line, has a parameter list and holds doubled quotes
    // inside a literal. It is looked up below with a small first letter.
    const std::string script = "' counts\r\nsub Z\xC3\xA4hle_Zellen (n)\r\n VtOutput(\"\"\"q\"\"\")\r\nend sub\r\n";
    const Case cases[] = {
        {"an empty toolbar", [](WorkflowToolbarDef& t) { t.title = ""; }},
        {"text buttons with descriptions and image types",
            [&](WorkflowToolbarDef& t) {
                // The literal is split because a hex escape takes in every hex digit that follows:
                // without the break, the c of "chste" would become part of \xA4.
                t.title = "Cells \"and\" n\xC3\xA4"
                          "chste";
                t.showAtStart = true;
                auto a = button("Count \"all\"", 70, 28);
                a->description = "Counts every cell, \xC3\xA9t\xC3\xA9 included";
                // The highest bit is set, so the mask is negative as an int and has to come back
                // from its 32-bit field with the same bits.
                a->imageTypeMask = static_cast<int>(0x80000102u);
                a->SetFunctionFromText(script.data(), script.size(), "z\xC3\xA4hle_zellen");
                t.AddButton(std::move(a));
                // 400 bytes need the 16-bit length form, and the 70000 bytes of the description
                // below need the 32-bit one, here inside a whole file rather than in a lone
                // archive.
                auto b = button(std::string(400, 'L'), 90, 40);
                b->description = std::string(70000, 'd');
                t.AddButton(std::move(b));
            }},
        {"a bitmap button beside a text button",
            [](WorkflowToolbarDef& t) {
                auto pic = button("", 300, 100);
                pic->bitmap.assign(5000, 0);
                // Keeping the low byte of i * 7 runs through all 256 byte values in every 256
                // steps, so zeros, line ends and bytes above 0x7F all occur in the bitmap.
                for (size_t i = 0; i < pic->bitmap.size(); ++i)
                    pic->bitmap[i] = static_cast<uint8_t>(i * 7);
                t.AddButton(std::move(pic));
                t.AddButton(button("Go", 40, 20));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkflowToolbarDef t;
        c.fill(t);
        // The cases share one path, so from the second one on the save replaces an existing file,
        // and the entry count must still be 1.
        const fs::path p = dir / "round.vtt";
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
        EXPECT_FALSE(t.modified);
        WorkflowToolbarDef back;
        // A button that is there before loading must be gone afterwards: loading replaces the list
        // and does not append to it.
        back.AddButton(button("stale", 60));
        ASSERT_EQ(back.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << back.lastError;
        EXPECT_EQ(back.title, t.title);
        EXPECT_EQ(back.showAtStart, t.showAtStart);
        EXPECT_FALSE(back.modified);
        ASSERT_EQ(back.buttons.size(), t.buttons.size());
        for (size_t i = 0; i < t.buttons.size(); ++i) {
            const CKsToolbarBtnDef& x = *t.buttons[i];
            const CKsToolbarBtnDef& y = *back.buttons[i];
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
        EXPECT_EQ(back.maxWidth, t.maxWidth);
        EXPECT_EQ(back.totalHeight, t.totalHeight);
        EXPECT_EQ(entries(), 1u) << "no temporary file is left beside the toolbar";
    }
}

// A function whose name holds a non-ASCII letter keeps its name and code
// through the file, and the generated text runs it under the run name.
TEST_F(ToolbarFileFormat, FunctionNamesBeyondAsciiSurviveTheFile)
{
    const std::string name = "Z\xC3\xA4hle";
    // The literal holds an apostrophe, which starts a comment elsewhere in the macro language, and
    // doubled quotes around a letter of two bytes. None of this may be altered on the way through
    // the file.
    const std::string script = "sub " + name + "\r\n Print \"it's \"\"\xC3\xA4\"\"\"\r\nend sub\r\n";
    WorkflowToolbarDef t;
    auto b = button("\xC3\x84", 60);
    b->SetFunctionFromText(script.data(), script.size(), name);
    ASSERT_EQ(b->functionName, name);
    t.AddButton(std::move(b));
    const fs::path p = dir / "names.vtt";
    ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1);
    WorkflowToolbarDef back;
    ASSERT_EQ(back.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << back.lastError;
    EXPECT_EQ(back.FindButton(0)->functionName, name);
    // The run name differs from the stored one by its suffix, so the expected text shows that the
    // sub line changes and the body does not.
    EXPECT_EQ(back.FindButton(0)->GetFunctionText(name + "_1"),
        "sub " + name + "_1\r\n Print \"it's \"\"\xC3\xA4\"\"\"\r\nend sub\r\n");
}

// ---- Sizes -----------------------------------------------------------------------

// Widths only grow: a text button narrower than the widest is widened to
// it, on adding and on loading; a bitmap button keeps its own width when a
// file is loaded; removing the widest button leaves the others as they are.
TEST_F(ToolbarFileFormat, WidthRule)
{
    WorkflowToolbarDef t;
    t.AddButton(button("Wide", 80));
    t.AddButton(button("Narrow", 40));
    EXPECT_EQ(t.FindButton(1)->width, 80);
    // The first widening also fills in initialWidth, with the width the button was widened to, 80,
    // and not the 40 it was made with.
    EXPECT_EQ(t.FindButton(1)->initialWidth, 80);
    // The narrow button moves up to index 0. It keeps the 80 it was given, and maxWidth stays at
    // 80 with it.
    t.RemoveButton(0);
    EXPECT_EQ(t.FindButton(0)->width, 80);
    EXPECT_EQ(t.maxWidth, 80);

    // Three cases in one file: a text button that must be widened and already has an initial
    // width, the widest one without an initial width, and a narrow picture that must stay as it
    // is.
    Record narrowText, wideText, narrowPicture;
    narrowText.width = 50;
    narrowText.initialWidth = 50;
    wideText.width = 100;
    narrowPicture.width = 40;
    narrowPicture.height = 10;
    narrowPicture.bitmap = {'B', 'M'};
    Record flat = narrowText;
    flat.height = 0;
    const fs::path p = dir / "widths.vtt";
    writeAll(p, toolbarFile("W", 0, {narrowText, wideText, narrowPicture}));
    ASSERT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
    EXPECT_EQ(t.maxWidth, 100);
    EXPECT_EQ(t.FindButton(0)->width, 100);
    EXPECT_EQ(t.FindButton(0)->initialWidth, 50); // given once, kept
    EXPECT_EQ(t.FindButton(1)->width, 100);
    EXPECT_EQ(t.FindButton(1)->initialWidth, 0); // never widened, so never given
    EXPECT_EQ(t.FindButton(2)->width, 40);
    EXPECT_EQ(t.totalHeight, 30 + 30 + 10);
    // The load widened the first button from 50 to 100, yet that does not count as a change by the
    // user.
    EXPECT_FALSE(t.modified);

    // The widths of a loaded file do not depend on the toolbar loaded
    // before (100 wide here): no button is wider than 60, so none widens.
    writeAll(p, toolbarFile("Flat", 0, {flat}));
    ASSERT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
    // maxWidth does not fall below 60 although the one button is 50 wide, and this lower bound
    // does not widen the button.
    EXPECT_EQ(t.maxWidth, 60);
    EXPECT_EQ(t.FindButton(0)->width, 50);
    // The button's height in the file is 0; the total is 30 all the same.
    EXPECT_EQ(t.totalHeight, 30);
}

// ---- Damaged and absurd files ----------------------------------------------------

struct Damage {
    const char* what;
    Bytes file;
    const char* words; // what the message must say
};

std::vector<Damage> damagedFiles()
{
    Record good;
    good.label = "One";
    const Bytes whole = toolbarFile("Bar", 0, {good, good});
    std::vector<Damage> list;
    // Puts the damage into the second of two records. The reader has then already accepted a whole
    // button when it fails, which shows that nothing is taken over halfway, and the message must
    // count to "button 2 of 2".
    auto with = [&](const char* what, const char* words, auto change) {
        Record r = good;
        change(r);
        list.push_back({what, toolbarFile("Bar", 0, {good, r}), words});
    };
    list.push_back({"an empty file", {}, "the magic number"});
    list.push_back({"a bitmap, not a toolbar", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0}, "not a toolbar file"});
    list.push_back({"version 5.2", toolbarFile("Bar", 0, {good}, 0x05020000), "version 0x05020000"});
    list.push_back({"version 4.1", toolbarFile("Bar", 0, {good}, 0x04010000), "version 0x04010000"});
    list.push_back({"version 6.0", toolbarFile("Bar", 0, {good}, 0x06000000), "version 0x06000000"});
    {
        // Ten bytes hold the magic, the version, the title's length of 3 and its first letter, so
        // the end comes within the characters.
        Bytes cut(whole.begin(), whole.begin() + 10);
        list.push_back({"cut inside the title", cut, "the title"});
    }
    {
        Bytes cut(whole.begin(), whole.end() - 2);
        list.push_back({"cut inside the closing value", cut, "the closing value"});
    }
    {
        Bytes cut(whole.begin(), whole.end() - 4);
        list.push_back({"without the closing value", cut, "the closing value"});
    }
    {
        Builder f;
        // The count is as large as 32 bits allow. The message must name the count itself, not a
        // button that could not be read.
        f.u32(0x0CABF00D).u32(0x05010000).str("Bar").u32(0).u32(0xFFFFFFFF);
        list.push_back({"4294967295 buttons", f.b, "button count 4294967295"});
    }
    {
        Builder f;
        // 130 bytes follow this count: three records of 42 and the closing value. Even 1000
        // records without any text would need 39000, so the refusal must name the count and not
        // the fourth button.
        f.u32(0x0CABF00D).u32(0x05010000).str("Bar").u32(0).u32(1000);
        for (int i = 0; i < 3; ++i)
            putRecord(f, good);
        f.u32(0);
        list.push_back({"1000 buttons announced, 3 there", f.b, "button count 1000"});
    }
    {
        Builder f;
        // The opposite case: the two long records of 242 bytes and the closing value leave 488
        // bytes, more than the 117 three empty records need. The count is therefore plausible, and
        // the fault shows only on reaching the third button.
        f.u32(0x0CABF00D).u32(0x05010000).str("Bar").u32(0).u32(3);
        Record big = good;
        big.description = std::string(200, 'd');
        putRecord(f, big);
        putRecord(f, big);
        f.u32(0);
        list.push_back({"3 buttons announced, 2 there", f.b, "button 3 of 3"});
    }
    // One bit away from the right magic, and the next case is one below the lowest accepted record
    // version, so both checks are tried right at their edge.
    with("a damaged record magic", "button 2 of 2: record magic 0x0BADBEEE", [](Record& r) { r.magic = 0x0BADBEEE; });
    with("an older record version", "button 2 of 2: record version 0x04FFFFFF",
        [](Record& r) { r.version = 0x04FFFFFF; });
    // Stored as FF FF FF FF. The message has to show it as -1, which means the field is read as a
    // signed number.
    with("a negative width", "button 2 of 2: the width -1", [](Record& r) { r.width = -1; });
    with("a height of a million pixels", "button 2 of 2: the height 1000000", [](Record& r) { r.height = 1000000; });
    with("a negative initial width", "the initial width -5", [](Record& r) { r.initialWidth = -5; });
    {
        Builder f;
        f.u32(0x0CABF00D).u32(0x05010000).str("Bar").u32(0).u32(1);
        f.u32(0x05000000).u32(0x0BADBEEF).u32(0).u32(60).u32(30).u32(0xFFFFFFFF);
        // FF, then FF FF, then the 32-bit length 0x7FFFFFFF, lowest byte first. The six values
        // before it are valid, so the label is the first thing the reader can object to.
        f.b.insert(f.b.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); // a label of 2 GiB
        f.raw("only a few bytes");
        list.push_back({"a label longer than the file", f.b, "button 1 of 1: the file ends inside the label"});
    }
    {
        Builder f;
        f.u32(0x0CABF00D).u32(0x05010000);
        // The two-byte marker followed by the 32-bit length form with 0x7FFFFFFF. Counted in bytes
        // that is 4294967294, beyond a signed 32-bit number, so the size in bytes needs wider
        // arithmetic than the count.
        f.b.insert(f.b.end(), {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); // 2^31 characters
        f.u16('a').u32(0).u32(0).u32(0);
        list.push_back({"a title of two-byte characters longer than the file", f.b, "the title"});
    }
    {
        Builder f;
        f.u32(0x0CABF00D).u32(0x05010000).str("Bar").u32(0).u32(1);
        f.u32(0x05000000).u32(0x0BADBEEF).u32(0).u32(60).u32(30).u32(0xFFFFFFFF).str("").str("").str("F");
        // Sixteen below 2^32: added to a read position in 32 bits, this length would wrap round to
        // a small number and seem to fit the file.
        f.u32(0xFFFFFFF0).raw("sub <SubName>\r\n");
        list.push_back({"a function code longer than the file", f.b, "the function code"});
    }
    {
        Builder f;
        f.u32(0x0CABF00D).u32(0x05010000).str("Bar").u32(0).u32(1);
        f.u32(0x05000000).u32(0x0BADBEEF).u32(0).u32(60).u32(30).u32(0xFFFFFFFF).str("").str("").str("");
        // Code length 0, image types 0, then a bitmap length of 48000054. That is below the 64 MiB
        // allowed for a file, so it is the two bytes actually there that rule it out.
        f.u32(0).u32(0).u32(4000u * 4000u * 3u + 54u).raw("BM");
        list.push_back({"a 4000 x 4000 bitmap of 2 bytes", f.b, "the bitmap"});
    }
    return list;
}

// Each damaged file is refused with a message naming the file and the
// field, and the toolbar that was loaded before stays as it was, modified
// flag, path and all.
TEST_F(ToolbarFileFormat, DamagedFilesChangeNothingAndSayWhatIsWrong)
{
    WorkflowToolbarDef before;
    before.title = "Kept";
    before.showAtStart = true;
    before.AddButton(button("First", 70));
    const fs::path keptPath = dir / "kept.vtt";
    ASSERT_EQ(before.SaveWorkflowToolbar(nullptr, keptPath.c_str()), 1);
    const fs::path p = dir / "damaged.vtt";

    for (const Damage& d : damagedFiles()) {
        SCOPED_TRACE(d.what);
        writeAll(p, d.file);
        WorkflowToolbarDef t;
        ASSERT_EQ(t.LoadWorkflowToolbar(nullptr, keptPath.c_str()), 1);
        // Leaves the toolbar modified and different from its file. Without this the checks below
        // could not tell an untouched toolbar from one loaded again or reset.
        t.AddButton(button("Unsaved", 60));
        const Bytes expectedState = t.toBytes();
        EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 0);
        EXPECT_NE(t.lastError.find(p.string()), std::string::npos) << t.lastError;
        EXPECT_NE(t.lastError.find(d.words), std::string::npos) << t.lastError;
        EXPECT_EQ(t.toBytes(), expectedState);
        EXPECT_EQ(t.buttons.size(), 2u);
        EXPECT_TRUE(t.modified);
        EXPECT_TRUE(t.showAtStart);
        EXPECT_FALSE(t.oldVersion);
        EXPECT_EQ(t.path, keptPath.string());
        // The unsaved button was made 60 wide and widened to 70 on adding; two buttons of height
        // 30 give the total of 60. Sizes worked out from the damaged file must not show here.
        EXPECT_EQ(t.maxWidth, 70);
        EXPECT_EQ(t.totalHeight, 60);
        EXPECT_EQ(readAll(p), d.file) << "the file itself is not touched";
    }
}

TEST_F(ToolbarFileFormat, EveryCutOfAGoodFileIsRefused)
{
    Record r;
    r.label = "Cut";
    r.description = "d";
    r.functionName = "F";
    r.code = "sub <SubName>\r\nend sub\r\n";
    r.bitmap = {'B', 'M', 1};
    const Bytes whole = toolbarFile("Bar", 1, {r, r});
    const fs::path p = dir / "cut.vtt";
    // Each length from 0 to one byte short of the whole, which is 166 bytes here, so the end falls
    // inside each field and on each border between fields.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        writeAll(p, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        WorkflowToolbarDef t;
        t.AddButton(button("Here", 60));
        EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 0);
        // There are two wordings because a cut can show in two ways: in the field where the bytes
        // run out, or earlier, when an announced number needs more bytes than are left.
        const bool says = t.lastError.find("the file ends inside") != std::string::npos
            || t.lastError.find("needs more than the") != std::string::npos;
        EXPECT_TRUE(says) << t.lastError;
        EXPECT_NE(t.lastError.find(p.string()), std::string::npos) << t.lastError;
        EXPECT_EQ(t.buttons.size(), 1u);
    }
    // The uncut file loads, so the refusals above come from the cut and not from something in the
    // records.
    writeAll(p, whole);
    WorkflowToolbarDef t;
    EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
}

TEST_F(ToolbarFileFormat, FilesThatAreNoFilesOrTooLargeAreRefusedUnread)
{
    struct Case {
        const char* what;
        fs::path path;
        const char* words;
    };
    const fs::path huge = dir / "huge.vtt";
    {
        // The unnamed stream is closed at the end of this statement, before the file is resized.
        std::ofstream(huge, std::ios::binary) << "x";
    }
    fs::resize_file(huge, (size_t(64) << 20) + 1); // sparse: no disk taken
    fs::create_directories(dir / "folder.vtt");
    // A pipe no one writes to: the load must not wait for a writer.
    const fs::path pipe = dir / "pipe.vtt";
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain
    // open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The device is not caught by the size limit, as it reports a size of 0 and yet delivers bytes
    // without end; the kind of file has to decide. Each case has its own words, so a refusal for
    // another reason does not pass.
    const Case cases[] = {
        {"a missing file", dir / "missing.vtt", "cannot open"},
        {"a folder", dir / "folder.vtt", "is a folder"},
        {"a file of 64 MiB and a byte", huge, "more than the 64 MiB"},
        {"an endless device", "/dev/zero", "not a regular file"},
        {"a pipe", pipe, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkflowToolbarDef t;
        t.AddButton(button("Here", 60));
        EXPECT_EQ(t.LoadWorkflowToolbar(nullptr, c.path.c_str()), 0);
        EXPECT_NE(t.lastError.find(c.path.string()), std::string::npos) << t.lastError;
        EXPECT_NE(t.lastError.find(c.words), std::string::npos) << t.lastError;
        EXPECT_EQ(t.buttons.size(), 1u);
        EXPECT_TRUE(t.modified);
    }
}

// ---- Writing ---------------------------------------------------------------------

// A write that fails (the file size limit of the process stands in for a
// full disk) leaves the old file whole and no temporary beside it, says so
// naming the file, and the toolbar stays modified under its old path.
TEST_F(ToolbarFileFormat, FailedWriteKeepsTheOldFileAndTheToolbarModified)
{
    WorkflowToolbarDef t;
    t.AddButton(button("Small", 60));
    const fs::path p = dir / "keep.vtt";
    ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1);
    const Bytes old = readAll(p);

    auto big = button("Big", 60);
    // Well above the 65536 bytes allowed below, while the old file with its one small button is
    // far under them.
    big->bitmap.assign(200000, 0x55);
    t.AddButton(std::move(big));
    ASSERT_TRUE(t.modified);

    struct rlimit saved { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write returns an error, as on a full disk.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit and keeps the hard one. A process without privileges may raise the
    // soft limit again up to the hard one, but could not undo a lowered hard limit.
    small.rlim_cur = 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are just stored here and checked once the limit and the handler are restored. A
    // failing assertion in between would leave the test early with the limit still set for the
    // tests that follow.
    const int saved1 = t.SaveWorkflowToolbar(nullptr, p.c_str());
    // The same failure at a path where no file exists yet: nothing may appear there, and the
    // toolbar must not take this path as its own.
    const int saved2 = t.SaveWorkflowToolbar(nullptr, (dir / "other.vtt").c_str());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(saved1, 0);
    EXPECT_EQ(saved2, 0);
    // lastError comes from the second save, so it names other.vtt.
    EXPECT_NE(t.lastError.find("cannot write"), std::string::npos) << t.lastError;
    EXPECT_NE(t.lastError.find((dir / "other.vtt").string()), std::string::npos) << t.lastError;
    EXPECT_TRUE(t.modified);
    EXPECT_EQ(t.path, p.string());
    EXPECT_EQ(readAll(p), old);
    EXPECT_EQ(entries(), 1u) << "neither a temporary nor the other file is left";

    // Without the limit the same toolbar saves.
    EXPECT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1) << t.lastError;
    EXPECT_FALSE(t.modified);
    EXPECT_TRUE(t.lastError.empty());
}

// A toolbar that could not be read back is not written: the reader's
// limits hold for the writer too.
TEST_F(ToolbarFileFormat, ToolbarsBeyondTheFileLimitsAreNotWritten)
{
    struct Case {
        const char* what;
        std::function<void(WorkflowToolbarDef&)> spoil;
        const char* words;
    };
    // The messages count buttons from 1, while FindButton counts from 0. The last case pushes
    // straight into the vector: the button already there and 1000 more make 1001.
    const Case cases[] = {
        {"a button 9000 pixels high", [](WorkflowToolbarDef& t) { t.FindButton(0)->height = 9000; },
            "button 1: height 9000"},
        {"a negative width", [](WorkflowToolbarDef& t) { t.FindButton(0)->width = -3; }, "button 1: width -3"},
        {"1001 buttons",
            [](WorkflowToolbarDef& t) {
                for (int i = 0; i < 1000; ++i)
                    t.buttons.push_back(button("B", 60));
            },
            "1001 buttons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path p = dir / "limits.vtt";
        WorkflowToolbarDef t;
        t.AddButton(button("One", 60));
        ASSERT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 1);
        const Bytes old = readAll(p);
        c.spoil(t);
        // The cases change members directly, which does not go through the toolbar, so the flag is
        // raised by hand. It must still be up after the refused save.
        t.modified = true;
        EXPECT_EQ(t.SaveWorkflowToolbar(nullptr, p.c_str()), 0);
        EXPECT_NE(t.lastError.find(c.words), std::string::npos) << t.lastError;
        EXPECT_NE(t.lastError.find(p.string()), std::string::npos) << t.lastError;
        EXPECT_TRUE(t.modified);
        EXPECT_EQ(readAll(p), old);
    }
}

// Without a path, saving and loading ask through the platform's file
// dialog for toolbar files; a cancel changes nothing.
TEST_F(ToolbarFileFormat, WithoutAPathTheFileDialogAsks)
{
    namespace harness = vtsys::harness;
    SetToolbarFileDialog(nullptr);
    const fs::path p = dir / "chosen.vtt";
    // The responder holds this string by reference, so changing it decides how the next dialog
    // ends: a path chooses that file, an empty string cancels.
    std::string answer;
    harness::clearShownFileDialogs();
    harness::setFileDialogResponder([&](const harness::ShownFileDialog&) {
        return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
    });

    WorkflowToolbarDef t;
    t.AddButton(button("Asked", 60));
    // The dialog is cancelled, which gives the same 0 as a failed save. The flag stays up and no
    // file appears.
    EXPECT_EQ(t.SaveWorkflowToolbar(nullptr, nullptr), 0); // cancelled
    EXPECT_TRUE(t.modified);
    EXPECT_EQ(entries(), 0u);
    answer = p.string();
    EXPECT_EQ(t.SaveWorkflowToolbar(nullptr, nullptr), 1) << t.lastError;
    EXPECT_EQ(t.path, p.string());
    EXPECT_FALSE(t.modified);

    WorkflowToolbarDef back;
    EXPECT_EQ(back.LoadWorkflowToolbar(nullptr, nullptr), 1) << back.lastError;
    EXPECT_EQ(back.FindButton(0)->label, "Asked");
    answer.clear();
    EXPECT_EQ(back.LoadWorkflowToolbar(nullptr, nullptr), 0);
    EXPECT_EQ(back.buttons.size(), 1u);
    EXPECT_EQ(back.path, p.string());
    // The responder refers to a local string and must be taken out before the test ends. A dialog
    // in a later test would otherwise call into variables that are gone.
    harness::setFileDialogResponder(nullptr);

    const auto& shown = harness::shownFileDialogs();
    ASSERT_EQ(shown.size(), 4u);
    // Cancelled dialogs are recorded too: a cancelled and an answered save, then an answered and a
    // cancelled load.
    const bool saves[] = {true, true, false, false};
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].save, saves[i]);
        EXPECT_EQ(shown[i].filter, (std::vector<std::string> {"Vistrel Toolbars (*.vtt)", "*.vtt"}));
        EXPECT_EQ(shown[i].defaultExtension, "vtt");
    }
    harness::clearShownFileDialogs();
}

// ---- Functions from the toolbar script --------------------------------------------

// Without a script of its own, a button takes its function from the
// toolbar script the button editor read; the text comes as the script
// holds it and becomes the template when handed back.
TEST_F(ToolbarFileFormat, FunctionComesFromTheToolbarScript)
{
    const fs::path script = dir / "buttons.vtm";
    {
        std::ofstream(script, std::ios::binary) << "Sub First()\r\n VtOutput(\"1\")\r\nEnd Sub\r\n"
                                                   "Sub VTTB_Count_Cells()\r\n' Counts the cells\r\n"
                                                   " VtBlbCount()\r\nEnd Sub\r\n";
    }
    ToolbarButtonEntry* entries = nullptr;
    ASSERT_EQ(ParseToolbarScript(script.c_str(), &entries), 2);
    // ParseToolbarScript hands the list over, to be released with free. The functions are looked
    // up after that, so the lookup does not depend on the caller's list.
    std::free(entries);
    SetToolbarScriptProvider(nullptr);

    CKsToolbarBtnDef b;
    // The lookup ignores case, and functionName takes the spelling that was asked for, not the one
    // in the script.
    ASSERT_TRUE(b.SetFunctionFromScript("vttb_count_cells"));
    EXPECT_EQ(b.functionName, "vttb_count_cells");
    const std::string raw = "Sub VTTB_Count_Cells()\r\n' Counts the cells\r\n VtBlbCount()\r\nEnd Sub\r\n";
    EXPECT_EQ(text(b.functionCode), raw);
    // The code is held in a vector of its own, so the pointer passed on the next line stays valid
    // while the button replaces its functionCode.
    const Bytes code = b.TakeFunctionCode();
    b.SetFunctionFromText(reinterpret_cast<const char*>(code.data()), code.size(), "VTTB_Count_Cells");
    // The whole first line, with its empty parentheses, becomes the template line. The rest keeps
    // its bytes, down to the capitals of "End Sub".
    EXPECT_EQ(text(b.functionCode), "sub <SubName>\r\n' Counts the cells\r\n VtBlbCount()\r\nEnd Sub\r\n");
    EXPECT_EQ(b.GetFunctionText("VTTB_Count_Cells"),
        "sub VTTB_Count_Cells\r\n' Counts the cells\r\n VtBlbCount()\r\nEnd Sub\r\n");

    // A failed lookup also empties name and code, so the button does not keep the function it had
    // before.
    EXPECT_FALSE(b.SetFunctionFromScript("Missing"));
    EXPECT_EQ(b.functionName, "");
    EXPECT_TRUE(b.functionCode.empty());
}

// ---- The statement that selects a toolbar ---------------------------------------

// The statement recorded for a toolbar file, its path written as the macro
// language reads a literal (a double quote doubled, a line break as
// Chr(10)), replays in a headless run to the same path.
TEST(ToolbarSelectStatement, PathsWithQuotesAndLettersBeyondAsciiReplay)
{
    struct Case {
        std::string path;
        std::string statement;
    };
    // Quotes are doubled inside the literal, while a line break cannot stand in one: the literal
    // is closed, joined to Chr(10) with & and opened again. Letters beyond ASCII pass unchanged.
    const Case cases[] = {
        {"/data/lab.vtt", "VtToolbarSelect(\"/data/lab.vtt\")"},
        {"/data/the \"best\" bar.vtt", "VtToolbarSelect(\"/data/the \"\"best\"\" bar.vtt\")"},
        {"/data/Z\xC3\xA4hlen/\xE2\x82\xAC.vtt", "VtToolbarSelect(\"/data/Z\xC3\xA4hlen/\xE2\x82\xAC.vtt\")"},
        {"/data/two\nlines.vtt", "VtToolbarSelect(\"/data/two\" & Chr(10) & \"lines.vtt\")"},
    };
    // The cases go into one macro and are selected one after another, so each read-back must give
    // the newest path and not the one before.
    std::string body = "Sub Replay()\r\n Dim s As String * 256\r\n";
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(ToolbarSelectStatement(c.path), c.statement);
        body += " Show \"select\", " + ToolbarSelectStatement(c.path) + "\r\n";
        body += " Show \"get\", VtToolbarGetStr(1, s)\r\n";
        // The string has a fixed length of 256, so the path is cut before its first zero
        // character. The brackets make stray characters at either end visible in the output.
        body += " Print \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & \"]\"\r\n";
        // The path with the line break prints over two lines within its brackets, and the expected
        // text holds the same break.
        expected += "select 0\nget 0\n[" + c.path + "]\n";
    }
    body += "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << o.err;
}

} // namespace tbfiles
