// The filter sheet's stored settings (section "Filter"): written and read
// back, the defaults when nothing is stored, the real-valued deviation, the
// two keys of the program's INI file, and what is never stored.
#include "flt_fixture.h"

#include "vtutil/settings.h"

#include <cstring>
#include <string>

namespace flttest {
namespace settingstest {

// Checks how the filter tool's state travels to and from the settings store and the INI file. A
// test builds a state with fresh(), runs the tool's own writeSettings or readSettings through the
// entry table e, and compares the fields. kParamCases and kSelectionKeys tie a stored key to a
// field or page, so one table serves writing, reading and the defaults. The fixture clears the
// section and two INI keys around a test, so the tests may run in any order.
constexpr const char* kSection = "Filter";

// The program's INI file.
std::string profilePath(HWND frame)
{
    // Zero-filled, so a request that writes nothing gives an empty path, which the callers test
    // for.
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    return path;
}

// Nothing of the tool's is stored before or after a test.
class FilterSettings : public FilterTool {
protected:
    void SetUp() override
    {
        // The base comes first because forget() works through the frame window it provides;
        // TearDown uses the reverse order for the same reason.
        FilterTool::SetUp();
        forget();
    }
    void TearDown() override
    {
        forget();
        FilterTool::TearDown();
    }
    void forget()
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the window may be
        // missing here.
        if (!frame)
            return;
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            // The result is ignored: when the section was never written there is nothing to
            // delete.
            RegDeleteKey(root, kSection);
            CloseRootKey(root);
        }
        const std::string ini = profilePath(frame);
        if (!ini.empty()) {
            // A null value deletes the key itself; an empty string would leave it there with an
            // empty value. Other keys of the INI section stay as they are.
            WritePrivateProfileString(kSection, "Other Kernel File", nullptr, ini.c_str());
            WritePrivateProfileString(kSection, "Other Kernel Path", nullptr, ini.c_str());
        }
    }

    // A state zero-filled as the main window's block is, with the creation
    // defaults.
    static flt::FilterToolState fresh(const flt::TestEntries* e)
    {
        flt::FilterToolState s;
        // The zero fill must come before the defaults, or it would wipe them out. It also gives a
        // known value to the fields setCreationDefaults leaves alone.
        std::memset(&s, 0, sizeof s);
        e->setCreationDefaults(s);
        return s;
    }
};

// One integer field of the parameters and the value a test stores in it.
struct ParamCase {
    const char* key;
    // A pointer to member, so that a loop can reach the field as state.current.*c.field in any
    // state.
    int32_t flt::FilterParams::*field;
    int32_t fallback; // when nothing is stored
    // Differs from fallback in every row, so a read that merely returned the default cannot pass
    // for a read of the stored value.
    int32_t stored;
};

// Sizes X and Y share the fallback 3 but store 7 and 5, so a mix-up of the two keys would show.
const ParamCase kParamCases[] = {
    {"FilterId", &flt::FilterParams::filterId, 101, 1085},
    {"Size X", &flt::FilterParams::sizeX, 3, 7},
    {"Size Y", &flt::FilterParams::sizeY, 3, 5},
    {"Strength", &flt::FilterParams::strength, 10, 4},
    {"Passes", &flt::FilterParams::passes, 1, 3},
    {"Iterations", &flt::FilterParams::stopCount, 1, 12},
    {"Thinning Threshold", &flt::FilterParams::threshold, 50, 77},
    {"RankThreshold", &flt::FilterParams::rankThreshold, 0, 9},
    {"RankRank", &flt::FilterParams::rank, 50, 80},
    {"Morpho Kernel", &flt::FilterParams::shape, 3, 6},
    {"StopAfter", &flt::FilterParams::stopAfter, 0, 1},
    {"ReduceType", &flt::FilterParams::reduceType, 0, 4},
    {"DistanceType", &flt::FilterParams::distanceType, 0, 2},
    {"BranchTypes", &flt::FilterParams::pointTypes, 0, 0x90},
};

