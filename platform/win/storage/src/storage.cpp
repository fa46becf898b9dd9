// Compound files on libgsf.  libgsf writes a compound file as a sequence of
// children, each written whole before the next; streams are therefore
// collected in memory and handed to libgsf when their storage closes, which
// also lets a caller seek in, re-read or replace a stream while writing.
#include "vtstorage/storage.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace vtstg {
namespace {

// Writes and reads compound files through one pair of interfaces, storages holding streams. On the
// writing path, create opens a temporary file, streams gather their bytes in memory, a sub-storage
// hands them to libgsf when it is destroyed, and the root does the same at commit, which then puts
// the finished file in place of the target. Sub-storages must therefore be gone before commit. The
// storages of one file share a WriteFile, where a failure in one of them makes the commit fail. On
// the reading path, open and openMemory check the signature and wrap libgsf's input objects, whose
// references the wrappers own.
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// create, open and openMemory call this before they touch libgsf; the once_flag makes concurrent
// first calls wait for a single gsf_init.
void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Names reach libgsf as C strings, so an embedded zero byte would silently cut one short. The
// length is counted in bytes.
bool validName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxNameLength && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// Takes over gerr and frees it even when the caller passed no error string, so gerr must not be
// used afterwards.
void setError(std::string* error, const std::string& text, GError* gerr = nullptr)
{
    if (error)
        *error = gerr && gerr->message ? text + ": " + gerr->message : text;
    if (gerr)
        g_error_free(gerr);
}

// ---- streams held in memory (all streams of a storage being written)

using Bytes = std::vector<uint8_t>;

// A handle on bytes shared with the storage. Several handles on one stream see the same content
// but keep their own positions. What is written after the storage has closed changes only the
// memory, not the file.
class MemoryStream final : public Stream {
public:
    explicit MemoryStream(std::shared_ptr<Bytes> bytes)
        : m_bytes(std::move(bytes))
    {
    }

    int64_t read(void* buffer, size_t count) override
    {
        if (!buffer && count)
            return -1;
        // The position may lie past the end after a seek; the test keeps the unsigned subtraction
        // from wrapping. With 10 bytes and position 12, have is 0 and the read returns 0.
        const size_t have = m_pos < m_bytes->size() ? m_bytes->size() - m_pos : 0;
        const size_t n = std::min(count, have);
        if (n)
            std::memcpy(buffer, m_bytes->data() + m_pos, n);
        m_pos += n;
        return static_cast<int64_t>(n);
    }

    int64_t write(const void* data, size_t count) override
    {
        if (!data && count)
            return -1;
        // Growing fills with zeros: with 3 bytes held, a seek to 5 and a write of 2 give 7 bytes,
        // of which bytes 3 and 4 are zero. Writing inside the stream never shortens it.
        if (m_pos + count > m_bytes->size())
            m_bytes->resize(m_pos + count);
        if (count)
            std::memcpy(m_bytes->data() + m_pos, data, count);
        m_pos += count;
        return static_cast<int64_t>(count);
    }

    int64_t seek(int64_t offset, Origin origin) override
    {
        const int64_t base = origin == Origin::Begin ? 0
            : origin == Origin::Current              ? static_cast<int64_t>(m_pos)
                                                     : static_cast<int64_t>(m_bytes->size());
        const int64_t target = base + offset;
        // A writer may seek past the end (the gap reads as zeros once written).
        if (target < 0 || target > (int64_t(1) << 40))
            return -1;
        // Reached only by an accepted target, so a refused seek leaves the position where it was.
        m_pos = static_cast<size_t>(target);
        return target;
    }

