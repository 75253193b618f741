/*
 * Builds one conversation page, desktop or compact, and keeps its widgets in step with the
 * ConversationPageState it owns. The constructor creates the views, connects the state's signals
 * and then starts the state. From there, user actions call the state, the state emits changed, and
 * refresh copies its values into the widgets. Until the state is ready the message list is laid
 * out but transparent, while the page asks the state to position it. On destruction the state is
 * disposed first, then the views are deleted, and the state goes last.
 */
#include "app/messaging/conversation/conversation_page.h"

#include "app/messaging/conversation/chat_state_panels.h"
#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_composer.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/conversation/message_row_delegate.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/centre_state_views.h"
#include "app/messaging/views/composer_views.h"
#include "app/messaging/views/im_avatar.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/icons/material_icons.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

QPushButton *headerIconButton(const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor(0x5F, 0x6C, 0x7B), 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    // The button has no text, so screen readers need the tooltip as its name.
    button->setAccessibleName(tooltip);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(34, 34);
    return button;
}

// A widget without size that carries a name and a visibility, so a condition of the page can be
// looked up in the widget tree without changing the layout.
QWidget *emptyMarker(const QString &key, QWidget *parent)
{
    auto *marker = new QWidget(parent);
    marker->setObjectName(key);
    marker->setFixedSize(0, 0);
    return marker;
}

}  // namespace

