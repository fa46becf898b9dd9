// The dye manager tool: the library object on the tool kit, its task, and
// the macro commands that read, add, delete and apply dyes.
#include "dyetool.h"

#include "vtdye32_macro.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/dyes.h"

#include <vtsys/winbase.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dye {

namespace {

// Serves the dye manager both from the menu and as macro commands. The menu entry shows the modal
// manager through the one DyeTask the library object owns; the commands unpack their arguments
// with Args, do their work and answer 0 or a negative code, worded through say. Saving, deleting
// and applying go through free functions that first check what they can, then change files or
// frames, and hand back the reason of a failure. The task also keeps the list of dye names: one
// command rebuilds and counts it, another reads it by index.
class DyeDll : public pfx::TaskTool<DyeTask> {
public:
    // The task goes with the library (it registers no client procedure, so
    // no exit event ends it before).
    ~DyeDll() override { dropTask(); }
    int menu(const pfx::MenuCall& call) override;
};

DyeDll& theModule()
{
    return pfx::The<DyeDll>();
}

int DyeDll::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    // Only code 1 opens the manager. Once it has been shown the answer is 0, whether the user
    // chose a dye or cancelled.
    if (call.code != 1)
        return -1;
    DyeTask* task = this->task(true);
    if (!task)
        return -1;
    task->OnShowTaskDlg(TRUE);
    return 0;
}

// The request's arguments.
struct Args {
    const MacroRequest* request;
    int count() const { return request ? request->argCount : 0; }
    // An argument that was not passed reads as 0, so a VtDyeApply without its third argument does
    // not tint, and one without a mode is refused by framesOf.
    LONG_PTR value(int i) const { return i < count() ? request->values[i] : 0; }
    // Takes the low 16 bits as a signed number: 0xFFFF becomes -1 and 65537 becomes 1.
    int word(int i) const { return static_cast<SHORT>(value(i) & 0xFFFF); }
    LONG number(int i) const { return static_cast<LONG>(value(i)); }
    // A text argument, cut at MAX_PATH: no dye name or folder is longer.
    bool hasText(int i) const { return i < count() && MacroArgText(request, i) != nullptr; }
    std::string text(int i) const
    {
        const char* p = i < count() ? MacroArgText(request, i) : nullptr;
        return p ? std::string(p, strnlen(p, 4096)) : std::string();
    }
    void* address(int i) const { return reinterpret_cast<void*>(value(i)); }
};

// Copies `text` with its terminator into the caller's buffer `out` of
// `size` bytes (-1: not known), after asking the macro host how much the
// buffer holds; false, writing nothing, when it does not fit.
bool putText(char* out, LONG size, const std::string& text)
{
    const int64_t capacity = VtMcallArgCapacity(out);
    // The smaller of the two known sizes counts: a capacity of 260 and a size of 100 leave room
    // for 100 bytes. The terminator needs its own byte, so "T520" fits only from 5 bytes up.
    const int64_t room = capacity >= 0 ? (size > 0 ? std::min<int64_t>(capacity, size) : capacity) : size;
    if (!out || (room >= 0 && static_cast<int64_t>(text.size()) + 1 > room))
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

int say(const char* command, int code, const std::string& why)
{
    return static_cast<int>(pfx::SayRefusal(command, code, why));
}

std::string quoted(const std::string& text)
{
    return PfxMakeQuoteString(text.c_str());
}

std::string applyStatement(const std::string& name, int mode, bool tint)
{
    // The modes count from 1, so the mode must be 1 to 3 here. "Red", mode 1 and no tint give
    // VtDyeApply("Red", APPLYTO_FRAME, 0).
    const char* modes[] = {"APPLYTO_FRAME", "APPLYTO_IMAGE", "APPLYTO_PORTION"};
    return "VtDyeApply(" + quoted(name) + ", " + modes[mode - 1] + ", " + (tint ? "1" : "0") + ")";
}

// ---- The task ----

DyeTask::DyeTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kTaskName)
{
}

DyeTask::~DyeTask()
{
    freeList();
}

void DyeTask::freeList()
{
    // The pointer is cleared after the free because both rebuildList and the destructor come
    // through here, and the block must be freed once. The names are copies and do not point into
    // the block.
    if (m_list)
        CorImgFreeMem(m_list);
    m_list = nullptr;
    m_count = 0;
    m_names.clear();
}

