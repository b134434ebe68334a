/*
 * Passes an object and its description to ObjectLoading::AddObject with the tree given at
 * construction, then runs the render callback, if one was given, so that the picture follows the
 * changed tree.
 */
#include "mainwindow/ui/LoadForm.h"

#include "mainwindow/ObjectLoading.h"

TLoadForm::TLoadForm(QWidget *parent, CFurnitureTree *tree, std::function<void()> render)
    : TNkForm(parent), FTree(tree), FRender(std::move(render))
{
    setObjectName(QStringLiteral("LoadForm"));
    setWindowTitle(QStringLiteral("LoadForm"));
    FinishCreate();
}

CFurnitureNode *TLoadForm::AddObject(const shkaf &object, Furnit &description, bool noQuarterTurn, int32_t nodeType)
{
    CFurnitureNode *node = ObjectLoading::AddObject(FTree, object, description, noQuarterTurn, nodeType);
    if (FRender) FRender();
    return node;
}
