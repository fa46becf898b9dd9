// Pseudo-colour files (little-endian, no padding): the 26-byte signature,
// the division count N, the limits L and U, N boundaries, N reds, N greens,
// N blues, then (version 3 only) start colour, end colour, spread number
// and interpolation.  A file is read whole and checked before the state
// changes, and written whole to a temporary file renamed over the old one,
// so "last.psc" is never half written.
#include "pcmodel.h"

#include "lutio.h"

#include "kspfx/host.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace vtlut {

namespace {

// A pseudo-colour file holds 1324 bytes at most; anything past its fields
// is not read, and a file past this bound is no pseudo-colour file.
constexpr uint64_t kPscFileLimit = 1 << 16;
inline constexpr const char kLastPscName[] = "last.psc";

std::string dataFolder(HWND mainWindow)
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    if (mainWindow)
        pfx::Request(mainWindow, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// A fresh home has no data folder yet: it is made (for the user alone) as
// the first pseudo-colour is kept.
void makeFolderOf(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0700);
}

int loadFrom(const std::string& path, PseudoColorState& state, const LutSayer& sayer, bool quietWhenNone)
{
    std::string bytes;
    if (const int err = vtbase::readRegularFile(path, bytes, kPscFileLimit)) {
        if (quietWhenNone && err == ENOENT)
            return kLutOpenError;
        return SayLutFileProblem(
            sayer, kLutOpenError, "Open error " + path + " (" + vtbase::fileProblem(err, kPscFileLimit) + ")");
    }
    const PscReadError why = DecodePscFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), state);
    // The commands keep a pseudo-colour of 0 divisions (none) as it is.
    if (why == PscReadError::NoDivisions && quietWhenNone)
        return kLutReadError;
    if (why != PscReadError::None)
        return SayLutFileProblem(sayer, kLutReadError, "Read error " + path + " (" + PscReadErrorText(why) + ")");
    ReplaceStatePalette(state, CreateDivisionPalette(state));
    return 0;
}

} // namespace

int LoadPscFile(const std::string& path, PseudoColorState& state, const char* command)
{
    return loadFrom(path, state, {state.mainWindow, command}, false);
}

int SavePscFile(const std::string& path, const PseudoColorState& state, const char* command)
{
    const LutSayer sayer {state.mainWindow, command};
    if (path.empty())
        return SayLutFileProblem(sayer, kLutCreateError, "Create error (no file name)");
    const std::vector<uint8_t> bytes = EncodePscFile(state);
    vtbase::SafeFile out;
    if (const int err = out.open(path))
        return SayLutFileProblem(sayer, kLutCreateError, "Create error " + path + " (" + std::strerror(err) + ")");
    out.write(bytes.data(), bytes.size());
    if (const int err = out.commit())
        return SayLutFileProblem(sayer, kLutCreateError,
            "Write error " + path + " (" + std::strerror(err) + "); an existing file is left as it was");
    return 0;
}

std::string LastPscPath(HWND mainWindow)
{
    return dataFolder(mainWindow) + kLastPscName;
}

bool LastPscExists(HWND mainWindow)
{
    struct stat st { };
    return stat(LastPscPath(mainWindow).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int LoadLastPsc(HWND mainWindow, PseudoColorState& state)
{
    return loadFrom(LastPscPath(mainWindow), state, {mainWindow, "last.psc"}, true);
}

int SaveLastPsc(HWND mainWindow, const PseudoColorState& state)
{
    const std::string path = LastPscPath(mainWindow);
    makeFolderOf(path);
    PseudoColorState copy = state;
    copy.mainWindow = mainWindow;
    return SavePscFile(path, copy, "last.psc");
}

} // namespace vtlut
