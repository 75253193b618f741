// The desktop page of the paged business ledgers: header with the way back and an optional create
// button, the owner's filter panel, an error banner, and the table card with its count, rows and
// pager. The owner keeps every state and updates the page in place with setState.
#pragma once

#include "app/ui/controls/date_picker_field.h"

#include "app/business/shared/paged_list_state.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kestrin::ui {
class ListErrorBanner;
class ListPager;
class WrappingRowLayout;
}

namespace kestrin::business {

struct BusinessListColumn
{
    QString key;
    QString label;
    int flex = 1;
    int alignment = -1;  // -1 left, 0 centre, 1 right
    bool isStatus = false;
    bool hideWhenNarrow = false;
};

struct BusinessListRow
{
    QMap<QString, QString> cells;
    QColor colour;
};

// The page's fixed parts, given once.
struct BusinessListConfig
{
    QString title;
    QString subtitle;
    QString tableTitle;
    QList<BusinessListColumn> columns;
    QString emptyTitle;
    QString emptyDescription;
    QString createLabel;  // blank hides the create button
};

struct BusinessListView
{
    QList<BusinessListRow> rows;
    qint64 total = 0;
    int page = 1;
    int pageCount = 1;
    bool loading = false;
    QString errorText;
    int rowsPerPage = 10;  // every owner pages by 10
};

// The view of a paged state with its rows; without an address nothing is listed.
BusinessListView pagedListView(const PagedListState &state, QList<BusinessListRow> rows);

inline constexpr int kBusinessListCompactWidth = 760;
// The visible columns at a table width.
QList<BusinessListColumn> visibleListColumns(const QList<BusinessListColumn> &columns, int tableWidth);

class BusinessListPage : public QWidget {
    Q_OBJECT
public:
    // View key "desktop-business-list-page"; `filters` is the owner's filter bar (may be none).
    BusinessListPage(BusinessListConfig config, QWidget *filters, QWidget *parent = nullptr);

    void setState(const BusinessListView &view);
    const BusinessListView &state() const { return m_view; }

Q_SIGNALS:
    void backRequested();
    void refreshRequested();
    void pageRequested(int page);
    void createRequested();
    void rowActivated(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildBody();

    BusinessListConfig m_config;
    BusinessListView m_view;
    bool m_compact = false;
    QProgressBar *m_topProgress;
    ui::ListErrorBanner *m_error;
    QLabel *m_count;
    QPushButton *m_refresh;
    QWidget *m_table;
    QVBoxLayout *m_body;
    ui::ListPager *m_pager;
};

// The owners' filter panel: fields, then "查询" and "重置".
class BusinessListFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit BusinessListFilterBar(QWidget *parent = nullptr);
    // A field: its label above the control (38 high), `width` wide.
    void addField(const QString &label, QWidget *control, int width);

Q_SIGNALS:
    void queryRequested();
    void resetRequested();

private:
    ui::WrappingRowLayout *m_fields;
};

// A date choice box: calendar icon, the date or the placeholder, and a clear button.
class BusinessListDateField : public QWidget {
    Q_OBJECT
public:
    explicit BusinessListDateField(const QString &placeholder, QWidget *parent = nullptr);
    void setValueText(const QString &text);

Q_SIGNALS:
    void pickRequested();
    void clearRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_placeholder;
    QLabel *m_text;
    QPushButton *m_clear;
};

}  // namespace kestrin::business
