/*
 * Shows the item applications page by page, with a keyword and two filters, and opens or runs what
 * the user picks on a card. The load coroutine changes the loading flags, the error, the page
 * number and the model, and render() then derives what is visible from them. Filters, the refresh
 * button, finished actions and changed subpages lead back to reload(), which starts again at page
 * one. The coroutines copy m_alive before they wait and check it before touching the page again,
 * since the page can be destroyed meanwhile; a generation number makes answers of superseded loads
 * drop out.
 */
#include "app/business/item_applications/pre_apply_list_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/session_api_client.h"
#include "app/business/item_applications/pre_apply_choosers.h"
#include "app/business/item_applications/pre_apply_detail_page.h"
#include "app/business/item_applications/pre_apply_form_page.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrin::business::preapply {

namespace {

// The caption, the current choice and a down arrow; blue on a light blue fill when a filter is set.
QPushButton *preApplyFilterButton(QWidget *parent)
{
    // Only the frame and the empty labels are built here. The object names are how
    // showPreApplyFilterButton finds the labels later, so a rename has to be made in both
    // functions.
    auto *button = new QPushButton(parent);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(8);
    auto *caption = preApplyLabel(QString(), QStringLiteral("font-size:12px;color:#98A2B3;background:transparent;border:none;"), button);
    caption->setObjectName(QStringLiteral("pre-apply-filter-caption"));
    auto *value = preApplyLabel(QString(), QString(), button);
    value->setObjectName(QStringLiteral("pre-apply-filter-value"));
    auto *arrow = new QLabel(button);
    arrow->setObjectName(QStringLiteral("pre-apply-filter-arrow"));
    row->addWidget(caption);
    row->addWidget(value, 1);
    row->addWidget(arrow);
    // The labels cover the button's surface; letting mouse events through makes a click on the
    // text reach the button.
    for (QLabel *label : button->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

void showPreApplyFilterButton(QPushButton *button, const QString &caption, const QList<PreApplyOption> &options,
                              const std::optional<QString> &value)
{
    // The first option is the label when no filter is set, so options must not be empty. The loop
    // skips options without a value, which would otherwise compare equal to an unset filter.
    QString label = options.first().label;
    for (const PreApplyOption &option : options)
        if (option.value && option.value == value)
            label = option.label;
    const bool active = value.has_value();
    const QString colour = active ? QStringLiteral("#1D4ED8") : QStringLiteral("#52627A");
    // The label widgets hold the visible text and the button itself has none, so the accessible
    // name has to be composed here, again with each change of the filter.
    button->setAccessibleName(caption + QLatin1Char(' ') + label);
    button->findChild<QLabel *>(QStringLiteral("pre-apply-filter-caption"))->setText(caption);
    auto *shown = button->findChild<QLabel *>(QStringLiteral("pre-apply-filter-value"));
    shown->setText(label);
    shown->setStyleSheet(QStringLiteral("font-size:14px;font-weight:700;color:%1;background:transparent;border:none;").arg(colour));
    button->findChild<QLabel *>(QStringLiteral("pre-apply-filter-arrow"))
        ->setPixmap(ui::materialPixmap(QStringLiteral("expand_more"), ui::IconStyle::outlined, QColor(colour), 18));
    button->setStyleSheet(QStringLiteral("QPushButton{border-radius:12px;background:%1;border:1px solid %2;}")
                              .arg(active ? "#EFF5FF" : "white", active ? "#BFD3FF" : "#E6EAF2"));
}

}  // namespace

PreApplyListPage::PreApplyListPage(std::shared_ptr<backend::SessionStore> store, QWidget *parent)
    : QWidget(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("desktop-pre-apply-list"));
    // Without this attribute a QWidget subclass does not paint its style sheet background. The
    // selector by object name keeps the colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-pre-apply-list{background:#F5F7FB;}"));
    // Without a store or a client the repository stays empty. The page is still built in full, and
    // the first load then shows the not-connected text instead of cards.
    m_client = m_store ? backend::createSessionApiClient(*m_store) : nullptr;
    if (m_client)
        m_repository = std::make_unique<PreApplyRepository>(m_client);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new PreApplyBackBar(QStringLiteral("desktop-pre-apply-list-back"), QStringLiteral("事项申请"), this);
    connect(bar, &PreApplyBackBar::backRequested, this, [this] {
        // The page may stand outside a page stack, in which case the back button does nothing.
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    auto *refresh = new QPushButton(bar);
    refresh->setObjectName(QStringLiteral("desktop-pre-apply-list-refresh"));
    refresh->setToolTip(QStringLiteral("刷新"));
    refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor("#344054"), 20));
    ui::setButtonKind(refresh, ui::ButtonKind::icon);
    connect(refresh, &QPushButton::clicked, this, &PreApplyListPage::reload);
    bar->addAction(refresh);
    column->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);
    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("desktop-pre-apply-filters"));
    filters->setAttribute(Qt::WA_StyledBackground);
    filters->setStyleSheet(QStringLiteral("#desktop-pre-apply-filters{background:white;border:1px solid #E6EAF2;border-radius:16px;}"));
    auto *filterColumn = new QVBoxLayout(filters);
    filterColumn->setContentsMargins(12, 12, 12, 12);
    filterColumn->setSpacing(8);
    m_search = new ui::SearchBox(QStringLiteral("搜索标题、编号、申请人"), filters);
    m_search->setObjectName(QStringLiteral("desktop-pre-apply-search"));
    connect(m_search, &ui::SearchBox::submitted, this, [this] { reload(); });
    // The box has to be emptied before the reload, because the load takes its keyword straight
    // from the box and no copy is kept.
    connect(m_search, &ui::SearchBox::clearRequested, this, [this] {
        m_search->setText(QString());
        reload();
    });
    filterColumn->addWidget(m_search);
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(10);
    m_statusFilter = preApplyFilterButton(filters);
    m_statusFilter->setObjectName(QStringLiteral("desktop-pre-apply-status-filter"));
    m_typeFilter = preApplyFilterButton(filters);
    m_typeFilter->setObjectName(QStringLiteral("desktop-pre-apply-type-filter"));
    filterRow->addWidget(m_statusFilter, 1);
    filterRow->addWidget(m_typeFilter, 1);
    filterColumn->addLayout(filterRow);
    // One coroutine serves both buttons; the flag selects the status filter when true and the type
    // filter when false.
    connect(m_statusFilter, &QPushButton::clicked, this, [this] { chooseFilter(true); });
    connect(m_typeFilter, &QPushButton::clicked, this, [this] { chooseFilter(false); });
    body->addWidget(filters);

    m_placeholders = new QWidget(this);
    m_placeholders->setObjectName(QStringLiteral("desktop-pre-apply-placeholders"));
    auto *placeholderColumn = new QVBoxLayout(m_placeholders);
    placeholderColumn->setContentsMargins(0, 0, 0, 0);
    placeholderColumn->setSpacing(10);
    // Three blank cards stand in for the list. render() shows them only while a load runs and
    // there are no cards yet, so a refresh does not blank a filled list.
    for (int i = 0; i < 3; ++i) {
        auto *card = new QWidget(m_placeholders);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setFixedHeight(124);
        card->setStyleSheet(QStringLiteral("background:white;border:1px solid #E6EAF2;border-radius:16px;"));
        placeholderColumn->addWidget(card);
    }
    placeholderColumn->addStretch(1);
    body->addWidget(m_placeholders, 1);

    m_errorView = new QWidget(this);
    m_errorView->setObjectName(QStringLiteral("desktop-pre-apply-error"));
    auto *errorColumn = new QVBoxLayout(m_errorView);
    m_errorLabel = preApplyLabel(QString(), QStringLiteral("color:#667085;font-size:14px;"), m_errorView);
    m_errorLabel->setObjectName(QStringLiteral("desktop-pre-apply-error-text"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    errorColumn->addWidget(m_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("重新加载"), m_errorView);
    retry->setObjectName(QStringLiteral("desktop-pre-apply-retry"));
    ui::setButtonKind(retry, ui::ButtonKind::outlined);
    // Retrying is a full reload from page one, also when it was a later page that failed.
    connect(retry, &QPushButton::clicked, this, &PreApplyListPage::reload);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    body->addWidget(m_errorView);

    m_emptyView = new QWidget(this);
    m_emptyView->setObjectName(QStringLiteral("desktop-pre-apply-empty"));
    auto *emptyColumn = new QVBoxLayout(m_emptyView);
    auto *emptyIcon = new QLabel(m_emptyView);
    emptyIcon->setPixmap(ui::materialPixmap(QStringLiteral("assignment"), ui::IconStyle::outlined, QColor("#98A2B3"), 40));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyIcon);
    auto *emptyTitle = preApplyLabel(QStringLiteral("暂无事项申请"), QStringLiteral("font-size:15px;font-weight:700;color:#344054;"), m_emptyView);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto *emptyHint = preApplyLabel(QStringLiteral("点击右下角新建申请。"), QStringLiteral("font-size:13px;color:#8B98A9;"), m_emptyView);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHint);
    emptyColumn->addStretch(2);
    body->addWidget(m_emptyView, 1);

    m_model = new PreApplyListModel(this);
    // Each client brings its own ledger, so reconnect() has to repeat this call. A null ledger
    // shows nothing as held.
    m_model->followChanges(m_client ? m_client->changes() : nullptr);
    m_delegate = new PreApplyCardDelegate(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("desktop-pre-apply-cards"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    // Card heights differ with the summary's lines and the presence of pills. With uniform sizes
    // the view would reuse the first card's height for the rest.
    m_list->setUniformItemSizes(false);
    // The size hint depends on the viewport's width, so the cards must be laid out again when the
    // view is resized.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_list->viewport()->setAutoFillBackground(false);
    // The item is passed by value: the coroutine keeps its own copy, and a reload that replaces
    // the model's rows does not disturb it.
    connect(m_delegate, &PreApplyCardDelegate::cardClicked, this, [this](int row) { openPreApplyDetail(m_model->item(row)); });
    connect(m_delegate, &PreApplyCardDelegate::actionRefused, this,
            [this](int, const QString &reason) { ui::showSnackText(this, reason); });
    // Edit opens the form here, which leaves only revoke and remove for runPreApplyAction; that
    // method treats whatever is not a remove as a revoke.
    connect(m_delegate, &PreApplyCardDelegate::actionClicked, this, [this](int row, PreApplyCardAction action) {
        if (action == PreApplyCardAction::edit)
            openPreApplyForm(m_model->item(row), std::nullopt);
        else
            runPreApplyAction(row, action);
    });
    body->addWidget(m_list, 1);

    m_more = new QPushButton(QStringLiteral("加载更多"), this);
    m_more->setObjectName(QStringLiteral("desktop-pre-apply-load-more"));
    ui::setButtonKind(m_more, ui::ButtonKind::outlined);
    // The false asks for the next page; the load itself ignores the click when one is running or
    // nothing is left.
    connect(m_more, &QPushButton::clicked, this, [this] { loadPreApplyPage(false); });
    body->addWidget(m_more);
    body->addSpacing(56);  // room for the floating button
    column->addLayout(body, 1);

    // The button floats over the page and belongs to no layout, so resizeEvent has to size and
    // place it, and raise() keeps it above the list.
    m_create = new QPushButton(QStringLiteral("新建申请"), this);
    m_create->setObjectName(QStringLiteral("desktop-pre-apply-create"));
    m_create->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, Qt::white, 20));
    ui::setButtonKind(m_create, ui::ButtonKind::filled);
    m_create->setMinimumHeight(44);
    m_create->setStyleSheet(QStringLiteral("QPushButton{border-radius:16px;padding:0 18px;font-size:14px;font-weight:700;}"));
    connect(m_create, &QPushButton::clicked, this, [this] { chooseNewType(); });
    m_create->raise();

    // The load starts running at once, up to its first wait, and reads the search box and the
    // model on the way. These two calls therefore have to stay at the end, after all widgets
    // exist.
    render();
    loadPreApplyPage(true);
}

