#include "catalogue/ui/FrameABaseFolder.h"

#include "catalogue/ui/FrameABaseTree.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>

namespace Catalogue {

namespace {
constexpr int RowRole = Qt::UserRole + 1;
constexpr int OrderRole = Qt::UserRole + 2;
constexpr int UpRole = Qt::UserRole + 3;         // the up item, first whatever the order
constexpr int NameOrderRole = Qt::UserRole + 4;  // sorted by name

// Sorted by the rows' priorities; the up item carries its own first place.
class TRowItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem &other) const override
    {
        if (data(NameOrderRole).toBool() && !data(UpRole).toBool() && !other.data(UpRole).toBool())
            return text().compare(other.text(), Qt::CaseInsensitive) < 0;
        const qlonglong a = data(OrderRole).toLongLong(), b = other.data(OrderRole).toLongLong();
        return a < b;
    }
    // The picture is decoded when the list first paints the item: a large folder opens at
    // once and only the pictures in sight are read.
    QVariant data(int role) const override
    {
        if (role == Qt::DecorationRole && MakeIcon) {
            if (!Made) {
                Icon = MakeIcon();
                Made = true;
            }
            return Icon;
        }
        return QListWidgetItem::data(role);
    }
    void SetIconMaker(std::function<QIcon()> make)
    {
        MakeIcon = std::move(make);
        Made = false;
    }
    std::function<QIcon()> MakeIcon;
    mutable QIcon Icon;
    mutable bool Made = false;
};

TAFolderBase *RowOf(const QListWidgetItem *item)
{
    return item ? static_cast<TAFolderBase *>(item->data(RowRole).value<void *>()) : nullptr;
}

// The folder and up marks: small drawn corners of our own.
void DrawMark(QPainter &p, int size, int mark)
{
    const QRect r(size - 15, size - 15, 15, 15);
    p.setPen(Qt::darkGray);
    p.setBrush(mark == 0 ? QColor(240, 200, 90) : QColor(120, 170, 230));
    if (mark == 0) {
        p.drawRect(r.adjusted(1, 4, -1, -1));
        p.drawRect(QRect(r.left() + 1, r.top() + 2, 6, 3));
    } else {
        const QPolygon arrow{{r.center().x(), r.top() + 1}, {r.right() - 1, r.center().y()}, {r.left() + 1, r.center().y()}};
        p.drawPolygon(arrow);
        p.drawRect(QRect(r.center().x() - 2, r.center().y(), 4, 6));
    }
}
}

TFrameABaseFolder::TFrameABaseFolder(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameABaseFolder"));
    ListView = new QListWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setViewMode(QListView::IconMode);
    ListView->setFlow(QListView::TopToBottom);
    ListView->setWrapping(true);
    ListView->setResizeMode(QListView::Adjust);
    ListView->setMovement(QListView::Static);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setIconSize(QSize(FIconSize, FIconSize));
    ListView->setWordWrap(true);
    ListView->setSortingEnabled(false);
    ListView->viewport()->installEventFilter(this);
    ListView->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView);
}

TFrameABaseFolder::~TFrameABaseFolder()
{
    Subscribe(FFolderTable, false);
    if (FItemTable != FFolderTable) Subscribe(FItemTable, false);
}

void TFrameABaseFolder::Subscribe(TDBATableBase *table, bool on)
{
    if (!table) return;
    using TRowEvent = Events::TPEvent<TAFolderBase *>;
    const auto handler = [](std::function<void(TAFolderBase *)> f) {
        return [f](TAFolderBase *row) {
            f(row);
            return false;
        };
    };
    const auto make = [&](uint32_t tag, std::function<void(TAFolderBase *)> f) {
        return new TRowEvent::TPrEventFunctor(this, tag, handler(std::move(f)));
    };
    if (!on) {
        const auto none = [](TAFolderBase *) {};
        table->OnChanged.Disconnect(make(1, none));
        table->OnAdded.Disconnect(make(2, none));
        table->OnDeleted.Disconnect(make(3, none));
        return;
    }
    table->OnChanged.Connect(make(1, [this](TAFolderBase *row) { RowChanged(row); }));
    table->OnAdded.Connect(make(2, [this](TAFolderBase *row) { RowAdded(row); }));
    table->OnDeleted.Connect(make(3, [this](TAFolderBase *row) { RowDeleted(row); }));
}

void TFrameABaseFolder::SetTables(TDBATableBase *folderTable, TDBATableBase *itemTable, int32_t rootKey)
{
    FRootKey = rootKey;
    if (folderTable != FFolderTable) {
        Subscribe(FFolderTable, false);
        FFolderTable = folderTable;
        Subscribe(FFolderTable, true);
    }
    if (itemTable != FItemTable) {
        Subscribe(FItemTable, false);
        FItemTable = itemTable;
        Subscribe(FItemTable, true);
    }
}

