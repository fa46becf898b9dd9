// Common Open, Save As and colour dialogs.  A display backend shows them;
// without one the harness's responders answer, and with no responder the
// dialog is cancelled.  Either way a file answer is laid into the caller's
// OPENFILENAMEA in the documented single or multiple-selection form, a
// colour answer into the CHOOSECOLORA.
//
// A hook procedure gets a window-layer dialog of its own, a child of a
// captionless stand-in for the file dialog: the screen shows the stand-in
// in a panel of its file dialog, the harness keeps it hidden.  Either way
// the hook hears the same messages in the same order.
#include "vtsys/commdlg.h"

#include "backend.h"
#include "harness_internal.h"
#include "vtsys/harness.h"
#include "vtsys/winctrl.h"
#include "vtsys/wingdi.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace vtsys::comdlg {
std::atomic<DWORD> g_commDlgError {0};
}

namespace vtsys::harness {

namespace {

using FileDialogRecord = detail::ShownRecord<ShownFileDialog, FileDialogResponder>;
using ColorDialogRecord = detail::ShownRecord<ShownColorDialog, ColorDialogResponder>;

FileDialogRecord& fileDialogState()
{
    static auto* s = new FileDialogRecord;
    return *s;
}

ColorDialogRecord& colorDialogState()
{
    static auto* s = new ColorDialogRecord;
    return *s;
}

} // namespace

void setColorDialogResponder(ColorDialogResponder responder)
{
    colorDialogState().setResponder(std::move(responder));
}

const std::vector<ShownColorDialog>& shownColorDialogs()
{
    return colorDialogState().shown();
}

void clearShownColorDialogs()
{
    colorDialogState().clearShown();
}

void setFileDialogResponder(FileDialogResponder responder)
{
    fileDialogState().setResponder(std::move(responder));
}

const std::vector<ShownFileDialog>& shownFileDialogs()
{
    return fileDialogState().shown();
}

void clearShownFileDialogs()
{
    fileDialogState().clearShown();
}

} // namespace vtsys::harness

