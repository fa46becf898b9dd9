// The main program VTWIN32.
#include "app.h"

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    AppOptions options;
    options.handleSignals = true;
    // How long a second start waits for a first instance that is still
    // starting (milliseconds); scripted environments may shorten it.
    if (const char* wait = std::getenv("VTWIN32_INSTANCE_WAIT_MS"); wait && *wait)
        options.instanceWaitMs = static_cast<DWORD>(std::strtoul(wait, nullptr, 10));
    // Before any thread exists, so that every thread blocks the signals.
    InstallSignalHandlers();
    CVtwinApp app(std::move(options));
    return app.start(AppInstance(), arguments);
}
