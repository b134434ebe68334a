#pragma once
// "Замена фурнитуры": picks a fitting of the catalogue, either in a modal run with OK and
// Cancel or in a window that stays open and reports every fitting pressed at once.
#include <QDialog>
#include <cstdint>
#include <functional>

class TInfoFurnitureTree;
class QPushButton;
class QWidget;

namespace Catalogue {
class TAFolderBase;
class TDBRowFurniture;
class TFrameABaseFolderTree;
struct TCatalogueTables;
}

namespace Fittings {

class TFormDBSelFurniture : public QDialog {
    Q_OBJECT
public:
    explicit TFormDBSelFurniture(QWidget *parent = nullptr);
    void SetTables(Catalogue::TCatalogueTables *tables);
    void SelectRow(Catalogue::TAFolderBase *row);
    void SetFilter(uint8_t mask, std::function<bool(Catalogue::TAFolderBase *)> filter);
    // A modal run with OK and Cancel: true on OK. The run starts with no fitting picked and
    // tells no window that stays open about its picks; the caller reads SelectedFitting.
    bool Execute();
    // A pressed row: a fitting becomes the picked one (and is reported), anything else is ignored.
    void FittingPicked(Catalogue::TAFolderBase *row);

    Catalogue::TDBRowFurniture *SelectedFitting = nullptr;
    std::function<void(Catalogue::TDBRowFurniture *)> OnFittingSelect;

    Catalogue::TFrameABaseFolderTree *FrameABaseFolderTree1 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool FRunning = false;
};

// A fitting row of Type 1 (facial); the facial frame's chooser admits only these.
bool IsFacialRow(const Catalogue::TAFolderBase *row);

// Opens the chooser without waiting (made under `owner` on first use, over the catalogue of the
// tree's fittings), admitting the fitting rows of one Type, with the row named `current` chosen;
// every fitting pressed goes to `chosen`.
void OpenTypeChooser(TFormDBSelFurniture *&chooser, QWidget *owner, const TInfoFurnitureTree *tree, int32_t type,
                     const QString &current,
                     std::function<void(Catalogue::TDBRowFurniture *)> chosen);

}
