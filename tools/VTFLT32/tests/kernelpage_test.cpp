// The Kernels page as the sheet drives it: activation, the kernel list of
// a folder, choosing a kernel and a kind, Edit, New and Delete.  The page
// is the sheet's own page template when the library has one, else a page
// with the same controls, run by the page procedure TabKernelsProc.
#include "kernel_fixture.h"

#include "appfw/dialog.h"
#include "vtflt32.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace flttest {
// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace kernelspage {

constexpr int kConvolution = 126;
constexpr int kMorphology = 1063;
constexpr int kList = 127;
constexpr int kEdit = 1008;
constexpr int kNew = 1009;
constexpr int kDelete = 1010;
constexpr int kEditorName = 1012;

const VtDlgItem kPageItems[] = {
    {kConvolution, "BUTTON", "ｺﾝﾎﾞﾘｭｰｼｮﾝ", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, 0, 8, 8, 90, 10},
    {kMorphology, "BUTTON", "ﾓﾌｫﾛｼﾞｰ", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 8, 20, 90, 10},
    {kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 8, 34, 90, 80},
    {kEdit, "BUTTON", "編集", WS_VISIBLE | BS_PUSHBUTTON, 0, 104, 34, 50, 14},
    {kNew, "BUTTON", "新規", WS_VISIBLE | BS_PUSHBUTTON, 0, 104, 52, 50, 14},
    {kDelete, "BUTTON", "削除", WS_VISIBLE | BS_PUSHBUTTON, 0, 104, 70, 50, 14},
    {501, "STATIC", "", SS_LEFT, 0, 8, 120, 150, 40},
};
const VtDlgTemplate kPageTemplate = {nullptr, 0, "Kernels", WS_POPUP, 0, 0, 170, 170, kPageItems,
    static_cast<int>(std::size(kPageItems)), "MS Sans Serif", 8};

class KernelsPage : public KernelFiles {
protected:
    void SetUp() override
    {
        KernelFiles::SetUp();
        if (HasFatalFailure())
            return;
        auto proc = reinterpret_cast<DLGPROC>(GetProcAddress(module, "TabKernelsProc"));
        ASSERT_NE(proc, nullptr);
        const VtDlgTemplate* own = vtsysFindDialogTemplate(reinterpret_cast<HINSTANCE>(module), "DLG_TABKERNELS");
        page = CreateDialogIndirectParam(
            reinterpret_cast<HINSTANCE>(module), own ? own : &kPageTemplate, frame, proc, 0);
        ASSERT_NE(page, nullptr);
        list = GetDlgItem(page, kList);
        ASSERT_NE(list, nullptr);
    }

    void TearDown() override
    {
        if (page && IsWindow(page))
            DestroyWindow(page);
        KernelFiles::TearDown();
    }

    void chooseKind(int id)
    {
        CheckDlgButton(page, kConvolution, id == kConvolution ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page, kMorphology, id == kMorphology ? BST_CHECKED : BST_UNCHECKED);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }

    void press(int id)
    {
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }

    void selectItem(int index, UINT code = LBN_SELCHANGE)
    {
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(kList, code), reinterpret_cast<LPARAM>(list));
    }

    void activate()
    {
        appfw::PSHNOTIFY n {};
        n.hdr.code = appfw::PSN_SETACTIVE;
        SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    }

    std::vector<std::string> items() const
    {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[300] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }

    int selected() const { return static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)); }

    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

    // The regular files of a folder in case-blind name order, read here
    // from the file system.
    static std::vector<std::string> filesOf(const std::string& dir)
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file())
                out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
            std::string la = a, lb = b;
            for (char& c : la)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : lb)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return la != lb ? la < lb : a < b;
        });
        return out;
    }

    HWND page = nullptr;
    HWND list = nullptr;
};

