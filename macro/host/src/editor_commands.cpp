// The commands of the editor's menu: open, save, run, close, new, print,
// the font and the tabs; the user's edits, and closing the editor.
#include "host_state.h"

#include "scramble.h"
#include "vtsys/commdlg.h"
#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vtbas::macrohost {

constexpr const char* kCurrentCannotClose = "The current script cannot be closed.";
constexpr const char* kNoNextStatement = "The next statement must be a statement of the stopped procedure.";
constexpr const char* kEditorSection = "Macro Editor";
// Pairs of label and pattern, each ended by a NUL. The list itself ends with an empty string,
// which the explicit last \0 and the literal's own terminator give together.
constexpr const char* kMacroFilter
    = "VTBasic macros (*.vtm;*.enc)\0*.vtm;*.enc\0Declaration files (*.bas)\0*.bas\0All files\0*\0";
constexpr const char* kEncodedFilter = "Encoded macro files (*.enc)\0*.enc\0";

// Uses h.notifyWindow, so it has to run before forgetButton clears that handle. SendMessage
// returns when the window has dealt with the id.
static void notifyButton(LONG id)
{
    Host& h = host();
    if (h.notifyWindow)
        SendMessage(h.notifyWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

static void forgetButton()
{
    Host& h = host();
    h.buttonFile.clear();
    h.notifyWindow = nullptr;
}

// After a save: the main program hears that its current script was
// written (it reads the script again), and a button's script being edited
// ends its editing.
static void tellSaved(bool all, const std::string& module)
{
    Host& h = host();
    // With all set, module is ignored and may be empty. Otherwise an empty module must not match,
    // as it would equal an empty currentScript.
    if (all || (!module.empty() && module == h.currentScript)) {
        if (HKEY root = OpenRootKey(h.mainWindow, 1, KEY_ALL_ACCESS)) {
            // The registry values are written before the message below: SendMessage is
            // synchronous, so the receiver may read them while it handles WM_ACTIVATEAPP.
            SetRegistryInt(kEditorSection, "Data Changed", 1, root);
            SetRegistryString(kEditorSection, "Macro File Name", h.currentScript.c_str(), root);
            CloseRootKey(root);
        }
        if (h.mainWindow)
            SendMessage(h.mainWindow, WM_ACTIVATEAPP, 1, 0);
    }
    // The order matters: notifyButton needs the window and closeInEditor needs the path, and
    // forgetButton clears both.
    if (!h.buttonFile.empty() && (all || module == h.buttonFile)) {
        notifyButton(h.savedId);
        closeInEditor(h.buttonFile);
        forgetButton();
    }
}

// Shows the open or save dialog with path as the proposed name. On Cancel it returns false and
// leaves path and the last-used folder as they were; on success path holds the choice. The filter
// and folder strings must outlive the call, since the dialog record merely points to them.
static bool chooseFile(
    bool save, std::string& path, const char* filter, const char* extension, const std::string& folder)
{
    char buffer[MAX_PATH] = {};
    copyText(buffer, path);
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame().frame();
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrDefExt = extension;
    ofn.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn)))
        return false;
    path = buffer;
    // Kept with a trailing slash because newModule appends the file name to it directly.
    if (const std::string chosen = folderOf(path); !chosen.empty())
        host().lastFolder = withSlash(chosen);
    return true;
}

// Every compiled script is compiled again, with the declarations loaded
// anew, at its next run.
static void forgetCompiled()
{
    Host& h = host();
    for (auto it = h.compiled.begin(); it != h.compiled.end();) {
        // The engine that is running now is still in use and must not be destroyed under the
        // macro, so its entry stays.
        if (it->second.engine == h.running) {
            ++it;
            continue;
        }
        entry()->destroy(it->second.engine);
        // erase gives the iterator after the removed entry; stepping the old one would be invalid.
        it = h.compiled.erase(it);
    }
}

