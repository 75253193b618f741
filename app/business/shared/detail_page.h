// The desktop detail page of a business record and its building blocks: header with back,
// title, status chips and actions; loading bar; error card; spotlight, overview heading, metric
// grid, main and side columns and bottom section. The owner keeps the state and updates the page
// in place; the views it hands in are kept (never recreated by the scaffold).
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kestrin::ui {
class ElidedLabel;
class ColumnGrid;
}

namespace kestrin::business {

struct DetailStatusChip
{
    QString label;
    QString value;
    QColor colour;
};

struct DetailAction
{
    QString label;
    QString icon;  // material icon name
    std::function<void()> onPressed;  // empty: disabled
    bool primary = false;
    bool busy = false;
};

struct DetailMetric
{
    QString label;
    QString value;
    QString icon;
    QColor colour;
    QString hint;
};

// Chips with a non-blank value; else one chip of statusText (#356AE6) when it is non-blank.
QList<DetailStatusChip> visibleStatusChips(const QList<DetailStatusChip> &chips, const QString &statusText);
// 3 columns from 3m + 32, 2 from 2m + 16, else 1.
int detailFieldColumns(int width, int minItemWidth);
// min(4, max(1, k)) from 1040, 2 from 620, else 1.
int detailMetricColumns(int width, int metricCount);
// Centre of the active card among `count` cards 30 apart over the width.
qreal stageConnectorX(qreal width, int count, int index);
inline constexpr int kDetailSideBySideWidth = 900;

// A white card with a title row (optional icon, subtitle, trailing view) over its child.
class DetailSectionCard : public QWidget {
    Q_OBJECT
public:
    DetailSectionCard(const QString &title, QWidget *child, const QString &icon = {}, QWidget *trailing = nullptr,
                      const QString &subtitle = {}, bool emphasized = false, QWidget *parent = nullptr);
};

// Label–value pairs with a non-blank value, in a grid; values selectable.
QWidget *detailFieldGrid(const QList<QPair<QString, QString>> &fields, int minItemWidth = 230);
// "正在加载" card of 4 (compact) or 7 placeholder lines.
QWidget *detailLoadingCard(bool compact);
// A notice on a light amber panel, and a centred empty state.
QWidget *detailNoticeText(const QString &text);
QWidget *detailEmptyState(const QString &title, const QString &description = {});

// A 28-high strip with the connector line under the active stage card.
class StageActionConnector : public QWidget {
    Q_OBJECT
public:
    StageActionConnector(int count, int index, const QString &key, QWidget *parent = nullptr);
    void setStage(int count, int index);
    qreal lineX() const { return stageConnectorX(width(), m_count, m_index); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_index;
};

struct DetailPageHeaderState
{
    QString title;
    QString subtitle;
    QString statusText;
    QList<DetailStatusChip> statusChips;
    QList<DetailAction> actions;
};

struct DetailPageBody
{
    QPointer<QWidget> spotlight;
    QString overviewTitle;
    QString overviewSubtitle;
    QList<DetailMetric> metrics;
    QPointer<QWidget> mainSection;
    QPointer<QWidget> sideSection;
    QPointer<QWidget> bottomSection;
};

class DetailPageScaffold : public QWidget {
    Q_OBJECT
public:
    // View key "desktop-business-detail-page".
    explicit DetailPageScaffold(QWidget *parent = nullptr);

    void setHeader(const DetailPageHeaderState &header);
    void setBody(const DetailPageBody &body);
    void setLoading(bool loading);
    // A non-empty text replaces the body by the error card.
    void setErrorText(const QString &text);

Q_SIGNALS:
    void backRequested();
    void retryRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeBody();

    ui::ElidedLabel *m_title;
    QHBoxLayout *m_chips;
    ui::ElidedLabel *m_subtitle;
    QHBoxLayout *m_actions;
    QProgressBar *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    QWidget *m_content;
    QVBoxLayout *m_bodyColumn;
    QVBoxLayout *m_contentColumn;
    DetailPageBody m_body;
    QList<QWidget *> m_generated;
};

}  // namespace kestrin::business
