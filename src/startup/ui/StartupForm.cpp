#include "startup/ui/StartupForm.h"

#include "controls/ui/MessageBox.h"
#include "controls/ui/NkAnimation.h"
#include "controls/ui/SmallControls.h"
#include "framework/Paths.h"
#include "startup/Resourse.h"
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

qint32 Ticks()
{
    if (TickSource()) return qint32(TickSource()());
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return qint32(clock.elapsed());
}

qint32 gLastStepTime = 0;

QPixmap SplashPicture()
{
    QPixmap picture(304, 72);
    picture.fill(QColor(0xc0, 0xc0, 0xc0));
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
    ImageZas->setPixmap(SplashPicture());
    ImageZas->setGeometry(0, 0, ImageZas->pixmap().width(), ImageZas->pixmap().height());
    lbName = new QLabel(QStringLiteral("VERSION"), this);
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
    lbNameProgress = new QLabel(NkText("Загрузка"), Panel1);
    lbNameProgress->hide();

    QByteArray picture;
    if (GResourse::Load("STARTUP.RUS", picture)) {
        QImage image;
        if (image.loadFromData(picture, "JPEG")) imPrograms->setPixmap(QPixmap::fromImage(image));
    }

    const int w = ImageZas->width();
    const int labelHeight = lbName->sizeHint().height();
    const int h = ImageZas->height() + labelHeight + brProgress->height() + 4;
    resize(w, h);
    brProgress->setGeometry(0, h - brProgress->height(), w, brProgress->height());
    lbName->setGeometry(0, h - brProgress->height() - labelHeight, w, labelHeight);
    setMask(QRegion(Animation->geometry()));   // only the animation shows
    FinishCreate();

    if (QScreen *screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    show();
}

void TStartupForm::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    Animation->show();
    Animation->Start();
    ImageZas->hide();
    lbName->hide();
    brProgress->hide();
    FProgramFolder = Paths::ProgramFolder();
    if (!FProgramFolder.isEmpty()) QDir::setCurrent(FProgramFolder);
}

void TStartupForm::hideEvent(QHideEvent *event)
{
    Animation->Stop();
    TNkForm::hideEvent(event);
}

void TStartupForm::StopAnimation() { Animation->Stop(); }

void TStartupForm::BeginLoadStage(const QString &caption, int count)
{
    if (!isVisible()) return;
    QString text = caption;
    if (text == QStringLiteral("PlateMaterials")) text = TranslateText("Загрузка базы материалов плит");
    else if (text == QStringLiteral("Materials")) text = TranslateText("Загрузка базы материалов");
    else if (text == QStringLiteral("WallMaterials")) text = TranslateText("Загрузка базы текстур");
    gLastStepTime = Ticks();
    lbNameProgress->setText(text);
    lbNameProgress->setVisible(true);
    brProgress->setRange(0, std::max(0, count));
    brProgress->setValue(0);
    QCoreApplication::processEvents();
}

void TStartupForm::StepLoadStage(int position)
{
    if (!isVisible()) return;
    if (qint32(quint32(Ticks()) - quint32(gLastStepTime)) <= 200) return;   // the skipped position is not kept
    gLastStepTime = Ticks();
    brProgress->setValue(std::clamp(position, brProgress->minimum(), brProgress->maximum()));
    QCoreApplication::processEvents();
}

void TStartupForm::EndLoadStage()
{
    if (!isVisible()) return;
    brProgress->setValue(brProgress->maximum());
    QCoreApplication::processEvents();
}

TLoadProgress TStartupForm::Progress()
{
    return {[this](const QString &caption, int count) { BeginLoadStage(caption, count); },
            [this](int position) { StepLoadStage(position); }, [this] { EndLoadStage(); },
            [this](const QString &text) { ShowMessage(this, QMessageBox::Warning, TranslateText("Предупреждение"), text); }};
}
