#pragma once
// The draft window's test scene: two boxes, and the helpers that find their entries, click on
// the panes and count the drawing's dark pixels.
#include "DraftFixture.h"

#include "drafts/ui/DraftWindowForm.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cmath>
#include <utility>
#include <vector>

namespace DraftWindowFixture {

using namespace Drafts;
using namespace DraftFixture;

struct TTwoBoxes {
    CFurnitureTree Tree;
    CDataNode *Wide, *Tall;
    TTwoBoxes()
    {
        Wide = AddBox(Tree, {1.2f, 0.6f, 0.5f});
        Wide->GetAbout()->m_Product.name = QStringLiteral("Тумба");
        Tall = AddBox(Tree, {0.4f, 2, 0.5f});
        Tall->GetAbout()->m_vPosition = {2, 0, 0};
        Tall->GetAbout()->UpdateMatrix();
        Tall->GetAbout()->m_Product.name = QStringLiteral("Пенал");
        Tree.ApplyAllMatrices();
    }
};

// The two boxes listed in a shown draft window.
struct TShownTwoBoxes {
    QTemporaryDir Dir;
    TTwoBoxes Scene;
    TDraftState State;
    TDraftWindowDlg W{State, Dir.path()};
    TShownTwoBoxes()
    {
        W.show();
        QApplication::processEvents();
        W.FillObjectsTree(&Scene.Tree);
    }
};

inline int EntryOf(const TDraftWindowDlg &w, CFurnitureNode *node)
{
    const auto &entries = w.Listing().Entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Node == node && !entries[i].Exploded) return int(i);
    return -1;
}

// A click of the left button at a point of the draft panes (host pixels), on the view's window.
inline void ClickAt(TDraftWindowDlg &w, QPoint host)
{
    for (C3DViewWidget *view : w.findChildren<C3DViewWidget *>()) {
        if (view->View() != 0) continue;
        const QPointF p(host - view->pos());
        for (const auto &[type, buttons] : std::vector<std::pair<QEvent::Type, Qt::MouseButtons>>{
                 {QEvent::MouseMove, Qt::NoButton}, {QEvent::MouseButtonPress, Qt::LeftButton}, {QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent event(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        }
    }
}

inline QPoint HostPoint(TDraftWindowDlg &w, const D3DVECTOR &p)
{
    float x = 0, y = 0;
    w.App()->ProjectToScreen(p, x, y);
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

// Dark pixels of the sheet: the drawing's lines.
inline int DarkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 80) ++n;
    return n;
}

}
