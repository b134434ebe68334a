#pragma once
// "Настройки": the sketch options block. New sketches copy the current block; "OK" checks every
// number against its range and hands the new block to the active sketch.
#include "sketcher/SketchOptions.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TSketchOptionsDialog : public QDialog {
public:
    explicit TSketchOptionsDialog(QWidget *parent = nullptr);

    const TSketchOptions &CurrentBlock() const { return FCurrent; }
    // Shows the current block without blocking; "OK" with valid numbers calls OnApply.
    void ShowOptions();
    std::function<void(const TSketchOptions &)> OnApply;

    QLineEdit *Edit(const QString &name) const { return FEdits.value(name); }
    QCheckBox *Check(const QString &name) const { return FChecks.value(name); }
    QPushButton *Button(const QString &name) const;

private:
    void Fill(const TSketchOptions &block);
    void Standard() { Fill(TSketchOptions()); }
    void Ok();

    TSketchOptions FCurrent;
    TSketchOptions FWorking;
    QHash<QString, QLineEdit *> FEdits;
    QHash<QString, QCheckBox *> FChecks;
};