    int64_t size() const override { return static_cast<int64_t>(m_bytes->size()); }
    int64_t position() const override { return static_cast<int64_t>(m_pos); }

private:
    std::shared_ptr<Bytes> m_bytes;
    size_t m_pos = 0;
};

// ---- writing

// What the storages of one file being written share.
struct WriteFile {
    // Both pointers are owned references, released and cleared by finish.
    GsfOutput* sink = nullptr;
    GsfOutfile* root = nullptr;
    std::string target;
    vtbase::SafeFile out; // the temporary file the compound file is written to
    // Sticky: once set it is never cleared, so later streams are skipped and finish abandons the
    // temporary file.
    bool failed = false;
    bool finished = false;
    // Counts living sub-storages at whatever depth, not only the root's direct children.
    int openChildren = 0;
};

// Writes one stream from start to end as a child of dir. An empty stream skips the loop but still
// gets its entry.
bool writeChild(GsfOutfile* dir, const std::string& name, const Bytes& bytes)
{
    GsfOutput* out = gsf_outfile_new_child(dir, name.c_str(), FALSE);
    if (!out)
        return false;
    // libgsf writes at most a few megabytes per call comfortably; larger
    // streams go in pieces.
    bool ok = true;
    constexpr size_t kPiece = 1 << 20;
    // Stops at the first failed piece. A stream of 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB.
    for (size_t at = 0; at < bytes.size() && ok; at += kPiece)
        ok = gsf_output_write(out, std::min(kPiece, bytes.size() - at), bytes.data() + at);
    // The close stands first so that it also runs after a failed write; the other way round, &&
    // would skip it and leave the child open.
    ok = gsf_output_close(out) && ok;
    g_object_unref(out);
    return ok;
}

// One storage of a file being written. The root and its sub-storages differ in who closes them:
// the root through finish, a sub-storage through its destructor.
class WriteStorage final : public Storage {
public:
    WriteStorage(std::shared_ptr<WriteFile> file, GsfOutfile* dir, bool isRoot)
        : m_file(std::move(file))
        , m_dir(dir)
        , m_root(isRoot)
    {
        if (!m_root)
            ++m_file->openChildren;
    }

    // For a sub-storage this is the moment its streams are written; a destructor cannot return an
    // error, so failures go to the shared failed flag. A root that was never committed discards
    // the file.
    ~WriteStorage() override
    {
        if (m_root) {
            if (!m_file->finished)
                finish(false);
        } else {
            closeDir();
            --m_file->openChildren;
        }
    }

    bool writing() const override { return true; }

    std::unique_ptr<Stream> createStream(const std::string& name) override
    {
        if (!validName(name) || m_closed)
            return nullptr;
        auto bytes = std::make_shared<Bytes>();
        auto it = std::find_if(m_streams.begin(), m_streams.end(), [&](auto& s) { return s.first == name; });
        // Replacing swaps in a new buffer instead of emptying the old one. Handles opened earlier
        // keep the old bytes, and what they write no longer reaches the file.
        if (it != m_streams.end())
            it->second = bytes;
        else
            m_streams.emplace_back(name, bytes);
        return std::make_unique<MemoryStream>(bytes);
    }

    std::unique_ptr<Storage> createStorage(const std::string& name) override
    {
        if (!validName(name) || m_closed)
            return nullptr;
        for (const std::string& used : m_storages)
            if (used == name)
                return nullptr; // a sub-storage once closed is final
        auto* child = gsf_outfile_new_child(m_dir, name.c_str(), TRUE);
        if (!child) {
            m_file->failed = true;
            return nullptr;
        }
        m_storages.push_back(name);
        return std::make_unique<WriteStorage>(m_file, GSF_OUTFILE(child), false);
    }

    // Gives a new handle at position 0 on the same bytes. Once the storage has closed, the list is
    // empty and nothing is found.
    std::unique_ptr<Stream> openStream(const std::string& name) override
    {
        for (auto& s : m_streams)
            if (s.first == name)
                return std::make_unique<MemoryStream>(s.second);
        return nullptr;
    }

    std::unique_ptr<Storage> openStorage(const std::string&) override { return nullptr; }
    std::vector<std::string> streamNames() override
    {
        std::vector<std::string> names;
        for (auto& s : m_streams)
            names.push_back(s.first);
        return names;
    }
    std::vector<std::string> storageNames() override { return m_storages; }

    // Only the root commits, and only once: finish sets finished whether or not it succeeds, so a
    // failed commit cannot be retried.
    bool commit() override
    {
        if (!m_root || m_file->finished)
            return false;
        return finish(true);
    }

private:
    // Hands the collected streams to libgsf and closes this storage's entry.
    void closeDir()
    {
        if (m_closed)
            return;
        m_closed = true;
        for (auto& s : m_streams)
            if (!m_file->failed && !writeChild(m_dir, s.first, *s.second))
                m_file->failed = true;
        m_streams.clear();
        // The root's m_dir is the same object as WriteFile's root, which finish closes and
        // releases; doing it here too would release it twice.
        if (!m_root) {
            if (!gsf_output_close(GSF_OUTPUT(m_dir)))
                m_file->failed = true;
            g_object_unref(m_dir);
        }
        m_dir = nullptr;
    }

