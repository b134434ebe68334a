/*
 * Checks where a preset view puts its camera and how the free camera it displaces comes back.
 * DirectionPlacement turns a direction, and optionally the current orthographic pose, into eye,
 * target, up and grid plane, which are compared with expected vectors. TFreeCamera is handed the
 * view's caption with each Keep and Restore, and that caption decides whether a pose is stored or
 * given back. The last test installs a translation function, so the captions have to match in
 * their translated form too.
 */
#include "mainwindow/ViewPresets.h"

#include "framework/Translate.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {
void ExpectNear(const D3DVECTOR &a, const D3DVECTOR &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
// Translates just the captions of the two free views; other text passes through unchanged.
QString German(const QString &text)
{
    if (text == QStringLiteral("Перспектива")) return QStringLiteral("Perspektive");
    if (text == QStringLiteral("Ортография")) return QStringLiteral("Orthographie");
    return text;
}
}

TEST(ViewPresets, FixedPlacementsAtTheDefaultExtent)
{
    // The side views stand d away and look level at height h, half of d. Top and bottom look along
    // Y, so their up vector has to lie along Z.
    const float d = 3.3f, h = 1.65f;
    const struct Case {
        TViewDirection direction;
        const char *caption;
        int grid;
        D3DVECTOR eye, target, up;
    } cases[] = {
        {TViewDirection::Top, "Сверху", 1, {0, d, 0}, {0, 0, 0}, {0, 0, 1}},
        {TViewDirection::Bottom, "Снизу", 1, {0, -d, 0}, {0, 0, 0}, {0, 0, -1}},
        {TViewDirection::Front, "Спереди", 0, {0, h, -d}, {0, h, 0}, {0, 1, 0}},
        {TViewDirection::Back, "Сзади", 0, {0, h, d}, {0, h, 0}, {0, 1, 0}},
        {TViewDirection::Left, "Слева", 2, {-d, h, 0}, {0, h, 0}, {0, 1, 0}},
        {TViewDirection::Right, "Справа", 2, {d, h, 0}, {0, h, 0}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_STREQ(DirectionCaption(c.direction), c.caption);
        const TViewPlacement p = DirectionPlacement(c.direction, 15, nullptr);
        EXPECT_EQ(p.GridPlane, c.grid);
        ExpectNear(p.Eye, c.eye);
        ExpectNear(p.Target, c.target);
        ExpectNear(p.Up, c.up);
    }
}

TEST(ViewPresets, AnOrthographicCameraKeepsItsTargetAndDistance)
{
    // The eye is sqrt(9 + 16) = 5 from the target, so the top view must stand 5 above that target
    // instead of at the default 3.3.
    const TCameraPose ortho{{3, 4, 0}, {0, 0, 0}, {0, 1, 0}, {-0.6f, -0.8f, 0}}; // distance 5
    const TViewPlacement top = DirectionPlacement(TViewDirection::Top, 15, &ortho);
    ExpectNear(top.Target, {0, 0, 0});
    ExpectNear(top.Eye, {0, 5, 0});
    // Without a view direction the fixed placement is used.
    const TCameraPose none{{1, 1, 1}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}};
    ExpectNear(DirectionPlacement(TViewDirection::Top, 15, &none).Eye, {0, 3.3f, 0});
}

TEST(ViewPresets, TheFreeCameraComesBackOnceAndTwoPresetsKeepTheFirst)
{
    TFreeCamera free;
    const D3DVECTOR eye{1, 2, 3}, target{0, 1, 0}, up{0, 1, 0};
    free.Keep(QStringLiteral("Перспектива"), eye, target, up);
    free.Keep(QStringLiteral("Спереди"), {9, 9, 9}, {0, 0, 0}, {0, 1, 0}); // from a preset view: kept as was
    D3DVECTOR e{0, 0, 0}, t{0, 0, 0}, u{0, 0, 1};
    free.Restore(QStringLiteral("Сверху"), e, t, u); // a preset caption takes nothing
    ExpectNear(e, {0, 0, 0});
    free.Restore(QStringLiteral("Перспектива"), e, t, u);
    ExpectNear(e, eye);
    ExpectNear(u, up);
    // The pose is overwritten so that a second Restore would show.
    e = {5, 5, 5};
    free.Restore(QStringLiteral("Перспектива"), e, t, u); // once only
    ExpectNear(e, {5, 5, 5});
}

// The views show translated captions: the camera must come back in every language.
TEST(ViewPresets, TheFreeCameraIsFoundByItsTranslatedCaption)
{
    SetTranslateFunction(&German);
    // Resets the translation even if the ASSERT below leaves the test early; otherwise later tests
    // would run translated.
    const auto restore = qScopeGuard([] { SetTranslateFunction(nullptr); });
    TFreeCamera free;
    free.Keep(QStringLiteral("Perspektive"), {1, 2, 3}, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(free.Saved);
    D3DVECTOR e{}, t{}, u{};
    // Kept under one free caption and restored under the other: either one may claim the pose.
    free.Restore(QStringLiteral("Orthographie"), e, t, u);
    ExpectNear(e, {1, 2, 3});
}
