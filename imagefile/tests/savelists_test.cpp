// What the Save As dialog offers for the registry's rows: storable
// classes, compressions, bits, the Options button and the typed name as
// the file type changes.
#include "savelists.h"

#include <gtest/gtest.h>

namespace {

using stdfile::SaveListItem;

// Keeps the text of each item in list order, so the expected lists below can be plain strings and
// a wrong order fails as well as a wrong item.
std::vector<std::string> texts(const std::vector<SaveListItem>& items)
{
    std::vector<std::string> out;
    for (const SaveListItem& item : items)
        out.push_back(item.text);
    return out;
}

const FileFormatEntry& row(const char* ext)
{
    const FileFormatEntry* entry = StdFileGetLibFromExt(ext);
    EXPECT_TRUE(entry) << ext;
    return *entry;
}

TEST(SaveLists, StorableClassesFollowTheOptionWords)
{
    struct Case {
        const char* ext;
        int imageClass;
        std::vector<int> classes;
    };
    // The result is in listed classes, which need not include the image's own: for TIFF class 6 is
    // listed as 1 and class 9 as 3. Class 3 can also go down, to 0, 1 and 2 in TIFF but just to 1
    // in JPEG. An empty list means the row cannot store the image.
    const Case cases[] = {
        {"tif", 0, {0}},
        {"tif", 3, {0, 1, 2, 3}},
        {"tif", 6, {1}},
        {"tif", 9, {3}},
        {"jpg", 0, {}},
        {"jpg", 2, {1}},
        {"jpg", 3, {1, 3}},
        {"jpg", 4, {}},
        {"vtw", 5, {1}},
        {"bmp", 1, {0, 1}},
        {"tif", 7, {}},
        // Deep classes only where the row takes them, as the type list
        // says: JPEG 2000 takes deep grey and deep colour, not floating
        // point; a bitmap no 48-bit colour.
        {"jp2", 0, {0}},
        {"jp2", 4, {1}},
        {"jp2", 5, {}},
        {"jp2", 6, {1}},
        {"jp2", 9, {3}},
        {"bmp", 9, {}},
        {"flf", 8, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdfile::listSaveClasses(row(c.ext), c.imageClass), c.classes) << c.ext << " " << c.imageClass;
}

TEST(SaveLists, CompressionsAreListedBitByBitAndTheCurrentOneIsKept)
{
    // One variable serves all four calls, and each expected value differs from the one before (-1,
    // 5, 0, 8, 0), so a call that left it unwritten would fail.
    int chosen = -1;
    EXPECT_EQ(texts(stdfile::saveCompressionItems(row("tif"), 0, 5, &chosen)),
        (std::vector<std::string> {"None", "RLE", "CCITT Group 3", "CCITT Group 4", "LZW"}));
    // The choice is an option number, not a position: the list has five items, at positions 0 to
    // 4, yet 5 is kept.
    EXPECT_EQ(chosen, 5);
    EXPECT_EQ(texts(stdfile::saveCompressionItems(row("tif"), 1, 99, &chosen)),
        (std::vector<std::string> {"None", "LZW", "LZW with differencing"}));
    EXPECT_EQ(chosen, 0) << "an option the list lacks falls back to the first item";
    EXPECT_EQ(texts(stdfile::saveCompressionItems(row("vtw"), 1, 8, &chosen)),
        (std::vector<std::string> {"Best quality, lossless", "Maximum, lossy"}));
    EXPECT_EQ(chosen, 8);
    EXPECT_TRUE(stdfile::saveCompressionItems(row("avi"), 1, 0, &chosen).empty());
    // With no items there is nothing to fall back to, and the choice still becomes 0.
    EXPECT_EQ(chosen, 0);
}

TEST(SaveLists, BitsOfTheImageOrOfTheLossyWorkspace)
{
    struct Case {
        const char* ext;
        int imageClass, listedClass, compression;
        std::vector<std::string> bits;
    };
    // The bits follow the image's class, not the listed one: classes 4, 5 and 6 are all listed as
    // 1 but give 12, 32 and 16. Compression matters for the workspace, where class 6 gives 16 with
    // option 6 and 8 with option 8.
    const Case cases[] = {
        {"vtw", 6, 1, 8, {"8"}}, // a lossy workspace holds 8-bit grey
        {"vtw", 6, 1, 6, {"16"}}, {"vtw", 9, 3, 8, {"24"}}, {"tif", 4, 1, 6, {"12"}}, {"tif", 5, 1, 6, {"32"}},
        {"tif", 8, 3, 6, {"36"}}, {"tif", 3, 3, 6, {"24"}}, {"tif", 2, 2, 6, {"8"}}, {"tif", 0, 0, 4, {}},
        {"gif", 3, 3, 0, {}}, // colour not marked as 24 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(stdfile::saveBitsItems(row(c.ext), c.imageClass, c.listedClass, c.compression)), c.bits)
            << c.ext << " " << c.imageClass << " " << c.compression;
}

TEST(SaveLists, OptionsButtonAndTypedNames)
{
    // For the workspace row the button depends on the compression, so it has to be looked at again
    // when that changes, not just when the type does.
    EXPECT_TRUE(stdfile::saveOptionsButtonShown(row("vtw"), 8));
    EXPECT_FALSE(stdfile::saveOptionsButtonShown(row("vtw"), 6));
    EXPECT_TRUE(stdfile::saveOptionsButtonShown(row("jpg"), 0));
    EXPECT_TRUE(stdfile::saveOptionsButtonShown(row("flf"), 0));
    EXPECT_FALSE(stdfile::saveOptionsButtonShown(row("tif"), 6));

    // The arguments are the name, the type left and the type chosen. The ending is replaced just
    // when it is the old type's own, in either case; "tiff" is not "tif" and stays.
    EXPECT_EQ(stdfile::replaceTypeExtension("photo.jpg", "tif", "jpg"), "photo.jpg");
    EXPECT_EQ(stdfile::replaceTypeExtension("photo.TIF", "tif", "jpg"), "photo.jpg");
    EXPECT_EQ(stdfile::replaceTypeExtension("photo.tiff", "tif", "jpg"), "photo.tiff");
    EXPECT_EQ(stdfile::replaceTypeExtension("dir.tif/photo", "tif", "jpg"), "dir.tif/photo");
    // Here an extension of another type counts as one, so ".raw" is left alone. A dot in a folder
    // name does not count.
    EXPECT_EQ(stdfile::withTypeExtension("/data/photo", "tif"), "/data/photo.tif");
    EXPECT_EQ(stdfile::withTypeExtension("/data/photo.raw", "tif"), "/data/photo.raw");
    EXPECT_EQ(stdfile::withTypeExtension("/da.ta/photo", "tif"), "/da.ta/photo.tif");
}

} // namespace
