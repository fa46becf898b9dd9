// Kernel files: reading, writing and freeing kernels.
//
// The file is text so that a person can change it with any editor:
//
//     # comment lines start with '#' or ';'
//     width height xOffset yOffset boost [reserved [flags]]
//     v v v ...        (height lines of width values, -32768..32767,
//     ...               separated by blanks, tabs or commas)
#include "opxflt.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtimg/exportguard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A kernel record and its values in one block, freed as one.
struct KernelBlock {
    OpxFltKernel kernel;
    SHORT values[1];
};

OpxFltKernel* allocKernel(int width, int height)
{
    const size_t count = size_t(width) * size_t(height);
    void* mem = std::calloc(1, sizeof(KernelBlock) + sizeof(SHORT) * count);
    if (!mem)
        return nullptr;
    auto* block = static_cast<KernelBlock*>(mem);
    block->kernel.values = block->values;
    block->kernel.width = SHORT(width);
    block->kernel.height = SHORT(height);
    return &block->kernel;
}

// Reads whole numbers from the text, skipping comment lines; false at the
// end or on anything that is not a number within the limits.
class NumberReader {
public:
    NumberReader(const char* text, size_t length)
        : m_p(text)
        , m_end(text + length)
    {
    }
    // The next number on the current line only (for the optional header
    // fields).
    bool nextOnLine(long& v, long lo, long hi)
    {
        skipBlanks(false);
        if (m_p >= m_end || *m_p == '\n' || *m_p == '\r')
            return false;
        return number(v, lo, hi);
    }
    bool next(long& v, long lo, long hi)
    {
        skipBlanks(true);
        if (m_p >= m_end)
            return false;
        return number(v, lo, hi);
    }
    void endLine()
    {
        while (m_p < m_end && *m_p != '\n')
            ++m_p;
    }
    // Only blanks and comments remain.
    bool atEnd()
    {
        skipBlanks(true);
        return m_p >= m_end;
    }
    // Whether the last number refused was a number, only outside its limits,
    // and which.
    bool refusedNumber() const { return m_refusedNumber; }
    long refusedValue() const { return m_refusedValue; }

private:
    void skipBlanks(bool lines)
    {
        bool lineStart = m_p == m_start;
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == ' ' || c == '\t' || c == ',') {
                ++m_p;
            } else if (lines && (c == '\n' || c == '\r')) {
                ++m_p;
                lineStart = true;
            } else if (lines && lineStart && (c == '#' || c == ';')) {
                endLine();
            } else {
                break;
            }
        }
    }
    bool number(long& v, long lo, long hi)
    {
        m_refusedNumber = false;
        const char* s = m_p;
        bool negative = false;
        if (s < m_end && (*s == '-' || *s == '+')) {
            negative = *s == '-';
            ++s;
        }
        if (s >= m_end || *s < '0' || *s > '9')
            return false;
        long value = 0;
        bool huge = false;
        while (s < m_end && *s >= '0' && *s <= '9') {
            if (!huge)
                value = value * 10 + (*s - '0');
            huge = huge || value > 1000000;
            ++s;
        }
        if (s < m_end && !(*s == ' ' || *s == '\t' || *s == ',' || *s == '\n' || *s == '\r'))
            return false;
        v = negative ? -value : value;
        m_p = s;
        if (!huge && v >= lo && v <= hi)
            return true;
        m_refusedNumber = true;
        m_refusedValue = v;
        return false;
    }
    const char* m_p;
    const char* m_end;
    const char* m_start = m_p;
    bool m_refusedNumber = false;
    long m_refusedValue = 0;
};

