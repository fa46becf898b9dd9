// The application object: start, message loop, idle, exit, profile.
#include "appfw/app.h"
#include "appfw/doc.h"
#include "appfw/frame.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace appfw {

namespace {

Application* g_app = nullptr;

BOOL idleThunk(LONG count)
{
    Application* a = Application::instance();
    if (!a)
        return FALSE;
    try {
        return a->onIdle(count) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

// An open key below HKCU, closed with the object.
class RegKey {
public:
    RegKey(const std::string& path, bool write)
    {
        if (path.empty())
            return;
        if (write)
            m_ok = RegCreateKeyEx(
                       HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr)
                == ERROR_SUCCESS;
        else
            m_ok = RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &m_key) == ERROR_SUCCESS;
    }
    ~RegKey()
    {
        if (m_ok)
            RegCloseKey(m_key);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    bool ok() const { return m_ok; }
    HKEY key() const { return m_key; }

private:
    HKEY m_key = nullptr;
    bool m_ok = false;
};

std::string quoteIfNeeded(const std::string& arg)
{
    if (arg.find_first_of(" \t") == std::string::npos && !arg.empty())
        return arg;
    return "\"" + arg + "\"";
}

// Loops of their own (a modal loop, a wait of the macro debugger) offer
// each message here through CallMsgFilter: the same pre-translation as the
// application's loop, so its keys and its dialogs' keyboard work there too.
LRESULT CALLBACK messageFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    Application* a = Application::instance();
    if (code >= 0 && a && lParam) {
        try {
            if (a->preTranslateMessage(reinterpret_cast<MSG*>(lParam)))
                return 1;
        } catch (...) {
            return 0;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// ---- CommandLineInfo ---------------------------------------------------------

std::vector<std::string> CommandLineInfo::split(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    bool inQuotes = false, have = false;
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (have)
                out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have)
        out.push_back(cur);
    return out;
}

void CommandLineInfo::parse(const std::vector<std::string>& args)
{
    shellCommand = Shell::FileNew;
    fileName.clear();
    fileNames.clear();
    flags.clear();
    embedding = automation = false;
    for (const std::string& a : args) {
        if (!a.empty() && (a[0] == '-' || a[0] == '/')) {
            const std::string flag = a.substr(1);
            flags.push_back(flag);
            if (strcasecmp(flag.c_str(), "Embedding") == 0)
                embedding = true;
            else if (strcasecmp(flag.c_str(), "Automation") == 0)
                automation = true;
        } else if (!a.empty()) {
            fileNames.push_back(a);
        }
    }
    if (!fileNames.empty()) {
        fileName = fileNames.front();
        shellCommand = Shell::FileOpen;
    }
    if (embedding || automation)
        shellCommand = Shell::Nothing;
}

bool CommandLineInfo::hasFlag(const std::string& flag) const
{
    return std::any_of(
        flags.begin(), flags.end(), [&](const std::string& f) { return strcasecmp(f.c_str(), flag.c_str()) == 0; });
}

// ---- Application -------------------------------------------------------------

Application::Application()
{
    if (!g_app)
        g_app = this;
}

Application::~Application()
{
    if (g_app == this) {
        vtsysSetIdleHandler(nullptr);
        g_app = nullptr;
    }
    // Documents of the templates that are still open are closed with them.
    for (auto& t : m_templates)
        t->closeAllDocuments(true);
}

Application* Application::instance()
{
    return g_app;
}

int Application::start(HINSTANCE instance, const std::vector<std::string>& args)
{
    m_instance = instance;
    m_args = args;
    struct FilterScope {
        HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &messageFilterHook, nullptr, GetCurrentThreadId());
        ~FilterScope()
        {
            if (hook)
                UnhookWindowsHookEx(hook);
        }
    } filter;
    if (!initApplication() || !initInstance()) {
        if (m_mainWindow && m_mainWindow->hwnd()) {
            HWND main = m_mainWindow->hwnd();
            m_mainWindow = nullptr;
            DestroyWindow(main);
            // The quit request the main window leaves behind is not ours
            // to keep.
            MSG msg;
            while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) { }
        }
        return exitInstance();
    }
    return run();
}

bool Application::initApplication()
{
    if (m_appName.empty()) {
        // The program's file name without folder and extension.
        char path[MAX_PATH] = {};
        if (GetModuleFileName(nullptr, path, MAX_PATH) > 0) {
            std::string p(path);
            const auto cut = p.find_last_of("/\\");
            if (cut != std::string::npos)
                p = p.substr(cut + 1);
            const auto dot = p.rfind('.');
            if (dot != std::string::npos && dot > 0)
                p = p.substr(0, dot);
            m_appName = p;
        }
    }
    return registerFrameworkClasses(m_instance);
}

bool Application::initInstance()
{
    return true;
}

int Application::exitInstance()
{
    return m_quitCode;
}

bool Application::onIdle(LONG count)
{
    if (count == 0) {
        if (FrameWnd* f = mainFrame(); f && f->hwnd())
            f->onIdleUpdate();
        return true;
    }
    return false;
}

bool Application::preTranslateMessage(MSG* msg)
{
    if (!msg)
        return false;
    // From the target window up to the main window (or the top).
    HWND main = m_mainWindow ? m_mainWindow->hwnd() : nullptr;
    for (HWND w = msg->hwnd; w; w = GetParent(w)) {
        if (Window* obj = Window::fromHandle(w); obj && obj->preTranslateMessage(msg))
            return true;
        if (w == main)
            return false;
    }
    // Messages of other top-level windows are still offered to the main
    // window (its accelerators work everywhere), except in a window with a
    // menu bar of its own (an editor's Ctrl+C, Ctrl+S are its own).
    if (main && msg->hwnd) {
        HWND root = GetAncestor(msg->hwnd, GA_ROOT);
        if (root != main && !GetMenu(root) && m_mainWindow->preTranslateMessage(msg))
            return true;
    }
    return false;
}

bool Application::pumpMessage()
{
    MSG msg {};
    const BOOL r = GetMessage(&msg, nullptr, 0, 0);
    if (r == 0) {
        m_quitCode = static_cast<int>(msg.wParam);
        return false;
    }
    if (r == -1)
        return true;
    if (!preTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

int Application::run()
{
    vtsysSetIdleHandler(idleThunk);
    while (pumpMessage()) { }
    vtsysSetIdleHandler(nullptr);
    return exitInstance();
}

std::string Application::commandLine() const
{
    std::string out;
    for (const std::string& a : m_args) {
        if (!out.empty())
            out += ' ';
        out += quoteIfNeeded(a);
    }
    return out;
}

std::string Application::appRegistryPath() const
{
    if (m_registryKey.empty())
        return {};
    return "Software\\" + m_registryKey + "\\" + profileName();
}

FrameWnd* Application::mainFrame() const
{
    return dynamic_cast<FrameWnd*>(m_mainWindow);
}

namespace {

std::string sectionPath(const Application& a, const std::string& section)
{
    const std::string base = a.appRegistryPath();
    if (base.empty())
        return {};
    return section.empty() ? base : base + "\\" + section;
}

std::string iniPath(const Application& a)
{
    const std::string& name = a.profileName();
    if (name.empty())
        return {};
    std::string file = name;
    if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".ini") != 0)
        file += ".ini";
    return file;
}

} // namespace

int Application::getProfileInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    if (m_registryKey.empty()) {
        const std::string ini = iniPath(*this);
        if (ini.empty())
            return defaultValue;
        return static_cast<int>(GetPrivateProfileInt(section.c_str(), entry.c_str(), defaultValue, ini.c_str()));
    }
    RegKey key(sectionPath(*this, section), false);
    if (!key.ok())
        return defaultValue;
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueEx(key.key(), entry.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size)
            != ERROR_SUCCESS
        || type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return static_cast<int>(value);
}

bool Application::writeProfileInt(const std::string& section, const std::string& entry, int value) const
{
    if (m_registryKey.empty()) {
        const std::string ini = iniPath(*this);
        return !ini.empty()
            && WritePrivateProfileString(section.c_str(), entry.c_str(), std::to_string(value).c_str(), ini.c_str());
    }
    RegKey key(sectionPath(*this, section), true);
    if (!key.ok())
        return false;
    const DWORD v = static_cast<DWORD>(value);
    return RegSetValueEx(key.key(), entry.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v)
        == ERROR_SUCCESS;
}

std::string Application::getProfileString(
    const std::string& section, const std::string& entry, const std::string& defaultValue) const
{
    if (m_registryKey.empty()) {
        const std::string ini = iniPath(*this);
        if (ini.empty())
            return defaultValue;
        std::vector<char> buf(4096);
        GetPrivateProfileString(section.c_str(), entry.c_str(), defaultValue.c_str(), buf.data(),
            static_cast<DWORD>(buf.size()), ini.c_str());
        return std::string(buf.data());
    }
    RegKey key(sectionPath(*this, section), false);
    if (!key.ok())
        return defaultValue;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key.key(), entry.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return defaultValue;
    std::vector<char> buf(size + 1, '\0');
    if (RegQueryValueEx(key.key(), entry.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size)
        != ERROR_SUCCESS)
        return defaultValue;
    return std::string(buf.data());
}

bool Application::writeProfileString(
    const std::string& section, const std::string& entry, const std::string& value) const
{
    if (m_registryKey.empty()) {
        const std::string ini = iniPath(*this);
        return !ini.empty() && WritePrivateProfileString(section.c_str(), entry.c_str(), value.c_str(), ini.c_str());
    }
    RegKey key(sectionPath(*this, section), true);
    if (!key.ok())
        return false;
    return RegSetValueEx(key.key(), entry.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
               static_cast<DWORD>(value.size() + 1))
        == ERROR_SUCCESS;
}

bool Application::getProfileBinary(const std::string& section, const std::string& entry, std::vector<BYTE>& data) const
{
    data.clear();
    RegKey key(sectionPath(*this, section), false);
    if (!key.ok())
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key.key(), entry.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || type != REG_BINARY)
        return false;
    data.resize(size);
    if (size && RegQueryValueEx(key.key(), entry.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
        data.clear();
        return false;
    }
    data.resize(size);
    return true;
}

bool Application::writeProfileBinary(
    const std::string& section, const std::string& entry, const std::vector<BYTE>& data) const
{
    RegKey key(sectionPath(*this, section), true);
    if (!key.ok())
        return false;
    return RegSetValueEx(key.key(), entry.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()))
        == ERROR_SUCCESS;
}

