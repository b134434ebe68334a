#include "viewtools/ui/CameraSetups.h"

#include "framework/Translate.h"
#include "viewtools/Layouts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TformCameraSetups::TformCameraSetups(QWidget *parent) : QDialog(parent), FButtons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("formCameraSetups"));
    setWindowTitle(TranslateText(QStringLiteral("Расположение окон")));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int n = 1; n <= 12; ++n) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(n));
        b->setText(QString::number(n));
        b->setCheckable(true);
        b->setFixedSize(64, 48);
        FButtons->addButton(b, n);
        grid->addWidget(b, (n - 1) / 4, (n - 1) % 4);
    }
    FButtons->button(1)->setChecked(true);
    layout->addLayout(grid);
    auto *row = new QHBoxLayout;
    auto *apply = new QPushButton(TranslateText(QStringLiteral("Применить")), this);
    apply->setObjectName(QStringLiteral("Button1"));
    apply->setDefault(true);
    auto *cancel = new QPushButton(TranslateText(QStringLiteral("Отмена")), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    row->addStretch();
    row->addWidget(apply);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(apply, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TformCameraSetups::Layout() const { return FButtons->checkedId(); }

void TformCameraSetups::SetLayout(int layout) { FButtons->button(ViewTools::StoredLayout(layout))->setChecked(true); }

void TformCameraSetups::Button1Click()
{
    if (!ChooseOnly && ApplyLayout) ApplyLayout(Layout());
    accept();
}