int DyeTask::rebuildList()
{
    freeList();
    // Set even when no list comes back, so that an empty folder counts as listed and is not read
    // again for each name asked by index.
    m_listed = true;
    LPSTR list = nullptr;
    const int count = GetDyeList(MainWindow(), &list);
    m_list = list;
    if (!list)
        return 0;
    // The block holds the names back to back, each with its terminator. For "Red" and then "T520"
    // the pointer moves on by 4 and then by 5 bytes.
    const char* p = list;
    for (int i = 0; i < count; ++i) {
        m_names.emplace_back(p);
        p += m_names.back().size() + 1;
    }
    m_count = count;
    return count;
}

const std::string* DyeTask::listName(int index) const
{
    // Null for a negative index or one past the last name; the pointer holds only until the list
    // is freed or rebuilt.
    return index >= 0 && index < static_cast<int>(m_names.size()) ? &m_names[static_cast<size_t>(index)] : nullptr;
}

BOOL DyeTask::OnShowTaskDlg(BOOL show)
{
    if (!show)
        return FALSE;
    std::string chosen;
    // Only OK is recorded, with the name that was chosen; a cancelled or failed dialog leaves no
    // statement.
    if (runManager("", chosen) == IDOK)
        PfxRecordFunction("VtDyeSelect(%s)", quoted(chosen).c_str());
    return TRUE;
}

INT_PTR DyeTask::runManager(const std::string& initial, std::string& chosen)
{
    return runManagerDialog(*this, initial, chosen);
}

// ---- Saving, deleting, applying ----

namespace {

// Whether the dye file may not be written: read-only, or out of reach (a
// name too long for a file, a folder that cannot be read); the words in
// `why`.
bool lockedOut(HWND mainWindow, const std::string& name, std::string& why)
{
    // Cleared first, because errno is what tells a write-protected file from one that cannot be
    // reached, and an older value would give the wrong words.
    errno = 0;
    if (!IsDyeReadOnly(mainWindow, name.c_str()))
        return false;
    const int reason = errno;
    // No error at all also means read-only: the file was reached and simply does not allow
    // writing.
    why = reason == 0 || reason == EACCES || reason == EPERM
        ? "the dye file of " + name + " is read-only"
        : "the dye file of " + name + " cannot be reached (" + std::strerror(reason) + ")";
    return true;
}

} // namespace

