/*
 * Collects the pages of a print run in memory and paints them into a paged device. AddPage opens a
 * page and returns its number, AddPicture loads a spooled picture onto that page, and ShowModal
 * finally paints everything, either straight into Device or through the print preview. Picture
 * places are fractions of the drawing area, so the same pages fit any paper and resolution. Once
 * loaded, the pages no longer depend on the spool files.
 */
#include "drafts/ui/DraftPageSink.h"

#include <QDir>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace Drafts {

// Page numbers start at 1. TitleLines is asked now, while the page's document is the one shown, so
// the page keeps its own title texts.
int TDraftPageSink::AddPage(bool landscape, const QString &)
{
    Pages.push_back({landscape, TitleLines ? TitleLines() : QStringList(), {}});
    return int(Pages.size());
}

void TDraftPageSink::AddPicture(const QString &fileName, int page, int, double left, double top, double width, double height,
                                double, const QString &caption)
{
    // The number is checked before 1 is taken off it, so page 0 or a page not yet added is
    // ignored.
    if (page < 1 || size_t(page) > Pages.size()) return;
    // The spool is emptied once the preview closes: the picture is read now.
    QImage image(QDir(FSpool).filePath(fileName));
    // A picture that cannot be read is left out, and the page itself stays.
    if (image.isNull()) return;
    Pages[size_t(page - 1)].Pictures.push_back({image, left, top, width, height, caption});
}

// Leaves Pages unchanged, so the preview can ask for the same pages repeatedly.
bool TDraftPageSink::PaintPages(QPagedPaintDevice &device) const
{
    if (Pages.empty()) return false;
    QPainter painter(&device);
    if (!painter.isActive()) return false;
    for (size_t i = 0; i < Pages.size(); ++i) {
        const TPage &p = Pages[i];
        // The painter already stands on the first page when it opens, so only later pages ask for
        // a new one.
        if (i > 0) device.newPage();
        const QRect page = painter.viewport();
        // The title block below the drawing, as text, so the page reads as a document.
        const int titleHeight = page.height() / 12;
        // On a page 1200 high the title takes 100 and the drawings 1100, so a picture with Top 0.5
        // starts 550 below the top.
        const QRectF area(page.left(), page.top(), page.width(), page.height() - titleHeight);
        QFont font = painter.font();
        // The font is set again for each page, since the title block below leaves the painter with
        // its larger one.
        font.setPixelSize(std::max(8, titleHeight / 8));
        painter.setFont(font);
        for (const TPicture &pic : p.Pictures) {
            const QRectF box(area.left() + pic.Left * area.width(), area.top() + pic.Top * area.height(), pic.Width * area.width(),
                             pic.Height * area.height());
            painter.drawImage(box, pic.Image);
            painter.setPen(QColor(128, 128, 128));
            painter.drawText(box.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, pic.Caption);
        }
        painter.setPen(Qt::black);
        font.setPixelSize(std::max(8, titleHeight / 5));
        painter.setFont(font);
        const QRect title(page.left(), page.bottom() - titleHeight, page.width(), titleHeight);
        painter.drawRect(title.adjusted(0, 0, -1, -1));
        painter.drawText(title.adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignVCenter, p.Title.join(QLatin1Char('\n')));
    }
    return true;
}

void TDraftPageSink::ShowModal()
{
    // With a device set, the pages are painted at once and no dialog opens.
    if (Device) {
        PaintPages(*Device);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The first page decides the orientation the preview starts with; without pages it is
    // portrait.
    printer.setPageOrientation(!Pages.empty() && Pages.front().Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, Parent);
    // The preview asks for painting whenever it needs the pages anew, so the handler paints from
    // the stored pages and loads nothing.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter *p) { PaintPages(*p); });
    preview.exec();
}

}
