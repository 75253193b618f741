/*
 * Lets the user choose a day or a month to synchronise and hands the choice back as a request. The
 * content widget holds the mode and the date; button clicks change them through the two choose
 * methods, which keep the date on the first of its month in month mode and then redraw the
 * controls from that state. Submitting closes the dialog with the request packed in a QVariant,
 * and the coroutine at the end unpacks it for its caller. The date picker is awaited, so the
 * widget may be gone when it returns.
 */
#include "app/finance/received_invoice/views/received_invoice_sync_dialog.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/received_invoice/views/received_invoice_dialog_parts.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// For example, 2026-03-17 becomes 2026-03-01.
QDate receivedFirstOfMonth(QDate date) { return QDate(date.year(), date.month(), 1); }

QLabel *receivedFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:#5F6C7B;font-size:13px;font-weight:600;"));
    return label;
}

// Auto-exclusive buttons with the same parent act as one group: checking one unchecks the other,
// and a click on the checked one leaves it checked. Both segments must therefore be given the same
// parent.
QPushButton *receivedSegment(const QString &text, const QString &icon, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor("#1565C0"), 16));
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #DDE4ED;background:white;padding:0 14px;color:#243042;}"
                                         "QPushButton:checked{background:#EAF2FF;border-color:#1565C0;color:#1565C0;}"));
    return button;
}

}  // namespace

QString receivedInvoiceSyncDateLabel(const QString &syncMode, QDate date)
{
    // Month and day are padded to two digits, so March 2026 gives "2026-03" and its seventh day
    // "2026-03-07".
    const QString month = QStringLiteral("%1-%2").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0'));
    if (syncMode == QLatin1String("MONTH"))
        return month;
    return month + QStringLiteral("-%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The mode starts as DAY through its member initialiser, so the initial date is kept exactly as
// given, with no move to the first of the month.
ReceivedInvoiceSyncDialogContent::ReceivedInvoiceSyncDialogContent(ui::CenteredDialog *dialog, QString taxpayerNum,
                                                                   QDate initialDate)
    : QWidget(dialog), m_dialog(dialog), m_taxpayerNum(std::move(taxpayerNum)), m_date(initialDate)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    column->addWidget(receivedSectionHeading(QStringLiteral("同步税局发票"), this));

    column->addWidget(receivedFieldLabel(QStringLiteral("同步方式"), this));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_dayMode = receivedSegment(QStringLiteral("按日同步"), QStringLiteral("calendar_today"), QStringLiteral("received-invoice-sync-mode-DAY"), this);
    m_monthMode = receivedSegment(QStringLiteral("按月补同步"), QStringLiteral("calendar_month"),
                          QStringLiteral("received-invoice-sync-mode-MONTH"), this);
    // These listen to clicked, which a user's press emits and setChecked does not. The setChecked
    // calls in refresh() can therefore not lead back into chooseSyncMode().
    connect(m_dayMode, &QPushButton::clicked, this, [this] { chooseSyncMode(QStringLiteral("DAY")); });
    connect(m_monthMode, &QPushButton::clicked, this, [this] { chooseSyncMode(QStringLiteral("MONTH")); });
    segments->addWidget(m_dayMode);
    segments->addWidget(m_monthMode);
    segments->addStretch(1);
    column->addLayout(segments);

    column->addWidget(receivedFieldLabel(QStringLiteral("同步日期"), this));
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("received-invoice-sync-date"));
    m_dateButton->setIcon(ui::materialIcon(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor("#5F6C7B"), 16));
    ui::setButtonKind(m_dateButton, ui::ButtonKind::outlined);
    // The returned task is dropped; the coroutine starts at once and carries on by itself after
    // the click handler ends.
    connect(m_dateButton, &QPushButton::clicked, this, [this] { pickReceivedInvoiceSyncDate(); });
    column->addWidget(m_dateButton, 0, Qt::AlignLeft);

    column->addWidget(receivedFieldLabel(QStringLiteral("查询主体税号"), this));
    auto *taxpayer = new QLineEdit(this);
    taxpayer->setObjectName(QStringLiteral("received-invoice-sync-taxpayer"));
    compactFieldDecoration(taxpayer, QStringLiteral("查询主体税号"));
    taxpayer->setText(m_taxpayerNum);
    taxpayer->setReadOnly(true);
    column->addWidget(taxpayer);

    column->addWidget(receivedNotePanel(
        QStringLiteral("同步会从税局归集本单位取得的发票，并保存到当前企业空间。一般纳税人同步完成后还会更新抵扣状态。"),
        QStringLiteral("#2D6FC2"), QStringLiteral("#EEF4FC"), this));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("received-invoice-sync-cancel"));
    ui::setButtonKind(cancel, ui::ButtonKind::text);
    // Rejecting closes the dialog without a request, unlike the submit button below.
    connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
    auto *submit = new QPushButton(QStringLiteral("开始获取"), this);
    submit->setObjectName(QStringLiteral("received-invoice-sync-submit"));
    ui::setButtonKind(submit, ui::ButtonKind::filled);
    // The members are read at the moment of the click, so the request carries the latest mode and
    // date. The braces fill its fields by position, so their order must match the declaration of
    // ReceivedInvoiceSyncRequest.
    connect(submit, &QPushButton::clicked, this, [this] {
        m_dialog->closeWith(QVariant::fromValue(ReceivedInvoiceSyncRequest{m_taxpayerNum, m_syncMode, m_date}));
    });
    buttons->addWidget(cancel);
    buttons->addWidget(submit);
    column->addLayout(buttons);
    // This must come after the three buttons exist, because refresh() uses all of their pointers
    // and they have no value before.
    refresh();
}

