#pragma once
// "Создание декора": name, depth and the two materials of the object a sketch becomes, and
// whether the drawing goes after the conversion. The values are remembered in the settings
// file by "По умолч.".
#include <QDialog>

class QCheckBox;
class QLineEdit;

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

    void done(int result) override;

private:
    QString FSettings;
    double FDepth = 16;
    bool FDeleteObjects = false;
    QLineEdit *eName, *eH, *lbMaterial1, *lbMaterial2;
    QCheckBox *cbDeleteObjects;
};
