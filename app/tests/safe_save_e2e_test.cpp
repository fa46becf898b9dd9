// Files saved by a BASIC macro run headless replace the old file only when
// whole: a save that cannot finish keeps the old file and leaves nothing
// beside it, and a save removes the temporary files that killed saves left
// in its folder, but not those of a save still running.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <utility>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using batch_run::Outcome;
using batch_run::runMacro;

struct Save {
    const char* what;
    const char* file;
    const char* setup;   // the statements before the save
    const char* command; // the save, called with the path and then `rest`
    const char* rest;
    bool answersZero; // the command answers 0 even when the save fails
};

// Each save's file is larger than the few kilobytes a failing save is allowed.
const Save kSaves[] = {
    {"output text", "out.txt",
        " Dim i As Long\r\n"
        " For i = 1 To 200\r\n"
        "  Print \"a line of the output window, long enough to fill the file\"\r\n"
        " Next i\r\n",
        "VtOutputSave", ", 0", true},
    {"image, TIFF", "image.tif", " Dim doc As Long\r\n doc = VtWsCreate(200, 100, 72, IMC_GRAY)\r\n", "VtWsSaveAs",
        ", \"tif\"", false},
    {"workspace", "ws.vtw", " Dim doc As Long\r\n doc = VtWsCreate(2000, 1000, 72, IMC_GRAY)\r\n", "VtWsSaveAs",
        ", \"vtw\"", false},
    // A colour image's display settings with a description long enough
    // to pass the limit.
    {"LUT file", "map.lut", " Dim doc As Long\r\n doc = VtWsCreate(20, 10, 72, IMC_RGB)\r\n", "VtLutSave",
        ", Space(6000)", false},
};

// The statements that save to `path`, printing "saved <return value>".
std::string saveBody(const Save& save, const std::string& path)
{
    return std::string(save.setup) + " Show \"saved\", " + save.command + "(\"" + path + "\"" + save.rest + ")\r\n";
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& path, const std::string& text, long ageSeconds)
{
    std::ofstream(path, std::ios::binary) << text;
    const timeval then[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
    utimes(path.c_str(), then);
}

// A folder of its own per case, holding only the target.
std::string freshFolder(const std::string& name)
{
    const std::string folder = batch_run::dataFolder() + name;
    for (const std::string& e : entries(folder))
        std::remove((folder + "/" + e).c_str());
    mkdir(folder.c_str(), 0700);
    return folder;
}

// The last line the macro printed (the output text is printed too).
std::string lastLine(const std::string& out)
{
    const size_t end = out.size() && out.back() == '\n' ? out.size() - 1 : out.size();
    const size_t start = out.rfind('\n', end ? end - 1 : 0);
    return out.substr(start == std::string::npos || start >= end ? 0 : start + 1,
        end - (start == std::string::npos || start >= end ? 0 : start + 1));
}

// The program runs on settings, data and runtime folders of its own, whatever
// ran before in this process (an instance still going, settings grown).
class FreshFolders {
public:
    FreshFolders()
    {
        char tmpl[] = "/tmp/vt-safesave.XXXXXX";
        if (mkdtemp(tmpl))
            m_root = tmpl;
        for (const char* name : kNames) {
            const char* was = std::getenv(name);
            m_saved.emplace_back(was ? was : "", was != nullptr);
            const std::string folder = m_root + "/" + name;
            mkdir(folder.c_str(), 0700);
            setenv(name, folder.c_str(), 1);
        }
    }
    ~FreshFolders()
    {
        for (size_t i = 0; i < m_saved.size(); ++i) {
            if (m_saved[i].second)
                setenv(kNames[i], m_saved[i].first.c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    static constexpr const char* kNames[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "VISTREL_RUNTIME_DIR"};
    std::string m_root;
    std::vector<std::pair<std::string, bool>> m_saved;
};

Outcome runSave(const Save& save, const std::string& path)
{
    FreshFolders fresh;
    return runMacro("SaveIt", "Sub SaveIt()\r\n" + saveBody(save, path) + "End Sub\r\n");
}

// runSave with the program's files limited to 4096 bytes (a write beyond
// fails as on a full disk) and the file-size signal's disposition
// `disposition` while it runs.
Outcome runSaveWithinFileSize(const Save& save, const std::string& path, void (*disposition)(int))
{
    struct rlimit saved { };
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, disposition);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome o = runSave(save, path);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, oldHandler);
    return o;
}

TEST(SafeSave, aSaveRemovesTheTemporariesOfKilledSavesOnly)
{
    // A process id that runs no more: a child that has been reaped.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    for (const Save& save : kSaves) {
        SCOPED_TRACE(save.what);
        const std::string folder = freshFolder("safesave-clean");
        const std::string target = folder + "/" + save.file;
        const std::string killed = "." + std::string(save.file) + "." + std::to_string(gone) + ".3-1f.part";
        const std::string running = "." + std::string(save.file) + "." + std::to_string(getpid()) + ".4-2e.part";
        put(folder + "/" + killed, "half a file", 180);
        put(folder + "/" + running, "a save going on", 180);
        const Outcome o = runSave(save, target);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(lastLine(o.out), "saved 0") << o.err;
        EXPECT_EQ(entries(folder), (std::vector<std::string> {running, save.file}));
    }
}

TEST(SafeSave, aSaveThatCannotFinishKeepsTheOldFile)
{
    // Files of the program's process may grow to a few kilobytes only; a
    // write beyond fails as on a full disk.
    for (const Save& save : kSaves) {
        SCOPED_TRACE(save.what);
        const std::string folder = freshFolder("safesave-full");
        const std::string target = folder + "/" + save.file;
        const std::string old = "the old file, which must stay whole";
        put(target, old, 0);
        const Outcome o = runSaveWithinFileSize(save, target, SIG_IGN);
        EXPECT_EQ(o.status, 0) << o.err;
        if (save.answersZero)
            EXPECT_EQ(lastLine(o.out), "saved 0") << o.err;
        else
            EXPECT_EQ(lastLine(o.out).rfind("saved -", 0), 0u) << lastLine(o.out) << o.err;
        // Nobody sees a message box headless: the error output names the file.
        EXPECT_NE(o.err.find(target), std::string::npos) << o.err;
        EXPECT_TRUE(content(target) == old) << content(target).size() << " bytes";
        EXPECT_EQ(entries(folder), std::vector<std::string> {save.file});
    }
}

// The program itself takes a file size limit as a failed write: it does not
// rely on its caller to ignore the signal that the limit raises, which by
// default ends the program with everything it had not saved.
TEST(SafeSave, aFileSizeLimitFailsTheSaveAndEndsNothing)
{
    const Save& save = kSaves[1];
    const std::string folder = freshFolder("safesave-limit");
    const std::string target = folder + "/" + save.file;
    const std::string old = "the old file, which must stay whole";
    put(target, old, 0);
    const Outcome o = runSaveWithinFileSize(save, target, SIG_DFL);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(lastLine(o.out).rfind("saved -", 0), 0u) << lastLine(o.out) << o.err;
    EXPECT_NE(o.err.find(target), std::string::npos) << o.err;
    EXPECT_TRUE(content(target) == old) << content(target).size() << " bytes";
    EXPECT_EQ(entries(folder), std::vector<std::string> {save.file});
}

} // namespace
