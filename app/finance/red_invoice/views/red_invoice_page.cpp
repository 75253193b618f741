/*
 * Draws the red invoice page from RedInvoicePageState and turns button presses into state changes
 * or provider calls. The state's changed signal runs rebuild, which replaces the content with a
 * loading card, an error card, the mode cards, the quick view, the ledger or the issue list. A row
 * press goes through runConfirmationAction, which checks the form, marks the operation as running,
 * waits for the reply, shows it and reloads the lists after a success. These coroutines can
 * outlast the page, so they hold it through a QPointer and test that after a wait before touching
 * members again.
 */
#include "app/finance/red_invoice/views/red_invoice_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/views/red_application_flow.h"
#include "app/finance/red_invoice/views/red_confirmation_list_view.h"
#include "app/finance/red_invoice/views/red_confirmation_sheets.h"
#include "app/finance/red_invoice/views/red_invoice_feedback.h"
#include "app/finance/red_invoice/views/red_invoice_sheets.h"
#include "app/finance/red_invoice/views/red_quick_mode_view.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/clock.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::finance {

namespace {

using Tone = InvoiceFeedbackTone;
using Mode = InvoiceAfterSaleMode;

// One choice on the start screen. The key becomes the object name of the card's box, and with
// "-action" added that of its button; it also goes into a "#id" style selector, so it must stay a
// valid Qt style sheet name.
struct ModeCard
{
    Mode mode;
    const char *title, *tag, *description, *hint, *action;
    QColor accent;
    const char *key;
};

// The grid places the cards in this order. The texts are narrow literals read with fromUtf8, so
// they must be UTF-8 encoded.
const ModeCard kModeCards[] = {
    {Mode::quick, "直接开具红字发票", "常用", "查到蓝票后直接开具。", "单方快速处理", "开始处理", QColor(76, 111, 255),
     "invoice-after-sale-mode-quick"},
    {Mode::confirm, "红字信息确认单处理", "确认单", "先处理确认单，再继续开具。", "申请 / 审核 / 撤销", "开始处理", QColor(197, 138, 24),
     "invoice-after-sale-mode-confirm"},
    {Mode::issue, "红字发票开具", "开红字", "对已确认单直接提交开具。", "进入待开具列表", "进入页面", QColor(71, 84, 103),
     "invoice-after-sale-mode-issue"},
};

QLabel *text(const QString &value, const QString &css, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(value, parent);
    // Without wrapping, a long text would force its card or box to be at least as wide as the
    // whole line.
    label->setWordWrap(true);
    label->setStyleSheet(css);
    return label;
}

// An amber or blue box of the ledger with "继续填写申请确认单".
QWidget *applicationNoticeBox(const QString &key, const QString &title, const QString &body, const QString &border, const QString &fill,
                              std::function<void()> onContinue, QWidget *parent)
{
    auto *notice = new QWidget(parent);
    notice->setObjectName(key);
    notice->setAttribute(Qt::WA_StyledBackground);
    // The "#key" selector keeps the border and fill on the box itself; a bare rule would also
    // reach the labels and the button inside. Mind the order: %2 takes fill and %3 takes border,
    // while the parameters name border first.
    notice->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:14px;}").arg(key, fill, border));
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    if (!title.isEmpty())
        column->addWidget(text(title, QStringLiteral("color:#1F2937;font-size:13px;font-weight:700;"), notice));
    column->addWidget(text(body, QStringLiteral("color:#475467;font-size:12px;"), notice));
    auto *proceed = new QPushButton(QStringLiteral("继续填写申请确认单"), notice);
    // The ledger can show both notice boxes at once, so this name may match two buttons; search
    // inside the box's own key to tell them apart.
    proceed->setObjectName(QStringLiteral("desktop-red-application-continue"));
    proceed->setFlat(true);
    proceed->setCursor(Qt::PointingHandCursor);
    proceed->setStyleSheet(QStringLiteral("QPushButton{color:#1565C0;border:none;padding:4px 0;text-align:left;}"));
    // With the box as context, the connection ends when a rebuild deletes the box.
    QObject::connect(proceed, &QPushButton::clicked, notice, std::move(onContinue));
    column->addWidget(proceed, 0, Qt::AlignLeft);
    return notice;
}

