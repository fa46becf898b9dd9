// The manager's macro commands, which the main program hands to this
// library's macro entry:
//   2050 VtAoiManager(action, text): 0 AOIDELETE name ("" all), 1 AOIADD
//        name, 2 AOISET name / "<first>" / "<next>", 3 AOISHOWDLG,
//        4 AOIHIDEDLG, 5 AOILOAD path, 6 AOISAVE path
//   2060 VtAoiChangeName(old, new)
//   2080 VtAoiGet(201, -, count As Long) and VtAoiGet(202, index, name)
// Results: 0 done; -2 no such entry (or no AOI to add); -6 no image window;
// -7 a wrong argument; -9 the list file could not be read or written.
#include "aoi_internal.h"
#include "manager_internal.h"

#include "vtproto/toolproto.h"

#include <cstdint>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

using namespace aoimgr;

// "<first>" and "<next>" walk from the oldest entry to the newest.
long g_position = 0;

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Args {
    const MacroArgs* block;
    LONG_PTR at(int i) const { return block && i < block->argCount && i < 20 ? block->values[i] : 0; }
    int i16(int i) const { return static_cast<int16_t>(at(i)); }
    std::string text(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(at(i));
        return p ? std::string(p) : std::string();
    }
};

int putOnImage(const std::string& which)
{
    const Entry* entry = nullptr;
    if (!which.empty() && which[0] == '<') {
        if (equalNoCase(which, "<next>"))
            --g_position;
        else if (equalNoCase(which, "<first>"))
            g_position = static_cast<long>(entries().size()) - 1;
        entry = findByIndex(g_position);
    } else {
        entry = findByName(which);
    }
    if (!entry) {
        sayFailure("no AOI \"" + which + "\" in the AOI list");
        return kNoEntry;
    }
    return applyEntry(*entry);
}

int manager(const Args& a)
{
    const std::string text = a.text(1);
    switch (a.i16(0)) {
    case AOI_MGR_ACTION_DELETE:
        if (text.empty()) {
            deleteAll();
            return kDone;
        }
        if (Entry* e = findByName(text))
            return deleteEntry(*e);
        sayFailure("no AOI \"" + text + "\" in the AOI list");
        return kNoEntry;
    case AOI_MGR_ACTION_ADD:
        return addCurrentAoi(text, false);
    case AOI_MGR_ACTION_SET:
        return putOnImage(text);
    case AOI_MGR_ACTION_SHOW:
        openDialog();
        return kDone;
    case AOI_MGR_ACTION_HIDE:
        closeDialog();
        return kDone;
    case AOI_MGR_ACTION_LOAD: {
        if (text.empty()) {
            sayFailure("AOILOAD needs the path of an AOI list");
            return kBadArgument;
        }
        const int read = readListFile(text);
        refreshDialog();
        return read < 0 ? read : kDone;
    }
    case AOI_MGR_ACTION_SAVE: {
        if (text.empty()) {
            sayFailure("AOISAVE needs the path of an AOI list");
            return kBadArgument;
        }
        const int written = writeListFile(text);
        return written < 0 ? written : kDone;
    }
    default:
        sayFailure("VtAoiManager: no action " + std::to_string(a.i16(0)));
        return kBadArgument;
    }
}

int changeName(const Args& a)
{
    const std::string oldName = a.text(0);
    Entry* entry = findByName(oldName);
    if (!entry) {
        sayFailure("no AOI \"" + oldName + "\" in the AOI list");
        return kNoEntry;
    }
    return renameEntry(*entry, a.text(1));
}

int get(const Args& a)
{
    auto* out = reinterpret_cast<char*>(a.at(2));
    if (!out)
        return kBadArgument;
    switch (a.i16(0)) {
    case 201: {
        const auto count = static_cast<int32_t>(entries().size());
        std::memcpy(out, &count, sizeof count);
        return kDone;
    }
    case 202: {
        const Entry* entry = findByIndex(static_cast<uint16_t>(a.at(1)));
        if (!entry)
            return kNoEntry;
        // Names are at most kNameMax characters: the copy never passes that.
        const size_t n = std::min(entry->name.size(), kNameMax);
        std::memcpy(out, entry->name.data(), n);
        out[n] = '\0';
        return kDone;
    }
    default:
        return kBadArgument;
    }
}

} // namespace

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback*)
{
    aoi::setMainWindow(mainWindow);
    const Args a {static_cast<const MacroArgs*>(request)};
    switch (command & 0xFFFF) {
    case 2050:
        return manager(a);
    case 2060:
        return changeName(a);
    case 2080:
        return get(a);
    default:
        return 0;
    }
}
