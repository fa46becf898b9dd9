// The kernel editor as the user works it: keystrokes in the value cells,
// width and height changes, the fill dialog, the checks of the values at
// OK, saving (also when saving fails) and the kernels it saves applied to
// an image; and the checks a kernel must pass, over kernel files.
#include "kernel_fixture.h"

#include "opxflt.h"

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace flttest {
// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace kerneleditor {

constexpr int kName = 1012;
constexpr int kBoost = 1025;
constexpr int kWidth = 1026;
constexpr int kHeight = 1027;
constexpr int kXOffset = 1028;
constexpr int kYOffset = 1029;
constexpr int kFillButton = 1064;
constexpr int kFillValue = 1067;

// The stored messages, as the tool's string table must hold them.
const std::string kOutOfRange = "このｶｰﾈﾙは､-128～128の範囲外のﾃﾞｰﾀを含んでいます";
const std::string kMorphOnly = "ﾓﾌｫﾛｼﾞｶﾙ ﾌｨﾙﾀでは､ｶｰﾈﾙﾃﾞｰﾀの値は0ないし1のみです｡";
const std::string kInvalid = "不正なｶｰﾈﾙﾃﾞｰﾀ";
const std::string kReplace = "同名のｶｰﾈﾙﾌｧｲﾙがあります｡置き換えますか?";

class KernelEditor : public KernelFiles {
protected:
    // Runs `drive` inside the editor once it is up; the fill dialog, when
    // the editor opens it, is driven by `fill`.  Cancel is pressed after
    // `drive`: the editor answers IDOK only when `drive` saved and closed it
    // (an ended editor takes no further command).
    void onEditor(std::function<void(HWND)> drive, std::function<void(HWND)> fill = {})
    {
        vtsys::harness::setDialogResponder([this, drive, fill](HWND dialog) {
            if (GetDlgItem(dialog, kFillValue)) {
                if (fill)
                    fill(dialog);
                return;
            }
            editorShown = true;
            drive(dialog);
            if (IsWindow(dialog))
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }

    HWND cell(int i) { return state().editor.cells[i]; }

    static void press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> out;
        for (const auto& m : vtsys::harness::shownMessageBoxes())
            out.push_back(m.text);
        return out;
    }

    bool editorShown = false;
};

// A cell keeps what may become a whole number and undoes anything else
// with a beep; the range is checked at OK, not while typing.
TEST_F(KernelEditor, CellsTakeAnOptionalMinusAndDigitsAndRefuseTheRest)
{
    struct Case {
        const char* typed;
        const char* shown;
        unsigned beeps;
    };
    const Case cases[] = {
        {"12a", "12", 1},    // a letter after a digit
        {"-128", "-128", 0}, // a leading minus
        {"1000", "1000", 0}, // out of range, but refused only at OK
        {"1-2", "12", 1},    // a minus that does not lead
        {"--1", "-1", 1}, {"+5", "5", 1}, {" 7", "7", 1}, {"x", "", 1},
        {"12345678", "1234567", 0}, // seven characters at most
    };
    onEditor([&](HWND dialog) {
        ASSERT_NE(cell(8), nullptr);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SetWindowText(cell(static_cast<int>(i)), "");
            vtsys::harness::clearBeeps();
            typeInto(cell(static_cast<int>(i)), cases[i].typed);
            EXPECT_EQ(textOf(cell(static_cast<int>(i))), cases[i].shown) << cases[i].typed;
            EXPECT_EQ(vtsys::harness::beepCount(), cases[i].beeps) << cases[i].typed;
        }
        (void)dialog;
    });
    EXPECT_EQ(e->newKernel(nullptr, state(), false), IDCANCEL);
    EXPECT_TRUE(editorShown);
}

// The values at OK: a convolution kernel holds -128..128, a morphology
// kernel 0 and 1; a refused kernel keeps the editor open and writes
// nothing.  Values too large for 16 bits must not wrap into the range.
TEST_F(KernelEditor, OkChecksTheValuesAgainstTheKernelsKind)
{
    struct Case {
        const char* typed;
        bool morph;
        const std::string* message; // null: saved
        int stored;
    };
    const Case cases[] = {
        {"100", false, nullptr, 100}, {"128", false, nullptr, 128}, {"-128", false, nullptr, -128},
        {"129", false, &kOutOfRange, 0}, {"-129", false, &kOutOfRange, 0}, {"1000", false, &kOutOfRange, 0},
        {"65541", false, &kOutOfRange, 0}, // 65541 - 65536 = 5 if it wrapped
        {"1", true, nullptr, 1}, {"0", true, nullptr, 0}, {"2", true, &kMorphOnly, 0}, {"-1", true, &kMorphOnly, 0},
        {"65537", true, &kMorphOnly, 0}, // 1 if it wrapped
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.morph ? " morphology" : " convolution"));
        const std::string name = "case" + std::to_string(n++) + ".3x3";
        vtsys::harness::clearShownMessageBoxes();
        onEditor([&](HWND dialog) {
            typeInto(GetDlgItem(dialog, kName), name);
            for (int i = 0; i < 9; ++i)
                typeInto(cell(i), i == 4 ? c.typed : "1");
            press(dialog, IDOK);
        });
        const int r = e->newKernel(nullptr, state(), c.morph);
        if (c.message) {
            EXPECT_EQ(r, IDCANCEL); // still open after OK
            ASSERT_EQ(messageTexts().size(), 1u);
            EXPECT_EQ(messageTexts()[0], *c.message);
            EXPECT_FALSE(std::filesystem::exists(path(name)));
        } else {
            EXPECT_EQ(r, IDOK);
            EXPECT_TRUE(messageTexts().empty());
            OpxFltKernel* k = OpxFltLoadKernel(path(name).c_str());
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->values[4], c.stored);
            EXPECT_EQ(k->values[0], 1);
            OpxFltFreeKernel(k);
        }
    }
}

