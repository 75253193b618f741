/*
 * Builds the view of one notice from a config and, for friend-request notices, keeps its request
 * card current. The constructor lays out a desktop or a compact body from shared label, avatar,
 * button and scroll helpers, and the notice's texts stay as built. What changes later is m_request
 * and m_busy, which showState() carries to the card. An answer from the card, a timed reload and
 * setInitialRequest() from the owner each end there. Both coroutines copy the callback they await
 * and check a weak pointer afterwards, since the panel may be destroyed during the wait.
 */
#include "app/message_centre/views/notice_detail_panel.h"

#include "app/message_centre/views/notice_detail_texts.h"
#include "app/message_centre/views/row_painting.h"
#include "app/messaging/views/surface_card.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

constexpr int kDesktopCardMaxWidth = 860;

// Notice texts come from the server: always plain text.
QLabel *noticeDetailLabel(const QString &text, const QString &key, int pixelSize, QFont::Weight weight,
                          const QString &colour, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setFont(rowFont(label->font(), pixelSize, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

QLabel *noticeDetailContentLabel(const NoticeItem &notice, QWidget *parent)
{
    QLabel *content = noticeDetailLabel(noticeDetailContent(notice), QStringLiteral("notice-detail-content"), 14,
                                        QFont::Normal, QStringLiteral("#344054"), parent);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return content;
}

// Needs both the read flag and a non-blank time: a read notice whose time is missing or only
// spaces gets no read-time line in either body.
bool showsReadTime(const NoticeItem &notice)
{
    return notice.read && !notice.readTime.value_or(QString()).trimmed().isEmpty();
}

// The content follows the viewport's width, which lets its labels wrap; this matters because the
// horizontal scroll bar is off. The scroll area takes ownership of the content.
QScrollArea *noticeDetailScroll(const QString &key, QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(key);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace

// m_request must be initialised from m_config, as the parameter has been moved from by then. This
// relies on m_config being declared before m_request in the class.
NoticeDetailPanel::NoticeDetailPanel(NoticeDetailConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_request(m_config.initialRequest)
{
    setObjectName((m_config.desktop ? QStringLiteral("desktop-notice-detail-") : QStringLiteral("mobile-notice-detail-"))
                  + QString::number(m_config.notice.id));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_config.friendRequestNotice) {
        // The card has to exist before the body is built, because the build methods place it only
        // if the pointer is set. It starts without a parent and gets one from the layout it joins.
        m_requestCard = new FriendRequestNoticeCard;
        connect(m_requestCard, &FriendRequestNoticeCard::answerRequested, this, [this](FriendRequestAnswer answer) {
            respondToFriendRequest(answer == FriendRequestAnswer::accept);
        });
    }
    column->addWidget(m_config.desktop ? buildDesktopBody() : buildCompactBody(), 1);
    if (m_config.friendRequestNotice) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setInterval(kRefreshIntervalMs);
        // Despite the method's name it runs on every tick. The first tick comes one interval after
        // construction, so until then the card shows the initial request unless an answer or the
        // owner replaces it.
        connect(m_refreshTimer, &QTimer::timeout, this, [this] { loadLazyDetailOnce(); });
        m_refreshTimer->start();
    }
    showState();
}

// Font and corner radius scale with the size in integer arithmetic: 44 gives a 17 px font and an
// 11 px radius, 48 gives 19 px and 12 px. The HexArgb form keeps the tint's alpha.
QWidget *NoticeDetailPanel::noticeAvatar(int size)
{
    QLabel *avatar = ui::plainTextLabel(m_config.notice.icon);
    avatar->setObjectName(QStringLiteral("notice-detail-avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(size, size);
    avatar->setFont(rowFont(avatar->font(), size * 2 / 5, QFont::Bold));
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px; }")
                              .arg(m_config.notice.tint.name(QColor::HexArgb))
                              .arg(size / 4));
    return avatar;
}

// Returns null when the notice has no target, so callers must test the result before adding it.
// The button has no parent until a layout takes it.
QWidget *NoticeDetailPanel::buildOpenButton()
{
    if (!m_config.openTarget)
        return nullptr;
    auto *button = new QPushButton(noticeActionLabel(m_config.notice, m_config.friendRequestNotice));
    // The friend-request name wins over the desktop one; a compact button for another notice gets
    // no object name here.
    if (m_config.friendRequestNotice)
        button->setObjectName(QStringLiteral("friend-request-notice-open-list"));
    else if (m_config.desktop)
        button->setObjectName(QStringLiteral("desktop-notice-open-link"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    if (m_config.desktop) {
        button->setIcon(ui::materialIcon(QStringLiteral("open_in_new"), ui::IconStyle::outlined, QColor(0x24, 0x54, 0x93), 18));
        button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #245493; border: 1px solid #C8DAF0; "
                                             "border-radius: 10px; padding: 0 18px; font-weight: 600; }"
                                             "QPushButton:hover { background: #F0F4F9; }"));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        button->setStyleSheet(QStringLiteral("QPushButton { background: #245493; color: white; border: none; "
                                             "border-radius: 12px; font-weight: 600; }"));
    }
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_config.openTarget)
            m_config.openTarget();
    });
    return button;
}

