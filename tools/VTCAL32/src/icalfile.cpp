// The intensity sections of calibration files: read into the intensity
// task's lists, written from them.
//
// As on the spatial side, a file is written whole in one step (a temporary
// file beside it, then a rename): a write that fails leaves the old file
// as it was and is said once; with nothing to write the file is not
// touched.  A load that finds no intensity section changes nothing (the
// active image keeps its calibration), and what a file held that could not
// be used is said in one line for the file.
#include "icalfile.h"

#include "calfile.h"
#include "calformat.h"
#include "icaldlg.h"
#include "icalformat.h"
#include "itask.h"

#include "kspfx/host.h"
#include "vtmcall32_commands.h"

#include <cstdio>

namespace vtcal {
namespace {

constexpr LONG kNoCalibration = -6;
constexpr LONG kNoMemory = -999;
constexpr LONG kNoSection = -985;

void sayFailure(const std::string& why)
{
    VtOutputShow(1);
    VtOutput((why + ".\r\n").c_str());
    std::fprintf(stderr, "%s\n", why.c_str());
}

CalHandle activeCalibration(IntensityCalTask& task)
{
    const int32_t image = pfx::ActiveImage(task.MainWindow());
    return image >= 0 ? fromOpx(OpxCalGetIntensity(image)) : 0;
}

} // namespace

LONG ICalRead(IntensityCalTask& task, const ProfileText& profile, bool asReference, std::vector<std::string>& problems)
{
    IntensityFile file = ReadIntensitySections(profile);
    problems.insert(problems.end(), file.problems.begin(), file.problems.end());
    file.problems.clear();
    if (file.sections.empty())
        return kNoSection;
    const HWND main = task.MainWindow();
    const HWND window = pfx::ActiveWindow(main);
    const bool image = window && pfx::WindowImage(main, window) >= 0;
    task.setLoading(true);
    LONG answer = 0;
    CalHandle last = 0;
    bool referenceAdded = false;
    for (const IntensitySection& section : file.sections) {
        OPXCAL created = OpxCalCreateIntensity();
        if (!created) {
            answer = kNoMemory;
            break;
        }
        ApplyIntensitySection(created, section, &problems);
        const CalHandle cal = fromOpx(created);
        const bool reference = asReference || section.reference != 0;
        if (reference && section.system != 0) {
            task.setSystem(cal);
        } else if (file.single && image && task.attach(window, cal)) {
            // The active image's calibration is the current one.
            task.setCurrent(cal);
        }
        if (reference) {
            task.addReference(cal);
            referenceAdded = true;
        } else {
            task.addToList(cal);
        }
        last = cal;
    }
    task.setLoading(false);
    if (referenceAdded)
        task.announce(kAnnounceReferences);
    ICalDialogRefresh(task);
    return answer < 0 ? answer : static_cast<LONG>(last);
}

std::string ICalText(IntensityCalTask& task, int mode, CalHandle cal, int flags, bool& exists)
{
    std::vector<CalHandle> chosen;
    exists = true;
    switch (mode) {
    case kWriteActiveImage:
        cal = activeCalibration(task);
        exists = cal != 0;
        if (cal)
            chosen.push_back(cal);
        break;
    case kWriteReferences:
    case kWriteReferencesNew:
        chosen = task.references();
        break;
    case kWriteList:
        chosen = task.calibrations();
        break;
    case kWriteOne:
        if (!cal)
            cal = activeCalibration(task);
        exists = cal != 0 && IntensityCalTask::live(cal);
        if (exists)
            chosen.push_back(cal);
        break;
    default:
        exists = false;
        break;
    }
    std::vector<IntensityOut> out;
    for (CalHandle c : chosen) {
        IntensityOut o;
        if (!ReadIntensityValues(toOpx(c), o.values))
            continue;
        o.system = task.system(ClassSlot(o.values.imageClass)) == c;
        o.reference = mode == kWriteReferences || mode == kWriteReferencesNew || task.isReference(c);
        out.push_back(std::move(o));
    }
    return IntensitySectionsText(out, mode == kWriteActiveImage, flags);
}

LONG ICalLoad(IntensityCalTask& task, const char* file, bool asReference)
{
    const std::string path = CalibrationPath(file ? file : "");
    std::string text, why;
    if (ReadCalibrationFile(path, text, why) != 0) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return pfx::SayRefusal("VtICalLoad", kNoSection, "\"" + path + "\" cannot be read");
    }
    std::vector<std::string> problems;
    const LONG answer = ICalRead(task, ProfileText(text), asReference, problems);
    SayFileProblems(path, problems);
    if (answer == kNoSection)
        return pfx::SayRefusal("VtICalLoad", kNoSection, "\"" + path + "\" holds no intensity calibration");
    return answer;
}

bool ICalWrite(IntensityCalTask& task, const char* file, int mode, CalHandle cal, int flags)
{
    bool exists = true;
    const std::string sections = ICalText(task, mode, cal, flags, exists);
    if (!exists)
        return false;
    if (sections.empty())
        return true;
    const std::string path = CalibrationPath(file ? file : "");
    std::string text = sections;
    if (mode != kWriteActiveImage && mode != kWriteReferencesNew) {
        // Written into the file as it is: its other sections stay.
        std::string old, why;
        if (ReadCalibrationFile(path, old, why) == 0)
            text = ReplaceIntensitySections(old, sections);
    }
    std::string why;
    if (ReplaceCalibrationFile(path, text, why) != 0) {
        sayFailure(why);
        return false;
    }
    return true;
}

LONG ICalSave(IntensityCalTask& task, const char* file)
{
    const std::string path = CalibrationPath(file ? file : "");
    if (!activeCalibration(task))
        return pfx::SayRefusal("VtICalSave", kNoCalibration,
            "the active image has no intensity calibration to save; \"" + path + "\" is left as it was");
    return ICalWrite(task, path.c_str(), kWriteActiveImage, 0, 0) ? 0 : kNoCalibration;
}

void ICalLoadReferenceFile(IntensityCalTask& task)
{
    task.setReferencesLoaded();
    const std::string path = ReferenceFilePath(task.MainWindow());
    std::string text, why;
    if (path.empty() || ReadCalibrationFile(path, text, why) != 0)
        return;
    std::vector<std::string> problems;
    if (ICalRead(task, ProfileText(text), true, problems) >= 0)
        NoteReferenceFileHeld();
    SayFileProblems(path, problems);
}

void ICalSaveReferenceFile(IntensityCalTask& task)
{
    WriteReferenceFile(task.MainWindow());
}

} // namespace vtcal
