// The main program VTWIN32.
#include "app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int vtsysSelectBackend(const char* name);

#ifndef VTWIN32_VERSION
#define VTWIN32_VERSION "0.0.0"
#endif

namespace {

void printUsage(const char* program)
{
    std::printf("Usage: %s [options] [image files...]\n"
                "\n"
                "Opens the image files in Vistrel Prime.  When the program already runs,\n"
                "the files and the macro are handed to it and this start ends.\n"
                "\n"
                "Options (after '-' or '/', in either case):\n"
                "  -S FILE       the macro file of the macro to run\n"
                "  -M NAME       the macro to run\n"
                "  -I FILE       the menu file of the Resources folder to load\n"
                "                instead of Complete.mnu\n"
                "  --headless    run without a screen: message boxes take their\n"
                "                default answer and their texts go to standard error,\n"
                "                and what macros print goes to standard output\n"
                "  --screen      run on the screen\n"
                "  --help        show this text and exit\n"
                "  --version     show the version and exit\n"
                "\n"
                "--headless -S FILE -M NAME runs the macro NAME of FILE in a program of its\n"
                "own (also while another instance runs) and ends when the macro ends.\n"
                "\n"
                "Exit status: 0 done (also after a macro was stopped); 1 the program could\n"
                "not start; 2 a headless run could not open a file named on its command\n"
                "line; 3 the macro of a headless -S/-M run ended in an error or could not\n"
                "run, or a stop signal (SIGTERM) cancelled an operation it was running.\n",
        program);
}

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

// "-S" (or "/s") and the like: an option word of one letter.
bool hasOption(const std::vector<std::string>& words, char letter)
{
    for (const std::string& w : words)
        if (w.size() == 2 && (w[0] == '-' || w[0] == '/') && (w[1] | 0x20) == letter)
            return true;
    return false;
}

// Only the option itself asks for a batch run: a program that is headless
// because of its environment still hands -S and -M over as before.
bool headlessChosen(const std::string& backend)
{
    return backend == "headless";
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
    for (const std::string& word : arguments) {
        if (word == "--help") {
            const char* slash = std::strrchr(argv[0], '/');
            printUsage(slash ? slash + 1 : argv[0]);
            return 0;
        }
        if (word == "--version") {
            std::printf("Vistrel Prime %s\n", VTWIN32_VERSION);
            return 0;
        }
    }
    // Chosen before any window exists; without the option the environment
    // (VISTREL_BACKEND) or the presence of a display decides.
    const std::string backend = TakeBackendOption(arguments);
    if (!backend.empty())
        vtsysSelectBackend(backend.c_str());
    AnchorRelativeFiles(arguments);
    AppOptions options;
    options.batch = headlessChosen(backend) && hasOption(arguments, 's') && hasOption(arguments, 'm');
    // A batch run is nobody's session: it reads the user's settings (the
    // program's and its tools') and keeps what it changes of them to itself.
    if (options.batch)
        vtsysKeepSettingsInMemory();
    options.handleSignals = true;
    // How long a second start waits for a first instance that is still
    // starting (milliseconds); scripted environments may shorten it.
    if (const char* wait = std::getenv("VTWIN32_INSTANCE_WAIT_MS"); wait && *wait)
        options.instanceWaitMs = static_cast<DWORD>(std::strtoul(wait, nullptr, 10));
    int status = 0;
    {
        CVtwinApp app(std::move(options));
        status = app.start(AppInstance(), arguments);
    }
    StopSignalHandlers();
    // What the run printed reaches its reader before anything that runs at
    // exit, which may end the process without flushing (a leak checker that
    // fails on its own there drops the buffers of a piped output).
    std::fflush(nullptr);
    return status;
}