// The header is added outside the scroll area, so the title and read chip stay in place while the
// card, request and button scroll.
QWidget *NoticeDetailPanel::buildDesktopBody()
{
    const NoticeItem &notice = m_config.notice;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(body);
    header->setObjectName(QStringLiteral("desktop-notice-detail-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#desktop-notice-detail-header { background: white; border-bottom: 1px solid #E3E8EF; }"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 14, 24, 14);
    headerRow->setSpacing(10);
    headerRow->addWidget(noticeDetailLabel(QStringLiteral("通知详情"), QString(), 16, QFont::Bold, QStringLiteral("#1F2937"), header));
    auto *readChip = notice.read ? new ui::ValueChip(QStringLiteral("已读"), QColor(0xEE, 0xF1, 0xF5), QColor(0x66, 0x70, 0x85), header)
                                 : new ui::ValueChip(QStringLiteral("未读"), QColor(0xFD, 0xEC, 0xEB), QColor(0xC8, 0x3B, 0x36), header);
    readChip->setObjectName(QStringLiteral("desktop-notice-detail-read-chip"));
    headerRow->addWidget(readChip);
    headerRow->addStretch(1);
    column->addWidget(header);

    auto *content = new QWidget;
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(28, 24, 28, 28);
    auto *stack = new QWidget(content);
    stack->setMaximumWidth(kDesktopCardMaxWidth);
    auto *stackColumn = new QVBoxLayout(stack);
    stackColumn->setContentsMargins(0, 0, 0, 0);
    stackColumn->setSpacing(16);
    // The stack has the only non-zero stretch, so it takes the width first, up to its maximum;
    // what remains is split between the two sides. With 1000 px inside the margins it gets 860 and
    // each side 70.
    centring->addStretch(0);
    centring->addWidget(stack, 1);
    centring->addStretch(0);

    auto *cardBody = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardBody);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(14);
    titleRow->addWidget(noticeAvatar(44), 0, Qt::AlignTop);
    titleRow->addWidget(noticeDetailLabel(notice.title, QStringLiteral("notice-detail-title"), 18, QFont::Bold,
                                          QStringLiteral("#1F2937"), cardBody), 1);
    cardColumn->addLayout(titleRow);
    // Each time stays on one line; the pair wraps as a whole.
    auto *times = new QWidget(cardBody);
    auto *timesRow = new ui::WrappingRowLayout(18, times);
    timesRow->setContentsMargins(0, 0, 0, 0);
    const auto addTime = [&](const QString &text, const QString &key) {
        QLabel *label = noticeDetailLabel(text, key, 12, QFont::Normal, QStringLiteral("#667085"), times);
        label->setWordWrap(false);
        timesRow->addWidget(label);
    };
    addTime(QStringLiteral("发送时间 ") + formatNoticeDetailTime(notice.createTime, notice.timeLabel),
            QStringLiteral("notice-detail-sent-time"));
    if (showsReadTime(notice))
        addTime(QStringLiteral("已读时间 ") + formatNoticeDetailTime(notice.readTime, notice.timeLabel),
                QStringLiteral("notice-detail-read-time"));
    cardColumn->addWidget(times);
    auto *divider = new QFrame(cardBody);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E3E8EF;"));
    cardColumn->addWidget(divider);
    cardColumn->addWidget(noticeDetailContentLabel(notice, cardBody));
    auto *card = new messaging::SurfaceCard(cardBody, QMargins(24, 22, 24, 22), stack);
    stackColumn->addWidget(card);

    if (m_requestCard)
        stackColumn->addWidget(m_requestCard);
    if (QWidget *open = buildOpenButton())
        stackColumn->addWidget(open, 0, Qt::AlignLeft);
    stackColumn->addStretch(1);
    column->addWidget(noticeDetailScroll(QStringLiteral("desktop-notice-detail-scroll-view"), content, body), 1);
    return body;
}