ConversationPage::ConversationPage(ConversationPageInputs inputs, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<ConversationPageState>(std::move(inputs)))
{
    // The state is already created in the initializer list, which the build methods and prefix()
    // rely on.
    const bool desktop = m_state->isDesktop();
    setObjectName(desktop ? QStringLiteral("desktop-conversation-workspace") : QStringLiteral("mobile-conversation-page"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector limits the background to this widget; without it the child widgets would
    // inherit the colour. It uses the object name, which therefore has to be set first.
    setStyleSheet(QStringLiteral("#%1 { background: #F5F7FA; }").arg(objectName()));
    // With drops off, Qt delivers no drag events here and the drag handlers below do not run.
    setAcceptDrops(m_state->inputs().fileDrop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(desktop ? buildDesktopHeader() : buildCompactAppBar());
    column->addWidget(buildConnectionBanner());
    // The stretch gives the body all the height that the header, banner and composer leave over.
    column->addWidget(buildConversationBody(), 1);
    m_composer = new ConversationComposer(*m_state, this);
    column->addWidget(m_composer);

    // This layer is not part of the column. placeOverlays stretches it over the whole page, and
    // refresh shows it while files are dragged over.
    m_dropLayer = new QWidget(this);
    m_dropLayer->setObjectName(prefix() + QStringLiteral("-conversation-drop-layer"));
    m_dropLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropLayer->setAttribute(Qt::WA_StyledBackground);
    m_dropLayer->setStyleSheet(QStringLiteral("background: rgba(31, 75, 143, 30);"));
    auto *dropColumn = new QVBoxLayout(m_dropLayer);
    dropColumn->setAlignment(Qt::AlignCenter);
    auto *dropIcon = new QLabel(m_dropLayer);
    dropIcon->setPixmap(ui::materialIcon(QStringLiteral("attach_file"), ui::IconStyle::outlined, QColor(0x1F, 0x4B, 0x8F), 40).pixmap(40, 40));
    dropIcon->setAlignment(Qt::AlignCenter);
    auto *dropTitle = new QLabel(QStringLiteral("释放后添加到输入区"), m_dropLayer);
    dropTitle->setStyleSheet(QStringLiteral("background: transparent; font-size: 16px; font-weight: 600; color: #1F4B8F;"));
    auto *dropHint = new QLabel(QStringLiteral("可一次添加多个文件，发送前可以移除"), m_dropLayer);
    dropHint->setStyleSheet(QStringLiteral("background: transparent; font-size: 13px; color: #4B5563;"));
    for (QLabel *label : {dropIcon, dropTitle, dropHint}) {
        label->setAlignment(Qt::AlignCenter);
        dropColumn->addWidget(label);
    }
    m_dropLayer->hide();

    auto *search = new QShortcut(QKeySequence::Find, this);
    // The shortcut works while the focus is inside this page, so Ctrl+F elsewhere in the window is
    // left to others.
    search->setContext(Qt::WidgetWithChildrenShortcut);
    connect(search, &QShortcut::activated, this, [this] {
        // The entry point is a callable that may not be set, in which case the shortcut does
        // nothing.
        if (const auto &open = conversationActionEntryPoints().openHistorySearch)
            open(*m_state);
    });

    connect(m_state.get(), &ConversationPageState::changed, this, &ConversationPage::refresh);
    connect(m_state.get(), &ConversationPageState::snackRequested, this,
            [this](const QString &text, int ms) { ui::showSnackText(this, text, ms); });
    connect(m_state.get(), &ConversationPageState::composerFocusRequested, this, [this] {
        QPointer<ConversationPage> self(this);
        // The focus moves on the next turn of the event loop, after the current change has been
        // handled. By then the page may be gone or the input disabled, so both are checked.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_composer->input()->isEnabled())
                self->m_composer->input()->setFocus();
        });
    });
    // Started after the connections are made, so that no early signal is missed. The refresh that
    // follows fills the widgets even if starting emitted nothing.
    m_state->start();
    refresh();
}

ConversationPage::~ConversationPage()
{
    // Left to C++, the order would be the reverse: m_state is a member and is destroyed before the
    // QWidget base class deletes the children.
    disposeConversationPage();
    // The views read the state (the input edits its document): they go before it.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

// Disposing ends the state's work but keeps the object, so views that hold a reference to it
// remain valid. refresh returns early from then on.
void ConversationPage::disposeConversationPage()
{
    if (m_state)
        m_state->disposeConversationPage();
}

QString ConversationPage::prefix() const
{
    return m_state->isDesktop() ? QStringLiteral("desktop") : QStringLiteral("mobile");
}

QWidget *ConversationPage::buildDesktopHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("desktop-conversation-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#desktop-conversation-header { background: white; border-bottom: 1px solid #E5E9F0; }"));
    header->setFixedHeight(52);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(18, 0, 12, 0);
    row->setSpacing(8);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("desktop-conversation-header-title"));
    // Plain text keeps a conversation name that contains markup from being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setMaximumHeight(2 * m_title->fontMetrics().lineSpacing() + 12);
    m_title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #1F2937;"));
    m_badge = new QLabel(header);
    m_badge->setObjectName(QStringLiteral("desktop-conversation-header-badge"));
    m_badge->setStyleSheet(QStringLiteral(
        "background: #EEF2F8; color: #4B5B73; border-radius: 4px; padding: 2px 6px; font-size: 11px;"));
    row->addWidget(m_title, 0);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *search = headerIconButton(QStringLiteral("search"), QStringLiteral("搜索聊天记录（Ctrl+F）"), header);
    search->setObjectName(QStringLiteral("desktop-conversation-search"));
    connect(search, &QPushButton::clicked, this, [this] {
        if (const auto &open = conversationActionEntryPoints().openHistorySearch)
            open(*m_state);
    });
    m_info = headerIconButton(QStringLiteral("info"), m_state->isGroup() ? QStringLiteral("群资料") : QStringLiteral("聊天信息"), header);
    m_info->setObjectName(QStringLiteral("desktop-conversation-info"));
    connect(m_info, &QPushButton::clicked, this, [this] {
        // A group opens its panel through the state, while a direct chat uses the details entry
        // point and does nothing if that is not set.
        if (m_state->isGroup()) {
            m_state->openGroupInfoPanel();
        } else if (const auto &open = conversationActionEntryPoints().openConversationDetails) {
            open(*m_state);
        }
    });
    row->addWidget(search);
    row->addWidget(m_info);
    return header;
}

QWidget *ConversationPage::buildCompactAppBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("mobile-conversation-app-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#mobile-conversation-app-bar { background: white; border-bottom: 1px solid #E5E9F0; }"));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 12, 0);
    row->setSpacing(6);
    // An embedded page gets no back button, so it does not emit closeRequested from here.
    if (!m_state->inputs().embedded) {
        auto *back = new ConversationBackButton(bar);
        back->setObjectName(QStringLiteral("mobile-conversation-back"));
        if (CountNotifier *unread = m_state->inputs().unreadTotal) {
            // The notifier reports later changes, so the present value is set by hand. The total
            // is 64 bits wide and the button takes an int: 3000000000 is shown as INT_MAX instead
            // of wrapping to a negative number.
            back->setCount(int(std::min<qint64>(unread->value(), INT_MAX)));
            connect(unread, &CountNotifier::valueChanged, back,
                    [back](qint64 value) { back->setCount(int(std::min<qint64>(value, INT_MAX))); });
        }
        connect(back, &QToolButton::clicked, this, &ConversationPage::closeRequested);
        row->addWidget(back);
        m_backButton = back;
    }
    row->addWidget(buildConversationTitle(bar), 1);
    return bar;
}

