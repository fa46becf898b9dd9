// The desktop's clipboard for the system layer: text, device-independent
// bitmaps and file lists, as Qt's clipboard carries them, and registered
// formats.
//
// The system layer hands over and takes the bytes of its global memory
// blocks; here they become Qt's text, image and URL data and back.  Text
// on the desktop ends its lines with LF, the system layer's with CR LF.
//
// A registered format travels as its bytes under a MIME type of its own,
//
//     application/x-vistrel-format;name=<the format's name>
//
// the name's UTF-8 bytes other than letters, digits and "-._~"
// percent-encoded (so "CkGraphOverlay::Draw" is
// "application/x-vistrel-format;name=CkGraphOverlay%3A%3ADraw"), which
// keeps the parameter a plain MIME token.  A program takes such a type
// back only when it registered that name (compared without regard to
// case) itself, and only when the block is whole and within bounds.
// "image/svg+xml" is the exception: an SVG document travels under its own
// type, for programs that know nothing of this system.
#include "clipboard_internal.h"
#include "screen.h"
#include "vtbase/bytes.h"
#include "vtbase/dib.h"

#include "vtsys/shellapi.h"
#include "vtsys/winbase.h"
#include "vtsys/wingdi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vtdisplay {

namespace {

int32_t readI32(const unsigned char* p)
{
    return static_cast<int32_t>(vtbase::getLE32(p));
}
void putU32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// A channel of a bit-field pixel scaled to 0..255.
int channel(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255u / max);
}

QString crlfToLf(QString s)
{
    return s.replace("\r\n", "\n");
}

QString lfToCrlf(const QString& s)
{
    QString out;
    out.reserve(s.size() + s.size() / 16);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            out += '\r';
        out += s[i];
    }
    return out;
}

QString textOfBytes(UINT format, const std::vector<unsigned char>& b)
{
    if (format == CF_UNICODETEXT) {
        std::u16string units;
        for (size_t i = 0; i + 1 < b.size(); i += 2) {
            const char16_t u = static_cast<char16_t>(b[i] | b[i + 1] << 8);
            if (!u)
                break;
            units.push_back(u);
        }
        return crlfToLf(QString::fromStdU16String(units));
    }
    const auto end = std::find(b.begin(), b.end(), static_cast<unsigned char>(0));
    return crlfToLf(QString::fromUtf8(reinterpret_cast<const char*>(b.data()), end - b.begin()));
}

QList<QUrl> urlsOfDrop(const std::vector<unsigned char>& b)
{
    QList<QUrl> urls;
    if (b.size() < sizeof(DROPFILES))
        return urls;
    const size_t start = vtbase::getLE32(b.data());
    const bool wide = vtbase::getLE32(b.data() + 16) != 0;
    size_t at = start;
    while (at < b.size()) {
        QString name;
        if (wide) {
            std::u16string units;
            while (at + 1 < b.size() && (b[at] | b[at + 1]))
                units.push_back(static_cast<char16_t>(b[at] | b[at + 1] << 8)), at += 2;
            at += 2;
            name = QString::fromStdU16String(units);
        } else {
            const size_t from = at;
            while (at < b.size() && b[at])
                ++at;
            name = QString::fromUtf8(reinterpret_cast<const char*>(b.data() + from), static_cast<qsizetype>(at - from));
            ++at;
        }
        if (name.isEmpty())
            break;
        urls << QUrl::fromLocalFile(name);
    }
    return urls;
}

std::vector<unsigned char> dropOfUrls(const QList<QUrl>& urls)
{
    std::vector<unsigned char> out(sizeof(DROPFILES), 0);
    putU32(out, 0, sizeof(DROPFILES));
    for (const QUrl& u : urls) {
        if (!u.isLocalFile())
            continue;
        const QByteArray path = u.toLocalFile().toUtf8();
        out.insert(out.end(), path.begin(), path.end());
        out.push_back(0);
    }
    out.push_back(0);
    if (out.size() == sizeof(DROPFILES) + 1)
        out.push_back(0);
    return out;
}

} // namespace