void ReceivedInvoiceSyncDialogContent::chooseSyncMode(const QString &mode)
{
    m_syncMode = mode;
    // The day is not remembered: 2026-03-17 turns into 2026-03-01 in month mode and stays
    // 2026-03-01 after a switch back to DAY.
    if (mode == QLatin1String("MONTH"))
        m_date = receivedFirstOfMonth(m_date);
    refresh();
}

void ReceivedInvoiceSyncDialogContent::chooseDate(QDate date)
{
    // The picker returns a full date even when a month is wanted, so the same rule as in
    // chooseSyncMode() is applied here.
    m_date = m_syncMode == QLatin1String("MONTH") ? receivedFirstOfMonth(date) : date;
    refresh();
}

QCoro::Task<> ReceivedInvoiceSyncDialogContent::pickReceivedInvoiceSyncDate()
{
    // The dialog can be closed while the picker is open. The guarded pointer then becomes null,
    // and it has to be tested before a member is touched.
    QPointer<ReceivedInvoiceSyncDialogContent> self = this;
    const bool month = m_syncMode == QLatin1String("MONTH");
    // The picker selects days in both modes, so in month mode its title tells the user that a date
    // anywhere in the month will do.
    ui::DatePickerTexts texts{month ? QStringLiteral("选择同步月份中的任意日期") : QStringLiteral("选择同步日期"),
                              QStringLiteral("确定"), QStringLiteral("取消")};
    const std::optional<QDate> chosen = co_await ui::pickDate(this, QDate(2010, 1, 1), m_date, ui::currentDateTime().date(), texts);
    // A cancelled picker leaves the current date as it was.
    if (!self || !chosen)
        co_return;
    chooseDate(*chosen);
}

// Mode and date are the source of truth and the controls merely mirror them, so a change to either
// must be followed by this call.
void ReceivedInvoiceSyncDialogContent::refresh()
{
    const bool month = m_syncMode == QLatin1String("MONTH");
    m_dayMode->setChecked(!month);
    m_monthMode->setChecked(month);
    m_dateButton->setText(receivedInvoiceSyncDateLabel(m_syncMode, m_date));
}

QCoro::Task<std::optional<ReceivedInvoiceSyncRequest>> showReceivedInvoiceSyncDialog(QWidget *context, QString taxpayerNum,
                                                                                     QDate initialDate)
{
    // The builder uses the coroutine's own copies of the arguments, which stay alive across the
    // wait.
    const std::optional<QVariant> value = co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        dialog->setObjectName(QStringLiteral("desktop-received-invoice-sync-dialog"));
        return new ReceivedInvoiceSyncDialogContent(dialog, taxpayerNum, initialDate);
    }, 480);
    // A dismissed dialog and an answer of another type both come out as no request, so callers
    // have one case to handle.
    if (!value || !value->canConvert<ReceivedInvoiceSyncRequest>())
        co_return std::nullopt;
    co_return value->value<ReceivedInvoiceSyncRequest>();
}

}  // namespace kestrin::finance
