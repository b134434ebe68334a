/*
 * Lays a gathered report out on pages and sends it to a PDF file or a print preview. Both ways go
 * through Paint, which runs Layout twice: once without drawing to count the pages, once to draw
 * them with that count in the footers. Layout moves a single vertical position down the page
 * through small helpers that share it, so the order of their calls is the order on paper. The two
 * passes must move that position alike, or the page total would be wrong.
 */
#include "pricing/ui/ReportPages.h"

#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <QVarLengthArray>
#include <algorithm>

namespace Pricing {

namespace {

// Text widths of one font on the page, each text measured once: a report repeats its colours,
// names, counts and sums.
struct TCellWidths {
    QFontMetrics Metrics;
    // Widths of whole texts; Chars holds the advances of single characters for SurelyFits.
    QHash<QString, int> Known;
    QHash<char16_t, int> Chars;
    int Slack;  // more than kerning can add to a pair of characters
    TCellWidths(const QFont &font, QPaintDevice &device)
        : Metrics(font, &device), Slack(Metrics.horizontalAdvance(QLatin1Char('M')) / 4 + 1)
    {
    }
    int Width(const QString &s)
    {
        const auto known = Known.constFind(s);
        if (known != Known.constEnd()) return *known;
        const int width = Metrics.horizontalAdvance(s);
        Known.insert(s, width);
        return width;
    }
    // True when the characters' own advances, each with the slack, stay within the room; a
    // text with surrogates is left to the measuring.
    bool SurelyFits(const QString &s, int room)
    {
        // False means "not certain", not "too wide". With a slack of 3 and advances of 6, a room
        // of 100 takes 11 characters (99); the twelfth makes 108 and ends the sum early, so a long
        // text costs little.
        long long sum = 0;
        for (QChar c : s) {
            if (c.isSurrogate()) return false;
            auto at = Chars.constFind(c.unicode());
            if (at == Chars.constEnd()) at = Chars.insert(c.unicode(), Metrics.horizontalAdvance(c));
            sum += *at + Slack;
            if (sum > room) return false;
        }
        return true;
    }
};

}

// Tables are told apart by title alone: the first call with a title sets the headers, and those of
// later calls are ignored.
TReportTable &TReportDocument::Table(const QString &title, const QStringList &headers)
{
    for (TReportTable &t : Tables)
        if (t.Title == title) return t;
    TReportTable &added = Tables.emplace_back();
    added.Title = title;
    added.Headers = headers;
    return added;
}

int TReportDocument::Paint(QPagedPaintDevice &device) const
{
    // A dry pass counts the pages, so that each page can say "Страница n из m".
    const int pages = Layout(device, 0);
    Layout(device, pages);
    return pages;
}

int TReportDocument::Layout(QPagedPaintDevice &device, int pageCount) const
{
    // A page count of 0 marks the dry pass: positions advance as usual, but the painter isn't
    // started and the device gets no new page.
    const bool draw = pageCount > 0;
    QPainter painter;
    if (draw && !painter.begin(&device)) throw NkError(TranslateText(QStringLiteral("Печать не началась")));
    const int dpi = device.logicalDpiY();
    // Cut to whole device units: 15 mm at 300 dpi is 177.17, giving 177.
    const auto mm = [dpi](double v) { return int(v * dpi / 25.4); };
    // The lower margin is the larger one because the page number is printed below bottom.
    const int left = mm(15), right = device.width() - mm(15), top = mm(15), bottom = device.height() - mm(18);
    QFont body(QStringLiteral("DejaVu Sans"), 9), bold = body, title = body;
    bold.setBold(true);
    title.setPointSize(14);
    title.setBold(true);
    const int line = QFontMetrics(body, &device).height() + mm(1.5);
    int y = top, pages = 1;
    // The painter's font, set only when it changes (rows of a table share theirs).
    const QFont *current = nullptr;
    const auto useFont = [&](const QFont &font) {
        // Fonts are compared by address, which works because callers pass the same body, bold and
        // title objects throughout the pass.
        if (current == &font) return;
        painter.setFont(font);
        current = &font;
    };
    const auto footer = [&] {
        if (!draw) return;
        useFont(body);
        painter.drawText(QRect(left, bottom + mm(4), right - left, line), Qt::AlignRight | Qt::AlignVCenter,
                         TranslateText(QStringLiteral("Страница")) + QLatin1Char(' ') + QString::number(pages) +
                             QLatin1Char(' ') + TranslateText(QStringLiteral("из")) + QLatin1Char(' ') +
                             QString::number(pageCount));
    };
    const auto need = [&](int height) {
        // Starts a new page when the height no longer fits. A block taller than a page is not
        // split: it begins at the top and runs on.
        if (y + height <= bottom) return;
        // The footer prints the number of the page being left, so it comes before the count rises.
        footer();
        if (draw) device.newPage();
        ++pages;
        y = top;
    };
    const auto text = [&](const QFont &font, const QString &s, int flags = Qt::AlignLeft) {
        need(line);
        if (draw) {
            useFont(font);
            painter.drawText(QRect(left, y, right - left, line), flags | Qt::AlignVCenter, s);
        }
        y += line;
    };
    // A null line is left out altogether; one that is empty but not null still takes its space.
    if (!TopLine.isNull()) {
        text(body, TopLine);
        y += mm(2);
    }
    text(title, Caption, Qt::AlignHCenter);
    for (const QString &s : HeadLines) text(body, s);
    y += mm(3);
    // A picture file that can't be loaded gives a null image and is passed over like a missing
    // one.
    if (const QImage picture = Picture.isEmpty() ? QImage() : QImage(Picture); !picture.isNull()) {
        // The room below the picture keeps the closing lines on the same page.
        const int footRoom = line * static_cast<int>(FootNotes.size() + FootLines.size()) + mm(3);
        const QSize room(right - left, std::max(bottom - y - footRoom, line));
        // The picture fills the room in one direction and is centred across: 400 by 200 in a room
        // of 1000 by 300 becomes 600 by 300, with 200 free on either side.
        const QSize size = picture.size().scaled(room, Qt::KeepAspectRatio);
        if (draw) painter.drawImage(QRect(QPoint(left + (room.width() - size.width()) / 2, y), size), picture);
        y += size.height() + mm(3);
    }
    for (const TReportTable &table : Tables) {
        // A table without rows prints neither title nor header.
        if (table.Rows.empty()) continue;
        // Columns share the width by their longest text, the number column stays narrow.
        const int columns = static_cast<int>(table.Headers.size());
        std::vector<double> weight = table.Shares;
        weight.resize(static_cast<std::size_t>(columns), 0);
        if (table.Shares.empty())
            for (int c = 0; c < columns; ++c) {
                qsizetype longest = table.Headers[c].size();
                for (const QStringList &r : table.Rows)
                    if (c < r.size()) longest = std::max(longest, r[c].size());
                // Lengths are counted in characters and held between 3 and 40. Longest texts of 1,
                // 20 and 60 weigh 3, 20 and 40, 63 together, so a width of 630 is split into 30,
                // 200 and 400.
                weight[static_cast<std::size_t>(c)] = std::clamp(static_cast<double>(longest), 3.0, 40.0);
            }
        double total = 0;
        for (double w : weight) total += w;
        // Fixed shares are of the whole width.
        if (!table.Shares.empty()) total = 1;
        // Cell edges and text positions are the same on every row.
        std::vector<int> edges{left};
        // Starting from left, this makes one edge more than there are columns, so edges[c + 1] is
        // the right side of column c. Cutting to whole units may leave the last edge slightly
        // short of the margin.
        for (int c = 0; c < columns; ++c) edges.push_back(edges.back() + int((right - left) * weight[static_cast<std::size_t>(c)] / total));
        // The same text is wider in bold, so each font keeps its own widths.
        TCellWidths bodyWidths(body, device), boldWidths(bold, device);
        // The grid of a run of rows on one page is drawn at once when the run ends: a line
        // above and below every row, the columns' edges from the run's top to its bottom.
        std::vector<int> runEdges;
        std::vector<QLine> grid;
        const auto closeRun = [&] {
            // The run ends at the present y, so this must be called while y is still the bottom of
            // its last row. An empty run draws nothing.
            if (!draw || runEdges.empty()) return;
            grid.clear();
            for (int at : runEdges) grid.emplace_back(left, at, edges.back() - 1, at);
            grid.emplace_back(left, y, edges.back() - 1, y);
            for (int c = 0; c <= columns; ++c) grid.emplace_back(edges[c], runEdges.front(), edges[c], y);
            painter.drawLines(grid.data(), static_cast<int>(grid.size()));
            runEdges.clear();
        };
        // Leaves 1 mm of padding on both sides of the text.
        const auto room = [&](int c) { return edges[c + 1] - edges[c] - mm(2); };
        // The lines of the wrapped column's text: words as long as they fit, a word too long
        // for a line of its own cut; one line when the text fits.
        const auto wrapped = [&](const QStringList &cells, TCellWidths &widths) {
            QStringList lines;
            const int c = table.WrapColumn;
            if (c < 0 || c >= columns || c >= cells.size()) return lines;
            const QString &s = cells[c];
            // The cheap test goes first, the exact measuring only when it can't decide. An empty
            // result means one line, which row draws in the ordinary way.
            if (widths.SurelyFits(s, room(c)) || widths.Width(s) <= room(c)) return lines;
            QString current;
            for (const QString &word : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                // A first word is taken whatever its width; if it is too long, the drawing cuts it
                // with an ellipsis. Other words join while the measured line still fits.
                if (current.isEmpty() || widths.Width(joined) <= room(c)) current = joined;
                else {
                    lines << current;
                    current = word;
                }
            }
            if (!current.isEmpty()) lines << current;
            return lines;
        };
        const auto row = [&](const QStringList &cells, const QFont &font, bool header) {
            TCellWidths &widths = header ? boldWidths : bodyWidths;
            const QStringList wrap = header ? QStringList() : wrapped(cells, widths);
            // A header is not wrapped and takes one line; a row is as tall as its wrapped cell,
            // its other cells standing on the first line.
            const int height = line * static_cast<int>(std::max<qsizetype>(1, wrap.size()));
            if (draw) {
                runEdges.push_back(y);
                useFont(font);
                const QRect whole(left, y, edges.back() - left, line);
                if (header) painter.fillRect(whole, QColor(230, 230, 230));
                // drawText at a point takes the baseline, so ascent and descent are centred in the
                // line: with a line of 50, ascent 35 and descent 9 the baseline is at 38, and the
                // text spans 3 to 47.
                const int baseline = y + (line + widths.Metrics.ascent() - widths.Metrics.descent()) / 2;
                for (int c = 0; c < columns && c < cells.size(); ++c) {
                    const QString &s = cells[c];
                    if (s.isEmpty()) continue;
                    const int space = room(c);
                    const bool toRight = table.RightFrom >= 0 && c >= table.RightFrom;
                    if (c == table.WrapColumn && !wrap.isEmpty()) {
                        for (qsizetype i = 0; i < wrap.size(); ++i)
                            painter.drawText(QPoint(edges[c] + mm(1), baseline + int(i) * line),
                                             widths.Metrics.elidedText(wrap[i], Qt::ElideRight, space));
                        continue;
                    }
                    // A left-aligned text that surely fits needs no measuring.
                    if (!toRight && widths.SurelyFits(s, space)) {
                        painter.drawText(QPoint(edges[c] + mm(1), baseline), s);
                        continue;
                    }
                    // A right-aligned text starts at the edge minus its width, so it has to be
                    // measured even when it is sure to fit.
                    int width = widths.Width(s);
                    QString shown = s;
                    if (width > space) {
                        shown = widths.Metrics.elidedText(s, Qt::ElideRight, space);
                        // The shortened text has a width of its own, and right alignment needs
                        // that one.
                        width = widths.Metrics.horizontalAdvance(shown);
                    }
                    painter.drawText(QPoint(toRight ? edges[c + 1] - mm(1) - width : edges[c] + mm(1), baseline), shown);
                }
            }
            y += height;
        };
        // Keeps the title, the header and the first line of rows together, so that a title isn't
        // left alone at the foot of a page.
        need(line * 3);
        text(bold, table.Title);
        row(table.Headers, bold, true);
        for (const QStringList &cells : table.Rows) {
            // The height has to be worked out as row does it, or the break would fall in a
            // different place from the row itself.
            const int height = line * static_cast<int>(std::max<qsizetype>(1, wrapped(cells, bodyWidths).size()));
            if (y + height > bottom) {
                // The grid is drawn before the page turns, while y and the painter still belong to
                // the old page.
                closeRun();
                // The row didn't fit by itself, so asking for a line more is certain to turn the
                // page; the header is then repeated above it.
                need(height + line);
                row(table.Headers, bold, true);
            }
            row(cells, body, false);
        }
        // Goes before the gap is added, or the table's last line would be drawn 3 mm too low.
        closeRun();
        y += mm(3);
    }
    for (const QString &s : FootNotes) text(body, s, Qt::AlignRight);
    for (const QString &s : FootLines) text(bold, s, Qt::AlignRight);
    // need has printed the footers of the pages it left; the last page gets its own here.
    footer();
    return pages;
}

bool TReportDocument::WritePdf(const QString &fileName) const
{
    // QSaveFile writes aside and replaces the target on commit, so an existing PDF survives if
    // painting throws or writing fails.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
        // The inner scope ends the writer before commit closes the file it writes to.
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(Caption);
        Paint(pdf);
    }
    return file.commit();
}

