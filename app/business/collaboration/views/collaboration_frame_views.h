// The page frame and small views the collaboration task pages and the record list share: the
// frame of a task form, the field decoration, the floating message, a label/value row, a section
// card, a warning banner and an empty panel.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace kestrin::business {

// A task form's page: desktop: the sub-page with title, subtitle and a back control that closes
// the page without a result, the blocks in a centred column at most 1040 wide; compact: a plain
// top bar with the title (no subtitle) above the blocks.
QWidget *collaborationTaskPageFrame(const QList<QWidget *> &blocks, QWidget *context, bool desktop, const QString &subtitle,
                                    const QString &title);
// The style sheet of the forms' text fields, drop-downs and date boxes (white, rounded, a blue
// thicker border while focused); the hint is the field's placeholder, the label set by the caller.
QString taskInputDecoration();
// Replaces the message shown now with this one for 4 seconds.
void showCollaborationSnack(QWidget *context, const QString &message);

QWidget *collaborationLabelValueRow(const QString &label, const QString &value);
QWidget *collaborationSectionCard(const QString &title, QWidget *content);
// The action shows only with a label and a callback.
QWidget *collaborationErrorBanner(const QString &message, const QString &actionLabel, std::function<void()> action);
QWidget *collaborationEmptyPanel(const QString &title, const QString &message);

}  // namespace kestrin::business
