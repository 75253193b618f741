// A page the invoice screens push on the finance navigator: a white title bar with "返回" and the
// title, and the content below it on the page background. "返回" pops it without a result.
#pragma once

#include <QVariant>
#include <QWidget>

namespace kestrin::finance {

class InvoiceSubPage : public QWidget
{
    Q_OBJECT
public:
    // View key key; the back button "<key>-back".
    InvoiceSubPage(const QString &title, const QString &key, QWidget *content, QWidget *parent = nullptr);

    // Pops the page off its stack with the result.
    void close(const QVariant &result = {});
};

}  // namespace kestrin::finance