// The flag is shared with the waiting coroutines and outlives the page, so they can still read it
// and see that the page is gone.
PreApplyListPage::~PreApplyListPage() { *m_alive = false; }

void PreApplyListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout sizes the button, so it takes its own size hint before its corner is computed. On
    // a page of 400 by 600 a button of 120 by 44 lands at 260, 540.
    m_create->adjustSize();
    m_create->move(width() - m_create->width() - 20, height() - m_create->height() - 16);
    m_create->raise();
}

void PreApplyListPage::reload() { loadPreApplyPage(true); }

// Builds the client and repository anew from the store and moves the cards to the new client's
// ledger before reloading. If no client results, the reload ends in the not-connected text. The
// filters and the search text are kept.
void PreApplyListPage::reconnect()
{
    m_client = m_store ? backend::createSessionApiClient(*m_store) : nullptr;
    m_repository = m_client ? std::make_unique<PreApplyRepository>(m_client) : nullptr;
    m_model->followChanges(m_client ? m_client->changes() : nullptr);
    reload();
}

// Loads page one when reset is true, otherwise the page after the last one loaded. The flags are
// set and rendered before the request, and the result is applied only if no reset came in between.
QCoro::Task<> PreApplyListPage::loadPreApplyPage(bool reset)
{
    if (!m_repository) {
        m_loading = false;
        m_error = QStringLiteral("当前未连接后端服务，无法加载事项申请。");
        render();
        co_return;
    }
    if (reset) {
        // A reset makes every running load stale, the next-page load included.
        ++m_generation;
        m_loading = true;
        m_loadingMore = false;
        m_error.reset();
        m_page = 1;
        m_hasMore = true;
    } else {
        // A next page waits for a running first page: its number would belong to the old list.
        if (m_loadingMore || !m_hasMore || m_loading)
            co_return;
        // A next page keeps the current generation, so a reset that starts during its wait
        // invalidates it.
        m_loadingMore = true;
    }
    render();
    // Taken after a reset has raised the number, so the load carries its own. If load 5 is still
    // waiting when a filter change starts load 6, the answer to 5 no longer matches and is
    // dropped.
    const int generation = m_generation;
    PreApplyListQuery query;
    // m_page moves on only after a successful answer, so a failed next page is asked for again
    // under the same number.
    query.page = reset ? 1 : m_page + 1;
    query.keyword = m_search->text();
    query.type = m_typeFilterValue;
    query.status = m_statusFilterValue;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const QList<Json> items = co_await m_repository->fetchPage(query);
        // alive comes first, as m_generation may not be read once the page is gone. A superseded
        // load leaves without clearing the flags, because they now describe the newer load.
        if (!*alive || generation != m_generation)
            co_return;
        if (reset)
            m_model->setItems(items);
        else
            m_model->appendItems(items);
        m_page = query.page;
        // A full page is taken as a sign of more. When the total is an exact multiple of the page
        // size, one further load comes back empty, adds no rows and hides the button.
        m_hasMore = items.size() >= kPreApplyPageSize;
    } catch (...) {
        // A failure gets the same test as an answer: an error of a superseded load must not show
        // over the newer list.
        if (!*alive || generation != m_generation)
            co_return;
        m_error = preApplyErrorText(std::current_exception());
    }
    m_loading = false;
    m_loadingMore = false;
    render();
}

