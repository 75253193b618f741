#include "app/ui/controls/page_header_bar.h"

#include "app/ui/controls/plain_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrin::ui {

namespace {
constexpr int kMinHeight = 68;
constexpr int kSubtitleGap = 4;
constexpr int kActionSpacing = 8;
}  // namespace

PageHeaderBar::PageHeaderBar(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                             QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);  // the bottom border sits inside the lower padding
    row->setSpacing(kActionSpacing);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_title = plainTextLabel(title, this);
    m_title->setObjectName(QStringLiteral("desktop-page-header-title"));
    applyTextStyle(m_title, TextRole::titleLarge);
    m_gap = new QWidget(this);
    m_gap->setFixedHeight(kSubtitleGap);
    m_subtitle = plainTextLabel(QString(), this);
    m_subtitle->setObjectName(QStringLiteral("desktop-page-header-subtitle"));
    m_subtitle->setWordWrap(true);
    applyTextStyle(m_subtitle, TextRole::bodySmall);
    texts->addWidget(m_title);
    texts->addWidget(m_gap);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);

    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(kActionSpacing);
    row->addLayout(m_actions);
    row->setAlignment(m_actions, Qt::AlignVCenter);

    setSubtitle(subtitle);
    setActions(actions);
}

void PageHeaderBar::setTitle(const QString &title) { m_title->setText(title); }

void PageHeaderBar::setSubtitle(const QString &subtitle)
{
    const bool shown = !subtitle.trimmed().isEmpty();
    m_subtitle->setText(shown ? subtitle : QString());
    m_subtitle->setVisible(shown);
    m_gap->setVisible(shown);
}

void PageHeaderBar::setActions(const QList<QWidget *> &actions)
{
    while (QLayoutItem *item = m_actions->takeAt(0)) {
        if (QWidget *w = item->widget(); w && !actions.contains(w))
            w->deleteLater();
        delete item;
    }
    for (QWidget *action : actions)
        m_actions->addWidget(action, 0, Qt::AlignVCenter);
}

void PageHeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(colors::kSurface));
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgb(colors::kDivider));
}

}  // namespace kestrin::ui
