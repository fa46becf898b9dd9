// Program commands: files, the screen-capture tool, the report generator
// and the macro insert commands.
#include "ui/command_internal.h"

#include "model/programinfo.h"
#include "ui/fileopen.h"
#include "ui/info_sheet.h"
#include "ui/newimage.h"
#include "ui/paste_dialogs.h"
#include "ui/preferences.h"
#include "model/record.h"
#include "model/render.h"
#include "model/strings_app.h"
#include "vtins32.h"
#include "vtscd32.h"

namespace {

constexpr UINT IDS_START_RECORDING_FIRST = 30092;

void insertMacroCommand(HWND mainWindow, UINT id)
{
    if (GetRecordingFlag()) {
        MacroInsertCommand(mainWindow, id);
        return;
    }
    MessageBox(mainWindow, LoadText(IDS_START_RECORDING_FIRST), GetAppName().c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace

int ProgramCommand(HWND mainWindow, UINT id, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* result)
{
    if (id >= 150 && id <= 157) {
        *result = reinterpret_cast<LRESULT>(OpenRecentFile(static_cast<int>(id)));
        return 1;
    }
    if (id >= 6000 && id <= 6100) {
        insertMacroCommand(mainWindow, id);
        return 1;
    }
    switch (id) {
    case 101:
        NewImageCommand();
        return 1;
    case 102:
        OpenImageFiles();
        return 1;
    case 103:
        CloseActiveImage();
        return 1;
    case 104: {
        // The save's answer (0, or the file library's failure code), -6
        // without an image window: a macro's VtWsSave passes it on.
        HWND view = GetActiveImageWindow();
        *result = view ? SaveImageWindow(view) : -6;
        return 1;
    }
    case 105:
        SaveImageAs();
        return 1;
    case 110: {
        HelpContextScope help(219);
        SCSetCaptOpts(mainWindow);
        return 1;
    }
    case 122:
        PrintScreen();
        return 1;
    case 3004:
        *result = ShowPreferencesSheet(mainWindow);
        return 1;
    case 3005:
    case 3106:
        *result = ShowImageInfoSheet(mainWindow, id == 3106);
        return 1;
    case 3006: {
        HelpContextScope help(186);
        ShowPasteOptionsDialog(mainWindow);
        return 1;
    }
    case 3008: {
        HelpContextScope help(121);
        ShowOverlayOptionsDialog(mainWindow);
        return 1;
    }
    case 3009:
        ShowReportGenerator();
        return 1;
    default:
        return 0;
    }
}
