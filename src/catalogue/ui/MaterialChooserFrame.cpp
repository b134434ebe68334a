/*
 * Turns a set of candidate rows into three linked combo boxes and a picture list, and turns the
 * user's picks back into calls to the owner. Fill builds the lists from the candidates and the
 * current selection and loads every widget while Updating holds the handlers still. A pick of
 * class or thickness changes the selection and refills; a pick of a name or a picture moves the
 * other of the two and ends in Choose. Watch ties the frame to the table the rows come from, so
 * that a deleted row, or the loss of the table, leads to another fill without it.
 */
#include "catalogue/ui/MaterialChooserFrame.h"

#include "catalogue/CatalogueDatabases.h"
#include "framework/Translate.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>
#include <unordered_map>

namespace Catalogue {

// The picture list's items: captions at once, pictures when the view first asks for them.
class TMaterialPictureModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The rows must be at least as many as the captions: data() checks an item's row against the
    // captions alone and then indexes the rows with it.
    void Reset(const QStringList &captions, const std::vector<TAFolderBase *> &rows, int iconSize)
    {
        beginResetModel();
        FCaptions = captions;
        FRows = rows;
        // The blank depends only on the icon size, so it outlives a fill that keeps the size and
        // is made anew after, say, 64 becomes 96.
        if (iconSize != FIconSize) FStandIn = QPixmap();
        FIconSize = iconSize;
        // Pictures are kept by row number, and after a reset the same number may mean another
        // material, so none can be carried over.
        FPictures.clear();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(FCaptions.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= FCaptions.size()) return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return FCaptions[index.row()];
        if (role != Qt::DecorationRole) return {};
        auto it = FPictures.find(index.row());
        if (it != FPictures.end()) return it->second;
        // Asked after the cache, so a picture already made is still used. The blank is not put in
        // the cache: otherwise the item would keep it when painted, and Decoded() would count it.
        if (FMeasuring) return StandIn();
        return FPictures.emplace(index.row(), Picture(FRows[index.row()])).first->second;
    }
    int Decoded() const { return int(FPictures.size()); }

    // While one lives, a picture not made yet is answered by a blank of its size: every picture
    // is one square of the icon size, so an item is measured without its own.
    class TMeasuring {
    public:
        // The mark is a plain flag, not a count: measurings must not nest, as the end of an inner
        // one would end the outer one too.
        explicit TMeasuring(const TMaterialPictureModel &model) : FModel(model) { FModel.FMeasuring = true; }
        ~TMeasuring() { FModel.FMeasuring = false; }
        TMeasuring(const TMeasuring &) = delete;
        TMeasuring &operator=(const TMeasuring &) = delete;

    private:
        const TMaterialPictureModel &FModel;
    };

private:
    QPixmap Picture(TAFolderBase *row) const
    {
        // The result is a square of the icon size in every case, which the blank used for
        // measuring relies on. A null row, or one whose preview stays null, gets the unknown
        // picture; a 200 by 100 preview becomes 64 by 64 at the default size.
        const QSize size(FIconSize, FIconSize);
        QImage picture;
        if (row) row->GetPreview(picture);
        // Stretched over the whole square, whatever its own proportions.
        return QPixmap::fromImage(picture.isNull() ? UnknownPicture(size) : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    const QPixmap &StandIn() const
    {
        if (FStandIn.isNull()) {
            FStandIn = QPixmap(FIconSize, FIconSize);
            FStandIn.fill(Qt::transparent);
        }
        return FStandIn;
    }
    QStringList FCaptions;
    std::vector<TAFolderBase *> FRows;
    int FIconSize = 64;
    // Mutable because data() is const yet fills these on demand.
    mutable std::unordered_map<int, QPixmap> FPictures;
    mutable QPixmap FStandIn;
    mutable bool FMeasuring = false;
};

// Measures the picture list's items without making their pictures. The list's items are all one
// size, and the view takes that size from its last item before it paints any: that item's
// picture would be made on every fill for an item nobody sees.
class TPictureItemDelegate : public QStyledItemDelegate {
public:
    TPictureItemDelegate(const TMaterialPictureModel &model, QObject *parent) : QStyledItemDelegate(parent), FModel(model) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class asks the model for the item's decoration while it measures, so the guard
        // has to live until that call returns.
        const TMaterialPictureModel::TMeasuring measuring(FModel);
        return QStyledItemDelegate::sizeHint(option, index);
    }

private:
    const TMaterialPictureModel &FModel;
};

namespace {
using TRowEvent = Events::TPEvent<TAFolderBase *>;
// Shared by both table events; together with the frame's pointer it marks the handlers as this
// frame's.
constexpr uint32_t kDeletedTag = 1;

// Builds one captioned row and hands its combo box back through `combo`, which the panel owns as
// its child.
QWidget *LabelledPanel(QWidget *parent, const char *name, const char *caption, QComboBox *&combo, const char *comboName)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(panel);
    // The lists end 10 pixels short of their panel's right edge.
    row->setContentsMargins(0, 2, 10, 2);
    auto *label = new QLabel(TranslateText(QString::fromUtf8(caption)), panel);
    label->setMinimumWidth(70);
    row->addWidget(label);
    combo = new QComboBox(panel);
    combo->setObjectName(QString::fromLatin1(comboName));
    // A plain list of texts: a fill hands the lists over whole, not item by item.
    combo->setModel(new QStringListModel(combo));
    row->addWidget(combo, 1);
    return panel;
}

// Relies on the QStringListModel that LabelledPanel installs; another model type would make the
// cast invalid. The index follows the texts because it refers to the new list, and -1 leaves
// nothing chosen.
void Refill(QComboBox *combo, const QStringList &texts, int index)
{
    static_cast<QStringListModel *>(combo->model())->setStringList(texts);
    combo->setCurrentIndex(index);
}
} // namespace

