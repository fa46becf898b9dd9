// The file lists the multiple-file dialogs hand their callers: the text
// built from the dialog's folder and name field, read back by the
// library's exported list readers, whose callers (File Open of the
// program, the tools) never see the text itself.
#include "filelist.h"
#include "vtfile32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A movable block holding the text, as the dialogs return it.
HGLOBAL listBlock(const std::string& text)
{
    // The block is never smaller than STDFILE_LIST_BYTES and grows with a longer text; the 1 added
    // is for the terminating zero. The caller frees it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<size_t>(STDFILE_LIST_BYTES, text.size() + 1));
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    return h;
}

std::string fileNameAt(HGLOBAL list, LONG index)
{
    char path[MAX_PATH] = {};
    return StdFileGetFileNameFromList(list, index, path) == 1 ? std::string(path) : std::string("<none>");
}

struct ListCase {
    const char* what;
    std::string folder;
    std::vector<std::string> names;
    // A quote inside a name is written as quote, slash, quote: y".tif becomes "y"/".tif". Two
    // quotes with nothing between them separate names. A single file is written without quotes, so
    // a quote in its name stays as it is.
    std::string text;       // the list's text, as the list format is documented
    // Ends in the separator, because the test puts it directly before each name to get the
    // expected full path.
    std::string pathOfList; // StdFileGetPathFromList
};

const std::vector<ListCase>& listCases()
{
    static const std::vector<ListCase> cases = {
        {"one file: its plain path", "/img", {"a.tif"}, "/img/a.tif", "/img/"},
        {"two files: the folder, then quoted names with nothing between", "C:\\Images\\", {"a.tif", "b.tif"},
            "C:\\Images\\\"a.tif\"\"b.tif\"", "C:\\Images\\"},
        {"a folder without its separator gets one", "/data/scans", {"x.tif", "y.tif", "z.tif"},
            "/data/scans/\"x.tif\"\"y.tif\"\"z.tif\"", "/data/scans/"},
        {"blanks, ampersands and non-ASCII names", "/data/my scans",
            {"cell 1.tif", "a&b.tif", "Zelle \xc3\xbc.tif", " lead.tif"},
            "/data/my scans/\"cell 1.tif\"\"a&b.tif\"\"Zelle \xc3\xbc.tif\"\" lead.tif\"", "/data/my scans/"},
        {"quotes inside names", "/q", {"say \"hi\".tif", "\"x.tif", "y\".tif"},
            "/q/\"say \"/\"hi\"/\".tif\"\"\"/\"x.tif\"\"y\"/\".tif\"", "/q/"},
        {"one file whose name holds a quote stays a plain path", "/q", {"say \"hi\".tif"}, "/q/say \"hi\".tif", "/q/"},
    };
    return cases;
}

// Each case is checked in both directions: the text built from folder and names, then the count,
// folder and full paths read back from that text.
TEST(FileList, TextOfTheSelectionReadsBackByTheListReaders)
{
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.what);
        const std::string text = stdfile::fileListText(c.folder, c.names);
        EXPECT_EQ(text, c.text);
        HGLOBAL list = listBlock(text);
        EXPECT_EQ(StdFileCountFilesInList(list), static_cast<LONG>(c.names.size()));
        // Starts with a text of its own, so a reader that answers 1 without writing the folder
        // fails the comparison below.
        char folder[MAX_PATH] = "stale";
        ASSERT_EQ(StdFileGetPathFromList(list, folder, sizeof folder), 1);
        EXPECT_EQ(std::string(folder), c.pathOfList);
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(fileNameAt(list, static_cast<LONG>(i)), c.pathOfList + c.names[i]) << i;
        EXPECT_EQ(fileNameAt(list, static_cast<LONG>(c.names.size())), "<none>") << "past the last";
        EXPECT_EQ(fileNameAt(list, -1), "<none>");
        // GlobalFree answers null when it has freed the block.
        EXPECT_EQ(GlobalFree(list), nullptr);
    }
}