    // Ends the file, keeping it only if keep is set and nothing failed. It runs at most once,
    // since finished, set first, stops both commit and the root's destructor from calling it
    // again.
    bool finish(bool keep)
    {
        WriteFile& f = *m_file;
        f.finished = true;
        if (f.openChildren > 0)
            f.failed = true; // a sub-storage still open: its content would be lost
        closeDir();
        // The compound file goes before its sink, because closing it still writes through the
        // sink.
        bool ok = gsf_output_close(GSF_OUTPUT(f.root)) != FALSE;
        g_object_unref(f.root);
        f.root = nullptr;
        // Closing the compound file closes its sink too.
        if (!gsf_output_is_closed(f.sink))
            ok = gsf_output_close(f.sink) && ok;
        g_object_unref(f.sink);
        f.sink = nullptr;
        // The target may have been made read-only while it was written.
        ok = ok && !f.failed && keep && !vtbase::isWriteProtected(f.target);
        // SafeFile's commit answers 0 for success. After any other outcome, including a failed
        // commit, the temporary file is abandoned.
        if (ok && f.out.commit() == 0)
            return true;
        f.out.abandon();
        return false;
    }

    // Shared ownership lets a sub-storage that outlives the root still reach the flags and the
    // counter in its destructor.
    std::shared_ptr<WriteFile> m_file;
    GsfOutfile* m_dir;
    bool m_root;
    bool m_closed = false;
    // A vector keeps the order of creation, which is the order the streams are written in; a
    // replaced stream keeps its place.
    std::vector<std::pair<std::string, std::shared_ptr<Bytes>>> m_streams;
    std::vector<std::string> m_storages;
};

// ---- reading

class ReadStream final : public Stream {
public:
    explicit ReadStream(GsfInput* input)
        : m_in(input)
    {
    }
    ~ReadStream() override { g_object_unref(m_in); }

    int64_t read(void* buffer, size_t count) override
    {
        if (!buffer && count)
            return -1;
        const gsf_off_t remaining = gsf_input_remaining(m_in);
        // libgsf fails a read that goes past the end rather than shortening it, so the count is
        // cut first. With 3 bytes, position 2 and a count of 5, one byte is read.
        const size_t n = static_cast<size_t>(std::min<gsf_off_t>(remaining < 0 ? 0 : remaining, gsf_off_t(count)));
        if (n == 0)
            return 0;
        return gsf_input_read(m_in, n, static_cast<guint8*>(buffer)) ? static_cast<int64_t>(n) : -1;
    }

    int64_t write(const void*, size_t) override { return -1; }

    int64_t seek(int64_t offset, Origin origin) override
    {
        const GSeekType whence = origin == Origin::Begin ? G_SEEK_SET
            : origin == Origin::Current                  ? G_SEEK_CUR
                                                         : G_SEEK_END;
        // libgsf answers TRUE for a failed seek.
        if (gsf_input_seek(m_in, offset, whence))
            return -1;
        return gsf_input_tell(m_in);
    }