TFrameDBSelMaterial::TFrameDBSelMaterial(QWidget *parent, TCatalogueTables *tables, bool edge)
    : QWidget(parent), FTables(tables), FEdge(edge)
{
    setObjectName(QString::fromLatin1(edge ? "FrameDBSelEdgeMaterial" : "FrameDBSelPlateMaterial"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    plClass = LabelledPanel(this, "plClass", "Класс:", ClassList, "ClassList");
    plWidths = LabelledPanel(this, "plWidths", "Толщина:", WidthList, "WidthList");
    plNames = LabelledPanel(this, "plNames", "Материал:", MaterialList, "MaterialList");
    PreviewTreeView = new QListView(this);
    PreviewTreeView->setObjectName(QStringLiteral("PreviewTreeView"));
    PreviewTreeView->setViewMode(QListView::IconMode);
    PreviewTreeView->setResizeMode(QListView::Adjust);
    PreviewTreeView->setMovement(QListView::Static);
    PreviewTreeView->setWordWrap(true);
    // One size for every item: laying the list out asks for no picture.
    PreviewTreeView->setUniformItemSizes(true);
    PreviewTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    FPictures = new TMaterialPictureModel(this);
    PreviewTreeView->setModel(FPictures);
    // The view does not take ownership of its delegate, so the view is given as parent. The model
    // is a child of the frame and is used by reference.
    PreviewTreeView->setItemDelegate(new TPictureItemDelegate(*FPictures, PreviewTreeView));
    for (QWidget *w : {plClass, plWidths, plNames, static_cast<QWidget *>(PreviewTreeView)}) layout->addWidget(w);
    layout->setStretchFactor(PreviewTreeView, 1);

    connect(ClassList, &QComboBox::currentIndexChanged, this, [this] { ClassListSelect(); });
    connect(WidthList, &QComboBox::currentIndexChanged, this, [this] { WidthListSelect(); });
    connect(MaterialList, &QComboBox::currentIndexChanged, this, [this] { MaterialListSelect(); });
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(PreviewTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { PreviewTreeViewSelectItem(); });
}

// The handlers connected to the table capture this frame, so they must be gone before it is.
TFrameDBSelMaterial::~TFrameDBSelMaterial() { Watch(nullptr); }

// Tables given to the constructor win over the shared ones. Callers allow for null.
TCatalogueTables *TFrameDBSelMaterial::Tables() const { return FTables ? FTables : CatalogueDatabases(); }

int TFrameDBSelMaterial::DecodedPictures() const { return FPictures->Decoded(); }

void TFrameDBSelMaterial::ApplyShowMask()
{
    plClass->setVisible(ClassShown());
    plWidths->setVisible(ThicknessShown());
    PreviewTreeView->setVisible(PicturesShown());
    plNames->setVisible(NamesShown());
}

// Moves the two handlers from the table watched so far to `items`; null only disconnects. The same
// table again changes nothing, so repeated fills do not stack up handlers.
void TFrameDBSelMaterial::Watch(TDBATableBase *items)
{
    if (items == FWatched) return;
    using TTableEvent = Events::TPEvent<TDBATableBase *>;
    if (FWatched) {
        // The functor given here has the same owner and tag as the connected one, but an empty
        // body of its own.
        FWatched->OnDeleted.Disconnect(new TRowEvent::TPrEventFunctor(this, kDeletedTag, [](TAFolderBase *) { return false; }));
        FWatched->OnGone.Disconnect(new TTableEvent::TPrEventFunctor(this, kDeletedTag, [](TDBATableBase *) { return false; }));
    }
    FWatched = items;
    if (!FWatched) return;
    FWatched->OnDeleted.Connect(new TRowEvent::TPrEventFunctor(this, kDeletedTag, [this](TAFolderBase *row) {
        RowDeleted(row);
        return false;
    }));
    FWatched->OnGone.Connect(new TTableEvent::TPrEventFunctor(this, kDeletedTag, [this](TDBATableBase *) {
        // The rows went with their table: none stays on offer.
        FWatched = nullptr;
        // FWatched is already null here, so the Watch(nullptr) inside Fill returns at once and
        // does not disconnect from a table that is going away. The candidates are dropped first,
        // so a later Refill cannot bring their pointers back.
        ForgetAll();
        Fill({}, nullptr);
        if (OnCandidateDeleted) OnCandidateDeleted(nullptr);
        return false;
    }));
}

void TFrameDBSelMaterial::RowDeleted(TAFolderBase *row)
{
    // A deleted row must not stay on offer: its pointer dies with the table's next save.
    if (!ForgetCandidate(row)) return;
    // Refilling replaces the row pointers held by the lists and the picture model. The owner is
    // told afterwards, when the row is no longer on offer.
    Refill();
    if (OnCandidateDeleted) OnCandidateDeleted(row);
}

void TFrameDBSelMaterial::Fill(const std::vector<TMaterialCandidate> &candidates, TDBATableBase *items)
{
    // Setting the combos and the current picture emits the same signals as a user's pick. Without
    // the count, ClassListSelect and the others could take the fill for a choice and start another
    // fill inside it.
    ++Updating;
    Watch(items);
    ApplyShowMask();
    TCatalogueTables *t = Tables();
    // The frame itself is passed as the choice state, so the selection decides what is listed and
    // which entries are current. Without tables the class table is null.
    FLists = BuildMaterialChoice(candidates, t ? t->TableClasses : nullptr, *this, FEdge);
    Catalogue::Refill(ClassList, FLists.ClassTexts, FLists.ClassIndex);
    Catalogue::Refill(WidthList, FLists.ThicknessTexts, FLists.ThicknessIndex);
    Catalogue::Refill(MaterialList, FLists.NameTexts, FLists.NameIndex);
    PreviewTreeView->setIconSize(QSize(IconSize, IconSize));
    // Each cell is 40 pixels larger than the icon both ways, 104 by 104 for an icon of 64, which
    // leaves room for the caption.
    PreviewTreeView->setGridSize(QSize(IconSize + 40, IconSize + 40));
    FPictures->Reset(FLists.PictureTexts, FLists.Rows, IconSize);
    // A negative index leaves the list without a current picture, as the reset left it.
    if (FLists.PictureIndex >= 0 && !FLists.PictureTexts.isEmpty())
        PreviewTreeView->setCurrentIndex(FPictures->index(FLists.PictureIndex));
    --Updating;
}

void TFrameDBSelMaterial::ClassListSelect()
{
    const int at = ClassList->currentIndex();
    // An empty combo reports -1. The keys run parallel to the combo's entries, so entry 2 stands
    // for ClassKeys[2].
    if (Updating || at < 0 || at >= int(FLists.ClassKeys.size())) return;
    const int32_t key = FLists.ClassKeys[at];
    if (key == SelectedClass) return;
    SelectedClass = key;
    // Thickness and name belonged to the old class, so both are cleared before the refill chooses
    // among the new candidates.
    SelectedThickness = -1.0;
    SelectedName.clear();
    Refill();
    if (OnClassSelect) OnClassSelect(SelectedClass);
}

void TFrameDBSelMaterial::WidthListSelect()
{
    const int at = WidthList->currentIndex();
    if (Updating || at < 0 || at >= int(FLists.Thicknesses.size())) return;
    const double value = FLists.Thicknesses[at];
    if (value == SelectedThickness) return;
    SelectedThickness = value;
    // Unlike a change of class, this leaves SelectedName as it was for the refill to work with.
    // The owner hears of the thickness only once the lists match it.
    Refill();
    if (OnThicknessSelect) OnThicknessSelect(SelectedThickness);
}

void TFrameDBSelMaterial::MaterialListSelect()
{
    const int at = MaterialList->currentIndex();
    if (Updating || at < 0 || at >= FLists.Names.size()) return;
    if (PicturesShown() && at < FPictures->rowCount({})) {
        // The view still hears of it (it scrolls there); only this frame's handler does not.
        FFollowing = true;
        PreviewTreeView->setCurrentIndex(FPictures->index(at));
        PreviewTreeView->scrollTo(FPictures->index(at));
        FFollowing = false;
    }
    Choose(FLists.Names[at], false);
}

void TFrameDBSelMaterial::PreviewTreeViewSelectItem()
{
    const QModelIndex item = PreviewTreeView->currentIndex();
    if (Updating || FFollowing || !item.isValid() || item.row() >= FLists.Names.size()) return;
    {
        // Keeps MaterialListSelect from running and reporting the pick as one from the name list.
        // The block ends before Choose, so owner code runs with the combo's signals working again.
        const QSignalBlocker block(MaterialList);
        MaterialList->setCurrentIndex(item.row());
    }
    Choose(FLists.Names[item.row()], true);
}

// Both lists end here, and `fromPictures` tells RaiseMaterial which was used. Picking the current
// name again raises nothing. The name is stored before the closures run, so they already see the
// new choice; the row closure comes first, then the name closure.
void TFrameDBSelMaterial::Choose(const QString &name, bool fromPictures)
{
    if (name == SelectedName) return;
    SelectedName = name;
    RaiseMaterial(SelectedName, fromPictures);
    if (OnNameSelect) OnNameSelect(SelectedName);
}

} // namespace Catalogue
