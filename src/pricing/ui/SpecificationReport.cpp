#include "pricing/ui/SpecificationReport.h"

#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "pricing/Money.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

namespace Pricing {

void TSpecificationPreview::Initialize(const QString &currency)
{
    FCurrency = currency;
    FObjects = {TranslateText(QStringLiteral("Предметный ряд")),
                {QStringLiteral("№"), TranslateText(QStringLiteral("Артикул")), TranslateText(QStringLiteral("Цвет")),
                 TranslateText(QStringLiteral("Наименование")), TranslateText(QStringLiteral("Кол-во")),
                 TranslateText(QStringLiteral("Цена")), TranslateText(QStringLiteral("Сумма"))},
                {}};
    FAtts = {TranslateText(QStringLiteral("Дополнения")),
             {QStringLiteral("№"), TranslateText(QStringLiteral("Артикул")), TranslateText(QStringLiteral("Наименование")),
              TranslateText(QStringLiteral("Ед. изм.")), TranslateText(QStringLiteral("Кол-во")),
              TranslateText(QStringLiteral("Цена")), TranslateText(QStringLiteral("Сумма"))},
             {}};
    FLongItems = {TranslateText(QStringLiteral("Длинномеры")),
                  {QStringLiteral("№"), TranslateText(QStringLiteral("Артикул")), TranslateText(QStringLiteral("Цвет")),
                   TranslateText(QStringLiteral("Наименование")), TranslateText(QStringLiteral("Размер")),
                   TranslateText(QStringLiteral("Цена")), TranslateText(QStringLiteral("Сумма"))},
                  {}};
    FSurcharges.clear();
    FSum = FSurchargeSum = 0;
}

void TSpecificationPreview::AddObject(const QString &article, const QString &colour, const QString &name, int32_t count,
                                      double cost, double sum)
{
    FObjects.Rows.push_back({QString::number(FObjects.Rows.size() + 1), article, colour, name, QString::number(count),
                             CellText(cost), CellText(sum)});
    FSum += sum;
}

void TSpecificationPreview::AddAccompanying(const QString &number, const QString &name, const QString &unit,
                                            const QString &count, const QString &cost, const QString &article)
{
    const double sum = RoundMoney(CellNumber(count) * CellNumber(cost));
    FAtts.Rows.push_back({number, article, name, unit, count, cost, CellText(sum)});
    FSum += sum;
}

void TSpecificationPreview::AddLongItem(const QString &number, const QString &article, const QString &colour,
                                        const QString &name, const QString &count, const QString &cost, const QString &sum)
{
    FLongItems.Rows.push_back({number, article, colour, name, count, cost, sum});
    FSum += CellNumber(sum);
}

void TSpecificationPreview::AddSurcharge(const QString &name, float percent, float amount)
{
    FSurcharges.push_back({name + QStringLiteral(" (") + CellText(percent) + QStringLiteral("%)"), amount});
    FSurchargeSum += amount;
}

double TSpecificationPreview::Total() const { return RoundMoney(FSum + FSurchargeSum); }

void TSpecificationPreview::Deinitialize() {}

int TSpecificationPreview::Paint(QPagedPaintDevice &device) const
{
    // A dry pass counts the pages, so that each page can say "Страница n из m".
    const int pages = Layout(device, 0);
    Layout(device, pages);
    return pages;
}

int TSpecificationPreview::Layout(QPagedPaintDevice &device, int pageCount) const
{
    const bool draw = pageCount > 0;
    QPainter painter;
    if (draw && !painter.begin(&device)) throw NkError(TranslateText(QStringLiteral("Печать не началась")));
    const int dpi = device.logicalDpiY();
    const auto mm = [dpi](double v) { return int(v * dpi / 25.4); };
    const QRect page(0, 0, device.width(), device.height());
    const int left = mm(15), right = page.width() - mm(15), top = mm(15), bottom = page.height() - mm(18);
    QFont body(QStringLiteral("DejaVu Sans"), 9), bold = body, title = body;
    bold.setBold(true);
    title.setPointSize(14);
    title.setBold(true);
    const int line = QFontMetrics(body, &device).height() + mm(1.5);
    int y = top, pages = 1;

    const auto footer = [&] {
        if (!draw) return;
        painter.setFont(body);
        painter.drawText(QRect(left, bottom + mm(4), right - left, line), Qt::AlignRight | Qt::AlignVCenter,
                         TranslateText(QStringLiteral("Страница")) + QLatin1Char(' ') + QString::number(pages) +
                             QLatin1Char(' ') + TranslateText(QStringLiteral("из")) + QLatin1Char(' ') +
                             QString::number(pageCount));
    };
    const auto need = [&](int height) {
        if (y + height <= bottom) return;
        footer();
        if (draw) device.newPage();
        ++pages;
        y = top;
    };
    const auto text = [&](const QFont &font, const QString &s, int flags = Qt::AlignLeft) {
        need(line);
        if (draw) {
            painter.setFont(font);
            painter.drawText(QRect(left, y, right - left, line), flags | Qt::AlignVCenter, s);
        }
        y += line;
    };

    text(body, FOrder.Shop);
    y += mm(2);
    text(title, TranslateText(QStringLiteral("Спецификация")), Qt::AlignHCenter);
    const struct {
        const char *caption;
        const QString &value;
    } order[] = {{"Номер заказа:", FOrder.Number},     {"Наименование заказа:", FOrder.Name},
                 {"ФИО Заказчика:", FOrder.Customer}, {"Адрес:", FOrder.Address},
                 {"Заказ принят:", FOrder.OrderDate}, {"Дата изготовления:", FOrder.MadeDate}};
    for (const auto &o : order) text(body, TranslateText(QString::fromUtf8(o.caption)) + QLatin1Char(' ') + o.value);
    y += mm(3);

    // Column shares of the width: number, article, colour or name, ..., sum.
    const double shares[] = {0.05, 0.14, 0.14, 0.33, 0.09, 0.12, 0.13};
    const auto row = [&](const QStringList &cells, const QFont &font, bool header) {
        if (draw) {
            painter.setFont(font);
            const QFontMetrics metrics(font, &device);
            int x = left;
            for (int c = 0; c < cells.size() && c < 7; ++c) {
                const int w = int((right - left) * shares[c]);
                const QRect cell(x, y, w, line);
                if (header) painter.fillRect(cell, QColor(230, 230, 230));
                painter.drawRect(cell);
                const int align = c >= 4 ? Qt::AlignRight : Qt::AlignLeft;
                painter.drawText(cell.adjusted(mm(1), 0, -mm(1), 0), align | Qt::AlignVCenter,
                                 metrics.elidedText(cells[c], Qt::ElideRight, w - mm(2)));
                x += w;
            }
        }
        y += line;
    };
    for (const TTable *table : {&FObjects, &FAtts, &FLongItems}) {
        if (table->Rows.empty()) continue;
        need(line * 3);
        text(bold, table->Title);
        row(table->Headers, bold, true);
        for (const QStringList &cells : table->Rows) {
            if (y + line > bottom) {
                need(line * 2);
                row(table->Headers, bold, true);
            }
            row(cells, body, false);
        }
        y += mm(3);
    }
    for (const auto &[caption, amount] : FSurcharges)
        text(body, caption + QStringLiteral(": ") + CellText(RoundMoney(amount)) + QLatin1Char(' ') + FCurrency, Qt::AlignRight);
    text(bold, TranslateText(QStringLiteral("Итого:")) + QLatin1Char(' ') + CellText(Total()) + QLatin1Char(' ') + FCurrency,
         Qt::AlignRight);
    footer();
    return pages;
}

bool TSpecificationPreview::WritePdf(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(TranslateText(QStringLiteral("Спецификация")));
        Paint(pdf);
    }
    return file.commit();
}

