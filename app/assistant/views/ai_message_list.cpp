#include "app/assistant/views/ai_message_list.h"

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_display_texts.h"
#include "app/assistant/views/ai_message_column_layout.h"
#include "app/assistant/views/ai_message_row.h"
#include "app/backend/reply_stages.h"
#include "app/ui/controls/pull_to_refresh.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVariantAnimation>

namespace kestrin::assistant {

AiMessageList::AiMessageList(AiConversationController &controller, QWidget *parent)
    : QScrollArea(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ai-message-list"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("ai-message-list-content"));
    // Rows from the top: growing at the end paints the new area, and scrolling moves what was
    // painted instead of painting the viewport again.
    m_content->setAttribute(Qt::WA_StaticContents);
    m_column = new AiMessageColumnLayout(m_content);
    m_column->setContentsMargins(8, 8, 8, 14);
    m_column->setBeforeMeasure([this](QWidget *item) {
        if (auto *row = qobject_cast<AiMessageRow *>(item))
            row->setWindowWidth(windowWidth());
    });
    m_loadOlderRow = new QWidget(m_content);
    auto *olderLayout = new QHBoxLayout(m_loadOlderRow);
    olderLayout->setContentsMargins(0, 10, 0, 10);
    m_loadOlder = new QPushButton(m_loadOlderRow);
    m_loadOlder->setObjectName(QStringLiteral("ai-load-older"));
    m_loadOlder->setFlat(true);
    m_loadOlder->setCursor(Qt::PointingHandCursor);
    m_loadOlder->setStyleSheet(QStringLiteral("QPushButton { color: #2E5AAC; border: none; } QPushButton:disabled { color: #98A2B3; }"));
    olderLayout->addWidget(m_loadOlder, 0, Qt::AlignCenter);
    m_column->addWidget(m_loadOlderRow);
    setWidget(m_content);
    const QPointer<AiConversationController> guarded(&controller);
    connect(m_loadOlder, &QPushButton::clicked, this, [guarded] {
        if (guarded)
            guarded->loadOlderAiMessages();
    });
    auto *pull = new ui::PullToRefresh(this);
    connect(pull, &ui::PullToRefresh::refreshRequested, this, [guarded] {
        if (guarded)
            guarded->reloadCurrentAiConversation();
    });
    connect(&controller, &AiConversationController::changed, this, [this](AiChanges changes) {
        if (changes.testFlag(AiChange::messages))
            syncMessages();
        syncStatus();
    });
    connect(&controller, &AiConversationController::messageUpdated, this, &AiMessageList::updateRow);
    connect(&controller, &AiConversationController::messagesAppended, this, &AiMessageList::appendRows);
    connect(&controller, &AiConversationController::messageTextAppended, this, [this](int index, qsizetype from) {
        const QList<AiMessage> &messages = m_controller.pane().messages;
        if (index < 0 || index >= m_rows.size() || index >= messages.size())
            return;
        AiMessageRow *row = m_rows[index];
        const auto &shown = row->message().content;
        if (shown && shown->size() == from && messages[index].content)
            row->appendText(QStringView(*messages[index].content).mid(from));
        else
            updateRow(index);  // the row was not showing the text before it
    });
    connect(&controller, &AiConversationController::olderMessagesPrepended, this, &AiMessageList::prependRows);
    connect(&controller, &AiConversationController::scrollToEndRequested, this, [this](bool animate) { followEnd(animate); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        holdViewAnchor();
        keepAnchorInPlace();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &AiMessageList::followView);
    rebuild();
    syncStatus();
}

int AiMessageList::windowWidth() const { return window() ? window()->width() : width(); }

void AiMessageList::rebuild()
{
    ++m_rebuilds;
    qDeleteAll(m_rows);
    m_rows.clear();
    appendRows(0);
}

void AiMessageList::syncMessages()
{
    const QList<AiMessage> &messages = m_controller.pane().messages;
    if (messages.size() != m_rows.size()) {
        rebuild();
        return;
    }
    // The same messages again (a quiet reload) change nothing; changed ones are updated in place.
    for (int i = 0; i < messages.size(); ++i)
        if (!(m_rows[i]->message() == messages[i]))
            updateRow(i);
}

void AiMessageList::syncStatus()
{
    const AiPaneState &pane = m_controller.pane();
    m_loadOlderRow->setVisible(pane.hasOlderMessages);
    m_loadOlder->setText(pane.loadingOlderMessages ? QStringLiteral("加载中...") : QStringLiteral("加载更早消息"));
    m_loadOlder->setEnabled(!pane.loadingOlderMessages);
    for (AiMessageRow *row : std::as_const(m_rows))
        row->setChipsEnabled(!pane.sending);
}

void AiMessageList::refreshDivider(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const QList<AiMessage> &messages = m_controller.pane().messages;
    m_rows[index]->setDivider(needsAiTimeDivider(index > 0 ? &messages[index - 1] : nullptr, messages[index]));
}

void AiMessageList::updateRow(int index)
{
    const QList<AiMessage> &messages = m_controller.pane().messages;
    if (index < 0 || index >= m_rows.size() || index >= messages.size())
        return;
    m_rows[index]->setMessage(messages[index]);
    refreshDivider(index);
    refreshDivider(index + 1);
}

void AiMessageList::appendRows(int from)
{
    const QList<AiMessage> &messages = m_controller.pane().messages;
    const int width = windowWidth();
    for (int i = int(m_rows.size()); i < messages.size(); ++i) {
        auto *row = new AiMessageRow(m_controller, messages[i], false, m_content);
        row->setWindowWidth(width);
        m_column->addWidget(row);
        m_rows.append(row);
    }
    for (int i = std::max(0, from); i < m_rows.size(); ++i)
        refreshDivider(i);
    syncStatus();
}

void AiMessageList::prependRows(int count)
{
    // The first row shown so far keeps its place in the viewport while the older rows are laid
    // out above it (the range grows once or more as their heights settle).
    QScrollBar *bar = verticalScrollBar();
    AiMessageRow *anchor = m_rows.isEmpty() ? nullptr : m_rows.first();
    const int anchorTop = anchor ? anchor->y() - bar->value() : 0;
    const QList<AiMessage> &messages = m_controller.pane().messages;
    const int width = windowWidth();
    QList<QPointer<AiMessageRow>> added;
    for (int i = count - 1; i >= 0; --i) {
        auto *row = new AiMessageRow(m_controller, messages[i], false, m_content);
        row->setWindowWidth(width);
        m_column->insertWidget(1, row);  // after the load-older row
        m_rows.prepend(row);
        added.append(row);
    }
    for (int i = 0; i <= count && i < m_rows.size(); ++i)
        refreshDivider(i);
    syncStatus();
    if (!anchor || count == 0)
        return;
    // A page that came while an earlier one was still being laid out keeps the earlier anchor.
    if (!m_keepAnchor) {
        m_keepAnchor = anchor;
        m_keepAnchorTop = anchorTop;
    }
    m_keepAnchorAwaits.append(added);
}

void AiMessageList::keepAnchorInPlace()
{
    if (!m_keepAnchor) {
        m_keepAnchorAwaits.clear();
        return;
    }
    // The range changes each time the column is laid out anew (the new rows are shown a moment
    // after they are added, then measured): each time the anchor is put back where it was.
    verticalScrollBar()->setValue(std::clamp(m_keepAnchor->y() - m_keepAnchorTop, 0, verticalScrollBar()->maximum()));
    m_keepAnchorAwaits.removeIf([this](const QPointer<AiMessageRow> &row) { return !row || m_column->hasLaidOut(row); });
    if (m_keepAnchorAwaits.isEmpty())
        m_keepAnchor = nullptr;  // every row above it has its height now: nothing moves it any more
}

void AiMessageList::resizeEvent(QResizeEvent *event)
{
    // Only the rows in view are laid out at the new width now; the others when they come into view.
    updateShownBand();
    QScrollArea::resizeEvent(event);
}

void AiMessageList::updateShownBand()
{
    const int top = verticalScrollBar()->value();
    m_column->setShownBand(top, top + viewport()->height());
}

void AiMessageList::followView()
{
    if (!m_holdingView)
        m_viewAnchor = nullptr;  // a scroll of anyone else's ends the hold
    updateShownBand();
    if (!m_column->bandHasStaleItems())
        return;
    // Rows that come into view laid out at an older width are laid out now, before they are
    // painted; the first row that starts in view keeps its place however much those above it grow.
    const int top = verticalScrollBar()->value();
    m_viewAnchor = nullptr;
    for (AiMessageRow *row : std::as_const(m_rows)) {
        if (row->y() >= top) {
            m_viewAnchor = row;
            m_viewAnchorTop = row->y() - top;
            break;
        }
    }
    m_column->invalidate();
    m_column->activate();
    holdViewAnchor();
}

void AiMessageList::holdViewAnchor()
{
    if (!m_viewAnchor)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int value = std::clamp(m_viewAnchor->y() - m_viewAnchorTop, bar->minimum(), bar->maximum());
    if (value == bar->value())
        return;
    const QScopedValueRollback holding(m_holdingView, true);
    bar->setValue(value);
}

void AiMessageList::scrollTo(int value)
{
    QScrollBar *bar = verticalScrollBar();
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (value == bar->value())
        return;
    // Moving the rows keeps their pixels only while no part of the viewport waits to be painted
    // again (a streamed reply's new lines, the strip a grown row took); else Qt paints the whole
    // viewport anew. What waits is painted first, so the move paints only the strip it uncovers.
    if (QWidget *top = window(); top && top->isVisible()) {
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(top, &paintNow);
    }
    bar->setValue(value);
}

QCoro::Task<> AiMessageList::moveToEnd(QObject *waits, int durationMs)
{
    QScrollBar *bar = verticalScrollBar();
    // A newer move replaces the one still running, which would pull towards its older, lower end.
    if (m_animation)
        m_animation->stop();
    if (durationMs <= 0) {
        scrollTo(bar->maximum());
        co_return;
    }
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation->setEasingCurve(easeOut);
    animation->setDuration(durationMs);
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { scrollTo(value.toInt()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // A list closed or a newer follow meanwhile ends the wait at once.
    co_await backend::detail::delayWhileAlive(waits, durationMs);
}

QCoro::Task<> AiMessageList::followEnd(bool animate)
{
    const QPointer<AiMessageList> self(this);
    const qint64 generation = ++m_followGeneration;
    // Every delta of a streamed reply asks for a follow: the one it replaces stops waiting now, so
    // one follow's timers are queued at a time, not one per delta of the last half second.
    delete m_followWaits;
    const QPointer<QObject> waits = new QObject(this);
    m_followWaits = waits;
    const auto current = [&] { return self && self->m_followGeneration == generation; };
    m_following = true;
    const auto finish = [&] {
        if (current())
            self->m_following = false;
    };
    int stable = 0;
    std::optional<int> previousMaximum;
    for (int attempt = 0; attempt < 8; ++attempt) {
        co_await backend::detail::delayWhileAlive(waits, 0);  // the end of the current frame
        if (!current())
            co_return;
        const int pause = 40 + 60 * attempt;
        if (!isVisible()) {  // no position yet
            if (!co_await backend::detail::delayWhileAlive(waits, pause))
                co_return;
            continue;
        }
        QScrollBar *bar = verticalScrollBar();
        if (bar->maximum() - bar->value() > 2) {
            co_await moveToEnd(waits, animate ? (attempt == 0 ? 220 : 140) : 0);
            if (!current())
                co_return;
        }
        const int maximum = bar->maximum();
        if (std::abs(maximum - bar->value()) <= 2 && previousMaximum && std::abs(maximum - *previousMaximum) <= 1) {
            if (++stable >= 2) {
                finish();
                co_return;
            }
        } else {
            stable = 0;
        }
        previousMaximum = maximum;
        if (!co_await backend::detail::delayWhileAlive(waits, pause) || !current())
            co_return;
        if (!current())
            co_return;
    }
    if (isVisible())
        co_await moveToEnd(waits, animate ? 120 : 0);
    finish();
}

}  // namespace kestrin::assistant
