/*
 * Supplies the fixed name order of the tool bar and walks a list of items from left to right,
 * giving each its place and size. One running x carries the position from item to item, so the
 * result depends on the order of the vector, which the caller builds. The items are changed in
 * place.
 */
#include "mainwindow/ToolBarLayout.h"

const QStringList &ToolBarOrder()
{
    static const QStringList order{
        "btnNk3D", "Bevel2", "NewBtn", "OpenBtn", "btnSave", "btnPrint", "btnObjectList", "Bevel13", "BtnUndo",
        "BtnRedo", "Bevel14", "sbPlaner3D", "sbConstructor3D", "BtnCopy", "BtnPaste", "BtnDelete", "Bevel16",
        "BtnGroup", "BtnUngroup", "Bevel17", "BtnRoomCatalogue", "Bevel22", "AnimationSB", "AnimationAllSB",
        "Bevel14", "btnSettingsMaterial", "navigatorBtn", "BtnRoomSizes", "transformBtn", "BtnDraft", "Bevel3",
        "BtnRayTracing", "btnRenderOption", "Bevel19", "virtualLightBtn", "BtnWalls", "btnReduceScene", "Bevel18",
        "sbInsCupboard", "sketcherBtn", "Bevel21", "sbIsNumbersArticles", "Bevel4", "CubeModeBtn", "BindLinesBtn",
        "BindPlanesBtn", "ShowRulerBtn", "sbMemIsLeakage", "btnAnchors", "sbDumpMemory"};
    return order;
}

bool IsToolBarSeparator(const QString &name) { return name.startsWith(QLatin1String("Bevel")); }

int LayoutToolBar(std::vector<TToolBarItem> &items)
{
    constexpr double U = ToolBarUnit;
    double x = 1;
    for (TToolBarItem &item : items) {
        item.Left = int(x);
        item.Top = ToolBarTop;
        if (item.Visible) x = int(x + U);
        if (item.Separator) {
            // The gap is 58 / 7, about 8.29, cut after the sum: x 102 becomes 110.
            x = int(x + U * 2 / 7);
            item.Visible = false;
            continue;
        }
        item.Width = int(U);
        // The half-width buttons pull the next control back beside them; the wide ones push it on.
        double next = x;
        if (item.Name == QLatin1String("btnRenderOption") || item.Name == QLatin1String("AnimationAllSB")) {
            item.Width = int(U * 0.5);
            next = int(x - U * 0.5);
        } else if (item.Name == QLatin1String("BtnRoomCatalogue")) {
            item.Width = int(U * 1.8);
            next = int(x + U * 5 / 6);
        } else if (item.Name == QLatin1String("btnNk3D")) {
            // As first item this button has Left 1 and x is already 30 here, so Width is 72 and
            // next is 73.5. The half pixel stays in x until the following item cuts it to Left 73.
            item.Width = int(U * 2.5);
            next = int(x + U * 1.5);
        }
        if (item.Visible) x = next;
    }
    return int(U + 9);
}