// A 5 x 5 kernel opens with its values; a new width and height rebuild the
// grid with every value the fill value and the centre in the middle.
TEST_F(KernelEditor, AWidthOrHeightChangeResetsTheValuesToTheFillValue)
{
    copyFixture("ramp.5x5");
    const std::string before = readText(path("ramp.5x5"));
    state().editor.fill = 7;
    onEditor([&](HWND dialog) {
        EXPECT_EQ(numberOf(dialog, kWidth), 5);
        EXPECT_EQ(numberOf(dialog, kHeight), 5);
        EXPECT_EQ(numberOf(dialog, kXOffset), 2);
        EXPECT_EQ(numberOf(dialog, kYOffset), 2);
        // The file's rows: row y, column x holds 5x - 12 + y.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(textOf(cell(y * 5 + x)), std::to_string(5 * x - 12 + y)) << x << "," << y;
        EXPECT_EQ(cell(25), nullptr);

        typeNumber(dialog, kWidth, 3);
        EXPECT_EQ(numberOf(dialog, kXOffset), 1);
        EXPECT_EQ(numberOf(dialog, kYOffset), 2);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(textOf(cell(i)), "7") << i;
        EXPECT_EQ(cell(15), nullptr);

        typeNumber(dialog, kHeight, 3);
        EXPECT_EQ(numberOf(dialog, kXOffset), 1);
        EXPECT_EQ(numberOf(dialog, kYOffset), 1);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(textOf(cell(i)), "7") << i;
        EXPECT_EQ(cell(9), nullptr);
    });
    EXPECT_EQ(e->editKernelFile(nullptr, state(), "ramp.5x5", false), IDCANCEL);
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(readText(path("ramp.5x5")), before); // Cancel writes nothing
    EXPECT_EQ(state().editor.cells[0], nullptr);   // the cells went with the editor
}

