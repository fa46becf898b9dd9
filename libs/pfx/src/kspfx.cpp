// The plug-in framework of the tool libraries.
#include "kspfx/kspfx.h"

#include "kspfx/host.h"

#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/settings.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Shared by the free functions below, which take no window of their own. Both CkPluginDll::SetHost
// and each new CkPluginTask set it; the last one wins.
HWND g_mainWindow = nullptr;
ProgressCallback g_progress = nullptr;

void recordLine(WPARAM kind, const char* text)
{
    if (text)
        pfx::Record(g_mainWindow, text, static_cast<int>(kind));
}

constexpr const char* kPlacementKey = "WindowPlacement";

} // namespace

void PfxSetMainWindow(HWND mainWindow)
{
    g_mainWindow = mainWindow;
}

HWND PfxMainWindow()
{
    return g_mainWindow;
}

void PfxSetProgressCallback(ProgressCallback progress)
{
    g_progress = progress;
}

ProgressCallback PfxProgressCallback()
{
    return g_progress;
}

LRESULT PfxSendPluginMessage(WPARAM code, LPARAM argument)
{
    return pfx::Request(g_mainWindow, static_cast<UINT>(code), argument);
}

// Sends a message of the caller's choice, where PfxSendPluginMessage wraps a request code. It
// needs its own window check since it does not go through pfx::Request.
LRESULT PfxSendAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!g_mainWindow || !IsWindow(g_mainWindow))
        return 0;
    return SendMessage(g_mainWindow, message, wParam, lParam);
}

void PfxRecordFunction(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf only measures and uses up `args`, so the second needs a copy of its own.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative length is a format error; nothing is recorded then.
    if (length >= 0) {
        std::vector<char> text(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        recordLine(MACRO_KIND_RESULT, text.data());
    }
    va_end(again);
}

// The text is no format here, so a % in it is recorded unchanged.
void PfxRecordFunctionAsIs(const char* text)
{
    recordLine(MACRO_KIND_RESULT, text);
}

void PfxRecordString(const char* text)
{
    recordLine(MACRO_KIND_PLAIN, text);
}

// Quotes a text for a macro statement, doubling each quote inside: a"b becomes "a""b". Null gives
// a pair of quotes.
std::string PfxMakeQuoteString(const char* text)
{
    std::string literal = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"')
            literal += '"';
        literal += *p;
    }
    return literal + '"';
}

// to_chars writes the shortest text that reads back as the same value, with a point whatever the
// locale: 0.1 gives 0.1. At most 24 characters are needed, so 32 cannot run out.
std::string PfxMakeNumberString(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

int PfxMessageBox(const char* text, const char* caption, UINT flags, DWORD)
{
    HWND owner = GetActiveWindow();
    // With no active window in this thread the main window becomes the owner.
    return pfx::Message(g_mainWindow, owner ? owner : g_mainWindow, caption ? caption : "", text ? text : "", flags);
}

// Converts client points of `window` to image points. Returns `count`, or 0 for bad arguments, a
// window whose image number is negative, or no conversion.
int PfxClientToVirtual(HWND window, const POINT* points, POINT* result, int count)
{
    if (!window || !points || !result || count <= 0
        || static_cast<int32_t>(pfx::Request(g_mainWindow, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window))) < 0)
        return 0;
    // The program answers through the points alone: one it did not convert
    // keeps the mark.
    std::vector<POINT> in(points, points + count);
    constexpr LONG kUnset = LONG(0x80000000);
    for (int i = 0; i < count; ++i)
        result[i] = POINT {kUnset, kUnset};
    PointListRequest request {window, result, in.data(), count};
    pfx::Request(g_mainWindow, REQ_POINTS_TO_IMAGE, &request);
    // Only the first point is looked at; its mark in both coordinates means the request was not
    // carried out.
    return result[0].x == kUnset && result[0].y == kUnset ? 0 : count;
}

BOOL InitKsPfxDLL()
{
    LoadKSEdit();
    return TRUE;
}

// ---- CkPluginDll ----

CkPluginDll::CkPluginDll() = default;
CkPluginDll::~CkPluginDll() = default;