TEST_F(KernelsPage, TheListHoldsTheFolderFilesInNameOrderAndNoFolders)
{
    for (const char* name : {"zeta.3x3", "Alpha.3x3", "beta.5x5", "BETA.7x7"})
        writeText(path(name), "3 3 1 1 0\n1 1 1\n1 1 1\n1 1 1\n");
    std::filesystem::create_directory(path("older"));
    writeText(path("older") + "/inner.3x3", "1 1 0 0 0\n1\n");
    std::filesystem::create_symlink(path("older"), path("linked"));
    state().current.filterId = kConvolution;
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    e->fillKernelList(page, state());
    EXPECT_EQ(items(), (std::vector<std::string> {"Alpha.3x3", "beta.5x5", "BETA.7x7", "zeta.3x3"}));
    EXPECT_TRUE(enabled(kEdit));
    EXPECT_TRUE(enabled(kDelete));

    // Without a kind checked, nothing can be edited or deleted.
    CheckDlgButton(page, kConvolution, BST_UNCHECKED);
    e->fillKernelList(page, state());
    EXPECT_FALSE(enabled(kEdit));
    EXPECT_FALSE(enabled(kDelete));

    // A folder that is gone lists nothing.
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    setFolder(path("gone"));
    e->fillKernelList(page, state());
    EXPECT_TRUE(items().empty());
    EXPECT_FALSE(enabled(kEdit));
    EXPECT_FALSE(enabled(kDelete));
}

TEST_F(KernelsPage, ChoosingAKernelMakesItTheKernelNameAndTheStoredFileOfItsKind)
{
    copyFixture("ramp.5x5");
    copyFixture("cross.3x3");
    flt::FilterToolState& s = state();
    s.current.filterId = kConvolution;
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    e->fillKernelList(page, s);
    ASSERT_EQ(items(), (std::vector<std::string> {"cross.3x3", "ramp.5x5"}));
    selectItem(1);
    EXPECT_STREQ(s.kernelName, "ramp.5x5");
    EXPECT_STREQ(s.convKernelFile, "ramp.5x5");
    EXPECT_STREQ(s.morphKernelFile, "");

    s.current.filterId = kMorphology;
    selectItem(0);
    EXPECT_STREQ(s.kernelName, "cross.3x3");
    EXPECT_STREQ(s.morphKernelFile, "cross.3x3");
    EXPECT_STREQ(s.convKernelFile, "ramp.5x5");
}

TEST_F(KernelsPage, DeletingTheLastKernelAsksFirstAndLeavesAnEmptyUsablePage)
{
    copyFixture("cross.3x3", "only.3x3");
    flt::FilterToolState& s = state();
    s.current.filterId = kConvolution;
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    e->fillKernelList(page, s);
    selectItem(0);
    ASSERT_STREQ(s.kernelName, "only.3x3");

    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    press(kDelete);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "選択中のｶｰﾈﾙを削除しますか?");
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "削除を確認");
    EXPECT_TRUE(std::filesystem::exists(path("only.3x3")));
    EXPECT_EQ(items().size(), 1u);

    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    press(kDelete);
    EXPECT_FALSE(std::filesystem::exists(path("only.3x3")));
    EXPECT_TRUE(items().empty());
    EXPECT_FALSE(enabled(kEdit));
    EXPECT_FALSE(enabled(kDelete));
    EXPECT_TRUE(enabled(kNew));
    EXPECT_STREQ(s.kernelName, ""); // Apply now says that no kernel file was found

    // The empty page still answers: Edit and Delete do nothing.
    vtsys::harness::clearShownMessageBoxes();
    vtsys::harness::clearShownDialogs();
    press(kEdit);
    press(kDelete);
    selectItem(0);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
}

// A kernel that can no longer be deleted (another program removed it while
// the list showed it) is said so, and the list shows the folder as it is.
TEST_F(KernelsPage, ADeleteThatFailsSaysSoAndListsTheFolderAgain)
{
    copyFixture("cross.3x3", "gone.3x3");
    copyFixture("cross.3x3", "kept.3x3");
    state().current.filterId = kConvolution;
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    e->fillKernelList(page, state());
    selectItem(0);
    ASSERT_STREQ(state().kernelName, "gone.3x3");
    std::filesystem::remove(path("gone.3x3"));
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    press(kDelete);
    const auto& shown = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "ｶｰﾈﾙﾌｧｲﾙ " + path("gone.3x3") + " を削除できません｡");
    EXPECT_EQ(items(), (std::vector<std::string> {"kept.3x3"}));
    EXPECT_TRUE(enabled(kEdit));
    EXPECT_STREQ(state().kernelName, "");
}

