#include "app/frame/mine/me_entry_card.h"

#include "app/frame/mine/mine_style.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace ms = mine_style;

void paintMineCard(QWidget *widget)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgb(ms::kBorder), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), ms::kCardRadius, ms::kCardRadius);
}

namespace {

QLabel *styledLabel(const QString &text, int pixelSize, int weight, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
                             .arg(pixelSize)
                             .arg(weight)
                             .arg(QColor::fromRgb(color).name()));
    return label;
}

// A rounded square in a colour holding an outlined icon.
QLabel *iconTile(const QString &iconName, QRgb color, QRgb background, int tile, int icon, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(tile, tile);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(QColor::fromRgb(background).name()));
    label->setPixmap(ui::materialPixmap(iconName, ui::IconStyle::outlined, QColor::fromRgb(color), icon,
                                        label->devicePixelRatioF()));
    return label;
}

class Divider : public QWidget
{
public:
    Divider(int indent, QWidget *parent) : QWidget(parent), m_indent(indent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(m_indent, 0, width() - m_indent, 1), QColor::fromRgb(ms::kBorder));
    }

private:
    int m_indent;
};

}  // namespace

MeEntryRow::MeEntryRow(const MeEntry &entry, QWidget *parent)
    : QWidget(parent), m_emphasised(entry.emphasised), m_fade(new QVariantAnimation(this))
{
    setObjectName(entry.key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(entry.title);
    m_fade->setDuration(ms::kEntryAnimationMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hover = value.toReal();
        update();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(0);
    QLabel *tile = iconTile(entry.icon, entry.color, entry.background, 40, 20, this);
    tile->setObjectName(entry.key + QStringLiteral("-icon"));
    row->addWidget(tile);
    row->addSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = styledLabel(entry.title, 14, 600, ms::kTitle, this);
    title->setObjectName(entry.key + QStringLiteral("-title"));
    texts->addWidget(title);
    auto *subtitle = styledLabel(entry.subtitle, 12, 400, ms::kMuted, this);
    subtitle->setObjectName(entry.key + QStringLiteral("-subtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    auto *chevron = new QLabel(this);
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined,
                                          QColor::fromRgb(ms::kMuted), 20, chevron->devicePixelRatioF()));
    row->addWidget(chevron);
    if (entry.action)
        connect(this, &MeEntryRow::activated, this, entry.action);
}

void MeEntryRow::fadeTo(qreal hover)
{
    m_fade->stop();
    m_fade->setStartValue(m_hover);
    m_fade->setEndValue(hover);
    m_fade->start();
}

void MeEntryRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    fadeTo(1);
}

void MeEntryRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    fadeTo(0);
}

void MeEntryRow::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void MeEntryRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void MeEntryRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        Q_EMIT activated();
    else
        QWidget::keyPressEvent(event);
}

void MeEntryRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_emphasised)
        p.fillRect(rect(), QColor::fromRgb(ms::kEntryEmphasis));
    if (m_hover > 0) {
        QColor hover = QColor::fromRgb(ms::kEntryHover);
        hover.setAlphaF(float(m_hover));
        p.fillRect(rect(), hover);
    }
}

MeEntryCard::MeEntryCard(const QString &key, const QString &title, const QString &subtitle,
                         const QList<MeEntry> &entries, const QString &emptyText, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 20, 20, 16);
    headerColumn->setSpacing(4);
    auto *titleLabel = styledLabel(title, 16, 700, ms::kTitle, header);
    titleLabel->setObjectName(key + QStringLiteral("-title"));
    headerColumn->addWidget(titleLabel);
    headerColumn->addWidget(styledLabel(subtitle, 12, 400, ms::kMuted, header));
    column->addWidget(header);
    column->addWidget(new Divider(0, this));
    if (entries.isEmpty()) {
        auto *empty = new QWidget(this);
        empty->setObjectName(key + QStringLiteral("-empty"));
        auto *row = new QHBoxLayout(empty);
        row->setContentsMargins(24, 20, 24, 20);
        row->setSpacing(12);
        auto *icon = new QLabel(empty);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("person"), ui::IconStyle::outlined,
                                           QColor::fromRgb(ms::kMuted), 22, icon->devicePixelRatioF()));
        row->addWidget(icon);
        auto *text = styledLabel(emptyText, 13, 400, ms::kSubtitle, empty);
        text->setObjectName(key + QStringLiteral("-empty-text"));
        row->addWidget(text, 1);
        column->addWidget(empty);
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            column->addWidget(new Divider(ms::kEntryDividerIndent, this));
        column->addWidget(new MeEntryRow(entries[i], this));
    }
    column->addStretch(1);
}

void MeEntryCard::paintEvent(QPaintEvent *)
{
    paintMineCard(this);
}

}  // namespace kestrin::frame
