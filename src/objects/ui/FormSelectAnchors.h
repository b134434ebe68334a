#pragma once
// The anchor editor "Привязки": one line per base article placed in the room; for a ticked line
// the article of the product to anchor, a priority, offsets (millimetres) and flags are chosen,
// and saving writes anchor rows measured from the objects as they stand.
#include "objects/AnchorEditing.h"

#include <QDialog>
#include <QGroupBox>

class CFurnitureTree;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TFloatEdit;

namespace Objects {

class TFrameAnchors : public QGroupBox {
    Q_OBJECT
public:
    explicit TFrameAnchors(QWidget *parent = nullptr);
    void EnableEditing(bool enabled);
    void lblNameClick();
    void AnchorArticleChange();
    // The line as the frame shows it.
    TAnchorLine Line() const;

    QPushButton *lblName = nullptr;
    QCheckBox *IsSave = nullptr, *chkAnchorReplace = nullptr, *chkAnchorInvisible = nullptr, *chkAnchorLeashes = nullptr;
    QLineEdit *Article = nullptr, *edtAnchorName = nullptr, *Priority = nullptr;
    QLabel *imgPreview = nullptr, *imgAnchorPreview = nullptr, *lbl1 = nullptr;
    QComboBox *AnchorArticle = nullptr;
    TFloatEdit *feOffsX = nullptr, *feOffsY = nullptr, *feOffsZ = nullptr;
    QGroupBox *grpOffset = nullptr;
    std::vector<QLabel *> OffsetLabels;
};

class TFormSelectAnchors : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectAnchors(QWidget *parent = nullptr);

    void SetDatabases(TObjectDatabases *db) { FDb = db; }
    void SetTree(CFurnitureTree *tree) { FTree = tree; }
    // Fills the lines from the room (also on every showing).
    void FormShow();
    void btnSaveClick();
    void FillFrame(TFrameAnchors *frame, const QString &article, const QString &name);
    const std::vector<TFrameAnchors *> &Frames() const { return FFrames; }

    // Wall openings' models get no line.
    std::function<bool(CFurnitureNode *)> IsOpeningModel;
    // The overwrite question (Yes: true); none asks with a question box.
    std::function<bool(const QString &)> AskOverwrite;

    QPushButton *btnSave = nullptr, *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FreeFrames();
    TObjectDatabases *FDb = nullptr;
    CFurnitureTree *FTree = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *FLines = nullptr;
    QVBoxLayout *FLinesLayout = nullptr;
    std::vector<TFrameAnchors *> FFrames;
};

}
