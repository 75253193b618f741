#include "app/messaging/views/assistant_views.h"

#include "app/messaging/views/message_view_style.h"
#include "app/ui/controls/button_text.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

constexpr QRgb kAssistantTitle = 0xFF1D2939;
constexpr QRgb kAssistantMuted = 0xFF667085;
constexpr QRgb kAssistantTile = 0xFFF5F7FA;
constexpr QRgb kAssistantBorder = 0xFFDDE4ED;
constexpr QRgb kAssistantChip = 0xFFF8FAFC;
constexpr QRgb kSuggestionSquare = 0xFFEAF2FF;
constexpr QRgb kSuggestionIcon = 0xFF2E5AAC;
constexpr QRgb kHighlightBox = 0xFFF5F8FF;

struct SuggestionMeasures {
    int verticalPadding, square, icon, gap;
    qreal title, subtitle;
    int chevronGap, chevron;
};
constexpr SuggestionMeasures kCompactSuggestion{9, 28, 12, 10, 12.5, 10.5, 8, 18};
constexpr SuggestionMeasures kRegularSuggestion{11, 30, 13, 12, 13, 11, 10, 20};

ui::ElidedLabel *assistantText(const QString &text, qreal size, int weight, QRgb colour, QWidget *parent)
{
    auto *label = new ui::ElidedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style::messageViewFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(palette);
    return label;
}

QString colourName(QRgb colour) { return QColor::fromRgba(colour).name(); }

}  // namespace

TapFrame::TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
{
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

AssistantHeaderButton::AssistantHeaderButton(const QString &iconName, const QString &label, std::function<void()> onTap,
                                             QWidget *parent)
    : QToolButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIcon(ui::materialIcon(iconName, ui::IconStyle::outlined, QColor::fromRgba(kAssistantMuted), 18));
    setIconSize(QSize(18, 18));
    setFont(style::messageViewFont(11));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 10px; padding: 4px 8px; color: %2; }"
                                 "QToolButton:hover { background: #EDF1F6; }")
                      .arg(colourName(kAssistantTile), colourName(kAssistantMuted)));
    if (onTap)
        connect(this, &QToolButton::clicked, this, [onTap] { onTap(); });
}

