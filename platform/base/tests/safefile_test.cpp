// Replacing a file: the old one stays whole whatever fails, and the
// temporary files of killed writers are removed by the next write.
#include "vtbase/file.h"
#include "vtbase/safeappend.h"
#include "vtbase/safefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test a fresh folder of its own, so a test can compare the whole listing with the
// files it expects and notice a temporary left behind.
class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vtbase_safefile.XXXXXX";
        // mkdtemp fills in the X's in place, so the template has to be a writable array. On
        // failure the assertion returns before dir is set, and it stays empty.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // entries() returns a finished list, so the folder is no longer being read while its files
        // are removed. rmdir then succeeds only if nothing is left.
        for (const std::string& name : entries())
            std::remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }

    // Names starting with a dot are kept, because the temporaries start with one. The order is
    // whatever readdir gives, so a test expecting several names sorts them first.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    std::string content(const std::string& path) const
    {
        std::string text;
        // Every read failure gives the same marker, not only a missing file, so no test uses this
        // text as real content.
        return vtbase::readRegularFile(path, text, 1 << 30) == 0 ? text : "<missing>";
    }
    // Truncates an existing file or creates a new one. It returns void because the ASSERT macros
    // need that.
    static void put(const std::string& path, const std::string& text)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // Sets both access and modification time back, so a test can have an old file without waiting.
    static void age(const std::string& path, long seconds)
    {
        const timeval then[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimes(path.c_str(), then), 0);
    }
    // A process id that is not running: a child that has been reaped.
    static pid_t goneProcess()
    {
        const pid_t pid = fork();
        // _exit leaves the child without running the test program's exit handlers or flushing its
        // copy of the stdio buffers.
        if (pid == 0)
            _exit(0);
        // Until it is waited for, an exited child remains a zombie and its process id still counts
        // as existing.
        waitpid(pid, nullptr, 0);
        return pid;
    }

    std::string dir;
};

TEST_F(SafeFileTest, ReplacesWholeAndKeepsPermissions)
{
    const std::string target = dir + "/data.txt";
    // The umask belongs to the whole process. Fixing it at 022 makes the expected 0644 independent
    // of the caller's environment, and the old value is put back below.
    const mode_t oldMask = umask(022);
    // A new file: the mode asked for, less the umask.
    EXPECT_EQ(vtbase::writeFileSafely(target, "first"), 0);
    EXPECT_EQ(content(target), "first");
    struct stat st { };
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // An existing file keeps its own mode.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    vtbase::SafeFile out;
    ASSERT_EQ(out.open(target), 0);
    EXPECT_EQ(content(target), "first"); // untouched until the commit
    std::fprintf(out.stream(), "%s %d", "second", 2);
    EXPECT_EQ(out.commit(), 0);
    EXPECT_EQ(content(target), "second 2");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // 0640 differs from the 0644 a new file gets here, so this shows the mode was taken from the
    // replaced file.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(vtbase::writeFileSafely(dir + "/private", "x", {.newMode = 0600}), 0);
    ASSERT_EQ(stat((dir + "/private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    umask(oldMask);

    // Through a link: the link replaced, or the file it names when asked.
    const std::string link = dir + "/link";
    // A relative link is resolved from the folder holding it, so this names the data.txt beside it
    // whatever the working directory is.
    ASSERT_EQ(symlink("data.txt", link.c_str()), 0);
    EXPECT_EQ(vtbase::writeFileSafely(link, "via link", {.followLink = true}), 0);
    EXPECT_EQ(content(target), "via link");
    // lstat looks at the link itself; stat would follow it and report a regular file in either
    // case.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(vtbase::writeFileSafely(link, "own file"), 0);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The second write replaced only the link, so the file it used to name still has the text of
    // the first.
    EXPECT_EQ(content(target), "via link");

    std::vector<std::string> names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"data.txt", "link", "private"})); // no temporaries left
}

