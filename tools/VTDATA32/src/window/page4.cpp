// The output page: the data list or the statistics to a text file (new or
// appended to), the clipboard, the printer or a spreadsheet, with or
// without row and column titles, and the auto-save log that receives the
// newest block after every collection.  The output itself is OutputTable
// (savedata.cpp); the page keeps its choices in the tool's settings.
#include "window.h"

#include "kspfx/kspfx.h"
#include "ksgrid32.h"
#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>

#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 130;

enum : int {
    kIdToFile = 1008,
    kIdAppendToFile = 1009,
    kIdToClipboard = 1014,
    kIdToPrinter = 1015,
    kIdToSpreadsheet = 1016,
    kIdDataList = 1010,
    kIdStatistics = 1011,
    kIdColumnTitles = 1012,
    kIdRowTitles = 1013,
    kIdSpreadsheetOptions = 1017,
    kIdOutput = 1018,
    kIdAutoSave = 1042,
    kIdLogName = 1043,
    kIdBrowse = 1044,
    kIdLogLabel = 1045,
};

// The destinations in the order of their setting.
constexpr int kDestinationIds[] = {kIdToFile, kIdAppendToFile, kIdToClipboard, kIdToPrinter, kIdToSpreadsheet};

constexpr const char* kFilter = "ﾃｷｽﾄﾌｧｲﾙ(*.txt)\0*.txt\0すべてのファイル(*.*)\0*.*\0";

using namespace vtutil::styles;
constexpr DWORD kChild = WS_CHILD;

