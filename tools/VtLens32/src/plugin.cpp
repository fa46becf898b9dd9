// The tool object, the task and the exports of the lens manager, declared
// through the tool kit: InterfaceFunction shows the manager from its menu
// item, MacroExecFunction1 serves the lens commands through the generated
// table.
#include "lens.h"

#include "corimg.h"
#include "kspfx/taskmenu.h"
#include "kspfx/tool.h"
#include "vtlens32_macro.h"
#include "vtmcall32_codes.h"
#include "vtproto/appmsg.h"
#include "vtutil/dyes.h"

#include <cstring>
#include <string>

namespace lens {

namespace {

// Runs the lens manager from the menu and answers the lens macro commands. Each serve function
// checks its argument count first, then its pointers and attribute, and only then calls the lens
// library or the task; most refusals go through refuse, which says the reason and hands back the
// code. The task owns a cached list of lens names that the count and name queries share. Asking
// for the count reads the folder again, while asking for a name uses the list as it stands, so a
// macro should ask for the count first and then for the names.
constexpr int kCount = 10;    // VtLensGetLong: the number of lenses
constexpr int kFolder = 20;   // VtLensGetStr, VtLensSetStr: the lens folder
constexpr int kLensName = 21; // VtLensGetStr: a lens of the list
// The smallest magnification that "%f" writes as more than 0.
constexpr float kMinWrittenMagnification = 0.000001f;

// Says a refusal of `command` on the error output and answers `code`.
LONG refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

} // namespace

// The task: the lens list of the macro commands.
class LensTask : public CkPluginTask {
public:
    explicit LensTask(HWND app)
        : CkPluginTask(app, kSection)
    {
    }
    // The list block belongs to the task and is released with it.
    ~LensTask() override { dropList(); }

    BOOL OnShowTaskDlg(BOOL show) override
    {
        if (!show)
            return FALSE;
        PfxSendPluginMessage(REQ_SET_BUSY_CODE, kHelpContext);
        std::string chosen;
        if (RunManager(*this, std::string(), &chosen)) {
            // VtLensSelect writes the chosen name back into its first argument, so the recorded
            // call passes a variable, and the line that fills this variable has to be recorded
            // before the call.
            PfxRecordString(("vtStrFixed = " + PfxMakeQuoteString(chosen.c_str())).c_str());
            PfxRecordFunction("VtLensSelect(vtStrFixed)");
        }
        return TRUE;
    }

    // The list made anew from the folder; the number of lenses.
    int rebuildList()
    {
        // The old block is released before its pointer is overwritten; otherwise it would leak.
        dropList();
        LPSTR block = nullptr;
        const int count = GetLensList(MainWindow(), &block);
        m_list = block;
        // Without a block the count is 0 whatever the call returned, so the count never promises
        // names that are not there.
        m_count = block ? count : 0;
        // Set even when no lens was found, so an empty list counts as made and is not read again
        // at each use.
        m_built = true;
        return m_count;
    }
    // Lens `index` of the list (made at the first use), null past its end.
    const char* lens(int index)
    {
        if (!m_built)
            rebuildList();
        // Covers negative indexes too, which a macro can pass; with 3 lenses the valid ones are 0
        // to 2.
        if (index < 0 || index >= m_count || !m_list)
            return nullptr;
        const char* name = m_list;
        // The names lie back to back, each with its terminator. In "10x", "Oil 40x" index 1 skips
        // 3 characters and 1 terminator and so starts at offset 4. The pointer returned points
        // into the block and is good only until the list is rebuilt or dropped.
        for (int i = 0; i < index; ++i)
            name += std::strlen(name) + 1;
        return name;
    }
    int count()
    {
        if (!m_built)
            rebuildList();
        return m_count;
    }

private:
    void dropList()
    {
        // The one place that frees the block. It also clears the pointer and the built flag, so a
        // second call does nothing and the next use makes the list anew.
        if (m_list)
            CorImgFreeMem(m_list);
        m_list = nullptr;
        m_count = 0;
        m_built = false;
    }

