// The price dialog's hidden exports and work tables: "В ЧПУ" of "Состав" and the tab
// "Расчет работ".
#include "pricing/ui/SimplePriceMakingDlg.h"

#include "controls/ui/MessageBox.h"
#include "framework/NumberFormat.h"
#include "pricing/CncExport.h"
#include "pricing/ui/CompositionTab.h"
#include "pricing/ui/WorkTables.h"
#include "scripting/ScriptEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pricing {

// Builds the page in two orders: the frames are laid out group by group as `layout` lists them,
// then `WorkTables` takes the same ten frames in the order the result adds them. The names are the
// only link between the two lists: a frame missing from `order` would be shown but left out of the
// sum, without any message.
void TSimplePriceMakingDlg::BuildWorkTab()
{
    WorkCalculated = new QWidget(MainPages);
    WorkCalculated->setObjectName(QStringLiteral("WorkCalculated"));
    auto *page = new QVBoxLayout(WorkCalculated);
    auto *scroll = new QScrollArea(WorkCalculated);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *box = new QWidget(scroll);
    auto *groups = new QVBoxLayout(box);
    const struct {
        const char *caption;
        std::vector<const char *> frames;
    } layout[] = {
        {"Работы по оклейке кромкой ПВХ", {"EdgePVHPreview1", "EdgePVHPreview2"}},
        {"Работы по установке фурнитуры", {"InslalFurniturePreview"}},
        {"Фрезеровка паза под кант", {"EdgeCutterKantPreview1", "EdgeCutterKantPreview2"}},
        {"Работы по установке канта врезного", {"EdgeInstalKantPreview1", "EdgeInstalKantPreview2"}},
        {"Работы по оклейке кромкой меламин", {"EdgeMelaminPreview1", "EdgeMelaminPreview2"}},
        {"Работы по фрезеровке", {"CutterPreview"}},
    };
    // Holds the frames in page order until they are sorted below; the widgets belong to `box`, so
    // these are plain pointers.
    std::vector<TWorkCalculatedPreview *> made;
    for (const auto &group : layout) {
        auto *caption = new QLabel(QString::fromUtf8(group.caption), box);
        caption->setAlignment(Qt::AlignHCenter);
        groups->addWidget(caption);
        for (const char *name : group.frames) {
            auto *frame = new TWorkCalculatedPreview(QString::fromLatin1(name), box);
            groups->addWidget(frame);
            made.push_back(frame);
        }
    }
    // The scroll area takes over `box` here; its layout must already be set by then, or Qt would
    // not show the contents.
    scroll->setWidget(box);
    page->addWidget(scroll, 1);
    auto *foot = new QHBoxLayout;
    ResultBtn = new QPushButton(QStringLiteral("Результат"), WorkCalculated);
    ResultBtn->setObjectName(QStringLiteral("ResultBtn"));
    ResultBtn->setToolTip(QStringLiteral("Настроить количество полей данных"));
    // Push buttons in a dialog are auto-default in Qt, so without this Enter could press the
    // button.
    ResultBtn->setAutoDefault(false);
    Result = new QLineEdit(WorkCalculated);
    Result->setObjectName(QStringLiteral("Result"));
    Result->setEnabled(false);
    foot->addWidget(ResultBtn);
    foot->addWidget(Result, 1);
    page->addLayout(foot);
    // The result adds the tables up in this order.
    const char *order[] = {"EdgePVHPreview1",        "EdgePVHPreview2",        "EdgeMelaminPreview1", "EdgeMelaminPreview2",
                           "InslalFurniturePreview", "EdgeCutterKantPreview1", "EdgeCutterKantPreview2",
                           "EdgeInstalKantPreview1", "EdgeInstalKantPreview2", "CutterPreview"};
    // Matches by object name, so EdgeMelaminPreview1, eighth on the page, comes third in the sum.
    for (const char *name : order)
        for (TWorkCalculatedPreview *frame : made)
            if (frame->objectName() == QLatin1String(name)) WorkTables.push_back(frame);
    connect(ResultBtn, &QPushButton::clicked, this, &TSimplePriceMakingDlg::ResultBtnClick);
    // The tab is added and hidden at once; its widgets exist all the same, so ResultBtnClick works
    // without the tab being visible.
    MainPages->setTabVisible(MainPages->addTab(WorkCalculated, QStringLiteral("Расчет работ")), false);
}

void TSimplePriceMakingDlg::ResultBtnClick()
{
    // All tables are computed afresh before the first cost is read, so the sum never mixes new and
    // old results.
    for (TWorkCalculatedPreview *frame : WorkTables) frame->ComputeWorkTable();
    float sum = 0;
    // The sum is a `float`, so the order of `WorkTables` can affect its last digits before the
    // rounding.
    for (const TWorkCalculatedPreview *frame : WorkTables) sum += frame->GetCostTotal();
    Result->setText(NumberFormat::FloatToStr(RoundTo3(sum)));
}

// The script file is checked first, so the user is not asked for a folder when there is nothing to
// run. A cancelled folder dialog or an absent scene ends the export silently; a missing script and
// an error from the export are shown.
void TSimplePriceMakingDlg::ExportTo4PUClick()
{
    const QString script = CncScriptFile();
    const auto fail = [this](const QString &text) {
        ShowMessage(this, QMessageBox::Warning, QStringLiteral("В ЧПУ"), text);
    };
    if (!QFileInfo(script).isFile()) {
        fail(QStringLiteral("Нет скрипта выгрузки \"%1\"").arg(script));
        return;
    }
    const QString folder = AskExportFolder ? AskExportFolder() : BrowseExportFolder();
    if (folder.isEmpty()) return;
    // Remembered before the export runs, so the next folder dialog opens here even if this export
    // fails.
    ExportFolder = folder;
    CHierarchyTree *tree = FContext.SceneTree ? FContext.SceneTree() : nullptr;
    if (!tree) return;
    // The engine is made once and kept by the dialog for later exports.
    if (!FScriptEngine) FScriptEngine = std::make_unique<Scripting::TScriptEngine>();
    const TCncResult result =
        ExportPanelsToCnc(script, folder, DetailTab->ShownPanelKeys(), *tree, FScriptObjects, *FScriptEngine);
    if (!result.Error.isEmpty()) fail(result.Error);
}

}
