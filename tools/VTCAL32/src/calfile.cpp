// Calibration files: the commands that load and save them and the
// reference file VtRef.cal beside the program's settings file.
//
// A save builds the whole file first and replaces the old one in one step
// (calformat.h): with nothing to write the old file is left as it was, and
// a write that fails (a read-only folder, a full disk) leaves it whole and
// is said once on the output window.  A load that finds no spatial section
// changes nothing.
#include "calfile.h"

#include "calformat.h"
#include "icalfile.h"
#include "itask.h"
#include "task.h"
#include "tool.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "kspfx/profile.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <vtsys/commdlg.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vtcal {
namespace {

constexpr LONG kNothingWritten = -6;
constexpr LONG kNoSection = -7;
constexpr LONG kNoCalibration = -10;
constexpr LONG kCancelled = -12;

constexpr const char* kReferenceFileName = "VtRef.cal";
constexpr const char* kFilter = "Calibration files (*.cal)\0*.cal\0";

// Whether the reference file held spatial sections when it was last read
// or written in this run: only then does an emptied reference set remove
// them (a reference file that could not be read is never taken away).
bool g_referenceFileHeldCalibrations = false;

void sayOnOutputWindow(const std::string& line)
{
    VtOutputShow(1);
    VtOutput((line + "\r\n").c_str());
}

} // namespace

void SayFileProblems(const std::string& path, const std::vector<std::string>& problems)
{
    if (problems.empty())
        return;
    constexpr size_t kShown = 3;
    std::string line = "Calibration file \"" + path + "\": ";
    for (size_t i = 0; i < problems.size() && i < kShown; ++i)
        line += (i ? "; " : "") + problems[i];
    if (problems.size() > kShown)
        line += "; and " + std::to_string(problems.size() - kShown) + " more such values";
    sayOnOutputWindow(line);
    std::fprintf(stderr, "%s\n", line.c_str());
}

namespace {

void announce(SpatialCalTask& task, int what, LPARAM lParam = 0)
{
    BroadcastRequest record {static_cast<int16_t>(TE_ACTIVE_INFO_CHANGED), static_cast<WPARAM>(what), lParam};
    pfx::Request(task.MainWindow(), REQ_BROADCAST, &record);
}

// The file a command works on.  A name of null (a menu command) asks with
// the active window's title (without its extension) as the name; a name
// in template mode asks with that name; any other name is taken as it is.
// False when the user cancelled; `asked` tells whether a dialog was shown.
bool chooseFile(SpatialCalTask& task, bool save, const char* given, std::string& path, bool& asked)
{
    const HWND main = task.MainWindow();
    asked = !given || pfx::TemplateRunning(main);
    if (!asked) {
        path = CalibrationPath(given);
        return true;
    }
    std::string name;
    if (given) {
        name = given;
    } else if (const HWND active = pfx::ActiveWindow(main)) {
        name = pfx::WindowTitle(main, active);
        if (const size_t dot = name.find_last_of('.'); dot != std::string::npos)
            name.resize(dot);
    }
    const DWORD flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST
                             : OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    path = pfx::AskFile(main, save, kFilter, task.calibrationsFolder().c_str(),
        save ? "Save Calibration File As" : "Open Calibration File", flags | OFN_EXPLORER, name, "cal");
    if (path.empty())
        return false;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    task.setCalibrationsFolder(folder);
    if (!task.settings().SetString("CalibrationsFolder", folder.c_str()))
        sayOnOutputWindow("The calibration settings could not be written: the folder of calibration files \"" + folder
            + "\" will not be remembered.");
    return true;
}

// Replaces `path` with the spatial sections of `calibrations` followed by
// the intensity sections `intensity`.  The number of spatial sections
// written (0: none, and the file untouched unless there were intensity
// sections, which `wrote` tells); -1 when the write failed, which is said
// once.
int writeSpatial(SpatialCalTask& task, const std::string& path, const std::vector<CalHandle>& calibrations, bool single,
    bool referenceSet, int flags, const std::string& intensity = {}, bool* wrote = nullptr)
{
    std::vector<SpatialOut> out;
    for (CalHandle cal : calibrations)
        if (cal != 0)
            out.push_back({toOpx(cal), cal == task.system(), referenceSet || task.isReference(cal)});
    if (single && out.size() > 1)
        out.resize(1);
    std::string text = SpatialSectionsText(out, single, flags);
    if (wrote)
        *wrote = false;
    if (text.empty())
        out.clear();
    if (!intensity.empty())
        text += (text.empty() ? "" : "\r\n") + intensity;
    if (text.empty())
        return 0;
    std::string why;
    if (ReplaceCalibrationFile(path, text, why) != 0) {
        sayOnOutputWindow(why + ".");
        std::fprintf(stderr, "%s\n", why.c_str());
        return -1;
    }
    if (wrote)
        *wrote = true;
    return static_cast<int>(out.size());
}

// The spatial sections of `path` read into new calibrations: references
// (and the system calibration among them) or calibrations of the list, the
// ones of a single section attached to the active image.  The handle of
// the last calibration, or -7 when the file holds no spatial section (or
// cannot be read), with nothing changed.
// What could not be used is added to `problems`.
LONG readSpatialText(
    SpatialCalTask& task, const ProfileText& profile, bool asReference, std::vector<std::string>& problems)
{
    SpatialFile file = ReadSpatialSections(profile);
    if (file.sections.empty()) {
        problems.insert(problems.end(), file.problems.begin(), file.problems.end());
        return kNoSection;
    }
    const HWND main = task.MainWindow();
    const HWND window = pfx::ActiveWindow(main);
    const int32_t image = window ? pfx::WindowImage(main, window) : -1;
    task.setLoading(true);
    CalHandle last = 0, systemCandidate = 0;
    bool referenceRead = false;
    for (const SpatialSection& section : file.sections) {
        OPXCAL created = OpxCalCreateSpatial();
        if (!created)
            break;
        ApplySection(created, section, &file.problems);
        const CalHandle cal = fromOpx(created);
        const bool reference = asReference || section.reference != 0;
        if (reference && section.system != 0)
            systemCandidate = cal;
        else if (file.single && image >= 0)
            task.attach(window, image, cal);
        if (reference) {
            task.addReference(cal);
            referenceRead = true;
        } else {
            task.addReference(cal, true);
        }
        last = cal;
    }
    task.setLoading(false);
    problems.insert(problems.end(), file.problems.begin(), file.problems.end());
    if (last == 0)
        return kNoSection;
    if (referenceRead)
        announce(task, kAnnounceReferenceSet);
    if (systemCandidate != 0)
        task.setSystem(systemCandidate, false);
    else
        task.listsChanged();
    return last;
}

// As readSpatialText for the file at `path`; a file that cannot be read
// gives -7, with `unreadable` holding why.
LONG readSpatial(SpatialCalTask& task, const std::string& path, bool asReference, std::string* unreadable = nullptr)
{
    std::string text, why;
    if (ReadCalibrationFile(path, text, why) != 0) {
        if (unreadable)
            *unreadable = why;
        return kNoSection;
    }
    std::vector<std::string> problems;
    const LONG answer = readSpatialText(task, ProfileText(text), asReference, problems);
    SayFileProblems(path, problems);
    return answer;
}

// The intensity sections of `mode` (icalfile.h) for a file the spatial
// side writes; empty without the intensity task.
std::string intensityText(int mode, CalHandle cal = 0, int flags = 0)
{
    IntensityCalTask* itask = tool().intensity(false);
    bool exists = false;
    return itask ? ICalText(*itask, mode, cal, flags, exists) : std::string();
}

} // namespace

