/*
 * Shows a friend request as a card with a status chip, an explanation, a summary and two answer
 * buttons. The constructor builds the fixed parts, and showRequest fills them from the request and
 * the answer now being sent; it can be called again at any time with new values. The card sends
 * nothing itself: a click emits answerRequested, and the owner reports progress by calling
 * showRequest with the busy answer.
 */
#include "app/message_centre/views/friend_request_notice_card.h"

#include "app/message_centre/views/notice_detail_texts.h"
#include "app/message_centre/views/row_painting.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/value_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

const QColor kRequestRed(0xC8, 0x3B, 0x36);
const QColor kRequestBlue(0x24, 0x54, 0x93);

// The open tint leaves the switch and shares the blue return with any value that has no case.
QColor requestTintColour(FriendRequestTint tint)
{
    switch (tint) {
    case FriendRequestTint::accepted:
        return QColor(0x1F, 0x8A, 0x4C);
    case FriendRequestTint::rejected:
        return kRequestRed;
    case FriendRequestTint::closed:
        return QColor(0x6B, 0x72, 0x80);
    case FriendRequestTint::open:
        break;
    }
    return kRequestBlue;
}

QLabel *requestCardLabel(QWidget *parent, const QString &key, int pixelSize, const QString &colour)
{
    QLabel *label = ui::plainTextLabel(QString(), parent);  // summaries carry other users' names and remarks
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setFont(rowFont(label->font(), pixelSize));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

}  // namespace

FriendRequestNoticeCard::FriendRequestNoticeCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("friend-request-notice-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    // Kept as a member because showRequest later puts the status chip into this row.
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("好友申请处理"), this);
    title->setFont(rowFont(title->font(), 15, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: #1F2937;"));
    m_titleRow->addWidget(title);
    m_titleRow->addStretch(1);
    column->addLayout(m_titleRow);
    m_explanation = requestCardLabel(this, QStringLiteral("friend-request-notice-text"), 13, QStringLiteral("#475467"));
    column->addWidget(m_explanation);
    m_summary = requestCardLabel(this, QStringLiteral("friend-request-notice-summary"), 12, QStringLiteral("#667085"));
    column->addWidget(m_summary);

    // Both buttons sit in a widget of their own, so that hiding it removes them together with
    // their 6 px top margin.
    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(12);
    m_reject = makeAnswerButton(QStringLiteral("friend-request-notice-reject"), QStringLiteral("拒绝"), false);
    m_accept = makeAnswerButton(QStringLiteral("friend-request-notice-accept"), QStringLiteral("同意"), true);
    buttons->addWidget(m_reject.button, 1);
    buttons->addWidget(m_accept.button, 1);
    column->addWidget(m_buttons);
    connect(m_reject.button, &QPushButton::clicked, this, [this] { Q_EMIT answerRequested(FriendRequestAnswer::reject); });
    connect(m_accept.button, &QPushButton::clicked, this, [this] { Q_EMIT answerRequested(FriendRequestAnswer::accept); });
    // Starts the card in its state without a request: the explanation says that there is nothing
    // to answer, and summary and buttons are hidden.
    showRequest(std::nullopt, std::nullopt);
}

FriendRequestNoticeCard::AnswerButton FriendRequestNoticeCard::makeAnswerButton(const QString &key, const QString &text,
                                                                                bool filled)
{
    AnswerButton answer;
    // Remembered because showBusy empties the button's text while the ring runs and needs it again
    // afterwards.
    answer.text = text;
    answer.button = new QPushButton(text, this);
    answer.button->setObjectName(key);
    // The running answer shows only a progress ring; a screen reader still reads the answer.
    answer.button->setAccessibleName(text);
    answer.button->setMinimumHeight(38);
    answer.button->setCursor(Qt::PointingHandCursor);
    // The disabled colours matter, since both buttons are disabled while an answer is running. In
    // the outlined look the one argument fills both places of %1, text and border.
    const QString look = filled
        ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; font-weight: 600; }"
                         "QPushButton:disabled { background: #9DB3D1; }")
              .arg(kRequestBlue.name())
        : QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 10px; font-weight: 600; }"
                         "QPushButton:disabled { color: #E3A5A2; border-color: #E3A5A2; }")
              .arg(kRequestRed.name());
    answer.button->setStyleSheet(look);
    // A layout inside the button keeps the ring centred at any button width.
    auto *inside = new QHBoxLayout(answer.button);
    inside->setContentsMargins(0, 0, 0, 0);
    answer.ring = new ui::ProgressRing(16, answer.button);
    answer.ring->setColor(filled ? QColor(Qt::white) : kRequestRed);
    answer.ring->hide();
    inside->addWidget(answer.ring, 0, Qt::AlignCenter);
    return answer;
}

