// Image window management: opening windows for core images, names and
// captions, closing with the save prompt, the recent files, finding and
// listing windows, reloading and arranging.
#include "ui/imagewin_classes.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "model/aoistate.h"
#include "vtproto/appmsg.h"
#include "ui/command.h"
#include "corimg.h"
#include "ui/fileopen.h"
#include "model/imagetag.h"
#include "ui/macromsg.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "ui/model_port.h"
#include "ui/progress.h"
#include "model/record.h"
#include "requests/state.h"
#include "model/settings.h"
#include "ui/statusbar.h"
#include "model/strings_app.h"
#include "ui/toolbar.h"
#include "model/toolevent.h"
#include "vtproto/toolproto.h"
#include "model/undo.h"
#include "vtaoi32.h"
#include "vtfile32.h"
#include "vtfile32_sequence.h"
#include "vtfrmwk.h"
#include "vtutil32.h"
#include "vtutil/placement.h"
#include "ui/zoom.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Opens, names, closes, lists and arranges the image windows, taking the MDI client's child order
// as the list of windows. Opening wraps a document, frame and view around a core image; closing
// asks first, then releases the record and leaves the rest to the document. The save prompt and
// the close-all loop share an answer in the UI context, so one reply can serve several windows.
// The recent files live in the program settings, and the menu is rebuilt from them. The last
// function hands these services to the rest of the program as hooks.
constexpr int kQueryCloseDialog = 229;
constexpr int kQueryCloseText = 1094;
// The answers are the button ids themselves: the dialog ends with the id pressed, and
// QueryCloseImage switches on it.
constexpr int kAnswerYes = 1007;
constexpr int kAnswerSaveAll = 1008;
constexpr int kAnswerNo = 1009;
constexpr int kAnswerDiscardAll = 1010;
constexpr int kMaxFixedList = 200;

ImageWindowUiContext& manage()
{
    return Ui().imageWindows;
}

// ---- Small readers of the core image ----

LONG imageLong(int image, int code)
{
    // No image and a failed query both read as 0, so callers cannot tell them from a real 0. For
    // COR_CTL_MODIFIED that means "not modified".
    LONG value = 0;
    if (image < 0 || CorImgControl(image, code, 0, 0, &value) < 0)
        return 0;
    return value;
}

void imageSize(int image, int& width, int& height)
{
    // Without an image the size is 0 by 0. The sides are read as 16-bit words, so neither can
    // exceed 65535.
    WORD dims[2] = {0, 0};
    if (image >= 0)
        CorImgControl(image, COR_CTL_SIZE, 0, 0, dims);
    width = dims[0];
    height = dims[1];
}

HWND mdiClient()
{
    auto* main = dynamic_cast<appfw::MdiFrameWnd*>(appfw::Window::fromHandle(GetMainWindow()));
    return main ? main->mdiClient() : nullptr;
}

HWND activeMdiChild()
{
    HWND client = mdiClient();
    return client ? reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

HWND frameOfView(HWND view)
{
    return view ? GetParent(view) : nullptr;
}

bool macroRunsOutsideTemplate()
{
    // Template mode counts as interactive: a macro running there still gets the questions.
    return (GetScriptRunFlag() || GetMacroRunningFlag()) && !GetTemplateMode();
}

// ---- Dialog 229: save changes? ----

const VtDlgItem kQueryCloseItems[] = {
    {kQueryCloseText, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 7, 220, 20},
    {kAnswerYes, "BUTTON", "&Yes", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 7, 34, 50, 14},
    {kAnswerSaveAll, "BUTTON", "Yes to &All", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 61, 34, 50, 14},
    {kAnswerNo, "BUTTON", "&No", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 115, 34, 50, 14},
    {kAnswerDiscardAll, "BUTTON", "No to A&ll", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 169, 34, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 223, 34, 50, 14},
};
const VtDlgTemplate kQueryCloseTemplate
    = {nullptr, kQueryCloseDialog, "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 280, 56,
        kQueryCloseItems, static_cast<int>(std::size(kQueryCloseItems)), "MS Sans Serif", 8};

INT_PTR CALLBACK queryCloseProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        // lParam points to a local buffer of askSaveChanges, which stays alive because the dialog
        // is modal.
        SetDlgItemText(dialog, kQueryCloseText, reinterpret_cast<const char*>(lParam));
        SetWindowText(dialog, GetAppName().c_str());
        // Centring comes first, so that a placement restored after it has the last word.
        CenterDlgBox(dialog, GetMainWindow());
        RestoreWindowPlacement(dialog, GetMainWindow(), PREFERENCES_SECTION, "QueryCloseWinPos");
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kAnswerYes || id == kAnswerSaveAll || id == kAnswerNo || id == kAnswerDiscardAll || id == IDCANCEL) {
            SaveWindowPlacement(dialog, GetMainWindow(), PREFERENCES_SECTION, "QueryCloseWinPos");
            EndDialog(dialog, id);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

int askSaveChanges(const ImageWindowRecord* record)
{
    static bool registered = false;
    if (!registered) {
        vtsysRegisterDialogTemplate(nullptr, &kQueryCloseTemplate);
        registered = true;
    }
    char text[600];
    // String 30021 serves as the format, so it may take one string argument and no other.
    std::snprintf(text, sizeof text, LoadText(30021), record->title);
    return static_cast<int>(DialogBoxIndirectParam(
        AppInstance(), &kQueryCloseTemplate, GetMainWindow(), &queryCloseProc, reinterpret_cast<LPARAM>(text)));
}

// ---- Recent files ----

std::array<RecentFileEntry, kRecentFileCount>& recentModel()
{
    return programSettings().recentFiles;
}

HMENU recentMenu()
{
    HWND main = GetMainWindow();
    HMENU bar = main ? GetMenu(main) : nullptr;
    // The recent files are in the first popup of the main menu.
    return bar ? GetSubMenu(bar, 0) : nullptr;
}

void syncRecentMenu()
{
    HMENU menu = recentMenu();
    if (!menu)
        return;
    // The items are deleted and appended anew instead of edited, so the menu repeats the model's
    // order. The first empty path ends the list, which is why adding and removing keep the used
    // entries at the front.
    for (UINT id = 150; id <= 157; ++id)
        DeleteMenu(menu, id, MF_BYCOMMAND);
    for (int i = 0; i < kRecentFileCount; ++i) {
        const RecentFileEntry& e = recentModel()[static_cast<size_t>(i)];
        if (e.path.empty())
            break;
        char text[MAX_PATH + 8];
        // For entries 1 to 9 the prefix, as in "&3 ", is three characters long; GetRecentFilePath
        // cuts off exactly that many.
        std::snprintf(text, sizeof text, "&%d %s", i + 1, e.path.c_str());
        AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(150 + i), text);
    }
}