// A successful InitInstance runs once; a failed one is tried again at the next call.
bool CkPluginDll::Start()
{
    if (!m_started)
        m_started = InitInstance() != FALSE;
    return m_started;
}

// Keeps the values in the object and in the globals, so that members and free functions talk to
// the same program.
void CkPluginDll::SetHost(HWND mainWindow, ProgressCallback progress)
{
    m_mainWindow = mainWindow;
    m_progress = progress;
    PfxSetMainWindow(mainWindow);
    PfxSetProgressCallback(progress);
}

// ---- CkSetting ----

CkSetting::CkSetting(HWND mainWindow, const char* section)
    : m_section(section ? section : "")
    , m_handle(OpenSetting(mainWindow, 1, KEY_ALL_ACCESS))
{
}

CkSetting::~CkSetting()
{
    if (m_handle)
        CloseSetting(m_handle);
}

// Without an open setting the reads give the default and the writes FALSE, so callers need no
// check of their own.
int CkSetting::GetInt(const char* key, int defaultValue) const
{
    return m_handle ? static_cast<int>(GetSettingInt(m_section.c_str(), key, defaultValue, m_handle)) : defaultValue;
}

BOOL CkSetting::SetInt(const char* key, int value)
{
    return m_handle && SetSettingInt(m_section.c_str(), key, value, m_handle) ? TRUE : FALSE;
}

double CkSetting::GetDouble(const char* key, double defaultValue) const
{
    return m_handle ? GetSettingDouble(m_section.c_str(), key, defaultValue, m_handle) : defaultValue;
}

BOOL CkSetting::SetDouble(const char* key, double value)
{
    return m_handle && SetSettingDouble(m_section.c_str(), key, value, m_handle) ? TRUE : FALSE;
}

std::string CkSetting::GetString(const char* key, const char* defaultText) const
{
    if (!m_handle)
        return defaultText ? defaultText : "";
    // Limits a text to 1023 characters and the terminator.
    char buffer[1024] = {};
    GetSettingString(m_section.c_str(), key, defaultText ? defaultText : "", buffer, sizeof buffer, m_handle);
    return buffer;
}

BOOL CkSetting::SetString(const char* key, const char* text)
{
    return m_handle && SetSettingString(m_section.c_str(), key, text ? text : "", m_handle) ? TRUE : FALSE;
}

// All or nothing: `buffer` is written only when the stored value has exactly `size` bytes;
// otherwise it keeps its content and the result is 0.
DWORD CkSetting::GetBinary(const char* key, void* buffer, DWORD size) const
{
    if (!m_handle || !buffer)
        return 0;
    // The spare byte gives a longer value room to show by its count that it does not fit.
    std::vector<unsigned char> bytes(size + 1);
    const DWORD got = GetSettingBinary(m_section.c_str(), key, bytes.data(), size + 1, nullptr, 0, m_handle);
    if (got != size)
        return 0;
    std::copy(bytes.begin(), bytes.begin() + size, static_cast<unsigned char*>(buffer));
    return got;
}

BOOL CkSetting::SetBinary(const char* key, const void* data, DWORD size)
{
    return m_handle && SetSettingBinary(m_section.c_str(), key, data, size, m_handle) ? TRUE : FALSE;
}

// ---- CkPluginTask ----

CkPluginTask::CkPluginTask(HWND mainWindow, const char* name)
    : m_mainWindow(mainWindow)
    , m_name(name ? name : "")
{
    PfxSetMainWindow(mainWindow);
}

CkPluginTask::~CkPluginTask()
{
    // The program must not go on calling the client procedure of a task that is gone.
    UnregisterClient();
}

int CkPluginTask::RegisterClient(int type, ToolClientProc procedure)
{
    ClientRegistration registration {type, procedure};
    m_clientId = static_cast<int>(pfx::Request(m_mainWindow, REQ_REGISTER_CLIENT, &registration));
    return m_clientId;
}

void CkPluginTask::UnregisterClient()
{
    if (m_clientId >= 0)
        pfx::Request(m_mainWindow, REQ_UNREGISTER_CLIENT, m_clientId);
    // With -1 a second call sends nothing, so an explicit call followed by the destructor is
    // harmless.
    m_clientId = -1;
}

