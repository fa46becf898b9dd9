// The lists of the Save As dialog.  Option words of a registry row: words 0
// to 3 list, bit by bit, the compressions with which classes 0 (bilevel),
// 1 (grey), 2 (palette) and 3 (colour) can be stored; the second byte of
// word 3 marks with 0x4 that colour is stored as 24 bits; word 7 marks the
// deep classes the format takes (0x200 12-bit grey, 0x400 16-bit grey,
// 0x800 floating point) and word 3 bits 0x1000 and 0x2000 36- and 48-bit
// colour.  rowStoresClass is the one reading of them: the Save As type
// list, its class and bits lists, VtWsSaveAs and VtWsSaveEx all ask it.
#include "savelists.h"

#include <cstring>
#include <strings.h>

namespace stdfile {
namespace {

bool isWorkspace(const FileFormatEntry& row)
{
    return (row.HandlerFlags & FF_WORKSPACE) != 0;
}

bool hasCompression(LONG word)
{
    return (word & 0xFF) != 0;
}

} // namespace

std::vector<int> listSaveClasses(const FileFormatEntry& row, int imageClass)
{
    const LONG* w = row.Options;
    std::vector<int> classes;
    switch (imageClass) {
    case 0:
    case 1:
    case 2:
    case 3:
        for (int c = 0; c <= imageClass; ++c)
            if (hasCompression(w[c]))
                classes.push_back(c);
        break;
    case 4:
    case 5:
    case 6:
        // Deep grey is stored as it is, where the row takes it at all: the
        // same test the type list and the macro commands make.
        if (rowStoresClass(row, imageClass))
            classes.push_back(1);
        break;
    case 8:
    case 9:
        if (rowStoresClass(row, imageClass))
            classes.push_back(3);
        break;
    default:
        break;
    }
    return classes;
}

std::vector<SaveListItem> saveCompressionItems(const FileFormatEntry& row, int listedClass, int option, int* chosen)
{
    std::vector<SaveListItem> items;
    if (listedClass >= 0 && listedClass <= 3 && !(row.HandlerFlags & FF_AVI)) {
        const LONG word = row.Options[listedClass];
        const bool workspace = isWorkspace(row);
        struct Bit {
            LONG bit;
            const char* text;
            const char* workspaceText;
            int code;
        };
        static const Bit bits[] = {
            {0x1, "None", nullptr, 0},
            {0x2, "RLE", nullptr, 2},
            {0x4, "CCITT Group 3", nullptr, 4},
            {0x8, "CCITT Group 4", nullptr, 5},
            {0x10, "LZW", "Best quality, lossless", 6},
            {0x20, "LZW with differencing", nullptr, 7},
            {0x40, "JPEG", "Maximum, lossy", 8},
        };
        for (const Bit& b : bits)
            if (word & b.bit)
                items.push_back({workspace && b.workspaceText ? b.workspaceText : b.text, b.code});
    }
    int code = items.empty() ? 0 : items.front().value;
    for (const SaveListItem& item : items)
        if (item.value == option)
            code = option;
    if (chosen)
        *chosen = code;
    return items;
}

std::vector<SaveListItem> saveBitsItems(const FileFormatEntry& row, int imageClass, int listedClass, int compression)
{
    const bool deep = imageClass == 4 || imageClass == 5 || imageClass == 6 || imageClass == 8 || imageClass == 9;
    int cls = deep ? imageClass : listedClass;
    if (isWorkspace(row) && compression == 8) {
        if (cls >= 4 && cls <= 6)
            cls = 1;
        else if (cls == 8 || cls == 9)
            cls = 3;
    }
    switch (cls) {
    case 1:
    case 2:
        return {{"8", 8}};
    case 3:
        if ((row.Options[3] >> 8) & 0x4)
            return {{"24", 24}};
        return {};
    case 4:
        return {{"12", 12}};
    case 5:
        return {{"32", 32}};
    case 6:
        return {{"16", 16}};
    case 8:
        return {{"36", 36}};
    case 9:
        return {{"48", 48}};
    default:
        return {};
    }
}

bool chooseSaveForm(const FileFormatEntry& row, int imageClass, int option, SaveForm& form)
{
    const std::vector<int> classes = listSaveClasses(row, imageClass);
    if (classes.empty())
        return false;
    const int listed = classes.back();
    int chosen = 0;
    saveCompressionItems(row, listed, option, &chosen);
    form.storedClass = imageClass >= 0 && imageClass <= 3 ? listed : imageClass;
    form.option = chosen;
    const std::vector<SaveListItem> bits = saveBitsItems(row, imageClass, listed, chosen);
    static const int kClassBits[] = {1, 8, 8, 24, 12, 32, 16, 8, 36, 48};
    form.bits = !bits.empty() ? bits.front().value
                              : kClassBits[form.storedClass >= 0 && form.storedClass <= 9 ? form.storedClass : 1];
    return true;
}

bool saveOptionsButtonShown(const FileFormatEntry& row, int compression)
{
    if (isWorkspace(row))
        return compression == 8;
    return (row.HandlerFlags & (FF_DESCRIPTOR | FF_JPEG | FF_JPEG2000)) != 0;
}

std::string replaceTypeExtension(const std::string& name, const std::string& previous, const std::string& next)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    const std::string ext = name.substr(dot + 1);
    if ((ext.size() != 3 && ext.size() != 4) || strcasecmp(ext.c_str(), previous.c_str()) != 0)
        return name;
    return name.substr(0, dot + 1) + next;
}

