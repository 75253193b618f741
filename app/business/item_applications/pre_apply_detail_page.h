// "申请详情": one item application read fresh from the backend: type and status chips, title and
// number, the application data, the rows of its type and its approval records. "编辑" (when the
// backend allows it) opens the form; a saved edit reloads, then closes this page with true. While
// the space's ledger holds a change of the application (a revoke, a delete or a save sent from any
// page), the page shows "处理中" / "结果未知，正在核对" and "编辑" refuses with the reason; a lost
// answer reads the application again, and that read settles it.
#pragma once

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::business::preapply {

class PreApplyRepository;

class PreApplyDetailPage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-pre-apply-detail".
    PreApplyDetailPage(std::shared_ptr<backend::SessionStore> store, qint64 id, QWidget *parent = nullptr);
    ~PreApplyDetailPage() override;

    // quietly: the application shown stays while it is read again, and a failed read only says so.
    QCoro::Task<> loadPreApplyDetail(bool quietly = false);
    bool loading() const { return m_loading; }
    // "处理中" / "结果未知，正在核对" while the space's ledger holds a change of the application.
    QString heldText() const;

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> editPreApplyFromDetail();
    // Why "编辑" sends nothing now, or empty.
    QString heldRefusal() const;
    void followChanges();
    void render();
    QWidget *buildContent();

    std::shared_ptr<backend::SessionStore> m_store;
    qint64 m_id;
    std::unique_ptr<PreApplyRepository> m_repository;
    bool m_loading = true;
    std::optional<QString> m_error;
    backend::Json m_detail = backend::Json::object();
    QPushButton *m_edit;
    QStackedWidget *m_body;
    QWidget *m_progress;
    QWidget *m_errorView;
    QLabel *m_errorLabel;
    QWidget *m_content = nullptr;
    QString m_shownHeld;  // the held text the page shows
    int m_loadSerial = 0;
    bool m_reading = false;  // the latest read runs
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kestrin::business::preapply
