// "事项申请": the employee's item applications with search, status and type filters, pages of ten
// with "加载更多", a new application of a chosen type, and revoke and delete after confirmation.
// Detail and form open on the same page stack; a true result reloads the list.
#pragma once

#include "app/business/item_applications/pre_apply_list_model.h"
#include "app/business/item_applications/pre_apply_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QListView;
class QPushButton;

namespace kestrin::backend {
class SessionStore;
}
namespace kestrin::ui {
class SearchBox;
}

namespace kestrin::business::preapply {

class PreApplyListPage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-pre-apply-list".
    explicit PreApplyListPage(std::shared_ptr<backend::SessionStore> store, QWidget *parent = nullptr);
    ~PreApplyListPage() override;

    QCoro::Task<> loadPreApplyPage(bool reset);
    // The session changed: a new client, then a fresh first page.
    void reconnect();
    const PreApplyListModel &model() const { return *m_model; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    const std::optional<QString> &errorText() const { return m_error; }

Q_SIGNALS:
    // Every change of the shown state (tests wait on it).
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> openPreApplyForm(std::optional<Json> item, std::optional<QString> type);
    QCoro::Task<> openPreApplyDetail(Json item);
    QCoro::Task<> runPreApplyAction(int row, PreApplyCardAction action);
    QCoro::Task<> chooseFilter(bool status);
    QCoro::Task<> chooseNewType();
    void reload();
    void render();

    std::shared_ptr<backend::SessionStore> m_store;
    backend::ApiClientPtr m_client;
    std::unique_ptr<PreApplyRepository> m_repository;
    PreApplyListModel *m_model;
    PreApplyCardDelegate *m_delegate;
    ui::SearchBox *m_search;
    QPushButton *m_statusFilter;
    QPushButton *m_typeFilter;
    QWidget *m_placeholders;
    QWidget *m_errorView;
    QLabel *m_errorLabel;
    QWidget *m_emptyView;
    QListView *m_list;
    QPushButton *m_more;
    QPushButton *m_create;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_page = 1;
    int m_generation = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_typeFilterValue;
    std::optional<QString> m_statusFilterValue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kestrin::business::preapply
