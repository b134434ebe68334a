#pragma once
// TLoadForm: never shown; puts an object built by a tool of the program into the main window's
// document (see ObjectLoading::AddObject) and asks for a new picture.
#include "startup/ui/NkForm.h"

#include <cstdint>
#include <functional>

class CFurnitureNode;
class CFurnitureTree;
class shkaf;
class Furnit;

class TLoadForm : public TNkForm {
    Q_OBJECT
public:
    TLoadForm(QWidget *parent, CFurnitureTree *tree, std::function<void()> render);
    CFurnitureNode *AddObject(const shkaf &object, Furnit &description, bool noQuarterTurn, int32_t nodeType);

private:
    CFurnitureTree *FTree;
    std::function<void()> FRender;
};
