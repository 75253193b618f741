#include "app/frame/mine/me_profile_card.h"

#include "app/backend/session_store.h"
#include "app/backend/views/user_avatar.h"
#include "app/frame/mine/me_entry_card.h"
#include "app/frame/mine/mine_style.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kestrin::frame {

namespace ms = mine_style;

QString meRoleLabel(const backend::SignedInUser &user)
{
    if (backend::identityModeOf(user) == backend::AppIdentityMode::personal)
        return QStringLiteral("个人账号");
    if (!user.roleNames.isEmpty())
        return user.roleNames.join(QStringLiteral("、"));
    switch (user.role) {
    case backend::UserRole::boss:
        return QStringLiteral("企业管理者");
    case backend::UserRole::finance:
        return QStringLiteral("财务经理");
    case backend::UserRole::employee:
        return QStringLiteral("普通员工");
    }
    return QStringLiteral("普通员工");
}

namespace {

QLabel *styledLabel(int pixelSize, int weight, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
                             .arg(pixelSize)
                             .arg(weight)
                             .arg(QColor::fromRgb(color).name()));
    return label;
}

// One line of text that ends in an ellipsis when it does not fit.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(ui::plainToolTip(text));
        updateText();
    }
    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override { return QSize(20, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        updateText();
    }

private:
    void updateText() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, width()))); }
    QString m_full;
};

class PartDivider : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(ms::kBorder));
    }
};

}  // namespace