// A declaration file run from the editor is loaded (checked) as a
// declaration file, not run: its errors are reported, and the scripts take
// it up at their next run.
static void reloadDeclarations(const std::string& path)
{
    if (!entry()) {
        box(format(kNoEngine, vtbas::engineModule().error), MB_OK | MB_ICONHAND);
        return;
    }
    forgetCompiled();
    // A throwaway engine serves for the check: the result that matters is the error report, and
    // the engine is destroyed at the end.
    Engine* engine = newEngine();
    if (!engine)
        return;
    // The file may already have come in with the declarations, so it is loaded from the editor's
    // text just when hasModule does not find it. The error is read from the engine before the
    // engine is destroyed.
    if (loadDeclarations(*engine) && !entry()->hasModule(*engine, path)
        && entry()->loadModule(*engine, path, host().editor[path].text) != Status::Ok)
        onErrorReport(entry()->lastError(*engine));
    entry()->destroy(engine);
}

// Writes a scrambled copy of the shown module beside the normal one. The module keeps its path and
// its modified mark, so this does not count as a save.
static void saveEncoded()
{
    Host& h = host();
    if (h.active.empty())
        return;
    std::string path = displayName(h.active);
    const size_t dot = path.rfind('.');
    // Replaces the last extension: "a.b.vtm" is proposed as "a.b.enc", and "notes", with no dot,
    // as "notes.enc".
    path = (dot == std::string::npos ? path : path.substr(0, dot)) + ".enc";
    if (!chooseFile(true, path, kEncodedFilter, "enc", h.base + "bas"))
        return;
    const std::string data = vtbas::scramble(h.editor[h.active].text, static_cast<unsigned>(std::time(nullptr)));
    if (!writeFileAtomic(path, data))
        box(format(kCannotSave, path), MB_OK | MB_ICONEXCLAMATION);
}

