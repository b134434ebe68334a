#pragma once
// The page "Стыки": it has no content for any node, so the panel never shows its tab; it takes
// no mouse event and draws nothing. It holds the pattern chooser, whose changes it ignores.
#include "fittings/ui/PatternChooser.h"
#include "nodeframes/ui/NodeFrame.h"

#include <QVBoxLayout>

class TFrameJoints : public TNodeFrame {
public:
    explicit TFrameJoints(QWidget *parent = nullptr) : TNodeFrame(parent)
    {
        setObjectName(QStringLiteral("FrameJoints1"));
        auto *layout = new QVBoxLayout(this);
        FrameMatFurniturePatterns1 = new Fittings::TFrameMatFurniturePatterns(this);
        FrameMatFurniturePatterns1->OnChange = [](int, QObject *) {};
        layout->addWidget(FrameMatFurniturePatterns1);
        layout->addStretch(1);
    }
    bool SetNode(TInfoFurnitureNode *node) override
    {
        FNode = node;
        return false;
    }
    Fittings::TFrameMatFurniturePatterns *FrameMatFurniturePatterns1 = nullptr;
};
