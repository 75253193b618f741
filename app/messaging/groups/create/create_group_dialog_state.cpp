/*
 * Guards the creation of a group so that one submission runs at a time and none follows an unclear
 * outcome. A submission checks name and selection, locks the ticks, awaits the caller's submit
 * function and ends in finished or in an error text.
 */
#include "app/messaging/groups/create/create_group_dialog_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"

#include <QPointer>

namespace kestrin::messaging {

// m_inputs is declared before the members that read it, so the name and the model are built from
// the moved-in inputs, not from the emptied parameter.
CreateGroupDialogState::CreateGroupDialogState(CreateGroupDialogInputs inputs, QObject *parent)
    : QObject(parent),
      m_inputs(std::move(inputs)),
      m_groupName(m_inputs.initialName),
      m_candidates(new GroupCandidateModel(m_inputs.candidates, m_inputs.initiallySelected, this))
{
    connect(m_candidates, &GroupCandidateModel::selectionChanged, this, [this](qint64 userId) {
        Q_EMIT selectionChanged(userId);
        Q_EMIT changed();
    });
}

void CreateGroupDialogState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchChanged();
}

QCoro::Task<> CreateGroupDialogState::submitCreateGroup()
{
    if (m_submitting || m_outcomeUnknown)
        co_return;
    const QString name = m_groupName.trimmed();
    if (name.isEmpty()) {
        m_errorText = QStringLiteral("请输入群名称");
        Q_EMIT changed();
        co_return;
    }
    if (selectedIds().isEmpty()) {
        m_errorText = QStringLiteral("请至少选择1位成员");
        Q_EMIT changed();
        co_return;
    }
    // Flag and lock are set before the first suspension, so a second click returns at the top and
    // the ticks stay as submitted.
    m_submitting = true;
    m_candidates->setLocked(true);
    m_errorText.reset();
    Q_EMIT changed();
    // The form may be destroyed during the await; members are touched afterwards only if this
    // pointer is still set.
    const QPointer<CreateGroupDialogState> self(this);
    QVariantMap result;
    try {
        auto creating = m_inputs.submit(name, m_announcement, selectedIds());
        result = co_await std::move(creating);
    } catch (...) {
        if (!self)
            co_return;
        m_submitting = false;
        if (backend::isAnswerLost(std::current_exception())) {
            // The choices stay locked too: the dialog can only be closed.
            m_outcomeUnknown = true;
            m_errorText = backend::kAnswerLostNotice;
        } else {
            m_errorText = backend::apiMessageOr(std::current_exception(), QStringLiteral("创建群聊失败，请稍后重试"));
            m_candidates->setLocked(false);
        }
        Q_EMIT changed();
        co_return;
    }
    // submitting and the lock stay set after success, so the form cannot create the group again
    // before it closes.
    if (self)
        Q_EMIT finished(result);
}

}  // namespace kestrin::messaging