// Here everything scrolls, including the title. There is no read chip, so the read-time line is
// the only sign that the notice was read, and the button spans the full width.
QWidget *NoticeDetailPanel::buildCompactBody()
{
    const NoticeItem &notice = m_config.notice;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(noticeAvatar(48), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(noticeDetailLabel(notice.title, QStringLiteral("notice-detail-title"), 16, QFont::Bold,
                                       QStringLiteral("#1F2937"), content));
    texts->addWidget(noticeDetailLabel(formatNoticeDetailTime(notice.createTime, notice.timeLabel),
                                       QStringLiteral("notice-detail-sent-time"), 12, QFont::Normal, QStringLiteral("#667085"), content));
    if (showsReadTime(notice))
        texts->addWidget(noticeDetailLabel(QStringLiteral("已读于 ") + formatNoticeDetailTime(notice.readTime, notice.timeLabel),
                                           QStringLiteral("notice-detail-read-time"), 12, QFont::Normal, QStringLiteral("#667085"), content));
    header->addLayout(texts, 1);
    column->addLayout(header);

    auto *box = new QFrame(content);
    box->setObjectName(QStringLiteral("notice-detail-content-box"));
    box->setStyleSheet(QStringLiteral("#notice-detail-content-box { background: white; border: 1px solid #E3E8EF; border-radius: 12px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 12, 14, 12);
    boxColumn->addWidget(noticeDetailContentLabel(notice, box));
    column->addWidget(box);

    if (m_requestCard)
        column->addWidget(m_requestCard);
    if (QWidget *open = buildOpenButton())
        column->addWidget(open);
    column->addStretch(1);
    return noticeDetailScroll(QStringLiteral("mobile-notice-detail-scroll-view"), content, nullptr);
}

// Request and busy answer go to the card together, so call this after changing either one. For
// other notices there is no card and the call does nothing.
void NoticeDetailPanel::showState()
{
    if (m_requestCard)
        m_requestCard->showRequest(m_request, m_busy);
}

// The comparison is with the last initial request, not the shown one. If the owner passes the same
// pending request again after an answer has updated m_request, the call returns early; comparing
// with m_request would put the old pending state back.
void NoticeDetailPanel::setInitialRequest(const std::optional<FriendRequestCard> &request)
{
    if (request == m_config.initialRequest)
        return;
    m_config.initialRequest = request;
    m_request = request;
    showState();
}

QCoro::Task<> NoticeDetailPanel::respondToFriendRequest(bool accept)
{
    // Both copies are taken before the wait, because the members they come from may be gone or
    // replaced by the time it ends.
    const std::optional<FriendRequestCard> request = m_request;
    const NoticeDetailConfig::RequestAnswer answer = accept ? m_config.accept : m_config.reject;
    // Only an incoming request that is still pending can be answered, and only one answer runs at
    // a time; a second click during the wait ends here.
    if (!request || request->status != QLatin1String("PENDING") || request->outgoing || m_busy || !answer)
        co_return;
    const QPointer<NoticeDetailPanel> self(this);
    // Set before the wait so that the card shows the running answer and refresh ticks that arrive
    // meanwhile are skipped.
    m_busy = accept ? FriendRequestAnswer::accept : FriendRequestAnswer::reject;
    showState();
    std::optional<FriendRequestCard> answered;
    try {
        answered = co_await answer(*request);
    } catch (...) {
        // A failed answer leaves the shown request as it was and clears the busy mark, so the user
        // can try again. The exception goes no further.
        if (self) {
            m_busy.reset();
            showState();
        }
        co_return;
    }
    if (!self)
        co_return;
    // An empty result means there is no new state, so the previous request stays on the card.
    if (answered)
        m_request = answered;
    m_busy.reset();
    showState();
}

QCoro::Task<> NoticeDetailPanel::loadLazyDetailOnce()
{
    // Ticks do not queue up: if a load started at one tick takes 12 s, the ticks 5 s and 10 s
    // later return here and the one at 15 s loads again.
    if (m_refreshing || m_busy || !m_config.loadRequest)
        co_return;
    const QPointer<NoticeDetailPanel> self(this);
    m_refreshing = true;
    const NoticeDetailConfig::RequestLoader loader = m_config.loadRequest;  // outlives the panel during the wait
    std::optional<FriendRequestCard> loaded;
    try {
        loaded = co_await loader();
    } catch (...) {
        // The flag must also be cleared on failure, or each later tick would be skipped and the
        // card would stop refreshing.
        if (self)
            m_refreshing = false;
        co_return;
    }
    if (!self)
        co_return;
    // An empty result keeps the card as it is instead of blanking it.
    if (loaded) {
        m_request = loaded;
        showState();
    }
    m_refreshing = false;
}

}  // namespace kestrin::message_centre