// The result sheet's title (a viewed form has its own detail sheet).
QString operationTitle(const QString &operation, const QString &confirmType)
{
    // Operations are told apart by their code. Whatever is neither "2.33" nor "2.31" falls through
    // to the withdrawal title, so a new operation needs its own branch here.
    if (operation == QLatin1String("2.33"))
        return QStringLiteral("局端确认单下载结果");
    if (operation == QLatin1String("2.31"))
        return confirmType == QLatin1String("0") ? QStringLiteral("确认单退回结果") : QStringLiteral("确认单审核结果");
    return QStringLiteral("确认单撤销结果");
}

// What a change of the form is called when its outcome is told: "审核确认单", "退回确认单", "撤销确认单".
QString formChangeAction(const QString &operation, const QString &confirmType)
{
    // Only meaningful for "2.31" and "2.32". The caller computes it for other operations too, but
    // uses the text only when the form is being changed.
    if (operation == QLatin1String("2.31"))
        return confirmType == QLatin1String("0") ? QStringLiteral("退回确认单") : QStringLiteral("审核确认单");
    return QStringLiteral("撤销确认单");
}

// The first check a form fails for the operation, or none.
std::optional<QString> missingNumber(const RedConfirmationRecord &record, const QString &operation)
{
    // The tax number is checked first and for every operation, because it is also passed to the
    // provider call as a separate argument. A "2.31" form lacking both the tax number and the bill
    // number is therefore told only about the tax number.
    if (record.taxpayerNum.trimmed().isEmpty())
        return QStringLiteral("确认单缺少税号，暂时无法继续操作");
    if (operation == QLatin1String("2.29") && record.redApplySerialNo.trimmed().isEmpty())
        return QStringLiteral("确认单缺少申请流水号，暂时无法查看");
    if ((operation == QLatin1String("2.31") || operation == QLatin1String("2.32")) && record.redBillNo.trimmed().isEmpty())
        return QStringLiteral("确认单号缺失，暂时无法继续");
    // A download is looked up by its task number, which a form may not have yet, so the text asks
    // the user to come back later.
    if (operation == QLatin1String("2.33") && confirmationTaskNo(record).isEmpty())
        return QStringLiteral("当前确认单还没有下载任务号，请稍后再试");
    return std::nullopt;
}

}  // namespace

QString confirmationTextOrDash(const QString &value) { return value.trimmed().isEmpty() ? QStringLiteral("-") : value.trimmed(); }

RedInvoicePage::RedInvoicePage(InvoiceRepositoryPtr repository, QWidget *parent)
    : QWidget(parent),
      m_state(new RedInvoicePageState(std::move(repository), this)),
      m_feedback(new InvoiceFeedbackHost(this)),
      m_confirmationRows(new RedConfirmationListModel(this))
{
    setObjectName(QStringLiteral("desktop-red-invoice-page"));
    // A QWidget subclass without its own paint code does not draw a style sheet background unless
    // this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-red-invoice-page{background:#F5F7FB;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 12, 16, 0);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("desktop-red-invoice-back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] {
        // The quick mode has no "返回选择" of its own: its way back to the mode cards is this one,
        // keeping the chosen invoice for a confirmation application.
        if (m_state->afterSaleMode() == Mode::quick) {
            m_state->backToModeSelection();
            return;
        }
        // In the confirmation and issue modes this button leaves the whole page, since modeTitle
        // offers the way back to the cards. Outside a page stack it does nothing.
        if (ui::PageStack *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    titleRow->addWidget(back);
    titleRow->addWidget(InvoicePageTitle(QStringLiteral("发票红冲"), this), 1);
    outer->addLayout(titleRow);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    // rebuild puts its content into this slot. The stretch added after it takes the spare height,
    // so short content stays at the top.
    m_contentSlot = new QVBoxLayout;
    column->addLayout(m_contentSlot);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Both signals are connected before the first load, so no change or message from it is missed.
    connect(m_state, &RedInvoicePageState::changed, this, &RedInvoicePage::rebuild);
    connect(m_state, &RedInvoicePageState::feedback, m_feedback, &InvoiceFeedbackHost::show);
    // Fills the slot once from the initial state instead of leaving it empty until the first
    // changed signal.
    rebuild();
    m_state->loadRedInvoiceWorkbench();
}

// The state and the feedback host are children, deleted only after this body has run, so both can
// still be called here.
RedInvoicePage::~RedInvoicePage()
{
    m_state->close();
    m_feedback->dismiss();
}

void RedInvoicePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the mode cards depend on the width for their arrangement; the other contents are left
    // to their layouts.
    const bool cardsShown = !m_state->pageLoading() && !m_state->loadErrorText() && !m_state->afterSaleMode();
    // The 32 is the left and right margin of 16 each around the content, so a page 800 wide asks
    // for the columns that fit 768. Comparing with the stored count avoids a rebuild for each
    // small step of a resize. modeCards must use the same formula.
    if (cardsShown && redFlowModeColumns(width() - 32) != m_gridColumns)
        rebuild();
}

