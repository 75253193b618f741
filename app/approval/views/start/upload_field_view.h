// An upload field of the start form: the limits, "选择文件" and "上传", the files waiting for
// upload and the uploaded ones, each removable while nothing uploads.
#pragma once

#include "app/approval/workflow/workflow_form_schema.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::approval {

class StartApprovalFormState;

class UploadFieldView : public QWidget
{
    Q_OBJECT

public:
    UploadFieldView(StartApprovalFormState &state, WorkflowFormField field, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    StartApprovalFormState &m_state;
    WorkflowFormField m_field;
    QPushButton *m_pick;
    QPushButton *m_upload;
    kestrin::ui::ProgressRing *m_uploadRing;
    QWidget *m_lists;
};

// The hint under the label: "最多 5 个，单个不超过 10MB" and "，格式 " + accept when there is one.
QString uploadFieldHint(const WorkflowFormField &field);

}  // namespace kestrin::approval
