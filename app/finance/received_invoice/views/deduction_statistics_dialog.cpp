/*
 * Shows one taxpayer's deduction statistics and sends the apply, confirm and cancel requests for
 * them. Reads and actions are coroutines that store their results in members, from which refresh()
 * derives the view. A ledger shared through the repository ties an action to its settling read:
 * the action's entry is held in flight for the bureau's wait, the wait ends, and a read begun
 * afterwards decides it. The ledger's change signal makes other dialogs on the same key update
 * their buttons and read again. A dialog can close during an await, so the coroutines check a
 * guarded pointer before touching members afterwards.
 */
#include "app/finance/received_invoice/views/deduction_statistics_dialog.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/backend/user_error_text.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/received_invoice/views/received_invoice_dialog_parts.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCoroTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace kestrin::finance {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

constexpr int kStatisticsWideFrom = 620;

QString statisticsText(const Json &map, const char *key) { return textOrFallback(jsonAt(map, key)); }

QWidget *statisticsStepChips(QWidget *parent)
{
    auto *chips = new QWidget(parent);
    auto *wrap = new ui::WrappingRowLayout(8, chips);
    const QStringList steps{QStringLiteral("同步税局"), QStringLiteral("刷新状态"), QStringLiteral("勾选发票"),
                            QStringLiteral("申请统计"), QStringLiteral("核对金额"), QStringLiteral("统计确认")};
    for (int i = 0; i < steps.size(); ++i) {
        auto *chip = new QLabel(QStringLiteral("%1 %2").arg(i + 1).arg(steps[i]), chips);
        chip->setStyleSheet(QStringLiteral("background:#EEF4FC;color:#2D6FC2;border-radius:12px;padding:4px 10px;font-size:12px;"));
        wrap->addWidget(chip);
    }
    return chips;
}

// The bureau shows what a statistics action did only some time after it takes it (or after an answer
// that was lost): until then no read settles its entry ("处理中"), also when the dialog has gone.
void endBureauWait(backend::ChangeLedger &changes, const QString &key, quint64 ticket, bool lost)
{
    const backend::ChangeEntry *entry = changes.entryFor(key);
    // Both the ledger's timer and the dialog that sent the action call this, in either order; the
    // first call takes the entry out of flight, so the second returns here. The ticket check keeps
    // a late call from ending the wait of a newer action under the same key.
    if (!entry || entry->ticket != ticket || entry->status != backend::ChangeStatus::inFlight)
        return;  // ended, or its wait is over already
    if (lost)
        changes.answerLost(ticket);  // a read begun from now decides it
    else
        changes.awaitRead(ticket);
}

// Puts an action that was accepted or lost back in flight for the wait and starts the timer that
// ends it. Returns the ticket so that the caller can end the same wait itself, or nothing, with no
// timer started, when the entry is absent or no longer in the status that such an answer leaves.
std::optional<quint64> holdThroughBureauWait(const std::shared_ptr<backend::ChangeLedger> &changes, const QString &key,
                                             std::chrono::milliseconds wait, bool lost)
{
    const backend::ChangeEntry *entry = changes->entryFor(key);
    const auto after = lost ? backend::ChangeStatus::outcomeUnknown : backend::ChangeStatus::awaitingRead;
    if (!entry || entry->status != after)
        return std::nullopt;
    const quint64 ticket = entry->ticket;
    changes->resultPending(ticket);
    backend::ChangeLedger *ledger = changes.get();
    // The ledger, not the dialog, is the timer's context: the wait still ends after the dialog has
    // closed, and Qt drops the callback if the ledger is destroyed first, so the raw pointer is
    // not used after that.
    QTimer::singleShot(wait, ledger, [ledger, key, ticket, lost] { endBureauWait(*ledger, key, ticket, lost); });
    return ticket;
}

}  // namespace

// The bound is inclusive: 620 gives 3 columns, 619 gives 2. layoutFigures() passes the width of
// the figures area, which is narrower than the dialog by the side margins.
int deductionFigureColumns(int width) { return width >= kStatisticsWideFrom ? 3 : 2; }

// refresh() reads "1" as confirmed, "2" as counting and any other value, the fallback included, as
// not confirmed.
QString deductionConfirmState(const Json &statistics) { return textOrFallback(jsonAt(statistics, "jgzt"), QStringLiteral("0")); }