TEST_F(KernelsPage, ANewKernelIsSavedInTheFolderListedAndChosen)
{
    copyFixture("cross.3x3", "a.3x3");
    flt::FilterToolState& s = state();
    s.current.filterId = kConvolution;
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    e->fillKernelList(page, s);
    vtsys::harness::setDialogResponder([](HWND editor) {
        typeInto(GetDlgItem(editor, kEditorName), "made.3x3");
        SendMessage(editor, WM_COMMAND, IDOK, 0);
    });
    press(kNew);
    EXPECT_TRUE(std::filesystem::exists(path("made.3x3")));
    EXPECT_EQ(items(), (std::vector<std::string> {"a.3x3", "made.3x3"}));
    EXPECT_EQ(selected(), 1);
    EXPECT_STREQ(s.kernelName, "made.3x3");

    // A cancelled editor changes neither the list nor the chosen kernel.
    vtsys::harness::setDialogResponder([](HWND editor) { SendMessage(editor, WM_COMMAND, IDCANCEL, 0); });
    press(kNew);
    EXPECT_EQ(items().size(), 2u);
    EXPECT_STREQ(s.kernelName, "made.3x3");
}

TEST_F(KernelsPage, ADoubleClickEditsTheChosenKernel)
{
    copyFixture("ramp.5x5");
    copyFixture("cross.3x3");
    flt::FilterToolState& s = state();
    s.current.filterId = kConvolution;
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    e->fillKernelList(page, s);
    std::string shownName, corner;
    vtsys::harness::setDialogResponder([&](HWND editor) {
        shownName = textOf(GetDlgItem(editor, kEditorName));
        corner = textOf(state().editor.cells[0]);
        SendMessage(editor, WM_COMMAND, IDCANCEL, 0);
    });
    selectItem(1, LBN_DBLCLK);
    EXPECT_EQ(shownName, "ramp.5x5");
    EXPECT_EQ(corner, "-12");
    EXPECT_EQ(selected(), 1);

    shownName.clear();
    selectItem(0);
    press(kEdit);
    EXPECT_EQ(shownName, "cross.3x3");
}

// Apply on the page filters the active image with the kernel chosen in the
// list, and records it; a chosen kernel whose values a convolution kernel
// may not hold, or no kernel left after the last was deleted, applies
// nothing and records nothing.
TEST_F(KernelsPage, ApplyFiltersWithTheChosenKernelOrSaysWhyNot)
{
    const int w = 13, h = 9;
    const PixelRule rule = [](int x, int y, int) { return double((x * 53 + y * 29 + x * y * 7) % 256); };
    // The cross kernel's mean, with the edge pixel repeated outside the
    // image, rounded to the nearest value (a fifth never ends in a half).
    auto crossMean = [&](int x, int y) {
        auto at = [&](int px, int py) { return rule(std::clamp(px, 0, w - 1), std::clamp(py, 0, h - 1), 0); };
        const double sum = at(x, y) + at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
        return std::floor(sum / 5 + 0.5);
    };
    struct Case {
        const char* kernel; // the fixture chosen, null: the folder's last kernel deleted first
        bool filtered;
        const char* message; // the first message shown, "" none
    };
    const Case cases[] = {
        {"cross.3x3", true, ""},
        {"range129.3x3", false, "このｶｰﾈﾙは､-128～128の範囲外のﾃﾞｰﾀを含んでいます"},
        {nullptr, false, "ｶｰﾈﾙﾌｧｲﾙが見つかりません"},
    };
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernel ? c.kernel : "deleted");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        copyFixture(c.kernel ? c.kernel : "cross.3x3", c.kernel ? "chosen.3x3" : "last.3x3");
        const CORIMG image = openImage(w, h, IMC_GRAY, rule);
        const std::vector<double> before = readPixels(image);
        flt::FilterToolState& s = state();
        s.current.filterId = kConvolution;
        s.current.strength = 10;
        s.current.passes = 1;
        CheckDlgButton(page, kConvolution, BST_CHECKED);
        e->fillKernelList(page, s);
        selectItem(0);
        if (!c.kernel)
            press(kDelete);
        vtsys::harness::clearShownMessageBoxes();
        ResetStatementBuffer();
        press(flt::kApplyButton);
        const std::vector<double> after = readPixels(image);
        if (c.filtered) {
            std::vector<double> expected;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    expected.push_back(crossMean(x, y));
            EXPECT_EQ(after, expected);
            EXPECT_EQ(RecordedText(), statement("VtFltConvolveKernel(\"chosen.3x3\", 10, 1)"));
            EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(RecordedText(), "");
            ASSERT_FALSE(vtsys::harness::shownMessageBoxes().empty());
            EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, c.message);
        }
        CloseAllImages();
    }
}

