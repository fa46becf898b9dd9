// VtDcMeasList: the column list saved as a measurement list file and loaded
// back, every stored measurement resolved against the registry (starting
// the tool of a known data set that has not registered yet), placeholders
// kept for those still missing.
#include "collector.h"
#include "dclfile.h"
#include "macroargs.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstring>

namespace vtdata {

namespace {

constexpr const char* kCommand = "VtDcMeasList";
constexpr const char* kLoadError = "File Load Error";

// A message box for the user; while a macro runs nobody reads one (the
// command's refusal says it on the error output).
void tell(CollectorTool& t, const std::string& text)
{
    if (!t.macroRunning())
        pfx::Message(t.mainWindow(), t.mainWindow(), kLoadError, text, MB_OK | MB_ICONWARNING);
}

LONG save(CollectorTool& t, CollectorTask& task, const std::string& path)
{
    if (path.empty())
        return pfx::SayRefusal(kCommand, kBadArgument, "no file is named");
    std::vector<DclEntry> entries;
    for (const auto& e : task.columns.entries()) {
        DclEntry d;
        d.subIndex = e->subIndex;
        d.varName = e->varName;
        d.dataSet = e->dataSet;
        d.name = e->name.value_or("");
        if (e->userMeasurement) {
            d.userName = e->userMeasurement->name;
            d.expression = e->userMeasurement->expression;
        }
        entries.push_back(std::move(d));
    }
    if (const int error = saveDcl(path, entries); error != 0)
        return pfx::SayRefusal(kCommand, kBadArgument,
            "the measurement list \"" + path + "\" cannot be written (" + std::strerror(error) + ")");
    t.record("VtDcMeasList(DC_SAVE," + PfxMakeQuoteString(path.c_str()) + ")");
    return 0;
}

// Adds the list's entry to the column list; the "data set:name" line of a
// measurement no source has registered (a placeholder then stands for it).
std::string addListed(CollectorTool& t, CollectorTask& task, const DclEntry& d)
{
    if (d.isUserDefined()) {
        auto definition = std::make_unique<UserMeasurementDef>();
        definition->name = d.userName;
        definition->expression = d.expression;
        const int r = t.registry.find(kUserMeasurementName, kUserSource, -1);
        if (r >= 0)
            t.addEntry(task, t.registry.at(r), d.subIndex, std::move(definition));
        return {};
    }
    if (task.columns.find(d.name, d.dataSet.c_str(), d.subIndex) >= 0)
        return {};
    int r = t.registry.find(d.name, d.dataSet.c_str(), -1);
    if (r < 0 && t.startSource(d.dataSet))
        r = t.registry.find(d.name, d.dataSet.c_str(), -1);
    if (r >= 0) {
        t.addEntry(task, t.registry.at(r), d.subIndex, nullptr);
        return {};
    }
    t.addPlaceholder(task, d.name, d.dataSet, d.subIndex);
    return d.dataSet + ":" + d.name + "\n";
}

LONG load(CollectorTool& t, CollectorTask& task, const std::string& path)
{
    if (!task.table.empty()) {
        if (!t.macroRunning()
            && pfx::Message(t.mainWindow(), t.mainWindow(), "警告", "データテーブルから全ての行を削除します",
                   MB_OKCANCEL | MB_ICONWARNING)
                != IDOK)
            return 0; // cancelled: table and list as they were
        t.reset(task);
    }
    if (path.empty())
        return pfx::SayRefusal(kCommand, kBadArgument, "no file is named");
    const DclRead read = loadDcl(path);
    // A list that cannot be read whole changes nothing: the columns the
    // user had stay, and nothing is recorded.
    if (read.status != DclStatus::Ok) {
        const std::string why = read.status == DclStatus::CannotOpen
            ? "The measurement list \"" + path + "\" cannot be opened."
            : std::string(dclStatusText(read.status));
        tell(t, why);
        return pfx::SayRefusal(kCommand, kBadArgument, why);
    }
    task.columns.deleteAll();
    std::string missing;
    for (const DclEntry& d : read.entries) {
        missing += addListed(t, task, d);
        if (!d.varName.empty()) {
            for (const auto& e : task.columns.entries())
                if (d.isUserDefined()
                        ? (e->userMeasurement && e->userMeasurement->name == d.userName && e->subIndex == d.subIndex)
                        : (e->name && equalNoCase(*e->name, d.name) && equalNoCase(e->dataSet, d.dataSet)
                            && e->subIndex == d.subIndex))
                    e->varName = d.varName;
        }
    }
    t.record("VtDcMeasList(DC_LOAD," + PfxMakeQuoteString(path.c_str()) + ")");
    if (!missing.empty() && !t.macroRunning())
        pfx::Message(t.mainWindow(), t.mainWindow(), "Invalid Measurements",
            "次の測定項目は登録されていません:\n" + missing
                + "対応する測定機能で測定項目を生成してからやり直して下さい",
            MB_OK | MB_ICONWARNING);
    return 0;
}

} // namespace

LONG SaveMeasurementList(CollectorTask& task, const std::string& path)
{
    return save(tool(), task, path);
}

LONG LoadMeasurementList(CollectorTask& task, const std::string& path)
{
    return load(tool(), task, path);
}

} // namespace vtdata

using namespace vtdata;

LONG vtdata32::serveVtDcMeasList(const MacroCall& call)
{
    if (!slotsAre(call, {Slot::Value, Slot::Text}, kCommand))
        return kBadArgument;
    CollectorTool& t = tool();
    CollectorTask& task = *t.collector(true);
    const int mode = arg16(call, 0);
    const std::string path = argText(call, 1);
    switch (mode) {
    case 0: // DC_LOAD
        return load(t, task, path);
    case 1: // DC_SAVE
        return save(t, task, path);
    default:
        return pfx::SayRefusal(
            kCommand, kBadArgument, "mode " + std::to_string(mode) + " is neither DC_LOAD nor DC_SAVE");
    }
}
