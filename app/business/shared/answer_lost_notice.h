// What a business write whose answer never came tells the user. The write may have been carried
// out, so the form does not offer it again: it leaves for the reloaded list to show the outcome.
#pragma once

#include <QString>

namespace kestrin::business {

inline const QString kAnswerLostNotice
    = QStringLiteral("提交未收到答复，结果未知，可能已经生效。已刷新列表，请核对后再操作，避免重复提交");

}  // namespace kestrin::business
