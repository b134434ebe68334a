/*
 * Two chooser dialogs share one base, whose constructor puts the folder tree above the buttons and
 * ties them to accept and reject. The derived constructors rely on that tree being there, because
 * they reach through it to the list view and attach their own mouse behaviour. The widgets and
 * dialogs made here have the chooser as their parent, so Qt deletes them with it.
 */
#include "catalogue/ui/TemplateChoosers.h"

#include "catalogue/ui/FrameABaseFolder.h"
#include "framework/Translate.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace Catalogue {

TFormDBSelTemplate::TFormDBSelTemplate(QWidget *parent, const char *objectName, const char *title) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(TranslateText(QString::fromUtf8(title)));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    FrameABaseFolderTree1 = new TFrameABaseFolderTree(this);
    layout->addWidget(FrameABaseFolderTree1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    SpeedButton2 = new QPushButton(TranslateText(QStringLiteral("ОК")), this);
    SpeedButton2->setObjectName(QStringLiteral("btnOk"));
    SpeedButton1 = new QPushButton(TranslateText(QStringLiteral("Отмена")), this);
    SpeedButton1->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {SpeedButton2, SpeedButton1}) {
        // Push buttons in a QDialog are auto-default unless told otherwise; with that off, Enter
        // pressed in the tree or list does not press OK or Cancel.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
}

TFormDBSelCupboards::TFormDBSelCupboards(QWidget *parent) : TFormDBSelTemplate(parent, "FormDBSelCupboards", "Выбор шаблона шкафа")
{
    // Installed after the list's own filter, so it is asked first.
    FrameABaseFolderTree1->List->ListView->viewport()->installEventFilter(this);
}

bool TFormDBSelCupboards::eventFilter(QObject *watched, QEvent *event)
{
    // An item view receives its mouse events on the viewport, so the viewport is watched, not the
    // list itself. Returning true keeps the double click from the list.
    if (watched == FrameABaseFolderTree1->List->ListView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TFormDBSelPanels::TFormDBSelPanels(QWidget *parent) : TFormDBSelTemplate(parent, "FormDBSelPanels", "Выбор панели")
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QListWidget *list = FrameABaseFolderTree1->List->ListView;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested point is in viewport coordinates, so the viewport does
    // the mapping; mapping through the list would be off by its frame.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint &at) { PopupMenu1->popup(list->viewport()->mapToGlobal(at)); });
}

QFileDialog *TFormDBSelPanels::OpenDialog1()
{
    // Later calls return the same dialog, so whatever a caller sets on it is still there next
    // time.
    if (!FOpenDialog) {
        FOpenDialog = new QFileDialog(this);
        FOpenDialog->setObjectName(QStringLiteral("OpenDialog1"));
        FOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
        FOpenDialog->setFileMode(QFileDialog::ExistingFile);
    }
    return FOpenDialog;
}

QFileDialog *TFormDBSelPanels::SaveDialog1()
{
    if (!FSaveDialog) {
        FSaveDialog = new QFileDialog(this);
        FSaveDialog->setObjectName(QStringLiteral("SaveDialog1"));
        FSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    }
    return FSaveDialog;
}

} // namespace Catalogue