TEST_F(SafeFileTest, FailuresKeepTheOldFile)
{
    const std::string target = dir + "/keep.txt";
    put(target, "old content");
    struct rlimit saved { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the size limit. Ignored, the
    // write fails with EFBIG instead.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    const std::string big(8192, 'n');

    struct Case {
        const char* what;
        int expected;
        // Lambdas without captures convert to this plain function pointer. The loop ignores the
        // result, since the error has to come out of commit().
        int (*write)(vtbase::SafeFile&, const std::string&);
    };
    const Case cases[] = {
        {"file too large, plain write", EFBIG,
            [](vtbase::SafeFile& f, const std::string& bytes) { return f.write(bytes) ? 0 : 1; }},
        {"file too large, through stdio", EFBIG,
            [](vtbase::SafeFile& f, const std::string& bytes) {
                // stdio may hold bytes back until a flush, so a failure need not show here;
                // commit() still has to report it.
                std::fwrite(bytes.data(), 1, bytes.size(), f.stream());
                return 0;
            }},
        {"the caller's own failure", EIO,
            [](vtbase::SafeFile& f, const std::string&) {
                f.write("half");
                f.fail();
                return 0;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtbase::SafeFile out;
        ASSERT_EQ(out.open(target), 0);
        struct rlimit small = saved;
        // Only the soft limit is lowered, since an unprivileged process could not raise the hard
        // one again. The 8192 bytes are twice this limit.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        c.write(out, big);
        EXPECT_EQ(out.commit(), c.expected);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(content(target), "old content");
        // out is still alive here, so the failed commit itself removed the temporary, not the
        // destructor.
        EXPECT_EQ(entries(), std::vector<std::string> {"keep.txt"});
    }
    signal(SIGXFSZ, oldHandler);

    // Abandoned, or destroyed before the commit.
    {
        vtbase::SafeFile out;
        ASSERT_EQ(out.open(target), 0);
        out.write("new");
        // The target and the open temporary. Leaving the block without a commit has to remove the
        // second.
        EXPECT_EQ(entries().size(), 2u);
    }
    EXPECT_EQ(content(target), "old content");
    EXPECT_EQ(entries(), std::vector<std::string> {"keep.txt"});

    // Where no file can be made.
    vtbase::SafeFile out;
    EXPECT_EQ(out.open(dir + "/no/such/folder/f"), ENOENT);
    EXPECT_EQ(out.open(dir), EISDIR);
    // After the failed opens the object holds no file, so a commit has nothing to put in place and
    // says so.
    EXPECT_EQ(out.commit(), EBADF);
}

TEST_F(SafeFileTest, LibraryWritesTheTemporaryByName)
{
    const std::string target = dir + "/lib.out";
    put(target, "old");
    // One library truncates the file it is given, another writes a new file by that name.
    for (const bool replaces : {false, true}) {
        SCOPED_TRACE(replaces ? "new file by that name" : "truncated");
        vtbase::SafeFile out;
        ASSERT_EQ(out.open(target), 0);
        if (replaces) {
            // With the name gone, put() creates a different file under it. The commit must
            // therefore move whatever now bears the name, not rely on the file it opened itself.
            ASSERT_EQ(unlink(out.temporaryPath().c_str()), 0);
        }
        put(out.temporaryPath(), replaces ? "made anew" : "truncated");
        EXPECT_EQ(out.commit(), 0);
        EXPECT_EQ(content(target), replaces ? "made anew" : "truncated");
        EXPECT_EQ(entries(), std::vector<std::string> {"lib.out"});
    }
}

TEST_F(SafeFileTest, KilledWriterLeavesOldFileAndItsTemporaryIsCleanedLater)
{
    const std::string target = dir + "/result.csv";
    put(target, "old rows");
    // A writer killed between its write and its rename.
    const pid_t writer = fork();
    if (writer == 0) {
        vtbase::SafeFile out;
        // Exiting with 1 makes the WIFSIGNALED check in the parent fail, so a broken setup is not
        // mistaken for a killed writer.
        if (out.open(target) != 0 || !out.write("new rows, never finished"))
            _exit(1);
        // SIGKILL cannot be caught, so no destructor runs and the temporary stays in the folder.
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(content(target), "old rows");
    ASSERT_EQ(entries().size(), 2u);
    std::string killedTemp;
    for (const std::string& name : entries())
        if (name != "result.csv")
            killedTemp = name;
    // Position 0 means the name starts this way: for process 4242 it would begin with
    // ".result.csv.4242.".
    EXPECT_EQ(killedTemp.find(".result.csv." + std::to_string(writer) + "."), 0u) << killedTemp;

    // Temporaries of other writers, as each would have named it.
    const pid_t gone = goneProcess();
    // The process id that goes into the file name, the age given to the file, and whether the next
    // write should remove it.
    struct Leftover {
        pid_t writer;
        long ageSeconds;
        bool removed;
    };
    const Leftover leftovers[] = {
        {gone, 120, true},            // writer gone, file quiet for minutes
        {gone, 5, false},             // may be a writer on another machine
        {getppid(), 120, false},      // writer still running
        {getppid(), 2 * 86400, true}, // running, but untouched for days
    };
    std::vector<std::string> names;
    int n = 0;
    for (const Leftover& l : leftovers) {
        // The first row gives ".other0.txt.", the process id, then ".7-ab.part". These belong to
        // other targets, so the cleaning must cover the folder and not just the file being
        // written.
        const std::string name = ".other" + std::to_string(n++) + ".txt." + std::to_string(l.writer) + ".7-ab.part";
        put(dir + "/" + name, "partial");
        age(dir + "/" + name, l.ageSeconds);
        names.push_back(name);
    }
    // The killed writer was reaped above, so with this age its file matches the first row: writer
    // gone and quiet for two minutes.
    age(dir + "/" + killedTemp, 120);
    put(dir + "/.notours.tmp", "x"); // another program's file
    // Two days would be enough to remove a temporary even of a running writer, so only the name
    // protects this file.
    age(dir + "/.notours.tmp", 2 * 86400);

    EXPECT_EQ(vtbase::writeFileSafely(target, "new rows"), 0);
    EXPECT_EQ(content(target), "new rows");
    EXPECT_FALSE(vtbase::pathExists(dir + "/" + killedTemp));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(vtbase::pathExists(dir + "/" + names[i]), !leftovers[i].removed);
    }
    EXPECT_TRUE(vtbase::pathExists(dir + "/.notours.tmp"));
}

// An append copies the old bytes ahead of the new ones, and the gap only
// after old bytes; a missing file, or no append asked, gives the new text
// alone.
TEST_F(SafeFileTest, AppendKeepsTheOldBytesFirst)
{
    struct Row {
        const char* label;
        bool exists;
        const char* old;
        bool append;
        const char* gap;
        const char* want;
    };
    // An existing empty file still gets the gap, giving "--new", while a missing one gives just
    // "new": existence decides, not length.
    const Row rows[] = {
        {"append with a gap", true, "a\r\nb", true, "\r\n\r\n", "a\r\nb\r\n\r\nnew"},
        {"append without a gap", true, "abc", true, "", "abcnew"},
        {"append to an empty file", true, "", true, "--", "--new"},
        {"replace", true, "abc", false, "--", "new"},
        {"append to no file", false, "", true, "--", "new"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = dir + "/out.txt";
        // Clears the previous row's result, so that a row with exists false really starts without
        // a file.
        std::remove(path.c_str());
        if (row.exists)
            put(path, row.old);
        vtbase::SafeFile out;
        ASSERT_EQ(vtbase::openAfterExisting(out, path, row.append, row.gap), 0);
        ASSERT_TRUE(out.write(std::string_view("new")));
        ASSERT_EQ(out.commit(), 0);
        EXPECT_EQ(content(path), row.want);
    }
    // 200 KB: more than one read's worth, copied whole.
    std::string big(200 * 1024, 'x');
    // Marks every 997th byte with a changing letter: a, j, s, b and so on. In a run of equal
    // bytes, a block copied out of order would go unnoticed.
    for (size_t i = 0; i < big.size(); i += 997)
        big[i] = static_cast<char>('a' + i % 26);
    put(dir + "/big.txt", big);
    vtbase::SafeFile out;
    ASSERT_EQ(vtbase::openAfterExisting(out, dir + "/big.txt", true, "|"), 0);
    // Nothing is written after opening, so the result is exactly the old bytes and the gap.
    ASSERT_EQ(out.commit(), 0);
    EXPECT_EQ(content(dir + "/big.txt"), big + "|");
}

// A folder is refused; a pipe is not waited on nor read, but replaced.
TEST_F(SafeFileTest, AppendReadsOnlyARegularFile)
{
    const std::string folder = dir + "/sub";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    vtbase::SafeFile out;
    // The refused open leaves the object usable; the same one opens the pipe's path below.
    EXPECT_EQ(vtbase::openAfterExisting(out, folder, true, "--"), EISDIR);
    rmdir(folder.c_str());
    const std::string pipe = dir + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(vtbase::openAfterExisting(out, pipe, true, "--"), 0);
    ASSERT_TRUE(out.write(std::string_view("new")));
    ASSERT_EQ(out.commit(), 0);
    // content() cannot read a pipe, so getting text back shows a regular file took its place. The
    // gap is absent because no old bytes were copied.
    EXPECT_EQ(content(pipe), "new");
}

} // namespace