int CkPluginTask::ClientProc(HWND window, int, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    // Remembered for DefTaskProc, which gets no window argument. It has to be set before the
    // message is passed on.
    m_eventWindow = window;
    return static_cast<int>(OnTaskMessage(event, wParam, lParam));
}

LRESULT CkPluginTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefTaskProc(message, wParam, lParam);
}

LRESULT CkPluginTask::DefTaskProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tool events are no window messages: nothing handles them by default.
    if (message >= TE_CLIENT_REGISTERING || !m_eventWindow || !IsWindow(m_eventWindow))
        return 0;
    return DefWindowProc(m_eventWindow, message, wParam, lParam);
}

// ---- CkTaskDlg ----

CkTaskDlg::CkTaskDlg(const VtDlgTemplate* tmpl, HWND parent, HINSTANCE instance)
    : appfw::Dialog(tmpl, parent, instance)
    , m_parent(parent)
{
}

bool CkTaskDlg::onInitDialog()
{
    // The base class's own initialisation then runs with the dialog already in its place.
    RestoreWindowPlacement();
    return appfw::Dialog::onInitDialog();
}

LRESULT CkTaskDlg::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Done before the base class sees the message, while the window still has a rectangle to save.
    if (msg == WM_DESTROY)
        OnDestroy();
    return appfw::Dialog::windowProc(msg, wParam, lParam);
}

void CkTaskDlg::OnDestroy()
{
    SaveWindowPlacement();
}

// Reports the dialog as front window and its client as active slot, but only on activation, by
// click or otherwise.
bool CkTaskDlg::TakeFrontWhenActivated(WPARAM wParam, int clientId)
{
    if (LOWORD(wParam) != WA_ACTIVE && LOWORD(wParam) != WA_CLICKACTIVE)
        return false;
    PfxSendPluginMessage(REQ_SET_FRONT_WINDOW, reinterpret_cast<LPARAM>(m_hwnd));
    PfxSendPluginMessage(REQ_SET_ACTIVE_SLOT, clientId);
    return true;
}

// Stores only the upper left corner, in a section named after the task. A dialog without a task
// saves and restores nothing.
void CkTaskDlg::SaveWindowPlacement()
{
    RECT place {};
    if (!m_task || !GetWindowRect(m_hwnd, &place))
        return;
    const LONG corner[2] = {place.left, place.top};
    CkSetting(m_task->MainWindow(), m_task->Name().c_str()).SetBinary(kPlacementKey, corner, sizeof corner);
}

void CkTaskDlg::RestoreWindowPlacement()
{
    LONG corner[2] = {};
    if (!m_task
        || CkSetting(m_task->MainWindow(), m_task->Name().c_str()).GetBinary(kPlacementKey, corner, sizeof corner)
            != sizeof corner)
        return;
    // Only a place where some of the window stays on a screen.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // On a screen of 1920 by 1080 the corner may lie from -50 to 1870 across and from 0 to 1030
    // down. Outside that the dialog stays where it was created.
    if (corner[0] < -50 || corner[1] < 0 || corner[0] > screenWidth - 50 || corner[1] > screenHeight - 50)
        return;
    SetWindowPos(m_hwnd, nullptr, corner[0], corner[1], 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- CKsEdit ----

void CKsEdit::SetVal(double value)
{
    // The control gets the address of the double, not its value, as an LPARAM is an integer. The
    // local is enough because SendMessage returns only after handling.
    SendMessage(m_hwnd, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
}

double CKsEdit::GetVal() const
{
    // Stays 0 if the control does not fill it in.
    double value = 0;
    SendMessage(m_hwnd, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

void CKsEdit::SetMin(double value)
{
    SendMessage(m_hwnd, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&value));
}

void CKsEdit::SetMax(double value)
{
    SendMessage(m_hwnd, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&value));
}

void CKsEdit::SetInc(double value)
{
    SendMessage(m_hwnd, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&value));
}

void CKsEdit::SetText(const char* text)
{
    SetWindowText(m_hwnd, text ? text : "");
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

std::string CKsEdit::GetText() const
{
    // A text beyond 255 characters is cut.
    char buffer[256] = {};
    GetWindowText(m_hwnd, buffer, sizeof buffer);
    return buffer;
}
