/*
 * Builds the create-group form and keeps its widgets in step with one CreateGroupDialogState. User
 * edits go into the state through signal connections, and the state's changed and searchChanged
 * signals come back to refresh(), which redraws the count, error, list area and buttons from it.
 * Submitting runs in the state; its finished signal closes the surrounding dialog with the result
 * map. showCreateGroupDialog wraps all this in one awaitable call that yields the map, or nothing
 * when no result came back.
 */
#include "app/messaging/groups/create/create_group_dialog.h"

#include "app/messaging/groups/group_candidate_list.h"
#include "app/messaging/groups/group_text_limits.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

QLabel *createGroupFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #475467; font-size: 12px; font-weight: 600;"));
    return label;
}

}  // namespace

// The state is a child of this widget, so it goes away with the form even while a submission is
// awaited. Widgets are created in display order first, then connected, and refresh() runs last
// because it touches nearly all of them.
CreateGroupDialog::CreateGroupDialog(CreateGroupDialogInputs inputs, ui::CenteredDialog *dialog)
    : QWidget(dialog), m_state(new CreateGroupDialogState(std::move(inputs), this))
{
    setObjectName(QStringLiteral("create-group-dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *title = new QLabel(m_state->inputs().title, this);
    title->setObjectName(QStringLiteral("create-group-title"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: #1F2937;"));
    column->addWidget(title);
    // A missing subtitle and one of blanks only are treated alike: no label is added, so the
    // column gets no empty gap.
    const QString subtitle = m_state->inputs().subtitle.value_or(QString()).trimmed();
    if (!subtitle.isEmpty()) {
        auto *line = new QLabel(subtitle, this);
        line->setObjectName(QStringLiteral("create-group-subtitle"));
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("font-size: 12px; color: #667085;"));
        column->addWidget(line);
    }

    column->addWidget(createGroupFieldLabel(QStringLiteral("群名称"), this));
    m_name = new QLineEdit(m_state->groupName(), this);
    m_name->setObjectName(QStringLiteral("create-group-name"));
    m_name->setPlaceholderText(QStringLiteral("请输入群名称"));
    m_name->setMinimumHeight(36);
    ui::limitTextLength(m_name, kGroupNameMaxLength, QStringLiteral("群名称"));
    column->addWidget(m_name);

    column->addWidget(createGroupFieldLabel(QStringLiteral("群公告"), this));
    m_announcement = new QPlainTextEdit(this);
    m_announcement->setObjectName(QStringLiteral("create-group-announcement"));
    m_announcement->setPlaceholderText(QStringLiteral("可选，创建后可继续修改"));
    // Tab moves on to the search box; by default a plain text edit would insert a tab character
    // and hold the keyboard focus.
    m_announcement->setTabChangesFocus(true);
    // Room for two text lines plus 18 pixels for frame and margins: a line spacing of 16 gives 2 *
    // 16 + 18 = 50. Longer text scrolls inside the field.
    m_announcement->setFixedHeight(2 * m_announcement->fontMetrics().lineSpacing() + 18);
    ui::limitTextLength(m_announcement, kGroupAnnouncementMaxLength, QStringLiteral("群公告"));
    column->addWidget(m_announcement);

    m_search = new ui::SearchBox(QStringLiteral("搜索可添加成员"), this);
    m_search->setObjectName(QStringLiteral("create-group-search"));
    column->addWidget(m_search);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("create-group-selected-count"));
    m_count->setStyleSheet(QStringLiteral("font-size: 12px; color: #475467;"));
    column->addWidget(m_count);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("create-group-error"));
    m_error->setWordWrap(true);
    // The error may carry a message from the backend, so it is shown literally; automatic format
    // detection could render it as rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("font-size: 12px; color: #D92D20;"));
    column->addWidget(m_error);

    // The list and the "no match" label share one place in a stacked layout, so switching between
    // them leaves the rest of the form where it is.
    auto *listHolder = new QWidget(this);
    m_listArea = new QStackedLayout(listHolder);
    m_list = new GroupCandidateList(m_state->candidates(), true, listHolder);
    m_list->setObjectName(QStringLiteral("create-group-candidates"));
    m_list->setMinimumHeight(GroupCandidateDelegate::kRowHeight * 3);
    m_empty = new QLabel(QStringLiteral("没有匹配的成员"), listHolder);
    m_empty->setObjectName(QStringLiteral("create-group-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #98A2B3;"));
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(m_empty);
    column->addWidget(listHolder, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("create-group-cancel"));
    m_cancel->setFlat(true);
    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("create-group-submit"));
    m_submit->setProperty(ui::kButtonKindProperty, QStringLiteral("filled"));
    m_submit->setMinimumWidth(96);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    column->addLayout(buttons);

    // textEdited fires for typing only, not for setText. The state already starts with the initial
    // name, so nothing needs copying at construction.
    connect(m_name, &QLineEdit::textEdited, m_state, &CreateGroupDialogState::setGroupName);
    // Return in the name field moves on to the announcement instead of submitting a half-filled
    // form.
    connect(m_name, &QLineEdit::returnPressed, m_announcement, qOverload<>(&QWidget::setFocus));
    connect(m_announcement, &QPlainTextEdit::textChanged, this,
            [this] { m_state->setAnnouncement(m_announcement->toPlainText()); });
    connect(m_search, &ui::SearchBox::changed, m_state, &CreateGroupDialogState::setSearchText);
    // The box and the state are both set here, so clearing works whether or not setText makes the
    // box report a change; setSearchText ignores a repeated value.
    connect(m_search, &ui::SearchBox::clearRequested, this, [this] {
        m_search->setText(QString());
        m_state->setSearchText(QString());
    });
    // The filter must take the new query before refresh(), which reads the filter's row count to
    // choose between the list and the empty label.
    connect(m_state, &CreateGroupDialogState::searchChanged, this, [this] {
        m_list->filter()->setQuery(m_state->searchText());
        refresh();
    });
    connect(m_state, &CreateGroupDialogState::changed, this, &CreateGroupDialog::refresh);
    // The group is being created: the dialog stays until it can report and open it.
    connect(m_state, &CreateGroupDialogState::changed, dialog, [this, dialog] { dialog->setHeldOpen(m_state->submitting()); });
    connect(m_cancel, &QPushButton::clicked, dialog, [dialog] {
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->reject();
    });
    // An overlong field stops the submission before the state sees it. The returned task is
    // dropped on purpose: a QCoro task runs on without its handle, and the outcome arrives through
    // changed or finished.
    connect(m_submit, &QPushButton::clicked, m_state, [this] {
        if (!ui::refuseOverlongTextField(this))
            m_state->submitCreateGroup();
    });
    connect(m_state, &CreateGroupDialogState::finished, dialog, [dialog](const QVariantMap &result) {
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->closeWith(result);
    });
    // Nothing has been emitted yet, so this first call gives the count and the submit button their
    // text and hides the empty error label.
    refresh();
}