std::string trimBlanks(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// ---- Closing ----

void releaseRecord(HWND view, ImageWindowRecord* record)
{
    // The tools hear of the close first, while the record and its image can still be read. Undo
    // data, areas and attached data follow, and the record is freed near the end.
    BroadcastToolEvent(view, 1, TE_IMAGE_CLOSED, 0, 0);
    FreeAllUndo(record);
    VtFrmDetach(view);
    FreeWindowAoi(record);
    if (record->image >= 0) {
        // The image's set of several areas holds memory of its own.
        AoiFreeMultiple(record->image);
        LONG size = 0;
        if (CorImgGetDataSize(record->image, COR_TAG_LUT_PTR, &size) >= 0)
            CorImgDeleteData(record->image, COR_TAG_LUT_PTR);
    }
    {
        // Part of the close, not a step of its own: a macro replaying
        // "VtDocClose()" must not switch the tool of the next window off.
        const bool quiet = SetAoiToolQuiet(true);
        SelectAoiFrameTool(view, -1);
        SetAoiToolQuiet(quiet);
    }
    record->image = -1;
    record->title[0] = 0;
    // The view lets go of the record before it is freed, so a message that reaches the view later
    // finds no record.
    SetWindowLongPtr(view, 0, 0);
    if (GetActiveImageWindow() == view)
        SetActiveImageWindow(nullptr);
    FreeImageWindowRecord(record);
    if (GetImageWindowCount() == 0)
        SetStatusText(0, "");
    UpdateStatusControls();
}

int fitReduction(int width, int height, int clientWidth, int clientHeight)
{
    // A view without room counts as no reduction, which also keeps the divisions below from
    // dividing by zero.
    if (clientWidth <= 0 || clientHeight <= 0)
        return 1;
    // Rounded up, this gives the smallest whole divisor at which both sides fit. For 1000 by 600
    // in 400 by 300, rx is 1399 / 400 = 3 and ry is 899 / 300 = 2, so the result is 3.
    const int rx = (width + clientWidth - 1) / clientWidth;
    const int ry = (height + clientHeight - 1) / clientHeight;
    return std::max(1, std::max(rx, ry));
}

void sameSize(const std::vector<HWND>& frames)
{
    if (frames.empty())
        return;
    // The smallest width and the smallest height may come from different frames: 300 by 200 and
    // 250 by 400 both become 250 by 200.
    LONG w = INT_MAX, h = INT_MAX;
    for (HWND f : frames) {
        RECT r {};
        GetWindowRect(f, &r);
        w = std::min(w, r.right - r.left);
        h = std::min(h, r.bottom - r.top);
    }
    for (HWND f : frames) {
        SetWindowPos(f, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!GetRepaintSuspended())
            InvalidateRect(f, nullptr, TRUE);
    }
}

RECT frameInClient(HWND frame)
{
    RECT r {};
    GetWindowRect(frame, &r);
    // Position relative to the parent, as SetWindowPos expects it for a child window.
    MapWindowPoints(nullptr, GetParent(frame), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

// ---- Enumeration ----

HWND GetFirstMdiChild()
{
    HWND client = mdiClient();
    return client ? GetWindow(client, GW_CHILD) : nullptr;
}
HWND GetNextMdiChild(HWND child)
{
    return child ? GetWindow(child, GW_HWNDNEXT) : nullptr;
}
HWND GetFirstChildWindow(HWND window)
{
    return window ? GetWindow(window, GW_CHILD) : nullptr;
}

std::vector<HWND> ImageViewsInOrder()
{
    // The order is the z-order, topmost first, so it changes with each activation. Callers get a
    // copy and may activate or close windows while they walk it. Each view listed had a record at
    // this moment, which is why callers use the record without a check.
    std::vector<HWND> views;
    for (HWND f = GetFirstMdiChild(); f; f = GetNextMdiChild(f)) {
        HWND v = GetFirstChildWindow(f);
        if (GetImageWindowRecord(v))
            views.push_back(v);
    }
    return views;
}

void StoreImageWindowTitle(ImageWindowRecord* record, const std::string& name)
{
    std::string title = name.substr(0, IMAGEWIN_TITLE_MAX);
    // Blanks go after the cut, since the cut itself can leave one at the end. The copy includes
    // the terminator, so the record needs room for IMAGEWIN_TITLE_MAX + 1 bytes.
    while (!title.empty() && title.back() == ' ')
        title.pop_back();
    std::memcpy(record->title, title.c_str(), title.size() + 1);
}

// ---- Opening ----

HWND OpenImageWindow(void*, int image, const char* title, int)
{
    // Recording stays off until this function returns, so activations and moves caused by the
    // opening do not become statements.
    const RecordingOff recordingOff;
    if (image < 0)
        return nullptr;

    std::string fileName = ImageTextAttribute(image, COR_CTL_FILE_NAME);
    if (imageLong(image, COR_CTL_FRAME_COUNT) > 1) {
        COR_FRAME_RANGE range {};
        if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) >= 0) {
            // An image of several frames opens with its frame range switched on; SetSequenceApply
            // changes the same field later.
            range.on = 1;
            CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
        }
    }

    appfw::MultiDocTemplate* docTemplate = ImageDocTemplate();
    // Failures from here on end in this one place. The document's own image is still -1 when it is
    // deleted, so the core image is freed once, by the call below.
    auto fail = [&](appfw::Document* doc) -> HWND {
        ShowAppError(GetMainWindow(), "%s", LoadText(14049));
        delete doc;
        CorImgFree(image);
        return nullptr;
    };
    auto* doc = docTemplate->mainFrame() ? dynamic_cast<CVtwinDoc*>(docTemplate->createNewDocument()) : nullptr;
    if (!doc)
        return fail(nullptr);
    // With auto-delete on, a frame that fails and drops its view could take the document along,
    // and fail() would then delete it a second time.
    doc->setAutoDelete(false);
    SetSkipNextFrameMove(true);
    appfw::MdiChildWnd* frame = docTemplate->createNewFrame(doc, nullptr);
    doc->setAutoDelete(true);
    if (!frame) {
        SetSkipNextFrameMove(false);
        return fail(doc);
    }

    std::string name;
    // A null title means "name it after the file", while an empty one asks for an untitled name.
    if (!title) {
        name = fileName;
        int16_t copy = -1;
        // A value of 0 or more under this tag is shown plus one: with 1, "a.tif" becomes "a.tif
        // (2)".
        if (ReadImageTag(image, -913, &copy) && copy >= 0)
            name += " (" + std::to_string(copy + 1) + ")";
        const size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (name.empty())
            name = NextUntitledName(nullptr, nullptr);
    } else {
        name = *title ? title : NextUntitledName(nullptr, nullptr);
    }
    std::string unique;
    MakeUniqueTitle(name.c_str(), unique);
    if (!fileName.empty())
        doc->setPathName(fileName, false);
    // The title is set after the path, so the unique name is the one that stays.
    doc->setTitle(unique);
    // From here on the document owns the image and frees it, so no later step may free it again.
    // It is set before the initial update, when the view first needs its document.
    doc->image = image;

    docTemplate->initialUpdateFrame(frame, doc, true);
    if (!fileName.empty())
        AddRecentFile(fileName.c_str(), image);
    appfw::View* view = doc->firstView();
    HWND viewWindow = view ? view->hwnd() : nullptr;
    // Until this point the frame records neither moves nor its activation.
    if (ImageWindowRecord* record = GetImageWindowRecord(viewWindow))
        record->opening = 0;
    SetSkipNextFrameMove(false);
    return viewWindow;
}

HWND OpenImageFile(void*, const char* path, const char* title, int, const char* format)
{
    if (!path || !*path)
        return nullptr;
    const LONG image = SequenceFileLoad(GetMainWindow(), -1, path, format ? format : "", 0, -1, GetProgressCallback());
    if (image < 0)
        return nullptr;
    return OpenImageWindow(nullptr, image, title, 0);
}

void NotifyImageOpened(ImageWindowRecord* record, WPARAM wParam)
{
    if (!record)
        return;
    const std::string name = ImageTextAttribute(record->image, COR_CTL_FILE_NAME);
    // The name is a local string, so its address holds only during the broadcast; a tool that
    // wants to keep it must copy it.
    BroadcastToolEvent(record->view, 1, TE_FILE_OPENED, wParam, reinterpret_cast<LPARAM>(name.c_str()));
}

const char* NextUntitledName(char* prefixOut, uint16_t* numberOut)
{
    // The result lies in one shared buffer that the next call overwrites, so callers copy it into
    // a string. A prefix "Img" and a counter of 7 give "Img007".
    char(&name)[64] = manage().untitledName;
    const std::string& prefix = programSettings().prfWsPrefix;
    const uint16_t number = GetDocumentIdCounter();
    std::snprintf(name, sizeof name, "%s%03d", prefix.c_str(), number);
    // The caller's buffer must hold kWsPrefixSize bytes, terminator included.
    if (prefixOut)
        std::strcpy(prefixOut, prefix.substr(0, kWsPrefixSize - 1).c_str());
    if (numberOut)
        *numberOut = number;
    return name;
}

int MakeUniqueTitle(const char* name, std::string& out)
{
    out = (name && *name) ? name : NextUntitledName(nullptr, nullptr);
    // The new number is one above the highest in use, and gaps are not filled. With "a.tif" open,
    // a second one becomes "a.tif:2"; with "a.tif" and "a.tif:4" open, it becomes "a.tif:5".
    // Without a namesake the name stays as it is and the result is 0.
    long highest = 1;
    bool namesake = false;
    for (HWND view : ImageViewsInOrder()) {
        const ImageWindowRecord* record = GetImageWindowRecord(view);
        const std::string title = record->title;
        const size_t colon = title.rfind(':');
        const std::string base = colon == std::string::npos ? title : title.substr(0, colon);
        if (base != out)
            continue;
        if (colon == std::string::npos) {
            namesake = true;
            continue;
        }
        const long value = watol(title.c_str() + colon + 1, 1);
        if (value > highest) {
            highest = value;
            namesake = true;
        }
    }
    if (!namesake)
        return 0;
    out += ":" + std::to_string(highest + 1);
    return 1;
}

// ---- Closing ----

void ReleaseImageWindow(HWND view)
{
    // A view whose record is already gone is left alone, so a release that follows VtDocClose does
    // nothing.
    if (ImageWindowRecord* record = GetImageWindowRecord(view))
        releaseRecord(view, record);
}

void VtDocClose(HWND view, int)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    // The statement names no window, so it is recorded only for the active one. It must come
    // before the release, which clears the active window.
    if (view == GetActiveImageWindow() && !record->opening)
        RecordStatement("VtDocClose()");
    releaseRecord(view, record);
}

