/*
 * Turns a composition into rows for a report sink: two table reports, for one object or the whole
 * project, and a third that stays grouped by object. ReportObjects gives the object order, and the
 * show call follows after the last row. The table reports share their opening and closing steps
 * and rebuild AllPanels or ComplexFurn inside the composition, so they take it non-const;
 * CompositionReport only reads it. MaterialAll and AllFurn are used as they stand, so they must be
 * up to date before printing.
 */
#include "pricing/CompositionReports.h"

#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "framework/Translate.h"
#include "pricing/Money.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace Pricing {

namespace {

QString Num(int n) { return QString::number(n); }

// The objects in the order the shown materials first name them.
std::vector<int32_t> ReportObjects(const TComposition &c)
{
    // Materials of objects 7, 3, 7 give the list 7, 3. An object without a shown material is not
    // in it, so the loops over this list pass over its fittings and items as well.
    std::vector<int32_t> objects;
    for (const TMaterialLine &m : c.Materials)
        if (c.MaterialDataFilterRecord(m) && std::find(objects.begin(), objects.end(), m.ObjectID) == objects.end())
            objects.push_back(m.ObjectID);
    return objects;
}

std::pair<QString, QString> Title(const TReportInputs &in, int32_t object)
{
    // Without a title callback both the article and the name are empty, and the title line is
    // still sent.
    return in.ObjectTitle ? in.ObjectTitle(object) : std::pair<QString, QString>{};
}

QStringList Blank(int count) { return QStringList(count, QString()); }

QStringList ObjectTitleLine(const TReportInputs &in, int32_t object, int cells)
{
    // Cells 1 and 2 are written unconditionally, so `cells` must be at least 3.
    QStringList line = Blank(cells);
    const auto [article, name] = Title(in, object);
    line[1] = article;
    line[2] = name;
    return line;
}

QStringList MaterialLine(int number, const TMaterialLine &m)
{
    // Nine cells in the order of Captions; length, width and count stay empty because they belong
    // to the panel lines below.
    return {Num(number), m.Article, m.Name, {}, {}, {}, CellText(m.Area), m.Unit, CellText(m.Cost)};
}

QStringList PanelLine(const TPanelLine &p)
{
    // Same nine columns as MaterialLine, with number, article and price left empty: a panel is
    // listed under its material and takes no number.
    return {{}, {}, p.Name, CellText(p.Length), CellText(p.Width), Num(p.Count), CellText(p.Area), p.Unit, {}};
}

void Fitting(ITableReportSink &sink, int number, const TFittingLine &f)
{
    sink._AddFurniture(Num(number), f.Name, CellText(f.Count), f.Unit, CellText(f.Cost), f.Article);
}

// Steps shared by both table reports.
void StartTableReport(ITableReportSink &sink, const TReportInputs &in)
{
    // Destroying before creating makes the report start from a new form, so this must run before
    // any row is added.
    sink._DestroyForm();
    sink._CreateForm();
    // Trailing separators are cut one by one, "/opt/app//" becoming "/opt/app"; the size check
    // keeps a lone "/" and ends the loop on an empty path.
    QString folder = QDir::toNativeSeparators(in.ProgramFolder);
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) folder.chop(1);
    sink._SetPathName(folder);
}

QStringList Captions()
{
    return {QStringLiteral("№"), Tr("Артикул"), Tr("Наименование"), Tr("Длина"), Tr("Ширина"), Tr("Кол-во"),
            Tr("Площадь"), Tr("Ед.изм."), Tr("Цена")};
}

void FinishTableReport(ITableReportSink &sink, const TReportInputs &in, int report)
{
    // Runs after all rows are in; `report` picks the layout, 4 for DetailReport and 5 for
    // MaterialsReport.
    sink._SetActiveReport(report);
    sink._SetLogoPicture(in.Logo);
    sink._ShowForm();
}

