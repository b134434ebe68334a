/*
 * Draws the splash window and reports loading on it. The constructor builds the picture, labels
 * and gauge, places them by hand and shows the window, which runs showEvent: that starts the
 * animation and makes the data root the current directory. Loading code then calls BeginLoadStage,
 * StepLoadStage and EndLoadStage, directly or through Progress(), and their changes reach the
 * screen when ShowWhenDue lets pending events run. Two separate 200 ms limits share Ticks():
 * gLastStepTime drops steps that come too soon, FLastShownTime spaces the drawings. While the
 * splash is hidden the three stage calls do nothing.
 */
#include "startup/ui/StartupForm.h"
#include "startup/ui/StartupSequence.h"

#include "controls/ui/MessageBox.h"
#include "controls/ui/NkAnimation.h"
#include "controls/ui/SmallControls.h"
#include "framework/Paths.h"
#include "startup/ResourceStore.h"
#include "startup/Translation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace {
std::function<qint64()> &TickSource()
{
    static std::function<qint64()> ticks;
    return ticks;
}

// The 32-bit value may wrap, so callers subtract as quint32: from 2147483600 to -2147483596 still
// counts as 100 ms.
qint32 Ticks()
{
    if (TickSource()) return qint32(TickSource()());
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return qint32(clock.elapsed());
}

qint32 gLastStepTime = 0;

// A progress bar repaints itself at once, display server and all, when its value reaches an
// end or its range is reset: the gauge changes with updates off and is drawn when due.
void SetGauge(QProgressBar *gauge, const std::function<void()> &change)
{
    gauge->setUpdatesEnabled(false);
    change();
    // Enabling updates again queues a repaint, which is delivered once events are processed.
    gauge->setUpdatesEnabled(true);
}


// The splash's own picture: the animation turns in its top middle, the program's name below.
QPixmap SplashPicture(const QString &name)
{
    QPixmap picture(304, 104);
    picture.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter painter(&picture);
    painter.setPen(QColor(0x20, 0x30, 0x60));
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(QRect(0, 72, picture.width(), 30), Qt::AlignCenter, name);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size;
    // without the -1 both would fall outside the pixmap.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}
}

void TStartupForm::SetTickSource(std::function<qint64()> ticks) { TickSource() = std::move(ticks); }

TStartupForm::TStartupForm(QWidget *parent)
    : TNkForm(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("StartupForm"));
    setWindowTitle(QStringLiteral("Ro 3Z"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));   // silver: the cut-away colour
    setPalette(pal);

    ImageZas = new TNkImage(this);
    // The name is painted into the pixmap, so the interface language must be active before the
    // splash is built.
    ImageZas->setPixmap(SplashPicture(ProductName()));
    ImageZas->setGeometry(0, 0, ImageZas->pixmap().width(), ImageZas->pixmap().height());
    lbName = new QLabel(TranslateText("Версия") + QStringLiteral(" " NK3D_VERSION), this);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setBold(true);
    small.setPointSize(7);
    lbName->setFont(small);
    brProgress = new QProgressBar(this);
    brProgress->setTextVisible(false);
    brProgress->setFixedHeight(9);
    Animation = new TNkAnimation(this);
    Animation->setGeometry(120, 4, 64, 64);

    Panel1 = new QWidget(this);
    Panel1->hide();
    imPrograms = new TNkImage(Panel1);
    // The stage caption shows above the gauge ("Загрузка базы: ..." while the catalogues load).
    lbNameProgress = new QLabel(NkText("Загрузка"), this);
    lbNameProgress->setObjectName(QStringLiteral("lbNameProgress"));
    lbNameProgress->setFont(small);
    lbNameProgress->hide();

    QByteArray picture;
    // A picture that is absent or no JPEG leaves imPrograms empty, and construction goes on.
    if (GResourse::Load("STARTUP.RUS", picture)) {
        QImage image;
        if (image.loadFromData(picture, "JPEG")) imPrograms->setPixmap(QPixmap::fromImage(image));
    }

    // The picture, the version, the stage caption and the gauge, one under the other.
    const int w = ImageZas->width();
    const int labelHeight = lbName->sizeHint().height();
    // With labels 12 high: 104 + 24 + 9 + 4 = 141. The version sits at 104, the caption at 116 and
    // the gauge at 132, 4 pixels below the caption's end.
    const int h = ImageZas->height() + 2 * labelHeight + brProgress->height() + 4;
    resize(w, h);
    lbName->setGeometry(0, ImageZas->height(), w, labelHeight);
    lbNameProgress->setGeometry(4, ImageZas->height() + labelHeight, w - 8, labelHeight);
    brProgress->setGeometry(0, h - brProgress->height(), w, brProgress->height());
    FinishCreate();

    if (QScreen *screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    // Must stay last: showing runs showEvent, which already uses Animation.
    show();
}