int QueryCloseImage(HWND view, const void* force)
{
    int mayClose = 1;
    // A tool refuses the close by setting the variable behind lParam to 0. This is asked first, so
    // a refusal holds even with force.
    BroadcastToolEvent(view, 0, TE_QUERY_CLOSE_IMAGE, 0, reinterpret_cast<LPARAM>(&mayClose));
    if (!mayClose)
        return 0;
    ImageWindowRecord* record = GetImageWindowRecord(view);
    // With force nothing is released here; that is left to the caller. A view without a record has
    // already been closed.
    if (force || !record)
        return 1;
    bool modified = imageLong(record->image, COR_CTL_MODIFIED) != 0;
    // With the prompt switched off, a changed image is closed like an unchanged one, without a
    // question.
    if (!programSettings().prfPromptClose)
        modified = false;
    if (!modified) {
        VtDocClose(view);
        return 1;
    }
    // A running macro cannot answer a dialog, so its changed images are closed as if the answer
    // were No.
    if (macroRunsOutsideTemplate()) {
        manage().answer = kAnswerNo;
        VtDocClose(view);
        return 1;
    }
    // A single close asks for each changed image. During close-all the dialog appears only while
    // `ask` is set; after "Yes to All" or "No to All" the stored answer is used again.
    if (!manage().closingAll || manage().ask)
        manage().answer = askSaveChanges(record);
    switch (manage().answer) {
    case kAnswerSaveAll:
        manage().ask = false;
        [[fallthrough]];
    case kAnswerYes:
        // Sent, not posted, so the save has ended when the lines below look at its outcome.
        if (HWND main = GetMainWindow())
            SendMessage(main, WM_COMMAND, MENU_FILE_SAVE, 0);
        // The record is fetched again because the save runs other commands, after which the window
        // may be gone.
        record = GetImageWindowRecord(view);
        if (!record)
            return 1;
        // Still modified means that the save was cancelled or failed, so the window stays open and
        // nothing is lost.
        if (imageLong(record->image, COR_CTL_MODIFIED) != 0)
            return 0;
        VtDocClose(view);
        return 1;
    case kAnswerNo:
        VtDocClose(view);
        return 1;
    case kAnswerDiscardAll:
        manage().ask = false;
        VtDocClose(view);
        return 1;
    case IDCANCEL:
        manage().ask = true;
        return 0;
    default:
        // This also takes the 0 or -1 of a dialog that could not be shown: without an answer the
        // window stays.
        return 0;
    }
}

