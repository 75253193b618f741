// The spend page's table (view key "desktop-spend-table"): the header, the body and "共 N 条". The
// body shows the first of: five placeholder rows while loading without rows; the error with
// "重新加载" without rows; the rows; the empty text (none at all, or none for the filters). The
// current-node column shows from 980 wide. The rows do not scroll by themselves: the page does.
#pragma once

#include "app/finance/spending/spend_records.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kestrin::finance {

class SpendTableModel;

struct SpendTableActions
{
    std::function<void()> reload;
    std::function<void(const SpendDocument &)> view;
    std::function<void(const SpendDocument &)> reopen;
};

class SpendDocumentTable : public QWidget
{
    Q_OBJECT
public:
    enum class Body { skeleton, error, rows, empty };

    explicit SpendDocumentTable(SpendTableActions actions, QWidget *parent = nullptr);

    void setContent(const QList<SpendDocument> &rows, bool noDocumentsAtAll, bool loading,
                    const std::optional<QString> &error);

    Body body() const { return m_body; }
    SpendTableModel *model() const { return m_model; }
    QListView *rowView() const { return m_rows; }
    QStringList headerLabels() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutHeader();

    SpendTableActions m_actions;
    Body m_body = Body::empty;
    SpendTableModel *m_model;
    QWidget *m_header;
    QList<QLabel *> m_headerLabels;
    QStackedWidget *m_bodyStack;
    QWidget *m_skeleton;
    QWidget *m_message;
    QLabel *m_messageText;
    QPushButton *m_reload;
    QListView *m_rows;
    QLabel *m_footer;
};

}  // namespace kestrin::finance
