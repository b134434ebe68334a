#pragma once
// The pages "Примитивы", "Рамочные объекты" and "Купе": their forms are left out, as nothing in
// the program edits shapes, frame moulds or sliding-door systems through them; they answer no
// node, so their tabs stay hidden.
#include "nodeframes/ui/NodeFrame.h"

class TFrameLeftOut : public TNodeFrame {
public:
    TFrameLeftOut(QWidget *parent, const char *name) : TNodeFrame(parent) { setObjectName(QString::fromLatin1(name)); }
    bool SetNode(TInfoFurnitureNode *node) override
    {
        FNode = node;
        return false;
    }
};
