#pragma once
// Drives the objects catalogue of a real main window with the mouse: its list (folders opened
// by a double click, products pressed) and view 0, where a pressed product is inserted by the
// first move and dropped by a click.
#include "catalogue/ui/FrameABaseTree.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>

#include <optional>

struct TCatalogueDriver {
    TSDIAppForm *Form = nullptr;

    QAction *Command(const char *name) const { return Form->findChild<QAction *>(QString::fromLatin1(name)); }
    Objects::TFrameObjectsFolderTree *Browser() const { return Form->findChild<Objects::TFrameObjectsFolderTree *>(); }
    QListWidget *List() const { return Browser()->FrameABaseFolderTree1->List->ListView; }
    void ListMouse(QEvent::Type type, QPoint p) const
    {
        QMouseEvent e(type, p, List()->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &e);
    }
    // The middle of the named item, scrolled into sight; none when the list lacks it.
    std::optional<QPoint> ItemAt(const QString &name) const
    {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == name) {
                List()->scrollToItem(List()->item(i));
                return List()->visualItemRect(List()->item(i)).center();
            }
        return std::nullopt;
    }
    // A double click as Qt delivers it (the second press comes before the double click) opens
    // the folder and arms nothing.
    bool OpenFolder(const QString &name) const
    {
        const auto at = ItemAt(name);
        if (!at) return false;
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                               QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            ListMouse(t, *at);
        return true;
    }
    bool PressProduct(const QString &name) const
    {
        const auto at = ItemAt(name);
        if (!at) return false;
        ListMouse(QEvent::MouseButtonPress, *at);
        ListMouse(QEvent::MouseButtonRelease, *at);
        return true;
    }
    C3DViewWidget *View() const
    {
        for (C3DViewWidget *w : Form->DrawPanel()->findChildren<C3DViewWidget *>())
            if (w->View() == 0) return w;
        return nullptr;
    }
    // A mouse event at a point of the drawing panel, sent to view 0's widget.
    void ViewMouse(QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        C3DViewWidget *view = View();
        const QPointF p(panel - view->pos());
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void Click(QPoint panel) const
    {
        ViewMouse(QEvent::MouseButtonPress, panel, Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, panel, Qt::LeftButton, Qt::NoButton);
    }
    int TopCount() const
    {
        int n = 0;
        for (CFurnitureNode *x = Form->FurnitureTree()->GetFirst(); x; x = x->GetNext()) ++n;
        return n;
    }
};