// Indexed by page number, in the same order as the state's selection array.
const char* const kSelectionKeys[flt::kPages]
    = {"EnhanceSelection", "EdgeSelection", "MorphSelection", "KernelSelection", "SpecialSelection"};

TEST_F(FilterSettings, WhatIsWrittenIsReadBackByTheToolAndUnderItsKeys)
{
    flt::FilterToolState written = fresh(e);
    for (const ParamCase& c : kParamCases)
        written.current.*c.field = c.stored;
    // Page 2 and the selections below all differ from the defaults that
    // NothingStoredReadsTheDefaults expects (page 0 and 101, 106, 114, 126, 1109).
    written.lastPage = 2;
    const int selections[flt::kPages] = {1333, 1097, 1110, 1063, 607};
    std::memcpy(written.selection, selections, sizeof selections);
    std::strcpy(written.convKernelFile, "mine.5x5");
    std::strcpy(written.morphKernelFile, "cross.3x3");
    written.localEq = flt::LocalEq {41, 7, 3, 0.5};
    std::strcpy(written.kernelPath, "/tmp/kernels-of-a-test");
    e->writeSettings(frame, written.current, written);

    // Under the keys of the table, as another reader of the store sees them.
    SettingHandle* store = OpenSetting(frame, 1, KEY_READ);
    ASSERT_NE(store, nullptr);
    // The fallback -12345 is no row's stored value, so a key missing from the store fails the
    // comparison under its own name.
    for (const ParamCase& c : kParamCases)
        EXPECT_EQ(GetSettingInt(kSection, c.key, -12345, store), c.stored) << c.key;
    EXPECT_EQ(GetSettingInt(kSection, "LastTab", -1, store), 2);
    for (int page = 0; page < flt::kPages; ++page)
        EXPECT_EQ(GetSettingInt(kSection, kSelectionKeys[page], -1, store), selections[page]) << kSelectionKeys[page];
    char text[260] = {};
    GetSettingString(kSection, "ConvKernelFile", "", text, sizeof text, store);
    EXPECT_STREQ(text, "mine.5x5");
    GetSettingString(kSection, "MorphKernelFile", "", text, sizeof text, store);
    EXPECT_STREQ(text, "cross.3x3");
    EXPECT_EQ(GetSettingInt(kSection, "Local Histogram Window", -1, store), 41);
    EXPECT_EQ(GetSettingInt(kSection, "Local Histogram Step", -1, store), 7);
    EXPECT_EQ(GetSettingInt(kSection, "Local Histogram Method", -1, store), 3);
    EXPECT_DOUBLE_EQ(GetSettingDouble(kSection, "Local Histogram StdDev", -1.0, store), 0.5);
    CloseSetting(store);
    char path[260] = {};
    // The kernel path is looked for in the INI file, not in the store the other values were read
    // from.
    GetPrivateProfileString(kSection, "Other Kernel Path", "", path, sizeof path, profilePath(frame).c_str());
    EXPECT_STREQ(path, "/tmp/kernels-of-a-test");

    // And by the tool into a new state.
    flt::FilterToolState read = fresh(e);
    // This state starts from the creation defaults and shares nothing with the written one, so
    // matching values must have come through the store and the INI file.
    e->readSettings(read, read.current, frame);
    for (const ParamCase& c : kParamCases)
        EXPECT_EQ(read.current.*c.field, c.stored) << c.key;
    EXPECT_EQ(read.lastPage, 2);
    for (int page = 0; page < flt::kPages; ++page)
        EXPECT_EQ(read.selection[page], selections[page]) << kSelectionKeys[page];
    EXPECT_STREQ(read.convKernelFile, "mine.5x5");
    EXPECT_STREQ(read.morphKernelFile, "cross.3x3");
    EXPECT_EQ(read.localEq.window, 41);
    EXPECT_EQ(read.localEq.step, 7);
    EXPECT_EQ(read.localEq.method, 3);
    EXPECT_DOUBLE_EQ(read.localEq.deviation, 0.5);
}

