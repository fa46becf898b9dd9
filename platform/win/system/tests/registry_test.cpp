// The registry: keys, classes, typed values, enumeration, deletion, the
// machine scope and concurrent writers in two processes.
#include "registry_spawn.h"
#include "vtsys/winbase.h"
#include "vtsys/winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

class Registry : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (HKEY k : m_open)
            RegCloseKey(k);
    }
    HKEY create(HKEY parent, const char* path, const char* cls = nullptr, DWORD* disposition = nullptr,
        REGSAM sam = KEY_ALL_ACCESS)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyEx(
                      parent, path, 0, const_cast<LPSTR>(cls), REG_OPTION_NON_VOLATILE, sam, nullptr, &k, disposition),
            ERROR_SUCCESS)
            << path;
        m_open.push_back(k);
        return k;
    }
    HKEY open(HKEY parent, const char* path, REGSAM sam = KEY_READ)
    {
        HKEY k = nullptr;
        if (RegOpenKeyEx(parent, path, 0, sam, &k) != ERROR_SUCCESS)
            return nullptr;
        m_open.push_back(k);
        return k;
    }
    static void setString(HKEY k, const char* name, const char* text)
    {
        ASSERT_EQ(RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                      static_cast<DWORD>(std::strlen(text) + 1)),
            ERROR_SUCCESS);
    }
    static void setDword(HKEY k, const char* name, DWORD v)
    {
        ASSERT_EQ(RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_SUCCESS);
    }
    struct DwordValue {
        std::string name;
        DWORD type;
        DWORD data;
    };
    // Every value of k in enumeration order, each read into a DWORD; an
    // enumeration error fails the test.
    static void enumDwordValues(HKEY k, std::vector<DwordValue>& out)
    {
        char name[32];
        for (DWORD i = 0;; ++i) {
            DWORD len = sizeof name, type = 0, data = 0, size = sizeof data;
            const LSTATUS rc = RegEnumValue(k, i, name, &len, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
            if (rc == ERROR_NO_MORE_ITEMS)
                return;
            ASSERT_EQ(rc, ERROR_SUCCESS);
            out.push_back(DwordValue {name, type, data});
        }
    }
    std::vector<HKEY> m_open;
};

