/*
 * Builds the regime menu of the main window and keeps its marks and controls in step with the
 * current regime. A listener owned by the window subscribes to the regime's events: an applied
 * value ends in Applied, which sets the marks and shows or hides controls found by object name,
 * and a coming change clears the selection. The handlers connected here do not switch the regime;
 * they only restore the marks from it. Installation has an order: actions and listener first, then
 * the initial regime, so that its events find both.
 */
#include "regimes/ui/RegimeCommands.h"

#include "editing/SceneEdit.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "infotree/InfoRegistry.h"
#include "regimes/NodeRegime.h"
#include "regimes/SceneBinds3D.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace Regime {

namespace {
// Connects the window to a regime's events for as long as the window lives.
class TRegimeListener : public QObject {
public:
    TRegimeListener(QMainWindow &window, TRegime *regime, CFurnitureTree *tree)
        : QObject(&window), FWindow(&window), FRegime(regime), FTree(tree)
    {
        // The tag (1 or 2) together with this forms the identity under which the destructor
        // disconnects, so both places have to use the same numbers.
        FRegime->FOnApplied.Connect(new TRegime::TEvent::TPrEventFunctor(this, 1, [this](TRegime *, unsigned long value) {
            Applied(static_cast<uint32_t>(value));
            return false;
        }));
        FRegime->FOnChanging.Connect(new TRegime::TEvent::TPrEventFunctor(this, 2, [this](TRegime *, unsigned long) {
            // A change of regime starts with nothing selected.
            if (FTree) FTree->DeselectAll();
            return false;
        }));
    }
    // The window deletes the listener as its child, and the regime is still called here, so the
    // regime has to outlive the window.
    ~TRegimeListener() override
    {
        FRegime->FOnApplied.Disconnect(Identity(1));
        FRegime->FOnChanging.Disconnect(Identity(2));
    }

    void Applied(uint32_t value)
    {
        if (!FWindow) return;
        CheckRegimeCommands(*FWindow, value);
        const auto show = [&](const char *name, uint32_t feature) {
            for (QAction *a : FWindow->findChildren<QAction *>(QString::fromLatin1(name))) a->setVisible(FRegime->IsFeatureEnabled(feature));
            for (QWidget *w : FWindow->findChildren<QWidget *>(QString::fromLatin1(name))) w->setVisible(FRegime->IsFeatureEnabled(feature));
        };
        show("BtnRoomSizes", FeatureRoomSizes);
        show("BtnDraft", FeatureDrafts);
        show("mmaRayTrace", FeatureRender);
        show("BtnRayTracing", FeatureRender);
    }

private:
    // Builds a throwaway functor with the same owner and tag and an empty body, just to ask it for
    // the identity that Disconnect takes.
    Events::TIdentity Identity(uint32_t tag) const
    {
        TRegime::TEvent::TPrEventFunctor probe(this, tag, {});
        return probe.Identity();
    }
    QPointer<QMainWindow> FWindow;
    TRegime *FRegime;
    CFurnitureTree *FTree;
};
}

void CheckRegimeCommands(QMainWindow &window, uint32_t regime)
{
    const std::pair<const char *, uint32_t> commands[] = {
        {"mi2DPlane", Regime2DPlanner}, {"mi3DPlane", Regime3DPlanner}, {"mi3DProd", Regime3DProduct}};
    // setChecked does not emit triggered, so this cannot start the click handlers again. A value
    // that matches none of the three clears all the marks.
    for (const auto &[name, value] : commands)
        if (QAction *a = window.findChild<QAction *>(QString::fromLatin1(name))) a->setChecked(regime == value);
}

void InstallRegimeCommands(QMainWindow &window, CMyD3DApp *app, CFurnitureTree *tree)
{
    InstallNodeRegimes();
    InstallSceneBinds();
    TRegime *regime = GetRegime(app);
    auto *listener = new TRegimeListener(window, regime, tree);
    QMenu *menu = window.menuBar()->addMenu(TranslateText(QStringLiteral("Режим работы")));
    menu->setObjectName(QStringLiteral("miRegime"));
    // The window runs its own handlers on these commands: they switch the regime.
    const auto command = [&](const char *name, const char *text) {
        QAction *a = menu->addAction(TranslateText(QString::fromUtf8(text)));
        a->setObjectName(QString::fromLatin1(name));
        // Qt flips a checkable action before it emits triggered, so a click on the active regime
        // would clear its mark without the handler below.
        a->setCheckable(true);
        // The check marks follow the regime, not the clicks.
        QObject::connect(a, &QAction::triggered, listener, [&window, app] { CheckRegimeCommands(window, GetRegime(app)->GetRegime()); });
    };
    command("mi2DPlane", "2D Планировщик");
    command("mi3DPlane", "3D Планировщик");
    command("mi3DProd", "3D Конструктор");
    // The two binds exclude each other; choosing the active one again turns binding off.
    menu->addSeparator();
    const auto bind = [&](const char *name, const char *text) {
        QAction *a = menu->addAction(TranslateText(QString::fromUtf8(text)));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        return a;
    };
    QAction *objects = bind("BtnBindObjects", "Привязка к объектам");
    QAction *walls = bind("BtnBindWalls", "Выравнивание к стенам");
    // With objects active, a click on walls gives mode 2 and on true: value 2, objects cleared,
    // walls checked. A second click on walls gives on false: value 0, both cleared.
    const auto choose = [tree, objects, walls](uint32_t mode, bool on) {
        const uint32_t value = on ? mode : 0;
        objects->setChecked(value == 1);
        walls->setChecked(value == 2);
        if (tree) SetBindMode(tree, value);
    };
    QObject::connect(objects, &QAction::triggered, listener, [choose](bool on) { choose(1, on); });
    QObject::connect(walls, &QAction::triggered, listener, [choose](bool on) { choose(2, on); });
    InstallSimplifyCommands(window, app);
    InstallPlannerLabels(app, tree);
    InstallCrownPlace(app, tree);
    // The main window starts in regime 0; every subscriber refreshes for it.
    SetRegime(app, RegimeNone);
    ProbeRegime(app);
}

}