void TReportDocument::Show(QWidget *parent, const QString &pdfFile, const std::function<QString()> &askPdf) const
{
    if (pdfFile.isEmpty()) return Preview(parent, askPdf);
    if (!WritePdf(pdfFile))
        throw NkError(TranslateText(QStringLiteral("Не удается записать файл: ")) + QDir::toNativeSeparators(pdfFile));
}

QString AskPdfName(QWidget *parent, const QString &caption, const std::function<QString()> &askPdf)
{
    // An empty name means the choice was cancelled and is passed back as it is. "report" becomes
    // "report.pdf", while "report.v2" already has a full stop and stays.
    const QString chosen = askPdf ? askPdf() : QFileDialog::getSaveFileName(parent, caption, QString(), QStringLiteral("PDF (*.pdf)"));
    // Only the file name decides: a full stop in a folder's name is no extension.
    if (chosen.isEmpty() || QFileInfo(chosen).fileName().contains(QLatin1Char('.'))) return chosen;
    return chosen + QStringLiteral(".pdf");
}

void TReportDocument::Preview(QWidget *parent, const std::function<QString()> &askPdf) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(PreviewName);
    preview.setWindowTitle(Caption);
    // The dialog asks for the pages again when its settings change, so each request repeats both
    // passes for the printer's present page size.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter *p) { Paint(*p); });
    if (QToolBar *bar = preview.findChild<QToolBar *>()) {
        QAction *pdf = bar->addAction(TranslateText(QStringLiteral("Сохранить в PDF...")));
        pdf->setObjectName(QStringLiteral("SavePdf"));
        // Capturing by reference works because exec below doesn't return until the dialog closes,
        // so preview and askPdf outlive the action.
        QObject::connect(pdf, &QAction::triggered, &preview, [this, &preview, &askPdf] {
            const QString name = AskPdfName(&preview, Caption, askPdf);
            if (name.isEmpty()) return;
            if (!WritePdf(name))
                ShowMessage(&preview, QMessageBox::Warning, preview.windowTitle(),
                            TranslateText(QStringLiteral("Не удается записать файл: ")) + QDir::toNativeSeparators(name));
        });
    }
    preview.exec();
}

}
