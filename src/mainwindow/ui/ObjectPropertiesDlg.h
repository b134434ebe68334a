#pragma once
// "Свойства": name, article, sizes and price of one scene object's product description, and the
// passive properties page beside the other tool pages.
// "Принять" checks every field first: a size text that is not three numbers, a price that is
// no number, or an object deleted meanwhile changes nothing and is reported; the dialog then
// stays open.
#include "startup/ui/NkForm.h"

#include <cstdint>

class CFurnitureTree;
class CFurnitureNode;
class QLineEdit;
class QPushButton;
class QToolButton;

class TDlgObjectProperties : public TNkForm {
    Q_OBJECT
public:
    explicit TDlgObjectProperties(QWidget *parent = nullptr);

    // The object to edit: its texts fill the edits; the object is found again by its key.
    void SetNode(CFurnitureTree *tree, CFurnitureNode *node);
    void BtnOkClick();

    QLineEdit *EditName, *EditArticle, *EditSize, *EditPrice;

private:
    CFurnitureTree *FTree = nullptr;
    int32_t FKey = -1;
};

// The page "tcObjectProperties": article, title, sizes, turn and height above the floor of an
// object, laid out for a later editor. Nothing fills it and its controls do nothing yet.
class TFrmObjectProperties : public QWidget {
    Q_OBJECT
public:
    explicit TFrmObjectProperties(QWidget *parent = nullptr);

    QLineEdit *edArticle, *edTitle, *edY, *edX, *edZ, *edRotate, *edByFloor;
    QPushButton *Button1;
    QToolButton *SpeedButton1;
};