// The first entry with fplx "99" wins and the others are not summed. With no match, or when tjxx
// is not an array, the empty result makes refresh() show zero amounts.
Json deductionStatisticsTotals(const Json &statistics)
{
    const Json &list = jsonAt(statistics, "tjxx");
    if (list.is_array())
        for (const Json &entry : list) {
            const Json map = backend::asStringKeyedMap(entry);
            if (statisticsText(map, "fplx") == QLatin1String("99"))
                return map;
        }
    return Json::object();
}

QString deductionStatisticsTime(const Json &statistics)
{
    return backend::firstFilledText({statisticsText(statistics, "tjsj"), statisticsText(statistics, "time")}, QString());
}

// One sign is enough: state "0" with an empty tjxx but a filled time still gives true.
bool hasDeductionStatistics(const Json &statistics)
{
    const QString state = deductionConfirmState(statistics);
    const Json &list = jsonAt(statistics, "tjxx");
    return state == QLatin1String("1") || state == QLatin1String("2") || (list.is_array() && !list.empty())
        || !deductionStatisticsTime(statistics).isEmpty();
}

// Builds the widgets once; later changes go through refresh(). m_changes is taken from
// m_repository because the parameter has been moved from by then, so m_repository must stay
// declared before it. The first refresh() has to come after the buttons, tiles and stack exist,
// since it uses them all.
DeductionStatisticsDialogContent::DeductionStatisticsDialogContent(InvoiceRepositoryPtr repository, QString taxpayerNum,
                                                                   std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_taxpayerNum(std::move(taxpayerNum)), m_changes(m_repository->changes())
{
    setObjectName(QStringLiteral("desktop-deduction-statistics"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->addWidget(receivedDialogHeader(QStringLiteral("本期抵扣确认"), nullptr, QStringLiteral("deduction-statistics-close"),
                                           std::move(close), this));
    auto *bodyHolder = new QWidget(this);
    m_stack = new QStackedLayout(bodyHolder);
    m_spinner = new ui::LoadingStateView(QString(), bodyHolder);
    // Insertion order counts: refresh() selects page 0 for this spinner and page 1 for the content
    // added further down.
    m_stack->addWidget(m_spinner);
    auto *content = new QWidget(bodyHolder);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(12);
    m_progress = new QProgressBar(content);
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(3);
    m_progress->setTextVisible(false);
    body->addWidget(m_progress);
    m_errorBox = new QLabel(content);
    m_errorBox->setObjectName(QStringLiteral("deduction-statistics-error"));
    m_errorBox->setTextFormat(Qt::PlainText);
    m_errorBox->setWordWrap(true);
    m_errorBox->setStyleSheet(QStringLiteral("background:#FDECEC;color:#C83B36;border-radius:8px;padding:10px 12px;font-size:13px;"));
    body->addWidget(m_errorBox);
    QLabel *heading = ui::plainTextLabel(QStringLiteral("抵扣确认流程"), content);
    heading->setStyleSheet(QStringLiteral("font-weight:600;color:#243042;font-size:14px;"));
    body->addWidget(heading);
    body->addWidget(statisticsStepChips(content));
    m_figures = new QWidget(content);
    m_figures->setObjectName(QStringLiteral("deduction-statistics-figures"));
    m_figureGrid = new QGridLayout(m_figures);
    m_figureGrid->setContentsMargins(0, 0, 0, 0);
    m_figureGrid->setSpacing(10);
    // The order must match the values list in refresh(), which fills the tiles by index; both hold
    // six entries.
    const QStringList captions{QStringLiteral("税款所属期"), QStringLiteral("确认状态"), QStringLiteral("抵扣发票"),
                               QStringLiteral("有效税额"), QStringLiteral("发票金额"), QStringLiteral("统计时间")};
    for (const QString &caption : captions) {
        auto *tile = new QFrame(m_figures);
        tile->setObjectName(QStringLiteral("deduction-statistics-tile-") + caption);
        // The selector names this one tile because QLabel is a QFrame too: a plain QFrame rule
        // would also style the labels inside.
        tile->setStyleSheet(QStringLiteral("QFrame#%1{background:#F6F8FB;border-radius:10px;}").arg(tile->objectName()));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(12, 10, 12, 10);
        auto *captionLabel = new QLabel(caption, tile);
        captionLabel->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:12px;background:transparent;"));
        tileColumn->addWidget(captionLabel);
        auto *value = new ui::ElidedLabel(QString(), tile);
        value->setObjectName(QStringLiteral("deduction-statistics-value-") + caption);
        value->setTextFormat(Qt::PlainText);
        value->setStyleSheet(QStringLiteral("font-weight:700;font-size:15px;color:#1D2939;background:transparent;"));
        tileColumn->addWidget(value);
        m_tiles.append(tile);
    }
    body->addWidget(m_figures);
    body->addWidget(receivedNotePanel(QStringLiteral("统计确认仅允许在税局规定的申报期内操作，最终结果以税局返回为准。"),
                                      QStringLiteral("#8A4B08"), QStringLiteral("#FFF6E8"), content));
    body->addStretch(1);
    m_stack->addWidget(content);
    column->addWidget(bodyHolder, 1);

    auto *actions = new QWidget(this);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(20, 8, 20, 0);
    actionRow->addStretch(1);
    m_refresh = new QPushButton(QStringLiteral("刷新"), actions);
    m_refresh->setObjectName(QStringLiteral("deduction-statistics-refresh"));
    m_refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor("#1565C0"), 16));
    ui::setButtonKind(m_refresh, ui::ButtonKind::outlined);
    m_apply = new QPushButton(actions);
    m_apply->setObjectName(QStringLiteral("deduction-statistics-apply"));
    ui::setButtonKind(m_apply, ui::ButtonKind::outlined);
    m_confirm = new QPushButton(QStringLiteral("核对无误，统计确认"), actions);
    m_confirm->setObjectName(QStringLiteral("deduction-statistics-confirm"));
    ui::setButtonKind(m_confirm, ui::ButtonKind::filled);
    m_cancel = new QPushButton(QStringLiteral("撤销确认"), actions);
    m_cancel->setObjectName(QStringLiteral("deduction-statistics-cancel"));
    ui::setButtonKind(m_cancel, ui::ButtonKind::outlined);
    m_cancel->setStyleSheet(QStringLiteral("color:#D47A10;"));
    for (QPushButton *button : {m_refresh, m_apply, m_confirm, m_cancel})
        actionRow->addWidget(button);
    // The returned tasks can be dropped: a QCoro task starts at once and runs on without its
    // handle, and both coroutines catch the failures of their backend calls.
    connect(m_refresh, &QPushButton::clicked, this, [this] { loadDeductionStatistics(); });
    connect(m_apply, &QPushButton::clicked, this,
            [this] { runDeductionStatisticsAction(QStringLiteral("APPLY"), QStringLiteral("申请统计")); });
    connect(m_confirm, &QPushButton::clicked, this,
            [this] { runDeductionStatisticsAction(QStringLiteral("CONFIRM"), QStringLiteral("统计确认")); });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { runDeductionStatisticsAction(QStringLiteral("CANCEL"), QStringLiteral("撤销确认")); });
    column->addWidget(actions);
    // An action sent from another dialog of this space holds these buttons too, and the end of its
    // bureau's wait reads the state again here.
    connect(m_changes.get(), &backend::ChangeLedger::changed, this, &DeductionStatisticsDialogContent::followHeldAction);
    // Set before the first read, so that a dialog opened during the wait of another dialog's
    // action still notices when that wait ends.
    m_heldInFlight = m_changes->statusOf(deductionStatisticsKey(m_taxpayerNum)) == backend::ChangeStatus::inFlight;
    refresh();
    loadDeductionStatistics();
}

