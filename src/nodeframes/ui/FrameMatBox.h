#pragma once
// "Ящики" of the node panel: the sections with drawers. No node makes it apply (cabinets live
// only while their block is read), so its tab never shows.
#include "nodeframes/ui/NodeFrame.h"

class QTableWidget;

class TFrameMatBox : public TNodeFrame {
public:
    explicit TFrameMatBox(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *) override { return false; }

    QTableWidget *sgMaterials;
};