// A packed device-independent bitmap (header, colour table, rows) as an
// image; null for anything malformed or of a kind not read here.
QImage dibToImage(const unsigned char* p, size_t n)
{
    vtbase::PackedDib dib;
    if (!vtbase::checkPackedDib(p, n, 65535, &dib))
        return {};
    const int width = dib.width, height = dib.height, bits = dib.bitCount;
    const bool bottomUp = !dib.topDown;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (dib.compression == vtbase::kDibBitfields) // in or right after the 40-byte header
        for (int i = 0; i < 3; ++i)
            masks[i] = vtbase::getLE32(p + 40 + 4 * i);
    QList<QRgb> table;
    if (bits <= 8) {
        for (int i = 0; i < dib.colours; ++i) {
            const unsigned char* q = p + dib.pixelOffset - 4 * size_t(dib.colours) + 4 * size_t(i);
            table << qRgb(q[2], q[1], q[0]);
        }
        while (table.size() < (1 << bits))
            table << qRgb(0, 0, 0);
    }
    const size_t at = dib.pixelOffset, stride = dib.stride;
    QImage img(width, height, bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (img.isNull())
        return {};
    if (bits <= 8)
        img.setColorTable(table);
    const int xppm = readI32(p + 24), yppm = readI32(p + 28);
    if (xppm > 0 && yppm > 0) {
        img.setDotsPerMeterX(xppm);
        img.setDotsPerMeterY(yppm);
    }
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = p + at + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        uchar* line = img.scanLine(y);
        auto* rgb = reinterpret_cast<QRgb*>(line);
        switch (bits) {
        case 1:
            for (int x = 0; x < width; ++x)
                line[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                line[x] = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
            break;
        case 8:
            std::memcpy(line, row, static_cast<size_t>(width));
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = vtbase::getLE16(row + 2 * x);
                rgb[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                rgb[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        default:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = vtbase::getLE32(row + 4 * x);
                rgb[x] = qRgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
            }
            break;
        }
    }
    return img;
}

// An image as a packed bitmap: 8 bits with its colour table for indexed
// and grey images, 24 bits otherwise (alpha is dropped), rows bottom-up.
std::vector<unsigned char> imageToDib(QImage img)
{
    if (img.isNull())
        return {};
    const bool grey = img.format() == QImage::Format_Grayscale8;
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        img = img.convertToFormat(QImage::Format_Indexed8);
    const bool indexed = grey || (img.format() == QImage::Format_Indexed8 && img.colorCount() <= 256);
    if (!indexed)
        img = img.convertToFormat(QImage::Format_RGB32);
    const int bits = indexed ? 8 : 24;
    const uint32_t colours = grey ? 256 : indexed ? static_cast<uint32_t>(std::max<qsizetype>(img.colorCount(), 1)) : 0;
    const size_t stride = ((static_cast<size_t>(img.width()) * bits + 31) / 32) * 4;
    const size_t bitsAt = 40 + colours * 4;
    std::vector<unsigned char> out(bitsAt + stride * static_cast<size_t>(img.height()), 0);
    putU32(out, 0, 40);
    putU32(out, 4, static_cast<uint32_t>(img.width()));
    putU32(out, 8, static_cast<uint32_t>(img.height()));
    out[12] = 1;
    out[14] = static_cast<unsigned char>(bits);
    putU32(out, 16, BI_RGB);
    putU32(out, 20, static_cast<uint32_t>(stride * static_cast<size_t>(img.height())));
    putU32(out, 24, static_cast<uint32_t>(std::max(img.dotsPerMeterX(), 0)));
    putU32(out, 28, static_cast<uint32_t>(std::max(img.dotsPerMeterY(), 0)));
    putU32(out, 32, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const QRgb c = grey ? qRgb(int(i), int(i), int(i))
                            : (i < static_cast<uint32_t>(img.colorCount()) ? img.color(int(i)) : qRgb(0, 0, 0));
        out[40 + 4 * i] = static_cast<unsigned char>(qBlue(c));
        out[40 + 4 * i + 1] = static_cast<unsigned char>(qGreen(c));
        out[40 + 4 * i + 2] = static_cast<unsigned char>(qRed(c));
    }
    for (int y = 0; y < img.height(); ++y) {
        unsigned char* row = out.data() + bitsAt + stride * static_cast<size_t>(img.height() - 1 - y);
        const uchar* line = img.constScanLine(y);
        if (indexed) {
            std::memcpy(row, line, static_cast<size_t>(img.width()));
            continue;
        }
        const auto* rgb = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < img.width(); ++x) {
            row[3 * x] = static_cast<unsigned char>(qBlue(rgb[x]));
            row[3 * x + 1] = static_cast<unsigned char>(qGreen(rgb[x]));
            row[3 * x + 2] = static_cast<unsigned char>(qRed(rgb[x]));
        }
    }
    return out;
}

void ScreenBackend::watchClipboard()
{
    if (QClipboard* cb = QGuiApplication::clipboard())
        QObject::connect(cb, &QClipboard::dataChanged, cb, [this] { ++m_clipboardSerial; });
}

namespace {

// Registered formats that travel to the desktop under their own name: the
// bytes are the document itself.
constexpr const char* kCarriedTypes[] = {"image/svg+xml"};
constexpr char kFormatType[] = "application/x-vistrel-format;name=";

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QString typeOfName(const std::string& name)
{
    static const char digits[] = "0123456789ABCDEF";
    QString type = QString::fromLatin1(kFormatType);
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            type += QLatin1Char(static_cast<char>(c));
        } else {
            type += QLatin1Char('%');
            type += QLatin1Char(digits[c >> 4]);
            type += QLatin1Char(digits[c & 15]);
        }
    }
    return type;
}

