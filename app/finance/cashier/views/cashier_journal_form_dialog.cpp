/*
 * Builds the form for one manual cash entry, sends it, and closes as accepted once the entry is
 * known to be recorded. Account, direction and date-time go into m_input as they change, while the
 * typed texts are copied in when a save starts; showState then carries the state back to the
 * widgets. A save whose answer is lost is followed by a look at the journals, and if that settles
 * nothing the draft is remembered so that saving it again repeats the look, not the sending. The
 * pickers and the save are coroutines that may outlive the dialog, so they test a QPointer after
 * waiting.
 */
#include "app/finance/cashier/views/cashier_journal_form_dialog.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/business/shared/business_values.h"
#include "app/finance/cashier/views/cashier_views.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/controls/time_of_day_picker.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::finance {

namespace {

constexpr int kEntryDialogMaxWidth = 720;
constexpr int kEntryDialogInset = 48;

// The date button is matched by its object name, so it looks like an input while the dialog's
// other buttons are left out of this rule.
const QString kInputStyle = QStringLiteral(
    "QLineEdit, QPlainTextEdit, QComboBox, QPushButton#desktop-cashier-entry-date{background:#FFFFFF;border:1px solid #C9D3E0;"
    "border-radius:8px;padding:6px 10px;color:#1D2939;text-align:left;}"
    "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus{border:1.2px solid #245493;}");

// Starts hidden, and a hidden widget takes no room in its layout, so a field without an error has
// no gap below it.
QLabel *entryFieldMessage(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(key);
    label->setStyleSheet(QStringLiteral("color:#C83B36;font-size:11px;"));
    label->hide();
    return label;
}

void showEntryMessage(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// The label (bold grey) above the control and its message.
QWidget *entryFormField(const QString &label, QWidget *control, QLabel *message, QWidget *parent)
{
    // Adding the control and message to this layout makes field their parent, whichever parent
    // they were created with.
    auto *field = new QWidget(parent);
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    auto *title = new QLabel(label, field);
    title->setStyleSheet(QStringLiteral("color:#5F6C7B;font-weight:600;font-size:12px;"));
    column->addWidget(title);
    column->addWidget(control);
    // Fields that have no check, such as the date and the direction, pass null here.
    if (message)
        column->addWidget(message);
    return field;
}

// The row has no parent yet; the caller's addLayout takes it over. Top alignment keeps both titles
// level when an error message makes one half taller.
QHBoxLayout *entryHalves(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return row;
}

}  // namespace

CashierJournalFormDialog::CashierJournalFormDialog(QWidget *window, CashierRepositoryPtr repository, QList<FundAccount> accounts,
                                                   std::optional<qint64> accountId)
    : BarrierDialog(window, 14, Qt::white, kestrin::ui::OutsideClick::ignored),
      m_repository(std::move(repository)),
      m_accounts(std::move(accounts))
{
    setObjectName(QStringLiteral("desktop-cashier-entry-dialog"));
    m_input.accountId = initialEntryAccount(accountId, m_accounts);
    // The default is the moment the dialog is built, not the moment of saving. Its seconds are set
    // to 0 only if the user goes through the pickers.
    m_input.businessDate = kestrin::ui::currentDateTime();
    // A window 700 wide gives a dialog of 652, one 1000 wide gives the full 720. Without a window
    // the layout's own size stands.
    if (window)
        resize(qMin(kEntryDialogMaxWidth, window->width() - kEntryDialogInset),
               qMin(640, window->height() - kEntryDialogInset));
    setStyleSheet(kInputStyle);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QFrame(this);
    header->setFixedHeight(58);
    header->setStyleSheet(QStringLiteral("QFrame{border:none;border-bottom:1px solid #DDE4ED;}"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 0, 12, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("收支录入"), header);
    title->setStyleSheet(QStringLiteral("border:none;font-weight:700;font-size:16px;color:#1D2939;"));
    auto *subtitle = new QLabel(QStringLiteral("新增一笔手工资金流水"), header);
    subtitle->setStyleSheet(QStringLiteral("border:none;color:#8B98A9;font-size:12px;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    m_close = cashierIconButton(QStringLiteral("close"), QStringLiteral("关闭"), QStringLiteral("desktop-cashier-entry-close"), header);
    headerRow->addWidget(m_close);
    column->addWidget(header);

    // Only the fields scroll. The header and the footer are added to the outer column, so the
    // close and save buttons stay in view when the window is low or error messages lengthen the
    // form.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("desktop-cashier-entry-body"));
    body->setStyleSheet(QStringLiteral("#desktop-cashier-entry-body{background:#FFFFFF;}"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(20, 16, 20, 16);
    form->setSpacing(14);
    m_banner = new QLabel(body);
    m_banner->setObjectName(QStringLiteral("desktop-cashier-entry-banner"));
    // The banner can show text made from a caught error, so anything in it that looks like markup
    // is shown as typed.
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setWordWrap(true);
    m_banner->setStyleSheet(QStringLiteral("QLabel{color:#C83B36;background:#FFF2F1;border:1px solid rgba(200,59,54,0.2);"
                                           "border-radius:8px;padding:8px 12px;}"));
    m_banner->hide();
    form->addWidget(m_banner);

    m_date = new QPushButton(body);
    m_date->setObjectName(QStringLiteral("desktop-cashier-entry-date"));
    m_date->setIcon(kestrin::ui::materialIcon(QStringLiteral("schedule"), kestrin::ui::IconStyle::outlined,
                                              QColor(kestrin::ui::colors::kTextSecondary), 18));
    m_date->setLayoutDirection(Qt::RightToLeft);  // the clock at the right end
    m_account = new QComboBox(body);
    m_account->setObjectName(QStringLiteral("desktop-cashier-entry-account"));
    m_account->setPlaceholderText(QStringLiteral("请选择资金账户"));
    for (const FundAccount &account : m_accounts)
        if (account.enable)
            m_account->addItem(accountChoiceText(account), account.id);
    // initialEntryAccount returns enabled accounts only, the same ones listed above, so findData
    // finds its result. With no account, -1 leaves the choice empty and shows the placeholder. The
    // change signal is connected later, so this does not run its handler.
    m_account->setCurrentIndex(m_input.accountId ? m_account->findData(*m_input.accountId) : -1);
    m_accountError = entryFieldMessage(QStringLiteral("desktop-cashier-entry-account-error"), body);
    form->addLayout(entryHalves(entryFormField(QStringLiteral("业务日期"), m_date, nullptr, body),
                           entryFormField(QStringLiteral("资金账户"), m_account, m_accountError, body)));

    m_direction = new CashierDirectionToggle(QStringLiteral("desktop-cashier-entry-direction"), body);
    auto *amountField = new QFrame(body);
    amountField->setObjectName(QStringLiteral("desktop-cashier-entry-amount-field"));
    auto *amountRow = new QHBoxLayout(amountField);
    amountRow->setContentsMargins(0, 0, 0, 0);
    m_amount = new ui::NumberField(ui::NumberKind::amount, amountField);
    m_amount->setSign(ui::NumberSign::positive);
    m_amount->setLabel(QStringLiteral("金额"));
    m_amount->setObjectName(QStringLiteral("desktop-cashier-entry-amount"));
    m_amount->setPlaceholderText(QStringLiteral("请输入金额"));
    auto *yuan = new QLabel(QStringLiteral("¥ "), m_amount);
    yuan->setStyleSheet(QStringLiteral("color:#5F6C7B;border:none;background:transparent;"));
    // The currency sign is a label lying on top of the input, not part of its text. The left
    // margin of the label's width makes the digits start after it, and text() returns the number
    // alone.
    m_amount->setTextMargins(yuan->sizeHint().width(), 0, 0, 0);
    yuan->move(10, 7);
    amountRow->addWidget(m_amount);
    m_amountError = entryFieldMessage(QStringLiteral("desktop-cashier-entry-amount-error"), body);
    form->addLayout(entryHalves(entryFormField(QStringLiteral("流水方向"), m_direction, nullptr, body),
                           entryFormField(QStringLiteral("金额"), amountField, m_amountError, body)));

    m_counterparty = new QLineEdit(body);
    m_counterparty->setObjectName(QStringLiteral("desktop-cashier-entry-counterparty"));
    m_counterparty->setPlaceholderText(QStringLiteral("请输入对方名称"));
    kestrin::ui::limitTextLength(m_counterparty, kFinanceLineTextMax, QStringLiteral("对方名称"));
    m_counterpartyError = entryFieldMessage(QStringLiteral("desktop-cashier-entry-counterparty-error"), body);
    form->addWidget(entryFormField(QStringLiteral("对方名称"), m_counterparty, m_counterpartyError, body));
    m_remark = new QPlainTextEdit(body);
    m_remark->setObjectName(QStringLiteral("desktop-cashier-entry-remark"));
    m_remark->setPlaceholderText(QStringLiteral("请输入收支用途或业务摘要"));
    // Room for three lines plus 24 pixels: a line spacing of 16 gives a height of 72.
    m_remark->setFixedHeight(3 * m_remark->fontMetrics().lineSpacing() + 24);
    kestrin::ui::limitTextLength(m_remark, kFinanceNoteTextMax, QStringLiteral("摘要 / 备注"));
    m_remarkError = entryFieldMessage(QStringLiteral("desktop-cashier-entry-remark-error"), body);
    form->addWidget(entryFormField(QStringLiteral("摘要 / 备注"), m_remark, m_remarkError, body));
    form->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 12, 20, 16);
    footer->addStretch(1);
    m_cancel = cashierButton(QStringLiteral("取消"), QStringLiteral("outlined"), QString(), QStringLiteral("desktop-cashier-entry-cancel"), this);
    m_save = cashierButton(QStringLiteral("保存记录"), QStringLiteral("filled"), QString(), QStringLiteral("desktop-cashier-entry-save"), this);
    // The save icon, or a small white ring while saving.
    m_saveIcon = new QStackedWidget(m_save);
    auto *icon = new QLabel(m_saveIcon);
    icon->setPixmap(kestrin::ui::materialPixmap(QStringLiteral("save"), kestrin::ui::IconStyle::outlined, Qt::white, 16));
    auto *ring = new kestrin::ui::ProgressRing(14, m_saveIcon);
    ring->setColor(Qt::white);
    // The order counts: showState picks page 0 for the icon and page 1 for the ring.
    m_saveIcon->addWidget(icon);
    m_saveIcon->addWidget(ring);
    m_saveIcon->setFixedSize(16, 16);
    // The icon stack lies on the button outside any layout, so the padding has to make room for
    // it: it starts at 12 and is 16 wide, ending at 28, which leaves 4 pixels before the caption
    // at 32.
    m_save->setStyleSheet(QStringLiteral("padding-left:32px;"));
    m_saveIcon->move(12, 8);
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    column->addLayout(footer);

    connect(m_close, &QPushButton::clicked, this, &CashierJournalFormDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &CashierJournalFormDialog::reject);
    // The returned task is dropped here. A QCoro task starts at once and runs on without its
    // handle, so save has to handle its own errors and the dialog's deletion.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_date, &QPushButton::clicked, this, [this] { pickEntryDateTime(); });
    connect(m_direction, &CashierDirectionToggle::directionChosen, this, [this](const QString &direction) {
        m_input.direction = direction;
        showState();
    });
    // Index -1 means nothing is chosen and clears the account, which the next check then reports.
    // No showState is needed, since it does not touch this control.
    connect(m_account, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_input.accountId = index >= 0 ? std::optional<qint64>(m_account->itemData(index).toLongLong()) : std::nullopt;
    });
    showState();
}

// Has to run before the check and the draft. Until then input() still returns the texts of the
// last save attempt, or empty ones.
void CashierJournalFormDialog::readFields()
{
    m_input.amountText = m_amount->text();
    m_input.counterparty = m_counterparty->text();
    m_input.remark = m_remark->toPlainText();
}

// All four labels are set each time, including those without an error, so the message of a
// corrected field goes away at the next save attempt.
void CashierJournalFormDialog::showErrors(const JournalEntryErrors &errors)
{
    showEntryMessage(m_accountError, errors.account);
    showEntryMessage(m_amountError, errors.amount);
    showEntryMessage(m_counterpartyError, errors.counterparty);
    showEntryMessage(m_remarkError, errors.remark);
}

// Call it after changing the date-time, the direction, m_errorText or m_saving; the widgets do not
// follow those by themselves.
void CashierJournalFormDialog::showState()
{
    m_date->setText(kestrin::business::formatDateTimeYmdHms(m_input.businessDate));
    m_direction->setDirection(m_input.direction);
    m_banner->setText(m_errorText.value_or(QString()));
    m_banner->setVisible(m_errorText.has_value());
    for (QWidget *button : {static_cast<QWidget *>(m_close), static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_save),
                            static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_direction)})
        button->setEnabled(!m_saving);
    m_saveIcon->setCurrentIndex(m_saving ? 1 : 0);
}

// Esc reaches this method without going through a button, so disabling the buttons in showState
// would not be enough to keep the dialog open during a save.
void CashierJournalFormDialog::reject()
{
    if (!m_saving)
        BarrierDialog::reject();
}

QCoro::Task<> CashierJournalFormDialog::pickEntryDateTime()
{
    // The dialog deletes itself on close when opened by showCashierJournalFormDialog, and that can
    // happen while a picker is being awaited. Each wait is therefore followed by a test of this
    // pointer before a member is used.
    QPointer<CashierJournalFormDialog> self = this;
    const QDateTime previous = m_input.businessDate;
    const std::optional<QDate> day =
        co_await kestrin::ui::pickDate(this, QDate(2020, 1, 1), previous.date(), QDate(2100, 1, 1));
    if (!self || !day)
        co_return;
    // Cancelling the time still applies the chosen day. From 4 March 10:20:45, picking 6 March and
    // dismissing the time picker gives 6 March 10:20:00.
    const std::optional<QTime> time = co_await kestrin::ui::showTimeOfDayPicker(this, QTime(previous.time().hour(), previous.time().minute()));
    if (!self)
        co_return;
    self->m_input.businessDate = entryDateTime(*day, time, previous);
    self->showState();
}

QCoro::Task<> CashierJournalFormDialog::save()
{
    // The saving flag is tested first, so a second call during a running save ends here without
    // touching the fields or messages.
    if (m_saving || kestrin::ui::refuseOverlongTextField(this))
        co_return;
    readFields();
    const JournalEntryErrors errors = checkJournalEntry(m_input);
    showErrors(errors);
    // The draft is a copy with trimmed texts. What is sent, checked and remembered below is this
    // copy, so later changes to m_input do not reach it.
    const std::optional<FundJournalDraft> draft = journalDraft(m_input);
    if (errors.any() || !draft) {
        if (errors.amount)
            kestrin::ui::focusFirstMarkedNumberField(this);
        co_return;
    }
    QPointer<CashierJournalFormDialog> self = this;
    const CashierRepositoryPtr repository = m_repository;
    // Set before the first wait, so there is no moment at which a second call could get past the
    // test at the top. Each path that finds the dialog alive afterwards clears it again.
    m_saving = true;
    m_errorText.reset();
    showState();
    std::optional<QString> failure;
    bool answerLost = false;
    // Comparing the JSON tells a repeated save from an edited one. The same content is only looked
    // up, since it may already be recorded; content that differs, say 120 in place of 100, is sent
    // as a new entry.
    const bool checkOnly = m_lostEntry && m_lostEntry->toJson() == draft->toJson();
    if (!checkOnly) {
        try {
            co_await repository->createFundJournal(*draft, this);
        } catch (...) {
            // C++ does not allow co_await inside a catch block, so the handler only notes what
            // happened and the journals are read after it. A lost answer is not yet a failure;
            // other errors become the banner text right away.
            answerLost = kestrin::backend::isAnswerLost(std::current_exception());
            if (!answerLost)
                failure = kestrin::backend::userErrorText(std::current_exception());
        }
        if (!self)
            co_return;
    }
    if (answerLost || checkOnly) {
        // The entry may have been recorded: it counts as saved only when the journals show every
        // field sent; when they do not, the typed entry stays and 保存 sends it again.
        const kestrin::backend::CreateFinding finding = co_await self->lostJournalFinding(*draft);
        if (!self)
            co_return;
        // Leaves failure empty, so the code below closes the dialog just as after an answered
        // save. The notice goes on the parent because the dialog is about to disappear.
        if (finding == kestrin::backend::CreateFinding::written) {
            self->m_lostEntry.reset();
            if (QWidget *over = self->parentWidget())
                kestrin::ui::showSnackText(over, QStringLiteral("已核对：资金流水已记录"), 4000);
        } else if (finding == kestrin::backend::CreateFinding::notWritten) {
            // The entry is known to be absent, so forgetting it lets the next save send it again.
            self->m_lostEntry.reset();
            failure = QStringLiteral("记录资金流水未收到答复，核对流水后未找到本条，本条未记录。填写的内容已保留，请再点击保存");
        } else {
            // Any other finding leaves the outcome open. Keeping the draft makes the next save
            // with the same content take the checkOnly path, which avoids recording the entry
            // twice.
            self->m_lostEntry = *draft;
            failure = QStringLiteral("记录资金流水未收到答复，核对流水失败，结果未知。填写的内容已保留，"
                                     "请稍后再点击保存核对，核对前不会重复记录");
        }
    }
    // Cleared before either ending: on failure showState needs it to enable the buttons again and
    // switch the ring back to the icon.
    self->m_saving = false;
    if (!failure) {
        self->accept();
        co_return;
    }
    self->m_errorText = failure;
    self->showState();
}

// The entry is taken by value and the repository copied to a local, so both live in the
// coroutine's frame and no member is read after the wait. The caller still has to test that the
// dialog exists.
QCoro::Task<kestrin::backend::CreateFinding> CashierJournalFormDialog::lostJournalFinding(FundJournalDraft entry)
{
    const CashierRepositoryPtr repository = m_repository;
    co_return (co_await repository->readLostJournal(std::move(entry))).finding;
}

// The context is used only before the wait, to find its top-level window, and may be null. open()
// returns at once, so the result comes from dialogEnd; any result other than Accepted gives false.
// The dialog deletes itself on close, so its pointer must not be used after the wait.
QCoro::Task<bool> showCashierJournalFormDialog(QWidget *context, CashierRepositoryPtr repository, QList<FundAccount> accounts,
                                               std::optional<qint64> accountId)
{
    auto *dialog = new CashierJournalFormDialog(context ? context->window() : nullptr, std::move(repository),
                                                std::move(accounts), accountId);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog);
    co_return result == QDialog::Accepted;
}

}  // namespace kestrin::finance