bool TFrameABaseFolder::IsFolder(const TAFolderBase *row) const { return row && FFolderTable && FFolderTable->IndexOf(row) >= 0; }
bool TFrameABaseFolder::IsItem(const TAFolderBase *row) const { return row && FItemTable && FItemTable->IndexOf(row) >= 0; }

void TFrameABaseFolder::SetFilter(uint8_t mask, std::function<bool(TAFolderBase *)> filter)
{
    FFilterMask = mask;
    FFilter = std::move(filter);
}

QIcon TFrameABaseFolder::Picture(TAFolderBase *row, int mark) const
{
    QImage picture;
    row->GetPreview(picture);
    const int size = FIconSize;
    QImage square(size, size, QImage::Format_RGB32);
    square.fill(Qt::white);
    QPainter p(&square);
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        int w, h;
        if (picture.width() < picture.height()) {
            h = size;
            w = int(float(picture.width()) / (float(picture.height()) / float(size)));
        } else {
            w = size;
            h = int(float(picture.height()) / (float(picture.width()) / float(size)));
        }
        p.drawImage(QRect((size - w) / 2, (size - h) / 2, w, h), picture);
    }
    if (mark >= 0) DrawMark(p, size, mark);
    p.end();
    return QIcon(QPixmap::fromImage(square));
}

void TFrameABaseFolder::AddItem(TAFolderBase *row, int mark, int order)
{
    if (row->GetName().toUpper() == QLatin1String("HIDDEN")) return;
    auto *item = new TRowItem(row->GetName());
    item->setData(RowRole, QVariant::fromValue<void *>(row));
    // Priority first; the up item sorts before every row without touching the folder's own.
    item->setData(OrderRole, order < 0 ? std::numeric_limits<qlonglong>::min() : qlonglong(row->Priority));
    item->setData(UpRole, order < 0);
    item->setData(NameOrderRole, SortByName);
    item->SetIconMaker([this, row, mark] { return Picture(row, mark); });
    item->setToolTip(row->GetCaption());
    ListView->addItem(item);
}

void TFrameABaseFolder::Sort() { ListView->sortItems(); }

void TFrameABaseFolder::ShowFolder(TAFolderBase *row)
{
    if (IsItem(row)) {
        SelectItem(row);
        return;
    }
    ListView->clear();
    FCurrentFolder = row;
    if ((FFilterMask & 2) && FFilter && row && !FFilter(row)) return;
    ListView->setUpdatesEnabled(false);
    if (ShowUpItem && row && row->Index != FRootKey) AddItem(row, 1, -1);
    const int32_t parent = row ? row->Index : FRootKey;
    if (FFolderTable)
        for (unsigned i = 0; i < FFolderTable->Count(); ++i) {
            TAFolderBase *f = FFolderTable->AtBase(int(i));
            if (f->ParentIndex == parent && !((FFilterMask & 2) && FFilter && !FFilter(f))) AddItem(f, 0, 0);
        }
    if (FItemTable && FItemTable != FFolderTable)
        for (unsigned i = 0; i < FItemTable->Count(); ++i) {
            TAFolderBase *r = FItemTable->AtBase(int(i));
            if (r->ParentIndex == parent && !((FFilterMask & 1) && FFilter && !FFilter(r))) AddItem(r, -1, 0);
        }
    Sort();
    ListView->setUpdatesEnabled(true);
}

QListWidgetItem *TFrameABaseFolder::FindItem(const TAFolderBase *row) const
{
    for (int i = 0; i < ListView->count(); ++i)
        if (RowOf(ListView->item(i)) == row) return ListView->item(i);
    return nullptr;
}

bool TFrameABaseFolder::SelectItem(TAFolderBase *row)
{
    if (!IsItem(row)) return false;
    QListWidgetItem *item = FindItem(row);
    if (!item) return false;
    ListView->setCurrentItem(item);
    return true;
}

void TFrameABaseFolder::GoUp()
{
    if (!FCurrentFolder) return;
    TAFolderBase *parent = FFolderTable ? FFolderTable->FindByKeyBase(FCurrentFolder->ParentIndex) : nullptr;
    ShowFolder(parent);
    if (OnFolderOpen) OnFolderOpen(parent);
}

void TFrameABaseFolder::SetPictureSize(int pixels)
{
    FIconSize = pixels;
    ListView->setIconSize(QSize(FIconSize, FIconSize));
    ShowFolder(FCurrentFolder);
}