std::string ReferenceFilePath(HWND mainWindow)
{
    std::string path = CalibrationPath(pfx::ProfilePath(mainWindow));
    if (path.empty())
        return {};
    const size_t slash = path.find_last_of('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kReferenceFileName;
}

namespace {

CalHandle activeCalibration(SpatialCalTask& task)
{
    const int32_t image = pfx::ActiveImage(task.MainWindow());
    return image >= 0 ? fromOpx(OpxCalGetSpatial(image)) : 0;
}

} // namespace

LONG CalLoad(SpatialCalTask& task, const char* file)
{
    std::string path;
    bool asked = false;
    if (!chooseFile(task, false, file, path, asked))
        return kCancelled;
    // The file is read once: the intensity side takes its sections, then
    // the spatial side; what neither could use is said in one line.
    std::string text, why;
    if (ReadCalibrationFile(path, text, why) != 0)
        return pfx::SayRefusal("VtCalLoad", kNoSection, why);
    const ProfileText profile(text);
    std::vector<std::string> problems;
    if (IntensityCalTask* itask = tool().intensity(false))
        ICalRead(*itask, profile, false, problems);
    const LONG answer = readSpatialText(task, profile, false, problems);
    SayFileProblems(path, problems);
    if (answer == kNoSection)
        return pfx::SayRefusal("VtCalLoad", kNoSection, "\"" + path + "\" holds no spatial calibration");
    return answer;
}

LONG CalSave(SpatialCalTask& task, const char* file, bool all)
{
    const char* command = all ? "VtCalSaveAll" : "VtCalSave";
    std::vector<CalHandle> calibrations;
    if (all) {
        calibrations = task.calibrations();
    } else if (const CalHandle cal = activeCalibration(task)) {
        calibrations.push_back(cal);
    }
    std::string path;
    bool asked = false;
    if (!chooseFile(task, true, file, path, asked))
        return kCancelled;
    if (asked)
        pfx::Record(task.MainWindow(), std::string(command) + "(" + PfxMakeQuoteString(path.c_str()) + ")");
    // The intensity sections follow in the same file: every intensity
    // calibration, or the active image's.
    bool wrote = false;
    const int written
        = writeSpatial(task, path, calibrations, !all, false, 0, intensityText(all ? kWriteList : kWriteOne), &wrote);
    if (written < 0)
        return kNothingWritten;
    if (written == 0)
        return pfx::SayRefusal(command, kNothingWritten,
            std::string(
                all ? "there is no spatial calibration to save" : "the active image has no spatial calibration to save")
                + (wrote ? "; \"" + path + "\" holds the intensity calibrations only"
                         : "; \"" + path + "\" is left as it was"));
    return 0;
}

LONG CalSaveEx(SpatialCalTask& task, const char* file, int document, int flags)
{
    const HWND main = task.MainWindow();
    const HWND window = reinterpret_cast<HWND>(
        pfx::Request(main, REQ_WINDOW_BY_DOC_ID, document == -3 || document == -1 ? -1 : document));
    const int32_t image = window ? pfx::WindowImage(main, window) : -1;
    if (image < 0)
        return pfx::SayRefusal(
            "VtCalSaveEx", kNothingWritten, "there is no image of document " + std::to_string(document));
    const CalHandle cal = fromOpx(OpxCalGetSpatial(image));
    const std::string path = CalibrationPath(file);
    // The image's intensity calibration follows in the same file.
    const CalHandle intensity = fromOpx(OpxCalGetIntensity(image));
    const std::string sections
        = intensity ? intensityText(kWriteOne, intensity, flags & (kNoNames | kNoSystem)) : std::string();
    if (cal == 0) {
        std::string why;
        if (!sections.empty() && ReplaceCalibrationFile(path, sections, why) != 0) {
            sayOnOutputWindow(why + ".");
            std::fprintf(stderr, "%s\n", why.c_str());
        }
        return pfx::SayRefusal("VtCalSaveEx", kNoCalibration, "the image has no spatial calibration");
    }
    const int written = writeSpatial(task, path, {cal}, false, false, flags & (kNoNames | kNoSystem), sections);
    return written > 0 ? 0 : kNothingWritten;
}

LONG SpatialLoad(SpatialCalTask& task, const char* file, bool asReference)
{
    const std::string path = CalibrationPath(file ? file : "");
    std::string unreadable;
    const LONG answer = readSpatial(task, path, asReference, &unreadable);
    if (answer == kNoSection)
        return pfx::SayRefusal("VtSCalLoad", kNoSection,
            unreadable.empty() ? "\"" + path + "\" holds no spatial calibration" : unreadable);
    return answer;
}

LONG SpatialSave(SpatialCalTask& task, const std::vector<CalHandle>& calibrations, const char* file)
{
    const std::string path = CalibrationPath(file ? file : "");
    const int written = writeSpatial(task, path, calibrations, false, false, 0);
    if (written < 0)
        return kNothingWritten;
    if (written == 0)
        return pfx::SayRefusal(
            "VtSCalSave", kNothingWritten, "there is no calibration to save; \"" + path + "\" is left as it was");
    return 0;
}

void LoadReferenceFile(SpatialCalTask& task)
{
    task.setReferenceFileLoaded();
    const std::string path = ReferenceFilePath(task.MainWindow());
    if (path.empty())
        return;
    // Read once for both sides (the intensity side unless it has read it
    // already); a file that is missing or cannot be read is passed over in
    // silence, what the file held that could not be used is said in one
    // line.
    IntensityCalTask* itask = tool().intensity(false);
    if (itask && itask->referencesLoaded())
        itask = nullptr;
    if (itask)
        itask->setReferencesLoaded();
    std::string text, why;
    if (ReadCalibrationFile(path, text, why) != 0)
        return;
    const ProfileText profile(text);
    std::vector<std::string> problems;
    bool held = readSpatialText(task, profile, true, problems) > 0;
    if (itask && ICalRead(*itask, profile, true, problems) >= 0)
        held = true;
    g_referenceFileHeldCalibrations = held;
    SayFileProblems(path, problems);
}

void SaveReferenceFile(SpatialCalTask& task)
{
    WriteReferenceFile(task.MainWindow());
}

void NoteReferenceFileHeld()
{
    g_referenceFileHeldCalibrations = true;
}

void WriteReferenceFile(HWND mainWindow)
{
    const std::string path = ReferenceFilePath(mainWindow);
    if (path.empty())
        return;
    // The spatial references, then the intensity ones.
    SpatialCalTask* task = tool().spatial(false);
    const std::string intensity = intensityText(kWriteReferences);
    int written = 0;
    bool wrote = false;
    if (task) {
        written = writeSpatial(*task, path, task->references(), false, true, 0, intensity, &wrote);
    } else if (!intensity.empty()) {
        std::string why;
        written = ReplaceCalibrationFile(path, intensity, why) == 0 ? 0 : -1;
        wrote = written == 0;
    }
    if (wrote) {
        g_referenceFileHeldCalibrations = true;
    } else if (written == 0 && g_referenceFileHeldCalibrations) {
        // The last reference was taken out: so is the file's.
        if (::unlink(path.c_str()) == 0)
            g_referenceFileHeldCalibrations = false;
    }
}

} // namespace vtcal