AssistantOutlineChip::AssistantOutlineChip(const QString &label, std::function<void()> onTap, QWidget *parent)
    : TapFrame(std::move(onTap), parent)
{
    setAccessibleName(label);
    setObjectName(QStringLiteral("assistant-outline-chip"));
    setStyleSheet(QStringLiteral("#assistant-outline-chip { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(colourName(kAssistantChip), colourName(kAssistantBorder)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(assistantText(label, 12, QFont::Normal, kAssistantTitle, this));
}

SquareIconButton::SquareIconButton(const QString &iconName, const QColor &background, const QColor &iconColour,
                                   std::function<void()> onTap, QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(42, 42);
    setIcon(ui::materialIcon(iconName, ui::IconStyle::outlined, iconColour, 20));
    setIconSize(QSize(20, 20));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 12px; }").arg(background.name()));
    if (onTap)
        connect(this, &QToolButton::clicked, this, [onTap] { onTap(); });
}

CardActionButton::CardActionButton(const QString &label, bool primary, std::function<void()> onTap, QWidget *parent)
    : QPushButton(ui::plainButtonText(label), parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(style::messageViewFont(12, QFont::DemiBold));
    const QString look = primary ? QStringLiteral("background: #EDF4FF; border: 1px solid #AFC8FF; color: #1D4ED8;")
                                 : QStringLiteral("background: #F8FBFF; border: 1px solid #D7E3FF; color: #315AA9;");
    setStyleSheet(QStringLiteral("QPushButton { %1 border-radius: 8px; padding: 5px 12px; min-height: 0; }").arg(look));
    if (onTap)
        connect(this, &QPushButton::clicked, this, [onTap] { onTap(); });
}

MetricTile::MetricTile(const QString &label, const QString &value, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("assistant-metric-tile"));
    setStyleSheet(QStringLiteral("#assistant-metric-tile { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(colourName(kAssistantChip), colourName(kAssistantBorder)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    column->addWidget(assistantText(label, 11, QFont::Normal, kAssistantMuted, this));
    column->addWidget(assistantText(value, 14, QFont::Bold, kAssistantTitle, this));
}

ResultCard::ResultCard(const ResultCardInput &input, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("assistant-result-card"));
    setStyleSheet(QStringLiteral("#assistant-result-card { background: #FFFFFF; border: 1px solid %1; border-radius: 12px; }")
                      .arg(colourName(kAssistantBorder)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = assistantText(input.title, 14, QFont::Bold, kAssistantTitle, this);
    title->setObjectName(QStringLiteral("result-card-title"));
    titleRow->addWidget(title, 1);
    if (!input.badgeText.trimmed().isEmpty()) {
        auto *badge = new PillBadge(input.badgeText.trimmed(), input.badgeBackground, input.badgeForeground, this);
        badge->setObjectName(QStringLiteral("result-card-badge"));
        titleRow->addWidget(badge);
    }
    column->addLayout(titleRow);
    if (!input.highlightLabel.trimmed().isEmpty() && !input.highlightValue.trimmed().isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("result-card-highlight"));
        box->setStyleSheet(QStringLiteral("#result-card-highlight { background: %1; border-radius: 10px; }").arg(colourName(kHighlightBox)));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(assistantText(input.highlightLabel, 12, QFont::Normal, kAssistantMuted, box), 1);
        auto *value = new QLabel(input.highlightValue.trimmed(), box);  // the figure is never cut
        value->setObjectName(QStringLiteral("result-card-highlight-value"));
        value->setTextFormat(Qt::PlainText);
        value->setFont(style::messageViewFont(20, QFont::Black));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value);
        column->addWidget(box);
    }
    if (input.extra)
        column->addWidget(input.extra);
    for (QWidget *child : input.children)
        column->addWidget(child);
}

SuggestionTile::SuggestionTile(const QString &title, const QString &subtitle, bool compact, std::function<void()> onTap,
                               QWidget *parent)
    : TapFrame(std::move(onTap), parent)
{
    const SuggestionMeasures &m = compact ? kCompactSuggestion : kRegularSuggestion;
    setObjectName(QStringLiteral("assistant-suggestion-tile"));
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, m.verticalPadding, 12, m.verticalPadding);
    row->setSpacing(0);
    auto *square = new QLabel(this);
    square->setObjectName(QStringLiteral("suggestion-icon"));
    square->setFixedSize(m.square, m.square);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(colourName(kSuggestionSquare)));
    square->setPixmap(ui::materialPixmap(QStringLiteral("auto_awesome"), ui::IconStyle::outlined,
                                         QColor::fromRgba(kSuggestionIcon), m.icon, devicePixelRatioF()));
    row->addWidget(square);
    row->addSpacing(m.gap);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = assistantText(title, m.title, QFont::DemiBold, kAssistantTitle, this);
    titleLabel->setObjectName(QStringLiteral("suggestion-title"));
    auto *subtitleLabel = assistantText(subtitle, m.subtitle, QFont::Normal, kAssistantMuted, this);
    subtitleLabel->setObjectName(QStringLiteral("suggestion-subtitle"));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    row->addSpacing(m.chevronGap);
    auto *chevron = new QLabel(this);
    chevron->setObjectName(QStringLiteral("suggestion-chevron"));
    chevron->setFixedSize(m.chevron, m.chevron);
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined,
                                          QColor::fromRgba(kAssistantMuted), m.chevron, devicePixelRatioF()));
    row->addWidget(chevron);
}

PromptChip::PromptChip(const QString &label, bool compact, std::function<void()> onTap, QWidget *parent)
    : TapFrame(std::move(onTap), parent)
{
    setObjectName(QStringLiteral("assistant-prompt-chip"));
    setAccessibleName(label);
    setStyleSheet(QStringLiteral("#assistant-prompt-chip { background: %1; border-radius: 12px; }").arg(colourName(kAssistantTile)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    auto *text = assistantText(label, compact ? 10.5 : 11, QFont::Normal, kAssistantTitle, this);
    text->setObjectName(QStringLiteral("prompt-chip-label"));
    row->addWidget(text);
}

}  // namespace kestrin::messaging
