/*
 * Gives the partition and shelf pages their shared steps: watching and filling millimetre edits,
 * redrawing a cabinet, showing it again after undo, and moving a part to another base. Model
 * lengths are in metres and edits in millimetres, so the conversion happens on display.
 */
#include "nodeframes/ui/SectionPartPage.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoTree.h"
#include "nodeframes/NodeNumbers.h"
#include "nodeframes/PartitionNumbers.h"

#include <QEvent>
#include <QKeyEvent>

namespace {
class TPartEditWatch : public QObject {
public:
    TPartEditWatch(QObject *parent, std::function<void()> told) : QObject(parent), FTold(std::move(told)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter followed by leaving the edit calls FTold twice, so the callback must bear being
        // repeated. The filter runs before the edit handles the key itself, and it does not
        // swallow it.
        if (event->type() == QEvent::FocusOut) FTold();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) FTold();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FTold;
};
}

namespace SectionPartPage {

void WatchEdit(TFloatEdit *edit, std::function<void()> told) { edit->installEventFilter(new TPartEditWatch(edit, std::move(told))); }

// For example, 0.0125 m is 12.5 mm and is shown as 12, while 13.5 mm is shown as 14.
void ShowMetres(TFloatEdit *edit, double metres) { edit->WriteValue(NodeFrames::RoundHalfEven(metres * 1000)); }

void Render(TCupboard *cupboard)
{
    if (cupboard && cupboard->FTree)
        if (auto *app = dynamic_cast<CMyD3DApp *>(cupboard->FTree->GetD3DApp())) app->Render();
}

void ShowAfterUndo(uint64_t cupboardId, const TCupboard *current, const std::function<void(TCupboard *)> &show)
{
    // The cabinet is looked up by identifier, so an undo step need not hold a pointer that could
    // outlive it.
    TCupboard *c = TCupboard::FindById(cupboardId);
    if (!c) return;
    if (c == current) show(c);
    c->Refresh();
    Render(c);
}

bool TakeNewBase(TBorderSection *part, const TFrameBasePanel *chooser)
{
    TBasePanel chosen;
    chooser->GetBasePanel(chosen);
    chosen.Number = -1;
    // Everything that can fail is checked before the first write to the part, so a false answer
    // leaves it untouched.
    TDependPanel *old = part->FBase.GetPanel();
    if (!old || !chosen.Panel) return false;
    const bool vertical = part->IsVertical();
    // The old base's coordinate has to be read while FBase still names it; after the assignment
    // below, the shift between the two bases could no longer be worked out.
    const double kept = NodeFrames::PositionOnNewBase(part->GetPosition()->Value(),
                                                      NodeFrames::BaseCoordinate(old, part->FBase.Side, vertical),
                                                      NodeFrames::BaseCoordinate(chosen.Panel, chosen.Side, vertical));
    part->GetPosition()->SetAbsValue(kept);
    part->FBase = chosen;
    return true;
}

}