// The kernel of the text, or null with the problem.
OpxFltKernel* parseKernel(const char* text, LONG length, LONG& problem)
{
    problem = OPXFLT_KERNEL_BAD_SIZE;
    if (!text || length < 0)
        return nullptr;
    NumberReader r(text, size_t(length));
    long w, h, xo, yo, boost, reserved = 0, flags = 0;
    // A side: too large above the limit, else a bad size.
    const auto side = [&r, &problem](bool first, long& v) {
        if (first ? r.next(v, 1, OPXFLT_MAX_KERNEL) : r.nextOnLine(v, 1, OPXFLT_MAX_KERNEL))
            return true;
        if (r.refusedNumber() && r.refusedValue() > OPXFLT_MAX_KERNEL)
            problem = OPXFLT_KERNEL_TOO_LARGE;
        return false;
    };
    if (!side(true, w) || !side(false, h) || !r.nextOnLine(xo, 0, w - 1) || !r.nextOnLine(yo, 0, h - 1)
        || !r.nextOnLine(boost, -32768, 32767))
        return nullptr;
    if (r.nextOnLine(reserved, -32768, 32767))
        r.nextOnLine(flags, -2147483647L - 1, 2147483647L);
    r.endLine();
    OpxFltKernel* k = allocKernel(int(w), int(h));
    if (!k) {
        problem = OPXFLT_KERNEL_NO_MEMORY;
        return nullptr;
    }
    k->xOffset = SHORT(xo);
    k->yOffset = SHORT(yo);
    k->boost = SHORT(boost);
    k->reserved = SHORT(reserved);
    k->flags = LONG(flags);
    for (long i = 0; i < w * h; ++i) {
        long v;
        if (!r.next(v, -32768, 32767)) {
            problem = r.atEnd() ? OPXFLT_KERNEL_TOO_FEW : OPXFLT_KERNEL_BAD_VALUE;
            OpxFltFreeKernel(k);
            return nullptr;
        }
        k->values[i] = SHORT(v);
    }
    if (!r.atEnd()) {
        long extra;
        problem = r.next(extra, -2147483647L - 1, 2147483647L) ? OPXFLT_KERNEL_TOO_MANY : OPXFLT_KERNEL_BAD_VALUE;
        OpxFltFreeKernel(k);
        return nullptr;
    }
    problem = OPXFLT_KERNEL_OK;
    return k;
}

} // namespace

VT_EXPORT OpxFltKernel* OpxFltParseKernel(const char* text, LONG length)
try {
    LONG problem = 0;
    return parseKernel(text, length, problem);
}
VT_EXPORT_GUARD(nullptr)

VT_EXPORT OpxFltKernel* OpxFltLoadKernelEx(LPCSTR path, LONG* problem)
try {
    LONG why = OPXFLT_KERNEL_NOT_OPENED;
    OpxFltKernel* kernel = nullptr;
    if (path && *path) {
        // A kernel of the largest size in six-character numbers is below
        // 400 KB; a file past 1 MiB is no kernel.
        std::string text;
        const int err = vtbase::readRegularFile(path, text, uint64_t(1) << 20);
        if (err == vtbase::kFileTooLarge)
            why = OPXFLT_KERNEL_TOO_LARGE;
        else if (err)
            why = OPXFLT_KERNEL_NOT_OPENED;
        else if (!text.empty())
            kernel = parseKernel(text.data(), LONG(text.size()), why);
        else
            why = OPXFLT_KERNEL_BAD_SIZE; // an empty file holds no header
    }
    if (problem)
        *problem = why;
    return kernel;
} catch (...) {
    if (problem)
        *problem = OPXFLT_KERNEL_NO_MEMORY;
    return nullptr;
}

VT_EXPORT OpxFltKernel* OpxFltLoadKernel(LPCSTR path)
{
    return OpxFltLoadKernelEx(path, nullptr);
}

VT_EXPORT int OpxFltSaveKernel(const OpxFltKernel* k, LPCSTR path)
try {
    if (!k || !k->values || !path || !*path || k->width < 1 || k->height < 1 || k->width > OPXFLT_MAX_KERNEL
        || k->height > OPXFLT_MAX_KERNEL || k->xOffset < 0 || k->xOffset >= k->width || k->yOffset < 0
        || k->yOffset >= k->height)
        return COR_ERR_BAD_PARAMETER;
    std::ostringstream out;
    out << "# kernel: width height x-offset y-offset boost reserved flags, then the values row by row\n";
    out << k->width << ' ' << k->height << ' ' << k->xOffset << ' ' << k->yOffset << ' ' << k->boost << ' '
        << k->reserved << ' ' << k->flags << '\n';
    for (int y = 0; y < k->height; ++y) {
        for (int x = 0; x < k->width; ++x)
            out << (x ? " " : "") << k->values[y * k->width + x];
        out << '\n';
    }
    const std::string text = out.str();
    return vtbase::writeFileSafely(path, text) == 0 ? 0 : COR_ERR_CACHE_WRITE;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int OpxFltFreeKernel(OpxFltKernel* kernel)
{
    // Kernels come from allocKernel: the record is the first member of the
    // block.
    std::free(kernel);
    return 0;
}