MeProfileCard::MeProfileCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-me-profile-card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    m_parts = new QBoxLayout(QBoxLayout::LeftToRight);
    m_parts->setSpacing(24);
    outer->addLayout(m_parts);

    // Account part.
    auto *account = new QWidget(this);
    auto *accountRow = new QHBoxLayout(account);
    accountRow->setContentsMargins(0, 0, 0, 0);
    accountRow->setSpacing(16);
    m_avatar = new backend::UserAvatar(QString(), QString(), ms::kAvatarSize, account);
    accountRow->addWidget(m_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    auto *name = new ElidedLabel(account);
    name->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 700; color: #1D2939; }"));
    m_name = name;
    m_name->setObjectName(QStringLiteral("desktop-me-name"));
    nameRow->addWidget(m_name, 0);
    auto *badge = new QWidget(account);
    badge->setObjectName(QStringLiteral("desktop-me-signed-in"));
    badge->setStyleSheet(QStringLiteral("QWidget#desktop-me-signed-in { background: #EAF7F1; border: 1px solid #C7E8D9;"
                                        " border-radius: 8px; }"));
    badge->setAttribute(Qt::WA_StyledBackground);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(8, 3, 8, 3);
    badgeRow->setSpacing(4);
    auto *tick = new QLabel(badge);
    tick->setObjectName(QStringLiteral("desktop-me-signed-in-icon"));
    tick->setPixmap(ui::materialPixmap(QStringLiteral("check_circle"), ui::IconStyle::filled,
                                       QColor::fromRgb(ms::kSignedIn), 13, tick->devicePixelRatioF()));
    tick->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    badgeRow->addWidget(tick);
    auto *signedIn = styledLabel(11, 600, ms::kSignedIn, badge);
    signedIn->setText(QStringLiteral("已登录"));
    signedIn->setStyleSheet(signedIn->styleSheet() + QStringLiteral("QLabel { border: none; }"));
    badgeRow->addWidget(signedIn);
    nameRow->addWidget(badge, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    texts->addSpacing(5);
    m_role = styledLabel(13, 400, ms::kSubtitle, account);
    m_role->setObjectName(QStringLiteral("desktop-me-role"));
    texts->addWidget(m_role);
    m_account = styledLabel(12, 400, ms::kMuted, account);
    m_account->setObjectName(QStringLiteral("desktop-me-account"));
    m_account->setContentsMargins(0, 3, 0, 0);
    texts->addWidget(m_account);
    accountRow->addLayout(texts, 1);
    m_parts->addWidget(account, 12);

    m_divider = new PartDivider(this);
    m_parts->addWidget(m_divider);

    // Space part.
    auto *space = new QWidget(this);
    auto *spaceRow = new QHBoxLayout(space);
    spaceRow->setContentsMargins(0, 0, 0, 0);
    spaceRow->setSpacing(12);
    auto *tile = new QLabel(space);
    tile->setFixedSize(42, 42);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel { background: #EAF2FC; border-radius: 8px; }"));
    tile->setObjectName(QStringLiteral("desktop-me-space-icon"));
    tile->setPixmap(ui::materialPixmap(QStringLiteral("business"), ui::IconStyle::outlined,
                                       QColor::fromRgb(ms::kSpaceIcon), 21, tile->devicePixelRatioF()));
    spaceRow->addWidget(tile);
    auto *spaceTexts = new QVBoxLayout;
    spaceTexts->setSpacing(2);
    auto *caption = styledLabel(12, 400, ms::kMuted, space);
    caption->setText(QStringLiteral("当前空间"));
    spaceTexts->addWidget(caption);
    auto *spaceName = new ElidedLabel(space);
    spaceName->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; font-weight: 600; color: #1D2939; }"));
    m_spaceName = spaceName;
    m_spaceName->setObjectName(QStringLiteral("desktop-me-space-name"));
    spaceTexts->addWidget(m_spaceName);
    spaceRow->addLayout(spaceTexts, 1);
    spaceRow->addSpacing(4);
    auto *switchButton = new QPushButton(QStringLiteral("切换空间"), space);
    switchButton->setObjectName(QStringLiteral("desktop-me-switch-space"));
    switchButton->setIcon(
        ui::materialIcon(QStringLiteral("swap_horiz"), ui::IconStyle::outlined, QColor::fromRgb(ms::kSpaceIcon), 17));
    switchButton->setIconSize(QSize(17, 17));
    switchButton->setCursor(Qt::PointingHandCursor);
    switchButton->setStyleSheet(QStringLiteral("QPushButton { color: #245493; border: 1px solid #C8DAF0; border-radius: 8px;"
                                               " padding: 11px 14px; background: #FFFFFF; font-weight: 600; }"
                                               "QPushButton:hover { background: #F0F4F9; }"));
    connect(switchButton, &QPushButton::clicked, this, &MeProfileCard::switchSpaceRequested);
    spaceRow->addWidget(switchButton);
    m_parts->addWidget(space, 10);
    arrange(true);
}

void MeProfileCard::setUser(const backend::SignedInUser &user, const QString &spaceName)
{
    m_avatar->setName(user.name);
    m_avatar->setImageUrl(user.avatar.value_or(QString()));
    static_cast<ElidedLabel *>(m_name)->setFullText(user.name);
    m_role->setText(meRoleLabel(user));
    const QString account = user.account.trimmed();
    m_account->setText(QStringLiteral("账号：") + account);
    m_account->setVisible(!account.isEmpty());
    static_cast<ElidedLabel *>(m_spaceName)->setFullText(spaceName);
}

void MeProfileCard::arrange(bool sideBySide)
{
    m_sideBySide = sideBySide;
    m_parts->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_parts->setSpacing(sideBySide ? 24 : 20);
    if (sideBySide) {
        m_divider->setFixedSize(1, 58);
        m_parts->setAlignment(m_divider, Qt::AlignVCenter);
    } else {
        m_divider->setMinimumWidth(0);
        m_divider->setMaximumWidth(QWIDGETSIZE_MAX);
        m_divider->setFixedHeight(1);
        m_parts->setAlignment(m_divider, Qt::Alignment());
    }
}

void MeProfileCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool sideBySide = width() >= ms::kProfileSideBySideWidth;
    if (sideBySide != m_sideBySide)
        arrange(sideBySide);
}

void MeProfileCard::paintEvent(QPaintEvent *)
{
    paintMineCard(this);
}

}  // namespace kestrin::frame
