// Pseudo-colour areas: the division areas of the active image's area of
// interest (its histogram summed over each division's levels, in the
// image's calibrated unit), the area table written to a file, copied to
// the clipboard or sent to a spreadsheet, and the command VtPcSaveData.
// The area statistics window is pcareawin.cpp.
#include "pcarea.h"

#include "areatable.h"
#include "lutio.h"
#include "tool.h"

#include "kspfx/host.h"
#include "ksgrid32.h"
#include "opxaoi.h"
#include "opxcal.h"
#include "opxhst.h"
#include "vtbase/safefile.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"
#include "vtutil/files.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vtlut {

namespace {

// The answer of a table that could not be written (the tool's file code).
constexpr int kTableWriteError = -3008;
constexpr int kCancelled = -12;
constexpr const char* kCommand = "VtPcSaveData";
// String 1002: the file cannot be written.
constexpr const char* kCannotWrite = "ﾌｧｲﾙを書込めません";
// Strings 3023 (the filter's text), 3063 and 3064 (the save and append
// titles).
constexpr const char* kFilter = "擬似ｶﾗｰ面積ﾃﾞｰﾀ (*.pc)\0*.pc\0";
constexpr const char* kSaveTitle = "面積データの保存";
constexpr const char* kAppendTitle = "面積データの追加保存";

constexpr int kKnownFlags = kSaveAppend | kSaveStats | kSaveClipboard | kSaveHeader | kSaveXAxis | kSaveDde;

AreaOutputOptions& options()
{
    return tool().areaOptions.get();
}

// Says what went wrong: a message box over `owner` (the statistics
// window), or for the command (no owner) over the main window, which goes
// to the error output while a macro runs; without a main window the error
// output.
void say(HWND mainWindow, HWND owner, const std::string& text)
{
    if (!mainWindow) {
        std::fprintf(stderr, "Vistrel Prime: %s: %s\n", kCommand, text.c_str());
        return;
    }
    pfx::Message(mainWindow, owner, ProgramCaption(mainWindow), owner ? text : std::string(kCommand) + ": " + text,
        MB_OK | MB_ICONERROR);
}

// "The file cannot be written: PATH (why)" and what follows.
std::string cannotWrite(const std::string& path, int err, const char* after)
{
    std::string text = kCannotWrite;
    text += ": ";
    text += path.empty() ? std::string("(no file name)") : path;
    if (err) {
        text += " (";
        text += std::strerror(err);
        text += ")";
    }
    text += after;
    return text;
}

bool isRegularFile(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An existing file's bytes after the ones of `out` (an append): 0 or an
// errno.
int copyExisting(const std::string& path, vtbase::SafeFile& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : EIO;
    char buffer[65536];
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        if (!out.write(buffer, static_cast<size_t>(n))) {
            err = EIO;
            break;
        }
    }
    ::close(fd);
    return err;
}

DivisionLimits limitsOf(const PseudoColorState& state)
{
    DivisionLimits d;
    d.count = std::clamp<int>(state.divisions, 0, kMaxDivisions);
    d.lower = state.lower;
    d.upper = state.upper;
    d.boundaries = state.boundaries.data();
    return d;
}

// The state's area statistics beside the division areas' fields they stand
// for: `copy(stateField, areasField)` for each, one list for both taking
// them out of the state and keeping them in it.
template<typename State, typename Areas, typename Copy> void eachAreaField(State& state, Areas& a, Copy copy)
{
    copy(state.areas, a.area);
    copy(state.percentages, a.percent);
    copy(state.minimum, a.minimum);
    copy(state.maximum, a.maximum);
    copy(state.mean, a.mean);
    copy(state.deviation, a.stdDev);
    copy(state.total, a.total);
}

DivisionAreas areasOf(const PseudoColorState& state)
{
    DivisionAreas a;
    eachAreaField(state, a, [](const auto& value, auto& field) { field = value; });
    return a;
}

// The area of one pixel of `image` in its calibrated unit (1 uncalibrated).
double pixelAreaOf(CORIMG image)
{
    const OPXCAL calibration = OpxCalGetSpatial(image);
    if (!calibration)
        return 1.0;
    double x = 0, y = 0;
    if (OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 0, 0, &x) != 0
        || OpxCalSpatialAttr(calibration, OPXCAL_SP_PIXEL_SIZE, 1, 0, &y) != 0 || !(x > 0) || !(y > 0))
        return 1.0;
    return x * y;
}

// The folder of the clipboard's temporary file: the user's data folder,
// else the temporary folder.
std::string scratchFolder(HWND mainWindow)
{
    char folder[REQ_TEXT_BUFFER_SIZE] = {};
    if (mainWindow)
        pfx::Request(mainWindow, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(folder));
    folder[sizeof folder - 1] = '\0';
    struct stat st { };
    if (folder[0] && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder, W_OK) == 0)
        return folder;
    char temp[MAX_PATH] = {};
    if (GetTempPath(sizeof temp, temp) > 0 && temp[0])
        return temp;
    return "/tmp";
}

} // namespace

AreaOutputOptions& AreaTableOptions()
{
    return options();
}

