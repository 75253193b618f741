// The login toast's entrance: a 300 ms fade on an ease-out curve and a slide from 30 % of its box
// height above its place on a curve that overshoots before it settles.
#include "app/backend/login/login_style.h"
#include "app/backend/login/login_toast.h"

#include "login_test_support.h"

#include <QPointer>
#include <QPropertyAnimation>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;

namespace {

// The cubic Bézier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1) at the given progress:
// find the curve parameter whose x is the progress, then take its y.
double cubicBezierAt(double x1, double y1, double x2, double y2, double progress)
{
    const auto coordinate = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double low = 0, high = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (coordinate(x1, x2, mid) < progress ? low : high) = mid;
    }
    return coordinate(y1, y2, (low + high) / 2);
}

QPropertyAnimation *animationOf(QWidget *toast, const QByteArray &property)
{
    for (QPropertyAnimation *animation : toast->findChildren<QPropertyAnimation *>()) {
        if (animation->propertyName() == property)
            return animation;
    }
    return nullptr;
}

QWidget *toastIn(const QWidget &host)
{
    return host.findChild<QWidget *>(QStringLiteral("desktop-login-toast"));
}

TEST(LoginToastTest, EntersWithAnEaseOutFadeAndAnOvershootingSlide)
{
    applyAppTheme();
    QWidget host;
    host.resize(900, 600);
    host.show();
    showLoginToast(&host, QStringLiteral("请输入账号"));
    QWidget *toast = toastIn(host);
    ASSERT_NE(toast, nullptr);
    QPropertyAnimation *fade = animationOf(toast, "opacity");
    QPropertyAnimation *slide = animationOf(toast, "pos");
    ASSERT_TRUE(fade && slide);

    EXPECT_EQ(fade->duration(), 300);
    EXPECT_EQ(slide->duration(), 300);
    EXPECT_EQ(fade->startValue().toDouble(), 0.0);
    EXPECT_EQ(fade->endValue().toDouble(), 1.0);
    const int boxHeight = toast->height() - 2 * login_style::kToastShadowRoom;
    EXPECT_EQ(slide->endValue().toPoint() - slide->startValue().toPoint(), QPoint(0, qRound(boxHeight * 0.3)));

    for (const double progress : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        SCOPED_TRACE(progress);
        EXPECT_NEAR(fade->easingCurve().valueForProgress(progress), cubicBezierAt(0, 0, 0.58, 1, progress), 2e-3);
        EXPECT_NEAR(slide->easingCurve().valueForProgress(progress),
                    cubicBezierAt(0.175, 0.885, 0.32, 1.275, progress), 2e-3);
    }
    // Ease-out is ahead of linear time; the slide passes its place before it settles there.
    EXPECT_NEAR(fade->easingCurve().valueForProgress(0.5), 0.684, 5e-3);
    EXPECT_GT(slide->easingCurve().valueForProgress(0.6), 1.05);
    EXPECT_DOUBLE_EQ(fade->easingCurve().valueForProgress(1.0), 1.0);
    EXPECT_DOUBLE_EQ(slide->easingCurve().valueForProgress(1.0), 1.0);
}

TEST(LoginToastTest, ANewToastReplacesTheAnimatingOneWithItsAnimation)
{
    applyAppTheme();
    QWidget host;
    host.resize(900, 600);
    host.show();
    showLoginToast(&host, QStringLiteral("请输入账号"));
    QPointer<QWidget> first = toastIn(host);
    QPointer<QPropertyAnimation> firstSlide = animationOf(first, "pos");
    ASSERT_TRUE(firstSlide);
    showLoginToast(&host, QStringLiteral("请输入密码"));
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(firstSlide.isNull());
    EXPECT_EQ(host.findChildren<QWidget *>(QStringLiteral("desktop-login-toast")).size(), 1);
    EXPECT_EQ(toastText(&host), "请输入密码");
}

}  // namespace