QString OrderTitle(const TOrderTexts &order) { return order.Name + QStringLiteral(" №") + order.Number; }

}

double FloatLineSum(double count, double cost)
{
    // Two decimals as the report library rounds: by the extended 0.01, ties to even.
    const long double product = static_cast<float>(count * cost);
    return static_cast<double>(std::nearbyint(product / 0.01L) * 0.01L);
}

// Finds the class by its translated name, so the table must hold the name in the language Tr
// gives. The first match wins, and the result is the row's Index rather than its position, because
// plate materials refer to a class by that key.
int32_t GetEdgeClassKey(const Catalogue::TCatalogueTables &tables)
{
    if (!tables.TableClasses) return -1;
    const QString edge = Tr("Кромка");
    for (unsigned i = 0; i < tables.TableClasses->Count(); ++i) {
        const Catalogue::TDBRowClass *row = tables.TableClasses->At(static_cast<int>(i));
        if (row->GetName() == edge) return row->Index;
    }
    return -1;
}

// The first row with the name decides; -1 stands for a missing table as well as an unknown name.
int32_t GetPlateMaterialClass(const Catalogue::TCatalogueTables &tables, const QString &name)
{
    if (!tables.TablePlateMaterials) return -1;
    for (unsigned i = 0; i < tables.TablePlateMaterials->Count(); ++i) {
        const Catalogue::TDBRowPlateMaterial *row = tables.TablePlateMaterials->At(static_cast<int>(i));
        if (row->GetName() == name) return row->Class;
    }
    return -1;
}

bool IsEdgeMaterial(const Catalogue::TCatalogueTables &tables, const QString &name)
{
    return GetPlateMaterialClass(tables, name) == GetEdgeClassKey(tables);
}

void DetailReport(TComposition &c, const TReportInputs &in, ITableReportSink &sink)
{
    StartTableReport(sink, in);
    sink._SetAddress(in.Order.Shop);
    sink._AddHeaderRow(in.Order.Name, in.Order.Customer);
    sink._AddMaterialsHeader(Captions());
    const std::vector<int32_t> objects = ReportObjects(c);
    // With one object selected, `objects` holds at most that object, so the loops need no further
    // filter. Material and fitting numbers start again at 1 for each object.
    if (!c.WholeProject()) {
        for (int32_t object : objects) {
            sink._AddMaterial(ObjectTitleLine(in, object, 9));
            int number = 1;
            for (const TMaterialLine &m : c.Materials) {
                if (m.ObjectID != object) continue;
                sink._AddMaterial(MaterialLine(number++, m));
                for (const TPanelLine &p : c.Panels)
                    if (p.ObjectID == m.ObjectID && p.MaterialName == m.Name) sink._AddMaterial(PanelLine(p));
            }
        }
        for (int32_t object : objects) {
            int number = 1;
            for (const TFittingLine &f : c.Furniture)
                if (f.ObjectID == object) Fitting(sink, number++, f);
        }
    } else {
        // Panels merge over all objects by article, material, name, sizes and unit.
        ClearDataSet(c.AllPanels);
        // AddPanelRow also compares object, edges and cutter, so these are levelled in a copy
        // first. The edges take the article, which is compared anyway and so separates nothing
        // more. Two otherwise equal panels of objects 3 and 7 with counts 2 and 1 then become one
        // row with count 3 and their areas added.
        for (const TPanelLine &p : c.Panels) {
            TPanelLine merged = p;
            merged.Id = -1;
            merged.ObjectID = 0;
            merged.KrmLen1 = merged.KrmLen2 = merged.KrmWid1 = merged.KrmWid2 = p.Article;
            merged.IsCutter = false;
            merged.CutterWidth = merged.CutterDepth = 0;
            AddPanelRow(c.AllPanels, merged);
        }
        int number = 1;
        // AllPanels rows no longer carry an object, so here the material name alone links a panel
        // to its material.
        for (const TMaterialLine &m : c.MaterialAll) {
            sink._AddMaterial(MaterialLine(number++, m));
            for (const TPanelLine &p : c.AllPanels)
                if (p.MaterialName == m.Name) sink._AddMaterial(PanelLine(p));
        }
        number = 1;
        for (const TFittingLine &f : c.AllFurn) Fitting(sink, number++, f);
    }
    FinishTableReport(sink, in, 4);
}

