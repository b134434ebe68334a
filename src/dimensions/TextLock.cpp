// Kept apart from the base's geometry: the engine's vector helpers share their names.
#include "dimensions/TextLock.h"

#include "dimensions/SizeBaze.h"
#include "engine/MyD3DApp.h"

namespace Dimensions {

void TTextLock::Fire() { FBase.LockTexts(1); }
void TTextUnLock::Fire() { FBase.LockTexts(-1); }

void TSizeBaze::SetApplication(CMyD3DApp *application)
{
    if (application == FApplication) return;
    FApplication = application;
    ConnectApplication();
}

void TSizeBaze::ConnectApplication()
{
    // A new application replaces the old one's registrations (gone with it, if it went first).
    FTextLockLink.Remove();
    FTextUnLockLink.Remove();
    if (!FApplication) return;
    FTextLockLink = FApplication->AddEngineEvent(FTextLock);
    FTextUnLockLink = FApplication->AddEngineEvent(FTextUnLock);
}

}