// The two flags are separate because the button that wasn't pressed is disabled too, yet keeps its
// text and shows no ring.
void FriendRequestNoticeCard::showBusy(AnswerButton &answer, bool running, bool enabled)
{
    answer.button->setEnabled(enabled);
    answer.button->setText(running ? QString() : answer.text);
    answer.ring->setVisible(running);
}

void FriendRequestNoticeCard::showRequest(const std::optional<FriendRequestCard> &request,
                                          std::optional<FriendRequestAnswer> busy)
{
    // Sums up what the chip depends on: an incoming pending request gives "PENDING/0". No request
    // gives an empty key, which can't equal a real one, since that always holds the slash.
    const QString chipKey = request ? request->status + QLatin1Char('/') + QString::number(request->outgoing) : QString();
    // The chip is rebuilt only when its label or colour could change; a call that just changes the
    // busy answer keeps it.
    if (chipKey != m_chipKey) {
        // Deleting the widget also takes it out of the title row, so the old chip leaves no gap
        // there.
        delete m_chip;
        m_chipKey = chipKey;
        if (request) {
            m_chip = new ui::StatusChip(friendRequestStatusLabel(request->status, request->outgoing),
                                        requestTintColour(friendRequestTint(request->status)), this);
            m_chip->setObjectName(QStringLiteral("friend-request-notice-status"));
            // Position 1 is right after the title and before the stretch, which keeps the chip
            // beside the title.
            m_titleRow->insertWidget(1, m_chip);
            // A child created while its parent is already on screen starts hidden.
            m_chip->show();
        }
    }
    m_explanation->setText(request ? friendRequestStatusText(request->status, request->outgoing)
                                   : QStringLiteral("该通知对应的申请已撤销或已失效，当前没有可处理的好友申请。"));
    // The trimmed text only decides whether the label is visible, so a summary of blanks takes no
    // space; the text shown stays as it came.
    const QString summary = request ? request->summary.trimmed() : QString();
    m_summary->setText(request ? request->summary : QString());
    m_summary->setVisible(!summary.isEmpty());
    // Only a pending request from someone else can be answered; one's own outgoing request shows
    // its status without buttons.
    const bool answerable = request && request->status == QLatin1String("PENDING") && !request->outgoing;
    m_buttons->setVisible(answerable);
    // An empty busy equals neither answer, so no ring shows and both buttons are enabled. With
    // accept running, both are disabled and only the accept button shows its ring.
    showBusy(m_reject, busy == FriendRequestAnswer::reject, !busy);
    showBusy(m_accept, busy == FriendRequestAnswer::accept, !busy);
}

void FriendRequestNoticeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel of inset keeps the 1 px outline sharp and inside the widget, where it would
    // otherwise be cut off at the edges.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, QColor(0xF8, 0xFA, 0xFD));
    painter.setPen(QPen(QColor(0xE3, 0xE8, 0xEF), 1));
    // Drawn after the fill, which would otherwise cover the inner half of the outline.
    painter.drawPath(card);
}

}  // namespace kestrin::message_centre
