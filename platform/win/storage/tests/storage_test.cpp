// Compound files: a tree written and read back, streams with random access,
// the atomic write and what a broken file answers.
#include "vtstorage/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Exercises storages through their public interface on real files: each test writes a file,
// commits or drops it, then checks what can be read back or what is left on disk. SetUp empties a
// directory of its own before each test, so a test may count the files in it. Inner blocks matter
// throughout, because leaving one destroys the root and its sub-storages and so ends the write
// before reading starts.
class StorageTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        const char* base = std::getenv("VISTREL_RUNTIME_DIR");
        dir = std::string(base ? base : "/tmp") + "/storage";
        (void)std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void writeFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Opens a new handle, so reading starts at position 0 whatever other handles did. The text for
    // a missing stream keeps it apart from an empty one, which gives "".
    static std::string readStream(vtstg::Storage& s, const std::string& name)
    {
        auto stream = s.openStream(name);
        if (!stream)
            return "<none>";
        std::string out(static_cast<size_t>(stream->size()), '\0');
        EXPECT_EQ(stream->read(out.data(), out.size()), static_cast<int64_t>(out.size()));
        return out;
    }
};

TEST_F(StorageTest, TreeOfStoragesAndStreamsReadsBack)
{
    const std::string path = dir + "/tree.vtw";
    // A stream larger than libgsf's small-block limit and one far larger than
    // a megabyte piece, besides small ones.
    std::string big(5u << 20, '\0');
    // The pattern shifts by one every 4096 bytes: byte 0 is 0 and byte 4096 is 1. A block stored
    // in the place of its neighbour would therefore show.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + (i >> 12));
    {
        auto root = vtstg::Storage::create(path);
        ASSERT_TRUE(root);
        EXPECT_TRUE(root->writing());
        auto contents = root->createStream("CONTENTS");
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->write("abc", 3), 3);
        // Each sub is destroyed at the end of its turn, which writes its stream and brings the
        // count of open sub-storages back to 0 before the commit.
        for (int f = 0; f < 3; ++f) {
            auto sub = root->createStorage("ImageFrame000000000" + std::to_string(f));
            ASSERT_TRUE(sub);
            auto pixels = sub->createStream("ImageTIFF");
            // Gives 5000 bytes of 'a', then the 5 MiB pattern, then 5002 bytes of 'c', so that
            // frames mixed up with each other differ in both length and content.
            const std::string data = f == 1 ? big : std::string(5000 + f, char('a' + f));
            EXPECT_EQ(pixels->write(data.data(), data.size()), static_cast<int64_t>(data.size()));
        }
        // Never written to, yet it must come back as an existing stream of no bytes.
        auto empty = root->createStream("Empty");
        ASSERT_TRUE(empty);
        EXPECT_FALSE(vtstg::isStorageFile(path)) << "nothing reaches the target before commit";
        EXPECT_TRUE(root->commit());
    }
    ASSERT_TRUE(vtstg::isStorageFile(path));
    auto root = vtstg::Storage::open(path);
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->writing());
    EXPECT_EQ(readStream(*root, "CONTENTS"), "abc");
    EXPECT_EQ(readStream(*root, "Empty"), "");
    EXPECT_EQ(readStream(*root, "Missing"), "<none>");
    EXPECT_FALSE(root->openStream("ImageFrame0000000000")) << "a storage is not a stream";
    EXPECT_FALSE(root->openStorage("CONTENTS")) << "a stream is not a storage";
    EXPECT_EQ(root->storageNames().size(), 3u);
    for (int f = 0; f < 3; ++f) {
        auto sub = root->openStorage("ImageFrame000000000" + std::to_string(f));
        ASSERT_TRUE(sub);
        EXPECT_EQ(readStream(*sub, "ImageTIFF"), f == 1 ? big : std::string(5000 + f, char('a' + f)));
    }
}

