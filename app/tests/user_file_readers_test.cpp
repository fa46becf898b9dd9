// Files named by a macro that are no files to read: an endless device, a
// pipe that no one writes to, a folder and a file far larger than any of
// its kind.  Each reader a macro command reaches refuses them at once with
// its failure answer and says why, and the program runs on and ends by
// itself; the program's bound on the run turns a reader that waits or
// reads without end into a failure instead of a hung test.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct BadPath {
    const char* what;
    std::string path;
    // The reason the AOI manager gives, after "cannot be read: ".
    const char* reason;
};

class UserFileReaders : public testing::Test {
protected:
    void SetUp() override
    {
        folder = batch_run::dataFolder() + "userfiles";
        mkdir(folder.c_str(), 0700);
        pipe = folder + "/pipe.aoi";
        unlink(pipe.c_str());
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        dir = folder + "/folder.aoi";
        mkdir(dir.c_str(), 0700);
        // Sparse: 2 GB and a byte, past every reader's bound, on no disk.
        huge = folder + "/huge.aoi";
        batch_run::writeText(huge, "x");
        ASSERT_EQ(truncate(huge.c_str(), (off_t(2) << 30) + 1), 0);
    }
    void TearDown() override
    {
        unlink(pipe.c_str());
        unlink(huge.c_str());
        rmdir(dir.c_str());
    }
    std::vector<BadPath> badPaths() const
    {
        return {
            {"device", "/dev/zero", "it is not a regular file (a device, a pipe or a socket)"},
            {"pipe", pipe, "it is not a regular file (a device, a pipe or a socket)"},
            {"folder", dir, "it is a folder"},
            {"huge", huge, "it is larger than 256 MB, the most such a file may hold"},
        };
    }
    std::string folder, pipe, dir, huge;
};

// The macro commands that read a file the macro names, each given every
// bad path.  The AOI list that was there stays (one entry).
TEST_F(UserFileReaders, MacroCommandsRefuseWhatIsNoFileAtOnce)
{
    struct Reader {
        const char* what;
        const char* call; // the statement, with P for the path
        const char* answer;
    };
    const Reader readers[] = {
        {"aoi-list", "VtAoiManager(AOILOAD, P)", "-9"},
        {"kernel", "VtFltUserErode(P, 1)", "-985"},
        {"count-settings", "VtBlbLoadSetting(P)", "-7"},
        {"outline", "VtBlbLoadOutline(P)", "-7"},
    };
    std::string body = "Sub Main()\r\n Dim doc As Long, r(0 To 3) As Long, n As Long, k As Long\r\n"
                       " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
                       " r(0) = 1: r(1) = 2: r(2) = 30: r(3) = 40\r\n k = VtAoiCreateBox(r(0))\r\n"
                       " k = VtAoiManager(AOIADD, \"kept\")\r\n";
    std::string expected;
    for (const BadPath& b : badPaths()) {
        for (const Reader& r : readers) {
            std::string call = r.call;
            call.replace(call.find('P'), 1, "\"" + b.path + "\"");
            const std::string label = std::string(r.what) + "-" + b.what;
            body += " Show \"" + label + "\", " + call + "\r\n";
            expected += label + " " + r.answer + "\n";
        }
        body += " k = VtAoiGet(201, 0, n): Show \"count\", n\r\n";
        expected += "count 1\n";
    }
    body += "End Sub\r\n";
    // A user folder of its own: the AOI list a run before this one kept
    // in the shared one would come back at the start.
    const std::string user = folder + "/user";
    std::filesystem::remove_all(user);
    for (const char* sub : {"/data", "/config", "/cache"})
        std::filesystem::create_directories(user + sub);
    const batch_run::Outcome o = batch_run::runMacro("Main", body,
        {"XDG_DATA_HOME=" + user + "/data", "XDG_CONFIG_HOME=" + user + "/config",
            "XDG_CACHE_HOME=" + user + "/cache"});
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    std::string shown;
    for (size_t at = 0; at < o.out.size();) {
        size_t end = o.out.find('\n', at);
        if (end == std::string::npos)
            end = o.out.size();
        const std::string line = o.out.substr(at, end - at);
        if (line.find(' ') != std::string::npos && line.find(':') == std::string::npos)
            shown += line + "\n";
        at = end + 1;
    }
    EXPECT_EQ(shown, expected) << o.out << o.err;
    const std::string said = o.out + o.err;
    for (const BadPath& b : badPaths()) {
        SCOPED_TRACE(b.what);
        // The AOI manager names the file and the reason.
        EXPECT_NE(said.find("VTAOI32: the AOI list \"" + b.path + "\" cannot be read: " + b.reason), std::string::npos)
            << said;
        // The count tool names the file of each refusal.
        EXPECT_GE(batch_run::occurrences(said, b.path), 3u) << said;
    }
}

// A macro file to run that is no file: the program ends at once with its
// failure status, says why, and leaves the file as it was (a file it cannot
// read is not taken for a new macro file and replaced).
TEST_F(UserFileReaders, AMacroFileThatIsNoFileIsNotRun)
{
    const std::vector<BadPath> cases = {
        {"device", "/dev/zero", "it is not a regular file (a device, a pipe or a socket)"},
        {"pipe", pipe, "it is not a regular file (a device, a pipe or a socket)"},
        {"folder", dir, "it is a folder"},
        {"huge", huge, "it is larger than 64 MB, the most such a file may hold"},
    };
    for (const BadPath& c : cases) {
        SCOPED_TRACE(c.what);
        const batch_run::Outcome o = batch_run::runProgram({"--headless", "-S", c.path, "-M", "Main"}, -1, 20000);
        EXPECT_EQ(o.status, 3) << o.out << o.err;
        EXPECT_NE(o.err.find("The macro \"Main\" of \"" + c.path + "\" cannot be run: " + c.reason), std::string::npos)
            << o.err;
        struct stat st { };
        ASSERT_EQ(stat(c.path.c_str(), &st), 0);
        if (c.path == huge) {
            EXPECT_EQ(st.st_size, (off_t(2) << 30) + 1);
        }
        if (c.path == pipe) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    }
}

} // namespace