void TFrameABaseFolder::SetIconSize(int kind)
{
    static const int sizes[] = {110, 80, 50};
    SetPictureSize(kind >= 0 && kind < 3 ? sizes[kind] : FIconSize);
}

std::vector<TAFolderBase *> TFrameABaseFolder::ListedRows() const
{
    std::vector<TAFolderBase *> rows;
    for (int i = 0; i < ListView->count(); ++i) rows.push_back(RowOf(ListView->item(i)));
    return rows;
}

void TFrameABaseFolder::RowChanged(TAFolderBase *row)
{
    QListWidgetItem *item = FindItem(row);
    // A row moved into or out of the folder shown (a new row gets its folder after it is made).
    const int32_t parent = FCurrentFolder ? FCurrentFolder->Index : FRootKey;
    if (!item) {
        if (row->ParentIndex == parent && row != FCurrentFolder) RowAdded(row);
        return;
    }
    if (row != FCurrentFolder && row->ParentIndex != parent) {
        delete item;
        return;
    }
    item->setText(row->GetName());
    const int mark = IsFolder(row) ? (row == FCurrentFolder ? 1 : 0) : -1;
    static_cast<TRowItem *>(item)->SetIconMaker([this, row, mark] { return Picture(row, mark); });
    item->setData(Qt::DecorationRole, QVariant()); // repaints it with the new picture
    if (row != FCurrentFolder) item->setData(OrderRole, qlonglong(row->Priority));
    Sort();
}

void TFrameABaseFolder::RowAdded(TAFolderBase *row)
{
    const int32_t parent = FCurrentFolder ? FCurrentFolder->Index : FRootKey;
    if (row->ParentIndex == parent) AddItem(row, IsFolder(row) ? 0 : -1, 0);
}

void TFrameABaseFolder::RowDeleted(TAFolderBase *row)
{
    delete FindItem(row);
    if (row == FCurrentFolder) FCurrentFolder = nullptr;
}

bool TFrameABaseFolder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        QListWidgetItem *item = ListView->itemAt(e->position().toPoint());
        ListView->setCurrentItem(item);
        TAFolderBase *row = RowOf(item);
        if (IsItem(row)) {
            if (e->button() == Qt::RightButton) {
                if (OnItemRightClick) OnItemRightClick(row);
            } else if (OnItemClick) {
                OnItemClick(row);
            }
        } else if (!item && OnListKey) {
            int key = Qt::Key_Escape;
            OnListKey(key);
        }
        return false;
    }
    // The second press of a double click came before it (as a press on the folder, which picks
    // nothing): the next press is the user's own and is never swallowed.
    if (watched == ListView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        TAFolderBase *row = RowOf(ListView->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
        if (IsFolder(row)) {
            if (row == FCurrentFolder) GoUp();
            else if (OnFolderOpen) OnFolderOpen(row);
        }
        return true;
    }
    if (watched == ListView && event->type() == QEvent::KeyPress && OnListKey) {
        int key = static_cast<QKeyEvent *>(event)->key();
        OnListKey(key);
    }
    return QFrame::eventFilter(watched, event);
}

// --- the pair ------------------------------------------------------------------------------

TFrameABaseFolderTree::TFrameABaseFolderTree(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameABaseFolderTree"));
    Splitter = new QSplitter(this);
    Tree = new TFrameABaseTree(Splitter);
    Tree->FShowItems = false;
    Tree->FShowButtons = false;
    Tree->FFocusOnMouseMove = false;
    Tree->SetMenuMask(0);
    List = new TFrameABaseFolder(Splitter);
    List->ShowUpItem = false;
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 4);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
    List->OnFolderOpen = [this](TAFolderBase *row) { Tree->SelectRow(row); };
    Tree->OnSelectRow = [this](TAFolderBase *row) { List->ShowFolder(row); };
    List->OnItemClick = [this](TAFolderBase *row) {
        CurrentRow = row;
        if (OnSelect) OnSelect(row);
    };
}

void TFrameABaseFolderTree::SetTables(TDBATableBase *folderTable, TDBATableBase *itemTable, int32_t rootKey)
{
    Tree->SetTables(folderTable, itemTable, rootKey);
    List->SetTables(folderTable, itemTable, rootKey);
}

bool TFrameABaseFolderTree::SelectRow(TAFolderBase *row)
{
    if (row && row->Owner && row->Owner->IndexOf(row) >= 0 && List->FindItem(row) == nullptr) CurrentRow = row;
    Tree->SelectRow(row);
    List->ShowFolder(row);
    List->SelectItem(row);
    return true;
}

}