QWidget *ConversationPage::buildConversationTitle(QWidget *bar)
{
    // A group shows its avatar, name and an arrow to its information panel; a
    // direct chat with a known peer its title and an arrow to the chat settings.
    auto *titleBlock = new QPushButton(bar);
    titleBlock->setObjectName(QStringLiteral("mobile-conversation-title"));
    titleBlock->setFlat(true);
    // A tap on the title leaves the focus where it is, for example in the input.
    titleBlock->setFocusPolicy(Qt::NoFocus);
    titleBlock->setStyleSheet(QStringLiteral("#mobile-conversation-title { border: none; background: transparent; }"));
    auto *titleRow = new QHBoxLayout(titleBlock);
    titleRow->setContentsMargins(4, 0, 4, 0);
    titleRow->setSpacing(8);
    const ConversationEntry &entry = m_state->conversation();
    // Without a peer id the channel id is tried as one: "10023" parses as a number and counts as
    // known, "abc" does not.
    bool peerKnown = entry.peerUserId.has_value();
    if (!peerKnown) {
        bool ok = false;
        entry.channelId.trimmed().toLongLong(&ok);
        peerKnown = ok;
    }
    const bool tappable = m_state->isGroup() || peerKnown;
    if (m_state->isGroup()) {
        m_titleAvatar = new ImAvatar(groupTitleAvatarLook(), titleBlock);
        m_titleAvatar->setObjectName(QStringLiteral("mobile-conversation-title-avatar"));
        titleRow->addWidget(m_titleAvatar);
    }
    // The label must stay a direct child of the button, because refresh finds the button through
    // the label's parent. In the desktop header the parent is a plain widget, and that lookup
    // gives null.
    m_title = new QLabel(titleBlock);
    m_title->setObjectName(QStringLiteral("mobile-conversation-title-text"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; color: #1F2937;").arg(m_state->isGroup() ? 16 : 17));
    titleRow->addWidget(m_title);
    if (tappable) {
        auto *arrow = new QLabel(titleBlock);
        arrow->setPixmap(ui::materialIcon(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor(0x9A, 0xA4, 0xB2), 18).pixmap(18, 18));
        titleRow->addWidget(arrow);
        connect(titleBlock, &QPushButton::clicked, this, [this] {
            if (m_state->isGroup())
                m_state->openGroupInfoPanel();
            else if (const auto &open = conversationActionEntryPoints().openConversationDetails)
                open(*m_state);
        });
    } else {
        // Without a group or a known peer there is nothing to open, so the title cannot be
        // pressed.
        titleBlock->setEnabled(false);
    }
    titleRow->addStretch(1);
    return titleBlock;
}

QWidget *ConversationPage::buildConnectionBanner()
{
    // The strip is itself a button, so a click anywhere on it counts.
    m_banner = new QPushButton(this);
    m_banner->setObjectName(QStringLiteral("conversation-im-connection-banner"));
    m_banner->hide();
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(12, 0, 12, 0);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("conversation-im-connection-banner-text"));
    // Without this the label would take the clicks meant for the button beneath it.
    m_bannerText->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_bannerText, 1, Qt::AlignCenter);
    connect(static_cast<QPushButton *>(m_banner), &QPushButton::clicked, this, [this] {
        // The banner also shows while connecting, and a click must not start a second attempt
        // then.
        if (m_state->connectionPhase() == WuKongImConnectionPhase::disconnected)
            m_state->reconnectFromBanner();
    });
    return m_banner;
}

