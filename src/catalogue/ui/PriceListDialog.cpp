/*
 * Shows a price list as HTML in a modal dialog and sends that same document to a printer.
 * InstallPriceListDialog registers a callback with SetPriceListViewer; a call to it builds the
 * dialog, whose constructor turns the salon, title and lines into HTML, and blocks until the
 * window closes. Printing works from the text already shown, not from the lines.
 */
#include "catalogue/ui/PriceListDialog.h"

#include "framework/Translate.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Catalogue {

TPriceListDialog::TPriceListDialog(const TPriceListSalon &salon, const QString &title, const std::vector<TPriceLine> &lines,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PriceListDialog"));
    setWindowTitle(TranslateText("Прайс лист") + QStringLiteral(": ") + title);
    resize(640, 560);
    auto *layout = new QVBoxLayout(this);
    // A logo that is missing or no picture is simply left out.
    QImage logo(salon.LogoPath);
    if (!logo.isNull()) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Logo"));
        // The box is the smaller of the logo and 600 by 120 on each side, so a small logo is not
        // enlarged. A 1200 by 300 logo gets the box 600 by 120 and, keeping its shape, becomes 480
        // by 120.
        label->setPixmap(QPixmap::fromImage(logo.scaled(logo.size().boundedTo(QSize(600, 120)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        layout->addWidget(label);
    }
    Text = new QTextBrowser(this);
    Text->setObjectName(QStringLiteral("PriceText"));
    Text->setHtml(PriceListHtml(salon, title, lines));
    layout->addWidget(Text);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *print = buttons->addButton(TranslateText("Печать"), QDialogButtonBox::ActionRole);
    print->setObjectName(QStringLiteral("PrintBtn"));
    buttons->addButton(TranslateText("Закрыть"), QDialogButtonBox::RejectRole);
    connect(print, &QPushButton::clicked, this, &TPriceListDialog::PrintClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TPriceListDialog::PrintClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // The dialog sets up `printer` in place; cancelling prints nothing.
    if (dialog.exec() == QDialog::Accepted) Text->document()->print(&printer);
}

void InstallPriceListDialog(QWidget *parent)
{
    // The callback may outlive the parent: the guarded pointer then reads null and the dialog
    // opens without an owner.
    QPointer<QWidget> owner(parent);
    SetPriceListViewer([owner](const TPriceListSalon &salon, const QString &title, const std::vector<TPriceLine> &lines) {
        TPriceListDialog dialog(salon, title, lines, owner);
        dialog.exec();
    });
}

}
