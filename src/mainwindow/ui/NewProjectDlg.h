#pragma once
// TNewProjectDlg ("Новый проект"): the room of a new project from a template (a closed room, a
// corner, three walls, or none) with its length, width and height, and the first cameras. Esc
// and the window's close cancel it; a size of 0 is refused with a message; every way out, a
// failed build too, leaves the main window enabled.
#include "mainwindow/NewProjectPlan.h"
#include "startup/ui/NkForm.h"

#include <functional>

class QButtonGroup;
class QLabel;
namespace Catalogue {
class TDBRowWallMaterial;
struct TCatalogueTables;
}
class QGroupBox;
class QPushButton;
class QToolButton;
class TFloatEdit;

// What the main window lends the dialog.
struct TNewProjectHost {
    std::function<CWallList *()> WallList;
    // The plan's 3D objects after the walls changed.
    std::function<void()> Rebuild3D;
    // Orthographic views fitted to the new room (all objects, zoomed out a little).
    std::function<void()> FitViews;
    // View 0 becomes the perspective view of `camera` (up: +y).
    std::function<void(const TNewProjectCamera &camera)> PlaceCamera;
    std::function<void()> OpenProject;
    std::function<void(bool enabled)> EnableMainWindow;
    // The main view's regime and its feature table afresh.
    std::function<void(uint32_t regime)> SetRegime;
    // The light scheme of a new project.
    std::function<void()> SelectDefaultScheme;
    // The curve editor in view 2, when the project starts with it.
    std::function<void()> StartCurveEditor;
    // The settings file of [NewProject].
    QString Settings;
    // The catalogue of the decors; null: the program's.
    Catalogue::TCatalogueTables *Tables = nullptr;
};

class TNewProjectDlg : public TNkForm {
    Q_OBJECT
public:
    TNewProjectDlg(TNewProjectHost host, QWidget *parent = nullptr);

    TRoomTemplate Template() const;
    void SetTemplate(TRoomTemplate kind);
    TNewRoomSizes Sizes() const;

    // Shown for File > New: `replace` empties the current project just before the new one is
    // built; cancelled (or "Открыть"), it does not run and the current project stays as it was.
    void OpenToReplace(std::function<void()> replace);
    // "Создать": builds the project and closes the dialog; a room size of 0 gets a message and
    // builds nothing.
    void CreateBtnClick();
    // "Без стен": a project without walls, seen as the closed room would be.
    void CloseBtnClick();
    // "Открыть": the open command in place of a new project.
    void LoadBtnClick();
    void BuildNewProject();
    // Folds the template group to its caption and back.
    void GroupBox1Click();

    // The default coverings named in the settings, and their pictures.
    void LoadDefaultMaterials();
    void RefreshMaterialPreviews();
    // A decor chosen for new walls, floors or ceilings (none: nothing changes).
    void ApplyWallChoice(Catalogue::TDBRowWallMaterial *row);
    void ApplyFloorChoice(Catalogue::TDBRowWallMaterial *row);
    void ApplyCeilChoice(Catalogue::TDBRowWallMaterial *row);
    // The decor chooser on the default of that kind.
    void WallTextrClick();
    void FloorTextrClick();
    void CeilTextrClick();
    // 2 (3D planner) when its button is down, else 0.
    uint32_t DialogRegime() const;
    // The room page `tsWalls` or the tools' page `tsCreator` (their tabs are hidden). A
    // project started from the tools' page has no walls and then starts the tool that is down.
    void ShowPage(QWidget *page);

    TFloatEdit *RoomWidth = nullptr, *RoomLength = nullptr, *RoomHeight = nullptr;
    QToolButton *Templ1 = nullptr, *Templ2 = nullptr, *Templ3 = nullptr;
    QPushButton *CreateBtn = nullptr, *LoadBtn = nullptr, *CloseBtn = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *WallTextr = nullptr, *FloorTextr = nullptr, *CeilTextr = nullptr;
    QToolButton *sb2DPlaner = nullptr, *sb3DPlaner = nullptr, *sb3DProduct = nullptr;
    class QStackedWidget *pcPages = nullptr;
    QWidget *tsWalls = nullptr, *tsCreator = nullptr;
    // The tools' page: exactly one down ("do nothing" at first).
    QToolButton *SpeedButton1 = nullptr, *sbCreateCupboard = nullptr, *sbSketcher = nullptr,
                *sbCreateFrameMold = nullptr, *sbCreateShape = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    // A closed dialog takes back its decor chooser callback.
    void hideEvent(QHideEvent *event) override;

private:
    // Every way out: the main window back, then the dialog closed.
    void Leave();
    Catalogue::TCatalogueTables *Tables() const;
    void ChooseDecor(int kind);
    void BuildCreatorPage();
    // False, with a message and the field focused, when a room size is 0.
    bool SizesAccepted();

    TNewProjectHost FHost;
    QButtonGroup *FTemplates = nullptr;
    int FGroupHeight = 0;
    std::function<void()> FReplace;
};