// The outer stack shows one panel at a time: loading, error or the list. The error panel joins it
// when first needed. Inside the list panel a second stack lays the list and its waiting layers on
// top of each other.
QWidget *ConversationPage::buildConversationBody()
{
    m_body = new QWidget(this);
    m_body->setObjectName(prefix() + QStringLiteral("-conversation-stable-body"));
    m_bodyStack = new QStackedLayout(m_body);
    m_loadingPanel = new ChatLoadingPanel(QStringLiteral("正在加载会话消息..."), m_body);
    m_bodyStack->addWidget(m_loadingPanel);

    auto *stacked = new QWidget(m_body);
    auto *overlay = new QStackedLayout(stacked);
    // StackAll keeps the list laid out beneath the waiting layers, where the default mode would
    // show one layer and hide the others.
    overlay->setStackingMode(QStackedLayout::StackAll);
    m_visibility = new QWidget(stacked);
    m_visibility->setObjectName(prefix() + QStringLiteral("-conversation-visibility"));
    auto *gate = new QGraphicsOpacityEffect(m_visibility);
    // Transparent instead of hidden: a hidden list would not be laid out, and the state has to
    // scroll it to its place before it is revealed.
    gate->setOpacity(0);
    m_visibility->setGraphicsEffect(gate);
    auto *listColumn = new QVBoxLayout(m_visibility);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *bannerInset = new QHBoxLayout;
    bannerInset->setContentsMargins(14, 8, 14, 0);
    // Kept so that refreshBody can insert the error banner above the list later.
    m_errorBannerSlot = bannerInset;
    listColumn->addLayout(bannerInset);
    m_list = new MessageListView(m_visibility);
    m_list->setObjectName(prefix() + QStringLiteral("-conversation-message-list"));
    m_list->setStyleSheet(QStringLiteral("background: transparent;"));
    m_delegate = new MessageRowDelegate(*m_state, m_list);
    // The state scrolls and measures through this pointer, so it is attached while the page is
    // being built, before the state is started.
    m_state->attachList(m_list);
    m_list->setItemDelegate(m_delegate);
    // A repaint request may come with a new row height, so the rows are laid out again. Animation
    // ticks leave the sizes alone and just redraw the viewport, which is much cheaper.
    connect(m_delegate, &MessageRowDelegate::repaintNeeded, m_list, [this] { m_list->relayout(); });
    connect(m_delegate, &MessageRowDelegate::animationTick, m_list->viewport(), qOverload<>(&QWidget::update));
    listColumn->addWidget(m_list, 1);
    overlay->addWidget(m_visibility);
    m_preparing = new QWidget(stacked);
    m_preparing->setObjectName(QStringLiteral("desktop-cached-conversation-preparing"));
    m_preparing->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->addWidget(m_preparing);
    m_entering = new ChatLoadingPanel(QStringLiteral("正在进入会话..."), stacked);
    overlay->addWidget(m_entering);
    m_readyMarker = emptyMarker(prefix() + QStringLiteral("-conversation-ready"), stacked);
    m_listColumn = stacked;
    m_bodyStack->addWidget(stacked);

    // This button and the copied badge belong to the body but to none of its layouts, so they
    // float over the current panel. placeOverlays sets their positions.
    m_jumpLatest = new QPushButton(m_body);
    m_jumpLatest->setObjectName(prefix() + QStringLiteral("-conversation-jump-latest"));
    m_jumpLatest->setCursor(Qt::PointingHandCursor);
    const bool desktop = m_state->isDesktop();
    m_jumpLatest->setFixedHeight(desktop ? 38 : 36);
    m_jumpLatest->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1F4B8F; color: white; border: none; border-radius: %1px; padding: 0 %2px; font-size: %3px; }")
                                    .arg(desktop ? 19 : 18)
                                    .arg(desktop ? 14 : 12)
                                    .arg(desktop ? 12.5 : 12));
    connect(m_jumpLatest, &QPushButton::clicked, this, [this] { m_state->jumpToNewest(); });
    m_jumpLatest->hide();
    m_copiedBadge = new QLabel(QStringLiteral("已复制"), m_body);
    m_copiedBadge->setObjectName(QStringLiteral("desktop-conversation-copied-badge"));
    m_copiedBadge->setStyleSheet(QStringLiteral(
        "background: rgba(17, 24, 39, 200); color: white; border-radius: 12px; padding: 4px 12px; font-size: 12px;"));
    m_copiedBadge->hide();
    return m_body;
}