void TSpecificationPreview::Show()
{
    if (!PdfFile.isEmpty()) {
        if (!WritePdf(PdfFile))
            throw NkError(TranslateText(QStringLiteral("Не удается записать файл: ")) + QDir::toNativeSeparators(PdfFile));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, FParent);
    preview.setObjectName(QStringLiteral("SpecificationPreview"));
    preview.setWindowTitle(TranslateText(QStringLiteral("Спецификация")));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this](QPrinter *p) { Paint(*p); });
    if (QToolBar *bar = preview.findChild<QToolBar *>()) {
        QAction *pdf = bar->addAction(TranslateText(QStringLiteral("Сохранить в PDF...")));
        pdf->setObjectName(QStringLiteral("SavePdf"));
        QObject::connect(pdf, &QAction::triggered, &preview, [this, &preview] {
            const QString name = AskPdfFile ? AskPdfFile()
                                            : QFileDialog::getSaveFileName(&preview, TranslateText(QStringLiteral("Спецификация")),
                                                                           QString(), QStringLiteral("PDF (*.pdf)"));
            if (name.isEmpty()) return;
            if (!WritePdf(name))
                ShowMessage(&preview, QMessageBox::Warning, preview.windowTitle(),
                            TranslateText(QStringLiteral("Не удается записать файл: ")) + QDir::toNativeSeparators(name));
        });
    }
    preview.exec();
}

}
