/*
 * Builds the labels, cards, buttons and rows that invoice screens are put together from, and sets
 * the look of their line edits. The factory functions return widgets owned by the given parent,
 * and the cards stack on one another: the loading and error cards fill a content widget and wrap
 * it in the common section card. Colours and sizes sit in per-widget style sheets, so a change of
 * look is made here and not in the theme, apart from the error border, which is read from the
 * theme. The section panel is the one class: it paints its own frame and swaps the views in its
 * header slots and its body, deleting the ones it replaces.
 */
#include "app/finance/invoice/views/invoice_building_blocks.h"


#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QPushButton>
#include <QRegularExpression>

namespace kestrin::finance {

namespace {

QLabel *styledBlockLabel(const QString &text, const QString &style, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

void clearLayoutSlot(QWidget *slot, QWidget *view)
{
    // The cast relies on the slot having a QHBoxLayout, which the panel's constructor installs.
    // The old view is deleted before the new one is added, so the view passed in must not be the
    // one already shown.
    auto *row = static_cast<QHBoxLayout *>(slot->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        // takeAt gives up the layout item but does not delete the widget it holds, so both are
        // deleted, the widget first because it is reached through the item.
        delete item->widget();
        delete item;
    }
    if (view)
        row->addWidget(view);
    // An empty slot is hidden so that it takes no width in the header row.
    slot->setVisible(view != nullptr);
}

}  // namespace

QString formatInvoiceDate(const QString &text)
{
    // Both patterns are anchored only at the start, so a time after the date is dropped:
    // "202403051230" gives "2024-03-05". They check digits, not the calendar: "20241399" becomes
    // "2024-13-99". Being static, they are built once.
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
        return QStringLiteral("-");
    if (const auto match = dashed.match(trimmed); match.hasMatch())
        return match.captured(1);
    if (const auto match = compact.match(trimmed); match.hasMatch())
        return match.captured(1) + QLatin1Char('-') + match.captured(2) + QLatin1Char('-') + match.captured(3);
    // Other shapes, such as "2024/3/5", come back trimmed but otherwise unchanged.
    return trimmed;
}

namespace {
// A field's own style sheet wins over the theme's: the error border is repeated in it.
QString invoiceFieldErrorRule()
{
    return QStringLiteral("QLineEdit[error=\"true\"]{border:1px solid %1;}").arg(ui::appTheme().controls.textField.errorBorder.color.name());
}
}  // namespace

void compactFieldDecoration(QLineEdit *field, const QString &hint)
{
    field->setPlaceholderText(hint);
    field->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #DDE4ED;border-radius:8px;"
                                        "padding:10px 11px;}") +
                         invoiceFieldErrorRule());
}

void outlinedFieldDecoration(QLineEdit *field, const QString &hint)
{
    field->setPlaceholderText(hint);
    field->setEnabled(true);
    // The error rule has to stay last. It is as specific as the :focus rule, and between equals
    // the later one wins, so a wrong field keeps its error border while it has the focus.
    field->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #E8EDF4;border-radius:10px;padding:12px;}"
                                        "QLineEdit:focus{border:1px solid #1D4ED8;}") +
                         invoiceFieldErrorRule());
}