int CloseAllImages()
{
    // The first changed image must put up the dialog, whatever was answered in an earlier round.
    manage().ask = true;
    manage().closingAll = true;
    HWND main = GetMainWindow();
    BroadcastToolEvent(main, 0, TE_CLOSE_ALL, 1, 0);
    int result = 1;
    while (result) {
        HWND child = activeMdiChild();
        if (!child) {
            // The next window becomes the active one, as the user sees it.
            child = GetFirstMdiChild();
            if (child)
                SendMessage(mdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        }
        if (!child)
            break;
        auto* frame = dynamic_cast<appfw::FrameWnd*>(appfw::Window::fromHandle(child));
        appfw::Document* doc = frame ? frame->activeDocument() : nullptr;
        if (!doc)
            break;
        // canCloseFrame asks and, on consent, releases the record; onCloseDocument then does away
        // with the document. A refusal ends the loop and leaves the remaining windows open.
        if (doc->canCloseFrame(frame))
            doc->onCloseDocument();
        else
            result = 0;
        if (result && IsWindow(child))
            break; // nothing closed it: do not spin
    }
    // Both are reset after a refusal as well, so the next single close asks again.
    manage().ask = true;
    manage().closingAll = false;
    // The second broadcast carries the outcome in lParam: 1 when the loop ended without a refusal,
    // 0 when it was stopped.
    BroadcastToolEvent(main, 1, TE_CLOSE_ALL, 0, result);
    return result;
}

// ---- Recent files ----

void AddRecentFile(const char* path, int image)
{
    if (GetNoRecentFiles() || !path)
        return;
    const std::string p = trimBlanks(path);
    if (p.empty())
        return;
    std::vector<RecentFileEntry> kept;
    // A path already listed moves to the front instead of appearing twice: adding b to a, b, c
    // gives b, a, c. The comparison is exact, so two spellings that differ in case are two
    // entries.
    for (const RecentFileEntry& e : recentModel())
        if (!e.path.empty() && e.path != p)
            kept.push_back(e);
    RecentFileEntry entry;
    entry.path = p;
    int32_t values[3] = {-1, -1, -1};
    if (image >= 0) {
        // Values stored with the image win. Otherwise an image of 12 frames gets 0, 12, 1 and a
        // single frame keeps -1 throughout. Setting all three to -1 again discards anything a
        // failed read left in them.
        if (!ReadImageTag(image, -890, &values, sizeof values)) {
            const LONG frames = imageLong(image, COR_CTL_FRAME_COUNT);
            values[0] = -1, values[1] = -1, values[2] = -1;
            if (frames > 1) {
                values[0] = 0;
                values[1] = frames;
                values[2] = 1;
            }
        }
    }
    entry.start = values[0];
    entry.number = values[1];
    entry.interval = values[2];
    auto& model = recentModel();
    model[0] = entry;
    // Slots beyond the kept entries are emptied; when the list is full, the oldest entry falls off
    // the end.
    for (size_t i = 1; i < model.size(); ++i)
        model[i] = i - 1 < kept.size() ? kept[i - 1] : RecentFileEntry {};
    syncRecentMenu();
}

void RemoveRecentFile(int index)
{
    auto& model = recentModel();
    if (index < 0 || index >= static_cast<int>(model.size()))
        return;
    // The later entries move up, because the menu stops at the first empty path and would hide
    // those behind a gap.
    for (size_t i = static_cast<size_t>(index); i + 1 < model.size(); ++i)
        model[i] = model[i + 1];
    model.back() = RecentFileEntry {};
    syncRecentMenu();
}

void GetRecentFileValues(int index, int32_t values[3])
{
    values[0] = values[1] = values[2] = -1;
    if (index < 0 || index >= kRecentFileCount)
        return;
    const RecentFileEntry& e = recentModel()[static_cast<size_t>(index)];
    values[0] = e.start;
    values[1] = e.number;
    values[2] = e.interval;
}

std::string GetRecentFilePath(int index)
{
    if (index < 0 || index >= kRecentFileCount)
        return {};
    if (HMENU menu = recentMenu()) {
        char text[MAX_PATH + 8] = {};
        // More than three characters means that a path follows the "&n " prefix. A missing or
        // shorter item falls back to the remembered path.
        if (GetMenuString(menu, static_cast<UINT>(150 + index), text, sizeof text, MF_BYCOMMAND) > 3)
            return text + 3;
    }
    return recentModel()[static_cast<size_t>(index)].path;
}

void SetRecentFileSwitch(int on)
{
    SetNoRecentFiles(!on);
}

// ---- Names and captions ----

void SetSequenceTitle(HWND view, int notify)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    char caption[IMAGEWIN_TITLE_MAX + 64];
    // Frames count from 0 inside and from 1 in the caption: the first of five reads "(1/5)". The
    // 64 extra bytes leave room for both numbers at their longest.
    std::snprintf(caption, sizeof caption, "%s (%lu/%lu)", record->title,
        static_cast<unsigned long>(GetCurrentFrame(record->image) + 1),
        static_cast<unsigned long>(GetNumberOfFrames(record->image)));
    SetWindowText(view, caption);
    if (notify)
        BroadcastToolEvent(view, 1, TE_TITLE_CHANGED, 0, 0);
}

