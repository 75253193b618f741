/*
 * Shows one item application and keeps it in step with changes sent for it elsewhere.
 * loadPreApplyDetail fetches the record into m_detail, and render() turns the current state into
 * one of three views: progress, error with a retry, or content built anew from m_detail. The
 * store's change ledger drives followChanges, which compares the record's held text with the last
 * one seen and then reads again or only redraws. Coroutines outlive their callers, so they check a
 * shared alive flag, and reads also a serial, before touching the page. Editing pushes the form on
 * the same page stack and, when that reports success, reloads and closes this page.
 */
#include "app/business/item_applications/pre_apply_detail_page.h"

#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/business/item_applications/pre_apply_form_page.h"
#include "app/business/item_applications/pre_apply_repository.h"
#include "app/business/item_applications/pre_apply_rules.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business::preapply {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

// Wrapping lets a long text grow downwards instead of widening the page.
QLabel *preApplyDetailText(const QString &text, const QString &style, QWidget *parent)
{
    QLabel *label = preApplyLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

// Rows with a non-blank value: label in a 92-wide column, the value beside it.
QWidget *preApplyDetailSection(const QString &title, const QList<PreApplyDetailRow> &rows, const QString &key)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const PreApplyDetailRow &row : rows) {
        // A value of blanks alone counts as empty and drops its row. Fields that the caller has
        // already replaced with "-" are not blank, so their rows stay.
        if (row.value.trimmed().isEmpty())
            continue;
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *label = preApplyDetailText(row.label, QStringLiteral("font-size:13px;color:#667085;"), body);
        // The fixed width lines the values up across rows, and the top alignment keeps the label
        // beside the first line of a value that wraps.
        label->setFixedWidth(92);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(label);
        auto *value = preApplyDetailText(row.value, QStringLiteral("font-size:13px;color:#243042;"), body);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(value, 1);
        column->addLayout(line);
    }
    auto *section = new PreApplyCompactSection(title, QString(), body);
    section->setObjectName(key);
    return section;
}

// Entries keep the order of the given list. A missing node name, actor or time shows as "-", so an
// entry without an actor reads "- · " and its time, while a missing comment adds no line at all.
QWidget *preApplyApprovalRecords(const QList<Json> &records)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const Json &record : records) {
        auto *entry = new QHBoxLayout;
        entry->setSpacing(10);
        auto *dot = new QWidget(body);
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background:#5B5FC7;border-radius:4px;"));
        auto *dotColumn = new QVBoxLayout;
        // The top margin of 5 and the stretch below hold the dot level with the node name;
        // otherwise it would be centred against the whole entry.
        dotColumn->setContentsMargins(0, 5, 0, 0);
        dotColumn->addWidget(dot);
        dotColumn->addStretch(1);
        entry->addLayout(dotColumn);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(preApplyDetailText(textOrFallback(jsonAt(record, "nodeName"), QStringLiteral("-")),
                                            QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), body));
        texts->addWidget(preApplyDetailText(textOrFallback(jsonAt(record, "actor"), QStringLiteral("-")) + QStringLiteral(" · ") +
                                                textOrFallback(jsonAt(record, "actionTime"), QStringLiteral("-")),
                                            QStringLiteral("font-size:12px;color:#667085;"), body));
        const QString comment = textOrFallback(jsonAt(record, "comment"));
        if (!comment.isEmpty())
            texts->addWidget(preApplyDetailText(comment, QStringLiteral("font-size:12px;color:#667085;"), body));
        entry->addLayout(texts, 1);
        column->addLayout(entry);
    }
    auto *section = new PreApplyCompactSection(QStringLiteral("审批记录"), QString(), body);
    section->setObjectName(QStringLiteral("desktop-pre-apply-detail-records"));
    return section;
}

}  // namespace

