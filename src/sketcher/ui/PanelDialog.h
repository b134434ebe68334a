#pragma once
// "Создание панели": the panel type, the plate and the edge of a panel made from a sketch. The
// rows come from the catalogue through `Choices` as two plain lists, or through the catalogue's
// material chooser when the main window gives one (`SetMaterialChooser`); "По умолч." remembers
// the choice in the settings file.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLayout;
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

// A material chooser made above this library: the dialog holds its frame in place of the plain
// lists, hands it the remembered names and reads the choice back.
struct TPanelMaterialChooser {
    QWidget *Frame = nullptr;
    // The remembered plate and edge names (either may be unknown) and whether an edge is used.
    std::function<void(const QString &plate, const QString &edge, bool isEdge)> Load;
    struct TChoice {
        QString plate;
        double thickness = 0;  // millimetres
        QString edge;
        bool isEdge = false;
    };
    std::function<TChoice()> Read;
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
    // Replaces the plain plate and edge lists; the dialog takes the frame over.
    void SetMaterialChooser(TPanelMaterialChooser chooser);
    QWidget *MaterialChooser() const { return FChooser.Frame; }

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
    double FThickness = 0;
    bool FEdgeUsed = true;
    TPanelMaterialChooser FChooser;
    QLayout *FMaterials = nullptr;
    QWidget *FMaterialLabel = nullptr;
    QComboBox *cbTypesPanel;
    QListWidget *lbPlates, *lbEdges;
    QCheckBox *cbIsEdge;
};