TEST_F(StorageTest, StreamsSeekReadAndReplaceWhileWriting)
{
    const std::string path = dir + "/seek.vtw";
    {
        auto root = vtstg::Storage::create(path);
        auto s = root->createStream("Data");
        std::string hundred(100, 'x');
        s->write(hundred.data(), hundred.size());
        EXPECT_EQ(s->seek(-10, vtstg::Origin::End), 90);
        // Overwrites bytes 90 to 99, so the size stays 100.
        EXPECT_EQ(s->write("0123456789", 10), 10);
        EXPECT_EQ(s->seek(2, vtstg::Origin::Begin), 2);
        EXPECT_EQ(s->seek(3, vtstg::Origin::Current), 5);
        // From position 5 this would land on -1, so it is refused.
        EXPECT_EQ(s->seek(-6, vtstg::Origin::Current), -1);
        s.reset();
        // Written streams can be read again and replaced.
        EXPECT_EQ(readStream(*root, "Data").substr(88), "xx0123456789");
        auto again = root->createStream("Data");
        again->write("new", 3);
        again.reset();
        EXPECT_EQ(readStream(*root, "Data"), "new");
        EXPECT_TRUE(root->commit());
    }
    auto root = vtstg::Storage::open(path);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->streamNames(), std::vector<std::string> {"Data"}) << "a replaced stream is stored once";
    auto s = root->openStream("Data");
    EXPECT_EQ(s->seek(-1, vtstg::Origin::End), 2);
    char c = 0;
    // Only one of the five bytes asked for is left, so the read returns 1 and stores just that
    // one.
    EXPECT_EQ(s->read(&c, 5), 1);
    EXPECT_EQ(c, 'w');
    EXPECT_EQ(s->read(&c, 1), 0) << "end of stream";
    EXPECT_EQ(s->write("x", 1), -1) << "a stream opened for reading is not written";
}

TEST_F(StorageTest, DroppedOrFailedWriteLeavesTheOldFile)
{
    const std::string path = dir + "/keep.vtw";
    writeFile(path, "the file that was there");
    {
        // The target exists already; create must leave it alone, as the new bytes go to a
        // temporary file until commit.
        auto root = vtstg::Storage::create(path);
        auto s = root->createStream("CONTENTS");
        s->write("half", 4);
        // Dropped without commit: a failed save.
    }
    EXPECT_EQ(readFile(path), "the file that was there");
    {
        // A sub-storage still open at commit would lose its streams: refused.
        auto root = vtstg::Storage::create(path);
        auto sub = root->createStorage("Frame");
        // sub is still alive here, so the count of open sub-storages is 1 and finish abandons the
        // file.
        EXPECT_FALSE(root->commit());
    }
    EXPECT_EQ(readFile(path), "the file that was there");
    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(StorageTest, NamesAndClosedStoragesAreChecked)
{
    auto root = vtstg::Storage::create(dir + "/names.vtw");
    EXPECT_FALSE(root->createStream(""));
    EXPECT_FALSE(root->createStream(std::string(32, 'n'))) << "names hold at most 31 characters";
    // Exactly at the limit of 31, next to the refused 32 above, which pins the boundary from both
    // sides.
    EXPECT_TRUE(root->createStream(std::string(31, 'n')));
    auto sub = root->createStorage("Sub");
    ASSERT_TRUE(sub);
    sub.reset();
    EXPECT_FALSE(root->createStorage("Sub")) << "a closed sub-storage is final";
    EXPECT_TRUE(root->commit());
    // The first commit finished the file, so a second one is refused.
    EXPECT_FALSE(root->commit());
}

TEST_F(StorageTest, OtherFilesAreNotCompoundFiles)
{
    const std::string path = dir + "/plain.tif";
    writeFile(path, "II*\0plain");
    EXPECT_FALSE(vtstg::isStorageFile(path));
    EXPECT_FALSE(vtstg::isStorageFile(dir + "/missing.vtw"));
    std::string error;
    EXPECT_FALSE(vtstg::Storage::open(path, &error));
    EXPECT_FALSE(error.empty());
    // The signature alone, then garbage: refused with an error, no crash.
    std::string broken("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    broken += std::string(600, '\x7f');
    writeFile(path, broken);
    // The signature check passes, so the refusals that follow for the whole buffer come from
    // libgsf's own parsing.
    EXPECT_TRUE(vtstg::isStorageFile(path));
    EXPECT_FALSE(vtstg::Storage::open(path));
    EXPECT_FALSE(vtstg::Storage::openMemory(broken.data(), broken.size()));
    // Shorter than the signature: the size test must refuse it before the bytes are compared.
    EXPECT_FALSE(vtstg::Storage::openMemory(broken.data(), 4));
}

TEST_F(StorageTest, MemoryCopyOfAFileReadsLikeTheFile)
{
    const std::string path = dir + "/mem.vtw";
    {
        auto root = vtstg::Storage::create(path);
        auto sub = root->createStorage("S");
        // The handle dies at the end of the statement, but the storage shares its bytes and still
        // writes them.
        sub->createStream("Inner")->write("inner", 5);
        // Needed before the commit, which fails while a sub-storage is open.
        sub.reset();
        EXPECT_TRUE(root->commit());
    }
    const std::string bytes = readFile(path);
    auto root = vtstg::Storage::openMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(root);
    auto sub = root->openStorage("S");
    ASSERT_TRUE(sub);
    EXPECT_EQ(readStream(*sub, "Inner"), "inner");
}

} // namespace
