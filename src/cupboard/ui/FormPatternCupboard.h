#pragma once
// The pattern dialog: the stored cabinet patterns with their previews. In add mode it stores
// the given cabinet as a new pattern with the kinds of data checked; in choose mode the user
// picks a pattern and the kinds of its data to apply. The window makes it at start (the list
// comes from the cabinet data file) and destroys it at exit (the list goes back there).
#include "cupboard/CupboardPatterns.h"

#include <QDialog>
#include <array>
#include <utility>
#include <QStringList>
#include <functional>

struct TCabinetDefaults;  // cupboard/PartDefaults.h
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QTabWidget;
class QToolButton;
class TCupboard;

class TFormPatternCupboard : public QDialog {
    Q_OBJECT
public:
    explicit TFormPatternCupboard(QWidget *parent = nullptr);

    // The list from the cabinet data file, and back into it; the failures as texts to show.
    // The cabinet data file's records: the patterns and the defaults of a document's cabinets.
    QStringList Load(TCabinetDefaults &defaults, const QString &file = {});
    QStringList Store(TCabinetDefaults &defaults, const QString &file = {});
    void SetAddMode(bool add);
    void Refresh();
    // The OR of the boxes both checked and enabled.
    uint32_t CollectOptions() const;

    TPatternCupboard *FCurrent = nullptr;
    bool FAddMode = false;
    TCupboard *FCupboard = nullptr;
    TPatternsCupboard FPatterns;
    // The picture file for a preview (empty: cancelled); a file dialog by default.
    std::function<QString()> ChoosePicture;
    // A picture that does not load is told here; a message box by default.
    std::function<void(const QString &)> ShowError;

    QTabWidget *PageControl1 = nullptr;
    QWidget *tcPatterns = nullptr, *TabSheet2 = nullptr, *Panel1 = nullptr;
    QListWidget *ListPatterns = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    QToolButton *btnAdd = nullptr, *btnApply = nullptr, *btnDel = nullptr;
    QLabel *pbPreview = nullptr;
    QCheckBox *cbGabarits = nullptr, *cbArrange = nullptr, *cbMaterial = nullptr, *cbSections = nullptr,
              *cbFronts = nullptr, *cbName = nullptr, *cbImport = nullptr;

public slots:
    void ListPatternsMouseDown();
    // Choose mode: the selected pattern becomes the chosen one with the boxes' options.
    void ListPatternsDblClick();
    void btnApplyClick();
    void btnAddClick();
    void btnDelClick();
    // The sizes and partitions boxes gate the boxes nested in them.
    void cbGabaritsClick();
    void cbSectionsClick();
    void cbArrangeClick();
    void cbMaterialClick();
    void cbFrontsClick();
    void cbNameClick(); // also the import box's
    // A picture stretched over the current pattern's preview.
    void pbPreviewDblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each check box with the option bits it stands for.
    std::array<std::pair<QCheckBox *, uint32_t>, 7> Boxes() const;
    void StoreApplyOptions();
    void EnableNested();
    void EnableFronts();
    void ChooseSelected();
    int SelectedIndex() const;
    bool FRefreshing = false;
};
