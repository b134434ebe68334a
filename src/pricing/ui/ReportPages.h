#pragma once
// A printed report of tables: heading lines, titled tables with a header row repeated on every
// page, closing lines on the right and "Страница n из m" at the foot; shown in a print preview
// (print, PDF) or written as a PDF. The composition prints lay their lines out with it.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QWidget;

namespace Pricing {

struct TReportTable {
    QString Title;
    QStringList Headers;
    std::vector<QStringList> Rows;
    // Shares of the width per column; empty: by the longest text of each column.
    std::vector<double> Shares{};
    // Columns from this one on are aligned right (numbers); -1: none.
    int RightFrom = -1;
    // A text of this column too long for its cell goes on over further lines of its row (the
    // names); -1: none, texts too long are cut.
    int WrapColumn = -1;
};

struct TReportDocument {
    QString TopLine;  // above the caption (the showroom)
    QString Caption;
    QStringList HeadLines;
    // A picture file drawn below the head lines, as large as the page leaves room for; none
    // when empty or unreadable.
    QString Picture;
    std::vector<TReportTable> Tables;
    QStringList FootNotes;  // on the right, plain
    QStringList FootLines;  // on the right, bold
    QString PreviewName = QStringLiteral("ReportPreview");

    // The table of that title, made at the end when there is none yet.
    TReportTable &Table(const QString &title, const QStringList &headers);
    // Shows the preview, or writes `pdfFile` at once when it is set (NkError when it cannot).
    void Show(QWidget *parent, const QString &pdfFile, const std::function<QString()> &askPdf) const;
    // Lays the pages out; the number of pages.
    int Paint(QPagedPaintDevice &device) const;
    // Through a temporary file renamed into place; false when it cannot be written.
    bool WritePdf(const QString &fileName) const;
    // The preview with "Сохранить в PDF..."; `askPdf` answers where (empty: a file dialog).
    void Preview(QWidget *parent, const std::function<QString()> &askPdf) const;

private:
    int Layout(QPagedPaintDevice &device, int pageCount) const;
};

// Where "Сохранить в PDF..." writes: `askPdf`'s answer, or a file dialog's when it is empty;
// a name typed without an extension gets ".pdf". Empty when nothing was chosen.
QString AskPdfName(QWidget *parent, const QString &caption, const std::function<QString()> &askPdf);

}