TEST_F(KernelEditor, TheFillDialogSetsEveryValueOnOkOnly)
{
    struct Case {
        int answer;
        const char* shown;
    };
    for (const Case c : {Case {IDOK, "-5"}, Case {IDCANCEL, "0"}}) {
        state().editor.fill = 0;
        std::string cellAfter;
        onEditor(
            [&](HWND dialog) {
                press(dialog, kFillButton);
                cellAfter = textOf(cell(0));
                EXPECT_EQ(textOf(cell(8)), cellAfter);
            },
            [&](HWND fill) {
                EXPECT_EQ(numberOf(fill, kFillValue), 0);
                typeNumber(fill, kFillValue, -5);
                press(fill, c.answer);
            });
        e->newKernel(nullptr, state(), false);
        EXPECT_EQ(cellAfter, c.shown);
        // The fill value keeps the last value typed, also after Cancel.
        EXPECT_EQ(state().editor.fill, -5);
    }
}

TEST_F(KernelEditor, SavingOverAnExistingKernelAsksAndNoKeepsTheFile)
{
    copyFixture("ramp.5x5", "mine.3x3");
    const std::string before = readText(path("mine.3x3"));
    for (const int answer : {IDNO, IDYES}) {
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::setMessageBoxResponder([answer](const vtsys::harness::ShownMessageBox&) { return answer; });
        onEditor([&](HWND dialog) {
            typeInto(GetDlgItem(dialog, kName), "mine.3x3");
            press(dialog, IDOK);
        });
        const int r = e->newKernel(nullptr, state(), false);
        ASSERT_EQ(messageTexts().size(), 1u);
        EXPECT_EQ(messageTexts()[0], kReplace);
        if (answer == IDNO) {
            EXPECT_EQ(r, IDCANCEL); // still open after OK
            EXPECT_EQ(readText(path("mine.3x3")), before);
        } else {
            EXPECT_EQ(r, IDOK);
            OpxFltKernel* k = OpxFltLoadKernel(path("mine.3x3").c_str());
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->width, 3);
            OpxFltFreeKernel(k);
        }
    }
}

// A name goes into the kernel folder, also with a folder of its own in
// front (either separator), so nothing lands in the program's working
// folder; an absolute path is kept.
TEST_F(KernelEditor, ANameIsSavedInTheKernelFolderUnlessItIsAbsolute)
{
    std::filesystem::create_directory(path("sub"));
    struct Case {
        std::string typed;
        std::string file;
    };
    const Case cases[] = {
        {"plain.3x3", path("plain.3x3")},
        {"sub\\back.3x3", path("sub/back.3x3")},
        {"sub/forward.3x3", path("sub/forward.3x3")},
        {path("absolute.3x3"), path("absolute.3x3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        onEditor([&](HWND dialog) {
            typeInto(GetDlgItem(dialog, kName), c.typed);
            press(dialog, IDOK);
        });
        EXPECT_EQ(e->newKernel(nullptr, state(), false), IDOK);
        EXPECT_TRUE(std::filesystem::is_regular_file(c.file));
    }
    EXPECT_FALSE(std::filesystem::exists("sub/forward.3x3"));
    EXPECT_FALSE(std::filesystem::exists("sub\\back.3x3"));
}

// A save that fails says so, keeps the editor open and leaves the file that
// was there byte for byte: a folder that is a file, and a disk that takes
// no more bytes (the file size limit, which binds every user).
TEST_F(KernelEditor, AFailedSaveSaysSoAndKeepsTheOldFile)
{
    writeText(path("plain"), "not a folder\n");
    copyFixture("ramp.5x5", "full.3x3");
    const std::string before = readText(path("full.3x3"));
    struct Case {
        std::string name;
        bool limitFileSize;
        std::string kept; // the file that must stay as it was ("" none)
    };
    const Case cases[] = {
        {path("plain") + "/k.3x3", false, ""},
        {"full.3x3", true, path("full.3x3")},
    };
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::clearShownMessageBoxes();
        onEditor([&](HWND dialog) {
            typeInto(GetDlgItem(dialog, kName), c.name);
            rlimit old {};
            getrlimit(RLIMIT_FSIZE, &old);
            auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            if (c.limitFileSize) {
                rlimit small = old;
                small.rlim_cur = 8;
                setrlimit(RLIMIT_FSIZE, &small);
            }
            press(dialog, IDOK);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        });
        EXPECT_EQ(e->newKernel(nullptr, state(), false), IDCANCEL); // still open after OK
        bool said = false;
        for (const std::string& text : messageTexts())
            said = said || text.find("保存できません") != std::string::npos;
        EXPECT_TRUE(said);
        if (!c.kept.empty()) {
            EXPECT_EQ(readText(c.kept), before);
        }
    }
}

