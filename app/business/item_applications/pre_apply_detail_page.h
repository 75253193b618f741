// "申请详情": one item application read fresh from the backend: type and status chips, title and
// number, the application data, the rows of its type and its approval records. "编辑" (when the
// backend allows it) opens the form; a saved edit reloads, then closes this page with true.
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

    QCoro::Task<> loadPreApplyDetail();
    bool loading() const { return m_loading; }

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> editPreApplyFromDetail();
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
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kestrin::business::preapply
