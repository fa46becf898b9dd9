// Printer device contexts and print jobs.
//
// A printer context prints on the machine's printer through QPrinter, or,
// for the printer named VTSYS_PDF_PRINTER_NAME (the default when the
// machine has no printer), writes a PDF file into the print folder.  The
// PDF is written under a temporary name and renamed when the job ends, so
// an aborted job leaves no partial file behind.
#include "gdi_internal.h"
#include "vtsys/winbase.h"
#include "vtbase/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vtsys::gdi;

// One last error for every common dialog (defined with the file dialogs).
namespace vtsys::comdlg {
extern std::atomic<DWORD> g_commDlgError;
}
using vtsys::comdlg::g_commDlgError;

namespace {

// Every job in the process draws its number here. The atomic increment gives concurrent StartDoc
// calls different numbers, and starting at 1 keeps them apart from zero and the negative error
// codes.
std::atomic<int> g_nextJobId {1};

// At this resolution one millimetre is about 23.6 pixels (600 / 25.4).
constexpr int kPdfDpi = 600;

// The print folder: VISTREL_PRINT_DIR, else the application's data folder.
QString printFolder()
{
    // A variable that is set but empty counts as unset. A folder given here is used as it stands,
    // without the subfolders added at the end.
    if (const char* dir = std::getenv("VISTREL_PRINT_DIR"); dir && *dir)
        return QString::fromUtf8(dir);
    // The first usable base wins. With only HOME=/home/u set, the result is
    // /home/u/.local/share/VistrelPrime/Prints.
    QString base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = QString::fromUtf8(data);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = QString::fromUtf8(home) + QStringLiteral("/.local/share");
    else
        base = QDir::tempPath();
    return base + QStringLiteral("/VistrelPrime/Prints");
}

// A file name made of the document name: characters that are awkward in
// file names become '_'.
QString safeFileStem(const QString& docName)
{
    // The name is cut to 80 UTF-16 units before replacing, and each unit gives exactly one unit,
    // so the stem never grows. "Plan: A/B" becomes "Plan_ A_B".
    QString stem;
    for (QChar c : docName.left(80)) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')
            || c == QLatin1Char(' '))
            stem += c;
        else
            stem += QLatin1Char('_');
    }
    stem = stem.trimmed();
    // A leading dot would make the file hidden on Unix. A name made only of dots ends up empty
    // here and takes the fallback name.
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    return stem.isEmpty() ? QStringLiteral("Document") : stem;
}

// The environment override comes first and is not checked here; createPrinterDc looks the name up
// and fails if no such printer exists.
QString defaultPrinterName()
{
    if (const char* forced = std::getenv("VISTREL_PRINTER"); forced && *forced)
        return QString::fromUtf8(forced);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull() && !info.printerName().isEmpty())
        return info.printerName();
    // With no system default the PDF printer is the answer, so the result is never empty.
    return QStringLiteral(VTSYS_PDF_PRINTER_NAME);
}