void GetWindowName(HWND view, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    // A longer title is cut to size - 1 characters, so the terminator fits. A view without a
    // record gives an empty string.
    const size_t n = std::min<size_t>(std::strlen(record->title), static_cast<size_t>(size - 1));
    std::memcpy(buffer, record->title, n);
    buffer[n] = 0;
}

void SetWindowName(HWND view, const char* name)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    StoreImageWindowTitle(record, name ? name : "");
    // Called without notification, because the broadcast below announces the change and the tools
    // should hear of it once.
    SetSequenceTitle(view, 0);
    BroadcastToolEvent(view, 1, TE_TITLE_CHANGED, 0, reinterpret_cast<LPARAM>(view));
}

void SetSequenceApply(HWND view, int value)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    COR_FRAME_RANGE range {};
    // An unchanged value ends here, so it causes neither a broadcast nor a statement in the macro.
    if (CorImgControl(record->image, COR_CTL_FRAME_RANGE, 0, 0, &range) < 0 || range.on == value)
        return;
    range.on = value;
    CorImgControl(record->image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    BroadcastToolEvent(GetMainWindow(), 1, TE_SEQUENCE_UPDATE, 0, reinterpret_cast<LPARAM>(view));
    UpdateStatusControls();
    RecordStatement("VtSeqSet(SEQ_APPLY, %d)", value);
}

void RefreshSequenceWindow(HWND view)
{
    BroadcastToolEvent(GetMainWindow(), 1, TE_SEQUENCE_UPDATE, 1, reinterpret_cast<LPARAM>(view));
    SetSequenceTitle(view, 0);
    UpdateStatusControls();
}

// ---- Finding and listing ----

int ListImageWindows(int* images, HWND* views, int capacity)
{
    const std::vector<HWND> all = ImageViewsInOrder();
    for (int i = 0; i < static_cast<int>(all.size()) && i < capacity; ++i) {
        if (images)
            images[i] = GetImageWindowRecord(all[static_cast<size_t>(i)])->image;
        if (views)
            views[i] = all[static_cast<size_t>(i)];
    }
    // This is the number of image windows, not of entries written, so a caller with a short list
    // can tell that there are more. At most `capacity` entries are filled.
    return static_cast<int>(all.size());
}

int FindDocIdByName(int16_t* id, const char* name)
{
    if (id)
        *id = -1;
    if (!name)
        return 0;
    for (HWND view : ImageViewsInOrder()) {
        const ImageWindowRecord* record = GetImageWindowRecord(view);
        // Case does not matter, and the title compared is the record's, without the frame numbers
        // of the caption. Of several matches the topmost window wins.
        if (strcasecmp(record->title, name) == 0) {
            if (id)
                *id = static_cast<int16_t>(record->docId);
            return 1;
        }
    }
    return 0;
}

int FindWindowByDocId(HWND* out, int16_t id)
{
    if (id == -1 && out)
        *out = GetActiveImageWindow();
    for (HWND view : ImageViewsInOrder()) {
        // Compared as 16-bit values, the same narrowing FindDocIdByName uses, so an id obtained
        // there finds its window again.
        if (static_cast<int16_t>(GetImageWindowRecord(view)->docId) == id) {
            if (out)
                *out = view;
            return 1;
        }
    }
    return 0;
}

HWND FindFrameOfView(HWND view)
{
    if (!view)
        return nullptr;
    // Unlike taking the parent, the search confirms that the view really is the first child of an
    // MDI child.
    for (HWND f = GetFirstMdiChild(); f; f = GetNextMdiChild(f))
        if (GetFirstChildWindow(f) == view)
            return f;
    return nullptr;
}

HWND FindAdjacentWindow(HWND view, int forward)
{
    const ImageWindowRecord* self = GetImageWindowRecord(view);
    if (!self)
        return nullptr;
    // Neighbours go by document id, not by z-order, and one pass finds them along with both ends
    // for wrapping round. With ids 2, 5 and 9, forward from 5 is 9 and from 9 is 2; backward from
    // 2 is 9. A window without others gives null.
    HWND lowest = nullptr, highest = nullptr, above = nullptr, below = nullptr;
    int lowId = INT_MAX, highId = INT_MIN, aboveId = INT_MAX, belowId = INT_MIN;
    const int id = self->docId;
    for (HWND other : ImageViewsInOrder()) {
        if (other == view)
            continue;
        const int otherId = GetImageWindowRecord(other)->docId;
        if (otherId < lowId)
            lowId = otherId, lowest = other;
        if (otherId > highId)
            highId = otherId, highest = other;
        if (otherId > id && otherId < aboveId)
            aboveId = otherId, above = other;
        if (otherId < id && otherId > belowId)
            belowId = otherId, below = other;
    }
    if (forward)
        return above ? above : lowest;
    return below ? below : highest;
}

