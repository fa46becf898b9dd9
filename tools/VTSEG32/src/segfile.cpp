// Range files (*.rge): read whole, checked, then applied; written through
// a temporary file renamed over the target.
#include "segfile.h"

#include "rangetext.h"
#include "segfile_apply.h"
#include "segmodel.h"
#include "segpreview.h"

#include "kspfx/host.h"
#include "vtsys/commdlg.h"
#include "opxop.h"
#include "vtbase/safefile.h"
#include "vtutil/basicstr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace seg {

namespace {

// A range file holds at most 16 classes of 32768 cube lines of some 42
// bytes: anything much longer is no range file.
constexpr off_t kMaxFileBytes = off_t(64) << 20;

std::string systemPath(const char* path)
{
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// The whole file: 0, -1 (it cannot be opened or read), -999 (no memory).
int readWhole(const std::string& path, std::string& text, std::string* why)
{
    auto fail = [&](int code, const std::string& reason) {
        if (why)
            *why = reason;
        return code;
    };
    if (path.empty())
        return fail(-1, "no file named");
    // Not blocking: a pipe named as the file must not hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(-1, "cannot open \"" + path + "\" (" + std::strerror(errno) + ")");
    struct stat st { };
    int code = 0;
    std::string reason;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        code = -1;
        reason = "\"" + path + "\" is not a file";
    } else if (st.st_size > kMaxFileBytes) {
        code = -1;
        reason = "\"" + path + "\" is too long for a range file";
    } else {
        try {
            text.assign(static_cast<size_t>(st.st_size), '\0');
        } catch (const std::bad_alloc&) {
            code = -999;
            reason = "no memory for the text of \"" + path + "\"";
        }
        size_t done = 0;
        while (code == 0 && done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                code = -1;
                reason = "cannot read \"" + path + "\" (" + std::strerror(errno) + ")";
            }
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        text.resize(done);
    }
    ::close(fd);
    return code ? fail(code, reason) : 0;
}

// One colour between the RGB and HSI models at the depth of a colour type.
void convertColour(int type, bool toHsi, int values[3])
{
    const int depth = type == 3 ? 0 : type == 8 ? 100 : 200;
    const int from = toHsi ? depth + OPX_MODEL_RGB : depth + OPX_MODEL_HSI;
    const int to = toHsi ? depth + OPX_MODEL_HSI : depth + OPX_MODEL_RGB;
    if (depth == 0) {
        BYTE v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = static_cast<BYTE>(std::clamp(values[i], 0, 255));
        if (OpxOpConvertRow(v, to, v, from, 1) == 0)
            for (int i = 0; i < 3; ++i)
                values[i] = v[i];
    } else {
        WORD v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = static_cast<WORD>(std::clamp(values[i], 0, 65535));
        if (OpxOpConvertRow(v, to, v, from, 1) == 0)
            for (int i = 0; i < 3; ++i)
                values[i] = v[i];
    }
}

uint16_t* allocateCube(int d)
{
    const DWORD bytes = DWORD(d) * DWORD(d) * DWORD(d) * sizeof(uint16_t);
    return static_cast<uint16_t*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, bytes));
}

// The record follows a file's colour model, as the histogram page's model
// list does: its histogram and HSI copy are those of the new model.
void switchModel(CSegProp& prop, int model)
{
    prop.colorModel = model;
    ComputeHistogram(prop);
    if (model == SEG_MODEL_HSI)
        HsiImageOf(prop);
    else
        FreeHsiImage(prop);
}

// The file name the dialogs offer by image class.
const char* defaultName(int type)
{
    static const char* const names[] = {nullptr, "gray8.rge", "palette.rge", "rgb24.rge", "gray12.rge", "float.rge",
        "gray16.rge", nullptr, "rgb36.rge", "rgb48.rge"};
    return type >= 0 && type < 10 ? names[type] : nullptr;
}

// The folder and name of the last dialog, kept from one to the next.
std::string& lastFolder()
{
    static std::string folder;
    return folder;
}

std::string& lastName()
{
    static std::string name = "color";
    return name;
}

// The dialogs' texts.
const char kFilter[] = "ｶﾗｰﾚﾝｼﾞﾌｧｲﾙ (*.RGE)\0*.rge\0";
const char kTitleLoad[] = "ﾚﾝｼﾞ設定をﾛｰﾄﾞします";
const char kTitleMerge[] = "ﾚﾝｼﾞ設定をﾏｰｼﾞします";
const char kTitleSave[] = "ﾚﾝｼﾞ設定を保存します";
const char kAskReplace[] = "既存のﾚﾝｼﾞを置き換えますか? Yes＝置き換える No＝置き換えずに追加する";
const char kAskDiscard[] = "既存のﾚﾝｼﾞは全て破棄されます｡続けますか?";

