// The application object: start of the process and of the instance, the
// message loop with idle processing and message pre-translation, exit, the
// document templates, and the application's profile in the registry.
#ifndef APPFW_APP_H
#define APPFW_APP_H

#include "appfw/window.h"

#include <memory>
#include <string>
#include <vector>

namespace appfw {

class Document;
class MultiDocTemplate;
class FrameWnd;

// What the command line asks for.  Words that do not start with '-' or '/'
// are file names; the others are flags (kept without their lead character,
// as given).  The first file name is also fileName.
class VTSYS_API CommandLineInfo {
public:
    enum class Shell { FileNew, FileOpen, Nothing };

    void parse(const std::vector<std::string>& args); // args without the program name
    // Splits a command-line text at blanks and tabs outside double quotes;
    // the quotes are removed.
    static std::vector<std::string> split(const std::string& text);
    bool hasFlag(const std::string& flag) const; // compared without regard to case

    Shell shellCommand = Shell::FileNew;
    std::string fileName;
    std::vector<std::string> fileNames;
    std::vector<std::string> flags;
    bool embedding = false;  // "Embedding" flag
    bool automation = false; // "Automation" flag
};

class VTSYS_API Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object of the process (null before it exists).
    static Application* instance();

    // The whole life of the program: initApplication, initInstance, run
    // (whose exit calls exitInstance).  Returns the process exit code.
    // When initApplication or initInstance fails, the main window (if any)
    // is destroyed and the result is exitInstance's.
    int start(HINSTANCE instance, const std::vector<std::string>& args);

    virtual bool initApplication();
    virtual bool initInstance();
    // Returns the exit code; the default is the WM_QUIT code.
    virtual int exitInstance();
    // Idle processing, count 0, 1, 2, ... while it returns true and no
    // message arrived.  The default updates the main frame at count 0
    // (FrameWnd::onIdleUpdate) and asks for no more after that.
    virtual bool onIdle(LONG count);
    // Offers the message to the windows from its target up to the main
    // window (Window::preTranslateMessage); true consumes it.
    virtual bool preTranslateMessage(MSG* msg);
    // The standard loop: GetMessage (idle when the queue is empty),
    // pre-translation, TranslateMessage and DispatchMessage until WM_QUIT;
    // then exitInstance.  Returns its result.
    virtual int run();
    // One message of the loop; false on WM_QUIT (the code is kept).
    bool pumpMessage();
    int quitCode() const { return m_quitCode; }

    HINSTANCE instanceHandle() const { return m_instance; }
    void setInstanceHandle(HINSTANCE instance) { m_instance = instance; }
    const std::vector<std::string>& args() const { return m_args; }
    void setArgs(std::vector<std::string> args) { m_args = std::move(args); }
    // The arguments joined by blanks (quoted when they hold blanks).
    std::string commandLine() const;
    void parseCommandLine(CommandLineInfo& info) const { info.parse(m_args); }

    const std::string& appName() const { return m_appName; }
    void setAppName(const std::string& name) { m_appName = name; }
    // The name of the application's own registry key below the registry key
    // (the framework's "profile name"); the application name when not set.
    const std::string& profileName() const { return m_profileName.empty() ? m_appName : m_profileName; }
    void setProfileName(const std::string& name) { m_profileName = name; }
    // The company part of HKCU\Software\<key>\<profile name>.
    const std::string& registryKey() const { return m_registryKey; }
    void setRegistryKey(const std::string& key) { m_registryKey = key; }
    // "Software\<key>\<profile name>"; empty without a registry key.
    std::string appRegistryPath() const;

    // Profile values under HKCU\Software\<key>\<profile name>\<section>.
    // Without a registry key they live in the private profile file named by
    // the profile name (plain values only; binary values need the registry).
    int getProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    bool writeProfileInt(const std::string& section, const std::string& entry, int value) const;
    std::string getProfileString(
        const std::string& section, const std::string& entry, const std::string& defaultValue = std::string()) const;
    bool writeProfileString(const std::string& section, const std::string& entry, const std::string& value) const;
    bool getProfileBinary(const std::string& section, const std::string& entry, std::vector<BYTE>& data) const;
    bool writeProfileBinary(const std::string& section, const std::string& entry, const std::vector<BYTE>& data) const;
    // Removes a value; with an empty entry the whole section.
    bool deleteProfileEntry(const std::string& section, const std::string& entry) const;

    Window* mainWindow() const { return m_mainWindow; }
    void setMainWindow(Window* window) { m_mainWindow = window; }
    FrameWnd* mainFrame() const;

    // Document templates (owned by the application).
    MultiDocTemplate* addDocTemplate(std::unique_ptr<MultiDocTemplate> docTemplate);
    const std::vector<std::unique_ptr<MultiDocTemplate>>& docTemplates() const { return m_templates; }
    // Opens a document with the first template (null path: a new document).
    virtual Document* openDocumentFile(const char* path);
    bool saveAllModified();
    void closeAllDocuments(bool endSession);

    // The help context of the modal dialog shown now (0 when none).
    DWORD helpContext() const { return m_helpContext; }
    void setHelpContext(DWORD id) { m_helpContext = id; }

protected:
    HINSTANCE m_instance = nullptr;
    std::vector<std::string> m_args;
    std::string m_appName;
    std::string m_profileName;
    std::string m_registryKey;
    Window* m_mainWindow = nullptr;
    std::vector<std::unique_ptr<MultiDocTemplate>> m_templates;
    int m_quitCode = 0;
    DWORD m_helpContext = 0;
};

// Shorthand for Application::instance().
inline Application* app()
{
    return Application::instance();
}

} // namespace appfw

#endif // APPFW_APP_H