TEST_F(FilterSettings, NothingStoredReadsTheDefaults)
{
    flt::FilterToolState s = fresh(e);
    // Values a reader that ignored the store's answer would keep.
    for (const ParamCase& c : kParamCases)
        s.current.*c.field = -77;
    e->readSettings(s, s.current, frame);
    for (const ParamCase& c : kParamCases)
        EXPECT_EQ(s.current.*c.field, c.fallback) << c.key;
    EXPECT_EQ(s.lastPage, 0);
    // The first filter of the pages in page order, the counterpart of kSelectionKeys.
    const int defaults[flt::kPages] = {101, 106, 114, 126, 1109};
    for (int page = 0; page < flt::kPages; ++page)
        EXPECT_EQ(s.selection[page], defaults[page]) << kSelectionKeys[page];
    EXPECT_STREQ(s.convKernelFile, "lopass.3x3");
    EXPECT_STREQ(s.morphKernelFile, "well.3x3");
    EXPECT_EQ(s.localEq.window, 30);
    EXPECT_EQ(s.localEq.step, 5);
    EXPECT_EQ(s.localEq.method, 1);
    EXPECT_DOUBLE_EQ(s.localEq.deviation, 1.5);
    EXPECT_STREQ(s.kernelName, "sculpt.3x3");
    // The kernel path: the INI file's folder, without a trailing separator.
    const std::string ini = profilePath(frame);
    ASSERT_FALSE(ini.empty());
    // substr stops before the last slash: an INI file "/a/b/x.ini" gives the folder "/a/b".
    EXPECT_EQ(std::string(s.kernelPath), ini.substr(0, ini.find_last_of('/')));
}

TEST_F(FilterSettings, TheDeviationIsARealNumber)
{
    // All three are exact in binary, so the comparison allows for no rounding loss. Cut to whole
    // numbers they would read 0, 2 and 0.
    for (double stored : {0.5, 2.25, 0.125}) {
        SettingHandle* store = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(store, nullptr);
        SetSettingDouble(kSection, "Local Histogram StdDev", stored, store);
        // Closed before the tool reads, so the tool works with a handle of its own.
        CloseSetting(store);
        flt::FilterToolState s = fresh(e);
        e->readSettings(s, s.current, frame);
        EXPECT_DOUBLE_EQ(s.localEq.deviation, stored);
    }
}

TEST_F(FilterSettings, TheKernelNameFromTheIniFileKeepsTwelveCharacters)
{
    const std::string ini = profilePath(frame);
    ASSERT_FALSE(ini.empty());
    // The middle name has exactly twelve characters and survives whole; the last has 21 and loses
    // everything after "averyverylon", its extension included.
    const struct {
        const char* stored;
        const char* read;
    } cases[] = {
        {"mine.3x3", "mine.3x3"},
        {"abcdefgh.5x5", "abcdefgh.5x5"},
        {"averyverylongname.3x3", "averyverylon"},
    };
    for (const auto& c : cases) {
        WritePrivateProfileString(kSection, "Other Kernel File", c.stored, ini.c_str());
        flt::FilterToolState s = fresh(e);
        e->readSettings(s, s.current, frame);
        EXPECT_STREQ(s.kernelName, c.read) << c.stored;
    }
}

TEST_F(FilterSettings, BackgroundAndObjectWidthAreNotStored)
{
    flt::FilterToolState written = fresh(e);
    // The three values differ from the 1, 20 and 0 expected below, so any of them that did reach
    // the store would come back and fail the test.
    written.current.background = 0;
    written.current.objectWidth = 99;
    written.current.operationCopy = 1;
    e->writeSettings(frame, written.current, written);
    flt::FilterToolState read = fresh(e);
    e->readSettings(read, read.current, frame);
    EXPECT_EQ(read.current.background, 1);
    EXPECT_EQ(read.current.objectWidth, 20);
    EXPECT_EQ(read.current.operationCopy, 0);
}

} // namespace settingstest
} // namespace flttest
