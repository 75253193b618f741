// The rows of an item application (a pre-approval request) on its business card.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/card/business_card.h"

#include <QList>
#include <QString>

namespace kestrin::approval {

// The written type name (applyTypeName, else applyType) unless it is only digits; else the label
// of the record's type code ("出差申请", "采购申请", ..., "请假申请").
QString preApplyTypeLabel(const Json &record);

// The rows of the type's own section (TRAVEL, OVERTIME, PURCHASE, CAR_USE, SEAL_USE; any other
// code gives the leave rows), read from the detail map and, where stated, the record.
QList<BusinessCardField> preApplyTypeFields(const QString &typeCode, const Json &record, const Json &detail);

}  // namespace kestrin::approval
