// What an assistive tool reads for one painted row: the texts the delegate draws, in reading order
// (title, secondary line or preview, time, status or pill, amounts, unread count). A list model
// answers Qt::AccessibleTextRole with this, built from the same strings its delegate paints, so
// what is heard cannot drift from what is seen.
#pragma once

#include <QString>
#include <QStringList>

namespace kestrin::ui {

// Joins the non-empty parts with "，", skipping blanks so a row without a time or status reads cleanly.
QString accessibleRowText(const QStringList &parts);

// "3 条未读"; empty for zero or less, so it drops out of accessibleRowText.
QString unreadCountText(int unread);

// The accessible description of a row's painted buttons, left to right: "可操作：同意、拒绝"; empty
// when the row has none.
QString accessibleActionsText(const QStringList &actions);

}  // namespace kestrin::ui
