/*
 * Builds the chronicle screen as a stack of loading, error and content views and keeps it in step
 * with one ChroniclePageState. Widgets and scrolling ask the state to load, filter or edit; the
 * state and its moment model answer with signals, and syncPage then redraws the whole page from
 * the state's current values. Dialogs and the date calendar run as coroutines that can outlast the
 * page, so they hold a QPointer to it and test that after each wait. The signals are connected
 * before the state is started.
 */
#include "app/chronicle/views/chronicle_page.h"

#include "app/backend/api_url.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/chronicle/chronicle_api.h"
#include "app/chronicle/chronicle_page_state.h"
#include "app/chronicle/views/chronicle_page_parts.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/chronicle/views/day_count_calendar.h"
#include "app/chronicle/views/moment_detail_sheet.h"
#include "app/chronicle/views/moment_editor_card.h"
#include "app/chronicle/views/moment_list_view.h"
#include "app/chronicle/views/moment_photo_viewer.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/format/clock.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::chronicle {

namespace {

constexpr int kLoadingPage = 0;
constexpr int kErrorPage = 1;
constexpr int kContentPage = 2;

// Returns null when there is no store or no client could be created; the actions that need a
// client check hasClient() first. Creating a client also records its base URL as the current one,
// before the page state is built with it.
backend::ApiClientPtr pageClient(const std::shared_ptr<backend::SessionStore> &store)
{
    if (!store)
        return nullptr;
    backend::ApiClientPtr client = backend::createSessionApiClient(*store);
    if (client)
        backend::rememberCurrentBaseUrl(client->baseUrl());
    return client;
}

QLabel *quietLabel(const QString &key, const QString &text)
{
    QLabel *label = ui::plainTextLabel(text);  // the footer can carry a server's error text
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#807565;font-size:13px;padding:8px;"));
    return label;
}

}  // namespace

ChroniclePage::ChroniclePage(ChroniclePageInputs inputs, QWidget *parent) : QWidget(parent), m_back(std::move(inputs.back)), m_wide(inputs.wide)
{
    setObjectName(QStringLiteral("desktop-chronicle-page"));
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-chronicle-page{background:#FFFAF3;}"));
    // The state has to exist before the widgets below, since the editor card takes it and the list
    // view takes its moment model. It is a child of the page, so Qt deletes it after the page's
    // destructor body has run.
    m_state = new ChroniclePageState(pageClient(inputs.store), inputs.devices.value_or(currentChronicleDevices()), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(chronicleHeaderBar([this] { goBack(); }));

    m_body = new QStackedWidget;
    auto *loading = new ui::LoadingStateView;
    loading->setObjectName(QStringLiteral("desktop-chronicle-loading"));
    m_body->addWidget(loading);
    m_error = new ui::ErrorStateView;
    m_error->setObjectName(QStringLiteral("desktop-chronicle-error"));
    connect(m_error, &ui::ErrorStateView::retryRequested, this, [this] { m_state->loadChronicle(); });
    m_body->addWidget(m_error);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("desktop-chronicle-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-chronicle-content"));
    content->setStyleSheet(QStringLiteral("#desktop-chronicle-content{background:#FFFAF3;}"));
    auto *list = new QVBoxLayout(content);
    const int side = m_wide ? style::kListSideMargin : style::kCompactSideMargin;
    list->setContentsMargins(side, style::kListTopMargin, side, style::kListBottomMargin);
    list->setSpacing(0);
    m_hero = new ChronicleHero;
    list->addWidget(m_hero);
    list->addSpacing(14);
    list->addWidget(new MomentEditorCard(m_state));
    list->addSpacing(16);
    QPointer<ChroniclePage> self = this;
    m_random = new RandomMomentCard([this] { m_state->loadRandomMoment(); },
                                    [self](const backend::Json &moment) {
                                        if (self)
                                            showMomentDetail(self, moment);
                                    });
    list->addWidget(m_random);
    list->addSpacing(16);
    m_savedHeader = new SavedMomentsHeader([this] { pickDateFilter(); }, [this] { m_state->setDateFilter(std::nullopt); });
    list->addWidget(m_savedHeader);
    list->addSpacing(10);
    m_list = new MomentListView(m_state->moments());
    list->addWidget(m_list);
    m_empty = quietLabel(QStringLiteral("desktop-chronicle-empty"), QStringLiteral("还没有记录。第一条不用写得很完整，只要是真实的。"));
    list->addWidget(m_empty);
    m_footer = quietLabel(QStringLiteral("desktop-chronicle-footer"), QString());
    list->addWidget(m_footer);
    m_moreError = new ui::ErrorStateView;
    m_moreError->setObjectName(QStringLiteral("desktop-chronicle-more-error"));
    connect(m_moreError, &ui::ErrorStateView::retryRequested, this, [this] { m_state->loadMoreMoments(); });
    list->addWidget(m_moreError);
    list->addStretch(1);
    m_scroll->setWidget(content);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    connect(m_list, &MomentListView::openRequested, this, [this](int row) {
        showMomentDetail(this, m_state->moments()->moment(row));
    });
    connect(m_list, &MomentListView::photoRequested, this, [this](int row, int index) {
        openPhotoViewer(this, readMapList(backend::jsonAt(m_state->moments()->moment(row), "photos")), index);
    });
    connect(m_list, &MomentListView::menuRequested, this, &ChroniclePage::showMomentMenu);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChroniclePage::onScroll);
    // The range is watched as well as the value because a short page may leave nothing to scroll.
    // If new rows bring the maximum from 0 to 120, the value stays 0, yet 0 is already past 120 -
    // 160, so onScroll asks for the next page without any user movement.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChroniclePage::onScroll);
    auto *pull = new ui::PullToRefresh(m_scroll);
    connect(pull, &ui::PullToRefresh::refreshRequested, this, [this] { m_state->loadChronicle(); });

    connect(m_state, &ChroniclePageState::pageChanged, this, &ChroniclePage::syncPage);
    // The model's own signals also lead to syncPage because the empty text, the list and the
    // footer depend on the row count.
    connect(m_state->moments(), &QAbstractItemModel::modelReset, this, &ChroniclePage::syncPage);
    connect(m_state->moments(), &QAbstractItemModel::rowsInserted, this, &ChroniclePage::syncPage);
    connect(m_state, &ChroniclePageState::notice, this,
            [this](const QString &text, ui::SnackTone tone) { ui::showSnack(this, text, tone); });
    connect(m_state, &ChroniclePageState::editingStarted, this, [this] {
        // The editor sits near the top of the scrolled column, so the page glides to 0 to bring it
        // into view. The animation deletes itself when it stops.
        auto *scroll = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
        scroll->setDuration(260);
        scroll->setEasingCurve(QEasingCurve::OutCubic);
        scroll->setEndValue(0);
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    });
    // Shows the state as it stands before any loading begins. Starting comes last so that whatever
    // start() signals finds its connections in place.
    syncPage();
    m_state->start();
}

