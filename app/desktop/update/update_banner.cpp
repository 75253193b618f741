#include "app/desktop/update/update_banner.h"

#include "app/desktop/update/update_controller.h"
#include "app/desktop/update/update_errors.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::desktop {

namespace {

// Colours of the three tones: failure, mandatory release, ordinary release.
struct BannerTone {
    QColor background;
    QColor accent;
    bool errorIcon;
};

const BannerTone &toneOf(const UpdateController &controller)
{
    static const BannerTone failure{QColor(0xFF, 0xF1, 0xF0), QColor(0xB4, 0x23, 0x18), true};
    static const BannerTone mandatory{QColor(0xFF, 0xF7, 0xE6), QColor(0x9A, 0x67, 0x00), false};
    static const BannerTone ordinary{QColor(0xEF, 0xF6, 0xFF), QColor(0x24, 0x54, 0x93), false};
    if (controller.state() == WindowsUpdateState::failed)
        return failure;
    return controller.mandatory() ? mandatory : ordinary;
}

constexpr int kIconSize = 19;

QString rgba(const QColor &color, qreal opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(opacity * 255));
}

// Re-polishing on every progress step is wasted work, and swapping a running progress bar's style
// sheet leaves its style animation behind.
void setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace

QString updateBannerText(const UpdateController &controller)
{
    const QString version = controller.release() ? controller.release()->version : QString();
    switch (controller.state()) {
    case WindowsUpdateState::available:
        return (controller.mandatory() ? QStringLiteral("必须更新") : QStringLiteral("发现新版本")) + QStringLiteral(" v")
            + version;
    case WindowsUpdateState::downloading:
        return QStringLiteral("正在后台下载 v") + version;
    case WindowsUpdateState::ready:
        return QStringLiteral("新版本已准备好");
    case WindowsUpdateState::scheduled:
        return QStringLiteral("将在下次启动时更新");
    case WindowsUpdateState::installing:
        return QStringLiteral("正在退出并安装更新…");
    case WindowsUpdateState::failed:
        return controller.message().isEmpty() ? QString::fromUtf8(kUpdateGenericFailureText) : controller.message();
    case WindowsUpdateState::idle:
    case WindowsUpdateState::checking:
        break;
    }
    return {};
}

std::optional<double> updateProgressFraction(const UpdateController &controller)
{
    if (controller.totalBytes() < 1)
        return std::nullopt;
    return std::clamp(double(controller.receivedBytes()) / double(controller.totalBytes()), 0.0, 1.0);
}

std::vector<UpdateBannerAction> buildUpdateActions(UpdateController *controller, const std::function<void()> &restartAction)
{
    QPointer<UpdateController> target(controller);
    switch (controller->state()) {
    case WindowsUpdateState::available:
        return {{QString::fromLatin1(kUpdateDownloadButtonKey), QStringLiteral("立即更新"), false, [target] {
                     if (target)
                         (void)target->downloadUpdate();
                 }}};
    case WindowsUpdateState::ready:
        return {{QString::fromLatin1(kUpdateScheduleButtonKey), QStringLiteral("下次启动时更新"), false,
                 [target] {
                     if (target)
                         (void)target->scheduleInstallOnNextStart();
                 }},
                {QString::fromLatin1(kUpdateRestartButtonKey), QStringLiteral("立即重启更新"), true, restartAction}};
    case WindowsUpdateState::failed:
        return {{QString::fromLatin1(kUpdateRetryButtonKey), QStringLiteral("重试"), false, [target] {
                     if (target)
                         (void)target->retryUpdate();
                 }}};
    default:
        return {};
    }
}

bool isUpdateBannerVisible(const UpdateController &controller)
{
    return controller.state() != WindowsUpdateState::idle && controller.state() != WindowsUpdateState::checking
        && controller.release().has_value();
}

UpdateBanner::UpdateBanner(UpdateController *controller, std::function<void()> restartAction, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_restartAction(std::move(restartAction))
{
    setObjectName(QString::fromLatin1(kUpdateBannerKey));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 14, 18, 0);

    m_strip = new QFrame(this);
    m_strip->setObjectName(QStringLiteral("desktop-update-banner-strip"));
    outer->addWidget(m_strip);

    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(0);

    m_icon = new QLabel(m_strip);
    m_icon->setObjectName(QStringLiteral("desktop-update-banner-icon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(9);

    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(5);
    m_text = ui::plainTextLabel(QString(), m_strip);
    m_text->setObjectName(QString::fromLatin1(kUpdateBannerTextKey));
    m_text->setWordWrap(true);
    QFont font = m_text->font();
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    textColumn->addWidget(m_text);
    m_progress = new QProgressBar(m_strip);
    m_progress->setObjectName(QString::fromLatin1(kUpdateBannerProgressKey));
    m_progress->setFixedHeight(3);
    m_progress->setTextVisible(false);
    textColumn->addWidget(m_progress);
    row->addLayout(textColumn, 1);
    row->addSpacing(12);

    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(4);
    row->addLayout(m_buttons);

    if (m_controller)
        connect(m_controller, &UpdateController::changed, this, &UpdateBanner::rebuild);
    rebuild();
}

void UpdateBanner::rebuild()
{
    if (!m_controller || !isUpdateBannerVisible(*m_controller)) {
        setVisible(false);
        return;
    }
    const UpdateController &controller = *m_controller;
    const BannerTone &tone = toneOf(controller);
    const QString accent = tone.accent.name();

    setStyleSheetIfChanged(m_strip, QStringLiteral("QFrame#desktop-update-banner-strip { background: %1; border: 1px solid %2;"
                                          " border-radius: 8px; }")
                               .arg(tone.background.name(), rgba(tone.accent, 0.18)));
    m_icon->setPixmap(
        ui::materialPixmap(tone.errorIcon ? QStringLiteral("error_outline") : QStringLiteral("system_update"),
                           ui::IconStyle::outlined, tone.accent, kIconSize, devicePixelRatioF()));
    m_text->setText(updateBannerText(controller));
    setStyleSheetIfChanged(m_text, QStringLiteral("color: %1; background: transparent;").arg(accent));

    const bool downloading = controller.state() == WindowsUpdateState::downloading;
    m_progress->setVisible(downloading);
    if (downloading) {
        setStyleSheetIfChanged(m_progress, QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 1px; }"
                                                 " QProgressBar::chunk { background: %2; border-radius: 1px; }")
                                      .arg(rgba(tone.accent, 0.12), accent));
        if (const auto fraction = updateProgressFraction(controller)) {
            m_progress->setRange(0, 1000);
            m_progress->setValue(qRound(*fraction * 1000));
        } else {
            m_progress->setRange(0, 0); // indeterminate
        }
    }

    // A click may change the state and land here while its button is still emitting.
    while (QLayoutItem *item = m_buttons->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (const UpdateBannerAction &action : buildUpdateActions(m_controller, m_restartAction)) {
        auto *button = new QPushButton(action.text, m_strip);
        button->setObjectName(action.key);
        button->setCursor(Qt::PointingHandCursor);
        ui::setButtonKind(button, action.filled ? ui::ButtonKind::filled : ui::ButtonKind::text);
        button->setStyleSheet(action.filled
                                  ? QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none; }").arg(accent)
                                  : QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }").arg(accent));
        const auto run = action.run;
        connect(button, &QPushButton::clicked, this, [run] {
            if (run)
                run();
        });
        m_buttons->addWidget(button);
        button->show();
    }
    setVisible(true);
}

} // namespace kestrin::desktop
