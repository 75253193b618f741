/*
 * Lays out one message as an optional time pill above an avatar and a bubble, and paints the
 * bubble's tail on the row itself. The constructor builds the fixed widgets, then runs setDivider
 * and setMessage, which can be called again later. setMessage takes a whole new message, while
 * appendText adds a piece to the stored content and to the text widget alike. Cards and chips live
 * in one widget that rebuildExtras drops and builds anew; since their presence affects the widest
 * allowed bubble, setMessage ends by applying the remembered window width again.
 */
#include "app/assistant/views/ai_message_row.h"

#include "app/assistant/ai_card_actions.h"
#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_display_texts.h"
#include "app/assistant/views/ai_block_cards.h"
#include "app/assistant/views/ai_reply_text.h"
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/assistant_views.h"
#include "app/messaging/views/im_avatar.h"
#include "app/messaging/views/im_avatar_painter.h"
#include "app/messaging/views/message_time_divider.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/clock.h"
#include "app/ui/painting/triangle_marker_painter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QtMath>

namespace kestrin::assistant {

namespace {

// The same green as in the user bubble's style sheet, so that tail and bubble look like one shape;
// the two must change together.
constexpr QRgb kUserBubble = 0xFF95EC69;
constexpr int kAvatar = 36;

// The pill with a time label, 14 px above and 10 px below.
class AiTimeDivider : public QWidget {
public:
    AiTimeDivider(QString label, QWidget *parent) : QWidget(parent), m_label(std::move(label))
    {
        setObjectName(QStringLiteral("ai-time-divider"));
        setAccessibleName(m_label);
        const QSizeF pill = messaging::messageTimeDividerPillSize(m_label);
        // The 24 px are the 14 above and the 10 below: a pill 20.5 px high gives 21 + 24 = 45, and
        // paintEvent draws into a 21 px high area from y = 14.
        setFixedHeight(qCeil(pill.height()) + 24);
    }
    const QString &label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        messaging::paintMessageTimeDivider(painter, QRectF(0, 14, width(), height() - 24), m_label);
    }

private:
    QString m_label;
};

class AssistantAvatar : public QWidget {
public:
    explicit AssistantAvatar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ai-avatar-assistant"));
        setFixedSize(kAvatar, kAvatar);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x4F, 0x46, 0xE5));
        painter.drawRoundedRect(rect(), kAvatar * 0.18, kAvatar * 0.18);
        painter.setPen(Qt::white);
        painter.setFont(messaging::style::messageViewFont(13, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("AI"));
    }
};

// The bubble keeps what it painted when it grows or shrinks in height (a streamed reply grows it
// line by line): only the new strip and its bottom edge, border and rounded corners, are painted
// again; a new width paints it all.
class AiBubbleFrame : public QFrame {
public:
    explicit AiBubbleFrame(QWidget *parent) : QFrame(parent) { setAttribute(Qt::WA_StaticContents); }

protected:
    // With static contents Qt exposes just the added strip, so the bottom edge has to be asked for
    // here. Growing from 100 to 120 px repaints 84 to 100, where the old border was; shrinking
    // back repaints the same 84 to 100, where the new border goes.
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        if (event->oldSize().width() != width())
            update();
        else if (event->oldSize().height() != height())
            update(0, std::min(event->oldSize().height(), height()) - kBottomEdge, width(), kBottomEdge);
    }

private:
    static constexpr int kBottomEdge = 16;  // the bottom margin, border and corner radius, with room
};

// The user's look carries an initial and a colour taken from the name in either case. The picture
// is added when the user has an avatar and the centre has a repository, and its URL is empty when
// it cannot be resolved.
QWidget *buildAiAvatar(const AiConversationController &controller, bool user, QWidget *parent)
{
    if (!user)
        return new AssistantAvatar(parent);
    const backend::SignedInUser &me = controller.centre().session().user;
    messaging::ImAvatarLook look;
    look.initial = messaging::avatarInitial(me.name, QStringLiteral("我"));
    look.backgroundColor = messaging::avatarColorFor(me.name);
    look.size = kAvatar;
    look.cornerFactor = 0.18;
    if (me.avatar && controller.centre().repository())
        look.imageUrl = controller.centre().repository()->resolveImMediaUrl(*me.avatar).value_or(QString());
    auto *avatar = new messaging::ImAvatar(look, parent);
    avatar->setObjectName(QStringLiteral("ai-avatar-user"));
    return avatar;
}

}  // namespace