const VtDlgItem kItems[] = {
    {-1, "BUTTON", "出力先", kChild | kFrame, 0, 4, 2, 130, 92},
    {kIdToFile, "BUTTON", "ファイル", kChild | kRadio | WS_GROUP, 0, 10, 14, 120, 10},
    {kIdAppendToFile, "BUTTON", "ファイルに追加", kChild | kRadio, 0, 10, 28, 120, 10},
    {kIdToClipboard, "BUTTON", "クリップボード", kChild | kRadio, 0, 10, 42, 120, 10},
    {kIdToPrinter, "BUTTON", "プリンタ", kChild | kRadio, 0, 10, 56, 120, 10},
    {kIdToSpreadsheet, "BUTTON", "表計算ソフトへデータ転送", kChild | kRadio, 0, 10, 70, 120, 10},
    {-1, "BUTTON", "出力内容", kChild | kFrame | WS_GROUP, 0, 140, 2, 126, 92},
    {kIdDataList, "BUTTON", "データリスト", kChild | kRadio | WS_GROUP, 0, 146, 14, 114, 10},
    {kIdStatistics, "BUTTON", "統計", kChild | kRadio, 0, 146, 28, 114, 10},
    {kIdColumnTitles, "BUTTON", "列タイトル", kChild | kCheck | WS_GROUP, 0, 146, 48, 114, 10},
    {kIdRowTitles, "BUTTON", "行タイトル", kChild | kCheck, 0, 146, 62, 114, 10},
    {kIdOutput, "BUTTON", "出力", kChild | kButton, 0, 146, 76, 50, 14},
    {kIdSpreadsheetOptions, "BUTTON", "転送オプション...", kChild | kButton, 0, 10, 98, 90, 14},
    {-1, "BUTTON", "自動保存ログ", kChild | kFrame, 0, 4, 118, 262, 62},
    {kIdAutoSave, "BUTTON", "収集のたびに最新のデータブロックをログファイルに追加", kChild | kCheck, 0, 10, 130, 250,
        10},
    {kIdLogLabel, "STATIC", "ログファイル:", kChild | kLabel, 0, 10, 146, 60, 10},
    {kIdLogName, "EDIT", "", kChild | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 10, 158, 196, 12},
    {kIdBrowse, "BUTTON", "参照...", kChild | kButton, 0, 210, 157, 50, 14},
};
const VtDlgTemplate kTemplate
    = {nullptr, kTemplateId, "出力", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class OutputPage : public ControlsPage {
public:
    explicit OutputPage(CollectorTask& task)
        : ControlsPage(task, kTemplate)
    {
        const CkSetting settings(task.MainWindow(), kTaskName);
        m_saveTo = settings.GetInt("SaveTo", kToFile);
        if (m_saveTo < kToFile || m_saveTo > kToSpreadsheet)
            m_saveTo = kToFile;
        m_statistics = settings.GetInt("SaveWhat", 0) == 1;
        CollectSettings& s = task.settings;
        s.saveRowTitles = settings.GetInt("SaveRowTitles", 1) != 0;
        s.saveColumnTitles = settings.GetInt("SaveColTitles", 1) != 0;
        s.autoSave = settings.GetInt("AutoSaveLog", 0) != 0;
        s.logName = std::string(cutText(settings.GetString("LogFileName", ""), MAX_PATH - 1));
    }
    ~OutputPage() override
    {
        CkSetting settings(m_task.MainWindow(), kTaskName);
        const CollectSettings& s = m_task.settings;
        settings.SetInt("SaveTo", m_saveTo);
        settings.SetInt("SaveWhat", m_statistics ? 1 : 0);
        settings.SetInt("SaveRowTitles", s.saveRowTitles ? 1 : 0);
        settings.SetInt("SaveColTitles", s.saveColumnTitles ? 1 : 0);
        settings.SetInt("AutoSaveLog", s.autoSave ? 1 : 0);
        settings.SetString("LogFileName", s.logName.c_str());
    }
    OutputPage(const OutputPage&) = delete;
    OutputPage& operator=(const OutputPage&) = delete;

    void activate() override { refresh(); }
    void refresh() override;

protected:
    void initialise() override;
    void command(int id, int code) override;

private:
    void read();
    void enable();
    void showLogName();
    void browse();

    int m_saveTo = kToFile;
    bool m_statistics = false;
    bool m_showing = false;
};

void OutputPage::read()
{
    for (int i = 0; i <= kToSpreadsheet; ++i)
        if (checked(kDestinationIds[i]))
            m_saveTo = i;
    m_statistics = checked(kIdStatistics);
    CollectSettings& s = m_task.settings;
    s.saveColumnTitles = checked(kIdColumnTitles);
    s.saveRowTitles = checked(kIdRowTitles);
    s.autoSave = checked(kIdAutoSave);
}

void OutputPage::enable()
{
    EnableWindow(item(kIdOutput), !m_task.table.empty());
    const bool log = m_task.settings.autoSave != 0;
    for (int id : {kIdLogLabel, kIdLogName, kIdBrowse})
        EnableWindow(item(id), log);
}

void OutputPage::showLogName()
{
    char now[MAX_PATH + 1] = "";
    GetDlgItemText(window(), kIdLogName, now, sizeof now);
    if (m_task.settings.logName != now) {
        m_showing = true;
        SetDlgItemText(window(), kIdLogName, m_task.settings.logName.c_str());
        m_showing = false;
    }
}

// The page shows the task's state: the settings a macro may have changed
// and whether there is anything to put out.
void OutputPage::refresh()
{
    if (!window())
        return;
    check(kIdAutoSave, m_task.settings.autoSave != 0);
    showLogName();
    enable();
}

void OutputPage::browse()
{
    const std::string path
        = pfx::AskFile(window(), true, kFilter, nullptr, nullptr, OFN_HIDEREADONLY, m_task.settings.logName, "txt");
    if (path.empty())
        return;
    m_task.settings.logName = std::string(cutText(path, MAX_PATH - 1));
    showLogName();
    CkSetting(m_task.MainWindow(), kTaskName).SetString("LogFileName", m_task.settings.logName.c_str());
    RecordWindowStatement(
        m_task, "VtDcSetStr(DC_LOG_NAME, " + PfxMakeQuoteString(m_task.settings.logName.c_str()) + ")");
}

void OutputPage::command(int id, int code)
{
    if (m_showing)
        return;
    if (id == kIdLogName) {
        if (code != EN_CHANGE)
            return;
        char text[MAX_PATH + 1] = "";
        GetDlgItemText(window(), kIdLogName, text, sizeof text);
        m_task.settings.logName = std::string(cutText(text, MAX_PATH - 1));
        CkSetting(m_task.MainWindow(), kTaskName).SetString("LogFileName", m_task.settings.logName.c_str());
        return;
    }
    if (code != BN_CLICKED)
        return;
    read();
    const CollectSettings& s = m_task.settings;
    switch (id) {
    case kIdOutput:
        if (!m_task.table.empty())
            OutputTable(m_task, {}, m_statistics, m_saveTo,
                (s.saveColumnTitles ? 0 : kGridNoColumnTitles) | (s.saveRowTitles ? 0 : kGridNoRowTitles));
        break;
    case kIdSpreadsheetOptions:
        DDEoptions(window());
        break;
    case kIdAutoSave:
        enable();
        CkSetting(m_task.MainWindow(), kTaskName).SetInt("AutoSaveLog", s.autoSave ? 1 : 0);
        RecordWindowStatement(m_task, "VtDcSet(DC_AUTO_SAVE, " + std::to_string(s.autoSave ? 1 : 0) + ")");
        break;
    case kIdBrowse:
        browse();
        break;
    default:
        break;
    }
}

void OutputPage::initialise()
{
    SendMessage(item(kIdLogName), EM_LIMITTEXT, MAX_PATH - 1, 0);
    for (int i = 0; i <= kToSpreadsheet; ++i)
        check(kDestinationIds[i], i == m_saveTo);
    check(m_statistics ? kIdStatistics : kIdDataList, true);
    check(kIdColumnTitles, m_task.settings.saveColumnTitles);
    check(kIdRowTitles, m_task.settings.saveRowTitles);
    refresh();
}

} // namespace

std::unique_ptr<CollectorPage> MakeOutputPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) OutputPage(task));
}

} // namespace vtdata