    int64_t size() const override { return gsf_input_size(m_in); }
    int64_t position() const override { return gsf_input_tell(m_in); }

private:
    GsfInput* m_in;
};

// An msole child is an infile whether it is a storage or a stream, so the type alone does not tell
// them apart; a stream answers -1 for its number of children, an empty storage 0.
bool isDirectory(GsfInput* child)
{
    return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

class ReadStorage final : public Storage {
public:
    explicit ReadStorage(GsfInfile* dir)
        : m_dir(dir)
    {
    }
    ~ReadStorage() override { g_object_unref(m_dir); }

    bool writing() const override { return false; }
    std::unique_ptr<Stream> createStream(const std::string&) override { return nullptr; }
    std::unique_ptr<Storage> createStorage(const std::string&) override { return nullptr; }

    std::unique_ptr<Stream> openStream(const std::string& name) override
    {
        // childNamed returns an owned reference. It passes to the ReadStream on success and has to
        // be released here when the child is a storage.
        GsfInput* child = childNamed(name);
        if (!child)
            return nullptr;
        if (isDirectory(child)) {
            g_object_unref(child);
            return nullptr;
        }
        return std::make_unique<ReadStream>(child);
    }

    std::unique_ptr<Storage> openStorage(const std::string& name) override
    {
        GsfInput* child = childNamed(name);
        if (!child)
            return nullptr;
        if (!isDirectory(child)) {
            g_object_unref(child);
            return nullptr;
        }
        return std::make_unique<ReadStorage>(GSF_INFILE(child));
    }

    std::vector<std::string> streamNames() override { return names(false); }
    std::vector<std::string> storageNames() override { return names(true); }
    bool commit() override { return false; }

private:
    GsfInput* childNamed(const std::string& name)
    {
        if (!validName(name))
            return nullptr;
        return gsf_infile_child_by_name(m_dir, name.c_str());
    }

    std::vector<std::string> names(bool directories)
    {
        std::vector<std::string> out;
        const int n = gsf_infile_num_children(m_dir);
        for (int i = 0; i < n; ++i) {
            GsfInput* child = gsf_infile_child_by_index(m_dir, i);
            // A child libgsf cannot open is left out of the list; the others are still reported.
            if (!child)
                continue;
            if (isDirectory(child) == directories)
                if (const char* name = gsf_infile_name_by_index(m_dir, i))
                    out.emplace_back(name);
            g_object_unref(child);
        }
        return out;
    }

    GsfInfile* m_dir;
};

// Consumes the caller's reference to input on success and failure alike, so callers must not
// release it.
std::unique_ptr<Storage> openInput(GsfInput* input, std::string* error)
{
    GError* gerr = nullptr;
    GsfInfile* root = gsf_infile_msole_new(input, &gerr);
    g_object_unref(input); // the infile keeps its own reference
    if (!root) {
        setError(error, "not a compound file", gerr);
        return nullptr;
    }
    if (gerr)
        g_error_free(gerr);
    return std::make_unique<ReadStorage>(root);
}

} // namespace

std::unique_ptr<Storage> Storage::create(const std::string& path, std::string* error)
{
    initGsf();
    if (path.empty()) {
        setError(error, "no file name");
        return nullptr;
    }
    if (vtbase::isWriteProtected(path)) {
        setError(error, "cannot replace " + path + ": the file is read-only");
        return nullptr;
    }
    auto file = std::make_shared<WriteFile>();
    file->target = path;
    GError* gerr = nullptr;
    FILE* stream = file->out.open(path) == 0 ? file->out.stream() : nullptr;
    // TRUE tells libgsf to leave the FILE open when the sink closes, since SafeFile still needs it
    // for its commit.
    file->sink = stream ? gsf_output_stdio_new_FILE(path.c_str(), stream, TRUE) : nullptr;
    if (!file->sink) {
        setError(error, "cannot create " + path, gerr);
        return nullptr;
    }
    if (gerr)
        g_error_free(gerr);
    file->root = gsf_outfile_msole_new(file->sink);
    if (!file->root) {
        // No WriteStorage exists yet to run finish, so the sink is closed and released by hand.
        gsf_output_close(file->sink);
        g_object_unref(file->sink);
        setError(error, "cannot create " + path);
        return nullptr;
    }
    GsfOutfile* dir = file->root;
    return std::make_unique<WriteStorage>(std::move(file), dir, true);
}

std::unique_ptr<Storage> Storage::open(const std::string& path, std::string* error)
{
    initGsf();
    if (!isStorageFile(path)) {
        setError(error, path + " is not a compound file");
        return nullptr;
    }
    GError* gerr = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &gerr);
    if (!input) {
        setError(error, "cannot open " + path, gerr);
        return nullptr;
    }
    if (gerr)
        g_error_free(gerr);
    return openInput(input, error);
}

std::unique_ptr<Storage> Storage::openMemory(const void* data, size_t size, std::string* error)
{
    initGsf();
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        setError(error, "not a compound file");
        return nullptr;
    }
    // Clones the bytes, so the caller may free or change its buffer while the storage is in use.
    GsfInput* input = gsf_input_memory_new_clone(static_cast<const guint8*>(data), static_cast<gsf_off_t>(size));
    if (!input) {
        setError(error, "out of memory");
        return nullptr;
    }
    return openInput(input, error);
}

// Looks at the first eight bytes only: true means the signature is there, not that open will
// succeed. A file that cannot be opened or is shorter gives false.
bool isStorageFile(const std::string& path)
{
    unsigned char head[sizeof kSignature] = {};
    int fd = -1;
    if (vtbase::openRegularFile(path, UINT64_MAX, fd) != 0)
        return false;
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

} // namespace vtstg