ChroniclePage::~ChroniclePage()
{
    // A save still running outlives the page: its outcome shows on the window.
    m_state->tellAfterClose([window = QPointer<QWidget>(window())](const QString &text, ui::SnackTone tone) {
        if (window)
            ui::showSnack(window, text, tone);
    });
}

// Safe to call repeatedly, as it derives every visible part from the state and keeps nothing
// itself. Loading is tested before the error, so a retry shows the loading view even if an earlier
// error text is still set. In both of those cases it returns early and the content widgets keep
// their former values until the content view is shown again.
void ChroniclePage::syncPage()
{
    const ChroniclePageState &state = *m_state;
    if (state.loading()) {
        m_body->setCurrentIndex(kLoadingPage);
        return;
    }
    if (state.errorText()) {
        m_error->setMessage(*state.errorText());
        m_body->setCurrentIndex(kErrorPage);
        return;
    }
    m_body->setCurrentIndex(kContentPage);
    m_hero->setOverview(state.overview());
    m_random->setMoment(state.randomMoment());
    m_savedHeader->setState(state);
    const bool any = state.moments()->rowCount() > 0;
    m_list->setVisible(any);
    m_empty->setVisible(!any);
    // A failed next page says why under the rows it kept, with its retry in place of the footer.
    const bool moreFailed = any && state.moreErrorText() && !state.loadingMore();
    if (moreFailed)
        m_moreError->setMessage(*state.moreErrorText());
    m_moreError->setVisible(moreFailed);
    m_footer->setVisible(any && !moreFailed);
    m_footer->setText(state.loadingMore() ? QStringLiteral("加载中...")
                                          : (state.hasMore() ? QStringLiteral("上滑加载更多")
                                                             : QStringLiteral("已显示全部记录")));
}

void ChroniclePage::onScroll()
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Scroll signals can come in quick succession, so a load already running must stop a second
    // request. The visibility test matters because the range can also change while the loading or
    // error view covers the scroll area.
    if (m_state->loading() || m_state->loadingMore() || !m_state->hasMore() || !m_scroll->isVisible())
        return;
    // With a maximum of 1000 and a distance of 160, loading starts from a value of 840.
    if (bar->value() >= bar->maximum() - style::kLoadMoreDistance)
        m_state->loadMoreMoments();
}

