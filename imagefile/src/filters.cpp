// The type lists of the library's file dialogs, built from the format
// registry, and the map from each list position back to its registry row.
//
// A filter is what the common dialog takes: pairs of NUL-terminated texts
// (shown, patterns) ended by an empty text.  The open list shows every row
// that can be read, then the All-formats entry, whose map slot is the
// registry count plus one.  The save list shows the rows that can write the
// image's class, without extra patterns and without an All-formats entry.
#include "filedialogs.h"
#include "savelists.h"

#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"
#include "vtsys/commdlg.h"
#include "vtsys/winctrl.h"
#include "vtutil/errors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kAllFormatsText = "All image formats";
constexpr size_t kFilterBytes = 2048; // the exported buffer

std::string field(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

bool canRead(const FileFormatEntry& row)
{
    return (row.Options[6] & 0x2) == 0;
}

bool severalFramesToSave(LONG image)
{
    if (image < 0)
        return false;
    COR_FRAME_RANGE range {};
    return CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && range.count > 1;
}

struct FilterText {
    std::string text;
    std::vector<int> rows;
    void add(const std::string& shown, const std::string& patterns, int row)
    {
        text += shown;
        text.push_back('\0');
        text += patterns;
        text.push_back('\0');
        rows.push_back(row);
    }
    std::string finished() const { return text + '\0'; }
};

// The open list; `exported` gives the exported form: entries without extra
// patterns, and an All-formats entry with every row's pattern.
FilterText openFilter(bool exported)
{
    FilterText f;
    std::string all;
    const int count = stdfile::formatCount();
    for (int i = 0; i < count; ++i) {
        const FileFormatEntry& row = *stdfile::formatEntry(i);
        const std::string pattern = field(row.Pattern, sizeof row.Pattern);
        const std::string extra = field(row.ExtraPatterns, sizeof row.ExtraPatterns);
        if (exported)
            all += pattern + ";";
        if (!canRead(row))
            continue;
        f.add(field(row.DisplayName, sizeof row.DisplayName), exported ? pattern : pattern + extra, i);
        if (!exported) {
            // Extra patterns start with their own ';': "*.tif;*.tiff;".
            all += pattern + extra + ";";
        }
    }
    f.add(kAllFormatsText, all, count + 1);
    return f;
}

FilterText saveFilter(int imageClass, bool onlySeveralFrames)
{
    FilterText f;
    for (int i = 0; i < stdfile::formatCount(); ++i) {
        const FileFormatEntry& row = *stdfile::formatEntry(i);
        if ((row.Options[6] & 0x1) || !stdfile::rowStoresClass(row, imageClass))
            continue;
        if (onlySeveralFrames && !(row.HandlerFlags & FF_MULTI_FRAME))
            continue;
        f.add(field(row.DisplayName, sizeof row.DisplayName), field(row.Pattern, sizeof row.Pattern), i);
    }
    return f;
}

// The position of a row in a list of rows, `missing` when absent.
int positionIn(const std::vector<int>& rows, int row, int missing)
{
    const auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? missing : static_cast<int>(it - rows.begin());
}

// The format asked for, or the one last saved for -1.
int requestedSaveRow(int requestedIndex)
{
    if (requestedIndex != -1)
        return requestedIndex;
    const std::string ext = stdfile::filePreference(nullptr, "LastSaveFormat", "TIF");
    return stdfile::formatIndexFromExt(ext.c_str());
}

// Copies whole pairs of a filter into a buffer of `size` bytes, always
// ended by the empty text.
void copyFilter(const std::string& filter, char* buffer, size_t size)
{
    std::memset(buffer, 0, size);
    size_t used = 0;
    size_t pos = 0;
    while (pos < filter.size() && filter[pos] != '\0') {
        const size_t shownEnd = filter.find('\0', pos);
        const size_t patternEnd = filter.find('\0', shownEnd + 1);
        if (patternEnd == std::string::npos)
            break;
        const size_t pair = patternEnd + 1 - pos;
        if (used + pair + 1 > size)
            break;
        std::memcpy(buffer + used, filter.data() + pos, pair);
        used += pair;
        pos = patternEnd + 1;
    }
}

} // namespace

namespace stdfile {

FilterMap& filterMap()
{
    static FilterMap map;
    return map;
}

std::string buildFilterString(int mode, int imageClass, LONG image, int requestedIndex)
{
    FilterMap& map = filterMap();
    if (mode == kSaveMode) {
        const FilterText f = saveFilter(imageClass, severalFramesToSave(image));
        map.rows = f.rows;
        map.savePosition = positionIn(f.rows, requestedSaveRow(requestedIndex), 0);
        return f.finished();
    }
    const FilterText f = openFilter(false);
    map.rows = f.rows;
    map.openPosition = std::clamp(map.openPosition, 0, static_cast<int>(f.rows.size()) - 1);
    return f.finished();
}

int filterPositionOf(int registryIndex)
{
    return positionIn(filterMap().rows, registryIndex, 0);
}

void fitFileTypeList(HWND dialog)
{
    if (!dialog)
        return;
    HWND combo = GetDlgItem(dialog, FILEDLG_TYPE_LIST);
    if (!combo && GetParent(dialog))
        combo = GetDlgItem(GetParent(dialog), FILEDLG_TYPE_LIST);
    if (combo)
        AdjustComboBoxSize(combo);
}

std::string defaultImageFolder(HWND window)
{
    const HWND main = libraryWindow(window);
    char profile[REQ_TEXT_BUFFER_SIZE] = {};
    if (main && IsWindow(main))
        SendMessage(main, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(profile));
    std::string folder(profile, strnlen(profile, sizeof profile));
    const size_t cut = folder.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    return folder + "Images/";
}

} // namespace stdfile

using namespace stdfile;

VT_EXPORT LONG GetFileFilterString(LPSTR buffer, const void* request, LONG mode)
try {
    if (!buffer)
        return 0;
    if (mode == kSaveMode) {
        const auto* save = static_cast<const SaveRequest*>(request);
        const int imageClass = save ? static_cast<int>(save->ImageClass) : IMC_GRAY;
        const FilterText f = saveFilter(imageClass, false);
        copyFilter(f.finished(), buffer, kFilterBytes);
        const int wanted = requestedSaveRow(save ? save->FormatIndex : -1);
        return positionIn(f.rows, wanted, static_cast<int>(f.rows.size()));
    }
    copyFilter(openFilter(true).finished(), buffer, kFilterBytes);
    return formatCount() + 1;
}
VT_EXPORT_GUARD(0)
