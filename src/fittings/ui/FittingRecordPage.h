#pragma once
// The record frame's own page of a fitting's name, vendor and holes. It is never shown: the
// settings editor beside the preview edits the record. Its handlers still do their work when
// called, on the record frame's current fitting.
#include <QTabWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;
class TFloatEdit;

namespace Catalogue {
struct TCatalogueTables;
class TDBRowFurniture;
class TDBRowHoleFurniture;
}

namespace Fittings {

class TFittingRecordPage : public QTabWidget {
    Q_OBJECT
public:
    explicit TFittingRecordPage(QWidget *parent = nullptr);

    void SetTables(Catalogue::TCatalogueTables *tables) { FTables = tables; }
    // The record frame's current fitting (none: every handler does nothing); its holes listed.
    void SetRow(Catalogue::TDBRowFurniture *row);

    // Rename from edName: refused with a message when another fitting has the name.
    void Rename();
    void UnitBtnClick();
    void btnNewHoleClick();
    void lbHolesClick();
    void lbHolesCheck(int position);
    void HoleEditExit(TFloatEdit *edit);
    void btnDelHoleClick();
    void btnHoleRotateClick();

    // Whether the preview has its 3D application: the hole handlers need it.
    std::function<bool()> HasPreview;
    std::function<void()> Repaint;
    std::function<void(Catalogue::TDBRowFurniture *)> OnBeforeRename, OnAfterRename;
    std::function<void(int32_t *result)> ChooseVendor;
    std::function<void(const QString &)> ShowMessage;
    // The first hole-picking word: cleared when the new-hole button is released.
    int32_t PickingWord = 0;

    const std::vector<Catalogue::TDBRowHoleFurniture *> &Holes() const { return FHoles; }

    QWidget *tsGenSettings = nullptr, *tsHoles = nullptr, *TabGuides = nullptr, *WorkPrice = nullptr;
    QLineEdit *edName = nullptr, *edArtikul = nullptr;
    TFloatEdit *feCost = nullptr, *feGRemoval = nullptr, *feGRotate = nullptr, *feRubricGuide = nullptr,
               *feLenghtGuide = nullptr, *feDiameter = nullptr, *feLength = nullptr, *feRemoval = nullptr;
    QComboBox *cbVendor = nullptr;
    QToolButton *UnitBtn = nullptr, *btnClass = nullptr, *btnNewHole = nullptr, *btnDelHole = nullptr,
                *btnHoleRotate = nullptr;
    QRadioButton *rbBinding = nullptr, *rbFacial = nullptr, *rbCorner = nullptr, *rbBuckle = nullptr, *rbHinged = nullptr,
                 *rbGuide = nullptr, *rbFace = nullptr, *rbEdge = nullptr;
    QListWidget *lbHoles = nullptr;

private:
    Catalogue::TDBRowHoleFurniture *SelectedHole() const;
    bool HolesReady() const;
    Catalogue::TCatalogueTables *FTables = nullptr;
    Catalogue::TDBRowFurniture *FRow = nullptr;
    std::vector<Catalogue::TDBRowHoleFurniture *> FHoles;
    bool FFilling = false;
};

// The vendors of the catalogue in table order, each with its key; the item of `vendor` chosen,
// or the last one when none has it and `lastWhenMissing`, else none.
void FillVendorCombo(QComboBox *combo, Catalogue::TCatalogueTables *tables, int32_t vendor, bool lastWhenMissing);

// The vendor dialog for the fitting: a chosen vendor becomes its VendorID (the row posted) and
// the combo is filled again; nothing without a row or when the dialog chose none.
void ChooseFittingVendor(Catalogue::TDBRowFurniture *row, const std::function<void(int32_t *)> &choose, QComboBox *combo,
                         Catalogue::TCatalogueTables *tables, bool lastWhenMissing);

}
