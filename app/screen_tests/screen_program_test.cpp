// The main program on the screen: started as users start it, with a file
// on its command line, under Qt's offscreen platform.  The screen backend
// saves a screenshot of the main window once the image window is painted;
// the picture must hold the frame's menu bar, tool bar and status bar and
// the image's pixels as the display maps them.
#include "app.h"
#include "screen_fixture.h"
#include "test_paths.h"

#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// ---- test images -------------------------------------------------------------

// A grey test pattern: a horizontal ramp over the full range of the type,
// a bright square, a dark disc and a diagonal line, so that an offset, a
// flip or a wrong mapping all show.
std::vector<uint16_t> testPattern(int width, int height, int maxValue)
{
    std::vector<uint16_t> v(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int value = static_cast<int>(static_cast<int64_t>(x) * maxValue / (width - 1));
            if (x >= 20 && x < 70 && y >= 30 && y < 80)
                value = maxValue;
            const int dx = x - width * 3 / 4, dy = y - height * 2 / 3;
            if (dx * dx + dy * dy < 30 * 30)
                value = 0;
            if (x == y)
                value = maxValue / 2 + y;
            v[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(std::min(value, maxValue));
        }
    return v;
}

void put16(std::string& out, uint16_t v)
{
    out.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
}
void put32(std::string& out, uint32_t v)
{
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// An uncompressed grey TIFF of 8 or 16 bits, written without the
// program's own file code.
bool writeGreyTiff(const std::string& path, int width, int height, int bits, const std::vector<uint16_t>& pixels)
{
    std::string data;
    for (uint16_t p : pixels) {
        if (bits == 8)
            data.push_back(static_cast<char>(p));
        else
            put16(data, p);
    }
    std::string out = "II";
    put16(out, 42);
    const uint32_t ifd = 8 + static_cast<uint32_t>(data.size());
    put32(out, ifd);
    out += data;
    struct Tag {
        uint16_t tag, type;
        uint32_t value;
    };
    const Tag tags[] = {{256, 3, static_cast<uint32_t>(width)}, {257, 3, static_cast<uint32_t>(height)},
        {258, 3, static_cast<uint32_t>(bits)}, {259, 3, 1}, {262, 3, 1}, {273, 4, 8}, {277, 3, 1},
        {278, 3, static_cast<uint32_t>(height)}, {279, 4, static_cast<uint32_t>(data.size())}};
    put16(out, static_cast<uint16_t>(std::size(tags)));
    for (const Tag& t : tags) {
        put16(out, t.tag);
        put16(out, t.type);
        put32(out, 1);
        if (t.type == 3) {
            put16(out, static_cast<uint16_t>(t.value));
            put16(out, 0);
        } else {
            put32(out, t.value);
        }
    }
    put32(out, 0);
    std::ofstream f(path, std::ios::binary);
    f << out;
    return static_cast<bool>(f);
}

// ---- the program as a child ------------------------------------------------

struct ShownWindow {
    uint32_t id = 0, parent = 0;
    std::string cls;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
};

std::vector<ShownWindow> readWindowList(const std::string& path)
{
    std::vector<ShownWindow> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        if (line.rfind("box ", 0) == 0)
            continue;
        ShownWindow w;
        in >> std::hex >> w.id >> w.parent >> std::dec >> w.cls >> w.x >> w.y >> w.width >> w.height;
        in.get();
        std::getline(in, w.text);
        if (in || in.eof())
            out.push_back(w);
    }
    return out;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ProgramOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("XDG_DATA_HOME");
        folder = std::string(base && *base ? base : "/tmp") + "/screen-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        ASSERT_TRUE(exists(testBinaryFolder() + "VTWIN32"));
        ASSERT_NO_FATAL_FAILURE(rememberCompleteMenu());
        // The full menu without the tools that start with the program: a
        // tool library that cannot start would stop the start-up with a
        // message box nobody answers here.
        menuName = "ScreenTest-" + std::to_string(getpid()) + ".mnu";
        std::ifstream in(testBinaryFolder() + "Resources/Complete.mnu");
        std::ofstream out(testBinaryFolder() + "Resources/" + menuName);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("%item", 0) != 0)
                out << line << "\n";
        ASSERT_TRUE(in.eof() && out);
    }
    void TearDown() override
    {
        stop();
        if (!menuName.empty())
            unlink((testBinaryFolder() + "Resources/" + menuName).c_str());
    }

    // Starts VTWIN32 in the test's folder with the given words.
    void start(const std::vector<std::string>& words, const std::map<std::string, std::string>& env)
    {
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (env.count(name) || name == "DISPLAY" || name == "WAYLAND_DISPLAY")
                continue;
            envText.push_back(entry);
        }
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
        const std::string program = testBinaryFolder() + "VTWIN32";
        std::vector<std::string> argText {program};
        argText.insert(argText.end(), words.begin(), words.end());
        std::vector<char*> argv, envp;
        for (auto& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }

    // Waits (bounded) for a file the child writes; false when the child
    // ended or the bound passed first.
    bool waitForFile(const std::string& path)
    {
        for (int i = 0; i < 600; ++i) {
            if (exists(path))
                return true;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                ADD_FAILURE() << "the program ended before the screenshot (status " << status << ")";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Closes the program as the desktop does at log-out; the exit status.
    int stop()
    {
        if (child <= 0)
            return -1;
        kill(child, SIGTERM);
        int status = -1;
        for (int i = 0; i < 300; ++i) {
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        child = -1;
        ADD_FAILURE() << "the program did not end after SIGTERM";
        return -1;
    }

    std::map<std::string, std::string> screenEnvironment(const std::string& shot)
    {
        const std::string runtime = folder + "/runtime";
        mkdir(runtime.c_str(), 0700);
        return {{"QT_QPA_PLATFORM", "offscreen"}, {"VISTREL_SCREENSHOT", shot}, {"VISTREL_SCREENSHOT_WHEN", "(1/1)"},
            // The option on the command line wins over the environment.
            {"VISTREL_BACKEND", "headless"}, {"VISTREL_RUNTIME_DIR", runtime}, {"VTWIN32_INSTANCE_WAIT_MS", "5000"}};
    }

    std::string folder;
    std::string menuName;
    pid_t child = -1;
};

// Where the pictures of the tests are kept for people to look at.
std::string outputFolder()
{
    std::string build = testBinaryFolder();
    build = build.substr(0, build.find_last_of('/', build.size() - 2) + 1);
    const std::string out = build + "test-output";
    mkdir(out.c_str(), 0755);
    return out + "/";
}

struct PatternCase {
    const char* file;
    int bits;
    int maxValue; // 4095 in a 16-bit file: 12-bit data, shown over its own span
};

void PrintTo(const PatternCase& c, std::ostream* out)
{
    *out << c.file;
}

class ScreenshotOfImage : public ProgramOnScreen, public ::testing::WithParamInterface<PatternCase> { };

TEST_P(ScreenshotOfImage, ShowsTheFrameAndTheImagePixelsAsTheDisplayMapsThem)
{
    const PatternCase c = GetParam();
    const int width = 240, height = 160, maxValue = c.maxValue;
    const auto pixels = testPattern(width, height, maxValue);
    ASSERT_TRUE(writeGreyTiff(folder + "/" + c.file, width, height, c.bits, pixels));
    const std::string shot = folder + "/" + c.file + ".png";
    unlink(shot.c_str());
    ASSERT_NO_FATAL_FAILURE(start({"--screen", "-I", menuName, c.file}, screenEnvironment(shot)));
    ASSERT_TRUE(waitForFile(shot)) << "no screenshot";
    const QImage picture = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    const std::string kept = outputFolder() + "VTWIN32-" + c.file + ".png";
    picture.save(QString::fromStdString(kept));
    std::printf("screenshot: %s\n", kept.c_str());

    // Nothing asks the user anything when a file opens.
    {
        std::ifstream list(shot + ".txt");
        for (std::string line; std::getline(list, line);)
            EXPECT_NE(line.rfind("box ", 0), 0u) << "a message box is shown: " << line.substr(4);
    }
    const auto windows = readWindowList(shot + ".txt");
    ASSERT_FALSE(windows.empty());
    // The frame itself, then the parts a user expects to see.
    const ShownWindow& frame = windows.front();
    // The frame's title names the image opened, which is the active one.
    EXPECT_EQ(frame.text, GetAppName() + " - " + c.file + " (1/1)");
    auto find = [&](auto pred) -> const ShownWindow* {
        for (const auto& w : windows)
            if (pred(w))
                return &w;
        return nullptr;
    };
    const std::string caption = std::string(c.file) + " (1/1)";
    const ShownWindow* child = find([&](const ShownWindow& w) { return w.text == caption; });
    ASSERT_NE(child, nullptr) << "no image window captioned " << caption;
    const ShownWindow* view = find([&](const ShownWindow& w) { return w.parent == child->id; });
    ASSERT_NE(view, nullptr);
    EXPECT_NE(find([](const ShownWindow& w) { return w.cls == "VTSTATUSBAR"; }), nullptr);
    EXPECT_NE(find([](const ShownWindow& w) { return w.cls == "AFXCONTROLBAR"; }), nullptr);

    // At zoom 1 the image starts at the view's client origin; every pixel
    // the view shows is the display's grey of the image's value.
    ASSERT_TRUE(
        QRect(0, 0, picture.width(), picture.height()).contains(QRect(view->x, view->y, view->width, view->height)));
    const int shownW = std::min(width, view->width), shownH = std::min(height, view->height);
    ASSERT_GT(shownW, 100);
    ASSERT_GT(shownH, 60);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < shownH; ++y)
        for (int x = 0; x < shownW; ++x) {
            const int value = pixels[static_cast<size_t>(y) * width + x];
            const int grey = value * 255 / maxValue;
            const QRgb got = picture.pixel(view->x + x, view->y + y);
            if (qRed(got) != grey || qGreen(got) != grey || qBlue(got) != grey) {
                if (wrong++ == 0)
                    first = "at " + std::to_string(x) + "," + std::to_string(y) + " want " + std::to_string(grey)
                        + " got " + QColor(got).name().toStdString();
            }
        }
    EXPECT_EQ(wrong, 0) << first;
    // Outside the image windows the frame is not left black.
    const QRgb corner = picture.pixel(picture.width() - 2, frame.y + 2);
    EXPECT_NE(corner & 0xFFFFFF, 0u);
    const int status = stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(Grey, ScreenshotOfImage,
    ::testing::Values(PatternCase {"sample.tif", 8, 255}, PatternCase {"sample16.tif", 16, 65535},
        PatternCase {"sample12in16.tif", 16, 4095}),
    [](const auto& info) {
        return std::to_string(info.param.bits) + "bit" + (info.param.maxValue == 4095 ? "Holding12" : "");
    });

} // namespace