// Safe to call repeatedly, as it derives everything from the state and the filter and writes
// nothing back. The count covers the whole selection, including people the current search hides.
void CreateGroupDialog::refresh()
{
    const bool submitting = m_state->submitting();
    m_count->setText(QStringLiteral("已选 %1 人").arg(m_state->selectedIds().size()));
    const QString error = m_state->errorText().value_or(QString());
    m_error->setText(error);
    m_error->setVisible(!error.trimmed().isEmpty());
    // The cast gives both branches one pointer type; the list and the label have no implicit
    // conversion to each other.
    m_listArea->setCurrentWidget(m_list->filter()->rowCount() > 0 ? static_cast<QWidget *>(m_list) : m_empty);
    m_submit->setText(submitting ? QStringLiteral("创建中...") : QStringLiteral("创建群聊"));
    // After a lost answer submitting is false but outcomeUnknown is true: submit stays disabled so
    // no second group is made, while cancel works again as the way out.
    m_submit->setEnabled(!submitting && !m_state->outcomeUnknown());
    m_cancel->setEnabled(!submitting);
}

// inputs is taken by value so that it lives in the coroutine frame across the await; the builder's
// reference to it would dangle with a caller's temporary.
QCoro::Task<std::optional<QVariantMap>> showCreateGroupDialog(QWidget *context, CreateGroupDialogInputs inputs)
{
    const std::optional<QVariant> result = co_await ui::showCenteredDialog(
        context,
        [&inputs](ui::CenteredDialog *dialog) -> QWidget * {
            // The inputs are moved out here, so the builder is good for one call.
            auto *body = new CreateGroupDialog(std::move(inputs), dialog);
            return new ui::SheetPanel(body, std::nullopt, nullptr, 0.78, QMargins(20, 8, 20, 20), dialog);
        },
        680, 0.86);
    if (!result)
        co_return std::nullopt;
    co_return result->toMap();
}

}  // namespace kestrin::messaging
