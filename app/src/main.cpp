// The main program VTWIN32.
#include "app.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int vtsysSelectBackend(const char* name);

namespace {

// File names given relative to the caller's folder are made absolute: a
// running instance that takes them over works in another folder.  Words
// after -I (a menu file of the program folder) and -M (a macro name) are
// not files of the caller.
void AnchorRelativeFiles(std::vector<std::string>& words)
{
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer))
        return;
    const std::string cwd = buffer;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string& w = words[i];
        if (w.empty())
            continue;
        if (w[0] == '-' || (w[0] == '/' && w.size() == 2)) {
            const char option = w.size() == 2 ? static_cast<char>(w[1] | 0x20) : 0;
            if ((option == 'i' || option == 'm') && i + 1 < words.size())
                ++i;
            continue;
        }
        struct stat st;
        if (w[0] != '/' && stat(w.c_str(), &st) == 0)
            w = cwd + "/" + w;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists, so that every thread blocks the signals:
    // the screen backend starts threads of Qt's (the X connection's reader
    // among them), and a signal the system delivered to one of those would
    // end the program at once instead of closing it in order.
    InstallSignalHandlers();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Chosen before any window exists; without the option the environment
    // (VISTREL_BACKEND) or the presence of a display decides.
    if (const std::string backend = TakeBackendOption(arguments); !backend.empty())
        vtsysSelectBackend(backend.c_str());
    AnchorRelativeFiles(arguments);
    AppOptions options;
    options.handleSignals = true;
    // How long a second start waits for a first instance that is still
    // starting (milliseconds); scripted environments may shorten it.
    if (const char* wait = std::getenv("VTWIN32_INSTANCE_WAIT_MS"); wait && *wait)
        options.instanceWaitMs = static_cast<DWORD>(std::strtoul(wait, nullptr, 10));
    CVtwinApp app(std::move(options));
    return app.start(AppInstance(), arguments);
}
