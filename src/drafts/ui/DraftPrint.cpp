// Printing the drafts: every document marked for print is shown and drawn on a page of its
// own, the sheet's picture fitted to the page with the title texts written as text, through
// the print preview to a printer or a PDF.
#include "drafts/ui/DraftWindow.h"

#include "framework/Translate.h"

#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace Drafts {

bool TDraftWindowDlg::PrintTo(QPagedPaintDevice &device)
{
    const int kept = FState.CurrentDocument;
    int keptEntry = kept >= 0 ? FState.Documents[size_t(kept)].FTreeItem : -1;
    std::vector<int> entries;
    for (const TViewPanel &d : FState.Documents)
        if (d.FIsPrint && d.FTreeItem >= 0) entries.push_back(d.FTreeItem);
    if (entries.empty()) return false;
    QPainter painter(&device);
    if (!painter.isActive()) return false;
    const QRect page = painter.viewport();
    // The panes print without their captions, scales and axes.
    FPrinting = true;
    bool first = true;
    for (const int entry : entries) {
        if (!first) device.newPage();
        first = false;
        ChooseEntry(entry);
        const QImage sheet = GrabSheet();
        const int titleHeight = page.height() / 12;
        QRect area(page.left(), page.top(), page.width(), page.height() - titleHeight);
        const QSize fitted = sheet.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), fitted), sheet);
        // The title block as text, so that the page reads as a document.
        QFont font = painter.font();
        font.setPixelSize(std::max(8, titleHeight / 5));
        painter.setFont(font);
        const QStringList lines{
            TranslateText(QStringLiteral("Заказ")) + QStringLiteral(": ") + Cell_1_2->text() + QStringLiteral("   ") +
                TranslateText(QStringLiteral("Наименование")) + QStringLiteral(": ") + Cell_2_2->text() + QStringLiteral("   ") +
                TranslateText(QStringLiteral("Кол-во")) + QStringLiteral(": ") + Cell_3_2->text(),
            TranslateText(QStringLiteral("Заказчик")) + QStringLiteral(": ") + Cell_6_2->text() + QStringLiteral("   ") +
                TranslateText(QStringLiteral("Разработал")) + QStringLiteral(": ") + Cell_s_2->text(),
        };
        QRect title(page.left(), page.bottom() - titleHeight, page.width(), titleHeight);
        painter.drawRect(title.adjusted(0, 0, -1, -1));
        painter.drawText(title.adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    }
    painter.end();
    FPrinting = false;
    if (keptEntry >= 0) ChooseEntry(keptEntry);
    return true;
}

void TDraftWindowDlg::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(FState.RatioSheet > 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(*p); });
    preview.exec();
}

}
