/*
 * Builds two small forms at fixed pixel sizes. The symbol picker fills its table in the
 * constructor, and its OK button copies the current cell's character into Chosen, where the caller
 * reads it after the form closes.
 */
#include "dimensions/ui/SizeTextDialogs.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace Dimensions {

namespace {
void SizeTextDialogsFormBase(TNkForm &form, const char *name, const char *caption, int w, int h)
{
    form.setObjectName(QString::fromLatin1(name));
    form.setWindowTitle(QString::fromUtf8(caption));
    // The font is sized in pixels, like the forms and the picker's controls, so the text keeps its
    // proportion to them.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    form.setFont(font);
    form.resize(w, h);
}
constexpr int SymbolColumns = 25, SymbolRows = 10;
}

TDialogTextRazmer::TDialogTextRazmer(QWidget *parent) : TNkForm(parent)
{
    SizeTextDialogsFormBase(*this, "DialogTextRazmer", "Текст размера", 276, 429);
    FinishCreate();
}

TGetSymbols::TGetSymbols(QWidget *parent) : TNkForm(parent)
{
    SizeTextDialogsFormBase(*this, "GetSymbols", "GetSymbols", 662, 325);
    SymbolsTable = new QTableWidget(SymbolRows, SymbolColumns, this);
    SymbolsTable->setObjectName(QStringLiteral("SymbolsTable"));
    SymbolsTable->setGeometry(0, 0, 654, 264);
    SymbolsTable->horizontalHeader()->hide();
    SymbolsTable->verticalHeader()->hide();
    SymbolsTable->horizontalHeader()->setDefaultSectionSize(24);
    // Without this a double click could change a cell's character, and OK would return the changed
    // one.
    SymbolsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont symbol(QStringLiteral("Symbol"));
    symbol.setPixelSize(20);
    SymbolsTable->setFont(symbol);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("btnOk"));
    BitBtn1->setGeometry(24, 267, 153, 24);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn2->setObjectName(QStringLiteral("btnCancel"));
    BitBtn2->setGeometry(472, 268, 137, 25);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    FormCreate();
    FinishCreate();
}

// Each code once, row by row from the top-left cell: 32 to 255 fill nine rows of 25.
void TGetSymbols::FormCreate()
{
    SymbolsTable->clearContents();
    for (int code = 32; code <= 255; ++code) {
        // Code 65 is cell 33, which is row 1, column 8. Code 255 is cell 223, row 8, column 23;
        // the cells after it get no item.
        const int cell = code - 32;
        SymbolsTable->setItem(cell / SymbolColumns, cell % SymbolColumns,
                              new QTableWidgetItem(QString(QChar(char16_t(code)))));
    }
}

// The form is accepted even when no symbol is picked, so the caller must check Chosen for null.
// The space in the first cell counts as a symbol.
void TGetSymbols::BitBtn1Click()
{
    Accepted = true;
    const QTableWidgetItem *cell = SymbolsTable->currentItem();
    Chosen = cell && !cell->text().isEmpty() ? cell->text().at(0) : QChar();
    accept();
}

void TGetSymbols::BitBtn2Click()
{
    Cancelled = true;
    reject();
}

}
