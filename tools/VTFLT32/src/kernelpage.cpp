// The Kernels page of the filter sheet: user convolution (126) or user
// morphology (1063), the kernel files of the kind's folder in a list, and
// Edit, New and Delete.  The list shows the regular files of the folder
// that the kernel path text names (no subfolders), in name order; the page
// keeps working when the folder is empty or gone (Edit and Delete are then
// disabled and the kernel name text is cleared, so Apply says that no
// kernel file was found).
#include "kernelfolder.h"
#include "kspfx/export.h"
#include "kernels.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include "appfw/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace flt {

namespace {

// Shows one kind of kernel at a time and keeps the shared FilterToolState in step with the
// controls. Activating the page or choosing a kind sets the filter id, points the kernel path text
// at that kind's folder and then refills the list from it, in that order, because the fill reads
// only the path text. Picking a list item stores its name for the filter and for its kind.
// Editing, creating and deleting work on files and then read the folder again, which drops the
// list selection, so each of them sets it anew.
constexpr int kConvolutionRadio = kUserConvolve; // 126
// Both radio button ids are also filter ids. The code assigns a clicked control id straight to the
// current filter id, so the two numberings must stay equal.
constexpr int kMorphologyRadio = kUserMorph;     // 1063
constexpr int kKernelList = 127;
constexpr int kEditButton = 1008;
constexpr int kNewButton = 1009;
constexpr int kDeleteButton = 1010;

// The delete failure text serves as a snprintf format with the path as its single argument, so a
// new wording must keep exactly one %s.
const VtStringEntry kPageStrings[] = {
    {kStrDeleteKernel, "選択中のｶｰﾈﾙを削除しますか?"},
    {kStrConfirmDelete, "削除を確認"},
    {kStrDeleteFailed, "ｶｰﾈﾙﾌｧｲﾙ %s を削除できません｡"},
};
const StringTable g_pageStrings(kPageStrings);

// The state of the main window that owns the page (the sheet's owner).
FilterToolState* stateOf(HWND page)
{
    // Climbs from the page itself through at most eight windows and stops at the first one that
    // has a filter state. The limit ends the walk even if the window chain is unexpectedly long.
    HWND w = page;
    for (int depth = 0; w && depth < 8; ++depth) {
        if (FilterToolState* s = FindFilterState(w))
            return s;
        HWND next = GetParent(w);
        // A window without a parent may still have an owner, so the owner is tried before the walk
        // gives up.
        w = next ? next : GetWindow(w, GW_OWNER);
    }
    return nullptr;
}

std::string copyOf(const char* text, size_t size)
{
    // The text arrays are read with a bound, so one filled to its last byte without a terminator
    // is not overrun.
    return std::string(text, strnlen(text, size));
}

template<size_t N> void setText(char (&out)[N], const std::string& text)
{
    // Clearing the whole array first leaves no rest of a longer old text and supplies the
    // terminator. At most N - 1 bytes are copied: with N = 8, a ten-byte name keeps its first 7
    // bytes and a zero.
    std::memset(out, 0, N);
    std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

std::string listText(HWND list, int index)
{
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // LB_ERR is negative, so a bad index gives an empty text, as does an item longer than 4096.
    if (length < 0 || length > 4096)
        return {};
    // LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes. For a length of 5 the
    // buffer has 6 bytes and is then cut back to 5.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

std::string selectedName(HWND page)
{
    HWND list = GetDlgItem(page, kKernelList);
    const LRESULT i = list ? SendMessage(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    // Empty stands for "nothing selected", and the callers return or skip their work on it.
    return i == LB_ERR ? std::string() : listText(list, static_cast<int>(i));
}

bool kindChecked(HWND page)
{
    return IsDlgButtonChecked(page, kConvolutionRadio) == BST_CHECKED
        || IsDlgButtonChecked(page, kMorphologyRadio) == BST_CHECKED;
}

void updateButtons(HWND page)
{
    HWND list = GetDlgItem(page, kKernelList);
    // This tests for items, not for a selection, so Edit and Delete can be enabled with nothing
    // selected. Their handlers therefore check the name themselves.
    const bool usable = list && SendMessage(list, LB_GETCOUNT, 0, 0) > 0 && kindChecked(page);
    EnableWindow(GetDlgItem(page, kEditButton), usable);
    EnableWindow(GetDlgItem(page, kDeleteButton), usable);
}

// The kernel path text set to the kind's folder, without its trailing
// separator; a folder that cannot be named keeps the text as it was.
void setFolder(FilterToolState& s, int filterId)
{
    std::string folder = KernelFolder(s, filterId);
    // The size test keeps a bare "/" whole. The readers of the path text add the separator again.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (!folder.empty())
        setText(s.kernelPath, folder);
}

// The first item that begins with `prefix` selected (LB_FINDSTRING is a
// prefix search); none when there is none.
void selectPrefix(HWND page, const std::string& prefix)
{
    HWND list = GetDlgItem(page, kKernelList);
    // Starting at -1 searches from the top of the list. With "blur.k" listed before "blur3.k", the
    // prefix "blur" selects "blur.k".
    const LRESULT i
        = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix.c_str()));
    SendMessage(list, LB_SETCURSEL, i == LB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(i), 0);
}

void refresh(HWND page, FilterToolState& s)
{
    setFolder(s, s.current.filterId == kMorphologyRadio ? kMorphologyRadio : kConvolutionRadio);
    FillKernelList(page, s);
}

void forceOptions(HWND page, FilterToolState& s)
{
    // The stored template number is set to -1 first, so SelectFilter does not find the one left
    // from an earlier filter.
    s.optionTemplate = -1;
    SelectFilter(page, s.current, s);
}

void activate(HWND page, FilterToolState& s)
{
    if (s.sheet && IsWindow(s.sheet))
        SendMessage(s.sheet, appfw::PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    s.currentPage = page;
    s.pages[kPageKernels] = page;
    s.lastPage = kPageKernels;
    int id = s.selection[kPageKernels];
    // A remembered selection that is neither kind, such as 0, becomes user convolution.
    if (id != kConvolutionRadio && id != kMorphologyRadio)
        id = kConvolutionRadio;
    s.selection[kPageKernels] = id;
    // The radio buttons must be set before the list is filled, because the fill ends in
    // updateButtons, which disables Edit and Delete when neither kind is checked.
    CheckDlgButton(page, kConvolutionRadio, id == kConvolutionRadio ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, kMorphologyRadio, id == kMorphologyRadio ? BST_CHECKED : BST_UNCHECKED);
    s.current.filterId = id;
    setFolder(s, id);
    FillKernelList(page, s);
    forceOptions(page, s);
}

void chooseKind(HWND page, FilterToolState& s, int id)
{
    // A click on the kind already in use ends here, so the list and its selection stay as they
    // are.
    if (IsDlgButtonChecked(page, id) != BST_CHECKED || id == s.current.filterId)
        return;
    s.current.filterId = id;
    s.selection[kPageKernels] = id;
    refresh(page, s);
    forceOptions(page, s);
    // Each kind remembers its own last file, so going from 126 to 1063 and back brings the earlier
    // convolution kernel name back.
    const std::string stored = id == kConvolutionRadio ? copyOf(s.convKernelFile, sizeof s.convKernelFile)
                                                       : copyOf(s.morphKernelFile, sizeof s.morphKernelFile);
    setText(s.kernelName, stored);
    HWND list = GetDlgItem(page, kKernelList);
    LRESULT i
        = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(stored.c_str()));
    // When the remembered file is not listed, the first item is selected, or none (-1) in an empty
    // list.
    if (i == LB_ERR)
        i = SendMessage(list, LB_GETCOUNT, 0, 0) > 0 ? 0 : -1;
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    updateButtons(page);
}

void selectionChanged(HWND page, FilterToolState& s)
{
    const std::string name = selectedName(page);
    if (name.empty())
        return;
    setText(s.kernelName, name);
    if (s.current.filterId == kConvolutionRadio)
        setText(s.convKernelFile, name);
    else
        setText(s.morphKernelFile, name);
    SelectFilter(page, s.current, s);
    updateButtons(page);
}

void edit(HWND page, FilterToolState& s)
{
    // The name is taken before the refill, which empties the list and loses the selection.
    const std::string name = selectedName(page);
    if (name.empty())
        return;
    EditKernelFile(s.instance, s, name.c_str(), IsMorphologyKernelFilter(s.current.filterId));
    FillKernelList(page, s);
    selectPrefix(page, name);
    updateButtons(page);
}

void createKernel(HWND page, FilterToolState& s)
{
    const int r = NewKernel(s.instance, s, IsMorphologyKernelFilter(s.current.filterId));
    // The list is read again whatever the editor returned. Without IDOK no item is selected
    // afterwards.
    FillKernelList(page, s);
    if (r == IDOK) {
        selectPrefix(page, FilePart(copyOf(s.editor.name, sizeof s.editor.name)));
        const std::string chosen = selectedName(page);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so selectionChanged does not run and the name has
        // to be stored here.
        if (!chosen.empty())
            setText(s.kernelName, chosen);
    }
    updateButtons(page);
}

void deleteKernel(HWND page, FilterToolState& s)
{
    const std::string name = selectedName(page);
    if (name.empty())
        return;
    if (Message(s.app, page, Text(kStrDeleteKernel), MB_YESNO | MB_ICONQUESTION, kStrConfirmDelete) != IDYES)
        return;
    // KernelDirectory ends in a separator, so the name can be appended directly. NativePath turns
    // backslashes into the slashes that unlink needs.
    const std::string path = NativePath(KernelDirectory(s, IsMorphologyKernelFilter(s.current.filterId)) + name);
    if (unlink(path.c_str()) != 0) {
        char text[1024];
        std::snprintf(text, sizeof text, Text(kStrDeleteFailed).c_str(), path.c_str());
        Message(s.app, page, std::string(text), MB_OK | MB_ICONSTOP);
    }
    // A deleted kernel is no longer the one to apply.
    if (copyOf(s.kernelName, sizeof s.kernelName) == name)
        setText(s.kernelName, "");
    FillKernelList(page, s);
    HWND list = GetDlgItem(page, kKernelList);
    // If another kernel than the deleted one is set to be applied, it is selected again when still
    // listed. The match is for the whole name, so "blur" does not pick "blur3".
    const LRESULT kept = s.kernelName[0]
        ? SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.kernelName))
        : LB_ERR;
    SendMessage(list, LB_SETCURSEL, kept == LB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(kept), 0);
    updateButtons(page);
}