TEST_F(Registry, CreateReportsDispositionAndKeepsClassOfNewKeysOnly)
{
    DWORD disposition = 0;
    HKEY root = create(HKEY_CURRENT_USER, "Software\\Vistrel\\Prime", "User Data", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    create(root, "Options", "Application Data", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // Opening again through create: existing, and the class does not change.
    HKEY again = create(HKEY_CURRENT_USER, "Software\\Vistrel\\Prime", "Other", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    char cls[64];
    DWORD cch = sizeof cls;
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKey(
                  again, cls, &cch, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_STREQ(cls, "User Data");
    EXPECT_EQ(cch, 9u);
    EXPECT_EQ(subKeys, 1u);

    char name[64];
    DWORD nameLen = sizeof name;
    cch = sizeof cls;
    ASSERT_EQ(RegEnumKeyEx(root, 0, name, &nameLen, nullptr, cls, &cch, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Options");
    EXPECT_STREQ(cls, "Application Data");

    // The store lives in the user's configuration folder.
    EXPECT_TRUE(std::filesystem::exists(std::string(getenv("XDG_CONFIG_HOME")) + "/VistrelPrime/registry.db"));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirCreatedCase)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\MixedCase\\Key");
    setDword(k, "Width", 640);
    HKEY same = open(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase\\KEY", KEY_ALL_ACCESS);
    ASSERT_NE(same, nullptr);
    DWORD v = 0, size = sizeof v, type = 0;
    ASSERT_EQ(RegQueryValueEx(same, "WIDTH", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 640u);
    // Writing through another spelling replaces the value, not adds one.
    setDword(same, "width", 800);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(
                  k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);

    // Other tests of the process may have made keys beside it: the one of
    // this name is listed in the case it was created with.
    HKEY parent = open(HKEY_CURRENT_USER, "software");
    char name[32];
    DWORD len = 0;
    bool found = false;
    for (DWORD i = 0; !found; ++i) {
        len = sizeof name;
        ASSERT_EQ(RegEnumKeyEx(parent, i, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        found = strcasecmp(name, "mixedcase") == 0;
    }
    EXPECT_STREQ(name, "MixedCase");
    EXPECT_EQ(len, 9u);
}

TEST_F(Registry, QueryFollowsWin32BufferRules)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Query");
    setString(k, "Text", "hello");
    const BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(RegSetValueEx(k, "Bytes", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // A null buffer asks the size.
    ASSERT_EQ(RegQueryValueEx(k, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 6u);
    // A short buffer: ERROR_MORE_DATA and the size needed.
    char small[3] = {'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(k, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    BYTE out[8] = {};
    size = sizeof out;
    ASSERT_EQ(RegQueryValueEx(k, "Bytes", nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(0, std::memcmp(out, bytes, sizeof bytes));
    // A data pointer without a size is refused; a missing value is not found.
    EXPECT_EQ(RegQueryValueEx(k, "Bytes", nullptr, &type, out, nullptr), ERROR_INVALID_PARAMETER);
    size = sizeof out;
    EXPECT_EQ(RegQueryValueEx(k, "Missing", nullptr, &type, out, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ValuesKeepTheirTypeWithoutConversion)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Types");
    setString(k, "Number", "42");
    DWORD v = 0, type = 0, size = sizeof v;
    // A string is not turned into a number: the bytes and type are the string's.
    ASSERT_EQ(RegQueryValueEx(k, "Number", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(0, std::memcmp(&v, "42", 3));
    char text[4] = {};
    // A string written without its terminator still reads back terminated.
    ASSERT_EQ(RegSetValueEx(k, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
    size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(k, "Bare", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(text, "abc");

    // The default value has the empty name; null names it too.
    setString(k, nullptr, "default");
    char def[16];
    size = sizeof def;
    ASSERT_EQ(RegQueryValueEx(k, "", nullptr, &type, reinterpret_cast<BYTE*>(def), &size), ERROR_SUCCESS);
    EXPECT_STREQ(def, "default");
}

TEST_F(Registry, EnumerationOrderAndEnd)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Enum");
    for (const char* sub : {"beta", "Alpha", "gamma"})
        create(k, sub);
    setDword(k, "zeta", 1);
    setDword(k, "Alpha", 2);
    setDword(k, "mid", 3);
    setDword(k, "zeta", 4); // rewriting keeps the first position

    std::vector<std::string> keys, values;
    char name[32];
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof name;
        const LSTATUS rc = RegEnumKeyEx(k, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        keys.push_back(name);
    }
    std::vector<DwordValue> found;
    ASSERT_NO_FATAL_FAILURE(enumDwordValues(k, found));
    for (const DwordValue& v : found)
        values.push_back(v.name + "=" + std::to_string(v.data));
    EXPECT_EQ(keys, (std::vector<std::string> {"Alpha", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string> {"zeta=4", "Alpha=2", "mid=3"}));

    // A name buffer too small for the name and its terminator.
    DWORD len = 5;
    EXPECT_EQ(RegEnumKeyEx(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST_F(Registry, DeleteKeyValueAndTree)
{
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Del");
    HKEY child = create(k, "Child\\Grand");
    setDword(child, "v", 1);
    setDword(k, "top", 1);

    // A key with sub-keys is not deleted by RegDeleteKey.
    EXPECT_EQ(RegDeleteKey(k, "Child"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(k, "top"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(k, "top"), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegDeleteTree(k, "CHILD"), ERROR_SUCCESS);
    EXPECT_EQ(open(k, "Child"), nullptr);
    // A handle of a deleted key fails from then on.
    DWORD v = 0, size = sizeof v;
    EXPECT_EQ(RegQueryValueEx(child, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueEx(child, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_KEY_DELETED);

    // A null sub-key empties the key but keeps it.
    create(k, "A\\B");
    setDword(k, "x", 1);
    ASSERT_EQ(RegDeleteTree(k, nullptr), ERROR_SUCCESS);
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    // A leaf goes with RegDeleteKey.
    create(k, "Leaf");
    EXPECT_EQ(RegDeleteKey(k, "leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(k, "leaf"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ReadOnlyHandleRefusesWritesAndClosedHandleIsInvalid)
{
    create(HKEY_CURRENT_USER, "Software\\RO");
    HKEY ro = open(HKEY_CURRENT_USER, "Software\\RO", KEY_READ);
    ASSERT_NE(ro, nullptr);
    const DWORD v = 1;
    EXPECT_EQ(RegSetValueEx(ro, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_ACCESS_DENIED);
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Software\\Missing"), nullptr);

    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\RO", 0, KEY_READ, &k), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(k, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, MachineScopeLivesInTheMachineFolderApartFromClasses)
{
    HKEY lm = create(HKEY_LOCAL_MACHINE, "Software\\Shared");
    setString(lm, "Site", "lab");
    EXPECT_TRUE(std::filesystem::exists(std::string(getenv("VISTREL_MACHINE_CONFIG")) + "/registry.db"));
    // The same path under the user and the classes roots is another key.
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Software\\Shared"), nullptr);
    EXPECT_EQ(open(HKEY_CLASSES_ROOT, "Software\\Shared"), nullptr);
    HKEY cr = create(HKEY_CLASSES_ROOT, ".vtm");
    setString(cr, nullptr, "VistrelMacro");
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, ".vtm"), nullptr);
}

TEST_F(Registry, UnwritableMachineFolderDeniesWritesOnly)
{
    const std::string saved = getenv("VISTREL_MACHINE_CONFIG");
    // A folder below a plain file can be neither created nor written.
    const std::string blocker = std::string(getenv("VT_TEST_ROOT")) + "/not-a-folder";
    std::ofstream(blocker) << "x";
    setenv("VISTREL_MACHINE_CONFIG", (blocker + "/machine").c_str(), 1);
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_ACCESS_DENIED);
    EXPECT_EQ(k, nullptr);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\X", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // The user's scope is unaffected.
    create(HKEY_CURRENT_USER, "Software\\StillFine");
    setenv("VISTREL_MACHINE_CONFIG", saved.c_str(), 1);
}

TEST_F(Registry, TwoProcessesWritingTheSameKeyLoseNothing)
{
    constexpr int kCount = 1000;
    ASSERT_EQ(vtsystest::runPeersAtOnce({{"reg", "a", std::to_string(kCount)}, {"reg", "b", std::to_string(kCount)}}),
        (std::vector<int> {0, 0}));

    HKEY k = open(HKEY_CURRENT_USER, "Software\\VtPeer\\Shared");
    ASSERT_NE(k, nullptr);
    std::set<std::string> seen;
    std::vector<DwordValue> found;
    ASSERT_NO_FATAL_FAILURE(enumDwordValues(k, found));
    for (const DwordValue& v : found) {
        ASSERT_EQ(v.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(std::to_string(v.data), v.name.substr(2)) << v.name;
        seen.insert(v.name);
    }
    EXPECT_EQ(seen.size(), 2u * kCount);
    for (int i = 0; i < kCount; i += 97) {
        EXPECT_TRUE(seen.count("a-" + std::to_string(i)));
        EXPECT_TRUE(seen.count("b-" + std::to_string(i)));
    }
}

} // namespace