void RedInvoicePage::rebuild()
{
    const bool quickShown = !m_state->pageLoading() && !m_state->loadErrorText() && m_state->afterSaleMode() == Mode::quick;
    // A change of the state must not recreate the quick view while it shows, or whatever it holds
    // itself would be lost. Once a load, an error or another mode takes its place, it is deleted
    // with the content and the QPointer becomes null, so the next quick mode starts with a new
    // view.
    if (quickShown && m_quickView)
        return;
    // On the first run this deletes a null pointer, which does nothing. Later the deleted widget
    // also drops out of the slot's layout, so old and new content never stand together.
    delete m_content;
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QPointer<RedInvoicePage> self = this;
    const auto reload = [self] {
        if (self)
            self->m_state->loadRedInvoiceWorkbench();
    };
    // The order of the branches is a priority: a running load hides an earlier error, and both
    // hide the chosen mode, which comes back when the load succeeds.
    if (m_state->pageLoading()) {
        column->addWidget(InvoiceLoadingCard(QStringLiteral("正在加载红冲数据..."), m_content));
    } else if (m_state->loadErrorText()) {
        column->addWidget(InvoiceErrorCard(*m_state->loadErrorText(), reload, m_content));
    } else if (!m_state->afterSaleMode()) {
        column->addWidget(modeCards(m_content));
    } else if (quickShown) {
        m_quickView = new RedQuickModeView(m_state, m_content);
        column->addWidget(m_quickView);
    } else {
        column->addWidget(modeTitle(m_content));
        // The mode can be dereferenced here because the branches above took the unset and the
        // quick case; what is not confirm is the issue list.
        column->addWidget(*m_state->afterSaleMode() == Mode::confirm ? ledger(m_content) : issueList(m_content));
    }
    // The content was made without a parent; adding it to the slot gives it to the scroll area's
    // body, which then owns it.
    m_contentSlot->addWidget(m_content);
}

QWidget *RedInvoicePage::modeCards(QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("desktop-invoice-after-sale-mode-grid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const int columns = redFlowModeColumns(width() - 32);
    // Remembered for resizeEvent, which rebuilds once the count for the current width differs from
    // this one.
    m_gridColumns = columns;
    int index = 0;
    for (const ModeCard &card : kModeCards) {
        auto *box = new QWidget(grid);
        box->setObjectName(QString::fromLatin1(card.key));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #E5EAF1;border-radius:18px;}").arg(QString::fromLatin1(card.key)));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(16, 16, 16, 16);
        // The colour as "#rrggbb" text for the style sheets: QColor(76, 111, 255) gives "#4c6fff".
        const QString accent = card.accent.name();
        column->addWidget(InvoiceStatusPill(QString::fromUtf8(card.tag), card.accent, box), 0, Qt::AlignLeft);
        column->addWidget(text(QString::fromUtf8(card.title), QStringLiteral("font-size:15px;font-weight:700;color:%1;").arg(accent), box));
        column->addWidget(text(QString::fromUtf8(card.description), QStringLiteral("color:#475467;font-size:12px;"), box));
        column->addWidget(text(QString::fromUtf8(card.hint), QStringLiteral("color:#98A2B3;font-size:12px;"), box));
        auto *action = new QPushButton(QString::fromUtf8(card.action), box);
        action->setObjectName(QString::fromLatin1(card.key) + QStringLiteral("-action"));
        action->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;color:%1;border-radius:10px;padding:6px 12px;}").arg(accent));
        const Mode mode = card.mode;
        connect(action, &QPushButton::clicked, this, [this, mode] { m_state->selectRedFlowMode(mode); });
        column->addWidget(action, 0, Qt::AlignLeft);
        // Fills row by row: with two columns the three cards land at (0,0), (0,1) and (1,0). The
        // column count must be at least 1, as it is the divisor.
        layout->addWidget(box, index / columns, index % columns);
        ++index;
    }
    return grid;
}