void ConversationPage::refreshBanner()
{
    const WuKongImConnectionPhase phase = m_state->connectionPhase();
    const bool desktop = m_state->isDesktop();
    // In other phases than these two the banner is hidden and takes no height from the
    // conversation.
    if (phase == WuKongImConnectionPhase::connecting || phase == WuKongImConnectionPhase::disconnected) {
        const bool connecting = phase == WuKongImConnectionPhase::connecting;
        m_bannerText->setText(connecting ? QStringLiteral("实时消息连接中…") : QStringLiteral("实时消息已断开，点击重连"));
        m_banner->setFixedHeight(desktop ? 30 : 32);
        m_banner->show();
        m_banner->setCursor(connecting ? Qt::ArrowCursor : Qt::PointingHandCursor);
        m_banner->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; } QLabel { color: %2; font-size: %3px; }")
                                    .arg(connecting ? QStringLiteral("#FFF4DB") : QStringLiteral("#FDECEC"),
                                         connecting ? QStringLiteral("#8A5A00") : QStringLiteral("#B42318"))
                                    .arg(desktop ? 11.5 : 12));
    } else {
        // Hidden, not squeezed: the theme's minimum button height would keep an empty box.
        m_bannerText->clear();
        m_banner->hide();
    }
}

void ConversationPage::refreshBody()
{
    // Messages that are already shown take precedence over loading and errors. The full panels
    // appear for an empty conversation; otherwise the list stays and an error becomes a banner
    // above it.
    const bool noMessages = m_state->model().isEmpty();
    const auto &error = m_state->loadError();
    if (m_state->loading() && noMessages) {
        m_bodyStack->setCurrentWidget(m_loadingPanel);
    } else if (error && noMessages) {
        // refresh runs often, so the panel is rebuilt when the error text differs and reused
        // otherwise. Deleting the old one also takes it out of the stack.
        if (!m_errorPanel || m_errorShown != *error) {
            delete m_errorPanel;
            m_errorPanel = new ChatStatePanel(QStringLiteral("会话加载失败"), *error, QStringLiteral("重试"),
                                              [this] { m_state->loadInitialMessages(); }, m_body);
            m_errorShown = *error;
            m_bodyStack->addWidget(m_errorPanel);
        }
        m_bodyStack->setCurrentWidget(m_errorPanel);
    } else {
        m_bodyStack->setCurrentWidget(m_listColumn);
    }
    // An empty text stands for "no banner". Comparing it with the text shown last keeps an
    // unchanged banner from being rebuilt on each refresh.
    const QString bannerText = error && !noMessages ? *error : QString();
    if (bannerText != m_errorBannerShown) {
        delete m_errorBanner;
        m_errorBanner = nullptr;
        m_errorBannerShown = bannerText;
        if (!bannerText.isEmpty()) {
            m_errorBanner = new ChatErrorBanner(bannerText, [this] { m_state->loadInitialMessages(); }, m_visibility);
            m_errorBanner->setObjectName(QStringLiteral("conversation-error-banner"));
            m_errorBannerSlot->addWidget(m_errorBanner);
            m_errorBanner->show();
        }
    }
    // The 8 px gap exists for the banner and would otherwise leave a blank strip above the
    // messages.
    m_errorBannerSlot->setContentsMargins(14, m_errorBanner ? 8 : 0, 14, 0);
    const bool ready = m_state->ready();
    // The cast holds because buildConversationBody installed exactly this kind of effect on the
    // widget.
    static_cast<QGraphicsOpacityEffect *>(m_visibility->graphicsEffect())->setOpacity(ready ? 1.0 : 0.0);
    // Until the page is ready one of the two layers covers the list: the blank one after a restore
    // from the local store, the entering text otherwise. Once it is ready both are hidden.
    m_preparing->setVisible(!ready && m_state->restoredOnDesktop());
    m_entering->setVisible(!ready && !m_state->restoredOnDesktop());
    m_readyMarker->setVisible(ready);
    // Several refreshes can happen in one turn, and the flag reduces them to a single positioning
    // call. The zero timer lets the list take in the new rows first.
    if (!ready && !m_positionScheduled) {
        m_positionScheduled = true;
        QPointer<ConversationPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            // Cleared before the call, so that a refresh caused by it can schedule another try if
            // the page is still not ready.
            self->m_positionScheduled = false;
            self->m_state->positionInitialViewport();
        });
    }
}