// Compares the ledger with the status last seen, because a change signal alone does not say that a
// wait ended. That is the case when the entry was in flight and is now present with another
// status; an entry that is gone starts no read.
void DeductionStatisticsDialogContent::followHeldAction()
{
    const std::optional<backend::ChangeStatus> status = m_changes->statusOf(deductionStatisticsKey(m_taxpayerNum));
    const bool waitEnded = m_heldInFlight && status && *status != backend::ChangeStatus::inFlight;
    m_heldInFlight = status == backend::ChangeStatus::inFlight;
    // While this dialog's own action runs, its coroutine makes the read after the wait, so none is
    // started here.
    if (waitEnded && m_runningAction.isEmpty()) {
        // The read under way began before the wait ended and cannot settle the entry; the mark
        // makes loadDeductionStatistics() start another when it finishes.
        if (m_loading)
            m_loadAgain = true;
        else
            loadDeductionStatistics();
    }
    refresh();
}

// Reads the state, settles the ledger entry with it and shows it. The old figures stay on screen
// during the read and after a failure, since m_statistics is replaced only on success.
QCoro::Task<bool> DeductionStatisticsDialogContent::loadDeductionStatistics()
{
    QPointer<DeductionStatisticsDialogContent> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const std::shared_ptr<backend::ChangeLedger> changes = m_changes;
    const QString key = deductionStatisticsKey(m_taxpayerNum);
    // Taken before the request goes out: what counts for settling is when the read began, not when
    // its answer came.
    const quint64 begunAt = changes->readBegins();
    m_loading = true;
    m_error.reset();
    refresh();
    bool shown = false;
    try {
        const ProviderInvokeResult result = co_await repository->fetchDeductionStatistics(m_taxpayerNum);
        if (!result.success)
            throw backend::StateError(result.message);
        // The state read shows what an action whose answer was lost did.
        changes->settle(key, begunAt);
        // The settle comes before this check because the entry is shared: a successful read counts
        // for other dialogs even when this one has closed.
        if (!self)
            co_return true;
        m_statistics = backend::asStringKeyedMap(result.data);
        shown = true;
    } catch (...) {
        if (!self)
            co_return false;
        m_error = backend::userErrorText(std::current_exception());
    }
    m_loading = false;
    refresh();
    // The mark is cleared before the restart, so it gives one extra read. That read is not
    // awaited; the value returned below belongs to the read just finished.
    if (std::exchange(m_loadAgain, false))
        loadDeductionStatistics();
    co_return shown;
}

