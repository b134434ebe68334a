/*
 * Lays out a list panel above a panel with the size fields, a switch and a picture, and refuses
 * every node it is given. Each control is wired through a small lambda to a member handler whose
 * body is empty, so events arrive but have no effect.
 */
#include "nodeframes/ui/FrameFrameMold.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/SmallControls.h"
#include "nodeframes/ui/InertFrameParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace InertFrameParts;

TFrameFrameMold::TFrameFrameMold(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameFrameMold"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnl1 = Panel(this, "pnl1");
    auto *list = new QVBoxLayout(pnl1);
    sgFrameMolds = StringGrid(pnl1, "sgFrameMolds");
    connect(sgFrameMolds, &QTableWidget::cellClicked, this, [this] { sgFrameMoldsClick(); });
    list->addWidget(sgFrameMolds, 1);
    pnl2 = Panel(pnl1, "pnl2");
    chkGroup = Check(pnl2, "chkGroup", "Группировать по наименованию и артикулу", [this] { chkGroupClick(); });
    (new QVBoxLayout(pnl2))->addWidget(chkGroup);
    list->addWidget(pnl2);
    // Both panels are added with stretch 1, so they share the spare height evenly.
    layout->addWidget(pnl1, 1);

    pnl3 = Panel(this, "pnl3");
    auto *mold = new QVBoxLayout(pnl3);
    btnSelect = SpeedButton(pnl3, "btnSelect", "Сменить профиль", [this] { btnSelectClick(); });
    mold->addWidget(btnSelect);
    grpMain = Group(pnl3, "grpMain", "Профиль");
    // Both profile fields share one exit and one key lambda. The sender is not passed on, so the
    // handler cannot tell height from width.
    const auto mainExit = [this] { feHeightExit(); };
    const auto mainKey = [this](QChar &c) { feWidthKeyPress(c); };
    feHeight = EditRow(grpMain, "Высота", "feHeight", "мм", mainExit, mainKey);
    feWidth = EditRow(grpMain, "Ширина", "feWidth", "мм", mainExit, mainKey);
    mold->addWidget(grpMain);
    grpFraming = Group(pnl3, "grpFraming", "Вставка");
    // The insert's two fields share their handlers in the same way, separate from the profile's.
    const auto framingExit = [this] { feFramingHeightExit(); };
    const auto framingKey = [this](QChar &c) { feFramingHeightKeyPress(c); };
    feFramingHeight = EditRow(grpFraming, "Высота", "feFramingHeight", "мм", framingExit, framingKey);
    feFramingWidth = EditRow(grpFraming, "Ширина", "feFramingWidth", "мм", framingExit, framingKey);
    mold->addWidget(grpFraming);
    chkFraming = Check(pnl3, "chkFraming", "Вставка", [this] { chkFramingClick(); });
    mold->addWidget(chkFraming);
    pnl4 = Panel(pnl3, "pnl4");
    imgPreview = new TNkImage(pnl4);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    (new QVBoxLayout(pnl4))->addWidget(imgPreview);
    mold->addWidget(pnl4, 1);
    layout->addWidget(pnl3, 1);
}

bool TFrameFrameMold::SetNode(TInfoFurnitureNode *node)
{
    // FNode follows the last node passed, null included, although the answer is false.
    FNode = node;
    // No node is edited here: the panel keeps the tab hidden.
    return false;
}
