#pragma once
// The tool page control of the main window: named pages in a stacked widget inside a dock.
// Later tool pages join with AddPage; ShowToolTab with an empty name leaves no page current
// (the dock hides), as does the dock's close button. The switch follows the view tools' rules
// (ViewTools::TToolTabs): leaving a sheet releases the tools of the mouse mode it belongs to. The pages of editors this program
// does not have are refused with an internal error before anything changes.
#include "viewtools/ToolTabs.h"

#include <QDockWidget>
#include <QString>
#include <QStringList>
#include <vector>

class QStackedWidget;

class TToolPages : public QDockWidget {
    Q_OBJECT
public:
    explicit TToolPages(QWidget *parent = nullptr);
    void AddPage(const QString &name, QWidget *page);
    QWidget *Page(const QString &name) const;
    // The names of every page, in the order they joined.
    QStringList PageNames() const;
    // A page lent to another host (closed here first when shown) and taken back into the stack.
    QWidget *LendPage(const QString &name);
    void ReturnPage(const QString &name);
    void ShowToolTab(const QString &name);
    // The current page's name; empty when no page is current.
    QString GetActiveToolTab() const;
    bool IsToolTabActive(const QString &name) const { return !name.isEmpty() && GetActiveToolTab() == name; }
    // Pages that are never shown.
    static bool IsForbiddenPage(const QString &name);
    // The rules over the sheet and the mouse mode; the window completes their host (tool
    // buttons, release of the object tools).
    ViewTools::TToolTabs &Rules() { return FRules; }
    ViewTools::TToolTabHost &Host() { return FRules.Host(); }
    void SetMouseMode(int mode, int param) { FRules.SetMouseMode(mode, param); }

signals:
    void ToolTabChanged(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Makes the page current without the rules.
    void SwitchTo(const QString &name);
    QStackedWidget *FStack;
    ViewTools::TToolTabs FRules;
    std::vector<std::pair<QString, QWidget *>> FPages;
    QString FActive;
};
