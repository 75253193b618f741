/*
 * Builds the message centre's loading, error and empty states from labels, progress rings and
 * cards. The constructors do nearly all the work: they lay out the parts once and the classes
 * offer no setters, so a different text needs a new widget. Wrapping or centred texts come from
 * stateLabel, texts that must stay on one line use an elided label, and the three empty panes
 * share fillPlaceholder. Callbacks are copied into the click handlers, so what they capture must
 * stay valid as long as the button can be clicked.
 */
#include "app/messaging/views/centre_state_views.h"

#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/surface_card.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

// The values are 0xAARRGGBB with full alpha. They go through fromRgba, which reads the alpha byte;
// the QColor constructor taking a QRgb would ignore it.
constexpr QRgb kStateTitle = 0xFF1D2939;
constexpr QRgb kStateText = 0xFF667085;
constexpr QRgb kBannerFill = 0xFFFFF7F5;
constexpr QRgb kBannerBorder = 0xFFFFD9D4;
constexpr QRgb kBannerIcon = 0xFFC0392B;
constexpr QRgb kBannerText = 0xFF9E5B52;
constexpr QRgb kSectionTitle = 0xFF8A94A6;
constexpr QRgb kPlaceholderCircle = 0xFFEAF1FB;
constexpr QRgb kPlaceholderIcon = 0xFF1F4B8F;

QLabel *stateLabel(const QString &text, qreal size, int weight, QRgb colour, QWidget *parent, bool wrap = true)
{
    auto *label = new QLabel(text, parent);
    // Plain text stops QLabel from detecting rich text, so a title or message that holds HTML tags
    // appears as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(style::messageViewFont(size, weight));
    // WindowText is the role in which QLabel draws its text. The palette is copied, changed and
    // set back because palette() returns a const reference.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(palette);
    return label;
}

// A light circle holding an icon, then a bold line and a grey line, centred.
void fillPlaceholder(QWidget *pane, const QString &iconName, const QString &title, const QString &text)
{
    auto *column = new QVBoxLayout(pane);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the vertical middle whatever the pane's size.
    column->addStretch(1);
    auto *circle = new QLabel(pane);
    circle->setObjectName(QStringLiteral("placeholder-icon"));
    circle->setFixedSize(72, 72);
    circle->setAlignment(Qt::AlignCenter);
    // The radius is half of the fixed 72, which turns the square into a circle, so the two must
    // change together. name() gives #rrggbb, so a translucent colour would lose its alpha here.
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 36px;").arg(QColor::fromRgba(kPlaceholderCircle).name()));
    circle->setPixmap(ui::materialPixmap(iconName, ui::IconStyle::outlined, QColor::fromRgba(kPlaceholderIcon), 32,
                                         pane->devicePixelRatioF()));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(stateLabel(title, 16, QFont::DemiBold, kStateTitle, pane));
    column->addSpacing(4);
    column->addWidget(stateLabel(text, 13, QFont::Normal, kStateText, pane));
    column->addStretch(1);
}

}  // namespace

// m_action stays null when no button is made, so users of actionButton() must check it.
MessageCard::MessageCard(const QString &title, const QString &message, const QString &actionLabel,
                         std::function<void()> onAction, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *titleLabel = stateLabel(title, 15, QFont::Bold, kStateTitle, body);
    titleLabel->setObjectName(QStringLiteral("message-card-title"));
    auto *messageLabel = stateLabel(message, 13, QFont::Normal, kStateText, body);
    messageLabel->setObjectName(QStringLiteral("message-card-message"));
    column->addWidget(titleLabel);
    column->addWidget(messageLabel);
    // An empty callback already rules the button out here, so the click handler may call onAction
    // unchecked; calling an empty std::function throws std::bad_function_call.
    if (!actionLabel.isEmpty() && onAction) {
        m_action = new QPushButton(actionLabel, body);
        m_action->setObjectName(QStringLiteral("message-card-action"));
        ui::setButtonKind(m_action, ui::ButtonKind::filled);
        connect(m_action, &QPushButton::clicked, this, [onAction] { onAction(); });
        column->addSpacing(4);
        column->addWidget(m_action, 0, Qt::AlignHCenter);
    }
    outer->addWidget(new StateCard(body, QMargins(20, 20, 20, 20), this));
}

LoadingCard::LoadingCard(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The stretches at both ends centre the ring and the text as one group.
    row->addStretch(1);
    row->addWidget(new ui::ProgressRing(24, body));
    // Wrapping is off so that the label asks for its whole line; a wrapping label between two
    // stretches could settle for a narrower width and break the text.
    auto *label = stateLabel(text, 13, QFont::Normal, kStateText, body, false);
    label->setObjectName(QStringLiteral("loading-card-text"));
    row->addWidget(label);
    row->addStretch(1);
    outer->addWidget(new StateCard(body, QMargins(18, 18, 18, 18), this));
}

