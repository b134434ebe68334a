/*
 * Builds a chooser with a catalogue tree above a list, and a floating tool window around it. A
 * choice travels outwards through callbacks: the frame's OnSelect calls the form's RelaySelect,
 * which calls the form's own OnSelect. The window hands itself to the placement helpers whenever
 * it is shown or hidden.
 */
#include "catalogue/ui/SystemCoupeChooser.h"

#include "catalogue/ui/ChooserPlacement.h"
#include "catalogue/ui/FrameABaseFolder.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "framework/Translate.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace Catalogue {

TFrameDBSelSystemCoupe::TFrameDBSelSystemCoupe(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameDBSelSystemCoupe"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // A widget created with a splitter as its parent joins it at once, so the order of creation
    // puts Panel1 on top and Panel2 below.
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *treeLayout = new QVBoxLayout(Panel1);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    FrameABaseTree1 = new TFrameABaseTree(Panel1);
    treeLayout->addWidget(FrameABaseTree1);
    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *listLayout = new QVBoxLayout(Panel2);
    listLayout->setContentsMargins(0, 0, 0, 0);
    FrameABaseFolder1 = new TFrameABaseFolder(Panel2);
    listLayout->addWidget(FrameABaseFolder1);
    layout->addWidget(Splitter1);
}

TFormDBSelSystemCoupe::TFormDBSelSystemCoupe(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormDBSelSystemCoupe"));
    setWindowTitle(TranslateText(QStringLiteral("Выбор системы купе")));
    resize(300, 520);
    auto *layout = new QVBoxLayout(this);
    FrameDBSelSystemCoupe1 = new TFrameDBSelSystemCoupe(this);
    layout->addWidget(FrameDBSelSystemCoupe1);
    // The form's OnSelect is looked up when a choice arrives, so it can be set or replaced after
    // construction.
    FrameDBSelSystemCoupe1->OnSelect = [this](int32_t value) { RelaySelect(value); };
}

void TFormDBSelSystemCoupe::RelaySelect(int32_t value)
{
    // Calling an empty std::function throws, so without a listener the choice is dropped.
    if (OnSelect) OnSelect(value);
}

void TFormDBSelSystemCoupe::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RestoreChooserPlacement(this);
}

void TFormDBSelSystemCoupe::hideEvent(QHideEvent *event)
{
    // Saved on each hide, not only on destruction, so the next show has a placement to restore.
    SaveChooserPlacement(this);
    QWidget::hideEvent(event);
}

} // namespace Catalogue