AiMessageRow::AiMessageRow(AiConversationController &controller, const AiMessage &message, bool divider, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_message(message)
{
    setObjectName(QStringLiteral("ai-message-row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(8);
    setAttribute(Qt::WA_StaticContents);  // a growing reply paints its new lines, not the whole row
    m_bubble = new AiBubbleFrame(this);
    m_bubble->setObjectName(QStringLiteral("ai-bubble"));
    m_bubble->setMinimumHeight(36);
    m_bubble->setStyleSheet(isUser() ? QStringLiteral("#ai-bubble { background: #95EC69; border: 1px solid #95EC69; border-radius: 6px; }")
                                     : QStringLiteral("#ai-bubble { background: white; border: 1px solid #E5E5E5; border-radius: 6px; }"));
    // Maximum makes the size hint the upper limit, so a short text gets a narrow bubble and the
    // stretch takes the rest of the row.
    m_bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_bubbleColumn = new QVBoxLayout(m_bubble);
    m_bubbleColumn->setContentsMargins(12, 6, 12, 6);
    m_bubbleColumn->setSpacing(8);
    m_text = new AiReplyText(m_bubble);
    m_text->setObjectName(QStringLiteral("ai-bubble-text"));
    m_text->setFont(messaging::style::messageViewFont(14));
    m_bubbleColumn->addWidget(m_text);
    QWidget *avatar = buildAiAvatar(controller, isUser(), this);
    if (isUser()) {
        row->addStretch(1);
        row->addWidget(m_bubble, 0, Qt::AlignTop);
        row->addWidget(avatar, 0, Qt::AlignTop);
    } else {
        row->addWidget(avatar, 0, Qt::AlignTop);
        row->addWidget(m_bubble, 0, Qt::AlignTop);
        row->addStretch(1);
    }
    column->addLayout(row);
    // These two come last: setDivider inserts into the column layout, and setMessage fills the
    // bubble's widgets built above.
    setDivider(divider);
    setMessage(message);
}

bool AiMessageRow::isUser() const { return isUserAiMessage(m_message); }

bool AiMessageRow::hasDivider() const { return m_divider != nullptr; }

QString AiMessageRow::dividerLabel() const
{
    return m_divider ? static_cast<AiTimeDivider *>(m_divider)->label() : QString();
}

QString AiMessageRow::bubbleText() const { return m_text->text(); }

// The label depends on the current time as well as the message's, so an existing divider is kept
// only while its label is still the same. setMessage does not come here: a changed message time
// shows after the next call of this method.
void AiMessageRow::setDivider(bool divider)
{
    const QString label = aiTimeDividerLabel(messaging::epochMillisOf(m_message.createTime), ui::currentDateTime());
    if (divider && m_divider && dividerLabel() == label)
        return;
    delete m_divider;
    m_divider = nullptr;
    if (divider) {
        m_divider = new AiTimeDivider(label, this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_divider);
    }
}

bool AiMessageRow::hasExtras() const
{
    if (isUser())
        return false;
    const auto reply = aiReplyContentOf(m_message);
    return reply && (!visibleAiCardBlocks(reply).isEmpty() || !reply->actions.isEmpty());
}

void AiMessageRow::setMessage(const AiMessage &message)
{
    m_message = message;
    const QString text = aiBubbleText(message);
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
    // Cards and chips are rebuilt only when what they show changed, never for a growing text.
    const QString key = isUser() ? QString() : message.contentJson.value_or(QString());
    // For a user message the key is empty like the initial one, so nothing is rebuilt. The second
    // test builds extras that are missing although the key did not change.
    if (key != m_extrasKey || (!m_extras && hasExtras())) {
        m_extrasKey = key;
        rebuildExtras();
    }
    setWindowWidth(m_windowWidth);
    update();
}

// The text widget holds its own copy, so both copies must grow by the same piece. When setMessage
// later brings exactly the text grown so far, AiReplyText::setText returns early and the text
// still waiting for its frame keeps its pace.
void AiMessageRow::appendText(QStringView piece)
{
    if (!m_message.content)
        m_message.content = QString();
    m_message.content->append(piece);
    m_text->appendText(piece);
    m_text->setVisible(true);
}

void AiMessageRow::rebuildExtras()
{
    delete m_extras;
    m_extras = nullptr;
    if (!hasExtras())
        return;
    const auto reply = aiReplyContentOf(m_message);
    m_extras = new QWidget(m_bubble);
    m_extras->setObjectName(QStringLiteral("ai-bubble-extras"));
    auto *column = new QVBoxLayout(m_extras);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const AiCardBlock &block : visibleAiCardBlocks(reply))
        column->addWidget(buildAiBlockCard(block, m_extras));
    if (!reply->actions.isEmpty()) {
        auto *chips = new QWidget(m_extras);
        chips->setObjectName(QStringLiteral("ai-action-chips"));
        auto *wrap = new ui::WrappingRowLayout(8, chips);
        wrap->setContentsMargins(0, 0, 0, 0);
        // A click may come after the controller is gone, so the callback holds a guarded pointer,
        // with copies of the message and the action instead of references into this row.
        const QPointer<AiConversationController> controller(&m_controller);
        for (const AiCardAction &action : reply->actions) {
            // A missing style counts as not primary; " Primary " counts as primary, since outer
            // spaces and case are ignored.
            const bool primary = action.style.value_or(QString()).trimmed().toLower() == QLatin1String("primary");
            const AiMessage message = m_message;
            auto *chip = new messaging::CardActionButton(action.label, primary, [controller, message, action] {
                if (controller)
                    runAiCardAction(*controller, message, action);
            }, chips);
            chip->setObjectName(QStringLiteral("ai-action-chip"));
            chip->setProperty("aiInvokedActionKey", aiInvokedActionKey(message, action));
            wrap->addWidget(chip);
        }
        column->addWidget(chips);
    }
    m_bubbleColumn->addWidget(m_extras);
    // New chips start enabled, so those built during a send take on the pane's state here.
    setChipsEnabled(!m_controller.pane().sending);
}

void AiMessageRow::setChipsEnabled(bool enabled)
{
    if (!m_extras)
        return;
    for (QWidget *chip : m_extras->findChildren<QWidget *>(QStringLiteral("ai-action-chip"))) {
        const QString key = chip->property("aiInvokedActionKey").toString();
        // Both must hold: a chip whose action the controller reports as sent stays disabled when
        // the pane stops sending.
        chip->setEnabled(enabled && !m_controller.cardActionSent(key));
        // A chip whose action the space holds says so: "处理中" / "结果未知，正在核对".
        chip->setAccessibleDescription(m_controller.cardActionHeldText(key));
        chip->setToolTip(m_controller.cardActionHeldText(key));
    }
}

// A width of 0 means not known yet: it is stored and the limits stay as they are. Otherwise a
// bubble limit of 400 px, for example, leaves the text 400 - 2 - 12 - 12 = 374 px to wrap at.
void AiMessageRow::setWindowWidth(int width)
{
    m_windowWidth = width;
    if (width > 0) {
        const int bubbleWidth = std::max(0, aiBubbleMaxWidth(width, isUser() || hasExtras()));
        m_bubble->setMaximumWidth(bubbleWidth);
        // The text's width in a full bubble: its 1 px border and 12 px margins on both sides.
        const QMargins margins = m_bubbleColumn->contentsMargins();
        m_text->setWrapWidth(std::max(0, bubbleWidth - 2 - margins.left() - margins.right()));
    }
}

// A user's bubble sits at the right, so a wider row moves it and its tail; static contents alone
// would leave the old tail painted.
void AiMessageRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width())
        update();  // the bubble and its tail may sit elsewhere
}

void AiMessageRow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The tail: 10 × 12, 14 px below the bubble's top, reaching 4 px past it towards the avatar.
    const QRect bubble = m_bubble->geometry();
    const bool user = isUser();
    // An assistant's bubble starts at 2 + 36 + 8 = 46, so its tail spans x 42 to 52. The avatar
    // ends at 38, which leaves room for the 4 px that stick out. The bubble is a child widget and
    // paints over the tail's inner part.
    const QRectF area = user ? QRectF(bubble.right() + 4 - 10, bubble.top() + 14, 10, 12)
                             : QRectF(bubble.left() - 4, bubble.top() + 14, 10, 12);
    QPainter painter(this);
    // Moving to the centre and back turns the tail by 11.25° around its own middle instead of the
    // row's corner; the sign mirrors it for the user's side.
    painter.translate(area.center());
    painter.rotate((user ? -1 : 1) * 180.0 / 16);
    painter.translate(-area.center());
    ui::TriangleMarkerPainter(user ? QColor::fromRgba(kUserBubble) : QColor(Qt::white), user).paint(painter, area);
}

}  // namespace kestrin::assistant