namespace {

// The filter's texts in order; it ends at the first empty text.
std::vector<std::string> filterTexts(LPCSTR filter)
{
    std::vector<std::string> out;
    if (!filter)
        return out;
    for (const char* p = filter; *p; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

size_t lastSeparator(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Lays the chosen paths into the record; false (with the error set) when
// they do not fit or cannot be combined.
bool storeAnswer(OPENFILENAMEA& ofn, std::vector<std::string> paths, bool save)
{
    if (!ofn.lpstrFile || ofn.nMaxFile == 0) {
        vtsys::comdlg::g_commDlgError = CDERR_INITIALIZATION;
        return false;
    }
    const bool multi = (ofn.Flags & OFN_ALLOWMULTISELECT) != 0 && paths.size() > 1;
    if (!multi)
        paths.resize(1);
    if (save && ofn.lpstrDefExt && *ofn.lpstrDefExt) {
        std::string& p = paths.front();
        if (p.find('.', lastSeparator(p)) == std::string::npos)
            p += std::string(".") + ofn.lpstrDefExt;
    }

    std::string block;
    size_t fileOffset = 0;
    size_t extOffset = 0;
    if (!multi) {
        const std::string& p = paths.front();
        if (p.empty() || lastSeparator(p) >= p.size()) {
            vtsys::comdlg::g_commDlgError = FNERR_INVALIDFILENAME;
            return false;
        }
        block = p;
        block.push_back('\0');
        fileOffset = lastSeparator(p);
        const size_t dot = p.find_last_of('.');
        extOffset = dot != std::string::npos && dot >= fileOffset ? dot + 1 : 0;
    } else {
        const std::string folder = paths.front().substr(0, lastSeparator(paths.front()));
        if (folder.empty()) {
            vtsys::comdlg::g_commDlgError = FNERR_INVALIDFILENAME;
            return false;
        }
        // The folder without its final separator, as the explorer form has it.
        block = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
        block.push_back('\0');
        fileOffset = block.size();
        for (const std::string& p : paths) {
            if (p.compare(0, folder.size(), folder) != 0 || p.size() <= folder.size()
                || p.find_first_of("/\\", folder.size()) != std::string::npos) {
                vtsys::comdlg::g_commDlgError = FNERR_INVALIDFILENAME;
                return false;
            }
            block += p.substr(folder.size());
            block.push_back('\0');
        }
    }
    block.push_back('\0'); // the list ends with an empty text

    // The block has no limit but the buffer; the offsets are 16-bit.
    if (extOffset > 0xFFFF || fileOffset > 0xFFFF) {
        vtsys::comdlg::g_commDlgError = FNERR_INVALIDFILENAME;
        return false;
    }
    if (block.size() > ofn.nMaxFile) {
        // The needed size goes into the buffer's first two bytes.
        const WORD need = static_cast<WORD>(block.size() > 0xFFFF ? 0xFFFF : block.size());
        if (ofn.nMaxFile >= 2)
            std::memcpy(ofn.lpstrFile, &need, sizeof need);
        vtsys::comdlg::g_commDlgError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn.lpstrFile, block.data(), block.size());
    ofn.nFileOffset = static_cast<WORD>(fileOffset);
    ofn.nFileExtension = static_cast<WORD>(extOffset);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0 && !multi) {
        const std::string title = paths.front().substr(fileOffset);
        const size_t n = std::min<size_t>(title.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, title.data(), n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    return true;
}

// ---- The dialog's state and the hook's dialogs ----------------------------

constexpr int kHeadlessHookWidth = 480;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A folder without its final separator, except a root ("/", "C:\").
std::string trimFolder(std::string folder)
{
    while (folder.size() > 1 && isSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == ':'))
        folder.pop_back();
    return folder;
}

bool sameFolder(const std::string& a, const std::string& b)
{
    const std::string x = trimFolder(a), y = trimFolder(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i] && !(isSeparator(x[i]) && isSeparator(y[i])))
            return false;
    return true;
}

std::string joinFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return isSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

std::string currentDirectory()
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

// Answers a CDM_ text query: the size the text needs with its NUL; what
// fits goes into the buffer, NUL-terminated.
LRESULT answerText(const std::string& text, WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<char*>(buffer);
    if (out && size > 0) {
        const size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<LRESULT>(text.size() + 1);
}

// The dialog as the harness drives it: the folder and the names select()
// and the answer left.  Its own controls show nowhere, so hiding or
// renaming one only says that the id is one of them.
class HeadlessView final : public vtsys::backend::FileDialogView {
public:
    std::string folder;
    std::vector<std::string> names;

    std::string currentFolder() const override { return folder; }
    std::vector<std::string> selectedNames() const override { return names; }
    bool setControlText(int id, const std::string&) override { return mapped(id); }
    bool hideControl(int id) override { return mapped(id); }

private:
    static bool mapped(int id)
    {
        return id == IDOK || id == IDCANCEL || id == FILEDLG_TYPE_LIST || id == vtsys::backend::kFileDlgTypeLabel
            || id == vtsys::backend::kFileDlgNameLabel || id == vtsys::backend::kFileDlgNameField;
    }
};

class HookHost final : public vtsys::backend::FileDialogHook {
public:
    // `childTemplate`: the caller's template for the hook's dialog (else
    // null); `hookEnabled`: whether the hook procedure is called.
    HookHost(OPENFILENAMEA& ofn, bool save, const VtDlgTemplate* childTemplate, bool hookEnabled)
        : m_ofn(ofn)
        , m_save(save)
        , m_hookEnabled(hookEnabled && ofn.lpfnHook)
        , m_templated(childTemplate != nullptr)
    {
        if (childTemplate) {
            // Always a borderless child at the panel's corner, whatever
            // style the template was written with.
            m_childTemplate = *childTemplate;
            m_childTemplate.style = (childTemplate->style
                                        & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
                                            | DS_MODALFRAME | DS_CENTER | DS_CENTERMOUSE))
                | WS_CHILD | WS_VISIBLE | DS_CONTROL;
            m_childTemplate.x = m_childTemplate.y = 0;
        } else {
            m_childTemplate = VtDlgTemplate {
                nullptr, 0, "", WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT, 0, 0, 0, 0, nullptr, 0, nullptr, 0};
        }
        view = &m_headless;
        initialState();
    }
    HookHost(const HookHost&) = delete;
    HookHost& operator=(const HookHost&) = delete;
    ~HookHost()
    {
        if (dialog && IsWindow(dialog))
            DestroyWindow(dialog);
    }

    bool hasPanel() const override { return m_hookEnabled || m_templated; }

    bool start(int width) override
    {
        m_failed = true;
        if (dialog || !hasPanel())
            return false;
        // Made 0 high: a hook places its controls from the bottom of the
        // file dialog it is given and grows it by what it adds.
        static const VtDlgTemplate kFileDialog {
            nullptr, 0, "", WS_POPUP | DS_SETFONT | DS_ABSALIGN, 0, 0, 0, 0, nullptr, 0, nullptr, 0};
        dialog = CreateDialogIndirectParam(
            m_ofn.hInstance, &kFileDialog, nullptr, &fileDialogProc, reinterpret_cast<LPARAM>(this));
        if (!dialog)
            return false;
        SetWindowPos(dialog, nullptr, 0, 0, std::max(width, 0), 0, SWP_NOZORDER | SWP_NOACTIVATE);
        makeTypeList();
        // The hook dialog's WM_INITDIALOG reaches the hook with the record.
        if (!CreateDialogIndirectParam(
                m_ofn.hInstance, &m_childTemplate, dialog, &hookDialogProc, reinterpret_cast<LPARAM>(this))
            || !hookDialog || !IsWindow(dialog)) {
            hookDialog = nullptr;
            return false;
        }
        notify(CDN_INITDONE);
        if (!IsWindow(dialog) || !IsWindow(hookDialog))
            return false;
        fitToControls();
        m_failed = false;
        return true;
    }
    // The dialogs could not be made.
    bool failed() const { return m_failed; }

    void folderChanged() override { notify(CDN_FOLDERCHANGE); }
    void selectionChanged() override { notify(CDN_SELCHANGE); }
    void typeChosen(DWORD filterIndex) override
    {
        const size_t types = filterTexts(m_ofn.lpstrFilter).size() / 2;
        if (filterIndex < 1 || filterIndex > types || filterIndex == m_ofn.nFilterIndex)
            return;
        m_ofn.nFilterIndex = filterIndex;
        if (m_typeList && IsWindow(m_typeList))
            SendMessage(m_typeList, CB_SETCURSEL, filterIndex - 1, 0);
        notify(CDN_TYPECHANGE);
    }

    int fileOk(const std::vector<std::string>& paths) override;

    // What the harness's `select` does: enters the paths' folder when it is
    // another one, then chooses the names (a path ending in a separator
    // only enters its folder).
    void select(const std::vector<std::string>& paths)
    {
        std::vector<std::string> names;
        std::string folder = m_headless.folder;
        for (const std::string& p : paths) {
            const size_t cut = lastSeparator(p);
            if (&p == &paths.front() && cut > 0)
                folder = trimFolder(p.substr(0, cut));
            if (cut < p.size())
                names.push_back(p.substr(cut));
        }
        if (!multiSelect() && names.size() > 1)
            names.resize(1);
        if (!sameFolder(folder, m_headless.folder)) {
            m_headless.folder = folder;
            m_headless.names.clear();
            folderChanged();
            if (names.empty())
                return;
        }
        m_headless.names = std::move(names);
        selectionChanged();
    }

    std::vector<vtsys::harness::ShownFileDialog::HookControl> controls() const
    {
        std::vector<vtsys::harness::ShownFileDialog::HookControl> out;
        for (HWND parent : {dialog, hookDialog}) {
            for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (c == hookDialog || c == m_typeList)
                    continue;
                vtsys::harness::ShownFileDialog::HookControl k;
                k.id = GetDlgCtrlID(c);
                char text[256] = "";
                GetClassName(c, text, sizeof text);
                k.className = text;
                text[0] = '\0';
                GetWindowText(c, text, sizeof text);
                k.text = text;
                k.checked = SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
                k.onHookDialog = parent == hookDialog;
                out.push_back(std::move(k));
            }
        }
        return out;
    }

private:
    bool multiSelect() const { return (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0; }

    // Where the dialog opens: the folder of a full initial name, else
    // lpstrInitialDir, else the current folder; the initial name is what
    // the name field shows.
    void initialState()
    {
        std::string name;
        if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0)
            name.assign(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
        const size_t cut = lastSeparator(name);
        if (cut > 0) {
            m_headless.folder = trimFolder(name.substr(0, cut));
            name.erase(0, cut);
        } else if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir) {
            m_headless.folder = trimFolder(m_ofn.lpstrInitialDir);
        } else {
            m_headless.folder = currentDirectory();
        }
        if (!name.empty())
            m_headless.names.push_back(name);
    }

    // The answer of a CDM_ message to the file dialog.
    LRESULT answer(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // Without the screen's dialog (gone already) the state kept here answers.
        vtsys::backend::FileDialogView& shown = view ? *view : m_headless;
        const std::string folder = shown.currentFolder();
        const std::vector<std::string> names = shown.selectedNames();
        auto quoted = [&names] {
            std::string out;
            for (const std::string& n : names) {
                if (!out.empty())
                    out.push_back(' ');
                out += '"' + n + '"';
            }
            return out;
        };
        switch (msg) {
        case CDM_GETSPEC:
            if (names.empty())
                return -1;
            return answerText(names.size() == 1 ? names.front() : quoted(), wParam, lParam);
        case CDM_GETFILEPATH:
            if (names.empty())
                return -1;
            if (names.size() == 1)
                return answerText(joinFolder(folder, names.front()), wParam, lParam);
            return answerText(joinFolder(folder, quoted()), wParam, lParam);
        case CDM_GETFOLDERPATH:
            return folder.empty() ? -1 : answerText(folder, wParam, lParam);
        case CDM_SETCONTROLTEXT: {
            const int id = static_cast<int>(wParam);
            const std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            bool done = shown.setControlText(id, text);
            if (HWND c = ownControl(id); c && c != m_typeList)
                done = SetWindowText(c, text.c_str()) || done;
            return done ? TRUE : FALSE;
        }
        case CDM_HIDECONTROL: {
            const int id = static_cast<int>(wParam);
            bool done = shown.hideControl(id);
            if (HWND c = ownControl(id)) {
                ShowWindow(c, SW_HIDE);
                done = true;
            }
            return done ? TRUE : FALSE;
        }
        default:
            return 0;
        }
    }

    // A control on the file dialog itself (not inside the hook's dialog).
    HWND ownControl(int id) const
    {
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (c != hookDialog && GetDlgCtrlID(c) == id)
                return c;
        return nullptr;
    }

    // The file dialog's type list: the filter's display texts with the
    // current type selected.  Never shown (the screen's dialog has its
    // own); a hook reads and fits it.
    void makeTypeList()
    {
        m_typeList = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0, 0,
            0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(FILEDLG_TYPE_LIST)), m_ofn.hInstance, nullptr);
        if (!m_typeList)
            return;
        const std::vector<std::string> texts = filterTexts(m_ofn.lpstrFilter);
        for (size_t i = 0; i + 1 < texts.size(); i += 2)
            SendMessage(m_typeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
        const size_t types = texts.size() / 2;
        const DWORD current = m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= types ? m_ofn.nFilterIndex : 1;
        if (types > 0)
            SendMessage(m_typeList, CB_SETCURSEL, current - 1, 0);
    }

    // What the hook answers; an exception of the hook counts as 0.
    UINT_PTR callHook(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (!m_hookEnabled)
            return 0;
        try {
            return m_ofn.lpfnHook(h, msg, wParam, lParam);
        } catch (...) {
            return 0;
        }
    }

    // The hook's answer to a notification (its DWLP_MSGRESULT when it
    // says it handled it); only an Explorer-style hook hears them.
    LRESULT notify(UINT code)
    {
        if (!(m_ofn.Flags & OFN_EXPLORER) || !hookDialog || !IsWindow(hookDialog))
            return 0;
        OFNOTIFYA n {};
        n.hdr.hwndFrom = dialog;
        n.hdr.idFrom = 0;
        n.hdr.code = code;
        n.lpOFN = &m_ofn;
        SetWindowLongPtr(hookDialog, DWLP_MSGRESULT, 0);
        return SendMessage(hookDialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    }

    // The hook dialog takes the room of its controls, the file dialog's
    // panel that of everything the hook put on either.
    void fitToControls()
    {
        auto extent = [this](HWND parent, int& right, int& bottom) {
            for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (c == m_typeList)
                    continue;
                RECT r {};
                GetWindowRect(c, &r);
                POINT corner {r.right, r.bottom};
                ScreenToClient(parent, &corner);
                right = std::max<int>(right, corner.x);
                bottom = std::max<int>(bottom, corner.y);
            }
        };
        int hookRight = 0, hookBottom = 0;
        extent(hookDialog, hookRight, hookBottom);
        RECT hr {};
        GetClientRect(hookDialog, &hr);
        SetWindowPos(hookDialog, nullptr, 0, 0, std::max<int>(hookRight, hr.right),
            std::max<int>(hookBottom, hr.bottom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT dr {};
        GetClientRect(dialog, &dr);
        int right = static_cast<int>(dr.right), bottom = static_cast<int>(dr.bottom);
        extent(dialog, right, bottom);
        SetWindowPos(dialog, nullptr, 0, 0, right, bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    static HookHost* hostOf(HWND h) { return reinterpret_cast<HookHost*>(GetWindowLongPtr(h, DWLP_USER)); }

    // The stand-in for the file dialog: it answers the CDM_ messages, and
    // commands of the controls the hook put on it go on to the hook.
    static INT_PTR CALLBACK fileDialogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtr(h, DWLP_USER, lParam);
            return FALSE;
        }
        if (msg == WM_ERASEBKGND) {
            // The face the file dialog around it has, not a bare surface.
            RECT r {};
            GetClientRect(h, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
            SetWindowLongPtr(h, DWLP_MSGRESULT, 1);
            return TRUE;
        }
        HookHost* host = hostOf(h);
        if (!host)
            return FALSE;
        if (msg >= CDM_GETSPEC && msg <= CDM_HIDECONTROL) {
            SetWindowLongPtr(h, DWLP_MSGRESULT, host->answer(msg, wParam, lParam));
            return TRUE;
        }
        if (msg == WM_COMMAND && host->hookDialog && lParam && reinterpret_cast<HWND>(lParam) != host->hookDialog) {
            SendMessage(host->hookDialog, WM_COMMAND, wParam, lParam);
            return TRUE;
        }
        return FALSE;
    }

    static INT_PTR CALLBACK hookDialogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_INITDIALOG) {
            auto* host = reinterpret_cast<HookHost*>(lParam);
            SetWindowLongPtr(h, DWLP_USER, lParam);
            host->hookDialog = h;
            return static_cast<INT_PTR>(host->callHook(h, msg, wParam, reinterpret_cast<LPARAM>(&host->m_ofn)));
        }
        HookHost* host = hostOf(h);
        if (!host)
            return FALSE;
        if (msg == WM_NCDESTROY) {
            host->callHook(h, msg, wParam, lParam);
            host->hookDialog = nullptr;
            return FALSE;
        }
        const auto answer = static_cast<INT_PTR>(host->callHook(h, msg, wParam, lParam));
        if (msg == WM_ERASEBKGND && !answer) {
            // A template's dialog has the file dialog's face around it too.
            RECT r {};
            GetClientRect(h, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
            SetWindowLongPtr(h, DWLP_MSGRESULT, 1);
            return TRUE;
        }
        return answer;
    }

    OPENFILENAMEA& m_ofn;
    bool m_save;
    bool m_hookEnabled;
    bool m_templated;
    bool m_failed = false;
    VtDlgTemplate m_childTemplate {};
    HWND m_typeList = nullptr;
    HeadlessView m_headless;
};

int HookHost::fileOk(const std::vector<std::string>& paths)
{
    if (view == &m_headless && !paths.empty()) {
        // The answer is what the name field holds at OK.
        const size_t cut = lastSeparator(paths.front());
        if (cut > 0)
            m_headless.folder = trimFolder(paths.front().substr(0, cut));
        m_headless.names.clear();
        for (const std::string& p : paths) {
            m_headless.names.push_back(p.substr(lastSeparator(p)));
            if (!multiSelect())
                break;
        }
    }
    const bool stored = storeAnswer(m_ofn, paths, m_save);
    // A choice too long for the record still reaches the hook, which can
    // read it whole through CDM_GETSPEC / CDM_GETFILEPATH.
    if (!stored && vtsys::comdlg::g_commDlgError != FNERR_BUFFERTOOSMALL)
        return -1;
    if (notify(CDN_FILEOK) != 0) {
        vtsys::comdlg::g_commDlgError = 0; // the dialog stays: nothing failed yet
        return 0;
    }
    return stored ? 1 : -1;
}

BOOL runDialog(LPOPENFILENAMEA ofn, bool save)
{
    vtsys::comdlg::g_commDlgError = 0;
    if (!ofn) {
        vtsys::comdlg::g_commDlgError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize != 0 && ofn->lStructSize < offsetof(OPENFILENAMEA, pvReserved)) {
        vtsys::comdlg::g_commDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }

    const bool hooked = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook;
    const VtDlgTemplate* childTemplate = nullptr;
    if ((ofn->Flags & OFN_ENABLETEMPLATE) && !(ofn->Flags & OFN_ENABLETEMPLATEHANDLE)) {
        childTemplate = ofn->lpTemplateName ? vtsysFindDialogTemplate(ofn->hInstance, ofn->lpTemplateName) : nullptr;
        if (!childTemplate) {
            vtsys::comdlg::g_commDlgError = CDERR_FINDRESFAILURE;
            return FALSE;
        }
    }

    auto& backend = vtsys::backend::current();
    if (!backend.isHeadless()) {
        int shown = -1;
        try {
            HookHost host(*ofn, save, childTemplate, hooked);
            shown = backend.runFileDialog(*ofn, save, host);
            if (host.hasPanel() && shown >= 0 && host.failed()) {
                vtsys::comdlg::g_commDlgError = CDERR_DIALOGFAILURE;
                return FALSE;
            }
        } catch (...) {
            vtsys::comdlg::g_commDlgError = CDERR_DIALOGFAILURE;
            return FALSE;
        }
        if (shown >= 0)
            return shown > 0 ? TRUE : FALSE;
        vtsys::comdlg::g_commDlgError = 0;
    }

    using namespace vtsys::harness;
    ShownFileDialog shown;
    shown.owner = ofn->hwndOwner;
    shown.save = save;
    shown.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    shown.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    if (ofn->lpstrFile && ofn->nMaxFile > 0)
        shown.fileName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    shown.filter = filterTexts(ofn->lpstrFilter);
    shown.filterIndex = ofn->nFilterIndex;
    shown.flags = ofn->Flags;
    shown.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";

    // The responder's copies of `select` and `chooseType` outlive the call:
    // they do nothing once the dialog is gone.
    auto host = std::make_shared<HookHost>(*ofn, save, childTemplate, hooked);
    if (host->hasPanel()) {
        if (!host->start(kHeadlessHookWidth)) {
            vtsys::comdlg::g_commDlgError = CDERR_DIALOGFAILURE;
            return FALSE;
        }
        shown.dialog = host->dialog;
        shown.hookDialog = host->hookDialog;
        shown.hookControls = host->controls();
    }
    std::weak_ptr<HookHost> live = host;
    shown.select = [live](const std::vector<std::string>& paths) {
        if (auto h = live.lock())
            h->select(paths);
    };
    shown.chooseType = [live](DWORD filterIndex) {
        if (auto h = live.lock())
            h->typeChosen(filterIndex);
    };

    const FileDialogResponder responder = vtsys::harness::fileDialogState().keepAndAsk(shown);
    std::vector<std::string> answer;
    if (responder) {
        try {
            answer = responder(shown);
        } catch (...) {
            answer.clear();
        }
    }
    if (answer.empty() || answer.front().empty())
        return FALSE;
    return host->fileOk(answer) > 0 ? TRUE : FALSE;
}

} // namespace

VT_EXPORT BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    return runDialog(ofn, false);
}

VT_EXPORT BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn)
{
    return runDialog(ofn, true);
}

VT_EXPORT BOOL ChooseColorA(LPCHOOSECOLORA cc)
{
    vtsys::comdlg::g_commDlgError = 0;
    if (!cc || !cc->lpCustColors) {
        vtsys::comdlg::g_commDlgError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (cc->lStructSize != 0 && cc->lStructSize < sizeof(CHOOSECOLORA)) {
        vtsys::comdlg::g_commDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // A colour reference's high byte is no part of the colour.
    const COLORREF initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0x00FFFFFF : 0;
    COLORREF custom[16];
    std::memcpy(custom, cc->lpCustColors, sizeof custom);
    COLORREF colour = initial;

    auto& backend = vtsys::backend::current();
    if (!backend.isHeadless()) {
        int shown = -1;
        try {
            shown = backend.runColorDialog(cc->hwndOwner, initial, cc->Flags, colour, custom);
        } catch (...) {
            vtsys::comdlg::g_commDlgError = CDERR_DIALOGFAILURE;
            return FALSE;
        }
        if (shown == 0)
            return FALSE;
        if (shown > 0) {
            cc->rgbResult = colour & 0x00FFFFFF;
            std::memcpy(cc->lpCustColors, custom, sizeof custom);
            return TRUE;
        }
    }

    using namespace vtsys::harness;
    ShownColorDialog shown;
    shown.owner = cc->hwndOwner;
    shown.initial = initial;
    shown.flags = cc->Flags;
    std::copy(std::begin(custom), std::end(custom), shown.custom.begin());
    const ColorDialogResponder responder = vtsys::harness::colorDialogState().keepAndAsk(shown);
    std::array<COLORREF, 16> answerCustom = shown.custom;
    bool ok = false;
    if (responder) {
        try {
            ok = responder(shown, colour, answerCustom);
        } catch (...) {
            ok = false;
        }
    }
    if (!ok)
        return FALSE;
    cc->rgbResult = colour & 0x00FFFFFF;
    for (size_t i = 0; i < answerCustom.size(); ++i)
        cc->lpCustColors[i] = answerCustom[i] & 0x00FFFFFF;
    return TRUE;
}

VT_EXPORT DWORD CommDlgExtendedError(void)
{
    return vtsys::comdlg::g_commDlgError;
}