QWidget *RedInvoicePage::modeTitle(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("desktop-red-flow-title"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#desktop-red-flow-title{background:white;border-radius:18px;}"));
    auto *column = new QVBoxLayout(bar);
    auto *back = new QPushButton(QStringLiteral("返回选择"), bar);
    back->setObjectName(QStringLiteral("desktop-red-flow-back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { m_state->backToModeSelection(); });
    column->addWidget(back, 0, Qt::AlignLeft);
    // Call this only with a mode set. rebuild does so for confirm and issue; the quick mode gets
    // no title bar.
    const Mode mode = *m_state->afterSaleMode();
    column->addWidget(text(mode == Mode::confirm ? QStringLiteral("红字信息确认单处理") : QStringLiteral("红字发票开具"),
                           QStringLiteral("font-size:16px;font-weight:700;color:#1F2937;"), bar));
    return bar;
}

QWidget *RedInvoicePage::actionButton(const QString &label, const QString &key, const QString &busyKey, std::function<void()> run,
                                      QWidget *parent, const QString &busyLabel)
{
    // An empty busyKey means the button is never shown as busy. The state is read once, when the
    // button is built, so the label and the enabling follow the operation only through a rebuild.
    const bool busy = !busyKey.isEmpty() && m_state->operationRunning(busyKey);
    auto *button = new QPushButton(busy ? busyLabel : label, parent);
    button->setObjectName(key);
    button->setEnabled(!busy);
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #1565C0;color:#1565C0;border-radius:10px;padding:6px 12px;}"
                                         "QPushButton:disabled{border-color:#D0D5DD;color:#98A2B3;}"));
    connect(button, &QPushButton::clicked, this, std::move(run));
    return button;
}

QWidget *RedInvoicePage::ledger(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QPointer<RedInvoicePage> self = this;

    auto *actions = new QWidget(box);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    // The same pick as in downloadLatestConfirmation, so the button turns busy for the very form a
    // press would download.
    const auto first = firstConfirmationWithTaskNo(m_state->confirmations());
    // The key must be built just as in runConfirmationAction, or the button would not notice its
    // own run. Without a form that has a task number the subject is empty and the button stays
    // enabled; a press then tells the user why nothing can be downloaded.
    actionRow->addWidget(actionButton(QStringLiteral("下载局端确认单"), QStringLiteral("desktop-red-download-confirmations"),
                                      confirmationActionKey(QStringLiteral("2.33"), first ? confirmationSubject(*first) : QString()),
                                      [self] {
                                          if (self)
                                              self->downloadLatestConfirmation();
                                      },
                                      actions),
                         1);
    QWidget *toIssue = actionButton(QStringLiteral("前往待开列表"), QStringLiteral("desktop-red-go-issue-list"), QString(),
                                    [self] {
                                        if (self)
                                            self->m_state->selectRedFlowMode(Mode::issue);
                                    },
                                    actions);
    // Set after actionButton, which has enabled the button because it has no busy key. With no
    // form ready, the issue list would have nothing to offer.
    toIssue->setEnabled(!m_state->issuable().isEmpty());
    actionRow->addWidget(toIssue, 1);
    column->addWidget(InvoiceSectionCard(actions, box));
    const auto continueApplication = [self] {
        if (self)
            openApplyConfirmationSheet(self.data(), self->m_state);
    };
    // The invoice picked in the quick mode survives the return to the mode cards, so the
    // application can go on from here.
    if (const auto &selected = m_state->selectedBlueInvoice()) {
        // The electronic number wins, then the plain one, then "-". A blank electronic number with
        // " 0123 " as the invoice number shows "0123".
        const QString number = !selected->electronicInvoiceNo.trimmed().isEmpty() ? selected->electronicInvoiceNo.trimmed()
                               : !selected->invoiceNo.trimmed().isEmpty()         ? selected->invoiceNo.trimmed()
                                                                                  : QStringLiteral("-");
        const QString eligibility = selected->eligibilityText.trimmed().isEmpty() ? QStringLiteral("该蓝票当前需要进入确认单处理。")
                                                                                  : selected->eligibilityText.trimmed();
        column->addWidget(applicationNoticeBox(QStringLiteral("desktop-red-application-selected-box"), QStringLiteral("外部蓝票已转入确认流程"),
                                               number + QLatin1Char('\n') + eligibility, QStringLiteral("#FDE68A"), QStringLiteral("#FFFBEB"), continueApplication, box));
    }
    // Independent of the box above: either, both or neither may show.
    if (m_state->confirmationLookup())
        column->addWidget(applicationNoticeBox(QStringLiteral("desktop-red-application-restored-box"), QString(),
                                               QStringLiteral("已恢复最近一次初始化上下文，可直接继续申请确认单；如蓝票已变化，请先重新校验。"),
                                               QStringLiteral("#D8E4FF"), QStringLiteral("#F5F8FF"), continueApplication, box));

    auto *refresh = new QPushButton(QStringLiteral("刷新"), box);
    refresh->setObjectName(QStringLiteral("desktop-red-ledger-refresh"));
    refresh->setFlat(true);
    refresh->setEnabled(!m_state->pageLoading());
    connect(refresh, &QPushButton::clicked, this, [self] {
        if (self)
            self->m_state->loadRedInvoiceWorkbench();
    });
    column->addWidget(InvoiceSectionHeading(QStringLiteral("红字确认单台账"), refresh, box));

    column->addWidget(rowCard(m_state->confirmations(), false, box));
    return box;
}

QWidget *RedInvoicePage::rowCard(const QList<RedConfirmationRecord> &records, bool issueRows, QWidget *parent)
{
    // Returns before the model is touched, so it may still hold rows of an earlier list; no view
    // made here shows them.
    if (records.isEmpty()) {
        QLabel *empty = text(issueRows ? QStringLiteral("当前还没有可直接开具红字发票的确认单。") : QStringLiteral("当前暂无确认单记录。"),
                             QStringLiteral("color:#98A2B3;font-size:12px;"), parent);
        empty->setObjectName(issueRows ? QStringLiteral("desktop-red-issue-list-empty") : QStringLiteral("desktop-red-confirmation-list-empty"));
        return InvoiceSectionCard(empty, parent);
    }
    // One model serves both lists, as only one of them is on the page at a time. It also gets the
    // running and held operations, so each rebuild must pass them anew to keep the rows current.
    m_confirmationRows->setRows(issueRows ? RedConfirmationListKind::issue : RedConfirmationListKind::ledger, records,
                                m_state->runningOperations(), m_state->heldOperationLabels());
    auto *rows = new RedConfirmationListView(m_confirmationRows, parent);
    rows->setObjectName(issueRows ? QStringLiteral("desktop-red-issuable-list") : QStringLiteral("desktop-red-confirmation-list"));
    QPointer<RedInvoicePage> self = this;
    connect(rows, &RedConfirmationListView::buttonPressed, this, [self](int row, const QString &operation) {
        if (!self)
            return;
        // The row is looked up at the moment of the press and copied, because a reload during the
        // operation may replace the model's rows.
        const RedConfirmationRecord record = self->m_confirmationRows->record(row);
        // Issuing needs a sheet of its own before anything is sent; the other operations share one
        // path. The returned task is dropped on purpose: a QCoro task starts at once and runs on
        // without its handle.
        if (operation == QLatin1String("2.30"))
            self->openIssueRedInvoiceSheet(record);
        else
            self->runConfirmationAction(record, operation);
    });
    return InvoiceSectionCard(rows, parent);
}

QWidget *RedInvoicePage::issueList(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(InvoiceSectionHeading(QStringLiteral("可开具红字发票的确认单"), nullptr, box));
    column->addWidget(rowCard(m_state->issuable(), true, box));
    return box;
}

QCoro::Task<> RedInvoicePage::downloadLatestConfirmation()
{
    // Picked again at the press, since the list may have changed after the button was built.
    // "First" follows the order of the list; no dates are compared.
    const auto first = firstConfirmationWithTaskNo(m_state->confirmations());
    if (!first) {
        m_state->showInvoiceFeedback(QStringLiteral("当前还没有可用于下载或查询的确认单业务流水号"));
        co_return;
    }
    co_await runConfirmationAction(*first, QStringLiteral("2.33"));
}

// Both parameters are taken by value, because the coroutine goes on after its caller has returned
// and a reference could dangle by then.
QCoro::Task<> RedInvoicePage::runConfirmationAction(RedConfirmationRecord record, QString operation)
{
    QPointer<RedInvoicePage> self = this;
    const InvoiceRepositoryPtr repository = m_state->repository();
    if (const auto missing = missingNumber(record, operation)) {
        m_state->showInvoiceFeedback(*missing);
        co_return;
    }
    // One run per form and operation: a press while that one runs (even one from behind an open
    // sheet) starts nothing.
    const QString key = confirmationActionKey(operation, confirmationSubject(record));
    if (m_state->operationRunning(key))
        co_return;
    // Review and withdraw change the form: one change of a form at a time, from any page.
    const bool changesForm = operation == QLatin1String("2.31") || operation == QLatin1String("2.32");
    if (changesForm) {
        if (const QString held = m_state->confirmationHeldText(confirmationSubject(record)); !held.isEmpty()) {
            m_state->showInvoiceFeedback(QStringLiteral("该确认单") + held + QStringLiteral("，请稍后再操作"));
            co_return;
        }
    }
    // Sent as "1" for every operation except a review, where the user's choice replaces it: "0"
    // returns the form, "1" passes it.
    QString confirmType = QStringLiteral("1");
    if (operation == QLatin1String("2.31")) {
        // The operation is not yet marked as running while the dialog is open, so cancelling can
        // simply leave, with nothing to undo.
        const std::optional<QString> choice = co_await chooseConfirmationReview(this);
        if (!self || !choice)
            co_return;
        confirmType = *choice;
    }
    // Tested again although the key was free above: another run may have begun while the dialog
    // was open. From here on, each way out with the page still alive must call endOperation.
    if (!m_state->beginOperation(key))
        co_return;
    const QString title = operationTitle(operation, confirmType);
    const QString action = formChangeAction(operation, confirmType);
    // Stays empty for viewing and downloading, which change nothing and need no tracking as a
    // change.
    std::optional<backend::ChangeRequest> change;
    if (changesForm)  // the page is the owner: an outcome after it has gone is told over the window
        change = backend::ChangeRequest{{redConfirmationKey(confirmationSubject(record))}, action, this};
    std::optional<ProviderInvokeResult> reply;
    // C++ forbids co_await inside a catch block, so the exception is kept and dealt with below,
    // where the reload can be awaited.
    std::exception_ptr failure;
    try {
        reply = co_await repository->invokeInvoiceProvider(
            operation, buildConfirmationPayload(record, operation, confirmType, ui::currentDateTime()), record.taxpayerNum,
            std::move(change));
    } catch (...) {
        failure = std::current_exception();
    }
    // The state went with the page, so there is no operation left to end.
    if (!self)
        co_return;
    // Must come before the general failure, which would call an unknown outcome a failed one. A
    // lost answer to a view or download changes nothing and is told as a plain failure.
    if (failure && changesForm && backend::isAnswerLost(failure)) {
        // It may have been made: the ledger holds the form until the list read now shows it.
        m_state->showInvoiceFeedback(action + QStringLiteral("未收到答复，结果未知，正在刷新确认单列表…"), Tone::error);
        // Ended before the reload, unlike after a success; the hold on the form is separate from
        // this key.
        m_state->endOperation(key);
        const bool shown = co_await m_state->loadRedInvoiceWorkbench();
        if (!self)
            co_return;
        m_state->showInvoiceFeedback(
            action + (shown ? QStringLiteral("未收到答复，结果未知。已刷新确认单列表，请核对确认单状态后再操作")
                            : QStringLiteral("未收到答复，结果未知。确认单列表未能刷新，请刷新后核对，核对前不能再次操作")),
            Tone::error);
        co_return;
    }
    // The provider call failed, so there is no reply to show and the lists are not reloaded.
    if (failure) {
        m_state->showInvoiceFeedback(QStringLiteral("操作失败：") + backend::errorTextForm(failure), Tone::error);
        m_state->endOperation(key);
        co_return;
    }
    // No failure is left at this point, so reply holds a value. Waiting for the sheet delays the
    // reload below until the user has closed it.
    if (operation == QLatin1String("2.29"))
        co_await showConfirmationDetail(this, record, *reply);
    else if (operation == QLatin1String("2.33"))
        co_await showConfirmationDownloadResult(this, operationTitle(operation, confirmType), *reply);
    else
        co_await showProviderResult(this, title, *reply);
    if (!self)
        co_return;
    // Viewing changes nothing, and a refused operation leaves the lists as they were, so neither
    // causes a reload.
    if (reply->success && operation != QLatin1String("2.29")) {
        co_await m_state->loadRedInvoiceWorkbench();
        if (!self)
            co_return;
        // A passed form may now be ready for a red invoice, so the page moves on to that list,
        // after the reload so that it shows fresh data. A returned form leaves the user in the
        // ledger.
        if (operation == QLatin1String("2.31") && confirmType == QLatin1String("1"))
            m_state->selectRedFlowMode(Mode::issue);
    }
    // Ended last, so the same operation on this form cannot start again during the sheet or the
    // reload.
    m_state->endOperation(key);
}

}  // namespace kestrin::finance