// The editor's font: chosen with View Font, kept under "Macro Editor" as
// "HaveFontData" and the font record "FontData", given back at the first
// show of the editor in a later run.
static void useFont(const LOGFONT& lf)
{
    Host& h = host();
    HFONT font = CreateFontIndirect(&lf);
    if (!font || !frame().edit())
        return;
    // The control gets the new font before the old one is deleted, because it goes on drawing with
    // the handle it was given and does not own it. h.font keeps the new handle alive until the
    // next change.
    SendMessage(frame().edit(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (h.font)
        DeleteObject(h.font);
    h.font = font;
}

static void applySavedFont()
{
    Host& h = host();
    if (!h.fontPending)
        return;
    // Lowered before the registry is opened, so the saved font is tried once, whether or not it
    // can be read.
    h.fontPending = false;
    HKEY root = OpenRootKey(h.mainWindow, 1, KEY_READ);
    if (!root)
        return;
    LOGFONT lf {};
    // A record whose size differs from LOGFONT is ignored, and the control keeps the font it has.
    if (GetRegistryInt(kEditorSection, "HaveFontData", 0, root)
        && GetRegistryBinary(kEditorSection, "FontData", &lf, sizeof lf, nullptr, 0, root) == sizeof lf)
        useFont(lf);
    CloseRootKey(root);
}

// The saved font is applied while the editor is still on its way to being shown, so that it
// appears in that font at once.
void showEditor()
{
    applySavedFont();
    frame().show();
}

static void chooseFont()
{
    Host& h = host();
    LOGFONT lf {};
    // Without a font of its own to start from, the dialog proposes Monospace at 13 pixels.
    if (!h.font || GetObject(h.font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) {
        std::strcpy(lf.lfFaceName, "Monospace");
        lf.lfHeight = -13;
    }
    // A negative lfHeight is a character height, a positive one a cell height; the dialog shows
    // the bare number, so -13 reads as 13.
    std::string face = lf.lfFaceName, size = std::to_string(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
    if (!frame().askText("Font", "Font:", face, "Size (pixels):", &size) || face.empty())
        return;
    // Text that is no number gives 0 from atoi, which the range check refuses.
    const int pixels = std::atoi(size.c_str());
    if (pixels < 4 || pixels > 96) {
        box("The size must be 4 to 96 pixels.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    LOGFONT chosen {};
    chosen.lfHeight = -pixels;
    chosen.lfWeight = FW_NORMAL;
    chosen.lfPitchAndFamily = FIXED_PITCH;
    std::snprintf(chosen.lfFaceName, sizeof chosen.lfFaceName, "%s", face.c_str());
    useFont(chosen);
    // A font chosen now must not be replaced by the saved one at the next showEditor.
    h.fontPending = false;
    if (HKEY root = OpenRootKey(h.mainWindow, 1, KEY_ALL_ACCESS)) {
        SetRegistryBinary(kEditorSection, "FontData", &chosen, sizeof chosen, root);
        SetRegistryInt(kEditorSection, "HaveFontData", 1, root);
        CloseRootKey(root);
    }
}

// Applies a width of 1 to 8 columns and does nothing for other values or while there is no text
// control. With keep set the width is also stored for later runs.
void setTabWidth(int columns, bool keep)
{
    if (columns < 1 || columns > 8 || !frame().edit())
        return;
    SendMessage(frame().edit(), CEM_SETTABWIDTH, static_cast<WPARAM>(columns), 0);
    if (!keep)
        return;
    if (HKEY root = OpenRootKey(host().mainWindow, 1, KEY_ALL_ACCESS)) {
        SetRegistryInt(kEditorSection, "TabWidth", columns, root);
        CloseRootKey(root);
    }
}

void restoreTabWidth()
{
    if (HKEY root = OpenRootKey(host().mainWindow, 1, KEY_READ)) {
        // The default of 0 lies outside the accepted range, so with nothing stored the control
        // keeps its own width. keep is false because the value has just come from the registry.
        setTabWidth(static_cast<int>(GetRegistryInt(kEditorSection, "TabWidth", 0, root)), false);
        CloseRootKey(root);
    }
}

// File New: an empty module under a free name of the last-used folder; it
// is written there at its first save.
static void newModule()
{
    Host& h = host();
    for (int n = 1; n < 1000; ++n) {
        const std::string path = h.lastFolder + "Untitled" + std::to_string(n) + ".vtm";
        // Both checks are needed: a new module that was never saved exists in h.editor but not on
        // disk. With Untitled1 open and Untitled2.vtm on disk, the result is Untitled3.vtm.
        if (h.editor.count(path) || access(path.c_str(), F_OK) == 0)
            continue;
        h.editor[path] = EditorFile {};
        h.order.push_back(path);
        activate(path);
        return;
    }
}

// File Print: the shown module on the printer the user chooses, a header
// with its name and page number, then its lines, tabs expanded.
static void printModule()
{
    Host& h = host();
    if (h.active.empty())
        return;
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = frame().frame();
    // PD_RETURNDC makes the dialog hand over a printer device context, which belongs to this
    // function from then on and is freed by DeleteDC below.
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    if (!PrintDlg(&pd) || !pd.hDC)
        return;
    HDC dc = pd.hDC;
    const std::string title = displayName(h.active);
    DOCINFO doc {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = title.c_str();
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    // At least 1, since it divides the page height below.
    const int pitch = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    const int height = GetDeviceCaps(dc, VERTRES), margin = GetDeviceCaps(dc, LOGPIXELSY) / 2;
    const int tab = static_cast<int>(SendMessage(frame().edit(), CEM_GETTABWIDTH, 0, 0));
    // Two line heights are kept for the header and the gap under it. With a height of 3300,
    // margins of 150 and a pitch of 50, that is 3000 / 50 - 2 = 58 lines; the last starts at 150 +
    // 59 * 50 = 3100 and ends on the bottom margin.
    const int perPage = std::max(1, (height - 2 * margin) / pitch - 2);
    std::vector<std::string> lines;
    const std::string& text = h.editor[h.active].text;
    // The test is <= so that empty text still gives one empty line, and text ending in a newline
    // gives a last empty one.
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A tab fills up to the next tab stop instead of adding a fixed width. With tabs of 4, a
        // tab after "ab" adds 4 - 2 % 4 = 2 spaces, and one at column 4 adds 4.
        std::string expanded;
        for (char c : line)
            if (c == '\t')
                expanded.append(static_cast<size_t>(tab - static_cast<int>(expanded.size()) % tab), ' ');
            else
                expanded += c;
        lines.push_back(expanded);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    bool ok = StartDoc(dc, &doc) > 0;
    // Rounded up: 117 lines at 58 a page give (117 + 57) / 58 = 3 pages.
    const int pages
        = static_cast<int>((lines.size() + static_cast<size_t>(perPage) - 1) / static_cast<size_t>(perPage));
    for (int page = 0; ok && page < std::max(1, pages); ++page) {
        ok = StartPage(dc) > 0;
        const std::string header = title + "  -  page " + std::to_string(page + 1);
        TextOut(dc, margin, margin, header.c_str(), static_cast<int>(header.size()));
        for (int k = 0; k < perPage; ++k) {
            const size_t i = static_cast<size_t>(page) * static_cast<size_t>(perPage) + static_cast<size_t>(k);
            if (i >= lines.size())
                break;
            TextOut(dc, margin, margin + (k + 2) * pitch, lines[i].c_str(), static_cast<int>(lines[i].size()));
        }
        // The trailing && ok keeps a failed StartPage from being hidden by an EndPage that
        // succeeds. A failure ends the loop and the job is aborted instead of ended.
        ok = EndPage(dc) > 0 && ok;
    }
    if (ok)
        EndDoc(dc);
    else
        AbortDoc(dc);
    DeleteDC(dc);
    if (!ok)
        box("The module could not be printed.", MB_OK | MB_ICONEXCLAMATION);
}

// Returns true when nothing is left for the frame to do, which includes commands that were
// refused, cancelled or had no module to work on. False leaves the code to the frame.
bool editorCommand(int code)
{
    Host& h = host();
    // The code carries the width: 66 is 1 column, 73 is 8.
    if (code >= vtbas::kCodeFirstTabWidth && code < vtbas::kCodeFirstTabWidth + 8) {
        setTabWidth(code - vtbas::kCodeFirstTabWidth + 1, true);
        return true;
    }
    // The code carries the position in h.order: 38 is index 0, 46 is index 8. A position past the
    // end is ignored but still counts as dealt with.
    if (code >= vtbas::kCodeFirstModule && code < vtbas::kCodeFirstModule + 9) {
        const size_t i = static_cast<size_t>(code - vtbas::kCodeFirstModule);
        if (i < h.order.size())
            activate(h.order[i]);
        return true;
    }
    switch (code) {
    case vtbas::kCodeOpen: {
        std::string path;
        if (chooseFile(false, path, kMacroFilter, "vtm", h.lastFolder) && openInEditor(path, true))
            activate(path);
        return true;
    }
    case vtbas::kCodeSave:
        if (!h.active.empty()) {
            // A copy, because tellSaved may close the module and h.active need not stay the same
            // then.
            const std::string module = h.active;
            if (saveInEditor(module))
                tellSaved(false, module);
        }
        return true;
    case vtbas::kCodeSaveAs: {
        if (h.active.empty())
            return true;
        std::string path = h.active;
        // Choosing the module's own path does nothing here; writing it back is the work of Save.
        if (!chooseFile(true, path, kMacroFilter, "vtm", h.lastFolder) || path == h.active)
            return true;
        const std::string text = h.editor[h.active].text;
        if (!writeFileAtomic(path, text)) {
            box(format(kCannotSave, path), MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
        // The copy is opened as a module of its own and shown; the module it was made from is not
        // closed or marked as saved here.
        if (openInEditor(path, true))
            activate(path);
        return true;
    }
    case vtbas::kCodeSaveAll: {
        // The loop works on a copy of the order and checks count first, since operator[] would add
        // an empty module for a path that is gone.
        const std::vector<std::string> modules = h.order;
        for (const std::string& module : modules)
            if (h.editor.count(module) && h.editor[module].modified)
                saveInEditor(module);
        tellSaved(true, std::string());
        return true;
    }
    case vtbas::kCodeRun: {
        // While the debugger has a macro stopped, Run means continue, and no new run is started.
        if (h.dbg.stopped) {
            h.dbg.resume = Debugger::kContinue;
            return true;
        }
        if (macroActive() || h.active.empty())
            return true;
        HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        const std::string module = h.active;
        // Edits are saved through the Save command, so a changed current script is also reported
        // to the main program before it runs.
        if (h.editor[module].modified)
            editorCommand(vtbas::kCodeSave);
        const std::string name = displayName(module);
        // The extension is compared without regard to case, so "DEFS.BAS" is loaded for checking
        // as well; other modules run their Main.
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".bas") == 0)
            reloadDeclarations(module);
        else
            runSub(module, "Main");
        SetCursor(previous);
        return true;
    }
    case vtbas::kCodePause:
        showEditor();
        if (h.dbg.stopped)
            return true;
        if (h.running && !vtsysIsHeadless()) {
            // The macro stops at its next statement, in the debugger.
            h.dbg.stepping = true;
            h.dbg.stepKind = Debugger::kInto;
            entry()->setStepMode(*h.running, vtbeng::StepMode::Into);
            return true;
        }
        // Headless there is no debugger to pause in: Esc ends the macro.
        stopRunning();
        return true;
    case vtbas::kCodeUnload:
        // An active macro is stopped and the compiled scripts stay as they are; they are dropped
        // when the command is given with no macro active.
        if (macroActive()) {
            if (h.mainWindow)
                SendMessage(h.mainWindow, MSG_MACRO_MESSAGE, kEndWaits, 0);
            stopRunning();
        } else if (entry()) {
            forgetCompiled();
        }
        return true;
    case vtbas::kCodeClose:
        if (h.active.empty())
            return true;
        if (h.active == h.currentScript) {
            box(kCurrentCannotClose, MB_OK | MB_ICONEXCLAMATION);
            return true;
        }
        // Closing a button's script ends its editing as cancelled. The window is told before its
        // handle is forgotten.
        if (h.active == h.buttonFile) {
            notifyButton(h.cancelledId);
            forgetButton();
        }
        closeInEditor(h.active);
        return true;
    case vtbas::kCodeCloseAll: {
        if (!h.buttonFile.empty()) {
            notifyButton(h.cancelledId);
            forgetButton();
        }
        // A copy, so that closing modules cannot disturb the loop if h.order changes.
        const std::vector<std::string> modules = h.order;
        for (const std::string& module : modules)
            closeInEditor(module);
        return true;
    }
    case vtbas::kCodeSaveEncoded:
        saveEncoded();
        return true;
    case vtbas::kCodeNew:
        newModule();
        return true;
    case vtbas::kCodeFont:
        chooseFont();
        return true;
    case vtbas::kCodePrint:
        printModule();
        return true;
    case vtbas::kCodeStepInto:
    case vtbas::kCodeStepOver:
    case vtbas::kCodeStepOut:
    case vtbas::kCodeRunToCursor:
        debugStep(code);
        return true;
    case vtbas::kCodeToggleBreakpoint:
        toggleBreakpoint(h.active, frame().caretLine());
        return true;
    case vtbas::kCodeClearBreakpoints:
        // Breakpoints live in three places: the debugger's list, the margin marks and a running
        // engine. Each is brought up to date here.
        h.dbg.breakpoints.clear();
        frame().clearMarks(CEMARK_BREAKPOINT);
        if (h.running && entry())
            applyBreakpoints(*h.running, h.active);
        return true;
    case vtbas::kCodeQuickWatch: {
        const std::string expression = frame().selectionOrWord();
        if (!expression.empty())
            box(expression + " = " + evaluateWatch(expression), MB_OK | MB_ICONINFORMATION);
        return true;
    }
    case vtbas::kCodeAddWatch: {
        std::string expression = frame().selectionOrWord();
        if (frame().askText("Add Watch", "Expression:", expression) && !expression.empty()) {
            h.dbg.watches.push_back(expression);
            // The pane is shown and then refreshed, so the new expression appears in it right
            // away.
            frame().showPane(vtbas::kPaneWatch, true);
            refreshPanes();
        }
        return true;
    }
    case vtbas::kCodeSetNextStatement:
        // The caret's line belongs to the shown module, so it means something to the stopped macro
        // just when that module is the one shown.
        if (h.dbg.stopped && h.running && h.active == h.dbg.module) {
            const int line = frame().caretLine();
            // The stop line moves after the engine has accepted the new one; a refusal leaves
            // debugger and display unchanged.
            if (entry()->setNextStatement(*h.running, line)) {
                h.dbg.line = line;
                showLine(h.dbg.module, line, false);
                refreshPanes();
            } else {
                box(kNoNextStatement, MB_OK | MB_ICONEXCLAMATION);
            }
        }
        return true;
    case vtbas::kCodeShowNextStatement:
        showEditor();
        if (h.dbg.stopped)
            showLine(h.dbg.module, h.dbg.line, true);
        return true;
    case vtbas::kCodeViewImmediate:
    case vtbas::kCodeViewWatch:
    case vtbas::kCodeViewStack:
    case vtbas::kCodeViewLoaded:
        // The contents are refreshed before the frame gets the command, so a pane that is about to
        // appear is up to date.
        refreshPanes();
        return false; // the frame shows or hides the pane
    case vtbas::kCodeLanguageHelp:
        return true;
    default:
        return false;
    }
}

// Brings the control's text into h.editor and marks the module modified. Does nothing when
// h.active is not a loaded module.
void editedByUser()
{
    Host& h = host();
    auto it = h.editor.find(h.active);
    if (it == h.editor.end())
        return;
    std::string text = frame().text();
    // Needs the old and the new text together, so it runs before the stored text is replaced.
    shiftBreakpoints(h.active, it->second.text, text);
    it->second.text = std::move(text);
    it->second.modified = true;
}

// Asks about unsaved changes in the current script and then in the button's script. Cancel at
// either question keeps the editor open, though a save made at the first one stands.
bool mayHideEditor()
{
    Host& h = host();
    auto ask = [](const std::string& path) { return box(format(kSaveScript, path), MB_YESNOCANCEL | MB_ICONQUESTION); };
    if (auto it = h.editor.find(h.currentScript); it != h.editor.end() && it->second.modified) {
        const int answer = ask(h.currentScript);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            // Save works on h.active, so the script has to be made active first.
            activate(h.currentScript);
            editorCommand(vtbas::kCodeSave);
        }
    }
    // Tested after the first save, because that save may already have ended the button's editing
    // through tellSaved.
    if (!h.buttonFile.empty()) {
        if (auto it = h.editor.find(h.buttonFile); it != h.editor.end()) {
            if (it->second.modified) {
                const int answer = ask(h.buttonFile);
                if (answer == IDCANCEL)
                    return false;
                if (answer == IDYES) {
                    activate(h.buttonFile);
                    editorCommand(vtbas::kCodeSave);
                }
            } else {
                // Nothing was changed, so hiding the editor ends the button's editing as
                // cancelled, without a question.
                notifyButton(h.cancelledId);
                forgetButton();
            }
        }
    }
    return true;
}

// Follows h.order, the same list that the module codes of editorCommand index, so the first entry
// here corresponds to code 38.
std::vector<std::pair<std::string, bool>> editorModules()
{
    std::vector<std::pair<std::string, bool>> modules;
    for (const std::string& path : host().order)
        modules.emplace_back(displayName(path), host().editor[path].modified);
    return modules;
}

} // namespace vtbas::macrohost