std::string withTypeExtension(const std::string& name, const std::string& extension)
{
    const size_t slash = name.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (file.find('.') != std::string::npos || extension.empty())
        return name;
    return name + "." + extension;
}

namespace {

// The dot and the letters after the last '.' of the file name, at most
// `limit` of them; empty without a dot.
std::string fileExtension(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return name.substr(dot);
}

// The extension of a pattern text ("*.tif" or ";*.tiff;*.fts": the first
// one), without its dot.
std::string patternExtension(const char* text, size_t size)
{
    const std::string pattern(text, strnlen(text, size));
    const size_t star = pattern.find('*');
    if (star == std::string::npos || star + 1 >= pattern.size() || pattern[star + 1] != '.')
        return {};
    const size_t end = pattern.find(';', star);
    return pattern.substr(star + 2, end == std::string::npos ? std::string::npos : end - star - 2);
}

} // namespace

std::string saveNameForType(const std::string& name, const FileFormatEntry& row)
{
    const std::string own = patternExtension(row.Pattern, sizeof row.Pattern);
    if (own.empty())
        return name;
    const std::string extra = patternExtension(row.ExtraPatterns, sizeof row.ExtraPatterns);
    const std::string ext = fileExtension(name);
    if (ext.size() > 1
        && (strcasecmp(ext.c_str() + 1, own.c_str()) == 0
            || (!extra.empty() && strcasecmp(ext.c_str() + 1, extra.c_str()) == 0)))
        return name;
    // A name ending in its dot takes the letters alone.
    const std::string added = ("." + own).substr(0, 4);
    return ext == "." ? name + added.substr(1) : name + added;
}

bool rowStoresClass(const FileFormatEntry& row, int imageClass)
{
    const LONG* w = row.Options;
    switch (imageClass) {
    case 0:
    case 1:
    case 2:
    case 3:
        return hasCompression(w[imageClass]);
    case 4:
        return (w[7] & 0x200) != 0;
    case 5:
        return (w[7] & 0x800) != 0;
    case 6:
        return (w[7] & 0x400) != 0;
    case 8:
        return (w[3] & 0x1000) != 0;
    case 9:
        return (w[3] & 0x2000) != 0;
    default:
        return false;
    }
}

bool saveRowOffered(const FileFormatEntry& row, int imageClass, bool severalFrames)
{
    if (severalFrames && !(row.HandlerFlags & FF_MULTI_FRAME))
        return false;
    return !(row.Options[6] & 0x1) && rowStoresClass(row, imageClass);
}

std::string templateSaveName(const std::string& name)
{
    std::string cut = name;
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\t'))
        cut.pop_back();
    const std::string ext = fileExtension(cut);
    if (!ext.empty() && ext.size() <= 5 && ext.size() <= cut.size())
        return cut.substr(0, cut.size() - ext.size());
    return cut;
}

} // namespace stdfile
