// The report screens' shared views: the insight scope marker and its test, the card (flat inside
// the scope, shadowed outside), the error banner, the responsive card grid, the header bar with its
// header card and filter bar, the dropdown and choice chip, the KPI and summary cards and the
// metric row. Each is built from the values it is given; none loads anything.
#pragma once

#include "app/finance/reports/report_chart_geometry.h"

#include <QColor>
#include <QFrame>
#include <QLayout>
#include <QPushButton>

#include <functional>

class QComboBox;
class QLabel;

namespace kestrin::finance::reports {

// Marks its subtree as shown inside a report page's frame.
class FinanceInsightScope : public QWidget
{
    Q_OBJECT
public:
    explicit FinanceInsightScope(QWidget *content, QWidget *parent = nullptr);
};

// True when a FinanceInsightScope encloses the widget within its window (a dialog is outside).
bool isInsideFinanceTabs(const QWidget *widget);

// A white titled card; flat (radius 12, padding 16) inside the scope, else radius 20, padding 14
// and a soft shadow. The look follows where the card is whenever it is shown.
class FinanceCard : public QFrame
{
    Q_OBJECT
public:
    FinanceCard(const QString &title, const QString &subtitle, QWidget *content, QWidget *parent = nullptr);
    bool isFlat() const { return m_flat; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPlacement();
    bool m_flat = true;
};

// Outside text as plain text in the given look; the wrapped one breaks long lines.
QLabel *reportLabel(const QString &text, const QString &css, QWidget *parent = nullptr);
QLabel *reportWrappedLabel(const QString &text, const QString &css, QWidget *parent = nullptr);

QWidget *financeErrorBanner(const QString &text, QWidget *parent = nullptr);
// Grey explanatory text (12, light grey), e.g. an empty list's note.
QWidget *financeNoteText(const QString &text, QWidget *parent = nullptr);

// Children flow in rows of the columns that fit, gap apart (see cardGridLayout).
class FinanceCardGridLayout : public QLayout
{
public:
    FinanceCardGridLayout(double minimumItemWidth, int maximumColumns, QWidget *parent = nullptr, int gap = 16);
    ~FinanceCardGridLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool place) const;
    QList<QLayoutItem *> m_items;
    double m_minimumItemWidth;
    int m_maximumColumns;
    int m_gap;
};

QWidget *financeCardGrid(const QList<QWidget *> &children, double minimumItemWidth, int maximumColumns,
                         const QString &viewKey, QWidget *parent = nullptr);

struct FinanceSelectOption
{
    QString label;
    QString value;
};

// The options' labels; selected only when an option has the current value; reports the chosen value.
QComboBox *reportDropdown(const QString &current, const QList<FinanceSelectOption> &options,
                          std::function<void(const QString &)> onChange, QWidget *parent = nullptr);

struct ReportFilterItem
{
    QString label;
    QString current;
    QList<FinanceSelectOption> options;
    std::function<void(const QString &)> onChange;
    int flex = 1;
};

QWidget *reportHeaderCard(const QString &title, const QString &subtitle, const QColor &accent, const QStringList &chips,
                          QWidget *parent = nullptr);
QWidget *reportFilterBar(const QList<ReportFilterItem> &items, QWidget *parent = nullptr);

// Header and filter bar side by side (5 : 4, 16 apart) from 760 wide, else stacked.
class FinanceHeaderBar : public QWidget
{
    Q_OBJECT
public:
    FinanceHeaderBar(QWidget *header, QWidget *filters, QWidget *parent = nullptr);
    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class QBoxLayout *m_row;
};

// A fully rounded choice chip; selected chips are blue.
class ReportFilterChip : public QPushButton
{
    Q_OBJECT
public:
    ReportFilterChip(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);
    bool isSelectedChip() const { return m_selected; }

private:
    bool m_selected;
};

struct FinanceKpi
{
    QString label;
    QString value;
    QString hint;
    QString comparisonLabel;
    QString deltaRate;
    QString deltaSummary;
};
// The delta rate's colour: red when it begins with "-", else green.
QColor kpiDeltaColor(const QString &deltaRate);
QWidget *financeKpiCard(const FinanceKpi &kpi, QWidget *parent = nullptr);

struct FinanceSummary
{
    QString key;
    QString label;
    QString value;
    QString comparisonLabel;
    QString rateText;
    QString direction;
    bool highlighted = false;
};
QColor summaryDirectionColor(const QString &direction);
// The comparison strip's text: label and rate, each only when not empty, joined by a blank.
QString summaryComparisonText(const FinanceSummary &summary);
QWidget *financeSummaryCard(const FinanceSummary &summary, QWidget *parent = nullptr);

QWidget *financeMetricRow(const QString &label, const QString &value, QWidget *parent = nullptr);

}  // namespace kestrin::finance::reports
