// The red-invoice page's message: one card at a time over the window's bottom right (key
// "desktop-invoice-after-sale-feedback"), in the tone's colour, gone after 3 s or when replaced,
// dismissed or the page goes.
#pragma once

#include "app/ui/app_enums.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::finance {

inline constexpr int kInvoiceFeedbackMs = 3000;

class InvoiceFeedbackHost : public QObject
{
    Q_OBJECT
public:
    explicit InvoiceFeedbackHost(QWidget *page, int durationMs = kInvoiceFeedbackMs);
    ~InvoiceFeedbackHost() override;

    void show(const QString &text, ui::feature_local::InvoiceFeedbackTone tone);
    void dismiss();
    QWidget *current() const { return m_entry; }

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_entry;
    int m_durationMs;
};

}  // namespace kestrin::finance
