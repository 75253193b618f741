// The report pages' small tables (at most 20 rows, so rows are widgets): the statement detail table
// with its detail dialog, and the analysis detail table that scrolls sideways in 104-wide cells.
#pragma once

#include "app/finance/reports/report_display.h"

#include <QColor>
#include <QCoroTask>
#include <QStringList>

#include <functional>

class QWidget;

namespace kestrin::finance::reports {

QWidget *statementDetailTable(const Json &rows, std::function<void(const Json &)> onOpen, QWidget *parent = nullptr);
// Modal over the window of context; completes when it closes.
QCoro::Task<> showStatementDetailDialog(QWidget *context, Json row, QString detailType);

// How a cell text of the analysis tables shows.
struct DetailCellLook
{
    bool pill = false;
    bool alignRight = false;
    QColor colour;
    int weight = 500;
};
DetailCellLook detailCellLook(const QString &text, int column);
QWidget *financeDetailTable(const QString &title, const QString &subtitle, const QStringList &headers, const QList<QStringList> &rows,
                            QWidget *parent = nullptr);

}  // namespace kestrin::finance::reports
