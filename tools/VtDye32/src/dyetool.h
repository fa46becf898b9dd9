// The dye manager tool: its library object, the task, the dialogs and the
// apply routine that the dialogs and the macro commands share.
#pragma once

#include "dyeapply.h"
#include "dyeids.h"

#include "kspfx/kspfx.h"
#include "kspfx/tool.h"

#include <string>
#include <vector>

namespace dye {

// Codes beyond the macro library's list.
inline constexpr int kCancelled = -10;
inline constexpr int kNoDye = -6;
inline constexpr int kFileFailed = -1;

// Says a command's failure on the error output; answers `code`.
int say(const char* command, int code, const std::string& why);

class DyeTask : public CkPluginTask {
public:
    explicit DyeTask(HWND mainWindow);
    ~DyeTask() override;

    // Shows the manager modally (from the menu); records the choice on OK.
    BOOL OnShowTaskDlg(BOOL show) override;
    // Runs the manager starting at `initial`: IDOK with the dye then shown
    // in `chosen`, IDCANCEL, or -1 when it could not be made.
    INT_PTR runManager(const std::string& initial, std::string& chosen);

    // The folder's dye names, as the macro commands list them.
    int rebuildList();
    int listCount() const { return m_count; }
    bool listed() const { return m_listed; }
    const std::string* listName(int index) const;

private:
    void freeList();
    LPSTR m_list = nullptr;
    int m_count = 0;
    bool m_listed = false;
    std::vector<std::string> m_names;
};

// Applies the dye `name` to the active image by `mode` (dye::Mode),
// tinting when `tint`: 0 or a negative code, said on the error output as
// `command`.
int applyToActive(HWND mainWindow, const char* command, const std::string& name, int mode, bool tint);

// Saving and deleting as the manager and the commands do: true when done;
// otherwise the words of the failure in `why`.
bool saveDye(HWND mainWindow, const std::string& name, int emission, int excitation, const BYTE* colour,
    int displayWavelength, std::string& why);
bool deleteDye(HWND mainWindow, const std::string& name, std::string& why, bool& missing);

// The statement of an apply, as recorded.
std::string applyStatement(const std::string& name, int mode, bool tint);
// A name as a string literal of the macro language.
std::string quoted(const std::string& text);

// The manager dialog, modal.
INT_PTR runManagerDialog(DyeTask& task, const std::string& initial, std::string& chosen);

} // namespace dye