BOOL command(HWND page, FilterToolState& s, int id, UINT code)
{
    // The page's own ids answer TRUE even for notification codes that do nothing here; unknown ids
    // answer FALSE and are left to the dialog.
    switch (id) {
    case kConvolutionRadio:
    case kMorphologyRadio:
        if (code == BN_CLICKED)
            chooseKind(page, s, id);
        return TRUE;
    case kKernelList:
        if (code == LBN_SELCHANGE)
            selectionChanged(page, s);
        else if (code == LBN_DBLCLK)
            edit(page, s);
        return TRUE;
    case kEditButton:
        if (code == BN_CLICKED)
            edit(page, s);
        return TRUE;
    case kNewButton:
        if (code == BN_CLICKED)
            createKernel(page, s);
        return TRUE;
    case kDeleteButton:
        if (code == BN_CLICKED)
            deleteKernel(page, s);
        return TRUE;
    case kApplyButton:
    case kApplyButtonOld:
        // The Kernels page has no preview: Apply alone.
        ApplyFromPage(page, s);
        return TRUE;
    default:
        return FALSE;
    }
}

// Case-blind name order, as a sorted list box shows names; names that
// differ only in case keep their byte order.
bool nameBefore(const std::string& a, const std::string& b)
{
    const int c = strcasecmp(a.c_str(), b.c_str());
    // The byte comparison settles ties, so the order does not depend on how the folder was read:
    // "Blur" and "blur" compare equal without case, and "Blur" comes first because 'B' is 66 and
    // 'b' is 98.
    return c != 0 ? c < 0 : a < b;
}

} // namespace