// Derives the whole view from the state fields and changes none of them, so it can be called after
// any change. The placeholders, the error and the empty view exclude one another, but the error
// can stand together with cards that are already there.
void PreApplyListPage::render()
{
    const bool hasItems = m_model->rowCount() > 0;
    showPreApplyFilterButton(m_statusFilter, QStringLiteral("状态"), preApplyStatusOptions(), m_statusFilterValue);
    showPreApplyFilterButton(m_typeFilter, QStringLiteral("类型"), preApplyTypeOptions(), m_typeFilterValue);
    m_placeholders->setVisible(m_loading && !hasItems);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorView->setVisible(!m_loading && m_error.has_value());
    m_emptyView->setVisible(!m_loading && !m_error && !hasItems);
    m_list->setVisible(hasItems);
    m_more->setVisible(hasItems && m_hasMore);
    m_more->setText(m_loadingMore ? QStringLiteral("加载中...") : QStringLiteral("加载更多"));
    // During a reload the old cards and this button can still be visible; disabling it keeps a
    // next page of the old list from being asked for.
    m_more->setEnabled(!m_loadingMore && !m_loading);
    Q_EMIT stateChanged();
}

QCoro::Task<> PreApplyListPage::chooseFilter(bool status)
{
    // The local copy of the pointer lives in the coroutine and stays readable after the page is
    // destroyed; m_alive itself would not.
    const std::shared_ptr<bool> alive = m_alive;
    const PreApplyFilterChoice choice =
        status ? co_await showPreApplyFilterSheet(this, m_statusFilterValue, preApplyStatusOptions(), QStringLiteral("选择状态"))
               : co_await showPreApplyFilterSheet(this, m_typeFilterValue, preApplyTypeOptions(), QStringLiteral("选择类型"));
    // A sheet closed without a choice leaves the filter alone and saves a reload.
    if (!*alive || !choice)
        co_return;
    (status ? m_statusFilterValue : m_typeFilterValue) = *choice;
    reload();
}

