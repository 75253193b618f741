#include "app/approval/views/approval_record_blocks.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/backend/json_readers.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::approval {

namespace {

QString recordText(const Json &record, const char *key)
{
    return kestrin::backend::textOrFallback(jsonAt(record, key), QStringLiteral("-"));
}

class RecordDot : public QWidget
{
public:
    explicit RecordDot(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(8, 13); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(style::kRecordDot));
        painter.drawEllipse(QRectF(0, 5, 8, 8));
    }
};

QString chipSheet(const QString &background, const QString &border, const QString &text)
{
    return QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:11px;padding:4px 8px;color:%3;}")
        .arg(background, border, text);
}

}  // namespace

ApprovalRecordList::ApprovalRecordList(const QList<Json> &records, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("approval-record-list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(approvalLabel(QStringLiteral("审批记录"), 15, 700, style::kTextTitle, this));
    for (const Json &record : records) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("approval-record"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new RecordDot(row), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(approvalLabel(recordText(record, "nodeName"), 14, 700, style::kTextTitle, row));
        QLabel *meta = approvalLabel(recordText(record, "actor") + QStringLiteral(" · ") + recordText(record, "actionTime"), 12,
                                     400, style::kTextMuted, row);
        meta->setObjectName(QStringLiteral("approval-record-meta"));
        texts->addWidget(meta);
        const QString comment = kestrin::backend::textOrFallback(jsonAt(record, "comment"), QString());
        if (!comment.isEmpty()) {
            QLabel *commentLabel = approvalLabel(comment, 12, 400, style::kTextMuted, row);
            commentLabel->setObjectName(QStringLiteral("approval-record-comment"));
            commentLabel->setWordWrap(true);
            texts->addWidget(commentLabel);
        }
        line->addLayout(texts, 1);
        column->addWidget(row);
    }
}

DetailInfoRow::DetailInfoRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(0);
    QLabel *labelText = approvalLabel(label, 13, 400, style::kTextMuted, this);
    labelText->setFixedWidth(92);
    row->addWidget(labelText, 0, Qt::AlignTop);
    QLabel *valueText = approvalLabel(value, 13, 400, style::kTextTitle, this);
    valueText->setWordWrap(true);
    row->addWidget(valueText, 1);
}

TintedChip::TintedChip(const QString &text, const QColor &colour, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(approvalFont(11, 700));
    setStyleSheet(chipSheet(kestrin::ui::rgbaText(colour, 0.10), kestrin::ui::rgbaText(colour, 0.18), colour.name()));
}

NeutralChip::NeutralChip(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(approvalFont(11, 700));
    setStyleSheet(chipSheet(QColor(style::kChipStripFill).name(), QColor(style::kNeutralChipBorder).name(),
                            QColor(style::kNeutralChipText).name()));
}

ChipStrip::ChipStrip(const QList<QWidget *> &views, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new kestrin::ui::WrappingRowLayout(12, this);
    layout->setContentsMargins(10, 8, 10, 8);
    for (QWidget *view : views)
        layout->addWidget(view);
}

void ChipStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(style::kChipStripFill));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

IconTextLine::IconTextLine(const QString &iconName, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *icon = new QLabel(this);
    icon->setPixmap(kestrin::ui::materialPixmap(iconName, kestrin::ui::IconStyle::outlined, QColor(style::kIconLineIcon), 14,
                                                devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(approvalLabel(text, 12, 400, style::kTextMuted, this), 1);
}

PillTextButton::PillTextButton(const QString &text, std::function<void()> onPress, std::optional<QColor> colour,
                               QWidget *parent)
    : QLabel(text, parent)
    , m_onPress(std::move(onPress))
{
    setTextFormat(Qt::PlainText);
    setFont(approvalFont(13, 700));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QLabel{padding:5px 9px;border-radius:13px;color:%1;}QLabel:hover{background:%2;}")
                      .arg(colour.value_or(QColor(style::kPillButtonDefault)).name(), QColor(style::kRowHover).name()));
}

void PillTextButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPress)
        m_onPress();
    QLabel::mouseReleaseEvent(event);
}

ReloadPanel::ReloadPanel(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    QLabel *text = approvalLabel(message, 13, 400, style::kTextMuted, this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *retry = new QPushButton(QStringLiteral("重新加载"), this);
    retry->setObjectName(QStringLiteral("approval-reload-panel-retry"));
    kestrin::ui::setButtonKind(retry, kestrin::ui::ButtonKind::outlined);
    connect(retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

}  // namespace kestrin::approval