void TStartupForm::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    Animation->show();
    Animation->raise();
    Animation->Start();
    FProgramFolder = Paths::ProgramFolder();
    if (!FProgramFolder.isEmpty()) QDir::setCurrent(FProgramFolder);
}

void TStartupForm::hideEvent(QHideEvent *event)
{
    Animation->Stop();
    TNkForm::hideEvent(event);
}

void TStartupForm::StopAnimation() { Animation->Stop(); }

void TStartupForm::ShowWhenDue()
{
    const qint32 now = Ticks();
    // FShownOnce is needed because the clock starts near 0, as does FLastShownTime; without it the
    // first stage would be held back.
    if (FShownOnce && qint32(quint32(now) - quint32(FLastShownTime)) <= 200) return;
    FShownOnce = true;
    FLastShownTime = now;
    // Runs every kind of waiting event, not just repaints, so other handlers may run inside a
    // stage call.
    QCoreApplication::processEvents();
}

void TStartupForm::BeginLoadStage(const QString &caption, int count)
{
    if (!isVisible()) return;
    // Three captions are keys replaced by translated text; any other caption is shown as the
    // caller gave it.
    QString text = caption;
    if (text == QStringLiteral("PlateMaterials")) text = TranslateText("Загрузка базы материалов плит");
    else if (text == QStringLiteral("Materials")) text = TranslateText("Загрузка базы материалов");
    else if (text == QStringLiteral("WallMaterials")) text = TranslateText("Загрузка базы текстур");
    gLastStepTime = Ticks();
    lbNameProgress->setText(text);
    lbNameProgress->setVisible(true);
    SetGauge(brProgress, [&] {
        // A count of 0 gives the range 0 to 0, which Qt shows as a busy bar; a negative count is
        // treated the same.
        brProgress->setRange(0, std::max(0, count));
        brProgress->setValue(0);
    });
    ShowWhenDue();
}

void TStartupForm::StepLoadStage(int position)
{
    if (!isVisible()) return;
    // BeginLoadStage sets this time too: after a begin at 1000, a step at 1200 is dropped and one
    // at 1201 is taken.
    if (qint32(quint32(Ticks()) - quint32(gLastStepTime)) <= 200) return;   // the skipped position is not kept
    gLastStepTime = Ticks();
    // QProgressBar ignores a value outside its range, so a position of 130 in a stage of 123 is
    // clamped to show a full gauge.
    SetGauge(brProgress, [&] { brProgress->setValue(std::clamp(position, brProgress->minimum(), brProgress->maximum())); });
    ShowWhenDue();
}

void TStartupForm::EndLoadStage()
{
    if (!isVisible()) return;
    // Not subject to the step limit, so the gauge reaches its end even when the last steps were
    // dropped.
    SetGauge(brProgress, [&] { brProgress->setValue(brProgress->maximum()); });
    ShowWhenDue();
}

TLoadProgress TStartupForm::Progress()
{
    // The functions hold a bare pointer to this splash and must not be called after it is deleted.
    return {[this](const QString &caption, int count) { BeginLoadStage(caption, count); },
            [this](int position) { StepLoadStage(position); }, [this] { EndLoadStage(); },
            [this](const QString &text) { ShowMessage(this, QMessageBox::Warning, TranslateText("Предупреждение"), text); },
            [this](const QString &question) { return AskYesNo(this, TranslateText("Подтверждение"), question); }};
}
