#pragma once
// "Параметры объекта": the visible, casts-shadows and receives-shadows flags of the selected
// objects. Showing takes the flags of the selection; Ok sets them on every selected object (each
// leaf of a selected group).
#include "startup/ui/NkForm.h"

class QCheckBox;
class CMyD3DApp;
class CFurnitureTree;

class TObjectParamDlg : public TNkForm {
    Q_OBJECT
public:
    explicit TObjectParamDlg(QWidget *parent = nullptr);

    void Bind(CMyD3DApp *app, CFurnitureTree *tree);
    // Sets the boxes from the selection: the first selected single object in tree order, else the
    // last leaf of the last selected group; nothing selected keeps the boxes.
    void TakeSelection();
    void ApplyToSelection();

    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;

protected:
    void showEvent(QShowEvent *event) override;

private:
    CMyD3DApp *FApp = nullptr;
    CFurnitureTree *FTree = nullptr;
};
