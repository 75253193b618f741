// What the start workspace and form ask of the desktop: the file dialog (contents read off the UI
// thread), the date picker and the floating messages. Tests hand in their own.
#pragma once

#include "app/approval/start/start_form_values.h"
#include "app/approval/workflow/workflow_repository.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>

#include <optional>

class QWidget;

namespace kestrin::approval {

class StartApprovalServices
{
public:
    virtual ~StartApprovalServices() = default;
    // None when the dialog was cancelled. A file larger than maxBytes (when above 0) comes with its
    // size and without its contents: it is never read.
    virtual QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(bool multiple, std::optional<QStringList> extensions,
                                                                    qint64 maxBytes) = 0;
    virtual QCoro::Task<std::optional<QDate>> pickDate(QDate first, QDate initial, QDate last) = 0;
    // The next-approver picker over the candidates, starting from selected; none when dismissed.
    virtual QCoro::Task<std::optional<QStringList>> pickApprovers(QList<ApproverCandidate> candidates,
                                                                  QStringList selected) = 0;
    // showStartPageMessage / showStartFormMessage: a 380 px snack bar of two lines for 4 s.
    virtual void showMessage(const QString &text) = 0;
};

// The real dialogs over a page widget.
class DesktopStartApprovalServices final : public StartApprovalServices
{
public:
    explicit DesktopStartApprovalServices(QWidget *page);

    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(bool multiple, std::optional<QStringList> extensions,
                                                            qint64 maxBytes) override;
    QCoro::Task<std::optional<QDate>> pickDate(QDate first, QDate initial, QDate last) override;
    QCoro::Task<std::optional<QStringList>> pickApprovers(QList<ApproverCandidate> candidates,
                                                          QStringList selected) override;
    void showMessage(const QString &text) override;

private:
    QPointer<QWidget> m_page;
};

// The files at the paths with their sizes and contents, read on a worker thread; unreadable ones
// and those larger than maxBytes (when above 0) come without contents.
QCoro::Task<QList<PickedFile>> readPickedFiles(QStringList paths, qint64 maxBytes = 0);

}  // namespace kestrin::approval
