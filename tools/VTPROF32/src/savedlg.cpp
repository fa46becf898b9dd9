// The save dialog of the profile window's file commands and the
// data-transfer options dialog of its menu.  The dialog's boxes change a
// copy of the file-output bits: only OK makes them the tool's.
#include "savedlg.h"

#include "graph.h"
#include "ksgrid32.h"
#include "prof.h"

#include "kspfx/export.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <iterator>

namespace vtprof {

namespace {

constexpr int kStrSaveData = 10040;
constexpr int kStrSaveStats = 10041;

// OFN_ENABLEHOOK is what makes the file dialog call dlgFileProfOptions, and OFN_NOCHANGEDIR keeps
// the process's current directory where it was.
constexpr DWORD kBaseFlags
    = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN; // 0x882C
constexpr unsigned kOutputBits = kHeader | kLegend | kXAxis | kCoords;

using namespace vtutil::styles;

const VtDlgItem kSaveItems[] = {
    {kHeaderBox, "BUTTON", "ヘッダ", kCheck | WS_GROUP, 0, 8, 4, 44, 10},
    {kLegendBox, "BUTTON", "凡例", kCheck, 0, 56, 4, 44, 10},
    {kXAxisBox, "BUTTON", "X軸", kCheck, 0, 104, 4, 44, 10},
    {kCoordsBox, "BUTTON", "座標", kCheck, 0, 152, 4, 44, 10},
};

// WS_CHILD with DS_CONTROL, because the file dialog takes these boxes in as a child dialog of its
// own.
const VtDlgTemplate kSaveTemplate = {"SaveTemplate", 0, "", WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT, 0, 0, 204,
    18, kSaveItems, static_cast<int>(std::size(kSaveItems)), "ＭＳ Ｐゴシック", 9};

const vtutil::DialogTemplates g_saveTemplates {&kSaveTemplate};

// The boxes and the bits they stand for.
constexpr graphwin::OutputBox kBoxes[]
    = {{kHeaderBox, kHeader}, {kLegendBox, kLegend}, {kXAxisBox, kXAxis}, {kCoordsBox, kCoords}};

// The separator the folder ends at: the last "\" or "/".
size_t folderCut(const std::string& path)
{
    // For "out\a/run.hst" this gives 5, the slash; a bare file name gives npos.
    return path.find_last_of("\\/");
}

} // namespace

SaveOutcome SaveProfileWithDialog(ProfileTask& task, ProfileWindow& record, int command)
{
    // 1104 sets both flags (data, appended); 1105 sets neither (statistics, not appended).
    const bool data = command == 1101 || command == 1104;
    const bool append = command == 1104 || command == 1106;
    HWND owner = record.view.dialog ? record.view.dialog : record.mainWindow;

    char file[1024] = {};
    std::snprintf(file, sizeof file, "%s", (data ? task.dataName : task.statsName).c_str());
    const std::string folder = task.outputFolder;
    graphwin::OutputChoice choice {task.fileBits & kOutputBits, kBoxes, true};

    // The filter needs its written final \0: with the literal's own terminator it forms the double
    // null that ends the list.
    const graphwin::SaveFileDialog dialog {.owner = owner,
        .boxes = &kSaveTemplate,
        .hook = &dlgFileProfOptions,
        .filter = "ASCII File (*.HST)\0*.hst\0",
        .title = ProfileString(data ? kStrSaveData : kStrSaveStats),
        .defaultExtension = "HST",
        .flags = kBaseFlags,
        .tool = "line profile"};
    // Leaves before the task is touched, so a cancelled dialog keeps the folder, name and bits.
    if (!graphwin::AskOutputFile(dialog, append, folder, choice, file))
        return SaveOutcome::Cancelled;

    const std::string path(file);
    if (const size_t cut = folderCut(path); cut != std::string::npos) {
        // The separator stays with the folder: "out\run.hst" is cut at 3 and leaves "out\". A bare
        // name keeps the remembered folder.
        task.outputFolder = path.substr(0, cut + 1);
        task.dataName = path.substr(cut + 1);
    } else {
        task.dataName = path;
    }
    // Bits outside kOutputBits pass through unchanged. They are stored before the output runs, so
    // the task handed on carries the new choice, and they stay stored if writing fails.
    task.fileBits = static_cast<WORD>((task.fileBits & ~kOutputBits) | (choice.bits & kOutputBits));

    if (RunOutputCommand(task, record, command, path) != 0) {
        std::fprintf(stderr, "Vistrel Prime: line profile: the %s could not be written to \"%s\"\n",
            data ? "profile data" : "profile statistics", path.c_str());
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Written;
}

void ShowTransferOptions(ProfileWindow& record)
{
    // Opening a dialog disables just its owner, here the main window, so the profile window is
    // disabled separately. This must be a named object: a temporary would end before DDEoptions
    // runs.
    const graphwin::DisabledWhileOpen disabled(record.view.dialog);
    DDEoptions(record.mainWindow);
}

} // namespace vtprof

PFX_EXPORT(UINT_PTR, dlgFileProfOptions, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),
    (dialog, message, wParam, lParam), 0)
{
    return graphwin::OutputOptionsHook(dialog, message, wParam, lParam);
}
