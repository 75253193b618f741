// What the three report pages share: one vertically scrolling list under a view key, padded 24 /
// 20 / 24 / 24, with pull-to-refresh, rebuilt from the page's state whenever it changes (the old
// content goes after the current event, so a control that reported the change outlives its signal).
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace kestrin::finance::reports {

class ReportStateBase;

class ReportPageScaffold : public QWidget
{
    Q_OBJECT
public:
    // build fills the column from the state; a spinner follows while the state loads.
    ReportPageScaffold(const QString &viewKey, ReportStateBase *state, std::function<void(QVBoxLayout *, QWidget *)> build,
                       QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    void rebuild();

private:
    ReportStateBase *m_state;
    std::function<void(QVBoxLayout *, QWidget *)> m_build;
    QScrollArea *m_scroll;
};

// A list row: a status pill with the badge text in the accent colour when the badge is not blank,
// the title with an optional grey pill, the body under it.
QWidget *financeListRow(const QString &title, const QString &body, const QString &rightText, const QString &badge = QString(),
                        const QColor &accent = QColor(), QWidget *parent = nullptr);

// A section heading of a report page, keyed "desktop-report-heading-<title>".
QWidget *financeSectionHeading(const QString &title, QWidget *parent = nullptr);

}  // namespace kestrin::finance::reports
