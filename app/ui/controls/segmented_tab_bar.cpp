#include "app/ui/controls/segmented_tab_bar.h"

#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/soft_shadow.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <functional>

namespace kestrin::ui {

namespace {

constexpr int kItemRadius = 12;
constexpr int kFrameRadius = 16;
constexpr int kAnimationMs = 160;
constexpr int kLabelPixelSize = 12;
constexpr int kBadgePixelSize = 10;

struct ItemLook {
    QColor fill, border, shadow;
    QPointF shadowOffset;
    qreal shadowBlur;
};

ItemLook lookFor(bool framed, bool selected)
{
    using namespace colors;
    if (framed)
        return selected ? ItemLook{QColor::fromRgb(kTabFramedSelected), QColor::fromRgb(kTabFramedSelectedBorder),
                                   withOpacity(kTabFramedSelectedShadow, 0.08), {0, 3}, 12}
                        : ItemLook{QColor::fromRgb(kTabFramed), QColor::fromRgb(kTabFramedBorder), QColor(0, 0, 0, 0),
                                   {0, 0}, 0};
    return selected ? ItemLook{QColor::fromRgb(kSurface), QColor::fromRgb(kTabPlainSelectedBorder),
                               withOpacity(kCompactShadow, 0.06), {0, 4}, 18}
                    : ItemLook{withOpacity(kSurface, 0.72), QColor::fromRgb(kTabPlainBorder),
                               withOpacity(kCompactShadow, 0.03), {0, 4}, 12};
}

QColor blend(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

class CountBadge : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(colors::kBadge));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

class SegmentedTabItem : public QWidget {
public:
    SegmentedTabItem(const QString &text, bool framed, QWidget *parent)
        : QWidget(parent), m_text(text), m_framed(framed)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 9, 4, 9);
        row->setSpacing(4);
        row->addStretch(1);
        m_label = new QLabel(text, this);
        m_label->setTextFormat(Qt::PlainText);
        row->addWidget(m_label);
        m_badge = new CountBadge(this);
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setContentsMargins(5, 1, 5, 1);
        QFont badgeFont = appTheme().baseFont;
        badgeFont.setPixelSize(kBadgePixelSize);
        badgeFont.setWeight(QFont::Bold);
        m_badge->setFont(badgeFont);
        QPalette badgePalette = m_badge->palette();
        badgePalette.setColor(QPalette::WindowText, QColor::fromRgb(colors::kOnPrimary));
        m_badge->setPalette(badgePalette);
        m_badge->setMinimumWidth(16);
        m_badge->hide();
        row->addWidget(m_badge);
        row->addStretch(1);

        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(kAnimationMs);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            update();
            if (parentWidget())
                parentWidget()->update();  // the bar paints the item's shadow
        });
    }

    void setIndex(int index)
    {
        setObjectName(QStringLiteral("mobile-segmented-tab-%1").arg(index));
        m_label->setObjectName(QStringLiteral("mobile-segmented-tab-label-%1").arg(index));
        m_badge->setObjectName(QStringLiteral("mobile-segmented-tab-badge-%1").arg(index));
    }

    void setSelected(bool selected, bool animate)
    {
        if (m_selected == selected && m_initialised)
            return;
        m_selected = selected;
        const qreal target = selected ? 1.0 : 0.0;
        m_animation->stop();
        if (animate && m_initialised && isVisible()) {
            m_animation->setStartValue(m_progress);
            m_animation->setEndValue(target);
            m_animation->start();
        } else {
            m_progress = target;
        }
        m_initialised = true;
        QFont font = appTheme().baseFont;
        font.setPixelSize(kLabelPixelSize);
        font.setWeight(selected ? QFont::Bold : QFont::Medium);
        m_label->setFont(font);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(selected ? colors::kTabLabelSelected : colors::kTabLabel));
        m_label->setPalette(palette);
        fitLabel();
        update();
    }

    void setCount(int count)
    {
        m_badge->setVisible(count > 0);
        m_badge->setText(count > 0 ? QString::number(count) : QString());
        fitLabel();
    }

    ItemLook look() const
    {
        const ItemLook off = lookFor(m_framed, false), on = lookFor(m_framed, true);
        return ItemLook{blend(off.fill, on.fill, m_progress), blend(off.border, on.border, m_progress),
                        blend(off.shadow, on.shadow, m_progress), off.shadowOffset + (on.shadowOffset - off.shadowOffset) * m_progress,
                        off.shadowBlur + (on.shadowBlur - off.shadowBlur) * m_progress};
    }

    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ItemLook l = look();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(l.border, 1));
        p.setBrush(l.fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kItemRadius, kItemRadius);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onTap)
            onTap();
        else
            QWidget::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        fitLabel();
    }

private:
    // Long labels end in an ellipsis within the item.
    void fitLabel()
    {
        int room = width() - 8;
        if (m_badge->isVisibleTo(this))
            room -= m_badge->sizeHint().width() + 4;
        const QString shown = QFontMetrics(m_label->font()).elidedText(m_text, Qt::ElideRight, qMax(0, room));
        m_label->setText(shown);
        m_label->setToolTip(shown == m_text ? QString() : plainToolTip(m_text));
    }

    QString m_text;
    bool m_framed;
    bool m_selected = false;
    bool m_initialised = false;
    qreal m_progress = 0;
    QLabel *m_label;
    QLabel *m_badge;
    QVariantAnimation *m_animation;
};

SegmentedTabBar::SegmentedTabBar(const QStringList &labels, int selectedIndex, const QList<int> &counts, bool framed,
                                 QWidget *parent)
    : QWidget(parent), m_selected(selectedIndex), m_framed(framed)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The framed row sits in its box with padding 6; the plain row leaves room for the item shadows.
    row->setContentsMargins(framed ? QMargins(6, 6, 6, 6) : QMargins(0, 2, 0, 12));
    row->setSpacing(8);  // 4 on each side of a gap
    for (int i = 0; i < labels.size(); ++i) {
        auto *item = new SegmentedTabItem(labels.at(i), framed, this);
        item->setIndex(i);
        item->onTap = [this, i] { Q_EMIT selected(i); };
        row->addWidget(item, 1);
        m_items.append(item);
    }
    setCounts(counts);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == m_selected, false);
}

void SegmentedTabBar::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index, true);
    update();
}

void SegmentedTabBar::setCounts(const QList<int> &counts)
{
    m_counts = counts;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setCount(i < counts.size() ? counts.at(i) : 0);
}

void SegmentedTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_framed) {
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(QColor::fromRgb(colors::kTabFrameBorder), 1));
        p.setBrush(QColor::fromRgb(colors::kTabFrameBackground));
        p.drawRoundedRect(box, kFrameRadius, kFrameRadius);
    }
    for (SegmentedTabItem *item : m_items) {
        const ItemLook l = item->look();
        paintSoftShadow(p, QRectF(item->geometry()), kItemRadius, l.shadow, l.shadowOffset, l.shadowBlur);
    }
}

}  // namespace kestrin::ui