void MaterialsReport(TComposition &c, const std::vector<TAttLine> &atts, const TReportInputs &in, ITableReportSink &sink)
{
    StartTableReport(sink, in);
    sink._AddHeaderRow(OrderTitle(in.Order), in.Order.Customer);
    sink._SetAddress(in.Order.Shop);
    sink._AddMaterialsHeader(Captions());
    sink._SetProgramVersion(in.ProgramVersion);
    const std::vector<int32_t> objects = ReportObjects(c);
    // Without the callback no material counts as an edge, and the edge section is left out.
    const auto isEdge = [&](const TMaterialLine &m) { return in.IsEdgeMaterial && in.IsEdgeMaterial(m.Name); };
    // Plate materials numbered from 1, then under "Кромка" the edges, the numbers going on.
    const auto materials = [&](const std::vector<TMaterialLine> &rows, const std::function<bool(const TMaterialLine &)> &take) {
        int number = 1;
        // Set only by a row that passes `take`, so an object without edges gets no empty edge
        // title. With three plates and two edges the numbers run 1 to 3, then the title, then 4
        // and 5.
        bool edges = false;
        for (const TMaterialLine &m : rows)
            if (take(m) && !isEdge(m)) sink._AddMaterial(MaterialLine(number++, m));
            else if (take(m)) edges = true;
        if (!edges) return;
        QStringList title = Blank(9);
        title[2] = Tr("Кромка");
        sink._AddMaterial(title);
        for (const TMaterialLine &m : rows)
            if (take(m) && isEdge(m)) sink._AddMaterial(MaterialLine(number++, m));
    };
    // Cleared in both modes: a repeated print would otherwise add its counts to the old ones, and
    // a single-object report leaves the list empty.
    ClearDataSet(c.ComplexFurn);
    if (!c.WholeProject()) {
        for (int32_t object : objects) {
            sink._AddMaterial(ObjectTitleLine(in, object, 9));
            materials(c.Materials, [object](const TMaterialLine &m) { return m.ObjectID == object; });
        }
        for (int32_t object : objects) {
            int number = 1;
            for (const TFittingLine &f : c.Furniture)
                if (f.ObjectID == object) Fitting(sink, number++, f);
        }
    } else {
        materials(c.MaterialAll, [](const TMaterialLine &) { return true; });
        // Going object by object puts the merged fittings in the order of the report's objects,
        // whatever the order of AllFurn.
        for (int32_t object : objects)
            for (const TFittingLine &f : c.AllFurn) {
                if (f.ObjectID != object) continue;
                auto same = std::find_if(c.ComplexFurn.begin(), c.ComplexFurn.end(),
                                         [&](const TFittingLine &r) { return r.Name == f.Name && r.Article == f.Article; });
                // Only the count grows; unit and cost stay those of the first fitting met. Counts
                // 4 and 6 of one name and article give a single line with 10.
                if (same != c.ComplexFurn.end()) same->Count += f.Count;
                else c.ComplexFurn.push_back(f);
            }
        int number = 1;
        for (const TFittingLine &f : c.ComplexFurn) Fitting(sink, number++, f);
    }
    int number = 1;
    // Unused surcharges take no number, so the printed ones stay consecutive. The amount is a
    // share of BaseSum: 10 percent of 5000 gives 500.
    for (const TSurcharge &s : in.Surcharges)
        if (s.Used) sink._AddAddition(Num(number++), s.Name, CellText(s.Percent), CellText(s.Percent * in.BaseSum * 0.01));
    number = 1;
    // An item without a count shows an empty count cell, while its sum is worked out with 0.
    for (const TAttLine &a : atts)
        if (c.AttsDataFilterRecord(a))
            sink._AddAtts(Num(number++), a.Article, a.Name, a.Count ? CellText(*a.Count) : QString(), CellText(a.Cost),
                         CellText(FloatLineSum(a.Count.value_or(0), a.Cost)));
    // The project's computed total (the tab's own total field is never written).
    sink._SetSummCost(CellText(in.Total) + QLatin1Char(' ') + Tr("руб."));
    FinishTableReport(sink, in, 5);
}

