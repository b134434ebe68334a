#pragma once
// The two small forms of the dimension texts: "Текст размера" (an empty form) and the symbol
// picker, a table of the symbol face's characters 32 to 255 from which "OK" takes one.
#include "startup/ui/NkForm.h"

class QPushButton;
class QTableWidget;

namespace Dimensions {

class TDialogTextRazmer : public TNkForm {
public:
    explicit TDialogTextRazmer(QWidget *parent = nullptr);
};

class TGetSymbols : public TNkForm {
public:
    explicit TGetSymbols(QWidget *parent = nullptr);
    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();

    QTableWidget *SymbolsTable;
    QPushButton *BitBtn1, *BitBtn2;
    // Set by the buttons and never reset.
    bool Cancelled = false;
    bool Accepted = false;
    // The picked character's code in the symbol face, 0 for an empty cell.
    QChar Chosen;
};

}
