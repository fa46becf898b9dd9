// The name the Save As dialog writes for a typed name and a file type, the
// name a template macro proposes, and which file types the dialog offers
// for an image of each class, of one frame or of a range of several.
#include "savelists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace savename {

const FileFormatEntry& row(const char* ext)
{
    static const FileFormatEntry none {};
    const FileFormatEntry* entry = StdFileGetLibFromExt(ext);
    EXPECT_TRUE(entry) << ext;
    return entry ? *entry : none;
}

TEST(SaveName, TheTypesExtensionIsAddedUnlessTheNameHasItOrItsFirstExtraOne)
{
    struct Case {
        const char* typed;
        const char* type;
        const char* written;
    };
    const Case cases[] = {
        {"scan", "tif", "scan.tif"},
        {"scan.jpg", "tif", "scan.jpg.tif"},
        {"scan.tiff", "tif", "scan.tiff"},
        {"scan.TIF", "tif", "scan.TIF"}, // case does not matter
        {"scan.", "tif", "scan.tif"},    // a final dot is not doubled
        {"/data/run.2/scan", "tif", "/data/run.2/scan.tif"},
        {"C:\\run.2\\scan", "tif", "C:\\run.2\\scan.tif"},
        {"scan.jpeg", "jpg", "scan.jpeg"},
        {"scan.tif", "jpg", "scan.tif.jpg"},
        {"sky.fits", "fit", "sky.fits"},   // the first extra extension
        {"sky.fts", "fit", "sky.fts.fit"}, // not the second
        {"cells.01", "vtw", "cells.01.vtw"},
        {"Zellen \"A\" & B \xc3\xbc", "tif", "Zellen \"A\" & B \xc3\xbc.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdfile::saveNameForType(c.typed, row(c.type)), c.written) << c.typed << " as " << c.type;
}

TEST(SaveName, ATemplateNameLosesTrailingBlanksAndAShortExtension)
{
    struct Case {
        const char* given;
        const char* proposed;
    };
    const Case cases[] = {
        {"cells.tif   ", "cells"},
        {"cells.jpeg", "cells"},          // ".jpeg": five characters with the dot
        {"cells.abcdef", "cells.abcdef"}, // longer: part of the name
        {"plate 3", "plate 3"},
        {"/run.2/plate", "/run.2/plate"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stdfile::templateSaveName(c.given), c.proposed) << "[" << c.given << "]";
}

// The types offered, among the built-in ones, for a class: the rows whose
// option words hold the class and which can be written; for a range of
// several frames only the rows that keep several frames in one file.
std::set<std::string> offered(int imageClass, bool severalFrames)
{
    static const char* const kBuiltIn[] = {"tif", "vtw", "seq", "vts", "exp", "jpg", "jp2", "flf", "tga", "avi", "bmp",
        "pcd", "pct", "cut", "pcx", "gif", "eps", "gel", "stk", "pic", "lsm", "deb", "hdr", "lei", "dm3", "raw", "inf",
        "ics", "oib", "fit", "dv", "tim"};
    std::set<std::string> out;
    for (const char* ext : kBuiltIn)
        if (stdfile::saveRowOffered(row(ext), imageClass, severalFrames))
            out.insert(ext);
    return out;
}

TEST(SaveName, TypesOfferedForEachClassOfOneFrameAndOfSeveral)
{
    using Set = std::set<std::string>;
    struct Case {
        int imageClass;
        Set oneFrame, severalFrames;
    };
    const Set deep {"tif", "vtw", "seq", "jp2", "flf", "fit"};
    const Set floating {"tif", "vtw", "seq", "flf", "fit"};
    const Set tiffAndWorkspace {"tif", "vtw", "seq"};
    const Set withAvi {"tif", "vtw", "seq", "avi"};
    const Case cases[] = {
        {0, {"tif", "vtw", "seq", "jp2", "bmp", "pct", "pcx", "gif", "eps"}, tiffAndWorkspace},
        {1, {"tif", "vtw", "seq", "jpg", "jp2", "flf", "tga", "avi", "bmp", "pct", "cut", "pcx", "gif", "eps", "fit"},
            withAvi},
        {2, {"tif", "vtw", "seq", "tga", "avi", "bmp", "pct", "cut", "pcx", "gif", "eps"}, withAvi},
        {3, {"tif", "vtw", "seq", "jpg", "jp2", "flf", "tga", "avi", "bmp", "pct", "pcx", "eps"}, withAvi},
        {4, deep, tiffAndWorkspace},
        {5, floating, tiffAndWorkspace},
        {6, deep, tiffAndWorkspace},
        {7, {}, {}}, // no such class
        {8, {"tif", "vtw", "seq", "jp2"}, tiffAndWorkspace},
        {9, {"tif", "vtw", "seq", "jp2", "flf"}, tiffAndWorkspace},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offered(c.imageClass, false), c.oneFrame) << "class " << c.imageClass;
        EXPECT_EQ(offered(c.imageClass, true), c.severalFrames) << "class " << c.imageClass << ", several frames";
    }
}

} // namespace savename