// The format name a MIME type of ours carries; "" for any other type and
// for one that is not encoded strictly as typeOfName writes it.
std::string nameOfType(const QString& type)
{
    const QString prefix = QString::fromLatin1(kFormatType);
    if (!type.startsWith(prefix))
        return {};
    std::string name;
    for (qsizetype i = prefix.size(); i < type.size(); ++i) {
        const QChar ch = type[i];
        if (ch == QLatin1Char('%')) {
            const int high = i + 2 < type.size() ? hexDigit(type[i + 1]) : -1;
            const int low = high >= 0 ? hexDigit(type[i + 2]) : -1;
            if (low < 0 || (high == 0 && low == 0))
                return {};
            name.push_back(static_cast<char>(high << 4 | low));
            i += 2;
        } else if (ch.unicode() < 0x80 && unreserved(static_cast<unsigned char>(ch.unicode()))) {
            name.push_back(static_cast<char>(ch.unicode()));
        } else {
            return {};
        }
        if (name.size() > vtsys::clipboard::kMaxFormatName)
            return {};
    }
    return name;
}

// The name of a registered format, empty for a predefined or unknown one.
std::string registeredName(UINT format)
{
    return format < 0xC000 ? std::string() : vtsys::clipboard::registeredFormatName(format);
}

// The MIME type of a registered format that travels under its own name,
// empty for any other.
QString ownType(const std::string& name)
{
    for (const char* type : kCarriedTypes)
        if (name == type)
            return QString::fromLatin1(type);
    return {};
}

// The MIME type a registered format travels as, empty for none.
QString carriedType(UINT format)
{
    const std::string name = registeredName(format);
    if (name.empty())
        return {};
    const QString own = ownType(name);
    return own.isEmpty() ? typeOfName(name) : own;
}

// The type of the desktop's content that carries a registered format
// known here, empty when none does.
QString offeredType(const QMimeData& md, UINT format)
{
    const std::string name = registeredName(format);
    if (name.empty())
        return {};
    if (const QString own = ownType(name); !own.isEmpty())
        return md.hasFormat(own) ? own : QString();
    for (const QString& type : md.formats())
        if (const std::string offered = nameOfType(type);
            !offered.empty() && vtsys::clipboard::findRegisteredFormat(offered) == format)
            return type;
    return {};
}

} // namespace

bool ScreenBackend::clipboardCarries(UINT format) const
{
    return format == CF_TEXT || format == CF_UNICODETEXT || format == CF_DIB || format == CF_HDROP
        || !carriedType(format).isEmpty();
}