TEST(FileList, FiveThousandFilesAreAllThere)
{
    // Longer than the old 32,767-byte block and the dialog's 5,200
    // characters.
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "plate %04d well.tif", i);
        names.emplace_back(name);
    }
    const std::string folder = "/srv/screening/run 17";
    const std::string text = stdfile::fileListText(folder, names);
    // Each name has 19 characters and 2 quotes, so 5000 x 21 plus the 22 of the folder with its
    // separator make 105,022 characters. The check makes sure the list really outgrows the minimum
    // block.
    ASSERT_GT(text.size(), size_t(STDFILE_LIST_BYTES));
    HGLOBAL list = listBlock(text);
    ASSERT_EQ(StdFileCountFilesInList(list), 5000);
    // Both ends and the middle are read, since an error in stepping through the names would shift
    // the later ones.
    for (LONG i : {0, 1, 2499, 4998, 4999})
        EXPECT_EQ(fileNameAt(list, i), folder + "/" + names[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(fileNameAt(list, 5000), "<none>");
    GlobalFree(list);
}

TEST(FileList, ReadersRefuseWhatDoesNotFit)
{
    // The folder /a/long/folder/ has 15 characters and needs a 16th byte for the terminating zero,
    // twice what the buffer below holds.
    HGLOBAL list = listBlock("/a/long/folder/\"a.tif\"\"b.tif\"");
    char small[8] = "stale";
    EXPECT_EQ(StdFileGetPathFromList(list, small, sizeof small), 0) << "the folder needs 16 bytes";
    EXPECT_EQ(small[0], '\0') << "the buffer is cleared";
    EXPECT_EQ(StdFileGetPathFromList(nullptr, small, sizeof small), 0);
    EXPECT_EQ(StdFileGetPathFromList(list, nullptr, 10), 0);
    EXPECT_EQ(StdFileGetFileNameFromList(list, 0, nullptr), 0);
    GlobalFree(list);

    // A name that makes a path of MAX_PATH characters or more is not given.
    HGLOBAL longList = listBlock("/f/\"" + std::string(MAX_PATH, 'n') + "\"\"b.tif\"");
    // The name that is too long still counts and keeps index 0, so the refusal does not move b.tif
    // from index 1.
    EXPECT_EQ(StdFileCountFilesInList(longList), 2);
    EXPECT_EQ(fileNameAt(longList, 0), "<none>");
    EXPECT_EQ(fileNameAt(longList, 1), "/f/b.tif");
    GlobalFree(longList);

    // Unlike the null handle at the end, this is a real block that holds only zeros; both count as
    // no files.
    HGLOBAL empty = listBlock("");
    EXPECT_EQ(StdFileCountFilesInList(empty), 0);
    EXPECT_EQ(StdFileGetPathFromList(empty, small, sizeof small), 0);
    GlobalFree(empty);
    EXPECT_EQ(StdFileCountFilesInList(nullptr), 0);
}

TEST(FileList, NamesOfTheDialogsNameField)
{
    // A field without quotes is one name, blanks included. In a quoted field a quote in the middle
    // of a name belongs to it: the one before y is kept, and the one before the blank closes the
    // name.
    struct Case {
        std::string field;
        std::vector<std::string> names;
    } cases[] = {
        {"a.tif", {"a.tif"}},
        {"a b.tif", {"a b.tif"}},
        {"\"a b.tif\" \"c.tif\"", {"a b.tif", "c.tif"}},
        {"\"x\"y.tif\" \"z.tif\"", {"x\"y.tif", "z.tif"}},
        {"\"only.tif\"", {"only.tif"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdfile::namesFromNameField(c.field), c.names) << c.field;
    // Without names the folder is dropped too, so the text does not look like the path of one
    // file.
    EXPECT_EQ(stdfile::fileListText("/d", {}), "") << "no name, no list";
}

} // namespace
