// Small views and field looks every invoice screen shares. Each is described fully by its inputs
// and keeps no state; outside texts are shown as plain text.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

// "2024-03-05T08:00" -> "2024-03-05", "20240305" -> "2024-03-05", blank or "-" -> "-", else as given.
QString formatInvoiceDate(const QString &text);

// The text as plain text in the style sheet's look, wrapping at the width.
QLabel *invoiceWrappedText(const QString &text, const QString &style, QWidget *parent = nullptr);
// A 1 px #E8EDF4 line centred in a box of the height (the gaps between list cards).
QWidget *invoiceDividerLine(int height, QWidget *parent = nullptr);

// Neither limits the length: a form field that is sent takes its limit (ui::limitTextLength), a
// search field stops at kFinanceLineTextMax.
// Dense fields of tables, filter bars and pickers: white, radius 8, 1 px #DDE4ED, padding 10/11.
void compactFieldDecoration(QLineEdit *field, const QString &hint);
// The regular fields of invoice forms and dialogs: radius 10, #E8EDF4, blue when focused.
void outlinedFieldDecoration(QLineEdit *field, const QString &hint);
// A field whose text a press of 提交开票 could not read: the theme's error border (the
// property error="true"), on the two decorations above as on the theme's own fields.
void markFieldError(QWidget *field, bool error);

// The text (11, w600) in the colour on a fully rounded background of that colour at 12 %.
QLabel *InvoiceStatusPill(const QString &text, const QColor &color, QWidget *parent = nullptr);
// The title (13, w600, #243042) taking the free width, then the trailing view when given.
QWidget *InvoiceSectionHeading(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
// Key "desktop-invoice-summary-<label>": label, value and caption on a white bordered card.
QWidget *InvoiceSummaryCard(const QString &label, const QString &value, const QString &caption, QWidget *parent = nullptr);
// A 136 × 42 outlined button with a calendar icon; disabled without an action.
QPushButton *InvoiceDateButton(const QString &text, std::function<void()> onPress, QWidget *parent = nullptr);
// The page heading of compact layouts: the text over a thin line.
QWidget *InvoicePageTitle(const QString &title, QWidget *parent = nullptr);
// A white card (corners 16, #E8EDF4 border, soft shadow) around the child with 14 padding.
QWidget *InvoiceSectionCard(QWidget *child, QWidget *parent = nullptr);
// A progress ring with "正在加载开票配置..." in a card.
QWidget *InvoiceLoadingCard(const QString &text, QWidget *parent = nullptr);
// The error text and a "重新加载" button (key "desktop-invoice-error-retry") in a card.
QWidget *InvoiceErrorCard(const QString &message, std::function<void()> onRetry, QWidget *parent = nullptr);
// One line: an error icon, the text and, with an action, a small "重试" button.
QWidget *PanelErrorRow(const QString &message, std::function<void()> onRetry, QWidget *parent = nullptr);

// A white panel with a 1 px #DDE4ED border and corners 12: a header row (title, the view after
// the title, flexible space, the trailing view) and, below, the body when one is set.
class InvoiceSectionPanel : public QWidget
{
    Q_OBJECT
public:
    InvoiceSectionPanel(const QString &title, QWidget *parent = nullptr);
    void setAfterTitle(QWidget *view);
    void setTrailing(QWidget *view);
    // Replaces the body (the old one is deleted); none leaves the panel with its header only.
    void setBody(QWidget *body, int padding = 16);
    QWidget *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    QWidget *m_header;
    QWidget *m_afterTitleSlot;
    QWidget *m_trailingSlot;
    QWidget *m_body = nullptr;
};

}  // namespace kestrin::finance
