// The sections of an analysis page: titled cards, distribution and rank lists, the focus table
// and the dialog with a whole list.
#pragma once

#include "app/business/analysis/analysis_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace kestrin::business {

// Title row with an optional trailing view, a line, then the content.
QWidget *analysisSectionCard(const QString &key, const QString &title, QWidget *content, QWidget *trailing = nullptr);
QWidget *analysisEmptyText(const QString &text);
QWidget *analysisDistributionList(BusinessAnalysisKind kind, const QList<Json> &items);
// open receives the action path of a pressed row.
QWidget *analysisRankList(BusinessAnalysisKind kind, const QList<Json> &items, std::function<void(QString)> open);
QWidget *analysisFocusTable(BusinessAnalysisKind kind, const QList<Json> &items, std::function<void(QString)> open);
// The dialog frame of the business dialogs: title, subtitle and the content in a scroll area;
// keyed keyPrefix, its close button keyPrefix + "-close".
QCoro::Task<> showAnalysisFullList(QWidget *context, QString title, QString subtitle, std::function<QWidget *()> content,
                                   int width, QString keyPrefix = QStringLiteral("desktop-business-analysis-dialog"));

}  // namespace kestrin::business
