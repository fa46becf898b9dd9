// The macro file that a workflow toolbar window runs its buttons from.  The
// window writes the macro of every button into one generated file, each as
// a sub of its own, has the macro host load it and runs a button's sub when
// the button is pressed.
//
//     std::vector<WorkflowSub> subs;
//     for (int n = 1; n <= count; ++n)
//         subs.push_back({WorkflowSubName(macro[n - 1], n), code[n - 1]});
//     const std::string text = WorkflowScriptText(subs, oldVersion);
//     std::string error;
//     const std::string path = WriteWorkflowScript(toolbarFile, text, &error);
//
// The file gets a name of its own in the user's temporary folder (mkstemps),
// so that two windows, two users or a file that happens to carry the
// toolbar's name never meet; the window deletes it when it goes.
//
// Generated file layout (CR LF line ends):
//   Option Explicit
//   <empty line>
//   sub <macro>_1          one sub per button, n counting the buttons from 1
//   ...body...
//   End Sub
//   <empty line>
//   sub <macro>_2 ...
#ifndef VTWIN32_MODEL_WORKFLOW_SCRIPT_H
#define VTWIN32_MODEL_WORKFLOW_SCRIPT_H

#include <string>
#include <vector>

// One button's sub: its name and its code.  For a toolbar file of the old
// version the code is the macro's body (the sub line is written before it);
// otherwise it is the whole function text under the sub's name.
struct WorkflowSub {
    std::string name;
    std::string code;
};

// "<macro>_<n>": the name under which button n (from 1) runs its macro, so
// that buttons sharing a macro still run subs of their own.
std::string WorkflowSubName(const std::string& macroName, int n);

// The generated file's text.
std::string WorkflowScriptText(const std::vector<WorkflowSub>& subs, bool oldVersion);

// The user's temporary folder: $TMPDIR when it names a folder, else /tmp.
std::string UserTempFolder();

// Writes `text` into a new file "<base>-XXXXXX.vtm" of the user's temporary
// folder, <base> the toolbar file's name without folder and extension.
// Returns its path, or "" with the reason in *error (the file that could
// not be written whole is removed).
std::string WriteWorkflowScript(const std::string& toolbarPath, const std::string& text, std::string* error);

#endif
