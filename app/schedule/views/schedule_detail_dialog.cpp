/*
 * Shows one schedule event in a dialog and runs the changes made from it. showScheduleDetailDialog
 * puts a ScheduleDetailPanel into the dialog, starts load() and returns the panel's result once
 * the dialog ends. The panel's state is m_loading, m_error, m_data and m_busy; render() discards
 * the old view and builds a new one from them, so a change of state shows only after render().
 * Complete, cancel, delete and move go through runOperation(), which confirms, sends, and then
 * ends the dialog or returns to the view. The dialog can be deleted during a wait, so the
 * coroutines test a QPointer before touching the panel again.
 */
#include "app/schedule/views/schedule_detail_dialog.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/schedule/schedule_changes.h"
#include "app/schedule/schedule_detail_values.h"
#include "app/schedule/schedule_requests.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::schedule {

namespace {

const QColor kDetailIconColour(0x4F, 0x7C, 0xC2);
const QColor kDetailGrey(0x98, 0xA2, 0xB3);

QWidget *dividerLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#E3E8EF;"));
    return line;
}

// An empty icon name gives a button with text alone, and iconColour is then ignored, as for "关闭"
// in the action bar. The key becomes the object name.
QPushButton *actionButton(const QString &key, const QString &text, const QString &icon, ui::ButtonKind kind,
                          const QColor &iconColour, QWidget *parent)
{
    auto *button = icon.isEmpty() ? new QPushButton(text, parent)
                                  : new QPushButton(ui::materialIcon(icon, ui::IconStyle::outlined, iconColour, 18), text, parent);
    button->setObjectName(key);
    ui::setButtonKind(button, kind);
    return button;
}

// A pale rounded box (the info cards, the description, the move section).
class PaleBox : public QWidget {
public:
    explicit PaleBox(const QString &key, QWidget *parent = nullptr) : QWidget(parent) { setObjectName(key); }

protected:
    // The rounded path is filled by hand, so the corners outside the 10 px radius stay unpainted
    // and show what lies behind the box.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, QColor(0xF5, 0xF7, 0xFA));
    }
};

// The key ends up in two object names: "time" gives desktop-schedule-detail-info-time for the card
// and desktop-schedule-detail-info-value-time for its value. The card is returned without a
// parent, so the caller has to place it.
QWidget *infoCard(const QString &key, const QString &icon, const QString &label, const QString &value)
{
    auto *card = new PaleBox(QStringLiteral("desktop-schedule-detail-info-") + key);
    card->setMinimumHeight(72);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto *iconLabel = new QLabel(card);
    iconLabel->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, kDetailIconColour, 18));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    QLabel *caption = ui::plainTextLabel(label, card);
    caption->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    QLabel *text = ui::plainTextLabel(value, card);
    text->setObjectName(QStringLiteral("desktop-schedule-detail-info-value-") + key);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:#1F2937;font-size:13px;font-weight:700;"));
    texts->addWidget(caption);
    texts->addWidget(text);
    // The stretch takes the spare height, which keeps caption and value at the top when the card
    // is taller than its text.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return card;
}

// With no lines the section is the heading and emptyText, and it returns before the pill row is
// made. Otherwise each line becomes a pill in a row that wraps, with 8 px passed as its gap. The
// section has no parent until the caller adds it to a layout.
QWidget *listSection(const QString &key, const QString &heading, const QStringList &lines, const QString &emptyText)
{
    auto *section = new QWidget;
    section->setObjectName(key);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    QLabel *title = ui::plainTextLabel(heading, section);
    title->setStyleSheet(QStringLiteral("color:#1F2937;font-size:14px;font-weight:700;"));
    column->addWidget(title);
    if (lines.isEmpty()) {
        QLabel *empty = ui::plainTextLabel(emptyText, section);
        empty->setStyleSheet(QStringLiteral("color:#98A2B3;font-size:13px;"));
        column->addWidget(empty);
        return section;
    }
    auto *pills = new QWidget(section);
    auto *wrap = new ui::WrappingRowLayout(8, pills);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QString &line : lines) {
        QLabel *pill = ui::plainTextLabel(line, pills);
        pill->setStyleSheet(QStringLiteral("background:#EAF1FB;color:#245493;border-radius:12px;padding:4px 10px;font-size:12px;"));
        wrap->addWidget(pill);
    }
    column->addWidget(pills);
    return section;
}