std::string KernelDirectory(const FilterToolState& state, bool morph)
{
    std::string folder(state.kernelPath, strnlen(state.kernelPath, sizeof state.kernelPath));
    if (!folder.empty()) {
        struct stat st { };
        if (stat(NativePath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (folder.back() != '/' && folder.back() != '\\')
                folder += '/';
            // The folder is returned with its separators as written, so callers convert it before
            // opening files.
            return folder;
        }
    }
    // Reached when the path text is empty or names no folder. KernelFolder may create the user's
    // folder and copy the shipped kernels into it.
    return KernelFolder(state, morph ? kUserMorph : kUserConvolve);
}

std::string FilePart(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    // A path without a separator is returned whole, and one that ends in a separator gives an
    // empty name.
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void FillKernelList(HWND page, FilterToolState& s)
{
    // Callers set the kernel path text beforehand, since this lists whatever folder it names. The
    // selection is lost, and callers that want one restore it afterwards.
    HWND list = GetDlgItem(page, kKernelList);
    if (!list)
        return;
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::string folder = NativePath(copyOf(s.kernelPath, sizeof s.kernelPath));
    std::vector<std::string> names;
    if (!folder.empty()) {
        if (folder.back() != '/')
            folder += '/';
        // A folder that cannot be opened leaves the list empty, and updateButtons then disables
        // Edit and Delete.
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                struct stat st { };
                // stat follows links, so a link to a regular file is listed, while an entry that
                // cannot be examined is left out.
                if (stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    names.push_back(name);
            }
            closedir(dir);
        }
    }
    std::sort(names.begin(), names.end(), nameBefore);
    for (const std::string& name : names)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    updateButtons(page);
}

} // namespace flt

PFX_DIALOG_PROC(TabKernelsProc)
{
    using namespace flt;
    // The state is looked up for each message rather than stored with the page. Messages that
    // arrive while no window above the page has a state are left unhandled.
    FilterToolState* s = stateOf(dialog);
    if (!s)
        return FALSE;
    switch (message) {
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr)
            return FALSE;
        if (hdr->code == appfw::PSN_SETACTIVE)
            activate(dialog, *s);
        else if (hdr->code != appfw::PSN_KILLACTIVE && hdr->code != appfw::PSN_RESET)
            return FALSE;
        // Activation, leaving the page and a reset are all allowed.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    case WM_COMMAND:
        return command(dialog, *s, LOWORD(wParam), HIWORD(wParam));
    default:
        return FALSE;
    }
}
