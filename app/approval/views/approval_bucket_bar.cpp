#include "app/approval/views/approval_bucket_bar.h"

#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/ui/app_enums.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kestrin::approval {

ApprovalBucketChip::ApprovalBucketChip(ApprovalBucket bucket, QWidget *parent)
    : QAbstractButton(parent)
    , m_bucket(bucket)
{
    setObjectName(QStringLiteral("desktop-approval-bucket-") + approvalBucketKey(bucket));
    setCursor(Qt::PointingHandCursor);
    setText(approvalBucketLabel(bucket));
    setAccessibleName(text());
    setFixedHeight(42);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    row->addStretch(1);
    m_label = approvalLabel(text(), 13, 500, style::kTextChipIdle, this);
    row->addWidget(m_label);
    m_badge = approvalLabel(QString(), 9, 700, 0xFFFFFFFF, this);
    m_badge->setObjectName(QStringLiteral("desktop-approval-bucket-badge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(19);
    m_badge->setFixedHeight(18);
    m_badge->setContentsMargins(5, 0, 5, 0);
    m_badge->setStyleSheet(QStringLiteral("background:%1;border-radius:9px;color:white;").arg(QColor(style::kBadge).name()));
    m_badge->hide();
    row->addWidget(m_badge);
    row->addStretch(1);
}

void ApprovalBucketChip::setCurrent(bool current)
{
    m_current = current;
    setLabelStyle(m_label, 13, current ? 700 : 500, QColor(current ? style::kAccent : style::kTextChipIdle));
    update();
}

void ApprovalBucketChip::setBadge(const QString &text)
{
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
}

QSize ApprovalBucketChip::sizeHint() const
{
    return {layout()->sizeHint().width(), 42};
}

void ApprovalBucketChip::paintEvent(QPaintEvent *)
{
    if (!m_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(style::kAccentFill));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

ApprovalBucketBar::ApprovalBucketBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-approval-bucket-bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(4);  // 2 px margin on each chip's side
    for (ApprovalBucket bucket : {ApprovalBucket::todo, ApprovalBucket::done, ApprovalBucket::initiated, ApprovalBucket::cc}) {
        auto *chip = new ApprovalBucketChip(bucket, this);
        row->addWidget(chip, 1);
        m_chips.append(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, chip] {
            if (!chip->isCurrent())
                Q_EMIT bucketSelected(chip->bucket());
        });
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ApprovalBucketBar::setState(ApprovalBucket current, int todoCount)
{
    for (ApprovalBucketChip *chip : std::as_const(m_chips)) {
        chip->setCurrent(chip->bucket() == current);
        if (chip->bucket() == ApprovalBucket::todo)
            chip->setBadge(todoCount > 0 ? approvalBadgeText(todoCount) : QString());
    }
}

ApprovalBucketChip *ApprovalBucketBar::chip(ApprovalBucket bucket) const
{
    for (ApprovalBucketChip *chip : m_chips) {
        if (chip->bucket() == bucket)
            return chip;
    }
    return nullptr;
}

void ApprovalBucketBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(style::kCardBorder), 1));
    painter.setBrush(QColor(style::kCardBackground));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace kestrin::approval
