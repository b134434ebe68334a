/*
 * Offers the long items of the catalogue for a picked run and inserts the checked ones along it.
 * ShowForRun stores the run and the chosen item, has FormShow rebuild the list, and then either
 * inserts at once or shows the dialog and leaves the rest to the buttons. List entries carry their
 * position in FOffered, so the list and that vector must be rebuilt together.
 */
#include "objects/ui/FormInsertVarLength.h"

#include "framework/Translate.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ProductModel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Objects {

TFormInsertVarLength::TFormInsertVarLength(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInsertVarLength"));
    setWindowTitle(TranslateText(QStringLiteral("Перечень доступных  длинномеров")));
    setModal(true);
    resize(360, 300);
    chlstVarLengths = new QListWidget(this);
    chlstVarLengths->setObjectName(QStringLiteral("chlstVarLengths"));
    btnInsert = new QPushButton(TranslateText(QStringLiteral("Вставить")), this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    btnClose = new QPushButton(TranslateText(QStringLiteral("Закрыть")), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnInsert);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chlstVarLengths, 1);
    layout->addLayout(buttons);
    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsertClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

// Without a database the list stays empty.
void TFormInsertVarLength::FormShow()
{
    chlstVarLengths->clear();
    FOffered = FDb ? LongItemsOnOffer(*FDb) : std::vector<TDBRowObjectProduct *>{};
    for (std::size_t i = 0; i < FOffered.size(); ++i) {
        TDBRowObjectProduct *p = FOffered[i];
        auto *item = new QListWidgetItem(p->Article + QLatin1Char(' ') + p->GetName(), chlstVarLengths);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Compared by pointer: the chosen item starts checked only if it is the very row that
        // LongItemsOnOffer returned.
        item->setCheckState(p == FProduct ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, qulonglong(i));
    }
}

void TFormInsertVarLength::ShowForRun(TDBRowObjectProduct *chosen, const TRun &run)
{
    FProduct = chosen;
    FRun = run;
    FormShow();
    // A single item is inserted only if it is the chosen one, since otherwise it is unchecked;
    // with an empty list this just closes.
    if (chlstVarLengths->count() < 2) {
        btnInsertClick();
        return;
    }
    // Modal, without a nested event loop: the views' mouse handler that picked the second
    // end returns at once.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
}

void TFormInsertVarLength::btnInsertClick()
{
    std::vector<TDBRowObjectProduct *> items;
    for (int i = 0; i < chlstVarLengths->count(); ++i) {
        const QListWidgetItem *item = chlstVarLengths->item(i);
        const std::size_t at = item->data(Qt::UserRole).toULongLong();
        if (item->checkState() == Qt::Checked && at < FOffered.size()) items.push_back(FOffered[at]);
    }
    // With no document or nothing checked the click only closes the dialog. A missing Context is
    // replaced by a default one, and a missing database by a null anchor table.
    if (Anchors && !items.empty()) {
        const TInsertContext context = Context ? *Context : TInsertContext{};
        InsertLongItems(*Anchors, items, FRun, FDb ? FDb->DBTableAnchors : nullptr, context, RequestRender);
    }
    close();
}

}
