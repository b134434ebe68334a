#pragma once
// Small dialogs of the program: the about box, the size form of an imported object (its sizes
// kept in proportion to those it opened with), the caption text editor (text, font and
// alignment), the overflow report, and two plain progress windows: "Загрузка" and the one of a
// material catalogue adding many items.
#include "startup/ui/NkForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPlainTextEdit;
class QToolButton;

class TAboutBox : public TNkForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

class TFImportForm : public TNkForm {
    Q_OBJECT
public:
    explicit TFImportForm(QWidget *parent = nullptr);
    // A size typed (0 height, 1 width, 2 depth): with the proportions kept, the other two follow
    // the factor against the sizes the dialog opened with. A text that is no whole number, or a
    // size that opened as 0, changes nothing.
    void SizeChanged(int index);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QCheckBox *cbSaveSizes;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int FOpening[3] = {};
    bool FReady = false;
};

class TTEditMemo : public TNkForm {
    Q_OBJECT
public:
    explicit TTEditMemo(QWidget *parent = nullptr);
    bool Saved() const { return FSaved; }
    // The font dialog (a test seam): the chosen font, or nothing when cancelled.
    std::function<bool(QFont &font)> ChooseFont;

    QPlainTextEdit *Memo1;
    QToolButton *TextLeft, *TextCenter, *TextRight;
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SpeedButton3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FSaved = false;
    Qt::Alignment FAlignment = Qt::AlignLeft;
};

// "  Переполнение !": two lines of report and "OK".
class TFormError : public TNkForm {
    Q_OBJECT
public:
    explicit TFormError(QWidget *parent = nullptr);
    // Shows the two lines modally.
    void Report(const QString &first, const QString &second);
    QLabel *Label1, *Label2;
};

// "Загрузка": "Пожалуйста подождите !" over a gauge of 0 to 100; stays on top, not modal.
class TProgress2 : public TNkForm {
    Q_OBJECT
public:
    explicit TProgress2(QWidget *parent = nullptr);
    QProgressBar *ProgressBar;
};

// The gauge of adding many items to a material catalogue: its user sets the caption and the
// count, steps once per item and finishes; the window stays on top and has no close button.
class TMaterialAddProgressDlg : public TNkForm {
    Q_OBJECT
public:
    explicit TMaterialAddProgressDlg(QWidget *parent = nullptr);
    void Start(const QString &caption, int count);
    void Step();
    void Finish();
    QProgressBar *Progress;
};
