#pragma once
// "Создание панели": the panel type, the plate and the edge of a panel made from a sketch. The
// rows come from the catalogue through `Choices` (two plain lists until a material chooser
// exists); "По умолч." remembers the choice in the settings file.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

struct TPanelChoices {
    struct TPlate {
        QString name;
        double thickness = 16;  // millimetres
    };
    QStringList types;
    std::vector<TPlate> plates;
    QStringList edges;
};

class TFMake3DPanel : public QDialog {
public:
    explicit TFMake3DPanel(QString settingsFile, QWidget *parent = nullptr);

    std::function<TPanelChoices()> Choices;
    // Fills the lists, reads the remembered choice and shows the dialog modally; true for OK,
    // which takes the lists' current rows as the chosen plate and edge.
    bool Execute();
    // The selected panel type, else "Панель".
    QString PanelName() const;
    // Empty when none is chosen.
    const QString &ChosenPlate() const { return FPlate; }
    const QString &ChosenEdge() const { return FEdge; }
    // The chosen plate's thickness; 16 without a plate.
    double Thickness() const;
    void SaveDefaults();

    QComboBox *TypesBox() const { return cbTypesPanel; }
    QListWidget *PlateList() const { return lbPlates; }
    QListWidget *EdgeList() const { return lbEdges; }
    QCheckBox *EdgeBox() const { return cbIsEdge; }
    QPushButton *Button(const QString &name) const;

private:
    void Fill();
    void ReadSettings();
    void TakeCurrent();

    QString FSettings;
    TPanelChoices FChoices;
    QString FPlate, FEdge;
    QComboBox *cbTypesPanel;
    QListWidget *lbPlates, *lbEdges;
    QCheckBox *cbIsEdge;
};
