// The definition list of the start workspace: the header with "返回审批中心" and "刷新流程", the
// information line, and the launchable definitions as cards by category.
#pragma once

#include <QWidget>

#include <functional>

namespace kestrin::approval {

class StartApprovalPageState;

class StartDefinitionList : public QWidget
{
    Q_OBJECT

public:
    // View key "desktop-approval-start-page"; rebuilt on every change of the state.
    StartDefinitionList(StartApprovalPageState &state, std::function<void()> onBack, QWidget *parent = nullptr);

private:
    void rebuildBody();

    StartApprovalPageState &m_state;
    QWidget *m_refresh;
    QWidget *m_bodySlot;
};

// Columns of a category's definition cards for the width inside its panel: 3 from 760, else 2.
int definitionColumnsForWidth(int width);

}  // namespace kestrin::approval