void markFieldError(QWidget *field, bool error)
{
    // A property that was never set reads as false, so clearing an unmarked field costs no
    // restyling.
    if (field->property(ui::kErrorProperty).toBool() == error)
        return;
    field->setProperty(ui::kErrorProperty, error);
    // Qt does not re-evaluate property selectors when a dynamic property changes. Unpolishing and
    // polishing again makes the style sheet see the new value.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

QLabel *InvoiceStatusPill(const QString &text, const QColor &color, QWidget *parent)
{
    // The alpha is on the 0 to 255 scale: 31 / 255 is about 12 %.
    const QString tint = QStringLiteral("rgba(%1,%2,%3,31)").arg(color.red()).arg(color.green()).arg(color.blue());
    return styledBlockLabel(
        text,
        QStringLiteral("color:%1;background:%2;border-radius:10px;padding:4px 10px;font-size:11px;font-weight:600;")
            .arg(color.name(), tint),
        parent);
}

QWidget *InvoiceSectionHeading(const QString &title, QWidget *trailing, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledBlockLabel(title, QStringLiteral("font-size:13px;font-weight:600;color:#243042;"), row), 1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

QWidget *InvoiceSummaryCard(const QString &label, const QString &value, const QString &caption, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("desktop-invoice-summary-") + label);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMinimumHeight(104);
    // The id selector keeps the border on the card and off the labels inside it. The label text
    // thus becomes part of a selector, so it must be usable in an id, without spaces for example.
    card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #DDE4ED;border-radius:12px;}").arg(card->objectName()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // This stretch and the equal one at the end keep the three texts centred when the card grows
    // beyond its minimum height.
    column->addStretch(1);
    column->addWidget(styledBlockLabel(label, QStringLiteral("font-size:12px;color:#5F6C7B;"), card));
    column->addSpacing(8);
    column->addWidget(styledBlockLabel(value, QStringLiteral("font-size:22px;font-weight:700;color:#1D2939;"), card));
    column->addSpacing(4);
    column->addWidget(styledBlockLabel(caption, QStringLiteral("font-size:10px;color:#8B98A9;"), card));
    column->addStretch(1);
    return card;
}

QPushButton *InvoiceDateButton(const QString &text, std::function<void()> onPress, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(136, 42);
    button->setIcon(ui::materialIcon(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor("#5F6C7B"), 16));
    // The text may use 136 - 24 - 22 = 90 px: 24 is the 12 px padding on both sides, and 22 leaves
    // room for the 16 px icon and its gap. A longer text is cut with an ellipsis and can be read
    // in full in the tooltip.
    button->setText(button->fontMetrics().elidedText(text, Qt::ElideRight, 136 - 24 - 22));
    button->setToolTip(ui::plainToolTip(text));
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #DDE4ED;border-radius:8px;color:#5F6C7B;"
                                         "padding:0 12px;text-align:left;background:white;}"));
    // The action is tested before it is moved into the connection, as a moved-from function can no
    // longer be relied on to tell whether there was one.
    button->setEnabled(bool(onPress));
    if (onPress)
        QObject::connect(button, &QPushButton::clicked, button, std::move(onPress));
    return button;
}

QWidget *InvoicePageTitle(const QString &title, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(2, 0, 2, 12);
    column->setSpacing(8);
    column->addWidget(styledBlockLabel(title, QStringLiteral("font-size:14px;font-weight:600;color:#243042;"), block));
    auto *line = new QWidget(block);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:#E8EDF4;"));
    column->addWidget(line);
    return block;
}

QWidget *InvoiceSectionCard(QWidget *child, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("invoice-section-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    // Matched by a property, not by the view key: callers give cards keys of their own.
    card->setProperty("invoiceSectionCard", true);
    card->setStyleSheet(QStringLiteral("QWidget[invoiceSectionCard=\"true\"]{background:white;border:1px solid #E8EDF4;border-radius:16px;}"));
    // The card takes ownership of the effect. A widget holds one graphics effect at a time, so
    // setting another on the card would delete this shadow.
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(15, 23, 42, 10));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 6);
    card->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    // Adding the child to the layout makes the card its parent, which is why callers may create
    // their content without one.
    column->addWidget(child);
    return card;
}

QWidget *InvoiceLoadingCard(const QString &text, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignCenter);
    column->addWidget(new ui::ProgressRing(28, content), 0, Qt::AlignHCenter);
    column->addWidget(styledBlockLabel(text, QStringLiteral("color:#667085;font-size:13px;"), content), 0, Qt::AlignHCenter);
    QWidget *card = InvoiceSectionCard(content, parent);
    // This replaces the name set by InvoiceSectionCard. The white background and border survive
    // because their rule matches the property, not the name.
    card->setObjectName(QStringLiteral("invoice-loading-card"));
    return card;
}

QWidget *InvoiceErrorCard(const QString &message, std::function<void()> onRetry, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    QLabel *text = styledBlockLabel(message, QStringLiteral("color:#B42318;font-size:13px;"), content);
    text->setObjectName(QStringLiteral("desktop-invoice-error-text"));
    // Messages can be of any length, so they wrap instead of widening the card.
    text->setWordWrap(true);
    column->addWidget(text);
    auto *retry = new QPushButton(QStringLiteral("重新加载"), content);
    retry->setObjectName(QStringLiteral("desktop-invoice-error-retry"));
    ui::setButtonKind(retry, ui::ButtonKind::outlined);
    if (onRetry)
        QObject::connect(retry, &QPushButton::clicked, retry, std::move(onRetry));
    column->addWidget(retry, 0, Qt::AlignLeft);
    QWidget *card = InvoiceSectionCard(content, parent);
    card->setObjectName(QStringLiteral("invoice-error-card"));
    return card;
}