void ShowImageSummary(HWND view)
{
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    static const std::pair<int, UINT> kTypeNames[]
        = {{0, 30023}, {1, 30024}, {2, 30025}, {3, 30026}, {4, 30030}, {5, 30032}, {6, 30031}, {8, 61503}, {9, 61504}};
    const LONG type = imageLong(record->image, COR_CTL_TYPE);
    std::string typeName;
    // A type that is not in the table leaves the name empty.
    for (const auto& [code, id] : kTypeNames)
        if (code == type)
            typeName = LoadText(id);
    int width = 0, height = 0;
    imageSize(record->image, width, height);
    const LONG rowBytes = imageLong(record->image, COR_CTL_ROW_BYTES_55);
    // Multiplied in 64 bits, as rows times bytes can pass 32 bits, and then capped for the DWORD:
    // 50000 rows of 100000 bytes show as 4294967295.
    const long long total = std::max<long long>(1, static_cast<long long>(height) * rowBytes);
    char number[64] = {};
    MakeCommaNumber(number, static_cast<DWORD>(std::min<long long>(total, 0xFFFFFFFFLL)));
    const std::string bytes = std::string(number) + " bytes";
    char text[400];
    if (record->activationPending) {
        std::snprintf(text, sizeof text, LoadText(30160), typeName.c_str(), bytes.c_str(), width, height);
    } else {
        const int z = record->zoom;
        // A positive zoom enlarges and a negative one reduces: 2 gives 200, -4 gives -100 / -4 =
        // 25. Zero divides by -1 instead and gives 100.
        const int percent = z > 0 ? z * 100 : -100 / (z ? z : -1);
        std::snprintf(text, sizeof text, LoadText(30161), typeName.c_str(), bytes.c_str(), percent);
    }
    SetStatusText(0, text);
}

