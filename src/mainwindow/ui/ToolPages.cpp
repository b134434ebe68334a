/*
 * Keeps named pages in a stacked widget inside a dock and tracks which one is current. A request
 * enters through ShowToolTab, goes to the rules object, and comes back through the host callback
 * SetCurrent into SwitchTo, the only place that writes FActive. FPages keeps its entry for a page
 * even while the page is lent out, so Page still finds it and ReturnPage can put it back.
 */
#include "mainwindow/ui/ToolPages.h"

#include "engine/Camera.h"
#include "framework/Error.h"

#include <QCloseEvent>
#include <QStackedWidget>
#include <QStringList>

TToolPages::TToolPages(QWidget *parent) : QDockWidget(parent), FStack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("ToolPages"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
    setWidget(FStack);
    hide();
    ViewTools::TToolTabHost &host = FRules.Host();
    host.Current = [this] { return FActive; };
    host.SetCurrent = [this](const QString &name) { SwitchTo(name); };
    host.PanelVisible = [this] { return !isHidden(); };
    host.ShowPanel = [this](bool on) { setVisible(on); };
    host.Mode = [] { return GetMouseMode(); };
    host.Param = [] { return GetMouseModeParam(); };
    // The leading :: picks the free function; without it the name lookup would stop at the member
    // SetMouseMode, which goes back into FRules.
    host.Store = [](int mode, int param) { ::SetMouseMode(mode, param); };
}

void TToolPages::AddPage(const QString &name, QWidget *page)
{
    page->setObjectName(name);
    // Only the current page asks for room: a wide page (the curve editor's palette) must not
    // squeeze the views while a narrow one is shown.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FPages.emplace_back(name, page);
    FStack->addWidget(page);
}

QWidget *TToolPages::Page(const QString &name) const
{
    for (const auto &[n, page] : FPages)
        if (n == name) return page;
    return nullptr;
}

QStringList TToolPages::PageNames() const
{
    QStringList names;
    for (const auto &entry : FPages) names << entry.first;
    return names;
}

QWidget *TToolPages::LendPage(const QString &name)
{
    QWidget *page = Page(name);
    if (!page) return nullptr;
    // Closing the page first keeps FActive from naming a page that has left the stack.
    if (FActive == name) ShowToolTab(QString());
    // Removal does not delete the widget, so the borrower gets a live page that FPages still
    // lists.
    FStack->removeWidget(page);
    return page;
}

void TToolPages::ReturnPage(const QString &name)
{
    // A negative index means the page is out of the stack; returning a page twice, or under an
    // unknown name, changes nothing.
    if (QWidget *page = Page(name); page && FStack->indexOf(page) < 0) {
        page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        FStack->addWidget(page);
    }
}

bool TToolPages::IsForbiddenPage(const QString &name)
{
    // The mesh editor, the furniture designer, the edge and fitting banding and the modelling
    // page: their editors are not part of this program.
    static const QStringList forbidden{QStringLiteral("tcEditMesh"), QStringLiteral("tcFurnitureDesigner"),
                                       QStringLiteral("tcEdgebanding"), QStringLiteral("tcFixturebanding"),
                                       QStringLiteral("24")};
    return forbidden.contains(name);
}

void TToolPages::ShowToolTab(const QString &name)
{
    NK_CHECK_TEXT(!IsForbiddenPage(name), "FALSE");
    // An unknown name is turned into the empty one, so asking for a missing page closes the
    // current page instead of leaving it shown.
    FRules.ShowToolTab(Page(name) ? name : QString());
}

void TToolPages::SwitchTo(const QString &name)
{
    QWidget *page = Page(name);
    FActive = page ? name : QString();
    if (page) {
        if (QWidget *previous = FStack->currentWidget(); previous && previous != page)
            previous->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        FStack->setCurrentWidget(page);
        FStack->adjustSize();
        setWindowTitle(page->windowTitle());
        show();
    } else {
        hide();
    }
    // Sent on each switch, also when the page stays the same or none is current; listeners must
    // accept an empty name.
    emit ToolTabChanged(FActive);
}

QString TToolPages::GetActiveToolTab() const { return FActive; }

void TToolPages::closeEvent(QCloseEvent *event)
{
    // Closed by the user: no page is current, the tools of the page are released.
    ShowToolTab(QString());
    QDockWidget::closeEvent(event);
}
