#pragma once
// The tool page control of the main window: named pages in a stacked widget inside a dock.
// Later tool pages join with AddPage; ShowToolTab with an empty name leaves no page current
// (the dock hides). Before the current page changes the window releases its object tools
// (ReleaseTools, given the page about to show); leaving no page current also raises the tool
// buttons of the pages (RaiseToolButtons). The pages of editors this program does not have
// are refused with an internal error before anything changes.
#include <QDockWidget>
#include <QString>
#include <functional>
#include <vector>

class QStackedWidget;

class TToolPages : public QDockWidget {
    Q_OBJECT
public:
    explicit TToolPages(QWidget *parent = nullptr);
    void AddPage(const QString &name, QWidget *page);
    QWidget *Page(const QString &name) const;
    void ShowToolTab(const QString &name);
    // The current page's name; empty when no page is current.
    QString GetActiveToolTab() const;
    bool IsToolTabActive(const QString &name) const { return !name.isEmpty() && GetActiveToolTab() == name; }
    // Pages that are never shown.
    static bool IsForbiddenPage(const QString &name);

    std::function<void(const QString &sheet)> ReleaseTools;
    std::function<void()> RaiseToolButtons;

signals:
    void ToolTabChanged(const QString &name);

private:
    QStackedWidget *FStack;
    std::vector<std::pair<QString, QWidget *>> FPages;
    QString FActive;
};