void ScreenBackend::clipboardPublish(const std::vector<ClipboardItem>& items)
{
    if (!onGuiThread()) {
        // Qt's clipboard belongs to its own thread: the contents go there.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [this, items] {
                    try {
                        clipboardPublish(items);
                    } catch (...) {
                        // Out of memory: the desktop keeps what it had.
                    }
                },
                Qt::QueuedConnection);
        return;
    }
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        return;
    auto* mime = new QMimeData;
    const ClipboardItem* text = nullptr;
    for (const ClipboardItem& item : items) {
        switch (item.format) {
        case CF_TEXT:
            text = &item;
            break;
        case CF_UNICODETEXT:
            if (!text)
                text = &item;
            break;
        case CF_DIB:
            if (QImage img = dibToImage(item.bytes.data(), item.bytes.size()); !img.isNull())
                mime->setImageData(img);
            break;
        case CF_HDROP:
            if (const QList<QUrl> urls = urlsOfDrop(item.bytes); !urls.isEmpty())
                mime->setUrls(urls);
            break;
        default:
            if (const QString type = carriedType(item.format); !type.isEmpty())
                mime->setData(type,
                    QByteArray(
                        reinterpret_cast<const char*>(item.bytes.data()), static_cast<qsizetype>(item.bytes.size())));
            break;
        }
    }
    if (text)
        mime->setText(textOfBytes(text->format, text->bytes));
    cb->setMimeData(mime);
    m_published = mime;
}

uint64_t ScreenBackend::clipboardForeignSerial()
{
    if (!onGuiThread())
        return 0;
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        return 0;
    const QMimeData* now = cb->mimeData();
    if (m_published && now == m_published.data())
        return 0;
    return m_clipboardSerial;
}

std::vector<UINT> ScreenBackend::clipboardFormats()
{
    std::vector<UINT> out;
    QClipboard* cb = onGuiThread() ? QGuiApplication::clipboard() : nullptr;
    const QMimeData* md = cb ? cb->mimeData() : nullptr;
    if (!md)
        return out;
    if (md->hasText()) {
        out.push_back(CF_TEXT);
        out.push_back(CF_UNICODETEXT);
    }
    if (md->hasImage())
        out.push_back(CF_DIB);
    if (md->hasUrls()) {
        const QList<QUrl> urls = md->urls();
        if (std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
            out.push_back(CF_HDROP);
    }
    // Registered formats known here; another program's names this process
    // never registered are not taken (nor added to its table).
    for (const QString& type : md->formats()) {
        UINT format = 0;
        if (const std::string name = nameOfType(type); !name.empty())
            format = vtsys::clipboard::findRegisteredFormat(name);
        for (const char* carried : kCarriedTypes)
            if (type == QLatin1String(carried))
                format = vtsys::clipboard::findRegisteredFormat(carried);
        if (format && std::find(out.begin(), out.end(), format) == out.end())
            out.push_back(format);
    }
    return out;
}

bool ScreenBackend::clipboardFetch(UINT format, std::vector<unsigned char>& bytes)
{
    QClipboard* cb = onGuiThread() ? QGuiApplication::clipboard() : nullptr;
    const QMimeData* md = cb ? cb->mimeData() : nullptr;
    if (!md)
        return false;
    switch (format) {
    case CF_TEXT: {
        if (!md->hasText())
            return false;
        const QByteArray utf8 = lfToCrlf(md->text()).toUtf8();
        bytes.assign(utf8.begin(), utf8.end());
        bytes.push_back(0);
        return true;
    }
    case CF_UNICODETEXT: {
        if (!md->hasText())
            return false;
        const QString s = lfToCrlf(md->text());
        bytes.clear();
        bytes.reserve(static_cast<size_t>(s.size()) * 2 + 2);
        for (QChar ch : s) {
            bytes.push_back(static_cast<unsigned char>(ch.unicode() & 0xFF));
            bytes.push_back(static_cast<unsigned char>(ch.unicode() >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        return true;
    }
    case CF_DIB: {
        if (!md->hasImage())
            return false;
        bytes = imageToDib(qvariant_cast<QImage>(md->imageData()));
        return !bytes.empty();
    }
    case CF_HDROP: {
        if (!md->hasUrls())
            return false;
        bytes = dropOfUrls(md->urls());
        return true;
    }
    default: {
        const QString type = offeredType(*md, format);
        if (type.isEmpty())
            return false;
        // Qt hands over all of it or nothing; an empty block is one that
        // did not arrive (a registered format always holds bytes).
        const QByteArray data = md->data(type);
        if (data.isEmpty() || static_cast<size_t>(data.size()) > vtsys::clipboard::kMaxCarriedBytes)
            return false;
        bytes.assign(data.begin(), data.end());
        return true;
    }
    }
}

} // namespace vtdisplay
