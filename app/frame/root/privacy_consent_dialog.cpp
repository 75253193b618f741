#include "app/frame/root/privacy_consent_dialog.h"

#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace {

inline constexpr int kRadius = 8;
inline constexpr int kWidth = 440;

QPushButton *dialogButton(const QString &text, const QString &key, ui::ButtonKind kind, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setCursor(Qt::PointingHandCursor);
    setButtonKind(button, kind);
    return button;
}

}  // namespace

PrivacyConsentDialog::PrivacyConsentDialog(std::function<void(const QString &)> openAgreement, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_openAgreement(std::move(openAgreement))
{
    setObjectName(QStringLiteral("desktop-privacy-consent-dialog"));
    setWindowTitle(QStringLiteral("服务协议与隐私政策"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setFixedWidth(kWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);

    auto *title = new QLabel(QStringLiteral("服务协议与隐私政策"), this);
    title->setObjectName(QStringLiteral("desktop-privacy-consent-title"));
    applyTextStyle(title, ui::TextRole::titleLarge);
    column->addWidget(title);
    column->addSpacing(16);

    const ui::TextStyle &body = ui::appTheme().text(ui::TextRole::bodyMedium);
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("desktop-privacy-consent-text"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    text->setText(QStringLiteral("<div style=\"line-height:160%;\">%1</div>")
                      .arg(QStringLiteral("请阅读并了解我们如何处理账号、企业协作、文件和推送等相关信息。"
                                          "您同意后，才会启用个推等非必要服务。")));
    applyTextStyle(text, ui::TextRole::bodyMedium);
    text->setFont(body.font);
    column->addWidget(text);
    column->addSpacing(12);

    auto *links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(4);
    auto *service = dialogButton(QStringLiteral("用户服务协议"), QStringLiteral("desktop-privacy-consent-service-link"),
                                 ui::ButtonKind::text, this);
    auto *privacy = dialogButton(QStringLiteral("隐私政策"), QStringLiteral("desktop-privacy-consent-privacy-link"),
                                 ui::ButtonKind::text, this);
    links->addWidget(service);
    links->addWidget(privacy);
    links->addStretch(1);
    column->addLayout(links);
    column->addSpacing(20);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *decline = dialogButton(QStringLiteral("暂不同意"), QStringLiteral("desktop-privacy-consent-decline"),
                                 ui::ButtonKind::text, this);
    auto *accept = dialogButton(QStringLiteral("同意并继续"), QStringLiteral("desktop-privacy-consent-accept"),
                                ui::ButtonKind::filled, this);
    actions->addWidget(decline);
    actions->addWidget(accept);
    column->addLayout(actions);

    // Links stay on the dialog: the agreement opens above it.
    connect(service, &QPushButton::clicked, this, [this] {
        if (m_openAgreement)
            m_openAgreement(QStringLiteral("service"));
    });
    connect(privacy, &QPushButton::clicked, this, [this] {
        if (m_openAgreement)
            m_openAgreement(QStringLiteral("privacy"));
    });
    connect(decline, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    accept->setDefault(true);
}

void PrivacyConsentDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, ui::appTheme().controls.dialog.background);
    painter.setPen(QPen(ui::appTheme().base.divider, 1));
    painter.drawPath(path);
}

}  // namespace kestrin::frame
