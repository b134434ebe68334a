// The fittings catalogue's tables: the repairs their constructors run on older files, and the
// look-ups the cabinet frames and the information tree make on them.
#include "catalogue/Tables.h"

#include "startup/ResourceStore.h"

#include <optional>

namespace Catalogue {

namespace {
// The declared type of a column, empty when the table lacks it.
std::optional<QString> DeclaredType(TDbConnection &c, const QString &table, const QString &column)
{
    for (const auto &[name, declared] : c.Dialect().Columns(c.Database(), table))
        if (name.compare(column, Qt::CaseInsensitive) == 0) return declared;
    return std::nullopt;
}

// The load of a fitting table reads everything but the blobs of models and data blocks.
const QString kFurnitureLoadFields = QStringLiteral(
    "Index,ParentIndex,Name,TypeFurn,Type,TypeBase,Artikul,VendorID,Cost,Preview,Class,Removal,Rotate,Priority,RowProperties");
}

void TDBTableFurniture::RepairSchema(TDbConnection &c, const QString &table, const std::function<void()> &midway)
{
    if (!c.TableExists(table)) return; // a fresh file gets its table whole
    CQuery query(c);
    // Rows of files from before the column hold models of format 5.
    AddFieldIfMissing(query, table, {QStringLiteral("FormatVersion"), ftInteger, 0, QStringLiteral("5")}, true);

    const std::optional<QString> costType = DeclaredType(c, table, QStringLiteral("Cost"));
    if (!costType || c.Dialect().TypeOf(*costType, false) == ftFloat) return;
    QSqlQuery count = c.Exec(QStringLiteral("SELECT count(*) FROM ") + Quoted(table));
    if (!count.next() || count.value(0).toInt() == 0) return;

    // Prices are kept as stored (an integer column may still hold fractions) and go back to the
    // row of the same key, inside one transaction: a failure part-way loses no price.
    std::vector<std::pair<QVariant, QVariant>> prices;
    {
        QSqlQuery rows = c.Exec(QStringLiteral("SELECT ") + Quoted(QStringLiteral("Index")) + QStringLiteral(", ") +
                                Quoted(QStringLiteral("Cost")) + QStringLiteral(" FROM ") + Quoted(table));
        while (rows.next()) prices.emplace_back(rows.value(0), rows.value(1));
    }
    c.Begin();
    try {
        c.Exec(QStringLiteral("ALTER TABLE ") + Quoted(table) + QStringLiteral(" DROP COLUMN ") + Quoted(QStringLiteral("Cost")));
        if (midway) midway();
        c.Exec(QStringLiteral("ALTER TABLE ") + Quoted(table) + QStringLiteral(" ADD COLUMN ") + Quoted(QStringLiteral("Cost")) +
               QLatin1Char(' ') + c.Dialect().TypeName(ftFloat));
        const QString update = QStringLiteral("UPDATE ") + Quoted(table) + QStringLiteral(" SET ") + Quoted(QStringLiteral("Cost")) +
                               QStringLiteral(" = ? WHERE ") + Quoted(QStringLiteral("Index")) + QStringLiteral(" = ?");
        for (const auto &[key, cost] : prices)
            c.Exec(update, {cost.isNull() ? QVariant() : QVariant(cost.toDouble()), key});
        c.Commit();
    } catch (...) {
        c.Rollback();
        throw;
    }
}

TDBTableFurniture::TDBTableFurniture(TDbConnection &c, const QString &name)
    : TATableBase((RepairSchema(c, name), c), name, QString(), kFurnitureLoadFields)
{
}

void TDBTableFurniture::SelectByType(std::vector<TDBRowFurniture *> &rows, int32_t type, int32_t typeFurn) const
{
    for (TDBRowFurniture *row : Rows)
        if (row->Type == type && (typeFurn < 0 || row->TypeFurn == typeFurn)) rows.push_back(row);
}

TDBTableTypePanel::TDBTableTypePanel(TDbConnection &c, const QString &name) : TATableBase(c, name)
{
    // Two kinds of older files carried masks that the joint search now reads differently.
    const QString update = QStringLiteral("UPDATE ") + Quoted(name) + QStringLiteral(" SET ") + Quoted(QStringLiteral("TypeJoint")) +
                           QStringLiteral(" = ? WHERE ") + Quoted(QStringLiteral("Index")) + QStringLiteral(" = ? AND ") +
                           Quoted(QStringLiteral("TypeJoint")) + QStringLiteral(" = ?");
    c.Exec(update, {7, 18, 3});
    c.Exec(update, {99, 1, 67});
}

TDBRowTypePanel *TDBTableTypePanel::FindByNameInText(const QString &text) const
{
    const QString lower = text.toLower();
    if (lower.isEmpty()) return nullptr;
    TDBRowTypePanel *found = nullptr;
    for (TDBRowTypePanel *row : Rows) {
        const QString name = row->GetName().toLower();
        if (name.isEmpty() || !lower.contains(name)) continue;
        if (!found || name.size() > found->GetName().size()) found = row;
    }
    return found;
}

void TDBTablePatternFurniture::Select(std::vector<TDBRowPatternFurniture *> &rows, int32_t panelEdge,
                                      int32_t panelFacial) const
{
    for (TDBRowPatternFurniture *row : Rows)
        if ((panelFacial < 0 || row->PanelFacial == panelFacial) && (panelEdge < 0 || row->PanelEdge == panelEdge))
            rows.push_back(row);
}

int TDBRowFolderFurniture::GetPreview(QImage &picture)
{
    QByteArray bytes;
    QImage loaded;
    if (GResourse::Load("FOLDERPREVIEW.BMP", bytes) && loaded.loadFromData(bytes)) {
        picture = loaded;
        return 1;
    }
    return TAFolderBase::GetPreview(picture);
}

int TDBRowFurniture::GetPreview(QImage &picture)
{
    if (LoadRowPicture(this, "Preview", picture)) return 1;
    return TAFolderBase::GetPreview(picture);
}

int TDBRowFurniture::SetPreview(const QImage &picture) { return StoreRowPicture(this, "Preview", picture); }

}
