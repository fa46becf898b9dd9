// Files, folders, temporary files and path resolution.
#include "vtsys/winbase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Win32 file calls are run on a real folder tree, and the results are checked against the C++ file
// system library or against expected Win32 error codes. Lookups have to find names written with
// backslashes or in another letter case, although the disk keeps one exact spelling. The tree lies
// below VT_TEST_ROOT, which must be set before a test starts. The fixture writes its files anew
// for each test but does not empty the folder, so a test that adds names has to remove them again.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::string(getenv("VT_TEST_ROOT")) + "/files";
        fs::create_directories(m_root + "/Sub Dir");
        std::ofstream(m_root + "/Image1.TIF") << "abc";
        std::ofstream(m_root + "/image2.tif") << "defg";
        std::ofstream(m_root + "/notes") << "";
        std::ofstream(m_root + "/Sub Dir/Deep.txt") << "deep";
    }
    std::string m_root;
};

TEST_F(Files, ResolvePathAcceptsBackslashesAndAnyCase)
{
    char out[MAX_PATH];
    std::string windows = m_root + "\\SUB DIR\\deep.TXT";
    // The result carries the spelling found on disk, "SUB DIR\deep.TXT" becoming "Sub
    // Dir/Deep.txt", and the return value is its length without the terminator.
    const int n = vtsysResolvePath(windows.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), m_root + "/Sub Dir/Deep.txt");
    EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    // Missing parts stay as given; a short buffer asks for the size.
    vtsysResolvePath((m_root + "\\sub dir\\New\\x.txt").c_str(), out, sizeof out);
    // Only the part that exists is corrected: "sub dir" turns into "Sub Dir", while "New/x.txt" is
    // kept as typed.
    EXPECT_EQ(std::string(out), m_root + "/Sub Dir/New/x.txt");
    // "a/b" needs three characters and a terminator, hence 4 for a buffer of 2.
    EXPECT_EQ(vtsysResolvePath("a\\b", out, 2), 4);
    EXPECT_EQ(GetFileAttributes((m_root + "\\sub dir\\DEEP.TXT").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes((m_root + "/Sub Dir").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributes((m_root + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, FindMatchesWildcardsWithoutCase)
{
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    } cases[] = {
        {"*.tif", {"Image1.TIF", "image2.tif"}},
        {"IMAGE?.*", {"Image1.TIF", "image2.tif"}},
        {"notes.*", {"notes"}}, // "x.*" also matches a name without extension
        {"*.*", {".", "..", "Image1.TIF", "image2.tif", "notes", "Sub Dir"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        WIN32_FIND_DATA fd;
        std::string spec = m_root + "\\" + c.pattern;
        HANDLE h = FindFirstFile(spec.c_str(), &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::set<std::string> found;
        // FindFirstFile has already delivered the first match, so the entry is used before
        // FindNextFile is asked for another.
        do {
            found.insert(fd.cFileName);
            if (std::string(fd.cFileName) == "image2.tif") {
                EXPECT_EQ(fd.nFileSizeLow, 4u);
            }
        } while (FindNextFile(h, &fd));
        // This code tells a finished listing from a failed one; it is read before FindClose, which
        // could change the last error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        // Comparing sets leaves the order of the listing open.
        EXPECT_EQ(found, c.names);
    }
    WIN32_FIND_DATA fd;
    // No match gives INVALID_HANDLE_VALUE rather than null, and there is no search to close.
    EXPECT_EQ(FindFirstFile((m_root + "/*.bmp").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, CopyMoveDeleteFollowWin32Rules)
{
    const std::string a = m_root + "/image2.tif", b = m_root + "/copy.tif", c = m_root + "/moved.tif";
    // TRUE as the last argument means fail if the target exists, so the same call succeeds once
    // and is then refused.
    ASSERT_TRUE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), FALSE));
    EXPECT_FALSE(MoveFile(b.c_str(), a.c_str())); // the target exists
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // From here the file travels: copy.tif replaces image2.tif, which is then renamed moved.tif
    // and deleted. No added .tif name remains for the exact listings of the wildcard test.
    EXPECT_TRUE(MoveFileEx(b.c_str(), a.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(MoveFile(a.c_str(), c.c_str()));
    EXPECT_EQ(fs::file_size(c), 4u);
    EXPECT_TRUE(DeleteFile(c.c_str()));
    EXPECT_FALSE(DeleteFile(c.c_str()));
    EXPECT_FALSE(DeleteFile((m_root + "/Sub Dir").c_str())); // not a file
    EXPECT_TRUE(CreateDirectory((m_root + "/NewDir").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory((m_root + "/NewDir").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Created as NewDir and removed as newdir: removal also ignores case.
    EXPECT_TRUE(RemoveDirectory((m_root + "/newdir").c_str()));
}

TEST(TempFiles, TempPathAndUniqueFiles)
{
    char folder[MAX_PATH];
    const DWORD n = GetTempPath(sizeof folder, folder);
    ASSERT_GT(n, 0u);
    // On success the count leaves out the terminator, so n - 1 is the last character, and callers
    // may append a file name directly.
    EXPECT_EQ(folder[n - 1], '/');
    // A buffer that is too small returns the size needed, terminator included, hence n + 1.
    EXPECT_EQ(GetTempPath(1, folder), n + 1);

    const std::string root = getenv("VT_TEST_ROOT");
    char a[MAX_PATH], b[MAX_PATH];
    // Zero asks for an unused number and creates the file, which is why the second call has to
    // come up with a different name.
    ASSERT_NE(GetTempFileName(root.c_str(), "vtprefix", 0, a), 0u);
    ASSERT_NE(GetTempFileName(root.c_str(), "vtprefix", 0, b), 0u);
    EXPECT_STRNE(a, b);
    EXPECT_TRUE(fs::exists(a)); // created, so no one else takes the name
    // Only the first three letters of the prefix are used: "vtprefix" gives "vtp".
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "vtp");
    EXPECT_EQ(fs::path(a).extension(), ".tmp");
    // A given number only forms the name.
    EXPECT_EQ(GetTempFileName(root.c_str(), "abc", 0x1F, a), 0x1Fu);
    // The number is written as four hexadecimal digits, 0x1F becoming 001F.
    EXPECT_EQ(std::string(a), root + "/abc001F.tmp");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(GetTempFileName("/no/such/folder", "x", 0, a), 0u);
}

TEST(Folders, WindowsDirectoryIsTheUserConfigFolder)
{
    char buf[MAX_PATH];
    const UINT n = GetWindowsDirectory(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), std::string(getenv("XDG_CONFIG_HOME")) + "/VistrelPrime");
    EXPECT_TRUE(fs::is_directory(buf));
    char sys[MAX_PATH];
    EXPECT_EQ(GetSystemDirectory(sys, sizeof sys), n);
    EXPECT_EQ(GetWindowsDirectory(buf, 3), n + 1);

    // The current folder belongs to the whole process, so it is saved here and put back at the end
    // for later tests.
    char cwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
    const std::string root = getenv("VT_TEST_ROOT");
    ASSERT_TRUE(SetCurrentDirectory(root.c_str()));
    char now[MAX_PATH];
    GetCurrentDirectory(sizeof now, now);
    // Both sides are made canonical because the root may be reached through a symbolic link.
    EXPECT_EQ(fs::canonical(now), fs::canonical(root));
    SetCurrentDirectory(cwd);
}

TEST(SystemInfo, VersionNamesAndLastError)
{
    OSVERSIONINFO v {};
    // The caller states the structure's size before the call; the zero left in the second
    // structure is refused.
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionEx(&v));
    EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(v.dwMajorVersion, 5u);
    OSVERSIONINFO bad {};
    EXPECT_FALSE(GetVersionEx(&bad));

    char name[256];
    // The size goes in as the buffer's capacity and comes back as the name's length without the
    // terminator.
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerName(name, &size));
    EXPECT_EQ(size, std::strlen(name));
    // One byte has room for the terminator alone. The failed call replaces it with the size
    // needed.
    size = 1;
    EXPECT_FALSE(GetUserName(name, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(size, 1u);

    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
}

} // namespace
