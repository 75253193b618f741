// The application form of an approval without business document, as the compact detail shows it:
// readable labels and values for the raw form keys and codes, and a payroll sheet's four groups.
#pragma once

#include "app/approval/approval_detail.h"

#include <QList>
#include <QString>

namespace kestrin::approval {

// Internal keys and empty values are left out; known keys and value codes read in Chinese; the
// totals and amounts are emphasised.
QList<BusinessCardField> compactFormFields(const TextRows &formValues);
// A CJK key as it is; otherwise camelCase and snake_case split into words; "未命名字段" when empty.
QString fieldLabelOfKey(const QString &key);
bool isPayrollSheetApproval(const ApprovalDetail &detail);

struct PayrollFieldGroup
{
    QString title;
    QList<BusinessCardField> fields;
};
// 基本信息, 工资汇总, 审批信息, 补充信息 in that order; groups without a field are left out.
QList<PayrollFieldGroup> payrollFieldGroups(const QList<BusinessCardField> &fields);

}  // namespace kestrin::approval
