// The values that open the blue-invoice issuing form from a collaboration record, in the order
// the issuing page reads them.
#pragma once

#include "app/ui/format/money.h"

#include <QString>

#include <optional>

namespace kestrin::business {

struct InvoiceIssuePrefill
{
    std::optional<qint64> invoiceApplyId;
    std::optional<qint64> tradeId;
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;
    std::optional<QString> sourceNo;
    std::optional<QString> partyName;
    std::optional<QString> buyerName;
    std::optional<QString> buyerTaxNo;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<ui::Quantity> applyAmount;  // exact, as the record gave it
    std::optional<QString> goodsName;
    std::optional<QString> taxClassificationCode;
    std::optional<QString> remark;
    std::optional<qint64> taskId;

    bool operator==(const InvoiceIssuePrefill &) const = default;
};

}  // namespace kestrin::business
