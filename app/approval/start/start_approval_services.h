// What the start workspace and form ask of the desktop: the file dialog (contents read off the UI
// thread), the date picker and the floating messages. Tests hand in their own.
#pragma once

#include "app/approval/start/start_form_values.h"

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
    // None when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(bool multiple, std::optional<QStringList> extensions) = 0;
    virtual QCoro::Task<std::optional<QDate>> pickDate(QDate first, QDate initial, QDate last) = 0;
    // showStartPageMessage / showStartFormMessage: a 380 px snack bar of two lines for 4 s.
    virtual void showMessage(const QString &text) = 0;
};

// The real dialogs over a page widget.
class DesktopStartApprovalServices final : public StartApprovalServices
{
public:
    explicit DesktopStartApprovalServices(QWidget *page);

    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(bool multiple, std::optional<QStringList> extensions) override;
    QCoro::Task<std::optional<QDate>> pickDate(QDate first, QDate initial, QDate last) override;
    void showMessage(const QString &text) override;

private:
    QPointer<QWidget> m_page;
};

// The files at the paths with their contents, read on a worker thread (unreadable ones without).
QCoro::Task<QList<PickedFile>> readPickedFiles(QStringList paths);

}  // namespace kestrin::approval
