#include "mainwindow/ui/NewProjectDlg.h"

#include "controls/ui/FloatEdit.h"
#include "framework/IniFile.h"
#include "mainwindow/ui/MainToolBar.h"
#include "startup/Translation.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Folds the template group when its caption line is clicked.
class TFoldingGroup : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    std::function<void()> OnCaptionClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->position().y() < 16 && OnCaptionClick) OnCaptionClick();
        QGroupBox::mousePressEvent(event);
    }
};
}

TNewProjectDlg::TNewProjectDlg(TNewProjectHost host, QWidget *parent)
    : TNkForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      FHost(std::move(host))
{
    setObjectName(QStringLiteral("NewProjectDlg"));
    setWindowTitle(NkText("Новый проект"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *sizes = new QGridLayout;
    const struct {
        TFloatEdit **edit;
        const char *name, *label;
        double value;
    } rows[] = {{&RoomWidth, "RoomWidth", "Длина:", 5000},
                {&RoomLength, "RoomLength", "Ширина:", 5000},
                {&RoomHeight, "RoomHeight", "Высота:", 2700}};
    int row = 0;
    for (const auto &r : rows) {
        auto *edit = new TFloatEdit(this);
        edit->setObjectName(QString::fromLatin1(r.name));
        edit->SetSpinWidth(0);
        edit->WriteMin(0);
        edit->WriteMax(10000000);
        edit->SetIncrement(1);
        edit->WriteValue(r.value);
        *r.edit = edit;
        sizes->addWidget(new QLabel(NkText(r.label), this), row, 0);
        sizes->addWidget(edit, row, 1);
        sizes->addWidget(new QLabel(NkText("мм"), this), row, 2);
        ++row;
    }
    layout->addLayout(sizes);

    auto *group = new TFoldingGroup(QStringLiteral("[ - ]"), this);
    GroupBox1 = group;
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    group->OnCaptionClick = [this] { GroupBox1Click(); };
    auto *templates = new QHBoxLayout(GroupBox1);
    FTemplates = new QButtonGroup(this);
    FTemplates->setExclusive(false);
    const struct {
        QToolButton **button;
        const char *name, *icon, *hint;
    } kinds[] = {{&Templ1, "Templ1", "nk-room", "Замкнутое помещение"},
                 {&Templ2, "Templ2", "nk-bind-lines", "Угол"},
                 {&Templ3, "Templ3", "nk-opening", "Три стены"}};
    for (const auto &k : kinds) {
        auto *b = new QToolButton(GroupBox1);
        b->setObjectName(QString::fromLatin1(k.name));
        b->setCheckable(true);
        b->setIcon(TMainToolBar::Icon(QString::fromLatin1(k.icon)));
        b->setIconSize(QSize(40, 40));
        b->setToolTip(NkText(k.hint));
        templates->addWidget(b);
        *k.button = b;
        // At most one down; all may be up.
        connect(b, &QToolButton::toggled, this, [this, b](bool down) {
            if (!down) return;
            for (QToolButton *other : {Templ1, Templ2, Templ3})
                if (other && other != b) other->setChecked(false);
        });
    }
    Templ3->setChecked(true);
    layout->addWidget(GroupBox1);

    auto *buttons = new QHBoxLayout;
    CreateBtn = new QPushButton(NkText("Создать"), this);
    CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
    CreateBtn->setToolTip(NkText("Создать проект с заданными параметрами"));
    CreateBtn->setDefault(true);
    LoadBtn = new QPushButton(NkText("Открыть"), this);
    LoadBtn->setObjectName(QStringLiteral("LoadBtn"));
    LoadBtn->setToolTip(NkText("Загрузить файл проекта"));
    CloseBtn = new QPushButton(NkText("Без стен"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {CreateBtn, LoadBtn, CloseBtn}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(CreateBtn, &QPushButton::clicked, this, &TNewProjectDlg::CreateBtnClick);
    connect(LoadBtn, &QPushButton::clicked, this, &TNewProjectDlg::LoadBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TNewProjectDlg::CloseBtnClick);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FGroupHeight = GroupBox1->sizeHint().height();
    FinishCreate();
}

TRoomTemplate TNewProjectDlg::Template() const
{
    if (Templ1->isChecked()) return TRoomTemplate::Closed;
    if (Templ2->isChecked()) return TRoomTemplate::Corner;
    if (Templ3->isChecked()) return TRoomTemplate::ThreeWalls;
    return TRoomTemplate::None;
}

void TNewProjectDlg::SetTemplate(TRoomTemplate kind)
{
    Templ1->setChecked(kind == TRoomTemplate::Closed);
    Templ2->setChecked(kind == TRoomTemplate::Corner);
    Templ3->setChecked(kind == TRoomTemplate::ThreeWalls);
}

TNewRoomSizes TNewProjectDlg::Sizes() const
{
    return NewRoomSizes(RoomWidth->Value(), RoomLength->Value(), RoomHeight->Value());
}

void TNewProjectDlg::BuildNewProject()
{
    const TRoomTemplate kind = Template();
    const TNewRoomSizes sizes = Sizes();
    if (CWallList *list = FHost.WallList ? FHost.WallList() : nullptr) {
        if (BuildNewProjectRoom(*list, kind, sizes) > 0 || kind != TRoomTemplate::None) {
            if (FHost.Rebuild3D) FHost.Rebuild3D();
        }
    }
    if (FHost.FitViews) FHost.FitViews();
    if (FHost.PlaceCamera) FHost.PlaceCamera(NewProjectCamera(kind, sizes.L, sizes.W));
}

void TNewProjectDlg::Leave()
{
    if (FHost.EnableMainWindow) FHost.EnableMainWindow(true);
    FLeaving = true;
    if (isVisible()) done(QDialog::Accepted);
    FLeaving = false;
}

void TNewProjectDlg::CreateBtnClick()
{
    // The main window comes back however the build ends.
    struct TLeave {
        TNewProjectDlg *dialog;
        ~TLeave() { dialog->Leave(); }
    } leave{this};
    BuildNewProject();
}

void TNewProjectDlg::CloseBtnClick()
{
    const TRoomTemplate kept = Template();
    SetTemplate(TRoomTemplate::None);
    CreateBtnClick();
    const TNewRoomSizes sizes = Sizes();
    if (FHost.PlaceCamera) FHost.PlaceCamera(NewProjectCamera(TRoomTemplate::Closed, sizes.L, sizes.W));
    SetTemplate(kept);
}

void TNewProjectDlg::LoadBtnClick()
{
    Leave();
    if (FHost.OpenProject) FHost.OpenProject();
}

void TNewProjectDlg::GroupBox1Click()
{
    const bool folding = GroupBox1->title() == QLatin1String("[ - ]");
    GroupBox1->setTitle(folding ? QStringLiteral("[+]") : QStringLiteral("[ - ]"));
    for (QToolButton *b : {Templ1, Templ2, Templ3}) b->setVisible(!folding);
    GroupBox1->setFixedHeight(folding ? 12 + 8 : FGroupHeight);
}

void TNewProjectDlg::keyPressEvent(QKeyEvent *event)
{
    // Esc leaves nothing: the dialog ends only through its buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TNkForm::keyPressEvent(event);
}

void TNewProjectDlg::closeEvent(QCloseEvent *event)
{
    if (!FLeaving) {
        event->ignore();
        return;
    }
    TNkForm::closeEvent(event);
}

void TNewProjectDlg::reject()
{
    if (FLeaving) TNkForm::reject();
}
