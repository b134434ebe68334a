/*
 * Gathers the calls of a room report into one report document, and paints the sheet of all views
 * on a single landscape A4 page. The report depends on call order: _CreateForm clears the
 * document, and the room headings have to come before the first room. Preview, printing and PDF of
 * the sheet all go through PaintAllViewsSheet, so they draw the same page.
 */
#include "pricing/ui/RoomPrintsReport.h"

#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

namespace Pricing {

// Drops what an earlier report left. The reset also brings back the default PreviewName, so the
// name has to be set after it.
void TRoomReportPreview::_CreateForm()
{
    FDoc = {};
    FRoomHeaders.clear();
    FDoc.PreviewName = QStringLiteral("RoomReportPreview");
}

void TRoomReportPreview::_SetActiveReport(int report)
{
    if (report == 3 && FDoc.Caption.isEmpty()) FDoc.Caption = TranslateText(QStringLiteral("Активное окно"));
}

void TRoomReportPreview::_AddApartament(const QString &number, const QString &name, const QString &area)
{
    // Looked up by title: the first room makes the table, with the headings known by then, and
    // later rooms add rows to it.
    TReportTable &table = FDoc.Table(TranslateText(QStringLiteral("Помещения")), FRoomHeaders);
    table.RightFrom = 2;
    table.Rows.push_back({number, name, area});
}

void TRoomReportPreview::_AddFooterRow(const QStringList &cells)
{
    // value() gives an empty text for a missing cell, and trimming drops the space left over: a
    // lone "A" gives "A", not "A ".
    FDoc.FootLines << (cells.value(0) + QLatin1Char(' ') + cells.value(1)).trimmed();
}

void TRoomReportPreview::_AddHoleProduct(const QStringList &cells)
{
    TReportTable &table = FDoc.Table(TranslateText(QStringLiteral("Двери и окна")),
                                     {QStringLiteral("№"), TranslateText(QStringLiteral("Тип")),
                                      TranslateText(QStringLiteral("Высота")), TranslateText(QStringLiteral("Толщина")),
                                      TranslateText(QStringLiteral("Ширина")), TranslateText(QStringLiteral("Кол-во")),
                                      TranslateText(QStringLiteral("Изделие"))});
    table.Rows.push_back(cells);
}

void PaintAllViewsSheet(const std::vector<TSheetItem> &items, QPagedPaintDevice &device)
{
    QPainter p(&device);
    // Report units are pixels at 96 per inch.
    const double scale = device.logicalDpiX() / 96.0;
    // At 300 dots per inch the scale is 300 / 96 = 3.125, so 96 units cover 300 dots, one inch.
    p.scale(scale, device.logicalDpiY() / 96.0);
    QFont font(QStringLiteral("Arial"));
    // A pixel size counts in report units here; a point size would bring the resolution in a
    // second time.
    font.setPixelSize(int(3.5 * SheetUnitsPerMm));
    p.setFont(font);
    p.setPen(QPen(Qt::black, 1.0 / scale));
    for (const TSheetItem &item : items) {
        switch (item.Kind) {
        case TSheetItem::Text:
            p.drawText(item.Rect, Qt::AlignVCenter | (item.RightAligned ? Qt::AlignRight : Qt::AlignLeft), item.Content);
            break;
        case TSheetItem::Line:
            // The width and height are the run of the line: height 0 makes it horizontal.
            p.drawLine(item.Rect.topLeft(), item.Rect.topLeft() + QPointF(item.Rect.width(), item.Rect.height()));
            break;
        case TSheetItem::Picture: {
            const QImage picture = item.Content.isEmpty() ? QImage() : QImage(item.Content);
            if (picture.isNull()) break;
            // Stretched pictures fill their item; the others keep their shape, centred.
            QRectF target = item.Rect;
            // A 400 x 200 picture in a 200 x 200 item becomes 200 x 100, with 50 left free above
            // and below.
            if (!item.Stretched) {
                QSizeF size = picture.size();
                size.scale(item.Rect.size(), Qt::KeepAspectRatio);
                target = QRectF(item.Rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
            }
            p.drawImage(target, picture);
            break;
        }
        }
    }
}

namespace {

// Has to run before painting starts. Zero margins ask for item positions to count from the paper's
// corner.
void RoomPrintsSetUpPage(QPagedPaintDevice &device)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Landscape);
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
}

bool RoomPrintsWritePdf(const std::vector<TSheetItem> &items, const QString &name)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
        // The block ends the writer before the commit, which closes the file it writes to.
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setTitle(TranslateText(QStringLiteral("Все окна")));
        RoomPrintsSetUpPage(pdf);
        PaintAllViewsSheet(items, pdf);
    }
    // Only now does the finished file take its name; on failure an older file of that name stays.
    return file.commit();
}

}

void ShowAllViewsSheet(QWidget *parent, const std::vector<TSheetItem> &items, const QString &pdfFile,
                       const std::function<QString()> &askPdf)
{
    const auto cannotWrite = [](const QString &name) {
        return TranslateText(QStringLiteral("Не удается записать файл: ")) + QDir::toNativeSeparators(name);
    };
    if (!pdfFile.isEmpty()) {
        if (!RoomPrintsWritePdf(items, pdfFile)) throw NkError(cannotWrite(pdfFile));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    RoomPrintsSetUpPage(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("AllViewsPreview"));
    preview.setWindowTitle(TranslateText(QStringLiteral("Все окна")));
    // Called whenever the preview needs its pages, so the sheet is painted afresh from the items
    // each time.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&items](QPrinter *printer) { PaintAllViewsSheet(items, *printer); });
    // The whole page at once.
    if (auto *widget = preview.findChild<QPrintPreviewWidget *>()) widget->setZoomMode(QPrintPreviewWidget::FitInView);
    if (QToolBar *bar = preview.findChild<QToolBar *>()) {
        QAction *pdf = bar->addAction(TranslateText(QStringLiteral("Сохранить в PDF...")));
        pdf->setObjectName(QStringLiteral("SavePdf"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&] {
            const QString name = AskPdfName(&preview, preview.windowTitle(), askPdf);
            if (name.isEmpty()) return;
            // Told in a message, not thrown as above: this runs inside a Qt signal, and the
            // preview stays open for another try.
            if (!RoomPrintsWritePdf(items, name)) ShowMessage(&preview, QMessageBox::Warning, preview.windowTitle(), cannotWrite(name));
        });
    }
    preview.exec();
}

}