void ChroniclePage::pickDateFilter()
{
    if (!m_state->hasClient())
        return;
    QPointer<ChroniclePage> self = this;
    const std::optional<QDate> selected = m_state->dateFilter();
    // The calendar opens on the month of the active filter, or on the current month when none is
    // set.
    const QDate month = selected.value_or(ui::currentDateTime().date());
    // The coroutine lambda captures nothing and takes all it needs as parameters. Parameters are
    // copied into the coroutine's frame, whereas captures would die with the temporary lambda at
    // the first suspension.
    [](QPointer<ChroniclePage> self, backend::ApiClientPtr client, QDate month,
       std::optional<QDate> selected) -> QCoro::Task<> {
        const std::optional<QDate> day = co_await openChronicleDateCalendar(self, client, month, selected);
        // The page may have been destroyed while the calendar was open, so self is tested before
        // use. Without a chosen day the filter stays as it was.
        if (self && day)
            co_await self->m_state->setDateFilter(day);
    }(self, m_state->client(), month, selected);
}

void ChroniclePage::showMomentMenu(int row, QPoint globalPosition)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("desktop-chronicle-moment-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A copy, not a reference or row number, because a reload can reset or extend the model while
    // the menu is open.
    const backend::Json moment = m_state->moments()->moment(row);
    // A change of this moment still runs or has an unknown outcome: the menu says so and offers
    // neither an edit nor a delete, which would send a change of it again.
    const QString held = m_state->moments()->heldText(row);
    const auto label = [&held](const QString &action) {
        return held.isEmpty() ? action : action + QStringLiteral("（") + held + QStringLiteral("）");
    };
    QAction *edit = menu->addAction(label(QStringLiteral("编辑")));
    edit->setData(QStringLiteral("edit"));
    // A running save keeps the editor's moment; so does a photo uploading into its draft.
    edit->setEnabled(!m_state->saving() && !m_state->uploading() && held.isEmpty());
    QAction *remove = menu->addAction(label(QStringLiteral("删除")));
    remove->setData(QStringLiteral("delete"));
    remove->setEnabled(!m_state->deleting(moment));
    QPointer<ChroniclePage> self = this;
    connect(menu, &QMenu::triggered, this, [self, moment](QAction *action) {
        if (!self)
            return;
        // Editing works on the copied moment. Deleting looks up the moment's present row by value;
        // if it has changed or gone, indexOf gives -1 and askToDelete returns at its range check.
        if (action->data().toString() == QLatin1String("edit"))
            self->m_state->startEditingMoment(moment);
        else
            self->askToDelete(int(self->m_state->moments()->moments().indexOf(moment)));
    });
    menu->popup(globalPosition);
}

void ChroniclePage::askToDelete(int row)
{
    if (row < 0 || row >= m_state->moments()->rowCount() || !m_state->hasClient())
        return;
    const backend::Json moment = m_state->moments()->moment(row);
    // A moment whose id yields no request path can't be deleted, and one already being deleted
    // isn't asked about twice.
    if (!momentPath(momentIdText(moment)) || m_state->deleting(moment))
        return;
    QPointer<ChroniclePage> self = this;
    // The moment itself travels through the wait, not its row, since rows may shift while the
    // confirmation is open. As in pickDateFilter, everything is passed as parameters so that it
    // lives in the coroutine's frame.
    [](QPointer<ChroniclePage> self, backend::Json moment) -> QCoro::Task<> {
        const bool confirmed = co_await ui::confirmDestructive(
            self, {QStringLiteral("desktop-chronicle-delete-confirm"), QStringLiteral("删除这条记录？"),
                   QStringLiteral("删除后无法恢复。"), QStringLiteral("删除")});
        if (self && confirmed)
            co_await self->m_state->deleteMoment(std::move(moment));
    }(self, moment);
}

QCoro::Task<bool> ChroniclePage::mayLeavePage()
{
    // Just an unsaved typed draft raises the question; otherwise TypedWork::none is passed.
    co_return co_await askAboutTypedWork(this, QStringLiteral("desktop-chronicle-editor-leave"),
                                         m_state->hasTypedDraft() ? TypedWork::typed : TypedWork::none);
}

QCoro::Task<> ChroniclePage::goBack()
{
    QPointer<ChroniclePage> self(this);
    // The question may stay open for a while and the page can go in the meantime. Hence self is
    // tested before m_back is read, and nothing touches the page after m_back, which may itself
    // remove it.
    const bool leave = co_await mayLeavePage();
    if (self && leave && m_back)
        m_back();
}

}  // namespace kestrin::chronicle
