#include "app/backend/login/login_toast.h"

#include "app/backend/login/login_style.h"
#include "app/ui/controls/soft_shadow.h"
#include "app/ui/icons/material_icons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>

namespace kestrin::backend {

namespace ls = login_style;

namespace {

constexpr int kShadowRoom = ls::kToastShadowRoom;

QEasingCurve cubicBezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

class LoginToast : public QWidget
{
public:
    LoginToast(QWidget *host, const QString &text) : QWidget(host), m_host(host)
    {
        setObjectName(QStringLiteral("desktop-login-toast"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kShadowRoom + 18, kShadowRoom + 14, kShadowRoom + 18, kShadowRoom + 14);
        row->setSpacing(10);
        auto *icon = new QLabel(this);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, Qt::white, 20,
                                           icon->devicePixelRatioF()));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon, 0, Qt::AlignTop);
        m_label = new QLabel(text, this);
        m_label->setObjectName(QStringLiteral("desktop-login-toast-text"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        m_label->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 14px; font-weight: 500;"));
        row->addWidget(m_label, 1);
        host->installEventFilter(this);
        place();
    }

    void place()
    {
        const int available = qMax(0, m_host->width() - 2 * ls::kToastSide);
        const int width = qMin(available, ls::kToastMaxWidth) + 2 * kShadowRoom;
        const int natural = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2 * kShadowRoom + 36 + 30 + 4;
        const int w = qMin(width, natural);
        const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
        resize(w, h);
        move((m_host->width() - w) / 2, ls::kToastTop - kShadowRoom);
        raise();
    }

    void enter()
    {
        auto *fade = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(fade);
        auto *group = new QParallelAnimationGroup(this);
        auto *opacity = new QPropertyAnimation(fade, "opacity", group);
        opacity->setDuration(ls::kToastEnterMs);
        opacity->setStartValue(0.0);
        opacity->setEndValue(1.0);
        opacity->setEasingCurve(cubicBezier(QPointF(0, 0), QPointF(0.58, 1)));  // ease-out
        auto *slide = new QPropertyAnimation(this, "pos", group);
        slide->setDuration(ls::kToastEnterMs);
        const int boxHeight = height() - 2 * kShadowRoom;
        slide->setStartValue(pos() - QPoint(0, qRound(boxHeight * ls::kToastSlideShare)));
        slide->setEndValue(pos());
        // Overshoots its place a little before it settles.
        slide->setEasingCurve(cubicBezier(QPointF(0.175, 0.885), QPointF(0.32, 1.275)));
        group->addAnimation(opacity);
        group->addAnimation(slide);
        connect(group, &QAbstractAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && event->type() == QEvent::Resize)
            place();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
        ui::paintSoftShadow(p, box, ls::kToastRadius, ui::colors::withOpacity(ls::kToast, 0.35), QPointF(0, 6), 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(ls::kToast));
        p.drawRoundedRect(box, ls::kToastRadius, ls::kToastRadius);
    }

private:
    QWidget *m_host;
    QLabel *m_label;
};

}  // namespace

void showLoginToast(QWidget *host, const QString &text)
{
    if (!host)
        return;
    const auto shown = host->findChildren<QWidget *>(QStringLiteral("desktop-login-toast"), Qt::FindDirectChildrenOnly);
    qDeleteAll(shown);
    auto *toast = new LoginToast(host, text);
    toast->show();
    toast->enter();
    QTimer::singleShot(ls::kToastMs, toast, [toast] { toast->deleteLater(); });
}

}  // namespace kestrin::backend