QCoro::Task<> PreApplyListPage::chooseNewType()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QString> type = co_await showPreApplyTypePicker(this);
    if (!*alive || !type)
        co_return;
    // No item and only a type: the form opens with no id, as a new application.
    co_await openPreApplyForm(std::nullopt, type);
}

// Both arguments are taken by value because the coroutine still needs valid ones after it has been
// suspended. An explicit type wins over the one read from the item.
QCoro::Task<> PreApplyListPage::openPreApplyForm(std::optional<Json> item, std::optional<QString> type)
{
    ui::PageStack *stack = ui::PageStack::of(this);
    // The form can be shown only within a page stack; without one the request is dropped silently.
    if (!stack)
        co_return;
    PreApplyFormInputs inputs;
    inputs.store = m_store;
    inputs.id = item ? readOptionalInt(backend::jsonAt(*item, "id")) : std::nullopt;
    inputs.applyType = type ? *type : normalizePreApplyType(item.value_or(Json::object()));
    inputs.backLabel = QStringLiteral("返回申请类型");
    const std::shared_ptr<bool> alive = m_alive;
    // A late save reloads the list; so does a late failure, which may be an answer that never came.
    inputs.onLateResult = [this, alive](std::optional<ui::PreApplySaveOutcome>, const QString &) {
        if (*alive)
            reload();
    };
    // The wait ends when the form leaves the stack, and a true result stands for a change worth
    // reloading. The late-result callback has to be set before this line, since inputs is moved
    // into the form.
    const QVariant result = co_await stack->push(new PreApplyFormPage(std::move(inputs)));
    if (*alive && result.toBool())
        reload();
}