// The header of every view: "日程详情" and the close icon.
QWidget *detailHeader(QDialog *dialog, bool enabled, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 16, 16);
    QLabel *title = ui::plainTextLabel(QStringLiteral("日程详情"), header);
    title->setStyleSheet(QStringLiteral("color:#1F2937;font-size:18px;font-weight:800;"));
    row->addWidget(title, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("desktop-schedule-detail-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor(0x34, 0x40, 0x54), 22));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setEnabled(enabled);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    return header;
}

}  // namespace

// A window of 1280 × 800 gives 760 × 720, and one of 800 × 700 gives 752 × 652. The width rules
// meet at 808, where 808 − 48 is also 760.
QSize scheduleDetailSize(QSize window)
{
    return {window.width() > 808 ? 760 : window.width() - 48, window.height() > 760 ? 720 : window.height() - 48};
}

// The constructor sends nothing. Because m_loading starts as true, the render() at its end shows
// the progress ring, and the owner must call load() to fetch the event.
ScheduleDetailPanel::ScheduleDetailPanel(backend::ApiClientPtr client, qint64 id, QWidget *host, QDialog *dialog)
    : QWidget(dialog), m_client(std::move(client)), m_id(id), m_host(host), m_dialog(dialog)
{
    setObjectName(QStringLiteral("desktop-schedule-detail-dialog-size"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // QDialog closes itself on Escape in its own key handling, so the key has to be caught on the
    // dialog, not on this panel.
    m_dialog->installEventFilter(this);
    // A change recorded elsewhere can lock or release this event's buttons, so the view is built
    // again when the ledger reports one. While loading or busy this is skipped, since load() and
    // runOperation() update the view themselves when they are done. With this as the context
    // object the connection ends with the panel.
    connect(m_client->changes().get(), &backend::ChangeLedger::changed, this, [this] {
        if (!m_loading && !m_busy)
            render();
    });
    render();
}

// m_changed counts only when no result was set, which is the case when the dialog was rejected.
// The caller then still learns that the event may differ from what its page shows. With neither
// set, the result is empty.
std::optional<ScheduleDetailResult> ScheduleDetailPanel::result() const
{
    if (!m_result && m_changed)
        return ScheduleDetailResult{std::nullopt, true};
    return m_result;
}

// Returning true swallows the key, so the dialog never sees Escape while m_busy is set. Other
// events, and Escape at other times, pass on unchanged.
bool ScheduleDetailPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog && m_busy && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QWidget::eventFilter(watched, event);
}

// Settles a held change first and then reads the event, so the data shown is not older than the
// outcome just found. It also serves as the retry and the recheck. An earlier m_data stays in
// place during a reload, where checkHeldChange() still reads its start day, and a failed reload
// shows the error view in its place.
QCoro::Task<> ScheduleDetailPanel::load()
{
    QPointer<ScheduleDetailPanel> self = this;
    backend::ApiClientPtr client = m_client;
    m_loading = true;
    m_error.reset();
    render();
    // False means the check ended the dialog or the panel is gone, so there is nothing left to
    // load. The self test covers a panel deleted between the two.
    if (!co_await checkHeldChange() || !self)
        co_return;
    try {
        Json data = co_await fetchScheduleDetail(client, m_id);
        // An empty answer is turned into an exception, so it reaches the ApiException handler
        // below and is shown like a failed request, with the retry button.
        if (data.empty())
            throw backend::ApiException(QStringLiteral("未获取到日程详情"));
        if (!self)
            co_return;
        m_data = std::move(data);
        m_loading = false;
    } catch (const backend::ApiException &error) {
        if (!self)
            co_return;
        m_loading = false;
        m_error = error.message();
    } catch (...) {
        if (!self)
            co_return;
        m_loading = false;
        m_error = QStringLiteral("加载日程详情失败，请稍后重试");
    }
    render();
}

// Acts only on an entry whose outcome is unknown; with no entry, or one in another state, it
// returns true at once and load() goes on. A change found written sets m_changed, so closing the
// dialog later still reports it.
QCoro::Task<bool> ScheduleDetailPanel::checkHeldChange()
{
    QPointer<ScheduleDetailPanel> self = this;
    const QString key = scheduleChangeKey(m_id);
    const backend::ChangeEntry *entry = m_client->changes()->entryFor(key);
    if (!entry || entry->status != backend::ChangeStatus::outcomeUnknown)
        co_return true;
    // The entry belongs to the ledger and may change or go during the wait below, so what is
    // needed afterwards is copied now.
    const QString action = entry->action;
    const bool deletion = entry->kind == kScheduleDeleteKind;
    std::optional<QDate> day;
    // The start day is known only if the event was loaded before. On a first load, or with a start
    // time that does not read, the check runs without it.
    if (m_data)
        if (const std::optional<ScheduleTime> start = readScheduleTime(scheduleText(*m_data, "startTime")))
            day = start->date();
    const std::optional<HeldCheck> check = co_await checkHeldScheduleChange(m_client, key, day);
    // Without a verdict the load goes on as long as the panel exists; the entry may then still be
    // held, and the action bar shows it.
    if (!self || !check)
        co_return bool(self);
    if (*check == HeldCheck::notWritten) {
        ui::showSnackText(this, QStringLiteral("核对完成：") + action + QStringLiteral("未生效，可重新操作"));
        co_return true;
    }
    m_changed = true;
    // After a deletion there is no event left to read, so the dialog ends here and false stops
    // load(). The text goes to the host page because this panel is about to close.
    if (deletion) {
        ui::showSnackText(m_host, QStringLiteral("核对完成：日程已删除"));
        finish(ScheduleDetailResult{std::nullopt, true});
        co_return false;
    }
    ui::showSnackText(this, QStringLiteral("核对完成：") + action + QStringLiteral("已生效"));
    co_return true;
}

// Rebuilds the whole view instead of updating widgets, so labels and enabled states cannot lag
// behind the members. Scroll position and focus inside the old view are lost with it.
void ScheduleDetailPanel::render()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // render() can run inside a click on a button of the old view, for example retry,
            // which calls load(). Deleting that button at once would destroy the sender during its
            // own signal, so the view is hidden now and deleted by the event loop.
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    // loadedView() reads *m_data without a test, so this condition is what guards it. An error
    // wins over data kept from an earlier load.
    QWidget *view = m_loading || m_error || !m_data ? loadingView() : loadedView();
    m_column->addWidget(view);
    // A child created after its parent is on screen starts hidden, so it is shown here.
    view->show();
}

