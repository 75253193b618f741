/*
 * Shows short messages as a card laid over the window that holds the page. The card is a child of
 * the window and not of the page, so the host has to remove it itself, also in its destructor. The
 * guarded pointer to the current card is shared by all these paths and tells a late timer whether
 * its card is still the one showing.
 */
#include "app/finance/red_invoice/views/red_invoice_feedback.h"

#include "app/ui/controls/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kestrin::finance {

namespace {

using Tone = ui::feature_local::InvoiceFeedbackTone;

// Neutral leaves the switch and gets the blue below, as would a tone without a case of its own;
// toneMark falls back in the same way.
QColor toneColor(Tone tone)
{
    switch (tone) {
    case Tone::success:
        return QColor(0x16, 0x84, 0x5B);
    case Tone::warning:
        return QColor(0xD4, 0x7A, 0x10);
    case Tone::error:
        return QColor(0xC8, 0x3B, 0x36);
    case Tone::neutral:
        break;
    }
    return QColor(0x2D, 0x6F, 0xC2);
}

QString toneMark(Tone tone)
{
    switch (tone) {
    case Tone::success:
        return QStringLiteral("✓");
    case Tone::warning:
        return QStringLiteral("⚠");
    case Tone::error:
        return QStringLiteral("✕");
    case Tone::neutral:
        break;
    }
    return QStringLiteral("ℹ");
}

}  // namespace

InvoiceFeedbackHost::InvoiceFeedbackHost(QWidget *page, int durationMs) : QObject(page), m_page(page), m_durationMs(durationMs) {}

InvoiceFeedbackHost::~InvoiceFeedbackHost() { dismiss(); }

void InvoiceFeedbackHost::dismiss()
{
    // The window may have deleted the card already; the pointer is then null and the delete does
    // nothing.
    delete m_entry.data();
    m_entry = nullptr;
}

void InvoiceFeedbackHost::show(const QString &text, Tone tone)
{
    // Comes before the checks, so a blank text still takes the current message away.
    dismiss();
    if (!m_page || text.trimmed().isEmpty())
        return;
    QWidget *window = m_page->window();
    const QColor color = toneColor(tone);
    auto *entry = new QWidget(window);
    entry->setObjectName(QStringLiteral("desktop-invoice-after-sale-feedback"));
    entry->setAttribute(Qt::WA_StyledBackground);
    // The selector names this widget, so the border does not spread to the labels inside.
    entry->setStyleSheet(QStringLiteral("#desktop-invoice-after-sale-feedback{background:white;border:1px solid rgba(%1,%2,%3,71);"
                                        "border-radius:12px;}")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue()));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(14, 10, 10, 10);
    auto *mark = new QLabel(toneMark(tone), entry);
    mark->setStyleSheet(QStringLiteral("color:%1;font-size:16px;").arg(color.name()));
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel *message = ui::plainTextLabel(text.trimmed(), entry);
    message->setObjectName(QStringLiteral("desktop-invoice-after-sale-feedback-text"));
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color:#1F2937;font-size:13px;"));
    row->addWidget(message, 1);
    auto *close = new QPushButton(QStringLiteral("×"), entry);
    close->setObjectName(QStringLiteral("desktop-invoice-after-sale-feedback-close"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &InvoiceFeedbackHost::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    // A window 1200 wide gives 1104, cut to 360, and the card starts at 1200 - 72 - 360 = 768; one
    // 400 wide gives 304. The width is fixed before adjustSize so that the height fits the wrapped
    // text.
    const int width = std::clamp(window->width() - 96, 240, 360);
    entry->setFixedWidth(width);
    entry->adjustSize();
    entry->move(window->width() - 72 - width, window->height() - 24 - entry->height());
    entry->raise();
    entry->show();
    m_entry = entry;
    // Only the message it belongs to is taken away.
    QPointer<QWidget> shown = entry;
    // With 3000 ms, a message shown at 0 s and replaced at 2 s leaves a timer that fires at 3 s,
    // finds its card gone and lets the second stay until 5 s.
    QTimer::singleShot(m_durationMs, this, [this, shown] {
        if (shown && m_entry == shown)
            dismiss();
    });
}

}  // namespace kestrin::finance