void CompositionReport(const TComposition &c, const std::vector<TAttLine> &atts, const TReportInputs &in,
                       ICompositionReportSink &sink)
{
    // Called before the guard exists, so an exception thrown here is not followed by Deinitialize,
    // while one from any later step is.
    sink.Initialize(QStringLiteral("Initialize"));
    // Released however the report ends.
    struct TRelease {
        ICompositionReportSink &Sink;
        ~TRelease() { Sink.Deinitialize(); }
    } release{sink};
    sink.InitReport(OrderTitle(in.Order), in.Order.Customer, in.Order.Shop);
    sink.SetProgramVersion(in.ProgramVersion);
    const std::vector<int32_t> objects = ReportObjects(c);
    // Materials and panels come from the per-object lists even for the whole project, unlike in
    // the table reports, which switch to merged ones.
    for (int32_t object : objects) {
        sink.AddMaterial(ObjectTitleLine(in, object, 10));
        int number = 0;
        for (const TMaterialLine &m : c.Materials) {
            if (m.ObjectID != object) continue;
            ++number;
            // Without any panel the material lines are left out; the numbers still advance.
            if (c.Panels.empty()) continue;
            // Ten cells: the nine of the table reports and the thickness at the end, which is why
            // the title line above is made with 10.
            sink.AddMaterial({Num(number), m.Article, m.Name, {}, {}, {}, CellText(m.Area), m.Unit, CellText(m.Cost),
                              CellText(m.Depth)});
            for (const TPanelLine &p : c.Panels)
                if (p.ObjectID == m.ObjectID && p.MaterialName == m.Name)
                    sink.AddMaterial({{}, {}, p.Name, CellText(p.Length), CellText(p.Width), Num(p.Count), CellText(p.Area),
                                      p.Unit, {}, {}});
        }
    }
    // Either list is still split by ObjectID below, so fittings are not merged across objects
    // here.
    const std::vector<TFittingLine> &fittings = c.WholeProject() ? c.AllFurn : c.Furniture;
    for (int32_t object : objects) {
        // Tests the whole list, not this object's share: once there is any fitting, an object
        // without one still gets its title.
        if (fittings.empty()) continue;
        QStringList title = Blank(6);
        title[1] = Title(in, object).second;
        sink.AddFurniture(title);
        int number = 1;
        for (const TFittingLine &f : fittings)
            if (f.ObjectID == object)
                sink.AddFurniture({Num(number++), f.Name, CellText(f.Count), f.Unit, CellText(f.Cost), f.Article});
    }
    // Items are matched by the exact object key, not by the filter MaterialsReport uses, and carry
    // no line sum. The titles follow the same rule as for the fittings.
    for (int32_t object : objects) {
        if (atts.empty()) continue;
        QStringList title = Blank(5);
        title[1] = Title(in, object).second;
        sink.AddAtts(title);
        int number = 1;
        for (const TAttLine &a : atts)
            if (a.ObjectID == object)
                sink.AddAtts({Num(number++), a.Name, a.Unit, a.Count ? CellText(*a.Count) : QString(), CellText(a.Cost)});
    }
    // Runs while the guard is alive, so Deinitialize comes only after the report has been shown.
    sink.ShowReport4();
}

}
