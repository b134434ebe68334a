#pragma once
// "Ценообразование", the price dialog (`TSimplePriceMakingDlg`): the tab "Проект" with the
// catalogue objects, the accompanying items and the long items of the project, the total with
// the surcharges in use, the fittings placed on the objects (with their prices; the total is the
// three lists'), the buttons "Спецификация", "Надбавки" and "Закрыть". One instance
// serves the whole run; every use starts with CollectProject. Closing writes the edited prices
// back into the scene objects the lines counted, as one undo step, after the composition's
// fittings and the accompanying items became the project's saved price lines, however the
// dialog is closed.
#include "pricing/Composition.h"
#include "pricing/CompositionReports.h"
#include "pricing/PriceLists.h"
#include "pricing/PriceUnit.h"
#include "pricing/ScriptObjects.h"
#include "pricing/Specification.h"
#include "startup/ui/NkForm.h"

#include <functional>

class QAbstractItemModel;
class CHierarchyTree;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TFloatEdit;
namespace Catalogue { struct TCatalogueTables; }
namespace Scripting { class TScriptEngine; }

namespace Pricing {

class TCompositionTab;
class TWorkCalculatedPreview;
class TPriceTableModel;
class TDataSource;

// What the dialog reads from the program around it.
struct TPriceContext {
    Catalogue::TCatalogueTables *Tables = nullptr;  // surcharges and accompanying items
    TPriceUnit *Unit = nullptr;                     // the rate and currency (required)
    std::function<TOrderTexts()> Order;             // the order texts at the moment of printing
    std::function<void()> SaveCatalogue;            // saves the catalogue after a form closed
    // The specification's sink; empty: the printed pages in a preview.
    std::function<std::unique_ptr<ISpecificationSink>()> MakeSink;
    // Closing: the composition and the accompanying items go into the project (saved price
    // lines, report masters); empty: nowhere.
    std::function<void(const TComposition &, const std::vector<TAttLine> &)> StoreComposition;
    // The article and name of a top-level object by its key, for the composition prints.
    std::function<std::pair<QString, QString>(int32_t)> ObjectTitle;
    // The fittings placed in the scene; empty: none.
    std::function<std::vector<TPlacedFitting>()> Fittings;
    // The scene the CNC export finds its panels in, and what its script wrappers ask.
    std::function<CHierarchyTree *()> SceneTree;
    Script::TScriptObjects::THooks ScriptHooks;
};

class TSimplePriceMakingDlg : public TNkForm {
    Q_OBJECT
public:
    TSimplePriceMakingDlg(TPriceContext context, QWidget *parent = nullptr);
    ~TSimplePriceMakingDlg() override;

