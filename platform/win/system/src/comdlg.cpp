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
#include "vtsys/harness.h"
#include "vtsys/winctrl.h"
#include "vtsys/wingdi.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vtsys::comdlg {
std::atomic<DWORD> g_commDlgError {0};
}

namespace vtsys::harness {

namespace {

struct FileDialogState {
    std::mutex m;
    FileDialogResponder responder;
    std::vector<ShownFileDialog> shown;
};

FileDialogState& fileDialogState()
{
    static FileDialogState* s = new FileDialogState;
    return *s;
}

struct ColorDialogState {
    std::mutex m;
    ColorDialogResponder responder;
    std::vector<ShownColorDialog> shown;
};

ColorDialogState& colorDialogState()
{
    static ColorDialogState* s = new ColorDialogState;
    return *s;
}

} // namespace

void setColorDialogResponder(ColorDialogResponder responder)
{
    std::lock_guard lock(colorDialogState().m);
    colorDialogState().responder = std::move(responder);
}

const std::vector<ShownColorDialog>& shownColorDialogs()
{
    return colorDialogState().shown;
}

void clearShownColorDialogs()
{
    std::lock_guard lock(colorDialogState().m);
    colorDialogState().shown.clear();
}

void setFileDialogResponder(FileDialogResponder responder)
{
    std::lock_guard lock(fileDialogState().m);
    fileDialogState().responder = std::move(responder);
}

const std::vector<ShownFileDialog>& shownFileDialogs()
{
    return fileDialogState().shown;
}

void clearShownFileDialogs()
{
    std::lock_guard lock(fileDialogState().m);
    fileDialogState().shown.clear();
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
    WORD fileOffset = 0;
    WORD extOffset = 0;
    if (!multi) {
        const std::string& p = paths.front();
        if (p.empty() || lastSeparator(p) >= p.size()) {
            vtsys::comdlg::g_commDlgError = FNERR_INVALIDFILENAME;
            return false;
        }
        block = p;
        block.push_back('\0');
        fileOffset = static_cast<WORD>(lastSeparator(p));
        const size_t dot = p.find_last_of('.');
        extOffset = dot != std::string::npos && dot >= fileOffset ? static_cast<WORD>(dot + 1) : 0;
    } else {
        const std::string folder = paths.front().substr(0, lastSeparator(paths.front()));
        if (folder.empty()) {
            vtsys::comdlg::g_commDlgError = FNERR_INVALIDFILENAME;
            return false;
        }
        // The folder without its final separator, as the explorer form has it.
        block = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
        block.push_back('\0');
        fileOffset = static_cast<WORD>(block.size());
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

    if (block.size() > ofn.nMaxFile || block.size() > 0xFFFF) {
        // The needed size goes into the buffer's first two bytes.
        const WORD need = static_cast<WORD>(block.size() > 0xFFFF ? 0xFFFF : block.size());
        if (ofn.nMaxFile >= 2)
            std::memcpy(ofn.lpstrFile, &need, sizeof need);
        vtsys::comdlg::g_commDlgError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn.lpstrFile, block.data(), block.size());
    ofn.nFileOffset = fileOffset;
    ofn.nFileExtension = extOffset;
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0 && !multi) {
        const std::string title = paths.front().substr(fileOffset);
        const size_t n = std::min<size_t>(title.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, title.data(), n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    return true;
}

// ---- The hook's dialogs ---------------------------------------------------

constexpr int kHeadlessHookWidth = 480;

class HookHost final : public vtsys::backend::FileDialogHook {
public:
    HookHost(OPENFILENAMEA& ofn, bool save)
        : m_ofn(ofn)
        , m_save(save)
    {
    }
    HookHost(const HookHost&) = delete;
    HookHost& operator=(const HookHost&) = delete;
    ~HookHost()
    {
        if (dialog && IsWindow(dialog))
            DestroyWindow(dialog);
    }

    bool start(int width) override
    {
        m_failed = true;
        if (dialog)
            return false;
        // Both made 0 high: a hook places its controls from the bottom of
        // the file dialog it is given and grows it by what it adds.
        static const VtDlgTemplate kFileDialog {
            nullptr, 0, "", WS_POPUP | DS_SETFONT | DS_ABSALIGN, 0, 0, 0, 0, nullptr, 0, nullptr, 0};
        static const VtDlgTemplate kHookDialog {
            nullptr, 0, "", WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT, 0, 0, 0, 0, nullptr, 0, nullptr, 0};
        dialog = CreateDialogIndirectParam(
            m_ofn.hInstance, &kFileDialog, nullptr, &fileDialogProc, reinterpret_cast<LPARAM>(this));
        if (!dialog)
            return false;
        SetWindowPos(dialog, nullptr, 0, 0, std::max(width, 0), 0, SWP_NOZORDER | SWP_NOACTIVATE);
        // The hook dialog's WM_INITDIALOG reaches the hook with the record.
        if (!CreateDialogIndirectParam(
                m_ofn.hInstance, &kHookDialog, dialog, &hookDialogProc, reinterpret_cast<LPARAM>(this))
            || !hookDialog || !IsWindow(dialog)) {
            hookDialog = nullptr;
            return false;
        }
        if (m_ofn.Flags & OFN_EXPLORER)
            notify(CDN_INITDONE);
        if (!IsWindow(dialog) || !IsWindow(hookDialog))
            return false;
        fitToControls();
        m_failed = false;
        return true;
    }
    // The dialogs could not be made.
    bool failed() const { return m_failed; }

    int fileOk(const std::vector<std::string>& paths) override;

    std::vector<vtsys::harness::ShownFileDialog::HookControl> controls() const
    {
        std::vector<vtsys::harness::ShownFileDialog::HookControl> out;
        for (HWND parent : {dialog, hookDialog}) {
            for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (c == hookDialog)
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
    // What the hook answers; an exception of the hook counts as 0.
    UINT_PTR callHook(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (!m_ofn.lpfnHook)
            return 0;
        try {
            return m_ofn.lpfnHook(h, msg, wParam, lParam);
        } catch (...) {
            return 0;
        }
    }

    // The hook's answer to a notification (its DWLP_MSGRESULT when it
    // says it handled it).
    LRESULT notify(UINT code)
    {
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
        auto extent = [](HWND parent, int& right, int& bottom) {
            for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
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

    // The stand-in for the file dialog: commands of the controls the hook
    // put on it go on to the hook.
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
        if (msg == WM_COMMAND && host && host->hookDialog && lParam
            && reinterpret_cast<HWND>(lParam) != host->hookDialog) {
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
        return static_cast<INT_PTR>(host->callHook(h, msg, wParam, lParam));
    }

    OPENFILENAMEA& m_ofn;
    bool m_save;
    bool m_failed = false;
};

int HookHost::fileOk(const std::vector<std::string>& paths)
{
    if (!storeAnswer(m_ofn, paths, m_save))
        return -1;
    if (!(m_ofn.Flags & OFN_EXPLORER) || !hookDialog || !IsWindow(hookDialog))
        return 1;
    return notify(CDN_FILEOK) == 0 ? 1 : 0;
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
    auto& backend = vtsys::backend::current();
    if (!backend.isHeadless()) {
        int shown = -1;
        try {
            HookHost host(*ofn, save);
            shown = backend.runFileDialog(*ofn, save, hooked ? &host : nullptr);
            if (host.failed()) {
                vtsys::comdlg::g_commDlgError = CDERR_DIALOGFAILURE;
                return FALSE;
            }
        } catch (...) {
            vtsys::comdlg::g_commDlgError = CDERR_DIALOGFAILURE;
            return FALSE;
        }
        if (shown >= 0)
            return shown > 0 ? TRUE : FALSE;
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

    std::unique_ptr<HookHost> host;
    if (hooked) {
        host = std::make_unique<HookHost>(*ofn, save);
        if (!host->start(kHeadlessHookWidth)) {
            vtsys::comdlg::g_commDlgError = CDERR_DIALOGFAILURE;
            return FALSE;
        }
        shown.dialog = host->dialog;
        shown.hookDialog = host->hookDialog;
        shown.hookControls = host->controls();
    }

    FileDialogResponder responder;
    {
        auto& st = vtsys::harness::fileDialogState();
        std::lock_guard lock(st.m);
        responder = st.responder;
        st.shown.push_back(shown);
    }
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
    if (host)
        return host->fileOk(answer) > 0 ? TRUE : FALSE;
    return storeAnswer(*ofn, std::move(answer), save) ? TRUE : FALSE;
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
    ColorDialogResponder responder;
    {
        auto& st = vtsys::harness::colorDialogState();
        std::lock_guard lock(st.m);
        responder = st.responder;
        st.shown.push_back(shown);
    }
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
