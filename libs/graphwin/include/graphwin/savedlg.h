// The save dialog of a graph window's file commands: the file dialog with
// the boxes of the file-output bits (header, legend, X axis, ...) in a
// template of the tool's, whose hook shows and changes a copy of the bits
// (only OK makes them the tool's), shown for a file to save or append to;
// and the windows disabled while a dialog is open.
#ifndef GRAPHWIN_SAVEDLG_H
#define GRAPHWIN_SAVEDLG_H

#include <vtsys/commdlg.h>
#include <vtsys/windows.h>

#include <span>
#include <string>
#include <utility>

namespace graphwin {

// What the save dialog answers.
enum class SaveOutcome {
    Written,   // the file written and its statement recorded
    Cancelled, // nothing changed
    Failed,    // the file could not be written: nothing recorded, the reason said
};

// One box of the template (its control) and the bit it stands for.
using OutputBox = std::pair<int, unsigned>;

// What the hook works on while the dialog is open (the dialog's
// lCustData): the bits, the boxes, and whether the hook answers every
// notice of the dialog as handled or only the end of its set-up.
struct OutputChoice {
    unsigned bits = 0;
    std::span<const OutputBox> boxes;
    bool answersEveryNotice = false;
};

// The hook's work for the tool's exported hook procedure: at the start the
// boxes show the bits (the dialog centred in the old style), a click on a
// box flips its bit.
UINT_PTR OutputOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// How a tool's save dialog looks and what it is shown over.
struct SaveFileDialog {
    HWND owner;                  // the dialog's owner, disabled while it is open
    HWND alsoDisabled = nullptr; // one more window disabled meanwhile
    const VtDlgTemplate* boxes;  // the template of the output boxes, in the tool's module
    LPOFNHOOKPROC hook;          // the tool's exported hook (OutputOptionsHook)
    const char* filter;
    const char* title;
    const char* defaultExtension;
    DWORD flags;      // the tool's own; the overwrite prompt and the explorer style are added
    const char* tool; // the tool in the words of a failure ("histogram")
};

// The file dialog of `dialog` for `file` (the name it starts from, the
// path chosen), opening in `folder`, the output boxes showing and changing
// `choice`; the overwrite prompt unless the file is to be `append`ed to.
// True when a file was chosen; false when the dialog was cancelled or could
// not be shown (said on the error output).
bool AskOutputFile(
    const SaveFileDialog& dialog, bool append, const std::string& folder, OutputChoice& choice, std::span<char> file);

// Disables `window` for the life of the object (when it was enabled).
class DisabledWhileOpen {
public:
    explicit DisabledWhileOpen(HWND window);
    ~DisabledWhileOpen();
    DisabledWhileOpen(const DisabledWhileOpen&) = delete;
    DisabledWhileOpen& operator=(const DisabledWhileOpen&) = delete;

private:
    HWND m_window;
};

} // namespace graphwin

#endif // GRAPHWIN_SAVEDLG_H