// One printer context and at most one job at a time. A job runs startDoc, then pairs of startPage
// and endPage, then endDoc or abortDoc; m_inDoc and m_pageOpen reject calls out of that order. A
// non-null m_pdf marks a job that writes a PDF, which can happen on a physical printer's context
// too, so the job methods test m_pdf rather than isPdf().
class PrinterDc final : public DeviceContext {
public:
    explicit PrinterDc(const QString& name)
        : DeviceContext(DcKind::Printer)
        , m_name(name)
    {
        // isPdf() reads m_name, which the initializer list has already set.
        if (isPdf()) {
            // A margin of 6.35 mm is a quarter inch, 150 pixels at 600 dpi.
            m_layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                QPageLayout::Millimeter);
            m_dpi = kPdfDpi;
        } else {
            m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
            // Layout and resolution are copied once. deviceCaps answers from these copies, and a
            // PDF job on this context uses them too, so the caller's page measurements hold for
            // both outputs.
            m_layout = m_printer->pageLayout();
            m_dpi = m_printer->resolution();
        }
    }

    // Deleting a context in the middle of a job discards the job; with no job running this does
    // nothing.
    ~PrinterDc() override { abortJob(); }

    bool isPdf() const { return m_name == QStringLiteral(VTSYS_PDF_PRINTER_NAME); }

    // The painter is active only between a successful startDoc and the end of the job, so outside
    // a job the caller gets null and must expect it.
    QPainter* painter() override { return m_painter.isActive() ? &m_painter : nullptr; }
    int dpiY() const override { return m_dpi; }

    int deviceCaps(int index) const override
    {
        // full is the whole sheet, paint the sheet less its margins, both in device pixels. The
        // RES and SIZE values describe the printable part, the PHYSICAL values the sheet.
        const QRect full = m_layout.fullRectPixels(m_dpi);
        const QRect paint = m_layout.paintRectPixels(m_dpi);
        const QRectF fullMm = m_layout.fullRect(QPageLayout::Millimeter);
        const QMarginsF marginsMm = m_layout.margins(QPageLayout::Millimeter);
        switch (index) {
        case DRIVERVERSION:
            return 0x0400;
        case TECHNOLOGY:
            return DT_RASPRINTER;
        case HORZSIZE:
            // Printable width in whole millimetres: A4 on the PDF printer gives 210 - 12.7 =
            // 197.3, so 197.
            return static_cast<int>(std::lround(fullMm.width() - marginsMm.left() - marginsMm.right()));
        case VERTSIZE:
            return static_cast<int>(std::lround(fullMm.height() - marginsMm.top() - marginsMm.bottom()));
        case HORZRES:
            return paint.width();
        case VERTRES:
            return paint.height();
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case ASPECTX:
        case ASPECTY:
            return m_dpi;
        case ASPECTXY:
            // Pixels along the diagonal of a square inch: 600 dpi gives 848.5, rounded to 849.
            return static_cast<int>(std::lround(std::sqrt(2.0) * m_dpi));
        case LOGPIXELSX:
        case LOGPIXELSY:
            return m_dpi;
        case SIZEPALETTE:
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        case PHYSICALWIDTH:
            return full.width();
        case PHYSICALHEIGHT:
            return full.height();
        case PHYSICALOFFSETX:
            // Distance from the sheet's left edge to the printable area, 150 for the PDF printer.
            // Callers subtract it to place something relative to the paper edge.
            return paint.left() - full.left();
        case PHYSICALOFFSETY:
            return paint.top() - full.top();
        case SCALINGFACTORX:
        case SCALINGFACTORY:
            return 0;
        default:
            return 0;
        }
    }

    int startDoc(const DOCINFO* info)
    {
        if (m_inDoc || !ensureGuiApplication())
            return SP_ERROR;
        const QString docName = info && info->lpszDocName ? QString::fromUtf8(info->lpszDocName) : QString();
        const QString output = info && info->lpszOutput ? QString::fromUtf8(info->lpszOutput) : QString();
        // An explicit output file turns the job into a PDF even when the context belongs to a
        // physical printer.
        if (isPdf() || !output.isEmpty()) {
            if (!openPdf(docName, output))
                return SP_ERROR;
        } else {
            m_printer->setDocName(docName);
            if (!m_painter.begin(m_printer.get()))
                return SP_ERROR;
        }
        // The job state changes only after the device has opened, so a failed start leaves the
        // context idle and StartDoc can be called again.
        m_inDoc = true;
        m_pages = 0;
        m_pageOpen = false;
        return g_nextJobId++;
    }

    int startPage()
    {
        if (!m_inDoc || m_pageOpen)
            return SP_ERROR;
        // Qt opens the first page with the job; later pages are new pages.
        if (m_pages > 0) {
            // Three pages call newPage() twice, before the second and the third.
            const bool ok = m_pdf ? m_pdf->newPage() : m_printer->newPage();
            if (!ok)
                return SP_ERROR;
        }
        // Reached only when the page exists. After a failed newPage() the count is unchanged and
        // the next StartPage tries again.
        m_pageOpen = true;
        ++m_pages;
        return 1;
    }

    // The object does not hold its own handle, so the caller passes it in for the abort procedure.
    int endPage(HDC self)
    {
        if (!m_inDoc || !m_pageOpen)
            return SP_ERROR;
        m_pageOpen = false;
        // The abort procedure is asked once per finished page, and a zero answer cancels the whole
        // job. If the procedure has already called AbortDoc itself, the abortJob() here finds no
        // job and does nothing.
        if (m_abortProc && !m_abortProc(self, 0)) {
            abortJob();
            return SP_APPABORT;
        }
        return 1;
    }

    int endDoc()
    {
        if (!m_inDoc)
            return SP_ERROR;
        // Cleared before anything can fail, so the context is ready for another job even when this
        // one returns an error. A page still open is accepted and ends with the job.
        m_inDoc = false;
        m_pageOpen = false;
        // Order matters: ending the painter completes the document, destroying the writer closes
        // its file, and only then may the temporary file get its final name.
        const bool painted = m_painter.end();
        if (m_pdf) {
            m_pdf.reset();
            // If painting failed, finishPdf() is not called and the temporary file is dropped
            // instead of taking the target's name.
            if (!painted || !finishPdf()) {
                m_out.abandon();
                return SP_ERROR;
            }
        }
        return painted ? 1 : SP_ERROR;
    }

    int abortDoc()
    {
        if (!m_inDoc)
            return SP_ERROR;
        abortJob();
        return 1;
    }

    // Takes effect at the next endPage and stays for later jobs on this context; null removes it.
    void setAbortProc(ABORTPROC proc) { m_abortProc = proc; }

