#include "app/approval/start/start_approval_services.h"

#include "app/approval/views/approver_picker_dialog.h"
#include "app/backend/background_task.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/snack_bar.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace kestrin::approval {

namespace {

constexpr int kStartMessageWidth = 380;
constexpr int kStartMessageLines = 2;
constexpr int kStartMessageMs = 4000;

}  // namespace

DesktopStartApprovalServices::DesktopStartApprovalServices(QWidget *page)
    : m_page(page)
{
}

QCoro::Task<QList<PickedFile>> readPickedFiles(QStringList paths, qint64 maxBytes)
{
    co_return co_await kestrin::backend::runInBackground([paths, maxBytes] {
        QList<PickedFile> files;
        for (const QString &path : paths) {
            const QFileInfo info(path);
            PickedFile file;
            file.name = info.fileName();
            file.path = path;
            file.size = info.size();
            QFile source(path);
            if ((maxBytes <= 0 || file.size <= maxBytes) && source.open(QIODevice::ReadOnly)) {
                file.bytes = source.readAll();
                file.size = file.bytes->size();
            }
            files.append(file);
        }
        return files;
    });
}

QCoro::Task<std::optional<QList<PickedFile>>> DesktopStartApprovalServices::pickFiles(bool multiple,
                                                                                     std::optional<QStringList> extensions,
                                                                                     qint64 maxBytes)
{
    if (!m_page)
        co_return std::nullopt;
    QPointer<QFileDialog> dialog = new QFileDialog(m_page->window());
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (extensions) {
        QStringList patterns;
        for (const QString &extension : *extensions)
            patterns << QStringLiteral("*.") + extension;
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog);
    if (!dialog)
        co_return std::nullopt;
    const QStringList paths = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || paths.isEmpty())
        co_return std::nullopt;
    co_return co_await readPickedFiles(paths, maxBytes);
}

QCoro::Task<std::optional<QDate>> DesktopStartApprovalServices::pickDate(QDate first, QDate initial, QDate last)
{
    co_return co_await kestrin::ui::pickDate(m_page, first, initial, last);
}

QCoro::Task<std::optional<QStringList>> DesktopStartApprovalServices::pickApprovers(QList<ApproverCandidate> candidates,
                                                                                   QStringList selected)
{
    if (!m_page)
        co_return std::nullopt;
    co_return co_await askNextApprovers(m_page, std::move(candidates), std::move(selected));
}

void DesktopStartApprovalServices::showMessage(const QString &text)
{
    kestrin::ui::showSnackNotice(m_page, text, kStartMessageWidth, kStartMessageLines, kStartMessageMs);
}

}  // namespace kestrin::approval