PreApplyDetailPage::PreApplyDetailPage(std::shared_ptr<backend::SessionStore> store, qint64 id, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_id(id)
{
    setObjectName(QStringLiteral("desktop-pre-apply-detail"));
    // A QWidget subclass paints its style sheet background only with this attribute. The rule
    // below selects by object name so that child widgets do not inherit it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-pre-apply-detail{background:#F5F7FB;}"));
    // Without a store or a client m_repository stays null; loadPreApplyDetail tests for that and
    // shows an error instead of fetching.
    if (backend::ApiClientPtr client = m_store ? backend::createSessionApiClient(*m_store) : nullptr)
        m_repository = std::make_unique<PreApplyRepository>(client);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new PreApplyBackBar(QStringLiteral("desktop-pre-apply-detail-back"), QStringLiteral("申请详情"), this);
    bar->title()->setWordWrap(true);
    // Going back pops the page without a result, unlike the end of a successful edit, which pops
    // it with true.
    connect(bar, &PreApplyBackBar::backRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    m_edit = new QPushButton(QStringLiteral("编辑"), bar);
    m_edit->setObjectName(QStringLiteral("desktop-pre-apply-detail-edit"));
    ui::setButtonKind(m_edit, ui::ButtonKind::text);
    connect(m_edit, &QPushButton::clicked, this, [this] { editPreApplyFromDetail(); });
    bar->addAction(m_edit);
    column->addWidget(bar);

    // The progress and error views stay in this stack for the life of the page; render() adds and
    // removes only the content view.
    m_body = new QStackedWidget(this);
    m_progress = new ui::LoadingStateView(QString(), m_body);
    m_body->addWidget(m_progress);
    m_errorView = new QWidget(m_body);
    m_errorView->setObjectName(QStringLiteral("desktop-pre-apply-detail-error"));
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    m_errorLabel = preApplyDetailText(QString(), QStringLiteral("font-size:14px;color:#667085;"), m_errorView);
    m_errorLabel->setObjectName(QStringLiteral("desktop-pre-apply-detail-error-text"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("重新加载"), m_errorView);
    retry->setObjectName(QStringLiteral("desktop-pre-apply-detail-retry"));
    ui::setButtonKind(retry, ui::ButtonKind::outlined);
    connect(retry, &QPushButton::clicked, this, [this] { loadPreApplyDetail(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(2);
    m_body->addWidget(m_errorView);
    column->addWidget(m_body, 1);

    if (m_store)
        connect(m_store->changes().get(), &backend::ChangeLedger::changed, this, &PreApplyDetailPage::followChanges);
    // Taken before the first load so that followChanges has a text to compare with when the first
    // signal arrives.
    m_shownHeld = heldText();
    render();
    // This has to come last: the coroutine runs at once up to its first wait and calls render(),
    // which uses the edit button and the stacked views. The returned task is dropped, and the load
    // goes on without it.
    loadPreApplyDetail();
}

// Suspended coroutines hold their own reference to this flag, so they can still read it after the
// page is gone and stop there.
PreApplyDetailPage::~PreApplyDetailPage() { *m_alive = false; }

// An empty text means that no change is held for this application, or that there is no store to
// ask.
QString PreApplyDetailPage::heldText() const
{
    return m_store ? m_store->changes()->heldText(businessChangeKey(u"pre-apply", m_id)) : QString();
}

// The message for a user who tries to edit while a change is held; empty means that editing may go
// on. It is built from the status rather than from the chip's text.
QString PreApplyDetailPage::heldRefusal() const
{
    const std::optional<backend::ChangeStatus> status =
        m_store ? m_store->changes()->statusOf(businessChangeKey(u"pre-apply", m_id)) : std::nullopt;
    return status ? backend::ChangeHeldError(*status).message() : QString();
}

void PreApplyDetailPage::followChanges()
{
    // Signals that leave this application's held text as it was end here, so changes to other
    // records cause neither a read nor a redraw.
    const QString held = heldText();
    if (held == m_shownHeld)
        return;
    const bool ended = held.isEmpty();
    // Stored before the branch, so a repeated signal with the same text starts no second read. A
    // text that goes from empty to an ordinary held one only redraws to show the chip; one that
    // goes back to empty reads again, or only redraws while a read is running.
    m_shownHeld = held;
    // A lost answer is decided by a read begun now; a change that ended meanwhile (sent from the
    // list or the form) is shown by one, unless the page's own read just settled it.
    if (held == backend::kChangeOutcomeUnknownText || (ended && !m_reading))
        loadPreApplyDetail(true);
    else
        render();
}

// Fetches the record, visibly or quietly. A visible load swaps the content for the progress view
// and reports failure in the error view. A quiet one leaves the content on screen and reports
// failure in a snack bar. Each call takes a new serial, which makes the page ignore the answer of
// any read begun earlier.
QCoro::Task<> PreApplyDetailPage::loadPreApplyDetail(bool quietly)
{
    if (!m_repository) {
        m_loading = false;
        m_error = QStringLiteral("当前未连接后端服务。");
        render();
        co_return;
    }
    const int serial = ++m_loadSerial;
    // Quiet is granted only while content is on screen. During a first load or after an error
    // there is nothing to keep, so the request becomes a visible load.
    const bool quiet = quietly && m_content && !m_loading && !m_error;
    if (!quiet) {
        m_loading = true;
        m_error.reset();
        render();
    }
    // The copy lives in the coroutine's frame and so outlasts the page. The check below reads it
    // first, and on false never gets to m_loadSerial, a member of the destroyed page.
    const std::shared_ptr<bool> alive = m_alive;
    // Only the latest read writes.
    const auto latest = [&] { return *alive && serial == m_loadSerial; };
    // Tells followChanges that an answer is already on its way. A read that was overtaken returns
    // without clearing this, since the flag then belongs to the newer read.
    m_reading = true;
    try {
        Json detail = co_await m_repository->fetchDetail(m_id);
        if (!latest())
            co_return;
        // Replaced only after the check, so a late answer cannot overwrite newer data.
        m_detail = std::move(detail);
    } catch (...) {
        if (!latest())
            co_return;
        // A quiet failure leaves m_detail and m_error alone, so the render() below shows the
        // earlier content again.
        if (quiet)
            ui::showSnackFailure(this, preApplyErrorText(std::current_exception()));
        else
            m_error = preApplyErrorText(std::current_exception());
    }
    m_reading = false;
    // The held text may have changed during the read. Taking it now matches what render() is about
    // to draw, so that a later signal with the same text is not mistaken for news.
    m_shownHeld = heldText();
    m_loading = false;
    render();
}

QWidget *PreApplyDetailPage::buildContent()
{
    // Has no parent yet; render() hands it to the stacked widget, which then owns it. The inner
    // widget goes to the scroll area in the same way, through setWidget.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-pre-apply-detail-content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("desktop-pre-apply-detail-inner"));
    inner->setStyleSheet(QStringLiteral("#desktop-pre-apply-detail-inner{background:#F5F7FB;}"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // The normalized type picks the first chip and the title of the second section, so both agree
    // even if the record spells its type differently.
    const QString type = normalizePreApplyType(m_detail);
    const PreApplyOption &typeOption = preApplyTypeOption(type);
    auto *header = new QWidget(inner);
    header->setObjectName(QStringLiteral("desktop-pre-apply-detail-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#desktop-pre-apply-detail-header{background:white;border:1px solid #E6EAF2;border-radius:18px;}"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 16, 16, 16);
    headerColumn->setSpacing(0);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(new PreApplyStatusChip(typeOption.label, typeOption.color, header));
    chips->addWidget(new PreApplyStatusChip(preApplyStatusLabel(m_detail), preApplyStatusColor(m_detail), header));
    const QString held = heldText();
    if (!held.isEmpty()) {
        auto *heldChip = new PreApplyStatusChip(held, QColor(0xB4, 0x53, 0x09), header);
        heldChip->setObjectName(QStringLiteral("desktop-pre-apply-detail-held"));
        chips->addWidget(heldChip);
    }
    chips->addStretch(1);
    headerColumn->addLayout(chips);
    headerColumn->addSpacing(12);
    auto *title = preApplyDetailText(textOrFallback(jsonAt(m_detail, "title"), QStringLiteral("未命名申请")),
                                     QStringLiteral("font-size:19px;font-weight:800;color:#1F2937;"), header);
    title->setObjectName(QStringLiteral("desktop-pre-apply-detail-title"));
    headerColumn->addWidget(title);
    headerColumn->addSpacing(8);
    auto *code = preApplyDetailText(textOrFallback(jsonAt(m_detail, "code")), QStringLiteral("font-size:12px;color:#98A2B3;"), header);
    code->setObjectName(QStringLiteral("desktop-pre-apply-detail-code"));
    // Keeps one line of height for the code even when the record has none.
    code->setMinimumHeight(code->fontMetrics().height());
    headerColumn->addWidget(code);
    // Screen readers get the header as one phrase. Empty parts are removed first: with nothing
    // held, title, type and status are joined by two separators and no separator trails at the
    // end.
    QStringList spoken{title->text(), typeOption.label, preApplyStatusLabel(m_detail), held};
    spoken.removeAll(QString());
    header->setAccessibleName(spoken.join(QStringLiteral("，")));
    column->addWidget(header);

    const auto text = [this](const char *key) { return textOrFallback(jsonAt(m_detail, key), QStringLiteral("-")); };
    column->addWidget(preApplyDetailSection(QStringLiteral("申请信息"),
                                            {{QStringLiteral("申请人"), text("applicantName")},
                                             {QStringLiteral("所在部门"), text("deptName")},
                                             {QStringLiteral("时间范围"), formatPreApplyDateRange(m_detail)},
                                             {QStringLiteral("申请说明"), text("summary")},
                                             {QStringLiteral("关联项目/客户"), text("relatedProject")}},
                                            QStringLiteral("desktop-pre-apply-detail-info")));
    column->addWidget(preApplyDetailSection(typeOption.label + QStringLiteral("明细"), preApplyDetailRows(m_detail),
                                            QStringLiteral("desktop-pre-apply-detail-type")));
    // The approval section appears only for a non-empty array; a missing timeline or one of
    // another kind leaves it out.
    const Json &timeline = jsonAt(m_detail, "timeline");
    if (timeline.is_array() && !timeline.empty())
        column->addWidget(preApplyApprovalRecords(backend::readJsonMapList(timeline, [](const Json &entry) { return entry; })));
    // Takes up the spare height, so a short record stays at the top instead of spreading its
    // sections.
    column->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

void PreApplyDetailPage::render()
{
    // The button needs the record's own permission and a settled page, so it disappears during a
    // visible load and on an error. A held change does not hide it: the click is answered with the
    // reason instead.
    m_edit->setVisible(readPreApplyFlag(jsonAt(m_detail, "canEdit")) && !m_loading && !m_error);
    m_edit->setAccessibleDescription(heldText());
    // The old content is dropped in every state, even when only the held chip changes. m_content
    // is therefore non-null exactly when content is on screen, which the quiet test in
    // loadPreApplyDetail relies on. deleteLater lets events still under way for the old widgets
    // finish.
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (m_loading) {
        m_body->setCurrentWidget(m_progress);
    } else if (m_error) {
        m_errorLabel->setText(*m_error);
        m_body->setCurrentWidget(m_errorView);
    } else {
        m_content = buildContent();
        m_body->addWidget(m_content);
        m_body->setCurrentWidget(m_content);
    }
    // Sent last, so that listeners find the new view already in place.
    Q_EMIT stateChanged();
}

QCoro::Task<> PreApplyDetailPage::editPreApplyFromDetail()
{
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack)
        co_return;
    // Checked at the click rather than from the drawn state, so that a change held since the last
    // redraw still stops the edit.
    if (const QString refusal = heldRefusal(); !refusal.isEmpty()) {
        ui::showSnackText(this, refusal);
        co_return;
    }
    PreApplyFormInputs inputs;
    // The form works on the same store, so this page hears of changes recorded in its ledger while
    // the form is open.
    inputs.store = m_store;
    inputs.id = m_id;
    inputs.applyType = normalizePreApplyType(m_detail);
    inputs.backLabel = QStringLiteral("返回申请类型");
    // The page may be destroyed while the form is open, so the flag is copied before the wait and
    // tested before any member is used.
    const std::shared_ptr<bool> alive = m_alive;
    const QVariant result = co_await stack->push(new PreApplyFormPage(std::move(inputs)));
    // A pop without a result arrives as an empty QVariant, which converts to false; the page then
    // stays as it is.
    if (!*alive || !result.toBool())
        co_return;
    co_await loadPreApplyDetail();
    if (!*alive)
        co_return;
    // The stack is looked up again, as the page may have left it during the waits. The result true
    // tells whoever awaits this page that the application was changed.
    if (auto *owner = ui::PageStack::of(this))
        owner->pop(this, true);
}

}  // namespace kestrin::business::preapply