// A 5 x 5 kernel typed into the editor, saved, opened again and applied
// gives the pixels the library gives with the same kernel built in memory.
TEST_F(KernelEditor, ASavedKernelOpensAgainAndFiltersAsTheSameKernelInMemory)
{
    auto valueAt = [](int i) { return (i * 7) % 11 - 3; }; // -3..7, sum 41
    onEditor([&](HWND dialog) {
        typeInto(GetDlgItem(dialog, kName), "typed.5x5");
        typeNumber(dialog, kWidth, 5);
        typeNumber(dialog, kHeight, 5);
        typeNumber(dialog, kXOffset, 1);
        typeNumber(dialog, kBoost, 3);
        for (int i = 0; i < 25; ++i)
            typeInto(cell(i), std::to_string(valueAt(i)));
        press(dialog, IDOK);
    });
    ASSERT_EQ(e->newKernel(nullptr, state(), false), IDOK);
    EXPECT_EQ(state().editor.lastWidth, 5);

    // Opened again, the editor shows what was typed.
    std::vector<std::string> shown;
    onEditor([&](HWND dialog) {
        EXPECT_EQ(numberOf(dialog, kXOffset), 1);
        EXPECT_EQ(numberOf(dialog, kYOffset), 2);
        EXPECT_EQ(numberOf(dialog, kBoost), 3);
        for (int i = 0; i < 25; ++i)
            shown.push_back(textOf(cell(i)));
    });
    EXPECT_EQ(e->editKernelFile(nullptr, state(), "typed.5x5", false), IDCANCEL);
    ASSERT_EQ(shown.size(), 25u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(shown[i], std::to_string(valueAt(i))) << i;

    SHORT values[25];
    for (int i = 0; i < 25; ++i)
        values[i] = static_cast<SHORT>(valueAt(i));
    OpxFltKernel inMemory {};
    inMemory.width = 5;
    inMemory.height = 5;
    inMemory.xOffset = 1;
    inMemory.yOffset = 2;
    inMemory.values = values;
    inMemory.boost = 3;
    OpxFltKernel* loaded = OpxFltLoadKernel(path("typed.5x5").c_str());
    ASSERT_NE(loaded, nullptr);

    const PixelRule rule = [](int x, int y, int) { return double((x * 37 + y * 91 + x * y) % 256); };
    const int w = 23, h = 17;
    CORIMG a = CorImgCreateEx(w, h, 1, IMC_GRAY, 0);
    CORIMG b = CorImgCreateEx(w, h, 1, IMC_GRAY, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    writePixels(a, w, h, 0, IMC_GRAY, rule);
    writePixels(b, w, h, 0, IMC_GRAY, rule);
    const std::vector<double> original = readPixels(a);
    CORAREA areaA = CorImgOpenArea(a, COR_ACCESS_READWRITE, nullptr);
    CORAREA areaB = CorImgOpenArea(b, COR_ACCESS_READWRITE, nullptr);
    EXPECT_EQ(OpxFltConvolve(areaA, loaded, nullptr), 0);
    EXPECT_EQ(OpxFltConvolve(areaB, &inMemory, nullptr), 0);
    CorImgCloseArea(areaA);
    CorImgCloseArea(areaB);
    OpxFltFreeKernel(loaded);
    EXPECT_EQ(readPixels(a), readPixels(b));
    EXPECT_NE(readPixels(a), original);
    CorImgFree(a);
    CorImgFree(b);
}

TEST_F(KernelEditor, AKernelThatCannotBeEditedSaysWhyAndOpensNoEditor)
{
    copyFixture("letters.3x3");
    copyFixture("big.11x11");
    copyFixture("wide.10x9");
    struct Case {
        const char* name;
        std::string message;
    };
    const std::string tooLarge = "ｶｰﾈﾙｻｲｽﾞがｶｰﾈﾙ編集に比べ大きすぎます。\n メモ帳などのｱﾌﾟﾘｹｰｼｮﾝを使って ";
    const Case cases[] = {
        {"letters.3x3", kInvalid},
        {"missing.3x3", kInvalid},
        {"", kInvalid},
        {"big.11x11", tooLarge + path("big.11x11") + " ファイルを編集して下さい。"},
        {"wide.10x9", tooLarge + path("wide.10x9") + " ファイルを編集して下さい。"},
    };
    onEditor([](HWND) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editorShown = false;
        vtsys::harness::clearShownMessageBoxes();
        EXPECT_EQ(e->editKernelFile(nullptr, state(), c.name, false), -1);
        EXPECT_FALSE(editorShown);
        ASSERT_EQ(messageTexts().size(), 1u);
        EXPECT_EQ(messageTexts()[0], c.message);
    }
}

TEST_F(KernelEditor, AMorphologyKernelHidesTheBoostAndANewKernelKeepsTheLastSize)
{
    copyFixture("ramp.5x5");
    onEditor([](HWND dialog) { EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kBoost))); });
    e->editKernelFile(nullptr, state(), "ramp.5x5", false);
    bool boostShown = true;
    int width = 0, xOffset = -1;
    std::string name = "?";
    onEditor([&](HWND dialog) {
        boostShown = IsWindowVisible(GetDlgItem(dialog, kBoost));
        width = numberOf(dialog, kWidth);
        xOffset = numberOf(dialog, kXOffset);
        name = textOf(GetDlgItem(dialog, kName));
        // An empty name cannot be saved.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        typeInto(GetDlgItem(dialog, kName), "x");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    });
    e->newKernel(nullptr, state(), true);
    EXPECT_FALSE(boostShown);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(xOffset, 2);
    EXPECT_EQ(name, "");
}

// The checks over kernel files: what the kernel's kind may hold and the
// largest size the tool edits.
TEST_F(KernelFiles, KernelChecksRefuseValuesAndSizesTheKindDoesNotTake)
{
    struct Case {
        const char* file;
        bool morph;
        int expected;
    };
    const Case cases[] = {
        {"ramp.5x5", false, 0},
        {"range-128.3x3", false, 0},
        {"range129.3x3", false, 10438},
        {"cross.3x3", true, 0},
        {"cross.3x3", false, 0},
        {"morph2.3x3", true, 10427},
        {"ramp.5x5", true, 10427},
        {"big.11x11", false, 10443},
        {"wide.10x9", true, 10443},
    };
    for (const Case& c : cases) {
        OpxFltKernel* k = OpxFltLoadKernel(fixture(c.file).c_str());
        ASSERT_NE(k, nullptr) << c.file;
        EXPECT_EQ(e->checkKernelValues(*k, c.morph), c.expected) << c.file << (c.morph ? " morphology" : "");
        OpxFltFreeKernel(k);
    }
    // A record that names no kernel.
    SHORT one = 1;
    OpxFltKernel bad {};
    bad.width = 1;
    bad.height = 1;
    EXPECT_EQ(e->checkKernelValues(bad, false), 10428); // no values
    bad.values = &one;
    bad.xOffset = 1;
    EXPECT_EQ(e->checkKernelValues(bad, false), 10428); // centre outside
    bad.xOffset = 0;
    EXPECT_EQ(e->checkKernelValues(bad, false), 0);
    bad.width = 0;
    EXPECT_EQ(e->checkKernelValues(bad, true), 10428);
}

} // namespace kerneleditor
} // namespace flttest
