#pragma once
// The page "Стыки": it has no content for any node, so the panel never shows its tab; it takes
// no mouse event and draws nothing.
#include "nodeframes/ui/NodeFrame.h"

class TFrameJoints : public TNodeFrame {
public:
    explicit TFrameJoints(QWidget *parent = nullptr) : TNodeFrame(parent) { setObjectName(QStringLiteral("FrameJoints1")); }
    bool SetNode(TInfoFurnitureNode *node) override
    {
        FNode = node;
        return false;
    }
};
