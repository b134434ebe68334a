#include "objects/AnchorEditing.h"

#include "framework/Translate.h"
#include "infotree/InfoRegistry.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

namespace Objects {

TDBRowObjectProduct *FindProduct(const TObjectDatabases &db, const QString &article, const QString *name)
{
    if (!db.DBTableObjectProducts) return nullptr;
    for (TDBRowObjectProduct *p : db.DBTableObjectProducts->Rows)
        if (!p->IsDelete && p->Article == article && (!name || p->GetName() == *name)) return p;
    return nullptr;
}

bool IsAnchorInsertProduct(const TObjectDatabases &db, const QString &article)
{
    const TDBRowObjectProduct *p = FindProduct(db, article);
    if (!p) return false;
    const int32_t type = p->GetCatalogueType();
    return type == 5 || type == 6;
}

int32_t PriorityOf(const QString &text)
{
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

TDBRowAnchor *ExistingAnchorRow(const TObjectDatabases &db, const TAnchorLine &line)
{
    if (!db.DBTableAnchors) return nullptr;
    // Products seated by anchor may have a slot per priority; other pairs have one row.
    const bool anchorInsert = IsAnchorInsertProduct(db, line.AnchorArticle);
    const int32_t priority = PriorityOf(line.Priority);
    for (TDBRowAnchor *row : db.DBTableAnchors->Rows) {
        if (row->IsDelete || row->Article != line.Article || row->AnchorArticle != line.AnchorArticle) continue;
        if (!anchorInsert || row->Priority == priority) return row;
    }
    return nullptr;
}

void FindLineObjects(CFurnitureTree *tree, const TAnchorLine &line, CFurnitureNode *&base, CFurnitureNode *&anchored)
{
    base = anchored = nullptr;
    if (!tree) return;
    // Objects without an information node cannot be measured where the document has a tree.
    const bool needInfo = InfoFurniture::FindInfoTree(tree) != nullptr;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) {
        if (!n->HasAbout() || (needInfo && !n->GetInfoNode())) continue;
        const QString &article = n->GetAbout()->m_Product.article;
        // When several objects have the article the last one counts.
        if (article == line.Article) base = n;
        if (article == line.AnchorArticle) anchored = n;
    }
}

void WriteAnchorRow(TDBRowAnchor &row, const TAnchorLine &line, CFurnitureNode *base, CFurnitureNode *anchored,
                    bool anchorInsert)
{
    row.Article = line.Article;
    row.SetPriority(PriorityOf(line.Priority));
    for (int k = 0; k < 3; ++k) row.Offset[k] = line.OffsetMm[k] * 0.001;
    row.AnchorArticle = line.AnchorArticle;
    row.IsReplace = line.IsReplace;
    row.IsInvisible = line.IsInvisible;
    row.IsCanLeashes = line.IsCanLeashes;
    row.IsModified = true;
    const CFurnitureAbout *a = anchored->GetAbout(), *b = base->GetAbout();
    if (anchorInsert) {
        // The anchored object's placement relative to the base.
        D3DMATRIX inverse, m;
        if (InvertMatrix(inverse, b->m_mWorld) < 0) inverse = IdentityMatrix();
        MultiplyMatrix(m, a->m_mWorld, inverse);
        const D3DVECTOR lo = a->m_vMin, hi = a->m_vMax;
        row.AnchorX = double(hi.x) - lo.x;
        row.AnchorY = double(hi.y) - lo.y;
        row.AnchorZ = double(hi.z) - lo.z;
        // The insertion seats the bottom centre of the product's box on the slot's origin: the
        // origin is that point where it stands, the box's centre is given from there.
        const D3DVECTOR bottom{(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2};
        D3DVECTOR origin{};
        TransformPoint(origin, bottom, m);
        row.Center[0] = 0;
        row.Center[1] = row.AnchorY / 2;
        row.Center[2] = 0;
        row.X = origin.x, row.Y = origin.y, row.Z = origin.z;
        double *axes[3] = {row.OX, row.OY, row.OZ};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) axes[r][c] = m(r, c);
        return;
    }
    // A long item: its centre from the base's top back corner, along the room's axes.
    D3DVECTOR alo, ahi, blo, bhi;
    StartEmptyBox(alo, ahi);
    StartEmptyBox(blo, bhi);
    a->AddCarriedBox(alo, ahi);
    b->AddCarriedBox(blo, bhi);
    row.AnchorX = (double(alo.x) + ahi.x) / 2 - bhi.x;
    row.AnchorY = (double(alo.y) + ahi.y) / 2 - bhi.y;
    row.AnchorZ = (double(alo.z) + ahi.z) / 2 - bhi.z;
}

TAnchorSaveReport SaveAnchorLines(TObjectDatabases &db, CFurnitureTree *tree, const std::vector<TAnchorLine> &lines,
                                  const std::function<bool(const TAnchorLine &)> &overwrite)
{
    TAnchorSaveReport report;
    if (!db.DBTableAnchors) return report;
    for (const TAnchorLine &line : lines) {
        if (line.AnchorArticle.isEmpty()) continue;
        // The slot is measured from both objects: without them nothing is written.
        CFurnitureNode *base = nullptr, *anchored = nullptr;
        FindLineObjects(tree, line, base, anchored);
        if (!base || !anchored) {
            report.Missing << line.Article + QStringLiteral(" → ") + line.AnchorArticle;
            continue;
        }
        TDBRowAnchor *row = ExistingAnchorRow(db, line);
        if (row && overwrite && !overwrite(line)) continue;
        if (!row) row = db.DBTableAnchors->NewRow(nullptr);
        if (!row) continue;
        WriteAnchorRow(*row, line, base, anchored, IsAnchorInsertProduct(db, line.AnchorArticle));
        row->Post();
        ++report.Written;
    }
    db.DBTableAnchors->Save();
    return report;
}

}