// Asks, submits, waits for the bureau and reads again, in that order. m_runningAction stays set
// from the confirmed question to the last read and keeps the action buttons disabled throughout,
// so every exit that leaves the dialog open after that point must clear it.
QCoro::Task<> DeductionStatisticsDialogContent::runDeductionStatisticsAction(QString action, QString label)
{
    if (!m_runningAction.isEmpty())
        co_return;
    QPointer<DeductionStatisticsDialogContent> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const QString text = action == QLatin1String("CONFIRM")
        ? QStringLiteral("统计确认会提交至税局，确认后本所属期抵扣数据将用于申报，请核对金额无误。")
        : QStringLiteral("确认执行“%1”吗？").arg(label);
    const std::optional<bool> yes =
        co_await askReceivedInvoiceQuestion(this, QStringLiteral("deduction-statistics-question"), label, text, label);
    // m_runningAction is checked again because another action may have begun while the question
    // was open. A question closed without an answer counts as a no.
    if (!self || yes != true || !m_runningAction.isEmpty())
        co_return;
    m_runningAction = action;
    refresh();
    const std::shared_ptr<backend::ChangeLedger> changes = m_changes;
    const QString key = deductionStatisticsKey(m_taxpayerNum);
    const std::chrono::milliseconds wait(m_reloadDelayMs);
    std::exception_ptr failure;
    bool lost = false;
    std::optional<quint64> waiting;
    try {
        const ProviderInvokeResult result = co_await repository->submitDeductionStatisticsAction(action, m_taxpayerNum, this);
        if (!result.success)
            throw backend::StateError(result.message);
        // Done before the check for a closed dialog: the hold also binds the other dialogs, and
        // its timer ends the wait without this one.
        waiting = holdThroughBureauWait(changes, key, wait, false);
    } catch (...) {
        failure = std::current_exception();
        lost = backend::isAnswerLost(failure);
        if (lost)
            waiting = holdThroughBureauWait(changes, key, wait, true);
    }
    if (!self)
        co_return;
    // Called after each read, because loadDeductionStatistics() resets m_error when it starts and
    // would wipe out the notice that the outcome is unknown.
    const auto tellLost = [&](bool shown) {
        m_error = label + (shown ? QStringLiteral("未收到答复，结果未知。已重新查询统计状态，请核对后再操作")
                                 : QStringLiteral("未收到答复，结果未知。统计状态未能刷新，请点击“刷新”核对后再操作"));
    };
    if (failure && !lost) {
        m_error = backend::userErrorText(failure);
        m_runningAction.clear();
        refresh();
        co_return;
    }
    if (lost) {
        // The bureau may have taken it: the state it shows now is read at once, but only a read
        // after the bureau's wait decides it.
        const bool shown = co_await loadDeductionStatistics();
        if (!self)
            co_return;
        tellLost(shown);
        refresh();
    } else {
        ui::showSnackText(this, label + QStringLiteral("已提交税局"));
    }
    co_await QCoro::sleepFor(wait);
    if (!self)
        co_return;
    // Must precede the read below, as a read begun while the entry is in flight does not settle
    // it. The ledger's timer has the same length and may have ended the wait already; then this
    // call does nothing.
    if (waiting)
        endBureauWait(*changes, key, *waiting, lost);
    const bool shown = co_await loadDeductionStatistics();
    if (!self)
        co_return;
    if (lost)
        tellLost(shown);
    m_runningAction.clear();
    refresh();
}

void DeductionStatisticsDialogContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFigures();
}

// Moves the tiles only when the column count changes; m_figureColumns starts at 0, so the first
// call lays them out. Tile index 4 goes to row 1, column 1 with three columns and to row 2, column
// 0 with two.
void DeductionStatisticsDialogContent::layoutFigures()
{
    const int columns = deductionFigureColumns(m_figures->width());
    if (columns == m_figureColumns)
        return;
    m_figureColumns = columns;
    for (QWidget *tile : m_tiles)
        m_figureGrid->removeWidget(tile);
    for (int i = 0; i < m_tiles.size(); ++i)
        m_figureGrid->addWidget(m_tiles[i], i / columns, i % columns);
    // Covers all three columns, since after a change from 3 to 2 the third would keep its stretch
    // and leave a blank strip.
    for (int c = 0; c < 3; ++c)
        m_figureGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

void DeductionStatisticsDialogContent::refresh()
{
    const bool empty = m_statistics.empty();
    // The spinner page needs both a running read and no figures. After a failed first read the
    // content page appears, which holds the error box.
    m_stack->setCurrentIndex(m_loading && empty ? 0 : 1);
    m_progress->setVisible(m_loading);
    m_errorBox->setVisible(m_error.has_value());
    m_errorBox->setText(m_error.value_or(QString()));

    const QString state = deductionConfirmState(m_statistics);
    const bool confirmed = state == QLatin1String("1");
    const bool counting = state == QLatin1String("2");
    const Json totals = deductionStatisticsTotals(m_statistics);
    const QString time = deductionStatisticsTime(m_statistics);
    const QStringList values{
        textOrFallback(jsonAt(m_statistics, "skssq"), QStringLiteral("-")),
        confirmed ? QStringLiteral("已确认") : counting ? QStringLiteral("统计中") : QStringLiteral("未确认"),
        QString::number(backend::readJsonInt(jsonAt(totals, "dkfpfs"))) + QStringLiteral(" 张"),
        ui::formatAmount(ui::Quantity::fromJsonOrZero(jsonAt(totals, "dkzyxse"))) + QStringLiteral(" 元"),
        ui::formatAmount(ui::Quantity::fromJsonOrZero(jsonAt(totals, "dkzje"))) + QStringLiteral(" 元"),
        time.isEmpty() ? QStringLiteral("-") : time,
    };
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->findChild<ui::ElidedLabel *>()->setFullText(values[i]);
    layoutFigures();

    // Two locks apply: this dialog's running action and the ledger's hold, which also covers
    // actions sent from elsewhere. The refresh button follows neither, so the state can be read
    // again during a hold.
    const bool idle = m_runningAction.isEmpty() && !m_changes->isHeld(deductionStatisticsKey(m_taxpayerNum));
    m_refresh->setEnabled(!m_loading);
    m_apply->setVisible(!confirmed);
    m_apply->setText(counting ? QStringLiteral("统计处理中") : QStringLiteral("申请统计"));
    m_apply->setEnabled(!counting && idle);
    // States "1" and "2" are excluded here, so a filled tjxx or a time is what brings the button
    // up: there are figures to check but no confirmation yet.
    m_confirm->setVisible(hasDeductionStatistics(m_statistics) && !confirmed && !counting);
    m_confirm->setEnabled(idle);
    m_cancel->setVisible(confirmed);
    m_cancel->setEnabled(idle);
}

QCoro::Task<> showDeductionStatisticsDialog(QWidget *context, InvoiceRepositoryPtr repository, QString taxpayerNum)
{
    co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        dialog->setObjectName(QStringLiteral("desktop-deduction-statistics-dialog"));
        return new DeductionStatisticsDialogContent(repository, taxpayerNum, [dialog] { dialog->reject(); }, dialog);
    }, 760, 0.86);
}

}  // namespace kestrin::finance
