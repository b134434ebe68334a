/*
 * Builds the form with the two smoothing counts and drives a TSmoothingRun from it. SetParts opens
 * the run, a change of either edit passes both counts to the run and then tells the host, and
 * EndSmoothing closes it and hands back the starting meshes. While no run is open, a change of the
 * edits does nothing.
 */
#include "modelling/ui/SmoothFrame.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QGridLayout>
#include <QLabel>

TfSmooth::TfSmooth(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fSmooth1"));
    auto *grid = new QGridLayout(this);
    const auto addRow = [this, grid](int row, const char *caption, const char *labelName, const char *editName, double max) {
        auto *label = new QLabel(TranslateText(QString::fromUtf8(caption)), this);
        label->setObjectName(QString::fromLatin1(labelName));
        auto *edit = new TFloatEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->SetInteger(true);
        edit->SetIncrement(1);
        edit->WriteMin(0);
        edit->WriteMax(max);
        edit->WriteValue(0);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        // Connected after the limits and the first value are written, so setting up the edit does
        // not call Recompute.
        connect(edit, &TFloatEdit::OnChange, this, [this](QObject *) { Recompute(); });
        return std::pair{label, edit};
    };
    std::tie(Label1, feIterationsCount) = addRow(0, "Итерации", "Label1", "feIterationsCount", 255);
    std::tie(Label2, feSubdivisionsCount) = addRow(1, "Разбиения", "Label2", "feSubdivisionsCount", 4);
    grid->setRowStretch(2, 1);
}

void TfSmooth::SetParts(std::vector<Obj *> meshes, std::vector<VertexFlags> flags)
{
    // Zeroed before Begin, so a change notice raised here cannot reach the new meshes.
    feIterationsCount->WriteValue(0);
    feSubdivisionsCount->WriteValue(0);
    FRun.Begin(std::move(meshes), std::move(flags));
}

std::vector<Obj> TfSmooth::EndSmoothing()
{
    if (!FRun.IsOpen()) return {};
    return FRun.End();
}

void TfSmooth::Recompute()
{
    if (!FRun.IsOpen()) return;
    // Asked before the run works through its mesh pointers, which it does not own. The start
    // copies End returns are dropped, and the host is not called.
    if (MeshesAlive && !MeshesAlive()) {
        FRun.End();
        return;
    }
    FRun.Recompute(int(feIterationsCount->Value()), int(feSubdivisionsCount->Value()));
    if (OnRecomputed) OnRecomputed();
}
