/*
 * Fills a folder tree level by level and turns the node last pressed into the dialog's answer. A
 * show event empties the tree and adds the root again; expanding the root raises itemExpanded, on
 * which ReadChildren lists its sub-folders, and deeper levels follow the same way. Mouse presses
 * reach FoldersMouseDown through an event filter on the viewport, and OkBtnClick takes the path
 * from the node noted there, not from the tree's current item.
 */
#include "catalogue/ui/OpenFolder.h"

#include "framework/Translate.h"
#include "startup/TextureIndex.h"
#include "startup/Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStyle>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Catalogue {

namespace {
constexpr int PathRole = Qt::UserRole + 1;
constexpr int ReadRole = Qt::UserRole + 2;
}

TOpenFolder::TOpenFolder(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("OpenFolder"));
    setWindowTitle(NkText("Выбор папки"));
    resize(360, 420);
    auto *layout = new QHBoxLayout(this);
    Folders = new QTreeWidget(this);
    Folders->setObjectName(QStringLiteral("Folders"));
    Folders->setHeaderHidden(true);
    Folders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Icons << style()->standardIcon(QStyle::SP_DirIcon);
    layout->addWidget(Folders, 1);
    auto *strip = new QVBoxLayout;
    OkBtn = new QToolButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setText(NkText("ОК"));
    CancelBtn = new QToolButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setText(NkText("Отмена"));
    strip->addWidget(OkBtn);
    strip->addWidget(CancelBtn);
    strip->addStretch();
    layout->addLayout(strip);
    // Every press counts, also one beside the nodes.
    Folders->viewport()->installEventFilter(this);
    connect(Folders, &QTreeWidget::itemExpanded, this, &TOpenFolder::ReadChildren);
    connect(OkBtn, &QToolButton::clicked, this, &TOpenFolder::OkBtnClick);
    connect(CancelBtn, &QToolButton::clicked, this, &TOpenFolder::CancelBtnClick);
    FinishCreate();
}

QString TOpenFolder::FolderCaption(const QString &path)
{
    // Either separator counts, whichever comes last: in "C:/a\b" they stand at 2 and 4, so the
    // caption is "b".
    const qsizetype at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? path : path.mid(at + 1);
}

void TOpenFolder::showEvent(QShowEvent *event)
{
    // The nodes of an earlier showing are gone: so is the node pressed then.
    FClickedNode = nullptr;
    Folders->clear();
    if (!QFileInfo(FRoot).isDir()) FRoot = TTextureIndex::TextureFolder();
    // ReadChildren runs from inside setExpanded, so the first level is already listed when the
    // window appears.
    if (QTreeWidgetItem *root = AddFolder(FRoot, nullptr)) root->setExpanded(true);
    TNkForm::showEvent(event);
}

bool TOpenFolder::eventFilter(QObject *watched, QEvent *event)
{
    // The press is only noted and the event goes on, so the tree still selects and expands. itemAt
    // wants viewport coordinates, which an event filtered on the viewport carries.
    if (watched == Folders->viewport() && event->type() == QEvent::MouseButtonPress)
        FoldersMouseDown(Folders->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    return TNkForm::eventFilter(watched, event);
}

QTreeWidgetItem *TOpenFolder::AddFolder(const QString &path, QTreeWidgetItem *parent)
{
    if (!QFileInfo(path).isDir()) return nullptr;
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Folders);
    // cleanPath drops a trailing separator, which would leave the caption empty: "D:/Maps/" gives
    // "Maps". PathRole keeps the path as it came.
    node->setText(0, FolderCaption(QDir::cleanPath(path)));
    node->setData(0, PathRole, path);
    node->setIcon(0, Icons.value(0));
    // Read when opened; the mark shows while sub-folders may be there.
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

void TOpenFolder::ReadChildren(QTreeWidgetItem *node)
{
    // ReadRole marks a node already listed, so folding and opening it again adds no second set of
    // children.
    if (!node || node->data(0, ReadRole).toBool()) return;
    node->setData(0, ReadRole, true);
    const QString path = node->data(0, PathRole).toString();
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries)
        if (!entry.isSymLink()) AddFolder(entry.absoluteFilePath(), node);
    if (node->childCount() == 0) node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TOpenFolder::FoldersMouseDown(QTreeWidgetItem *node)
{
    FClickedNode = node;
    if (node) Folders->setCurrentItem(node);
    else FChosenFolder.clear();
}

void TOpenFolder::OkBtnClick()
{
    // Without a pressed node the answer is emptied and the dialog stays open.
    if (!FClickedNode) {
        FChosenFolder.clear();
        return;
    }
    FChosenFolder = FClickedNode->data(0, PathRole).toString();
    accept();
}

void TOpenFolder::CancelBtnClick()
{
    FClickedNode = nullptr;
    FChosenFolder.clear();
    reject();
}

}
