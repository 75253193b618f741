// The small stateless views of the tax filing screens: cards and labels in the workbench's look,
// the status chip, the period field, the refresh job's chip and line, the latest batch card, the
// payment banner, the dialog value row, the inline error notice and the full-page reload view.
#pragma once

#include "app/finance/tax_filing/filing_records.h"
#include "app/finance/tax_filing/views/tax_filing_style.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace kestrin::finance::tax_filing {

// A single-shot timer of the owner that runs render from the event loop once per burst of
// start() calls: screens rebuild after a state change this way, since the change may come from a
// control the rebuild replaces.
class QTimer *coalescedRenderTimer(QObject *owner, std::function<void()> render);

// A white bordered card with rounded corners.
QFrame *filingCard(QWidget *parent = nullptr);
// Outside text as plain text in the given colour and pixel size.
QLabel *filingLabel(const QString &text, const QColor &colour, int pixelSize, bool bold = false, QWidget *parent = nullptr);
// One line cut with an ellipsis.
QLabel *filingElidedLabel(const QString &text, const QColor &colour, int pixelSize, bool bold = false, QWidget *parent = nullptr);
QPushButton *filingButton(const QString &label, const QString &icon, const QString &key, QWidget *parent = nullptr);
QFrame *horizontalDivider(QWidget *parent = nullptr);
// One part of a segmented choice: checkable, tinted while checked.
QPushButton *segmentButton(const QString &label, const QString &key, QWidget *parent = nullptr);
QFrame *titledFilingCard(const QString &title, QWidget *content, QWidget *parent = nullptr);

// A short text in the foreground colour on a small rectangle of the background colour.
QLabel *filingStatusChip(const QString &text, const QColor &background, const QColor &foreground, QWidget *parent = nullptr);
QLabel *toneChip(const QString &text, QWidget *parent = nullptr);

// "申报所属期" above the period as "YYYY年MM月"; a click runs onTap. Key "desktop-tax-filing-period".
QPushButton *filingPeriodField(const QString &period, std::function<void()> onTap, QWidget *parent = nullptr);
QWidget *refreshJobChip(const FilingRefreshJob &job, QWidget *parent = nullptr);
QWidget *refreshJobLine(const FilingRefreshJob &job, QWidget *parent = nullptr);
// "批次 " + number + " · " + the status label; key "desktop-tax-filing-latest-batch".
QPushButton *latestBatchCard(const QString &batchNo, const QString &status, std::function<void()> onTap, QWidget *parent = nullptr);
// Key "desktop-tax-filing-payment-banner".
QFrame *paymentProgressBanner(const PaymentProgress &progress, QWidget *parent = nullptr);
QWidget *dialogValueRow(const QString &label, const QString &value, bool emphasised, QWidget *parent = nullptr);
// Key "desktop-tax-filing-error-notice".
QLabel *filingErrorNotice(const QString &message, QWidget *parent = nullptr);
// Key "desktop-tax-filing-reload-view"; its button "desktop-tax-filing-reload".
// A notice after a failure that stays until read: key "desktop-tax-filing-notice-<index>", its text
// "-text" and its button 知道了 "-close".
QWidget *filingLastingNotice(int index, const QString &message, std::function<void()> onRead, QWidget *parent = nullptr);
QWidget *workbenchReloadView(const QString &message, std::function<void()> onReload, QWidget *parent = nullptr);

}  // namespace kestrin::finance::tax_filing