// Activation takes the page's kind and lists the kind's kernel folder (the
// folder is the kernel folder of the filter: only read here).
TEST_F(KernelsPage, ActivationTakesThePageSelectionAndListsItsKernelFolder)
{
    flt::FilterToolState& s = state();
    s.selection[flt::kPageKernels] = kMorphology;
    s.current.filterId = 101;
    activate();
    EXPECT_EQ(s.current.filterId, kMorphology);
    EXPECT_EQ(s.lastPage, flt::kPageKernels);
    EXPECT_EQ(IsDlgButtonChecked(page, kMorphology), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(page, kConvolution), static_cast<UINT>(BST_UNCHECKED));
    std::string expected = e->kernelFolder(s, kMorphology);
    while (expected.size() > 1 && expected.back() == '/')
        expected.pop_back();
    if (expected.empty())
        expected = folder; // no kernel folder known: the page keeps its folder
    EXPECT_EQ(std::string(s.kernelPath), expected);
    EXPECT_EQ(items(), filesOf(expected));

    // An id that is no kind of the page starts on convolution.
    s.selection[flt::kPageKernels] = 601;
    activate();
    EXPECT_EQ(s.current.filterId, kConvolution);
    EXPECT_EQ(s.selection[flt::kPageKernels], kConvolution);
}

// A change of kind lists the other folder and takes the kind's stored
// kernel: selected when listed, else the first item while the kernel name
// keeps the stored name.
TEST_F(KernelsPage, ChangingTheKindTakesTheKindsStoredKernel)
{
    flt::FilterToolState& s = state();
    s.current.filterId = kConvolution;
    CheckDlgButton(page, kConvolution, BST_CHECKED);
    std::strcpy(s.morphKernelFile, "no such kernel.3x3");
    chooseKind(kMorphology);
    EXPECT_EQ(s.current.filterId, kMorphology);
    EXPECT_EQ(s.selection[flt::kPageKernels], kMorphology);
    EXPECT_STREQ(s.kernelName, "no such kernel.3x3");
    const std::vector<std::string> listed = filesOf(s.kernelPath);
    EXPECT_EQ(items(), listed);
    EXPECT_EQ(selected(), listed.empty() ? -1 : 0);

    if (!listed.empty()) {
        std::strcpy(s.convKernelFile, "x");
        chooseKind(kConvolution);
        std::strcpy(s.morphKernelFile, listed.back().c_str());
        chooseKind(kMorphology);
        EXPECT_STREQ(s.kernelName, listed.back().c_str());
        EXPECT_EQ(selected(), static_cast<int>(listed.size()) - 1);
    }
    // Clicking the kind already chosen changes nothing.
    std::strcpy(s.kernelName, "kept");
    chooseKind(kMorphology);
    EXPECT_STREQ(s.kernelName, "kept");
}

} // namespace kernelspage
} // namespace flttest