// Asks for a file in the open or save dialog; empty when cancelled.
std::string askRangeFile(HWND owner, const CSegProp& prop, bool save, const char* title)
{
    if (const char* name = defaultName(prop.imageType))
        lastName() = name;
    const DWORD flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST
        | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    std::string path = pfx::AskFile(owner, save, kFilter, lastFolder().c_str(), title, flags, lastName(), "rge");
    if (path.empty())
        return path;
    const size_t slash = path.find_last_of("/\\");
    lastFolder() = slash == std::string::npos ? std::string() : path.substr(0, slash);
    lastName() = slash == std::string::npos ? path : path.substr(slash + 1);
    return path;
}

} // namespace

int LoadRangeFile(CSegProp& prop, const char* path, int merge, std::string* why)
{
    std::string text;
    if (const int code = readWhole(systemPath(path), text, why))
        return code;
    segtext::RangeText file;
    try {
        file = segtext::ParseRangeText(text);
    } catch (const std::bad_alloc&) {
        if (why)
            *why = "no memory for the ranges of the file";
        return -999;
    }
    if (CheckRangeText(prop, file, why) != 0)
        return -1;
    RangeApply with;
    with.divisionCount = &tool().cubeDivisionCount;
    with.switchModel = switchModel;
    with.freeCube = FreeCube;
    with.allocateCube = allocateCube;
    with.convert = convertColour;
    const int divisionsBefore = tool().cubeDivisionCount;
    if (const int code = ApplyRangeText(prop, file, merge != 0, with)) {
        if (why)
            *why = "no memory for the colour cube";
        return code;
    }
    // Every cube is read at the library's division count: the cubes of
    // other images, made at the count before, go.
    if (tool().cubeDivisionCount != divisionsBefore)
        for (CSegProp* other : tool().records)
            if (other != &prop)
                FreeCube(*other);
    return 0;
}

int SaveRangeFile(CSegProp& prop, const char* path, std::string* why)
{
    const std::string target = systemPath(path);
    if (target.empty()) {
        if (why)
            *why = "no file named";
        return -1;
    }
    std::string text;
    try {
        text = FormatRangeRecord(prop, tool().cubeDivisionCount, convertColour);
    } catch (const std::bad_alloc&) {
        if (why)
            *why = "no memory for the text of the ranges";
        return -999;
    }
    if (const int err = vtbase::writeFileSafely(target, text)) {
        if (why)
            *why = "cannot write \"" + target + "\" (" + std::strerror(err) + ")";
        return -1;
    }
    return 0;
}

void LoadRangesDialog(HWND owner, CSegProp& prop, int merge)
{
    const std::string path = askRangeFile(owner, prop, false, merge ? kTitleMerge : kTitleLoad);
    if (path.empty())
        return;
    if (prop.classCount > 1 || prop.classes[0].defined) {
        if (IsColourType(prop.imageType)) {
            const int answer = pfx::Message(MainWindow(), owner, Caption(), kAskReplace, MB_YESNO | MB_ICONWARNING);
            merge = answer == IDNO;
        } else if (pfx::Message(MainWindow(), owner, Caption(), kAskDiscard, MB_YESNO | MB_ICONWARNING) != IDYES) {
            return;
        }
    }
    std::string why;
    if (LoadRangeFile(prop, path.c_str(), merge, &why) != 0) {
        pfx::Message(MainWindow(), owner, Caption(), kTextCannotLoad + ("\n" + why), MB_OK | MB_ICONWARNING);
        return;
    }
    if (prop.tabPage == SEG_PAGE_CUBE)
        UpdateCubePreview(prop);
    else
        UpdatePreview(prop);
    Record(std::string(merge ? "VtSegMerge" : "VtSegLoad") + "(" + KsBasicQuote(path) + ")");
}

void SaveRangesDialog(CSegProp& prop)
{
    const std::string path = askRangeFile(CurrentPage(), prop, true, kTitleSave);
    if (path.empty())
        return;
    std::string why;
    if (SaveRangeFile(prop, path.c_str(), &why) != 0) {
        Warn("ﾚﾝｼﾞ設定を保存できません｡\n" + why);
        return;
    }
    Record("VtSegSave(" + KsBasicQuote(path) + "," + (prop.saveFlag == 1 ? "1" : "0") + ")");
}

} // namespace seg