    // Fills the object and long-item lists from the top-level objects of the tree, and the
    // fitting list from the fittings placed on them.
    void CollectProject(CHierarchyTree &tree, const TPriceLists::TIsOpening &isOpening);
    void RecalcTotal();
    // "Спецификация": the specification of the lists as they stand.
    void btnMorvaSpcClick();
    // "Надбавки": the surcharges form, then the total again. One form serves the whole run
    // and keeps its grid between showings.
    void AddSumButtonClick();
    class TFormDBAddition *AdditionForm() const { return FAdditionForm; }
    // "Добавить" and "Удалить" beside the accompanying items.
    void AddAttsBtnClick();
    void DelAttsBtnClick();
    // Enter in the objects or long-items grid posts the current row (none in an empty grid)
    // and totals again; Enter in the other grids, or leaving a column of the accompanying
    // items, totals again. Other keys pass.
    void ObjectDBGridKeyPress(int key);
    void VarLengthDBGridKeyPress(int key);
    void MorvaAttsDBGridKeyPress(int key);
    void MorvaAttsDBGridColExit();
    // The post rule of the two lists (Summa = Count x Cost rounded), and what follows a post of
    // any of the three lists: the total.
    void ObjectsDataBeforePost(TObjectLine &line);
    void VarLengthDataBeforePost(TLongLine &line);
    void VarLengthDataAfterPost();
    // The items the composition's filter shows, and the object a new item takes.
    bool AttsDataFilterRecord(const TAttLine &row) const;
    void AttsDataNewRecord(TAttLine &row) const;
    // Writes edited prices back (also done when the dialog closes).
    void StorePricesToScene();
    // Another project made or opened: its saved price lines after the fittings' become the
    // accompanying items (none for a new project) and the fittings of the last project go.
    void TakeProjectLines(const TPriceInfoLines &saved);
    // "На склад" of "Состав": the composition to a ".sklad" file; a failed write is named.
    void ExportSkladBtnClick();
    // The folder dialog of the exports, opened at `ExportFolder`; empty when cancelled.
    QString BrowseExportFolder();
    // The composition prints (not offered): "Button1" the detail report, "Материалы" the
    // materials report, "Спецификация" of "Состав" the composition report; "Карта кромления"
    // does nothing.
    void DetailPrintClick();
    void MaterialsPrintClick();
    void Button1Click();
    void PrintReportClick() {}
    // "В ЧПУ" of "Состав": the CNC script over the shown panels, into a chosen folder.
    void ExportTo4PUClick();
    // "Результат" of "Расчет работ": every work table computed and their costs added up.
    void ResultBtnClick();

    TPriceLists Lists;
    // The lists behind the grids of "Проект" and the sources feeding them; the whole project
    // points `AttsDBSource` at the composition's merged items.
    TPriceTableModel *ObjectsData, *VarLengthData, *AttsData;
    class TDataSource *ObjectsDBSource, *VarLengthDBSource, *AttsDBSource;
    // The lists of the tab "Состав", which this configuration does not offer.
    TComposition Composition;
    QTabWidget *MainPages;
    QTableView *ObjectDBGrid, *MorvaAttsDBGrid, *VarLengthDBGrid;
    // "Фурнитура": the project's fittings, merged over its objects, read-only.
    class TCompositionModel *ProjectFurnData;
    QTableView *FurnitureDBGrid;
    TFloatEdit *FloatEdit1;
    TCompositionTab *DetailTab;
    QPushButton *btnMorvaSpc, *Button4, *CloseBtn, *Button2, *Button3;
    QPushButton *PrintReport, *MaterialsPrint, *DetailPrint, *Button1;
    QCheckBox *cbSmallSpec;  // hidden; the specification is the same either way
    // Where the exports start: the program folder.
    QString ExportFolder;
    // The accompanying-items chooser; tests answer it (ticks in, true for "Закрыть").
    std::function<bool(std::vector<TChosenAtt> &)> ChooseAtts;
    // Where the preview's PDF goes; empty: asked with a file dialog.
    std::function<QString()> AskPdfFile;
    // Where the ".sklad" file goes; empty: asked with a file dialog (an empty answer cancels).
    std::function<QString()> AskSkladFile;
    // Set: the composition prints write this PDF instead of opening their preview.
    QString ReportPdfFile;
    // The CNC export's folder; empty: asked with the folder dialog (an empty answer cancels).
    std::function<QString()> AskExportFolder;
    // The tab "Расчет работ" (not offered) and its ten work tables in the order of the result.
    QWidget *WorkCalculated;
    std::vector<TWorkCalculatedPreview *> WorkTables;
    QPushButton *ResultBtn;
    QLineEdit *Result;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *MakeGrid(TDataSource *source, const TPriceTableModel *columns);
    void BuildWorkTab();
    std::vector<TSurcharge> Surcharges() const;
    TReportInputs ReportInputs();
    TPriceContext FContext;
    class TFormDBAddition *FAdditionForm = nullptr;  // made at the first use
    Script::TScriptObjects FScriptObjects;
    std::unique_ptr<Scripting::TScriptEngine> FScriptEngine;  // made at the first export
};

}
