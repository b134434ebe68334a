#pragma once
// The layout dialog ("Расположение окон"): twelve layout buttons in one group, "Применить" and
// "Отмена". In choose-only mode "Применить" only closes the dialog with OK.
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

private:
    QButtonGroup *FButtons;
};