QCoro::Task<> PreApplyListPage::openPreApplyDetail(Json item)
{
    const std::optional<qint64> id = readOptionalInt(backend::jsonAt(item, "id"));
    ui::PageStack *stack = ui::PageStack::of(this);
    // The detail page is opened by id alone, so a card without a readable id cannot be opened.
    if (!id || !stack)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const QVariant result = co_await stack->push(new PreApplyDetailPage(m_store, *id));
    if (*alive && result.toBool())
        reload();
}

// Confirms, sends and reports one revoke or delete. The item is marked busy before the first wait
// and released on each way out on which the page still exists.
QCoro::Task<> PreApplyListPage::runPreApplyAction(int row, PreApplyCardAction action)
{
    // A copy, since the row number may point at another item once the list has been reloaded. From
    // here on the action works by id.
    const Json item = m_model->item(row);
    const std::optional<qint64> id = readOptionalInt(backend::jsonAt(item, "id"));
    if (!id)
        co_return;
    const bool remove = action == PreApplyCardAction::remove;
    const std::shared_ptr<bool> alive = m_alive;
    // The item's actions stay disabled from the confirmation until its request ends, reloads or not.
    m_model->setBusy(*id, true);
    // Releasing by id finds the item at whatever row it has by then, and works even if it is no
    // longer in the list.
    const auto release = [this, alive, id] {
        if (*alive)
            m_model->setBusy(*id, false);
    };
    const bool confirmed = co_await confirmPreApplyAction(
        this, remove ? QStringLiteral("删除草稿") : QStringLiteral("撤回事项申请"),
        remove ? QStringLiteral("删除后无法恢复，仅草稿状态的事项申请允许删除。")
               : QStringLiteral("撤回后申请会回到草稿状态，可修改后重新提交。"),
        remove ? QStringLiteral("删除") : QStringLiteral("撤回"), remove);
    // No release is needed here, as the model with its busy ids went away with the page.
    if (!*alive)
        co_return;
    // The repository is tested only after the dialog, because a reconnect during the wait may have
    // removed it.
    if (!confirmed || !m_repository) {
        release();
        co_return;
    }
    try {
        if (remove)
            co_await m_repository->remove(*id, this);
        else
            co_await m_repository->revoke(*id, this);
        if (!*alive)
            co_return;
        // The pills are enabled before the reload, so the item stays usable even if that load
        // fails.
        release();
        ui::showSnackText(this, remove ? QStringLiteral("已删除草稿。") : QStringLiteral("已撤回事项申请。"));
        reload();
    } catch (...) {
        if (!*alive)
            co_return;
        release();
        // A revoke or delete whose answer was lost may have been carried out: the reload tells.
        const bool answerLost = backend::isAnswerLost(std::current_exception());
        ui::showSnackFailure(this, answerLost ? kAnswerLostNotice : preApplyErrorText(std::current_exception()));
        // Other failures leave the list as it is and only show their text.
        if (answerLost)
            reload();
    }
}

}  // namespace kestrin::business::preapply
