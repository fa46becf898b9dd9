// The charts' icon menus: a menu tree of 500 commands under pop-ups five
// levels deep loaded from a menu template, with and without the icons of a
// 500-button toolbar (a 16-colour strip of 24 x 24 pictures), in the
// classic look and in the flat look (which makes three variants of every
// icon).  Beside them, the floor: the same tree built with the system
// layer's plain menu calls alone.  One thread (the user-interface thread).
//
// Warm rounds build the tree again and again in one process (the shared
// icons are there from the rounds before); the first build is also timed
// in fresh processes (this program run again with --first LOOK KIND, one
// build each), as a chart window's first drop-down menu meets it.
#include "bench_stats.h"
#include "iconmenu.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace chrt;

namespace {

const int kAnchor = 0;
constexpr UINT kMenuId = 980, kToolbarId = 981;
constexpr int kLevels = 5, kTops = 4, kPerLevel = 25; // 4 x 5 x 25 = 500 commands

struct Tree {
    std::vector<uint8_t> bytes {0, 0, 0, 0};
    std::vector<UINT> commands;
    void word(unsigned w) { bytes.push_back(uint8_t(w)), bytes.push_back(uint8_t(w >> 8)); }
    void text(const std::string& t)
    {
        for (char c : t)
            word(uint8_t(c));
        word(0);
    }
};

Tree makeTree()
{
    Tree t;
    UINT command = 1000;
    for (int top = 0; top < kTops; ++top) {
        for (int level = 0; level < kLevels; ++level) {
            t.word(MF_POPUP | ((top == kTops - 1 && level == 0) ? MF_END : 0));
            t.text("Level " + std::to_string(level));
            for (int k = 0; k < kPerLevel; ++k, ++command) {
                const bool last = k == kPerLevel - 1 && level == kLevels - 1;
                t.word(last ? MF_END : 0);
                t.word(command);
                t.text("Item " + std::to_string(command));
                t.commands.push_back(command);
            }
        }
        // Levels 0-3 end with the last item of the level below them: one
        // more item closes each.
        for (int level = kLevels - 2; level >= 0; --level) {
            t.word(MF_END);
            t.word(command);
            t.text("Close");
            t.commands.push_back(command++);
        }
    }
    return t;
}

std::vector<uint8_t> stripFile(int images)
{
    const int width = images * 24;
    const size_t stride = size_t((width * 4 + 31) / 32 * 4), off = 14 + 40 + 64;
    std::vector<uint8_t> f(off + stride * 24, 0);
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, uint32_t(off));
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, 24);
    f[26] = 1, f[28] = 4;
    const uint8_t palette[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
        {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i)
        f[54 + size_t(i) * 4] = palette[i][2], f[55 + size_t(i) * 4] = palette[i][1],
                           f[56 + size_t(i) * 4] = palette[i][0];
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < width; ++x) {
            const int in = x % 24;
            const uint8_t c = (in < 3 || in > 20 || y < 3 || y > 20) ? 7 : uint8_t(((x / 24) + y / 6) % 7 + 9);
            f[off + stride * size_t(y) + size_t(x / 2)] |= (x % 2) ? c : uint8_t(c << 4);
        }
    return f;
}

// The same tree with plain system menus.
void systemTree(const Tree& t)
{
    HMENU bar = CreateMenu();
    size_t next = 0;
    for (int top = 0; top < kTops; ++top) {
        HMENU parent = bar;
        std::vector<HMENU> chain;
        for (int level = 0; level < kLevels; ++level) {
            HMENU popup = CreatePopupMenu();
            for (int k = 0; k < kPerLevel; ++k) {
                const std::string text = "Item " + std::to_string(t.commands[next]);
                AppendMenu(popup, MF_STRING, t.commands[next++], text.c_str());
            }
            chain.push_back(popup);
        }
        for (int level = kLevels - 2; level >= 0; --level)
            AppendMenu(chain[size_t(level)], MF_STRING, t.commands[next++], "Close");
        for (int level = kLevels - 1; level >= 1; --level)
            AppendMenu(chain[size_t(level - 1)], MF_POPUP, reinterpret_cast<UINT_PTR>(chain[size_t(level)]), "Level");
        AppendMenu(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(chain[0]), "Level 0");
    }
    DestroyMenu(bar);
}

} // namespace

