// Module loading by Win32 names and paths, symbol binding by decorated
// names, and the string tables of modules.
#include "vtsys/winbase.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using TestProcFn = int (*)(int, int);

std::string testFolder()
{
    char buf[MAX_PATH];
    const int n = vtsysGetModuleFolder(buf, sizeof buf);
    return n > 0 && n < static_cast<int>(sizeof buf) ? std::string(buf) : std::string();
}

class ModuleLoading : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (HMODULE m : m_loaded)
            FreeLibrary(m);
    }
    HMODULE load(const std::string& name)
    {
        HMODULE m = LoadLibrary(name.c_str());
        if (m)
            m_loaded.push_back(m);
        return m;
    }
    std::vector<HMODULE> m_loaded;
};

TEST_F(ModuleLoading, WindowsNamesFindTheSharedObjectOfTheToolFolder)
{
    // The tool folder defaults to the executable's, where the test module is.
    const std::string folder = testFolder();
    ASSERT_TRUE(std::filesystem::exists(folder + "/VTTESTMOD.so")) << folder;
    HMODULE first = load("VTTESTMOD.DLL");
    ASSERT_NE(first, nullptr);
    for (const std::string& name :
        {std::string("vttestmod"), std::string("VtTestMod.dll"), folder + "/VTTESTMOD.so", folder + "/vttestmod.DLL"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(load(name), first); // one module, one handle
    }
    // Backslashes of names from the system's own files.
    std::string windowsPath = folder + "/VTTESTMOD.dll";
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(load(windowsPath), first);

    char path[MAX_PATH];
    const DWORD n = GetModuleFileName(first, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::filesystem::path(path).filename(), "VTTESTMOD.so");
    EXPECT_EQ(GetModuleHandle("vttestmod.dll"), first);
}

TEST_F(ModuleLoading, GetProcAddressBindsPlainAndDecoratedNames)
{
    HMODULE m = load("vttestmod");
    ASSERT_NE(m, nullptr);
    auto plain = reinterpret_cast<TestProcFn>(GetProcAddress(m, "TestProc"));
    auto decorated = reinterpret_cast<TestProcFn>(GetProcAddress(m, "_TestProc@8"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(decorated, plain);
    EXPECT_EQ(plain(3, 4), 304);

    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, "_Missing@4"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCE(1)), nullptr); // no ordinals
    EXPECT_EQ(GetProcAddress(m, "TestProc@x"), nullptr);       // not a decoration
}

TEST_F(ModuleLoading, MissingModulesFailAndReferencesAreCounted)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("NOSUCHMOD.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibrary("/no/such/folder/NOSUCHMOD.DLL"), nullptr);
    // A library that is there but needs a function nothing defines is not
    // short of memory: it is a procedure that was not found.
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("VTTESTBROKEN.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    HMODULE a = LoadLibrary("VTTESTMOD.DLL");
    HMODULE b = LoadLibrary("VTTESTMOD.DLL");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a, b);
    EXPECT_TRUE(FreeLibrary(b));
    // Still loaded after the first release.
    EXPECT_NE(GetProcAddress(a, "TestProc"), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_FALSE(FreeLibrary(vtHandleFromId<HMODULE>(0x7FFFFFF0u)));
}

TEST_F(ModuleLoading, ModuleFolderCanBeSetAndMatchesWithoutCase)
{
    const std::string other = std::string(getenv("VT_TEST_ROOT")) + "/tools";
    std::filesystem::create_directories(other);
    std::filesystem::copy_file(testFolder() + "/VTTESTMOD.so", other + "/libVtTestMod.so");
    vtsysSetModuleFolder(other.c_str());
    HMODULE m = load("VTTESTMOD.DLL");
    vtsysSetModuleFolder(nullptr);
    ASSERT_NE(m, nullptr);
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileName(m, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(other + "/libVtTestMod.so").string());
}

// The names of the tool folder are looked through without regard to case;
// a module copied in after a search missed it is found, and one removed
// after it was found is not, however long the folder had been unchanged.
TEST_F(ModuleLoading, ModulesAddedToOrRemovedFromTheToolFolderAreSeenAtOnce)
{
    const std::string module = testFolder() + "/VTTESTMOD.so";
    const std::string other = std::string(getenv("VT_TEST_ROOT")) + "/tools-later";
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(other);
    auto ageFolder = [&] {
        const std::filesystem::file_time_type hourAgo
            = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(other, hourAgo);
    };
    ageFolder();
    vtsysSetModuleFolder(other.c_str());
    EXPECT_EQ(LoadLibrary("VTTESTMOD.DLL"), nullptr);
    std::filesystem::copy_file(module, other + "/libVtTestMod.so");
    HMODULE m = load("VTTESTMOD.DLL");
    EXPECT_NE(m, nullptr) << "copied in after the search that missed it";
    if (m) {
        FreeLibrary(m);
        m_loaded.clear();
    }
    ageFolder();
    EXPECT_NE(load("VtTestMod.dll"), nullptr) << "found again";
    for (HMODULE loaded : m_loaded)
        FreeLibrary(loaded);
    m_loaded.clear();
    std::filesystem::remove(other + "/libVtTestMod.so");
    EXPECT_EQ(LoadLibrary("VTTESTMOD.DLL"), nullptr) << "removed";
    vtsysSetModuleFolder(nullptr);
}

TEST_F(ModuleLoading, ExecutableAndAddressesMapToModules)
{
    HMODULE exe = GetModuleHandle(nullptr);
    ASSERT_NE(exe, nullptr);
    static int anchor;
    EXPECT_EQ(vtsysModuleFromAddress(&anchor), exe);
    // The system layer itself is a module of its own.
    HMODULE sys = vtsysModuleFromAddress(reinterpret_cast<const void*>(&GetModuleHandle));
    EXPECT_NE(sys, nullptr);
    EXPECT_NE(sys, exe);
    EXPECT_EQ(vtsysModuleFromAddress(nullptr), nullptr);

    char path[8];
    // Win32 truncation: nSize - 1 characters, result nSize.
    EXPECT_EQ(GetModuleFileName(nullptr, path, sizeof path), static_cast<DWORD>(sizeof path));
    EXPECT_EQ(std::strlen(path), sizeof path - 1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// A module first met through an address inside it is named by its file, as
// the system's loader has it, and later addresses find the same module.
TEST_F(ModuleLoading, AModuleMetByAnAddressIsNamedByItsFile)
{
    auto nameOf = [](HMODULE m) {
        char path[4096] = {};
        const DWORD n = GetModuleFileName(m, path, sizeof path);
        return std::string(path, n < sizeof path ? n : 0);
    };
    Dl_info info {};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&GetModuleFileName), &info), 0);
    const std::string library = std::filesystem::canonical(info.dli_fname).string();
    const void* insideLibrary[2]
        = {reinterpret_cast<const void*>(&GetModuleFileName), reinterpret_cast<const void*>(&vtsysModuleFromAddress)};
    HMODULE sys = vtsysModuleFromAddress(insideLibrary[0]);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(nameOf(sys), library);
    for (int round = 0; round < 3; ++round)
        for (const void* address : insideLibrary)
            EXPECT_EQ(vtsysModuleFromAddress(address), sys);

    static int anchor;
    HMODULE exe = vtsysModuleFromAddress(&anchor);
    EXPECT_EQ(nameOf(exe), std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(vtsysModuleFromAddress(&anchor), exe);
    EXPECT_EQ(GetModuleHandle(nullptr), exe);
    EXPECT_EQ(nameOf(nullptr), nameOf(exe));
}

TEST_F(ModuleLoading, ModuleRegistersItsStringTableWhenLoaded)
{
    HMODULE m = load("VTTESTMOD.DLL");
    ASSERT_NE(m, nullptr);
    char buf[64];
    EXPECT_EQ(LoadString(m, 100, buf, sizeof buf), 27);
    EXPECT_STREQ(buf, "Loaded from the test module");
    // The executable has no such id.
    EXPECT_EQ(LoadString(nullptr, 100, buf, sizeof buf), 0);
}

// String tables of the executable itself.
const VtStringEntry kTable[] = {
    {1, "OK"}, {2, "Cancelled"}, {3, "\xE7\x94\xBB\xE5\x83\x8F"}, // two 3-byte characters
};

TEST(StringTable, LoadStringCopiesAndTruncatesLikeWin32)
{
    vtsysRegisterStringTable(kTable, kTable, 3);
    HINSTANCE self = GetModuleHandle(nullptr);
    char buf[16];
    EXPECT_EQ(LoadString(self, 2, buf, sizeof buf), 9);
    EXPECT_STREQ(buf, "Cancelled");
    EXPECT_EQ(LoadString(nullptr, 1, buf, sizeof buf), 2); // null: the executable
    EXPECT_EQ(LoadString(self, 2, buf, 4), 3);
    EXPECT_STREQ(buf, "Can");
    // Truncation never splits a character.
    EXPECT_EQ(LoadString(self, 3, buf, 6), 3);
    EXPECT_STREQ(buf, "\xE7\x94\xBB");
    std::strcpy(buf, "junk");
    EXPECT_EQ(LoadString(self, 99, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(self, 1, buf, 0), 0);
}

} // namespace