private:
    bool openPdf(const QString& docName, const QString& output)
    {
        QString target = output;
        if (target.isEmpty()) {
            const QString folder = printFolder();
            if (!QDir().mkpath(folder))
                return false;
            // The time goes down to the second, so jobs of the same name usually differ already.
            const QString stem = safeFileStem(docName) + QLatin1Char('_')
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            target = folder + QLatin1Char('/') + stem + QStringLiteral(".pdf");
            // If the name is taken, numbering starts at 2: Report_(time).pdf is followed by
            // Report_(time)-2.pdf, then -3.
            for (int n = 2; QFile::exists(target); ++n)
                target = folder + QLatin1Char('/') + stem + QStringLiteral("-%1.pdf").arg(n);
        }
        m_target = target;
        if (m_out.open(QFile::encodeName(target).toStdString()) != 0)
            return false;
        // The writer opens the temporary file by its path, while m_out keeps charge of renaming or
        // dropping it.
        m_pdf = std::make_unique<QPdfWriter>(QFile::decodeName(m_out.temporaryPath().c_str()));
        // Must equal the resolution deviceCaps reports, or drawings laid out from those values
        // would come out at the wrong size.
        m_pdf->setResolution(m_dpi);
        m_pdf->setPageLayout(m_layout);
        m_pdf->setTitle(docName);
        m_pdf->setCreator(QStringLiteral("Vistrel Prime"));
        // On failure the writer goes first, so the file is closed before it is abandoned.
        if (!m_painter.begin(m_pdf.get())) {
            m_pdf.reset();
            m_out.abandon();
            return false;
        }
        return true;
    }

    bool finishPdf() { return m_out.commit() == 0; }

    void abortJob()
    {
        if (!m_inDoc)
            return;
        // Cleared first, which makes a second call, from the destructor for instance, return at
        // once.
        m_inDoc = false;
        m_pageOpen = false;
        // The physical printer is aborted before its painter ends, because ending the painter
        // would otherwise complete the job. A PDF job on a physical printer's context never
        // started m_printer, so it is skipped.
        if (m_printer && !m_pdf)
            m_printer->abort();
        if (m_painter.isActive())
            m_painter.end();
        if (m_pdf) {
            m_pdf.reset();
            m_out.abandon();
        }
    }

    QString m_name;
    QPageLayout m_layout;
    int m_dpi = kPdfDpi;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPdfWriter> m_pdf;
    // Declared after both paint devices and therefore destroyed before them; an active QPainter
    // must not outlive its device.
    QPainter m_painter;
    QString m_target;
    vtbase::SafeFile m_out; // the PDF being written
    bool m_inDoc = false;
    bool m_pageOpen = false;
    int m_pages = 0;
    ABORTPROC m_abortProc = nullptr;
};

PrinterDc* findPrinter(HDC hdc)
{
    DeviceContext* dc = findDc(hdc);
    // The kind is checked before the cast, so a window or memory context yields null and the print
    // calls answer SP_ERROR.
    return dc && dc->dcKind == DcKind::Printer ? static_cast<PrinterDc*>(dc) : nullptr;
}

HDC createPrinterDc(const QString& name)
{
    if (!ensureGuiApplication())
        return nullptr;
    // Qt knows nothing of the built-in PDF printer, so that name skips the lookup. An unknown name
    // fails here rather than giving a context that cannot print.
    if (name != QStringLiteral(VTSYS_PDF_PRINTER_NAME) && QPrinterInfo::printerInfo(name).isNull())
        return nullptr;
    return vtHandleFromId<HDC>(addObject(std::make_unique<PrinterDc>(name)));
}

} // namespace

VT_EXPORT HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR /*output*/, const DEVMODE* /*mode*/)
{
    // The screen is recognised by driver name in all upper or all lower case, or by device name
    // when no driver is given. Any other driver name is ignored and the device names the printer.
    if ((driver && (!std::strcmp(driver, "DISPLAY") || !std::strcmp(driver, "display")))
        || (!driver && device && !std::strcmp(device, "DISPLAY")))
        return createWindowDc(nullptr);
    if (!device || !*device)
        return nullptr;
    return createPrinterDc(QString::fromUtf8(device));
}