bool ComputeDivisionAreas(HWND mainWindow, PseudoColorState& state, int divisions)
{
    pfx::Request(mainWindow, REQ_GET_AOI, 0);
    const CORIMG image = pfx::ActiveImage(mainWindow);
    if (image < 0)
        return false;
    const CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return false;
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    HistogramScale scale;
    scale.rangeInUse = state.rangeInUse != 0;
    scale.rangeLow = state.rangeLow;
    scale.rangeHigh = state.rangeHigh;
    scale.step = type == IMC_GRAY16 || type == IMC_FLOAT ? 16 : 1;
    scale.pixelArea = pixelAreaOf(image);
    const int bins = scale.rangeInUse && type != IMC_GRAY ? 4096 : 256;
    std::vector<double> counts;
    try {
        counts.assign(static_cast<size_t>(bins), 0.0);
    } catch (const std::bad_alloc&) {
        OpxAoiCloseArea(area);
        return false;
    }
    const int made = OpxHstAreaHistogram(area, counts.data(), bins, 0);
    OpxAoiCloseArea(area);
    if (made != 0)
        return false;
    DivisionLimits limits = limitsOf(state);
    limits.count = std::clamp(divisions, 0, kMaxDivisions);
    const DivisionAreas a = SumDivisionAreas(counts.data(), bins, limits, scale);
    eachAreaField(state, a, [](auto& field, const auto& value) { field = value; });
    return true;
}

std::string AreaTableTextOf(HWND mainWindow, const PseudoColorState& state)
{
    const bool comma = mainWindow && IsCommaDecimalPt(mainWindow) != 0;
    return AreaTableText(limitsOf(state), areasOf(state), options(), comma);
}

int WriteAreaTable(HWND mainWindow, HWND owner, bool append, const PseudoColorState& state, const std::string& path)
{
    if (path.empty()) {
        say(mainWindow, owner, cannotWrite(path, 0, ""));
        return kTableWriteError;
    }
    const std::string text = AreaTableTextOf(mainWindow, state);
    vtbase::SafeFile out;
    int err = out.open(path);
    if (err == 0 && append && isRegularFile(path))
        err = copyExisting(path, out);
    if (err == 0 && !out.write(text.data(), text.size()))
        err = EIO;
    if (err == 0)
        err = out.commit();
    if (err != 0) {
        say(mainWindow, owner, cannotWrite(path, err, append ? "; the file is left as it was" : ""));
        return kTableWriteError;
    }
    return 0;
}

int SaveAreaTable(HWND mainWindow, HWND owner, bool append, const char* path, const PseudoColorState& state)
{
    std::string name = path ? path : "";
    if (name.empty()) {
        name = pfx::AskFile(owner ? owner : mainWindow, true, kFilter, nullptr, append ? kAppendTitle : kSaveTitle,
            OFN_HIDEREADONLY | (append ? 0 : OFN_OVERWRITEPROMPT), "", "pc");
        if (name.empty())
            return kCancelled;
    }
    if (const int r = WriteAreaTable(mainWindow, owner, append, state, name))
        return r;
    pfx::Record(mainWindow, SaveDataStatement(name, SaveFlagText(append, options())));
    return 0;
}

int CopyAreaTableToClipboard(HWND mainWindow, HWND owner, const PseudoColorState& state)
{
    const std::string text = AreaTableTextOf(mainWindow, state);
    std::string path = scratchFolder(mainWindow);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    path += "/TEMP$$$.XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        say(mainWindow, owner, cannotWrite(path, errno, "; nothing was copied"));
        return kTableWriteError;
    }
    size_t done = 0;
    int err = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    const bool copied = err == 0 && CopyTextFileToClipboard(owner ? owner : mainWindow, path.c_str());
    ::unlink(path.c_str());
    if (!copied) {
        say(mainWindow, owner,
            err ? cannotWrite(path, err, "; nothing was copied") : std::string("the clipboard took no table"));
        return kTableWriteError;
    }
    return 0;
}

LONG PcSaveDataCommand(const MacroCall& call)
{
    const MacroRequest* request = call.request;
    if (!request || request->argCount < 2)
        return pfx::SayRefusal(kCommand, MCR_BAD_ARGUMENT, "it needs 2 arguments (file name, flags)");
    const char* given = reinterpret_cast<const char*>(request->values[0]);
    const LONG flags = static_cast<LONG>(request->values[1]);
    if (flags & ~kKnownFlags)
        return pfx::SayRefusal(kCommand, MCR_BAD_ARGUMENT,
            "the flags are S_APPEND, S_STATS, S_CLIPBOARD, S_HEADER, S_X_AXIS and S_DDE (" + std::to_string(flags)
                + " has others)");
    const HWND app = call.mainWindow;
    if (pfx::ActiveImage(app) < 0)
        return pfx::SayRefusal(kCommand, MCR_UNKNOWN_COMMAND, "no image window is open");
    const std::string name = given ? given : "";
    const bool asking = pfx::TemplateRunning(app);
    options() = OptionsFromFlags(flags);
    PseudoColorStatePtr state = NewPseudoColorState(app);
    if (!state)
        return pfx::SayRefusal(kCommand, MCR_NO_MEMORY, "no memory for the pseudo-colour");
    if (LoadLastPsc(app, *state) == 0)
        ApplyPseudoColor(app, *state);
    else
        SpreadDivisions(*state, false);
    ComputeDivisionAreas(app, *state, state->divisions);
    // Each output asked for is made; the answer is the first failure's.
    int result = 0;
    const auto keep = [&result](int r) {
        if (result == 0)
            result = r;
    };
    if (flags & kSaveClipboard)
        keep(CopyAreaTableToClipboard(app, nullptr, *state));
    if (flags & kSaveDde) {
        const int copied = CopyAreaTableToClipboard(app, nullptr, *state);
        if (copied == 0)
            DDEclipboard();
        keep(copied);
    }
    if (!name.empty() || asking)
        keep(SaveAreaTable(app, nullptr, (flags & kSaveAppend) != 0, asking ? nullptr : name.c_str(), *state));
    return result;
}

} // namespace vtlut
