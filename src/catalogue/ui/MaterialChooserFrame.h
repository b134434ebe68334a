#pragma once
// The plate and edge-band choosers: class, thickness and name lists over the candidates their
// owner hands them, with a picture list whose pictures are made when first painted. They read
// no table rows of their own and change none; every choice reaches the owner through closures.
#include "catalogue/MaterialChoice.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"

#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

class QComboBox;
class QListView;

namespace Catalogue {

class TMaterialPictureModel;

class TFrameDBSelMaterial : public QWidget, public TMaterialChoiceState {
public:
    ~TFrameDBSelMaterial() override;

    QWidget *plClass, *plWidths, *plNames;
    QComboBox *ClassList, *WidthList, *MaterialList;
    QListView *PreviewTreeView;
    // Above 0 while a fill runs: the choices do nothing meanwhile.
    int Updating = 0;
    int IconSize = 64;
    std::function<void(const QString &)> OnNameSelect;
    std::function<void(double)> OnThicknessSelect;
    std::function<void(int32_t)> OnClassSelect;

    void ApplyShowMask();
    // The user's choices (the lists' signals call them).
    void ClassListSelect();
    void WidthListSelect();
    void MaterialListSelect();
    void PreviewTreeViewSelectItem();

    // What the last fill offers.
    const TMaterialChoiceLists &Lists() const { return FLists; }
    // Pictures made so far for the picture list of the last fill.
    int DecodedPictures() const;

protected:
    TFrameDBSelMaterial(QWidget *parent, TCatalogueTables *tables, bool edge);
    TCatalogueTables *Tables() const;
    // Fills every list; `items` is the table the candidates come from, watched for deletions.
    void Fill(const std::vector<TMaterialCandidate> &candidates, TDBATableBase *items);
    // Fills again from the kept candidates.
    virtual void Refill() = 0;
    virtual void RaiseMaterial(const QString &name, bool fromPictures) = 0;
    // Drops a row its table deletes; true when it was a candidate.
    virtual bool ForgetCandidate(TAFolderBase *row) = 0;
    virtual void ForgetAll() = 0;

private:
    void Choose(const QString &name, bool fromPictures);
    void Watch(TDBATableBase *items);
    void RowDeleted(TAFolderBase *row);

    TCatalogueTables *FTables;
    bool FEdge;
    TMaterialChoiceLists FLists;
    TMaterialPictureModel *FPictures;
    TDBATableBase *FWatched = nullptr;
    bool FFollowing = false;  // the picture list follows the name list

public:
    // Told of a deleted candidate after it left the lists (an owner that kept it forgets it);
    // null when the whole table went.
    std::function<void(TAFolderBase *)> OnCandidateDeleted;
};

// The typed half: the candidate rows and the row closure.
template <class Row, auto TableOf, bool Edge> class TFrameDBSelMaterialOf : public TFrameDBSelMaterial {
public:
    explicit TFrameDBSelMaterialOf(QWidget *parent = nullptr, TCatalogueTables *tables = nullptr)
        : TFrameDBSelMaterial(parent, tables, Edge) {}

    // The candidates of the last fill (not owned).
    std::vector<Row *> Candidates;
    // Called with the chosen row; the edge chooser's picture list gives null for no edge band.
    std::function<void(Row *)> OnMaterialSelect;

    void SetMaterials(const std::vector<Row *> &rows)
    {
        std::vector<Row *> kept;
        std::vector<TMaterialCandidate> candidates;
        kept.reserve(rows.size());
        candidates.reserve(rows.size());
        for (Row *r : rows) {
            if (!r) continue;
            kept.push_back(r);
            candidates.push_back(TMaterialCandidate{r, r->Class, r->SizeZ, r->GetName()});
        }
        Candidates = std::move(kept);
        Fill(candidates, Table());
    }

protected:
    auto *Table() const
    {
        TCatalogueTables *t = Tables();
        return t ? t->*TableOf : nullptr;
    }
    void Refill() override { SetMaterials(std::vector<Row *>(Candidates)); }
    void RaiseMaterial(const QString &name, bool fromPictures) override
    {
        if (!OnMaterialSelect) return;
        auto *table = Table();
        Row *row = table && !name.isEmpty() ? table->FindByName(name) : nullptr;
        if (row || (Edge && fromPictures)) OnMaterialSelect(row);
    }
    bool ForgetCandidate(TAFolderBase *row) override
    {
        const auto it = std::find(Candidates.begin(), Candidates.end(), row);
        if (it == Candidates.end()) return false;
        Candidates.erase(it);
        return true;
    }
    void ForgetAll() override { Candidates.clear(); }
};

class TFrameDBSelPlateMaterial : public TFrameDBSelMaterialOf<TDBRowPlateMaterial, &TCatalogueTables::TablePlateMaterials, false> {
public:
    using TFrameDBSelMaterialOf::TFrameDBSelMaterialOf;
};

// Offers "Нет кромки" first; a class or thickness not offered gives way to the first one.
class TFrameDBSelEdgeMaterial : public TFrameDBSelMaterialOf<TDBRowEdgeMaterial, &TCatalogueTables::TableEdgeMaterials, true> {
public:
    using TFrameDBSelMaterialOf::TFrameDBSelMaterialOf;
};

} // namespace Catalogue