// One first build in this process, its time printed as "first <ms>";
// with `screenOnly` only the first use of the screen (a device context of
// it taken and given back), which the first picture of any process pays.
int firstBuild(const Tree& tree, MenuLook look, bool icons, bool screenOnly = false)
{
    SetMenuLook(look);
    if (screenOnly) {
        std::printf("first %.4f\n", benchstats::msOf([] { ReleaseDC(nullptr, GetDC(nullptr)); }));
        return 0;
    }
    size_t found = 0;
    const double ms = benchstats::msOf([&] {
        CIconMenu menu;
        menu.LoadMenu(kMenuId);
        if (icons)
            menu.LoadToolbar(kToolbarId);
        int position = -1;
        found = menu.FindMenuHolding(tree.commands.back(), position) ? 1 : 0;
    });
    std::printf("first %.4f\n", ms);
    return found ? 0 : 1;
}

// The first build of `runs` fresh processes.
benchstats::Figure firstBuilds(MenuLook look, const char* kind, int runs)
{
    std::vector<double> t;
    const std::string program = benchstats::programFolder() + "iconmenubench";
    for (int i = 0; i < runs; ++i) {
        const benchstats::Run run
            = benchstats::runChild({program, "--first", look == MenuLook::kFlat ? "flat" : "classic", kind}, {});
        const std::vector<double> v = benchstats::numbersAfter(run.out, "first");
        if (run.status == 0 && !v.empty())
            t.push_back(v[0]);
    }
    benchstats::Figure f = benchstats::figureOf(t);
    f.cold = t.empty() ? 0 : t.front();
    return f;
}

int main(int argc, char** argv)
{
    const Tree tree = makeTree();
    const std::vector<uint8_t> strip = stripFile(int(tree.commands.size()));
    const VtToolbarResource toolbar {24, 24, tree.commands.data(), tree.commands.size()};
    // The bench's resources are its own; the menus read the module the
    // library's sources are built into, which is this program.
    if (!vtsysRegisterMenuTemplate(&kAnchor, kMenuId, tree.bytes.data(), tree.bytes.size())
        || !vtsysRegisterToolbarResource(&kAnchor, kToolbarId, &toolbar)
        || !vtsysRegisterBitmapResource(&kAnchor, kToolbarId, strip.data(), strip.size())) {
        std::fprintf(stderr, "iconmenubench: the resources could not be registered\n");
        return 1;
    }
    SetMenuIconSize(24, 24);
    if (argc == 4 && std::strcmp(argv[1], "--first") == 0)
        return firstBuild(tree, std::strcmp(argv[2], "flat") == 0 ? MenuLook::kFlat : MenuLook::kClassic,
            std::strcmp(argv[3], "icons") == 0, std::strcmp(argv[3], "screen") == 0);
    size_t items = 0;
    auto load = [&](bool icons) {
        CIconMenu menu;
        menu.LoadMenu(kMenuId);
        if (icons)
            menu.LoadToolbar(kToolbarId);
        items = 0;
        int position = -1;
        if (menu.FindMenuHolding(tree.commands.back(), position))
            items = tree.commands.size();
    };
    std::printf("iconmenubench: a tree of %zu commands, %d levels of pop-ups; one thread; load %.2f\n",
        tree.commands.size(), kLevels, benchstats::loadAverage());
    for (MenuLook look : {MenuLook::kClassic, MenuLook::kFlat}) {
        SetMenuLook(look);
        const auto f
            = benchstats::timeInTurn(15, {[&] { systemTree(tree); }, [&] { load(false); }, [&] { load(true); }});
        std::printf("%s look (ms: median (min-max), first run):\n", look == MenuLook::kFlat ? "flat" : "classic");
        benchstats::printRow(44, "system menus, plain items (floor)", "1", f[0]);
        benchstats::printRow(44, "icon menu, items without icons", "1", f[1], benchstats::ratio(f[1], f[0]) + " floor");
        benchstats::printRow(
            44, "icon menu, items with toolbar icons", "1", f[2], benchstats::ratio(f[2], f[1]) + " of without icons");
        const benchstats::Figure screen = firstBuilds(look, "screen", 9), plain = firstBuilds(look, "plain", 9),
                                 icons = firstBuilds(look, "icons", 9);
        std::printf("%s look, first build in a fresh process (ms: median (min-max) of %zu processes, first of them):\n",
            look == MenuLook::kFlat ? "flat" : "classic", icons.n);
        benchstats::printRow(44, "first use of the screen alone (floor)", "1", screen);
        benchstats::printRow(44, "icon menu, items without icons", "1", plain);
        benchstats::printRow(44, "icon menu, items with toolbar icons", "1", icons,
            benchstats::ratio(icons, plain) + " of without icons");
    }
    return items == tree.commands.size() ? 0 : 1;
}
