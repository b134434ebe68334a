#pragma once
// The list of long items offered for a run picked in a view ("Перечень доступных  длинномеров"):
// the chosen item comes checked; every checked item is inserted along the run.
#include "objects/LongItems.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace Objects {

class TFormInsertVarLength : public QDialog {
    Q_OBJECT
public:
    explicit TFormInsertVarLength(QWidget *parent = nullptr);

    void SetDatabases(TObjectDatabases *db) { FDb = db; }
    // The ends are picked: the list is filled with `chosen` checked; with fewer than two items
    // they are inserted at once, else the dialog is shown (modal).
    void ShowForRun(TDBRowObjectProduct *chosen, const TRun &run);
    void FormShow();
    void btnInsertClick();

    // The document the items go into.
    TAnchorsInfo *Anchors = nullptr;
    TInsertContext *Context = nullptr;
    std::function<void()> RequestRender;

    QListWidget *chlstVarLengths = nullptr;
    QPushButton *btnInsert = nullptr, *btnClose = nullptr;

private:
    TObjectDatabases *FDb = nullptr;
    TDBRowObjectProduct *FProduct = nullptr;
    TRun FRun;
    std::vector<TDBRowObjectProduct *> FOffered;
};

}
