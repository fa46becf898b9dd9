// The file-handle layer: open flags, transfers, positions, sizes, times and
// the existence and folder helpers.
#include "vtutil/files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int openDescriptorCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        m_dir = fs::path(root ? root : fs::temp_directory_path().string()) / "files";
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const char* name) const { return (m_dir / name).string(); }
    void write(const char* name, const std::string& content) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << content;
    }
    std::string read(const char* name) const
    {
        std::ifstream in(m_dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
};

TEST(OpenFileRecord, HasTheStoredLayout)
{
    EXPECT_EQ(sizeof(KSOFSTRUCT), 136u);
    EXPECT_EQ(offsetof(KSOFSTRUCT, szPathName), 8u);
}

TEST_F(FilesTest, CreateAloneCreatesOrTruncatesForWriting)
{
    write("a.txt", "old contents");
    const HFILE f = KsOpenFile(path("a.txt").c_str(), nullptr, OF_CREATE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(KsGetFileSize(f), 0u);
    EXPECT_EQ(KsWriteFile(f, "new", 3), 3);
    char c;
    EXPECT_EQ(KsReadFile(f, &c, 1), -1); // write only
    EXPECT_EQ(KsCloseFile(f), 0);
    EXPECT_EQ(read("a.txt"), "new");

    const HFILE g = KsOpenFile(path("fresh.txt").c_str(), nullptr, OF_CREATE);
    ASSERT_NE(g, HFILE_ERROR);
    KsCloseFile(g);
    EXPECT_TRUE(fs::exists(m_dir / "fresh.txt"));
}

TEST_F(FilesTest, AccessModes)
{
    write("a.txt", "abc");
    struct Case {
        UINT flags;
        bool canRead, canWrite;
    } cases[] = {
        {OF_READ, true, false},
        {OF_WRITE, false, true},
        {OF_READWRITE, true, true},
        {OF_READWRITE | OF_SHARE_DENY_NONE, true, true},
    };
    for (const Case& c : cases) {
        const HFILE f = KsOpenFile(path("a.txt").c_str(), nullptr, c.flags);
        ASSERT_NE(f, HFILE_ERROR) << c.flags;
        char buf[4];
        EXPECT_EQ(KsReadFile(f, buf, 1) == 1, c.canRead) << c.flags;
        KsSeekFile(f, 0, 0);
        EXPECT_EQ(KsWriteFile(f, "a", 1) == 1, c.canWrite) << c.flags;
        KsCloseFile(f);
    }
    EXPECT_EQ(read("a.txt"), "abc"); // no open above truncated
    EXPECT_EQ(KsOpenFile(path("missing.txt").c_str(), nullptr, OF_READ), HFILE_ERROR);
    EXPECT_EQ(KsOpenFile(m_dir.string().c_str(), nullptr, OF_READ), HFILE_ERROR);
}

TEST_F(FilesTest, ExistClosesTheHandleItOpened)
{
    write("a.txt", "abc");
    const int before = openDescriptorCount();
    KSOFSTRUCT rec {};
    const HFILE f = KsOpenFile(path("a.txt").c_str(), &rec, OF_EXIST);
    EXPECT_NE(f, HFILE_ERROR);
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_EQ(rec.cBytes, 136);
    EXPECT_EQ(KsOpenFile(path("missing.txt").c_str(), &rec, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(KsOpenFile(m_dir.string().c_str(), &rec, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(openDescriptorCount(), before);
}

// Opened for reading, only a regular file is opened: an endless device and
// a pipe without a writer are refused at once (the open never waits), and
// the pipe is still there to be said to exist.
TEST_F(FilesTest, ReadingRefusesDevicesAndPipesWithoutWaiting)
{
    const std::string pipe = path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& p : {std::string("/dev/zero"), pipe}) {
        SCOPED_TRACE(p);
        for (UINT flags : {UINT(OF_READ), UINT(OF_READ | OF_SHARE_DENY_NONE)})
            EXPECT_EQ(KsOpenFile(p.c_str(), nullptr, flags), HFILE_ERROR);
    }
    KSOFSTRUCT rec {};
    EXPECT_NE(KsOpenFile(pipe.c_str(), &rec, OF_EXIST), HFILE_ERROR);
}

TEST_F(FilesTest, DeleteAndParse)
{
    write("a.txt", "abc");
    KSOFSTRUCT rec;
    std::memset(&rec, 0xAA, sizeof rec);
    EXPECT_EQ(KsOpenFile(path("a.txt").c_str(), &rec, OF_DELETE), 32);
    EXPECT_FALSE(fs::exists(m_dir / "a.txt"));
    EXPECT_EQ(rec.cBytes, 0xAA); // not filled by a delete
    EXPECT_EQ(KsOpenFile(path("a.txt").c_str(), &rec, OF_DELETE), HFILE_ERROR);

    EXPECT_EQ(KsOpenFile("some\\name.txt", &rec, OF_PARSE), 32);
    EXPECT_EQ(rec.cBytes, 136);
    EXPECT_EQ(rec.fFixedDisk, 1);
    EXPECT_STREQ(rec.szPathName, "some\\name.txt");

    const std::string longPath(300, 'x');
    std::memset(&rec, 0xAA, sizeof rec);
    EXPECT_EQ(KsOpenFile(longPath.c_str(), &rec, OF_PARSE), 32);
    EXPECT_EQ(std::strlen(rec.szPathName), 126u);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&rec)[135], 0);
}

TEST_F(FilesTest, ExclusiveShareRefusesASecondOpenWithoutTruncating)
{
    write("a.txt", "keep me");
    const HFILE first = KsOpenFile(path("a.txt").c_str(), nullptr, OF_READWRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(first, HFILE_ERROR);
    EXPECT_EQ(KsOpenFile(path("a.txt").c_str(), nullptr, OF_READ | OF_SHARE_EXCLUSIVE), HFILE_ERROR);
    EXPECT_EQ(KsOpenFile(path("a.txt").c_str(), nullptr, OF_CREATE | OF_SHARE_DENY_WRITE), HFILE_ERROR);
    EXPECT_EQ(read("a.txt"), "keep me");
    const HFILE shared = KsOpenFile(path("a.txt").c_str(), nullptr, OF_READ | OF_SHARE_DENY_NONE);
    EXPECT_NE(shared, HFILE_ERROR);
    KsCloseFile(shared);
    KsCloseFile(first);
    const HFILE again = KsOpenFile(path("a.txt").c_str(), nullptr, OF_READ | OF_SHARE_EXCLUSIVE);
    EXPECT_NE(again, HFILE_ERROR);
    KsCloseFile(again);
}

TEST_F(FilesTest, BackslashesSeparateFolders)
{
    fs::create_directories(m_dir / "sub");
    write("sub/b.txt", "xyz");
    const std::string p = m_dir.string() + "\\sub\\b.txt";
    const HFILE f = KsOpenFile(p.c_str(), nullptr, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    KsCloseFile(f);
    EXPECT_TRUE(waccess(p.c_str()));
}

TEST_F(FilesTest, ReadWriteSeekSizeAndTime)
{
    const HFILE f = KsOpenFile(path("data.bin").c_str(), nullptr, OF_CREATE | OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(KsWriteFile(f, "hello world", 11), 11);
    EXPECT_EQ(KsGetFileSize(f), 11u);
    EXPECT_EQ(KsSeekFile(f, 0, 0), 0u);
    char buf[16] = {};
    EXPECT_EQ(KsReadFile(f, buf, 5), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(KsSeekFile(f, 1, 1), 6u);
    EXPECT_EQ(KsSeekFile(f, -5, 2), 6u);
    EXPECT_EQ(KsReadFile(f, buf, 16), 5); // short read at the end
    EXPECT_EQ(KsReadFile(f, buf, 16), 0);
    EXPECT_EQ(KsSeekFile(f, 0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(KsSeekFile(f, -100, 0), 0xFFFFFFFFu);
    EXPECT_EQ(KsWriteFile(f, buf, -1), -1);

    const timeval times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(futimes(f, times), 0);
    EXPECT_EQ(KsGetFileTime(f, nullptr), 1234567890u);
    EXPECT_EQ(KsCloseFile(f), 0);
    EXPECT_EQ(KsCloseFile(f), -1);
    EXPECT_EQ(KsReadFile(HFILE_ERROR, buf, 1), -1);
    EXPECT_EQ(KsGetFileSize(HFILE_ERROR), 0xFFFFFFFFu);
}

TEST_F(FilesTest, ExistenceAndCurrentFolder)
{
    write("a.txt", "");
    EXPECT_TRUE(waccess(path("a.txt").c_str()));
    EXPECT_FALSE(waccess(m_dir.string().c_str()));
    EXPECT_FALSE(waccess(path("missing").c_str()));
    EXPECT_FALSE(waccess(nullptr));

    char saved[4096];
    ASSERT_TRUE(KsGetCurrentDirectory(saved, sizeof saved));
    ASSERT_TRUE(KsSetCurrentDirectory(m_dir.string().c_str()));
    char now[4096];
    ASSERT_TRUE(KsGetCurrentDirectory(now, sizeof now));
    EXPECT_EQ(fs::path(now), fs::canonical(m_dir));
    EXPECT_FALSE(KsGetCurrentDirectory(now, 2));
    EXPECT_FALSE(KsSetCurrentDirectory(path("missing").c_str()));
    ASSERT_TRUE(KsSetCurrentDirectory(saved));
}

TEST_F(FilesTest, TextFileToClipboard)
{
    EXPECT_FALSE(CopyTextFileToClipboard(nullptr, path("missing.txt").c_str()));
    write("t.txt", "line one\nline two");
    ASSERT_TRUE(CopyTextFileToClipboard(nullptr, path("t.txt").c_str()));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    const char* text = static_cast<const char*>(GlobalLock(data));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "line one\nline two");
    GlobalUnlock(data);
    CloseClipboard();
}

} // namespace