ImAvatarLook ConversationPage::groupTitleAvatarLook() const
{
    // The loaded group's name and picture win over the conversation's own.
    const ConversationEntry &entry = m_state->conversation();
    const std::optional<ChatGroup> &group = m_state->groupProfile();
    // A blank picture address counts as none, and the conversation's own picture is used then.
    const QString groupAvatar = group ? group->avatar.value_or(QString()).trimmed() : QString();
    ImAvatarLook look;
    look.size = 28;
    look.initial = avatarInitial(m_state->headerTitle());
    look.backgroundColor = entry.avatarColor;
    look.imageUrl = groupAvatar.isEmpty() ? entry.avatarUrl.value_or(QString()) : groupAvatar;
    look.members = m_state->memberAvatarItems();
    return look;
}

void ConversationPage::refresh()
{
    // A signal may still arrive after disposal, when the state's values should no longer be shown.
    if (m_state->isDisposed())
        return;
    m_title->setText(m_state->headerTitle());
    // The compact title is a button made of labels: it is named after the title it shows.
    if (auto *titleBlock = qobject_cast<QPushButton *>(m_title->parentWidget()))
        titleBlock->setAccessibleName(m_title->text());
    // The avatar exists on compact group pages and the badge on desktop pages, so both are
    // optional here.
    if (m_titleAvatar)
        m_titleAvatar->setLook(groupTitleAvatarLook());
    if (m_badge)
        m_badge->setText(m_state->headerBadge());
    refreshBanner();
    refreshBody();
    // A count of 99 is shown as it is, 100 and above as "99+", and 0 hides the button.
    const int count = m_state->newMessageCount();
    m_jumpLatest->setText(count > 99 ? QStringLiteral("99+ 条新消息") : QStringLiteral("%1 条新消息").arg(count));
    m_jumpLatest->setVisible(count >= 1);
    m_copiedBadge->setVisible(m_state->isDesktop() && m_state->copiedBadgeVisible());
    m_dropLayer->setVisible(m_state->dragOver());
    m_composer->refresh();
    // Comes last because new texts change the size of the button and badge, and their positions
    // depend on it.
    placeOverlays();
}

void ConversationPage::placeOverlays()
{
    const bool desktop = m_state->isDesktop();
    // The size must be brought up to date before the position is computed. On desktop, a 110 by 38
    // button in a 900 by 600 body goes to x = 900 - 110 - 18 = 772 and y = 600 - 38 - 16 = 546.
    m_jumpLatest->adjustSize();
    const int right = desktop ? 18 : 12;
    const int bottom = desktop ? 16 : 12;
    m_jumpLatest->move(m_body->width() - m_jumpLatest->width() - right, m_body->height() - m_jumpLatest->height() - bottom);
    m_jumpLatest->raise();
    m_copiedBadge->adjustSize();
    m_copiedBadge->move((m_body->width() - m_copiedBadge->width()) / 2, m_body->height() - m_copiedBadge->height() - 18);
    m_copiedBadge->raise();
    m_dropLayer->setGeometry(rect());
    // Raised after the others, so the drop hint covers the button and the badge too.
    m_dropLayer->raise();
}

void ConversationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ConversationPage::dragEnterEvent(QDragEnterEvent *event)
{
    // Returning without accepting tells Qt that the page does not want this drag, so no drop
    // follows. URLs of any kind pass here; dropEvent picks out the local files.
    if (m_state->sending() || !event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    m_state->setDragOver(true);
}

void ConversationPage::dragLeaveEvent(QDragLeaveEvent *)
{
    m_state->setDragOver(false);
}

void ConversationPage::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the flag has to be cleared here or the layer would
    // stay up.
    m_state->setDragOver(false);
    // A send may have begun while the files were held over the page.
    if (m_state->sending())
        return;
    // Links to web pages are skipped. If no local file is left, handleDroppedFiles gets an empty
    // list and returns at once.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    // Not waited for: the scan runs in the background, and the attachments appear through a later
    // refresh.
    m_state->handleDroppedFiles(paths);
}

}  // namespace kestrin::messaging