    LPSTR m_list = nullptr;
    int m_count = 0;
    bool m_built = false;
};

class LensTool : public pfx::TaskTool<LensTask> {
public:
    // Drops the task while the LensTool part of the object still exists, before the base class
    // destructor runs.
    ~LensTool() override { dropTask(); }

    int menu(const pfx::MenuCall& call) override { return pfx::ShowTaskFromMenu(*this, call); }
};

namespace {

LensTool& tool()
{
    return pfx::The<LensTool>();
}

// Keeps the low 16 bits with their sign: 65535 becomes -1, which the range checks of the callers
// then refuse.
int16_t argument16(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

// The argument slot holds the bits of a Single, not its numeric value: 0x3F800000 must come out as
// 1.0, where a plain conversion would give 1065353216. Copying the bytes reads them without
// breaking the aliasing rules.
float single(const MacroCall& call, int i)
{
    const auto bits = static_cast<uint32_t>(call.request->values[i]);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Has to pass before an argument is read, as it also refuses a null request. It says the refusal
// itself, so callers just return MCR_BAD_ARGUMENT.
bool enough(const MacroCall& call, int count, const char* command, const char* arguments)
{
    if (call.request && call.request->argCount >= count)
        return true;
    refuse(command, MCR_BAD_ARGUMENT, std::string("the arguments ") + arguments + " are needed");
    return false;
}

// `text` into the request's output text `i`: -7 when it does not fit.
LONG answerText(const MacroCall& call, int i, const std::string& text, const char* command)
{
    char* out = MacroArgText(call.request, i);
    if (!out)
        return refuse(command, MCR_BAD_ARGUMENT, "no text buffer is given");
    // The terminator counts towards the size: "Oil 40x" needs 8 bytes, so a buffer of 8 takes it
    // and one of 7 is refused with nothing written.
    const LONG room = call.request->sizes[i];
    if (room > 0 && text.size() + 1 > static_cast<size_t>(room))
        return refuse(command, MCR_DOES_NOT_FIT,
            "the buffer holds " + std::to_string(room) + " bytes, the answer needs " + std::to_string(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

} // namespace

} // namespace lens

using namespace lens;

// The first argument works both ways: it brings the lens to start at and takes the one chosen. The
// buffer is written only after the manager ended with OK, so a cancelled choice leaves it as it
// was.
LONG vtlens32::serveVtLensSelect(const MacroCall& call)
{
    if (!enough(call, 1, "VtLensSelect", "lensName"))
        return MCR_BAD_ARGUMENT;
    char* buffer = MacroArgText(call.request, 0);
    if (!buffer)
        return refuse("VtLensSelect", MCR_BAD_ARGUMENT, "no lens name buffer is given");
    const LONG room = call.request->sizes[0];
    // The initial choice is read, never cut in the caller's buffer.
    std::string initial(buffer, room > 0 ? strnlen(buffer, static_cast<size_t>(room)) : std::strlen(buffer));
    // Trailing blanks go first, because the length test after them decides whether a name was
    // given: "A " shrinks to "A", falls below two characters and leaves the choice to the list.
    while (!initial.empty() && initial.back() == ' ')
        initial.pop_back();
    if (initial.size() < 2)
        initial.clear();
    LensTask* task = tool().task(true);
    if (!task)
        return MCR_NO_MEMORY;
    std::string chosen;
    if (!RunManager(*task, initial, &chosen))
        return MCR_ABSENT;
    return answerText(call, 0, chosen, "VtLensSelect");
}

LONG vtlens32::serveVtLensGetSng(const MacroCall& call)
{
    if (!enough(call, 3, "VtLensGetSng", "lensName, attribute, value"))
        return MCR_BAD_ARGUMENT;
    const char* name = MacroArgText(call.request, 0);
    const int attribute = argument16(call, 1);
    // This slot carries the address of the caller's Single, which is written only once the lens
    // has been read.
    auto* out = reinterpret_cast<float*>(call.request->values[2]);
    if (!out)
        return refuse("VtLensGetSng", MCR_BAD_ARGUMENT, "no result variable is given");
    // The attribute less 1 is the index into the values below, so this range keeps the access
    // inside the array: 2, the aperture, reads values[1].
    if (attribute < 1 || attribute > 3)
        return refuse("VtLensGetSng", MCR_BAD_ARGUMENT,
            "attribute must be LENS_MAGNIFICATION, LENS_APERTURE or LENS_REFINDEX (1-3), not "
                + std::to_string(attribute));
    double values[3];
    if (!ReadLens(call.mainWindow, name ? name : "", &values[0], &values[1], &values[2]))
        return refuse(
            "VtLensGetSng", MCR_NO_IMAGE, std::string("the lens \"") + (name ? name : "") + "\" cannot be read");
    *out = static_cast<float>(values[attribute - 1]);
    return 0;
}

LONG vtlens32::serveVtLensAdd(const MacroCall& call)
{
    if (!enough(call, 4, "VtLensAdd", "lensName, magnification, aperture, refIndex"))
        return MCR_BAD_ARGUMENT;
    const char* name = MacroArgText(call.request, 0);
    // The values come as Singles and are checked as Singles: 0.01 is the
    // smallest aperture a macro can give, though its Single lies below the
    // double 0.01.  A magnification the file would hold as "0.000000" is
    // refused too: read back it would be no lens.
    const float magnification = single(call, 1), aperture = single(call, 2), index = single(call, 3);
    // The first failed test names the reason. The ranges are written as negated conditions so that
    // a NaN, for which every comparison is false, is refused as well.
    const char* wrong = nullptr;
    if (!name || !*name)
        wrong = "no lens is named";
    else if (!(magnification >= kMinWrittenMagnification && magnification <= static_cast<float>(kMaxMagnification)))
        wrong = "magnification must lie in 0.000001 to 3000";
    else if (!(aperture >= static_cast<float>(kMinAperture) && aperture <= static_cast<float>(kMaxAperture)))
        wrong = "aperture must lie in 0.01 to 2";
    else if (!(index >= static_cast<float>(kMinIndex) && index <= static_cast<float>(kMaxIndex)))
        wrong = "refIndex must lie in 1 to 3";
    if (wrong)
        return refuse("VtLensAdd", MCR_BAD_ARGUMENT, wrong);
    if (!WriteLens(call.mainWindow, name, magnification, aperture, index))
        return refuse("VtLensAdd", -1, std::string("the lens \"") + name + "\" could not be written");
    return 0;
}

LONG vtlens32::serveVtLensGetLong(const MacroCall& call)
{
    if (!enough(call, 2, "VtLensGetLong", "attribute, value"))
        return MCR_BAD_ARGUMENT;
    const int attribute = argument16(call, 0);
    auto* out = reinterpret_cast<int32_t*>(call.request->values[1]);
    if (!out)
        return refuse("VtLensGetLong", MCR_BAD_ARGUMENT, "no result variable is given");
    if (attribute != kCount)
        return refuse(
            "VtLensGetLong", MCR_BAD_ARGUMENT, "attribute must be LENS_COUNT (10), not " + std::to_string(attribute));
    // Checked last, so a wrong attribute or a missing result variable creates no task and reads no
    // folder.
    LensTask* task = tool().task(true);
    if (!task)
        return MCR_NO_MEMORY;
    *out = task->rebuildList();
    return 0;
}

LONG vtlens32::serveVtLensGetStr(const MacroCall& call)
{
    if (!enough(call, 3, "VtLensGetStr", "attribute, index, text"))
        return MCR_BAD_ARGUMENT;
    const int attribute = argument16(call, 0), index = argument16(call, 1);
    if (!MacroArgText(call.request, 2))
        return refuse("VtLensGetStr", MCR_BAD_ARGUMENT, "no text buffer is given");
    // The folder is answered without the task or its list.
    if (attribute == kFolder) {
        char folder[MAX_PATH] = {};
        GetLensPath(call.mainWindow, folder);
        return answerText(call, 2, folder, "VtLensGetStr");
    }
    if (attribute != kLensName)
        return refuse("VtLensGetStr", MCR_UNKNOWN_ATTRIBUTE,
            "attribute must be LENS_FOLDER or LENS_NAME (20, 21), not " + std::to_string(attribute));
    LensTask* task = tool().task(true);
    if (!task)
        return MCR_NO_MEMORY;
    // Does not look at the folder again once the list is made: a lens added or deleted since then
    // shows up only after the next LENS_COUNT query. Indexes start at 0.
    const char* name = task->lens(index);
    if (!name)
        return refuse("VtLensGetStr", MCR_BAD_ARGUMENT,
            "index " + std::to_string(index) + " is not one of the " + std::to_string(task->count()) + " lenses");
    return answerText(call, 2, name, "VtLensGetStr");
}

LONG vtlens32::serveVtLensSetStr(const MacroCall& call)
{
    if (!enough(call, 2, "VtLensSetStr", "attribute, text"))
        return MCR_BAD_ARGUMENT;
    const int attribute = argument16(call, 0);
    const char* text = MacroArgText(call.request, 1);
    if (!text)
        return refuse("VtLensSetStr", MCR_BAD_ARGUMENT, "no text is given");
    if (attribute != kFolder)
        return refuse("VtLensSetStr", MCR_UNKNOWN_ATTRIBUTE,
            "attribute must be LENS_FOLDER (20), not " + std::to_string(attribute));
    // The folder is kept with a separator at its end in a 260-byte buffer
    // with its terminator: a longer one would not be stored at all.
    const size_t length = strnlen(text, MAX_PATH + 1);
    // The length test guards the look at the last character, which an empty text does not have.
    const bool separated = length > 0 && (text[length - 1] == '/' || text[length - 1] == '\\');
    // Leaves room for the separator, if it is missing, and the terminator. With MAX_PATH 260, 258
    // characters without a separator count as 259 and pass, 259 without one count as 260 and are
    // refused, and 259 ending in a separator pass.
    if (length + (separated ? 0 : 1) >= MAX_PATH)
        return refuse("VtLensSetStr", MCR_BAD_ARGUMENT,
            "the lens folder must be a path of at most " + std::to_string(MAX_PATH - 2) + " characters");
    SetLensPath(call.mainWindow, text);
    return 0;
}

LONG vtlens32::serveVtLensApply(const MacroCall& call)
{
    if (!enough(call, 2, "VtLensApply", "lensName, applyTo"))
        return MCR_BAD_ARGUMENT;
    std::string why;
    // ApplyLens checks the mode and the lens itself, and its negative codes go back to the macro
    // unchanged, with the reason it left in `why`.
    const int result = ApplyLens(call.mainWindow, MacroArgText(call.request, 0), argument16(call, 1), &why);
    return result == 0 ? 0 : refuse("VtLensApply", result, why);
}

LONG vtlens32::serveVtLensDelete(const MacroCall& call)
{
    if (!enough(call, 1, "VtLensDelete", "lensName"))
        return MCR_BAD_ARGUMENT;
    const char* text = MacroArgText(call.request, 0);
    const std::string name = text ? text : "";
    // Asked before deleting, so that a read-only lens gets its own message and is never handed to
    // DeleteLens.
    if (IsLensReadOnly(call.mainWindow, name.c_str()))
        return refuse("VtLensDelete", -1, "the lens \"" + name + "\" is read-only");
    if (!DeleteLens(call.mainWindow, name.c_str())) {
        double none = 0;
        // Tells the two failures apart after the fact: a lens that cannot be read is reported as
        // absent, one that still reads as not deletable. The value read is thrown away.
        if (!ReadLens(call.mainWindow, name.c_str(), &none, nullptr, nullptr))
            return refuse("VtLensDelete", MCR_NO_IMAGE, "there is no lens \"" + name + "\"");
        return refuse("VtLensDelete", -1, "the lens \"" + name + "\" could not be deleted");
    }
    return 0;
}

PFX_INTERFACE_FUNCTION(LensTool)
PFX_RESOURCE_FUNCTION(LensTool)
PFX_MACRO_ENTRY(MacroExecFunction1, LensTool, vtlens32::kMacroExecFunction1Handlers)