QWidget *PanelErrorRow(const QString &message, std::function<void()> onRetry, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(row);
    icon->setPixmap(ui::materialIcon(QStringLiteral("error_outline"), ui::IconStyle::outlined, QColor("#E53935"), 16).pixmap(16, 16));
    layout->addWidget(icon);
    QLabel *text = styledBlockLabel(message, QStringLiteral("color:#B42318;font-size:12px;"), row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    if (onRetry) {
        auto *retry = new QPushButton(QStringLiteral("重试"), row);
        ui::setButtonKind(retry, ui::ButtonKind::text);
        QObject::connect(retry, &QPushButton::clicked, retry, std::move(onRetry));
        layout->addWidget(retry);
    }
    return row;
}

// Members are initialised in the order of their declaration, so m_header must stay declared before
// the two slots that take it as their parent.
InvoiceSectionPanel::InvoiceSectionPanel(const QString &title, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_header(new QWidget(this)), m_afterTitleSlot(new QWidget(m_header)),
      m_trailingSlot(new QWidget(m_header))
{
    // The 1 px margin keeps the header and body off the border that paintEvent draws.
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(0);
    m_header->setMinimumHeight(50);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // extra height goes to the body
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(0);
    row->addWidget(styledBlockLabel(title, QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), m_header));
    row->addSpacing(12);
    // Each slot gets the QHBoxLayout that clearLayoutSlot casts to, and stays hidden until a view
    // is set.
    for (QWidget *slot : {m_afterTitleSlot, m_trailingSlot}) {
        auto *slotRow = new QHBoxLayout(slot);
        slotRow->setContentsMargins(0, 0, 0, 0);
        slotRow->setSpacing(8);
        slot->hide();
    }
    row->addWidget(m_afterTitleSlot);
    // The stretch pushes the trailing slot to the right edge, while the title and the view after
    // it stay on the left.
    row->addStretch(1);
    row->addWidget(m_trailingSlot);
    m_column->addWidget(m_header);
}

void InvoiceSectionPanel::setAfterTitle(QWidget *view) { clearLayoutSlot(m_afterTitleSlot, view); }

void InvoiceSectionPanel::setTrailing(QWidget *view) { clearLayoutSlot(m_trailingSlot, view); }

void InvoiceSectionPanel::setBody(QWidget *body, int padding)
{
    // The body sits in a padding frame made below, so its parent is that frame, and deleting the
    // frame deletes the body with it. This holds only while nobody moves the body to another
    // parent or deletes it from outside, since m_body is a plain pointer.
    if (m_body) {
        m_column->removeWidget(m_body->parentWidget());
        delete m_body->parentWidget();
        // Cleared at once, so that body() does not return the deleted widget when no new one
        // follows.
        m_body = nullptr;
    }
    if (!body)
        return;
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(padding, padding, padding, padding);
    column->addWidget(body);
    m_body = body;
    m_column->addWidget(frame);
}

void InvoiceSectionPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor("#DDE4ED"), 1));
    painter.setBrush(Qt::white);
    // A 1 px pen is centred on its path, so the half-pixel inset puts it on whole pixels: in a
    // panel 200 wide the outline runs from x = 0.5 to 199.5, inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // QRect::bottom() is the last row inside the rectangle. A header at y = 1 with height 50 ends
    // at row 50, so the divider fills row 51, right below it.
    const int lineY = m_header->geometry().bottom() + 1;
    painter.drawLine(QPointF(1, lineY + 0.5), QPointF(width() - 1, lineY + 0.5));
}

QLabel *invoiceWrappedText(const QString &text, const QString &style, QWidget *parent)
{
    QLabel *label = styledBlockLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

QWidget *invoiceDividerLine(int height, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setFixedHeight(height);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto *line = new QFrame(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#E8EDF4;"));
    // The line is centred in the fixed height: a height of 13 leaves 6 px above and 6 px below.
    column->addWidget(line, 0, Qt::AlignVCenter);
    return holder;
}

}  // namespace kestrin::finance
