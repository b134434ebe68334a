#pragma once
// The layout dialog ("Расположение окон"): twelve layout buttons in one group, "Применить" and
// "Отмена", and a preview of the chosen layout. In choose-only mode "Применить" only closes the
// dialog with OK.
#include "viewtools/Layouts.h"

#include <QDialog>
#include <functional>

class QButtonGroup;

class TformCameraSetups : public QDialog {
    Q_OBJECT
public:
    explicit TformCameraSetups(QWidget *parent = nullptr);
    bool ChooseOnly = false;
    std::function<void(int layout)> ApplyLayout;
    int Layout() const;
    void SetLayout(int layout); // outside 1 to 12: layout 1
    void Button1Click();
    // The preview's caption of a view (the window's camera menu items give theirs).
    std::function<QString(ViewTools::TProjection)> Caption;
    QWidget *PaintBox1 = nullptr;

private:
    QButtonGroup *FButtons;
};
