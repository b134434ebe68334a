/*
 * Fills the page with one list grid, made with a single captioned column 200 wide.
 */
#include "nodeframes/ui/FrameMatBox.h"

#include <QTableWidget>
#include <QVBoxLayout>

TFrameMatBox::TFrameMatBox(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatBox"));
    sgMaterials = MakeListGrid(this, "sgMaterials", {"Секции с ящиками"}, {200});
    (new QVBoxLayout(this))->addWidget(sgMaterials);
}
