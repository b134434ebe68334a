#pragma once
// "Создание декора": name, depth and the two materials of the object a sketch becomes, and
// whether the drawing goes after the conversion. The values are remembered in the settings
// file by "По умолч.".
#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TMake3DParam : public QDialog {
public:
    explicit TMake3DParam(QString settingsFile, QWidget *parent = nullptr);

    // Loads the remembered values and shows the dialog modally; true for OK.
    bool ShowDialog();
    double Depth() const { return FDepth; }
    QString Name() const;
    QString FaceMaterial() const;
    QString BackMaterial() const;
    bool DeleteObjects() const { return FDeleteObjects; }
    void SaveDefaults();

    QLineEdit *NameEdit() const { return eName; }
    QLineEdit *DepthEdit() const { return eH; }
    QCheckBox *DeleteBox() const { return cbDeleteObjects; }
    // "Заменить" and the picture of side 1 (face) or 2 (back).
    QPushButton *ReplaceButton(int side) const { return side == 1 ? btMaterial1 : btMaterial2; }
    QToolButton *Picture(int side) const { return side == 1 ? im1 : im2; }

    // The program's material chooser, opened without blocking with the side's material chosen;
    // `picked` takes the name of a material chosen there (none: "Заменить" does nothing).
    std::function<void(const QString &current, std::function<void(const QString &)> picked)> ChooseMaterial;
    // Detaches and hides the chooser when the dialog closes.
    std::function<void()> CloseChooser;
    // A material's picture by name (none: no pictures).
    std::function<QImage(const QString &)> MaterialPicture;

    void done(int result) override;

private:
    void Replace(int side);
    void ShowPictures();

    QString FSettings;
    double FDepth = 16;
    bool FDeleteObjects = false;
    QLineEdit *eName, *eH, *lbMaterial1, *lbMaterial2;
    QCheckBox *cbDeleteObjects;
    QPushButton *btMaterial1, *btMaterial2;
    QToolButton *im1, *im2;
};