int ReloadImageWindow(HWND view)
{
    // Results: -6 without a view, -1 when the file could not be read, and 0 otherwise, also when
    // there was nothing to reload or the user said no.
    if (!view)
        return -6;
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return 0;
    const std::string path = ImageTextAttribute(record->image, COR_CTL_FILE_NAME);
    if (path.empty())
        return 0;
    if (programSettings().prfPromptClose && imageLong(record->image, COR_CTL_MODIFIED) && !macroRunsOutsideTemplate()) {
        if (MessageBox(GetMainWindow(), LoadText(30178), GetAppName().c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
    }
    // The undo steps belong to the contents that the load is about to replace.
    FreeAllUndo(record);
    const LONG result = StdFileLoadInVri(GetMainWindow(), path.c_str(), 0, record->image, GetProgressCallback());
    BroadcastToolEvent(view, 1, TE_IMAGE_RELOADED, 0, 0);
    InvalidateRect(view, nullptr, TRUE);
    // A file that could not be read leaves the image as unsaved as it was,
    // and a reload that failed is nothing to repeat.
    if (result >= 0) {
        RecordStatement("VtWsReload()");
        CorImgControl(record->image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    }
    SetSequenceTitle(view, 0);
    CorImgControl(record->image, COR_CTL_SET_CURRENT_FRAME, 0, 0, nullptr);
    // This writes the caption once more, because it shows the current frame, which has just been
    // set.
    RefreshSequenceWindow(view);
    return result < 0 ? -1 : 0;
}

// ---- Window-wide operations ----

void RepaintAllImageWindows()
{
    // Without this preference only the active window is repainted; the others keep their old
    // picture until something else invalidates them.
    if (programSettings().prfRepaintBackground) {
        for (HWND view : ImageViewsInOrder())
            InvalidateRect(view, nullptr, FALSE);
    } else if (HWND active = GetActiveImageWindow()) {
        InvalidateRect(active, nullptr, FALSE);
    }
}

void UpdateAllImageWindows()
{
    for (HWND f = GetFirstMdiChild(); f; f = GetNextMdiChild(f)) {
        UpdateWindow(f);
        if (HWND v = GetFirstChildWindow(f))
            UpdateWindow(v);
    }
}

void ActivateOtherImageWindow(HWND view)
{
    for (HWND other : ImageViewsInOrder()) {
        // A window with its activation pending is passed over, because activating it would only
        // post the same request again.
        if (other == view || GetImageWindowRecord(other)->activationPending)
            continue;
        if (HWND client = mdiClient())
            SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frameOfView(other)), 0);
        return;
    }
}

void MoveAllImageWindowsHome()
{
    for (HWND view : ImageViewsInOrder()) {
        HWND frame = frameOfView(view);
        if (frame && !IsIconic(frame))
            SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ArrangeImageWindows()
{
    HWND client = mdiClient();
    if (!client)
        return;
    HWND remembered = activeMdiChild();
    // The steps below activate and move frames, which would be recorded one by one. The old flag
    // is back in place before the single statement at the end, which would otherwise be lost.
    const int savedRecording = SetRecordingFlag(0);
    const ProgramSettings& prefs = programSettings();

    if (prefs.prfTileReorder) {
        std::vector<HWND> views = ImageViewsInOrder();
        // Activating from the highest id down leaves the lowest on top: ids 1, 2, 3 are activated
        // as 3, 2, 1. Tiling then starts from that order.
        std::sort(views.begin(), views.end(),
            [](HWND a, HWND b) { return GetImageWindowRecord(a)->docId > GetImageWindowRecord(b)->docId; });
        for (HWND v : views)
            SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frameOfView(v)), 0);
    }
    // The zoom is reset before tiling because each frame derives its largest size from it; a
    // reduced image would hold its tile to the reduced size.
    if (prefs.prfTileResetZoom)
        for (HWND v : ImageViewsInOrder())
            GetImageWindowRecord(v)->zoom = 1;
    SendMessage(client, WM_MDITILE, 0, 0);

    std::vector<HWND> frames;
    for (HWND v : ImageViewsInOrder())
        frames.push_back(frameOfView(v));
    if (prefs.prfTileSameSize)
        sameSize(frames);
    if (prefs.prfTileResetZoom) {
        int handled = 0;
        for (HWND v : ImageViewsInOrder()) {
            // Windows beyond this number keep the zoom of 1 set above.
            if (++handled > kMaxFixedList)
                break;
            ImageWindowRecord* record = GetImageWindowRecord(v);
            int width = 0, height = 0;
            imageSize(record->image, width, height);
            RECT client {};
            GetClientRect(v, &client);
            // The rulers take their strip from the view, so the picture has only the rest.
            const int cw = client.right - client.left - record->rulerWidth;
            const int ch = client.bottom - client.top - record->rulerHeight;
            const int reduction = fitReduction(width, height, cw, ch);
            // Only these steps are used, so the fit is rough: 3 gives -2 and 9 gives -4, and such
            // a picture may still need scroll bars. From 10 on it is -10.
            const int zoom = reduction <= 1 ? 1 : reduction <= 3 ? -2 : reduction <= 9 ? -4 : -10;
            if (zoom != 1) {
                SetZoomFactor(v, zoom);
                // If the call left the zoom as it was, the value is put into the record here and
                // the layout is brought in line with it.
                if (record->zoom != zoom) {
                    record->zoom = zoom;
                    UpdateViewLayout(v, record, 1);
                }
            }
        }
        // Done again, in case the new zoom changed the size of some frames.
        if (prefs.prfTileSameSize)
            sameSize(frames);
    }
    if (prefs.prfTileCompact && !frames.empty()) {
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        std::vector<std::pair<long long, HWND>> keyed;
        for (HWND f : frames) {
            const RECT r = frameInClient(f);
            // Sorts by column, then from top to bottom. With a screen height of 1000, a frame at
            // left 0, top 500 gets 500 and comes before one at left 400, top 0, which gets 400000.
            keyed.emplace_back(static_cast<long long>(r.top) + static_cast<long long>(r.left) * screenHeight, f);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        HWND columnFirst = keyed.front().second;
        RECT firstRect = frameInClient(columnFirst);
        LONG columnLeft = firstRect.left;
        LONG stackBottom = firstRect.bottom;
        for (size_t i = 1; i < keyed.size(); ++i) {
            HWND f = keyed[i].second;
            RECT r = frameInClient(f);
            // Within a column the tops increase, so a frame that starts above the bottom of the
            // stack belongs to the next column. Any other frame goes directly below the stack.
            if (r.top < stackBottom) {
                // A new column at the right edge of the previous column's first frame.
                const LONG newLeft = frameInClient(columnFirst).right;
                // Frames are only pulled to the left to close a gap, not pushed to the right.
                if (r.left > newLeft)
                    SetWindowPos(f, nullptr, newLeft, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                columnFirst = f;
                // Read again, since the frame may just have moved and the next ones are placed by
                // its new edges.
                r = frameInClient(f);
                columnLeft = r.left;
                stackBottom = r.bottom;
            } else {
                SetWindowPos(f, nullptr, columnLeft, stackBottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                stackBottom = frameInClient(f).bottom;
            }
        }
    }
    if (remembered && IsWindow(remembered))
        SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(remembered), 0);
    SetRecordingFlag(savedRecording);
    RecordStatement("VtAppArrange(DOCS_TILE)");
}

int MinimumImageFrameWidth()
{
    constexpr int kCaptionCharacters = 16;
    // The low word of the dialog base units is the average character width, taken as at least 4.
    // With a border of 4, buttons of 18 and characters of 8 the result is 8 + 54 + 128 = 190.
    const int character = std::max(4, static_cast<int>(LOWORD(GetDialogBaseUnits())));
    return 2 * GetSystemMetrics(SM_CXFRAME) + 3 * GetSystemMetrics(SM_CXSIZE) + kCaptionCharacters * character;
}

void ComputeNewWindowRect(RECT* out, int width, int height, int* zoom)
{
    if (!out)
        return;
    // This size stands in while there is no MDI client.
    RECT client {0, 0, 640, 480};
    if (HWND c = mdiClient())
        GetClientRect(c, &client);
    const int fx = GetSystemMetrics(SM_CXFRAME);
    const int fy = GetSystemMetrics(SM_CYFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The start lies one step before the corner, because nextSlot steps first. With borders of 4
    // and a caption of 19 it is -4, -23 for a client at 0, 0, and the first window lands at 0, 0.
    auto resetCascade = [&] { manage().cascade = POINT {client.left - fx, client.top - caption - fy}; };
    if (!GetActiveImageWindow() || programSettings().prfWsTopLeft || manage().cascade.x == INT_MIN)
        resetCascade();
    const int less = GetGuiStyle() == 0 ? 1 : 0;
    const int clientW = client.right - client.left;
    const int clientH = client.bottom - client.top;
    auto sizeAt = [&](int z, int& w, int& h) {
        // The frame is w + 1 wide; a scroll bar only where the image does
        // not fit the client.
        const int barW = GetSystemMetrics(SM_CXVSCROLL), barH = GetSystemMetrics(SM_CYHSCROLL);
        // One less than the frame's width, because the right edge of the rectangle is inclusive:
        // an image 300 wide with borders of 4 and `less` 0 gives 307 for a frame of 308.
        const int bare = ZoomScale(width, z) + 2 * fx - 1 - less;
        h = ZoomScale(height, z) + 2 * fy + caption - less;
        const ScrollBarNeed need = ScrollBarsNeeded(bare, h, clientW, clientH, barW, barH);
        w = std::max(bare + (need.vertical ? barW : 0), MinimumImageFrameWidth() - 1);
        h += need.horizontal ? barH : 0;
    };
    int z = zoom && *zoom ? *zoom : 1;
    int w = 0, h = 0;
    if (programSettings().prfWsZoomFit) {
        z = 1;
        sizeAt(z, w, h);
        // Reduces step by step until the frame fits the client. -10 is the last step and ends the
        // loop even if the image is still too large.
        while ((w > clientW || h > clientH) && z != -10) {
            resetCascade();
            z = ZoomOut(z);
            sizeAt(z, w, h);
        }
        // The window fits the client but would stick out at its next slot, so the cascade starts
        // again at the corner.
        const int nextX = manage().cascade.x + fx, nextY = manage().cascade.y + caption + fy;
        if (w <= clientW && h <= clientH && (nextX + w > client.right || nextY + h > client.bottom))
            resetCascade();
    }
    // Needed when the zoom is not fitted, as nothing has been measured by then.
    sizeAt(z, w, h);
    auto inside = [&](const RECT& rc) {
        return rc.left >= client.left && rc.top >= client.top && rc.right < client.right && rc.bottom < client.bottom;
    };
    // The next slot of the cascade, moved inside the client.
    auto nextSlot = [&] {
        manage().cascade.x += fx;
        manage().cascade.y += caption + fy;
        // Inclusive corners: the frame is sized right - left + 1 wide, which
        // the size formula above already counts on (its "- 1").
        RECT r {manage().cascade.x, manage().cascade.y, manage().cascade.x + w, manage().cascade.y + h};
        if (!inside(r)) {
            // The rectangle moves up to the client's top at its full height. Only if that is not
            // enough does it move to the left edge as well.
            r.bottom -= r.top - client.top;
            r.top = client.top;
        }
        if (!inside(r)) {
            r.right -= r.left - client.left;
            r.left = client.left;
        }
        return r;
    };
    // A new window never lands exactly on a visible one, which would hide
    // it whole (the cascade starts again when no image window is active,
    // as when the frame lost the focus while files were handed over).
    std::vector<POINT> shown;
    if (const int count = GetImageWindowCount(); count > 0) {
        std::vector<HWND> views(static_cast<size_t>(count));
        const int listed = ListImageWindows(nullptr, views.data(), count);
        for (int i = 0; i < listed; ++i) {
            HWND f = GetParent(views[static_cast<size_t>(i)]);
            // Hidden frames and icons do not count, since a new window cannot cover their picture.
            if (f && (GetWindowLong(f, GWL_STYLE) & WS_VISIBLE) && !IsIconic(f)) {
                const RECT fr = frameInClient(f);
                shown.push_back(POINT {fr.left, fr.top});
            }
        }
    }
    auto covers = [&](const RECT& rc) {
        return std::any_of(shown.begin(), shown.end(), [&](const POINT& p) { return p.x == rc.left && p.y == rc.top; });
    };
    RECT r = nextSlot();
    // The number of tries is limited, because slots pushed back to the client's edge can repeat
    // and the search might otherwise not end.
    for (size_t tries = 0; covers(r) && tries <= shown.size(); ++tries)
        r = nextSlot();
    // A frame that is still too large is cut at the client's last row and column.
    r.right = std::min<LONG>(r.right, client.right - 1);
    r.bottom = std::min<LONG>(r.bottom, client.bottom - 1);
    *out = r;
    if (zoom)
        *zoom = z;
}

std::string ImageTextAttribute(int image, int code)
{
    char text[COR_MAX_PATH + 1] = {};
    if (image < 0 || CorImgControl(image, code, 0, 0, text) < 0)
        return {};
    // The last byte is forced to 0, so a text that fills the buffer still ends.
    text[COR_MAX_PATH] = 0;
    return text;
}

// ---- Services the rest of the program asks for ----

void InstallImageWindowServices()
{
    InstallUserInterfacePort();

    ImageWindowHooks hooks;
    hooks.closeAll = [](HWND) { return CloseAllImages() != 0; };
    hooks.modifiedDocuments = [] {
        std::vector<RecoveryDocument> documents;
        for (HWND view : ImageViewsInOrder()) {
            const ImageWindowRecord* record = GetImageWindowRecord(view);
            if (!imageLong(record->image, COR_CTL_MODIFIED))
                continue;
            const int image = record->image;
            RecoveryDocument doc;
            doc.title = record->title;
            // The function keeps the image handle, not the record, so it does not depend on the
            // record still being there when it runs. The image itself must still exist.
            doc.saveTiff = [image](const std::string& path) {
                // The file library writes the format its name's extension
                // names; the image keeps its own file name.
                // A new image has no format yet: the recovery copy is a
                // plain TIFF whatever the image was read from.
                const std::string keep = ImageTextAttribute(image, COR_CTL_FILE_NAME);
                const std::string keepFormat = ImageTextAttribute(image, COR_CTL_FORMAT);
                CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
                CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
                RECT r {};
                CorImgControl(image, COR_CTL_RECT, 0, 0, &r);
                const LONG rect[4] = {r.left, r.top, r.right, r.bottom};
                const LONG result = StdFilePut(GetMainWindow(), 0, image, rect, nullptr);
                // Name and format are put back whether or not the write worked, so the user's next
                // save does not go to the recovery copy.
                CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(keep.c_str()));
                CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(keepFormat.c_str()));
                return result == 0;
            };
            documents.push_back(std::move(doc));
        }
        return documents;
    };
    hooks.discardAll = [] {
        // Closes the windows without asking, since QueryCloseImage is not involved. The document
        // is fetched before the release and then closes itself and its image.
        for (HWND view : ImageViewsInOrder()) {
            CVtwinDoc* doc = DocumentOfView(view);
            ReleaseImageWindow(view);
            if (doc)
                doc->onCloseDocument();
        }
    };
    SetImageWindowHooks(std::move(hooks));
    SetOpenImageFileHook([](HWND main, const std::string& path) -> HWND {
        const LONG image = StdFileLoad(main, path.c_str(), 0, nullptr);
        return image >= 0 ? OpenImageWindow(nullptr, image, nullptr, 0) : nullptr;
    });
    StatusBarServices& status = statusBarServices();
    // Each service is filled in only if it has none yet, so one that was set earlier stays in
    // force.
    if (!status.textUpdatesSuppressed)
        status.textUpdatesSuppressed = [] { return IsOpeningFileBatch(); };
    if (!status.activeImageWindow)
        status.activeImageWindow = [] { return GetActiveImageWindow(); };
    if (!status.activeImageState)
        status.activeImageState = [](int* frames, int* apply, int* type) {
            // Without an active image the outputs stay untouched and the result is false. Callers
            // may pass null for values they do not need.
            const ImageWindowRecord* record = GetImageWindowRecord(GetActiveImageWindow());
            if (!record)
                return false;
            COR_FRAME_RANGE range {};
            CorImgControl(record->image, COR_CTL_FRAME_RANGE, 0, 0, &range);
            if (frames)
                *frames = static_cast<int>(imageLong(record->image, COR_CTL_FRAME_COUNT));
            if (apply)
                *apply = range.on;
            if (type)
                *type = static_cast<int>(imageLong(record->image, COR_CTL_TYPE));
            return true;
        };
}