LoadingView::LoadingView(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new ui::ProgressRing(28, this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    // Wrapping stays on here: the label has the view's full width, and a long text continues on
    // further lines below the ring.
    auto *label = stateLabel(text, 13, QFont::Normal, kStateText, this);
    label->setObjectName(QStringLiteral("loading-view-text"));
    column->addWidget(label);
    column->addStretch(1);
}

InlineErrorBanner::InlineErrorBanner(const QString &error, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inline-error-banner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined,
                                       QColor::fromRgba(kBannerIcon), 18, devicePixelRatioF()));
    row->addWidget(icon);
    auto *text = new ui::ElidedLabel(error, this);
    text->setObjectName(QStringLiteral("inline-error-text"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(style::messageViewFont(13));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(kBannerText));
    text->setPalette(palette);
    // The stretch factor gives the text all spare width, which holds the retry button at the right
    // edge however short the error is.
    row->addWidget(text, 1);
    auto *retry = new QPushButton(QStringLiteral("重试"), this);
    retry->setObjectName(QStringLiteral("inline-error-retry"));
    ui::setButtonKind(retry, ui::ButtonKind::text);
    // This button exists even without a callback, so the check happens at the click.
    connect(retry, &QPushButton::clicked, this, [onRetry] {
        if (onRetry)
            onRetry();
    });
    row->addWidget(retry);
}

void InlineErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(kBannerBorder), 1));
    painter.setBrush(QColor::fromRgba(kBannerFill));
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border whole and
    // inside the widget. At a width of 300 the path runs from 0.5 to 299.5 and the stroke covers 0
    // to 300.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

SectionHeader::SectionHeader(const QString &title, const QString &actionLabel, std::function<void()> onAction,
                             QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 0, 2);
    auto *label = stateLabel(title, 12, QFont::Bold, kSectionTitle, this, false);
    label->setObjectName(QStringLiteral("section-header-title"));
    // stateLabel centres its text, so the alignment is set again to start the title at the left.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = label->font();
    // Absolute spacing adds 1.2 pixels after each character: a title of ten characters becomes
    // about 12 pixels wider.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    row->addWidget(label, 1);
    // Trimming applies to the test alone. A label of blanks gives no button and leaves m_action
    // null, while a label with outer blanks is shown with them.
    if (!actionLabel.trimmed().isEmpty()) {
        m_action = new QPushButton(actionLabel, this);
        m_action->setObjectName(QStringLiteral("section-header-action"));
        ui::setButtonKind(m_action, ui::ButtonKind::text);
        connect(m_action, &QPushButton::clicked, this, [onAction] {
            if (onAction)
                onAction();
        });
        row->addWidget(m_action);
    }
}

// The object name on the pane is what tells it from its siblings: the icon label inside is called
// placeholder-icon in all panes built by fillPlaceholder, so a lookup has to start from the pane.
NoConversationPlaceholder::NoConversationPlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-conversation-empty-state"));
    fillPlaceholder(this, QStringLiteral("chat_bubble_outline"), QStringLiteral("请选择一个会话"),
                    QStringLiteral("打开会话后，可以将文件直接拖入聊天区域发送。"));
}

NoticeDetailPlaceholder::NoticeDetailPlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-notice-empty-detail"));
    fillPlaceholder(this, QStringLiteral("notifications"), QStringLiteral("请选择一条通知"),
                    QStringLiteral("通知内容和可执行操作将在这里显示"));
}

NoticeDetailLoading::NoticeDetailLoading(const QString &noticeTitle, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-notice-detail-loading"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new ui::ProgressRing(28, this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    // The title comes from the caller and can have any length, hence an elided label instead of a
    // wrapping one from stateLabel.
    auto *label = new ui::ElidedLabel(QStringLiteral("正在加载“") + noticeTitle + QStringLiteral("”"), this);
    label->setObjectName(QStringLiteral("notice-detail-loading-text"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(style::messageViewFont(13));
    column->addWidget(label);
    column->addStretch(1);
}

ContactDetailPlaceholder::ContactDetailPlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-contact-empty-state"));
    fillPlaceholder(this, QStringLiteral("person_search"), QStringLiteral("请选择联系人查看资料"),
                    QStringLiteral("联系人资料会显示在这里，不会再打开弹窗"));
}

}  // namespace kestrin::messaging
