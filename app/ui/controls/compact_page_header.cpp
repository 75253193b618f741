#include "app/ui/controls/compact_page_header.h"

#include "app/ui/controls/plain_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kestrin::ui {

namespace {
constexpr int kCompactHeaderHeight = 52;
constexpr int kSlotWidth = 44;
constexpr int kTitlePixelSize = 15;
constexpr qreal kTitleLetterSpacing = 0.3;
}  // namespace

CompactPageHeader::CompactPageHeader(const QString &title, QWidget *leading, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kCompactHeaderHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);

    m_leadingSlot = new QWidget(this);
    m_leadingSlot->setFixedWidth(kSlotWidth);
    auto *leadingLayout = new QHBoxLayout(m_leadingSlot);
    leadingLayout->setContentsMargins(0, 0, 0, 0);

    m_title = plainTextLabel(title, this);
    m_title->setObjectName(QStringLiteral("mobile-compact-header-title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = appTheme().baseFont;
    font.setPixelSize(kTitlePixelSize);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kTitleLetterSpacing);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(colors::kCompactHeaderTitle));
    m_title->setPalette(palette);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_trailingSlot = new QWidget(this);
    m_trailingSlot->setFixedWidth(kSlotWidth);
    auto *trailingLayout = new QHBoxLayout(m_trailingSlot);
    trailingLayout->setContentsMargins(0, 0, 0, 0);

    row->addWidget(m_leadingSlot);
    row->addWidget(m_title, 1);
    row->addWidget(m_trailingSlot);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(colors::withOpacity(colors::kCompactShadow, 0.04));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(14);
    setGraphicsEffect(shadow);

    setLeading(leading);
    setTrailing(trailing);
}

void CompactPageHeader::setTitle(const QString &title) { m_title->setText(title); }

void CompactPageHeader::putInSlot(QWidget *slot, QWidget *&current, QWidget *view, Qt::Alignment alignment)
{
    if (current == view)
        return;
    if (current)
        current->deleteLater();
    current = view;
    if (view)
        static_cast<QHBoxLayout *>(slot->layout())->addWidget(view, 0, alignment | Qt::AlignVCenter);
}

void CompactPageHeader::setLeading(QWidget *leading)
{
    putInSlot(m_leadingSlot, m_leading, leading, Qt::AlignLeft);
}

void CompactPageHeader::setTrailing(QWidget *trailing)
{
    putInSlot(m_trailingSlot, m_trailing, trailing, Qt::AlignRight);
}

void CompactPageHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::withOpacity(colors::kSurface, 0.92));
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::withOpacity(colors::kCompactHeaderBorder, 0.90));
}

}  // namespace kestrin::ui