// Serves both waiting and failure: m_error picks the object name and whether the ring or the error
// text with its retry button appears. load() clears m_error before it renders, so a retry goes
// back to the ring.
QWidget *ScheduleDetailPanel::loadingView()
{
    auto *view = new QWidget(this);
    view->setObjectName(m_error ? QStringLiteral("desktop-schedule-detail-load-error") : QStringLiteral("desktop-schedule-detail-loading"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(detailHeader(m_dialog, true, view));
    column->addWidget(dividerLine(view));
    column->addStretch(1);
    auto *centre = new QWidget(view);
    centre->setMaximumWidth(360);
    auto *inner = new QVBoxLayout(centre);
    inner->setSpacing(16);
    if (!m_error || m_loading) {
        auto *ring = new ui::ProgressRing(30, centre);
        inner->addWidget(ring, 0, Qt::AlignHCenter);
        QLabel *text = ui::plainTextLabel(QStringLiteral("正在加载日程详情…"), centre);
        text->setAlignment(Qt::AlignCenter);
        inner->addWidget(text);
    } else {
        auto *icon = new QLabel(centre);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("cloud_off"), ui::IconStyle::outlined, kDetailGrey, 42));
        icon->setAlignment(Qt::AlignCenter);
        inner->addWidget(icon);
        QLabel *text = ui::plainTextLabel(*m_error, centre);
        text->setObjectName(QStringLiteral("desktop-schedule-detail-error-text"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        inner->addWidget(text);
        QPushButton *retry = actionButton(QStringLiteral("desktop-schedule-detail-retry"), QStringLiteral("重新加载"),
                                          QStringLiteral("refresh"), ui::ButtonKind::filled, Qt::white, centre);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        inner->addWidget(retry, 0, Qt::AlignHCenter);
    }
    column->addWidget(centre, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Builds the view for a loaded event; m_data must hold a value. The details scroll, while the
// header and the action bar stay fixed above and below them. Button states are fixed at build time
// from m_busy and the ledger, so a change in either needs another render().
QWidget *ScheduleDetailPanel::loadedView()
{
    const ScheduleDetailValues values = scheduleDetailValues(*m_data);
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("desktop-schedule-detail"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(detailHeader(m_dialog, !m_busy, view));
    column->addWidget(dividerLine(view));

    auto *scroll = new QScrollArea(view);
    scroll->setObjectName(QStringLiteral("desktop-schedule-detail-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *bar = new QWidget(content);
    bar->setFixedSize(6, 58);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(values.colour.name()));
    top->addWidget(bar, 0, Qt::AlignTop);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(6);
    QLabel *title = ui::plainTextLabel(values.title, content);
    title->setObjectName(QStringLiteral("desktop-schedule-detail-title"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color:#1F2937;font-size:20px;font-weight:800;"));
    heading->addWidget(title);
    QLabel *status = ui::plainTextLabel(values.statusLabel, content);
    status->setObjectName(QStringLiteral("desktop-schedule-detail-status"));
    status->setStyleSheet(QStringLiteral("background:#EEF1F5;color:#475467;border-radius:10px;padding:2px 10px;font-size:12px;font-weight:700;"));
    heading->addWidget(status, 0, Qt::AlignLeft);
    top->addLayout(heading, 1);
    body->addLayout(top);
    body->addSpacing(20);

    // Two columns from 580 px, otherwise one. A panel 760 wide leaves at most 712 after the 24 px
    // margins and gets two; in a window 600 wide the panel is 552, which leaves 504 and gives one.
    // The item height equals the minimum height set in infoCard().
    auto *grid = new ui::ColumnGrid([](int width) { return width >= 580 ? 2 : 1; }, 10, 10, content);
    grid->setObjectName(QStringLiteral("desktop-schedule-detail-info-grid"));
    grid->setItemHeight(72);
    grid->setItems({infoCard(QStringLiteral("time"), QStringLiteral("schedule"), QStringLiteral("时间"), values.time),
                    infoCard(QStringLiteral("location"), QStringLiteral("push_pin"), QStringLiteral("地点"), values.location),
                    infoCard(QStringLiteral("visibility"), QStringLiteral("visibility"), QStringLiteral("可见性"), values.visibility),
                    infoCard(QStringLiteral("owner"), QStringLiteral("person"), QStringLiteral("负责人"), values.owner)});
    body->addWidget(grid);
    body->addSpacing(12);

    auto *description = new PaleBox(QStringLiteral("desktop-schedule-detail-description"), content);
    auto *descriptionColumn = new QVBoxLayout(description);
    descriptionColumn->setContentsMargins(14, 12, 14, 12);
    descriptionColumn->setSpacing(6);
    QLabel *descriptionTitle = ui::plainTextLabel(QStringLiteral("说明"), description);
    descriptionTitle->setStyleSheet(QStringLiteral("color:#1F2937;font-size:14px;font-weight:700;"));
    QLabel *descriptionText = ui::plainTextLabel(values.description, description);
    descriptionText->setWordWrap(true);
    descriptionText->setStyleSheet(QStringLiteral("color:#475467;font-size:13px;"));
    descriptionColumn->addWidget(descriptionTitle);
    descriptionColumn->addWidget(descriptionText);
    body->addWidget(description);

    // The pointers refer to lists inside values, which lives until this method returns. The texts
    // are plain char arrays holding UTF-8, hence fromUtf8 below.
    const std::tuple<const char *, const char *, const QStringList *, const char *> sections[] = {
        {"desktop-schedule-detail-participants", "参与人", &values.participants, "暂无参与人"},
        {"desktop-schedule-detail-reminders", "提醒", &values.reminders, "暂无提醒"},
        {"desktop-schedule-detail-relations", "关联", &values.relations, "暂无业务关联"},
    };
    for (const auto &[key, heading, lines, empty] : sections) {
        body->addSpacing(12);
        body->addWidget(listSection(QString::fromUtf8(key), QString::fromUtf8(heading), *lines, QString::fromUtf8(empty)));
    }

    body->addSpacing(12);
    auto *move = new PaleBox(QStringLiteral("desktop-schedule-detail-move"), content);
    auto *moveRow = new QHBoxLayout(move);
    moveRow->setContentsMargins(14, 12, 14, 12);
    moveRow->setSpacing(10);
    auto *moveIcon = new QLabel(move);
    moveIcon->setPixmap(ui::materialPixmap(QStringLiteral("calendar_month"), ui::IconStyle::outlined, kDetailIconColour, 22));
    moveRow->addWidget(moveIcon);
    auto *moveTexts = new QVBoxLayout;
    moveTexts->setSpacing(2);
    QLabel *moveHeading = ui::plainTextLabel(QStringLiteral("调整日期"), move);
    moveHeading->setStyleSheet(QStringLiteral("color:#1F2937;font-size:14px;font-weight:700;"));
    QLabel *currentDate = ui::plainTextLabel(values.currentDate, move);
    currentDate->setObjectName(QStringLiteral("desktop-schedule-detail-current-date"));
    currentDate->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    moveTexts->addWidget(moveHeading);
    moveTexts->addWidget(currentDate);
    moveRow->addLayout(moveTexts, 1);
    QPushButton *moveButton = actionButton(QStringLiteral("desktop-schedule-detail-move-button"), QStringLiteral("移动到指定日期"),
                                           QStringLiteral("calendar_today"), ui::ButtonKind::outlined, kDetailIconColour, move);
    moveButton->setEnabled(!m_busy);
    connect(moveButton, &QPushButton::clicked, this, [this] { moveFromDetail(); });
    moveRow->addWidget(moveButton);
    body->addWidget(move);
    body->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on
    column->addWidget(scroll, 1);
    column->addWidget(dividerLine(view));

    // The action bar.
    auto *actions = new QWidget(view);
    actions->setObjectName(QStringLiteral("desktop-schedule-detail-actions"));
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(20, 12, 20, 14);
    actionRow->setSpacing(8);
    const std::shared_ptr<backend::ChangeLedger> ledger = m_client->changes();
    // An empty text means that nothing is held for this event. The same key is used by
    // checkHeldChange(), so both look at the same entry.
    const QString heldText = ledger->heldText(scheduleChangeKey(m_id));
    const bool held = !heldText.isEmpty();
    // The panel's own running request comes first: the ledger may hold that very change, and the
    // ring says more than the held text.
    if (m_busy) {
        actionRow->addWidget(new ui::ProgressRing(18, actions));
        QLabel *working = ui::plainTextLabel(QStringLiteral("处理中…"), actions);
        working->setObjectName(QStringLiteral("desktop-schedule-detail-busy"));
        actionRow->addWidget(working);
    } else if (held) {
        QLabel *heldLabel = ui::plainTextLabel(heldText, actions);
        heldLabel->setObjectName(QStringLiteral("desktop-schedule-detail-held"));
        heldLabel->setStyleSheet(QStringLiteral("color:#B54708;font-size:13px;font-weight:700;"));
        actionRow->addWidget(heldLabel);
    }
    actionRow->addStretch(1);
    auto *buttons = new QWidget(actions);
    auto *wrap = new QHBoxLayout(buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setSpacing(8);
    // The title, id and client are copied into the click handlers, and the request callables hold
    // only id and client. They therefore do not depend on this view or on the panel while a
    // request runs.
    const QString shownTitle = values.title;
    QPushButton *edit = actionButton(QStringLiteral("desktop-schedule-detail-edit"), QStringLiteral("编辑"), QStringLiteral("edit"),
                                     ui::ButtonKind::outlined, kDetailIconColour, buttons);
    // Editing does not happen here: the dialog ends with the loaded event as its data, and the
    // caller takes it from there.
    connect(edit, &QPushButton::clicked, this, [this] { finish(ScheduleDetailResult{m_data, false}); });
    wrap->addWidget(edit);
    const auto idOf = m_id;
    backend::ApiClientPtr client = m_client;
    // Complete and cancel are offered only for an active event; edit, delete and move are built
    // whatever its state.
    if (values.active) {
        QPushButton *complete = actionButton(QStringLiteral("desktop-schedule-detail-complete"), QStringLiteral("完成"),
                                             QStringLiteral("check"), ui::ButtonKind::filled, Qt::white, buttons);
        // The task returned by runOperation() is not awaited. A QCoro task starts at once and
        // carries on by itself, and runOperation() handles the failures of its request.
        connect(complete, &QPushButton::clicked, this, [this, shownTitle, client, idOf] {
            runOperation(QStringLiteral("确认完成"), QStringLiteral("确认将“") + shownTitle + QStringLiteral("”标记为已完成吗？"),
                         QStringLiteral("完成"), [client, idOf](const QObject *owner) { return completeScheduleEvent(client, idOf, owner); },
                         QStringLiteral("日程已完成"));
        });
        wrap->addWidget(complete);
        QPushButton *cancel = actionButton(QStringLiteral("desktop-schedule-detail-cancel"), QStringLiteral("取消日程"),
                                           QStringLiteral("event_busy"), ui::ButtonKind::outlined, kDetailIconColour, buttons);
        connect(cancel, &QPushButton::clicked, this, [this, shownTitle, client, idOf] {
            runOperation(QStringLiteral("确认取消"), QStringLiteral("确认取消“") + shownTitle + QStringLiteral("”吗？"),
                         QStringLiteral("取消日程"), [client, idOf](const QObject *owner) { return cancelScheduleEvent(client, idOf, owner); },
                         QStringLiteral("日程已取消"));
        });
        wrap->addWidget(cancel);
    }
    QPushButton *remove = actionButton(QStringLiteral("desktop-schedule-detail-delete"), QStringLiteral("删除"),
                                       QStringLiteral("delete"), ui::ButtonKind::text, QColor(0xD9, 0x2D, 0x20), buttons);
    remove->setStyleSheet(QStringLiteral("color:#D92D20;"));
    connect(remove, &QPushButton::clicked, this, [this, shownTitle, client, idOf] {
        // The label "删除" is also what showScheduleConfirmDialog() compares to keep the destructive
        // look, so both have to change together.
        runOperation(QStringLiteral("确认删除"), QStringLiteral("删除后不可恢复，确认删除“") + shownTitle + QStringLiteral("”吗？"),
                     QStringLiteral("删除"), [client, idOf](const QObject *owner) { return deleteScheduleEvent(client, idOf, owner); },
                     QStringLiteral("日程已删除"));
    });
    wrap->addWidget(remove);
    QPushButton *close = actionButton(QStringLiteral("desktop-schedule-detail-close-action"), QStringLiteral("关闭"), QString(),
                                      ui::ButtonKind::text, QColor(), buttons);
    connect(close, &QPushButton::clicked, m_dialog, &QDialog::reject);
    wrap->addWidget(close);
    // While busy every button in this row is disabled; while a change is held, "关闭" alone stays
    // usable. The loop must run before the recheck button is made, or that button would be
    // disabled too.
    for (QPushButton *button : buttons->findChildren<QPushButton *>())
        button->setEnabled(!m_busy && (!held || button == close));
    // The move button sits in the scrolled body, outside the row searched above, so it gets the
    // same rule on its own.
    moveButton->setEnabled(!m_busy && !held);
    // A change still in flight cannot be settled by asking again, so the recheck is offered only
    // once the answer is lost. It runs load(), which checks the held change first.
    if (!m_busy && ledger->statusOf(scheduleChangeKey(m_id)) == backend::ChangeStatus::outcomeUnknown) {
        QPushButton *recheck = actionButton(QStringLiteral("desktop-schedule-detail-recheck"), QStringLiteral("重新加载"),
                                            QStringLiteral("refresh"), ui::ButtonKind::outlined, kDetailIconColour, buttons);
        connect(recheck, &QPushButton::clicked, this, [this] { load(); });
        wrap->insertWidget(0, recheck);
    }
    actionRow->addWidget(buttons);
    column->addWidget(actions);
    return view;
}

// The result must be stored before accept(), because accept() emits finished and the handler in
// showScheduleDetailDialog() reads result() right then.
void ScheduleDetailPanel::finish(std::optional<ScheduleDetailResult> result)
{
    m_result = std::move(result);
    m_dialog->accept();
}

// The parameters are taken by value because the callers pass temporaries that are gone after the
// first wait. The request is a callable and not a started task, so nothing is sent before the user
// confirms. Success ends the dialog with changed set; failure brings the buttons back.
QCoro::Task<> ScheduleDetailPanel::runOperation(QString title, QString message, QString confirmLabel,
                                                std::function<QCoro::Task<>(const QObject *owner)> request,
                                                QString successText)
{
    if (m_busy)
        co_return;
    QPointer<ScheduleDetailPanel> self = this;
    const bool confirmed = co_await showScheduleConfirmDialog(this, title, message, confirmLabel);
    // m_busy is still false while the question is open, so it is tested again in case another
    // operation started in the meantime.
    if (!confirmed || !self || m_busy)
        co_return;
    m_busy = true;
    render();
    bool answerLost = false;
    try {
        co_await request(this);
        if (!self)
            co_return;
        // The text is shown on the host page, since a message on this panel would go away with the
        // dialog.
        ui::showSnackText(m_host, successText);
        finish(ScheduleDetailResult{std::nullopt, true});
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        // C++ does not allow co_await inside a catch handler, so the handler only notes that the
        // answer was lost and the reload follows after it.
        answerLost = backend::isAnswerLost(std::current_exception());
        ui::showSnackFailure(this, answerLost ? backend::kAnswerLostNotice
                                              : backend::apiMessageOr(std::current_exception(), QStringLiteral("操作失败，请稍后重试")));
    }
    // Cleared before load(), because the view built at the end of the load would otherwise keep
    // its buttons disabled.
    m_busy = false;
    // The change may have been made: the event is read again, which also settles it.
    if (answerLost) {
        // The outcome is open, so the caller is told to expect a change even if the user closes
        // the dialog before the reload settles it.
        m_changed = true;
        co_await load();
        co_return;
    }
    render();
}

// Asks for a day, works out the new times and leaves the question and the request to
// runOperation(). Both times have to read, since the move sends a new start and a new end.
// Cancelling the picker changes nothing.
QCoro::Task<> ScheduleDetailPanel::moveFromDetail()
{
    if (!m_data || m_busy)
        co_return;
    QPointer<ScheduleDetailPanel> self = this;
    const std::optional<ScheduleTime> start = readScheduleTime(scheduleText(*m_data, "startTime"));
    const std::optional<ScheduleTime> end = readScheduleTime(scheduleText(*m_data, "endTime"));
    if (!start || !end) {
        ui::showSnackText(this, QStringLiteral("当前日程时间无效，暂时无法移动"));
        co_return;
    }
    // The picker opens on the event's present start day, and the days run from 2020-01-01 to
    // 2100-01-01.
    const std::optional<QDate> day = co_await ui::pickDate(this, QDate(2020, 1, 1), start->date(), QDate(2100, 1, 1),
                                                           {QStringLiteral("移动日程"), QStringLiteral("选择"), QStringLiteral("取消")});
    if (!day || !self)
        co_return;
    const ScheduleMove move = moveScheduleTimes(*start, *end, *day);
    // The day named in the question and in the success text comes from the computed start, so it
    // matches what is sent.
    const QString dateKey = ui::formatDateYmd(move.start.date());
    backend::ApiClientPtr client = m_client;
    const qint64 id = m_id;
    co_await runOperation(QStringLiteral("确认移动"),
                          QStringLiteral("确认将该日程移动到 ") + dateKey + QStringLiteral(" 吗？原开始时间和时长保持不变。"),
                          QStringLiteral("移动"), [client, id, move](const QObject *owner) { return moveScheduleEvent(client, id, move.start, move.end, owner); },
                          QStringLiteral("日程已移动到 ") + dateKey);
}

// A null context is allowed: the dialog then has no parent window and no size is set here.
// Otherwise the panel gets a fixed size worked out once from the window, and it does not follow a
// later resize.
QCoro::Task<std::optional<ScheduleDetailResult>> showScheduleDetailDialog(QWidget *context, backend::ApiClientPtr client, qint64 id)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ui::BarrierDialog(window, 16, Qt::white, ui::OutsideClick::ignored);
    dialog->setObjectName(QStringLiteral("desktop-schedule-detail-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    auto *panel = new ScheduleDetailPanel(std::move(client), id, context, dialog);
    column->addWidget(panel);
    if (window) {
        const QSize size = scheduleDetailSize(window->size());
        panel->setFixedSize(size);
        dialog->resize(size);
    }
    QPointer<ScheduleDetailPanel> guard = panel;
    // The dialog deletes itself on close, and the panel goes with it, so the result is copied
    // while finished is emitted into storage shared with this coroutine.
    auto result = std::make_shared<std::optional<ScheduleDetailResult>>();
    QObject::connect(dialog, &QDialog::finished, panel, [guard, result] {
        if (guard)
            *result = guard->result();
    });
    // The load starts before the dialog opens and runs up to its first wait, so the dialog appears
    // with the ring already in place.
    panel->load();
    dialog->open();
    co_await ui::dialogEnd(dialog);
    co_return *result;
}

// Cancelling or closing the question counts as no, since only Accepted gives true. The caller has
// to test its own widgets afterwards, as they may have gone during the wait.
QCoro::Task<bool> showScheduleConfirmDialog(QWidget *context, QString title, QString message, QString confirmLabel)
{
    ui::ConfirmDialogTexts texts;
    texts.viewKey = QStringLiteral("desktop-schedule-confirm");
    texts.title = title;
    texts.content = message;
    texts.confirmText = confirmLabel;
    // The destructive version is the starting point for all questions, and those with another
    // label are restyled below.
    ui::BarrierDialog *dialog = ui::destructiveConfirmDialog(context, texts);
    // Only deleting is destructive; the other confirmations are plain filled buttons.
    if (confirmLabel != QStringLiteral("删除"))
        if (auto *confirm = dialog->findChild<QPushButton *>(texts.viewKey + QStringLiteral("-confirm"))) {
            // The red style is cleared before the kind is set, so whatever the filled kind applies
            // is not wiped again.
            confirm->setStyleSheet(QString());
            ui::setButtonKind(confirm, ui::ButtonKind::filled);
        }
    dialog->open();
    co_return co_await ui::dialogEnd(dialog) == QDialog::Accepted;
}

}  // namespace kestrin::schedule