bool Application::deleteProfileEntry(const std::string& section, const std::string& entry) const
{
    if (m_registryKey.empty()) {
        const std::string ini = iniPath(*this);
        return !ini.empty()
            && WritePrivateProfileString(
                section.c_str(), entry.empty() ? nullptr : entry.c_str(), nullptr, ini.c_str());
    }
    if (entry.empty()) {
        RegKey base(appRegistryPath(), true);
        return base.ok() && RegDeleteTree(base.key(), section.c_str()) == ERROR_SUCCESS;
    }
    RegKey key(sectionPath(*this, section), true);
    return key.ok() && RegDeleteValue(key.key(), entry.c_str()) == ERROR_SUCCESS;
}

MultiDocTemplate* Application::addDocTemplate(std::unique_ptr<MultiDocTemplate> docTemplate)
{
    if (!docTemplate)
        return nullptr;
    m_templates.push_back(std::move(docTemplate));
    return m_templates.back().get();
}

Document* Application::openDocumentFile(const char* path)
{
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->openDocumentFile(path);
}

bool Application::saveAllModified()
{
    for (auto& t : m_templates)
        if (!t->saveAllModified())
            return false;
    return true;
}

void Application::closeAllDocuments(bool endSession)
{
    for (auto& t : m_templates)
        t->closeAllDocuments(endSession);
}

} // namespace appfw
