#include "app/messaging/chat_files/chat_files_page.h"

#include "app/messaging/chat_files/chat_file_row.h"
#include "app/messaging/conversation/chat_state_panels.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

// The list of files; Enter or Space opens the current row as a click does.
class ChatFileListView : public QListView {
public:
    using QListView::QListView;
    std::function<void(const QModelIndex &)> open;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        if (press && currentIndex().isValid() && open) {
            open(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
};

QToolButton *chatFilesBackButton(QWidget *page)
{
    auto *back = new QToolButton(page);
    back->setObjectName(QStringLiteral("chat-files-back"));
    back->setAccessibleName(QStringLiteral("返回"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor::fromRgb(ui::colors::kCompactHeaderTitle), 22));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        if (ui::PageStack *stack = ui::PageStack::of(page))
            stack->pop(page);
    });
    return back;
}

}  // namespace

ChatFilesPage::ChatFilesPage(ChatFilesPageInputs inputs, QWidget *parent)
    : QWidget(parent),
      m_state(new ChatFilesState(std::move(inputs), this)),
      m_model(new ChatFileListModel(this)),
      m_body(new QStackedWidget(this)),
      m_list(new ChatFileListView(this))
{
    setObjectName(QStringLiteral("chat-files-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#chat-files-page { background: %1; }")
                      .arg(QColor::fromRgb(ui::colors::kPageBackground).name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new ui::CompactPageHeader(QStringLiteral("聊天文件"), chatFilesBackButton(this), nullptr, this);
    header->setObjectName(QStringLiteral("chat-files-header"));
    column->addWidget(header);

    auto *conversation = new QLabel(QStringLiteral("当前会话：") + m_state->inputs().conversation.title, this);
    conversation->setObjectName(QStringLiteral("chat-files-conversation"));
    conversation->setTextFormat(Qt::PlainText);
    conversation->setWordWrap(true);
    conversation->setContentsMargins(16, 12, 16, 6);
    conversation->setStyleSheet(
        QStringLiteral("font-size: 13px; color: %1;").arg(QColor::fromRgb(ui::colors::kTextSecondary).name()));
    column->addWidget(conversation);

    m_list->setObjectName(QStringLiteral("chat-files-list"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ChatFileRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);  // rows follow the width, also when the scroll bar comes
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    auto open = [this](const QModelIndex &index) {
        if (index.isValid() && !m_model->isFooter(index.row()))
            openChatFileExternally(m_model->file(index.row()));
    };
    static_cast<ChatFileListView *>(m_list)->open = open;
    connect(m_list, &QListView::clicked, this, open);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    connect(m_state, &ChatFilesState::changed, this, &ChatFilesPage::render);
    render();
    m_state->start();
}

void ChatFilesPage::render()
{
    const ChatFilesState &state = *m_state;
    if (!state.files().isEmpty()) {
        const ChatFileListModel::Footer footer = state.loading() ? ChatFileListModel::Footer::loading
                                                 : state.hasMore() ? ChatFileListModel::Footer::loadOlder
                                                                   : ChatFileListModel::Footer::end;
        m_model->setFiles(state.files(), footer);
        m_list->setIndexWidget(m_model->index(m_model->fileCount()), footerWidget());
        m_body->setCurrentWidget(m_list);
        return;
    }
    m_model->setFiles({}, ChatFileListModel::Footer::end);
    const QString title = state.loading() ? QStringLiteral("正在查找文件") : QStringLiteral("暂无文件消息");
    const QString message = state.errorText() ? *state.errorText()
                            : state.hasMore()
                                ? QStringLiteral("当前已加载消息里还没有文件，继续向前查找可补齐更早文件记录。")
                                : QStringLiteral("当前单聊还没有可查看的文件消息。");
    std::optional<QString> action;
    if (state.hasMore() && !state.loading())
        action = QStringLiteral("继续查找");
    auto *panel = new ChatStatePanel(title, message, action, [this] { m_state->loadChatFilesPage(); }, m_body);
    if (m_emptyPanel) {
        m_body->removeWidget(m_emptyPanel);
        m_emptyPanel->deleteLater();
    }
    m_emptyPanel = panel;
    m_body->addWidget(panel);
    m_body->setCurrentWidget(panel);
}

QWidget *ChatFilesPage::footerWidget()
{
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("chat-files-footer"));
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 8);
    row->setAlignment(Qt::AlignCenter);
    switch (m_model->footer()) {
    case ChatFileListModel::Footer::loading:
        row->addWidget(new ui::ProgressRing(24, footer));
        break;
    case ChatFileListModel::Footer::loadOlder: {
        auto *button = new QPushButton(QStringLiteral("加载更早文件"), footer);
        button->setObjectName(QStringLiteral("chat-files-load-older"));
        button->setIcon(
            ui::materialIcon(QStringLiteral("history"), ui::IconStyle::outlined, QColor::fromRgb(ui::colors::kPrimary), 18));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                             " padding: 7px 16px; font-size: 13px; }"
                                             "QPushButton:hover { background: %4; }")
                                  .arg(QColor::fromRgb(ui::colors::kCard).name(), QColor::fromRgb(ui::colors::kPrimary).name(),
                                       QColor::fromRgb(ui::colors::kOutline).name(),
                                       QColor::fromRgb(ui::colors::kHoverFill).name()));
        connect(button, &QPushButton::clicked, this, [this] { m_state->loadChatFilesPage(); });
        row->addWidget(button);
        break;
    }
    case ChatFileListModel::Footer::end:
        break;
    }
    return footer;
}

}  // namespace kestrin::messaging