VT_EXPORT int StartDoc(HDC hdc, const DOCINFO* info)
{
    PrinterDc* dc = findPrinter(hdc);
    return dc ? dc->startDoc(info) : SP_ERROR;
}

VT_EXPORT int EndDoc(HDC hdc)
{
    PrinterDc* dc = findPrinter(hdc);
    return dc ? dc->endDoc() : SP_ERROR;
}

VT_EXPORT int AbortDoc(HDC hdc)
{
    PrinterDc* dc = findPrinter(hdc);
    return dc ? dc->abortDoc() : SP_ERROR;
}

VT_EXPORT int StartPage(HDC hdc)
{
    PrinterDc* dc = findPrinter(hdc);
    return dc ? dc->startPage() : SP_ERROR;
}

VT_EXPORT int EndPage(HDC hdc)
{
    PrinterDc* dc = findPrinter(hdc);
    return dc ? dc->endPage(hdc) : SP_ERROR;
}

VT_EXPORT int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    PrinterDc* dc = findPrinter(hdc);
    if (!dc)
        return SP_ERROR;
    dc->setAbortProc(proc);
    return 1;
}

VT_EXPORT BOOL EnumPrinters(
    DWORD /*flags*/, LPSTR /*name*/, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned)
{
    // Both counts are zeroed before the first check, so a caller never reads old values after an
    // early failure.
    if (needed)
        *needed = 0;
    if (returned)
        *returned = 0;
    if (level != 4) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!ensureGuiApplication()) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    std::vector<std::string> names;
    // The PDF printer is skipped here and added once below, so it appears exactly once, last, and
    // the list is never empty.
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        if (!n.isEmpty() && n != QStringLiteral(VTSYS_PDF_PRINTER_NAME))
            names.push_back(n.toStdString());
    names.push_back(VTSYS_PDF_PRINTER_NAME);
    const std::string fallback = defaultPrinterName().toStdString();
    // Space for all records plus each name with its terminator: for names of 3 and 5 characters,
    // two records and 4 + 6 = 10 bytes.
    size_t bytes = names.size() * sizeof(PRINTER_INFO_4);
    for (const std::string& n : names)
        bytes += n.size() + 1;
    // Set before the size test, so a caller can ask with no buffer, allocate this many bytes and
    // call again.
    if (needed)
        *needed = static_cast<DWORD>(bytes);
    if (!buffer || size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The records first, their names after them.
    auto* records = reinterpret_cast<PRINTER_INFO_4*>(buffer);
    char* text = reinterpret_cast<char*>(buffer + names.size() * sizeof(PRINTER_INFO_4));
    for (size_t i = 0; i < names.size(); ++i) {
        std::memcpy(text, names[i].c_str(), names[i].size() + 1);
        records[i].pPrinterName = text;
        records[i].pServerName = nullptr;
        // The default flag goes to the record whose name matches; if the override names a printer
        // not in the list, no record carries it.
        records[i].Attributes = PRINTER_ATTRIBUTE_LOCAL | (names[i] == fallback ? PRINTER_ATTRIBUTE_DEFAULT : 0);
        text += names[i].size() + 1;
    }
    if (returned)
        *returned = static_cast<DWORD>(names.size());
    return TRUE;
}

VT_EXPORT BOOL PrintDlg(LPPRINTDLG pd)
{
    if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
        g_commDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // A request for the defaults must come with both handles null.
    if ((pd->Flags & PD_RETURNDEFAULT) && (pd->hDevMode || pd->hDevNames)) {
        g_commDlgError = PDERR_RETDEFFAILURE;
        return FALSE;
    }
    if (!ensureGuiApplication()) {
        g_commDlgError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Nobody to ask: the answer is the default printer, one copy, all pages.
    // The device names and mode blocks are not filled: the context is
    // returned directly.
    pd->nCopies = 1;
    pd->Flags &= ~static_cast<DWORD>(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE);
    // Cleared first, so a failed call leaves no stale handle. PD_RETURNIC gets the same full
    // context as PD_RETURNDC.
    pd->hDC = nullptr;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        pd->hDC = createPrinterDc(defaultPrinterName());
        if (!pd->hDC) {
            g_commDlgError = PDERR_CREATEICFAILURE;
            return FALSE;
        }
    }
    // The value is shared by all common dialogs, so success must clear what an earlier one left.
    g_commDlgError = 0;
    return TRUE;
}