bool saveDye(HWND mainWindow, const std::string& name, int emission, int excitation, const BYTE* colour,
    int displayWavelength, std::string& why)
{
    if (lockedOut(mainWindow, name, why))
        return false;
    // Cleared so that the reason added below comes from this write; when it stays 0 the message
    // goes without one.
    errno = 0;
    if (!WriteDye(mainWindow, name.c_str(), emission, excitation, colour, displayWavelength)) {
        why = "the dye file of " + name + " could not be written";
        if (errno != 0)
            why += std::string(" (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool deleteDye(HWND mainWindow, const std::string& name, std::string& why, bool& missing)
{
    missing = false;
    if (lockedOut(mainWindow, name, why))
        return false;
    errno = 0;
    if (!DeleteDye(mainWindow, name.c_str())) {
        // Kept apart from the other failures so that VtDyeDelete can answer kNoDye for a dye that
        // does not exist and kFileFailed for the rest.
        missing = errno == ENOENT;
        why = missing ? "there is no dye file of " + name
                      : "the dye file of " + name + " could not be deleted (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

int applyToActive(HWND mainWindow, const char* command, const std::string& name, int mode, bool tint)
{
    const auto image = pfx::ActiveImage(mainWindow);
    if (image < 0)
        return say(command, MCR_NO_IMAGE, "no image is open to apply the dye to");
    int first = 0, count = 0;
    // The mode is checked before the dye is read, so a wrong mode is reported even when the dye
    // does not exist either. Up to stampFrames nothing on the image changes.
    if (!framesOf(image, mode, first, count))
        return say(command, MCR_BAD_ARGUMENT,
            "the frames to apply to must be APPLYTO_FRAME, APPLYTO_IMAGE or APPLYTO_PORTION, not "
                + std::to_string(mode));
    int emission = -1, excitation = -1, display = -1;
    BYTE colour[3] = {};
    if (!ReadDye(mainWindow, name.c_str(), &emission, colour, &excitation, &display))
        return say(command, MCR_BAD_ARGUMENT, "there is no dye " + name);
    Stamp stamp;
    stamp.name = name;
    stamp.emission = emission;
    stamp.excitation = excitation;
    stamp.tint = tint;
    if (tint)
        stamp.table = tintTable(colour);
    const Outcome o = stampFrames(image, first, count, stamp);
    // Runs also when stamping stopped early: the frames already done have changed, so they are
    // announced and the image is marked modified before the failure is reported.
    if (o.done > 0) {
        const auto window = reinterpret_cast<LPARAM>(pfx::ActiveWindow(mainWindow));
        for (const LONG tag : {kTagEmission, kTagExcitation}) {
            BroadcastRequest event {static_cast<int16_t>(TE_DOC_INFO_CHANGED), static_cast<WPARAM>(tag), window};
            pfx::Request(mainWindow, REQ_BROADCAST, &event);
        }
        if (tint) {
            // There may be no active window. Win32 takes a null handle as a request to redraw all
            // windows, hence the check.
            if (window)
                InvalidateRect(reinterpret_cast<HWND>(window), nullptr, FALSE);
            BroadcastRequest event {static_cast<int16_t>(TE_CAPTURE_PROPS), 1, window};
            pfx::Request(mainWindow, REQ_BROADCAST, &event);
        }
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    }
    if (o.result != 0)
        return say(command, o.result, "the colour table of a frame could not be allocated: " + shortfall(o));
    return 0;
}

} // namespace dye

using namespace dye;

// ---- The commands ----

LONG vtdye32::serveVtDyeSelect(const MacroCall& call)
{
    const Args a {call.request};
    char* buffer = a.count() > 0 ? MacroArgText(call.request, 0) : nullptr;
    if (!buffer)
        return say("VtDyeSelect", MCR_BAD_ARGUMENT, "no dye name buffer is given");
    // The caller's buffer is only read here: the name with its trailing
    // blanks cut is the first choice when two or more characters remain.
    std::string initial(buffer, strnlen(buffer, MAX_PATH));
    // For text of blanks only the search gives npos, and npos + 1 wraps to 0, so everything is
    // erased. "T520   " has its last other character at 3 and is cut to 4; "A  " becomes "A" and
    // is then dropped as too short.
    initial.erase(initial.find_last_not_of(' ') + 1);
    if (initial.size() < 2)
        initial.clear();
    std::string chosen;
    const INT_PTR answer = theModule().task(true)->runManager(initial, chosen);
    // Returns before the buffer is written, so after a cancel the caller still has its own text.
    if (answer != IDOK)
        return kCancelled;
    if (!putText(buffer, MAX_PATH, chosen))
        return say("VtDyeSelect", MCR_DOES_NOT_FIT, "the buffer is too small for the dye name " + chosen);
    return 0;
}

LONG vtdye32::serveVtDyeGet(const MacroCall& call)
{
    const Args a {call.request};
    auto* result = static_cast<LONG*>(a.address(2));
    if (!result)
        return say("VtDyeGet", MCR_BAD_ARGUMENT, "no variable is given for the result");
    const int attribute = a.word(1);
    // Handled before any dye is read, as the count needs no name. It also refreshes the list that
    // VtDyeGetStr reads by index, so call it after dyes were added or removed.
    if (attribute == 3) {
        *result = theModule().task(true)->rebuildList();
        return 0;
    }
    const std::string name = a.text(0);
    int emission = -1, excitation = -1, display = -1;
    BYTE colour[3] = {};
    // The dye is read before the attribute is looked at, so an unknown attribute of an unknown dye
    // is answered with kNoDye.
    if (!ReadDye(call.mainWindow, name.c_str(), &emission, colour, &excitation, &display))
        return say("VtDyeGet", kNoDye, "there is no dye " + name);
    switch (attribute) {
    case 1:
        *result = emission;
        return 0;
    // Packs the colour with red in the lowest byte: 200, 120, 37 gives 200 + 30720 + 2424832 =
    // 2455752.
    case 2:
        *result = colour[0] | colour[1] << 8 | colour[2] << 16;
        return 0;
    case 4:
        *result = excitation;
        return 0;
    default:
        return say("VtDyeGet", MCR_UNKNOWN_ATTRIBUTE, "attribute " + std::to_string(attribute) + " is not 1 to 4");
    }
}

LONG vtdye32::serveVtDyeAdd(const MacroCall& call)
{
    const Args a {call.request};
    const std::string name = a.text(0);
    const LONG emission = a.number(1), excitation = a.number(2);
    // The manager lists only dyes whose emission lies in 300-800 nm: a
    // file written for another emission would be no dye.
    if (emission < 300 || emission > 800)
        return say("VtDyeAdd", MCR_BAD_ARGUMENT,
            "the emission wavelength must lie in 300-800 nm, not " + std::to_string(emission));
    std::string why;
    // No colour and a display wavelength of -1 leave only the two wavelengths in the file.
    if (!saveDye(call.mainWindow, name, static_cast<int>(emission), static_cast<int>(excitation), nullptr, -1, why))
        return say("VtDyeAdd", kFileFailed, why);
    return 0;
}

LONG vtdye32::serveVtDyeGetStr(const MacroCall& call)
{
    const Args a {call.request};
    // The count is checked before the fourth argument is touched, which also covers the read of
    // sizes[3] below.
    char* out = a.count() > 3 ? MacroArgText(call.request, 3) : nullptr;
    if (!out)
        return say("VtDyeGetStr", MCR_BAD_ARGUMENT, "no text buffer is given");
    const LONG size = call.request->sizes[3];
    const int attribute = a.word(1);
    std::string text;
    if (attribute == 10) {
        char folder[MAX_PATH] = {};
        GetDyePath(call.mainWindow, folder);
        text = folder;
    } else if (attribute == 11) {
        DyeTask* task = theModule().task(true);
        // The list is built at the first request and then kept, so indexes stay the same from call
        // to call until the list is rebuilt.
        if (!task->listed())
            task->rebuildList();
        const int index = a.word(2);
        const std::string* name = task->listName(index);
        if (!name)
            return say("VtDyeGetStr", MCR_BAD_ARGUMENT,
                "dye " + std::to_string(index) + " is not one of the " + std::to_string(task->listCount())
                    + " dyes of the folder");
        text = *name;
    } else {
        return say("VtDyeGetStr", MCR_UNKNOWN_ATTRIBUTE, "attribute " + std::to_string(attribute) + " is not 10 or 11");
    }
    if (!putText(out, size, text))
        return say("VtDyeGetStr", MCR_DOES_NOT_FIT, "the buffer is too small for " + text);
    return 0;
}

LONG vtdye32::serveVtDyeSetStr(const MacroCall& call)
{
    const Args a {call.request};
    const int attribute = a.word(1);
    if (!a.hasText(2))
        return say("VtDyeSetStr", MCR_BAD_ARGUMENT, "no text is given");
    if (attribute != 10)
        return say("VtDyeSetStr", MCR_UNKNOWN_ATTRIBUTE, "attribute " + std::to_string(attribute) + " is not 10");
    const std::string folder = a.text(2);
    // MAX_PATH is 260, so 258 characters are the most: one more byte goes to the slash that may be
    // added and one to the terminator.
    if (folder.empty() || folder.size() >= MAX_PATH - 1)
        return say("VtDyeSetStr", MCR_BAD_ARGUMENT, "the dye folder must be a path of 1 to 258 characters");
    SetDyePath(call.mainWindow, folder.c_str());
    // Reads the setting back to learn whether it was stored. The folder may come back as given or
    // with a slash at its end, so "C:/dyes" matches both "C:/dyes" and "C:/dyes/".
    char stored[MAX_PATH] = {};
    GetDyePath(call.mainWindow, stored);
    std::string wanted = folder;
    if (wanted.back() != '/' && wanted.back() != '\\')
        wanted += '/';
    if (std::strcmp(stored, wanted.c_str()) != 0 && std::strcmp(stored, folder.c_str()) != 0)
        return say("VtDyeSetStr", kFileFailed, "the dye folder could not be stored in the settings");
    return 0;
}

LONG vtdye32::serveVtDyeApply(const MacroCall& call)
{
    const Args a {call.request};
    return applyToActive(call.mainWindow, "VtDyeApply", a.text(0), a.word(1), a.word(2) != 0);
}

LONG vtdye32::serveVtDyeEdit(const MacroCall&)
{
    return 0;
}

LONG vtdye32::serveVtDyeDelete(const MacroCall& call)
{
    const Args a {call.request};
    const std::string name = a.text(0);
    if (name.empty())
        return say("VtDyeDelete", MCR_BAD_ARGUMENT, "no dye is named");
    std::string why;
    bool missing = false;
    if (!deleteDye(call.mainWindow, name, why, missing))
        return say("VtDyeDelete", missing ? kNoDye : kFileFailed, why);
    return 0;
}

PFX_INTERFACE_FUNCTION(DyeDll)
PFX_RESOURCE_FUNCTION(DyeDll)
PFX_MACRO_ENTRY(MacroExecFunction1, DyeDll, vtdye32::kMacroExecFunction1Handlers)
