// Kept apart from the base's geometry: the engine's vector helpers share their names.
#include "dimensions/TextLock.h"

#include "dimensions/DimensionBase.h"
#include "engine/MyD3DApp.h"

namespace Dimensions {

void TTextLock::Fire()
{
    FBase.LockTexts(1);
    FBase.RenderBegins();
}
void TTextUnLock::Fire() { FBase.LockTexts(-1); }

void TSizeBaze::SetApplication(CMyD3DApp *application)
{
    // (An application made where a gone one was is a new one.)
    if (application && application == Application()) return;
    FApplication = application;
    FApplicationLife = application ? application->Life() : std::weak_ptr<const void>();
    ConnectApplication();
}

void TSizeBaze::ConnectApplication()
{
    // A new application replaces the old one's registrations (gone with it, if it went first).
    FTextLockLink.Remove();
    FTextUnLockLink.Remove();
    FBeforeRenderLink.Remove();
    FPaintLink.Remove();
    CMyD3DApp *app = Application();
    if (!app) return;
    FTextLockLink = app->AddEngineEvent(FTextLock);
    FTextUnLockLink = app->AddEngineEvent(FTextUnLock);
    static const int BeforeRenderTag = 0, PaintTag = 0;
    FBeforeRenderLink = app->LinkCanvasPaintHandler(this, &BeforeRenderTag, [this](QPainter &) { BeforeScene(); }, 0,
                                                    [] { return QRect(); });
    FPaintLink = app->LinkCanvasPaintHandler(this, &PaintTag, [this](QPainter &painter) { Paint(painter); }, 1,
                                             app->WholeViewWhile([this] { return PaintsOverView(); }));
}

}
