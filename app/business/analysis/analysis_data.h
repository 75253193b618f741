// The business analysis: its four kinds, the filters and the query built from them, the reply's
// readers, number grouping, focus rows with their advice, action paths and the option searches.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/business_values.h"
#include "app/business/shared/select_options.h"
#include "app/ui/app_enums.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kestrin::business {

using ui::BusinessAnalysisKind;

struct AnalysisKindInfo
{
    QString title;
    QString endpoint;
    QString focusMarker;
    QString totalLabel;
    QString unit;
    int focusParts;
    QString distributionTitle;
    QString rankTitle;
    QString rankDialogTitle;
    QString focusTitle;
    int focusDialogWidth;
};

const AnalysisKindInfo &analysisKindInfo(BusinessAnalysisKind kind);

// The filters of one analysis page; only the fields of its kind are ever set.
struct AnalysisFilters
{
    QString orderNo;
    QString projectNo;
    QString projectName;
    QString partyName;
    std::optional<qint64> partyId;
    QString partyLabel;
    std::optional<qint64> ownerId;
    QString ownerLabel;
    std::optional<qint64> managerId;
    QString managerLabel;
    std::optional<int> customerType;
    std::optional<int> partyStatus;
    std::optional<int> receivableStatus;
};

using AnalysisQuery = QList<QPair<QString, QString>>;
AnalysisQuery buildAnalysisQuery(BusinessAnalysisKind kind, const AnalysisFilters &filters);
int countActiveAnalysisFilters(const AnalysisFilters &filters);

// Code tables of the choice filters: (code, label); the "all" text is separate.
QList<QPair<int, QString>> customerTypeChoices();
QList<QPair<int, QString>> partyStatusChoices();
QList<QPair<int, QString>> receivableStatusChoices();

// Digit runs of four or more ASCII digits grouped by ","; texts with "%" and "-" stay as they are.
QString groupLongNumbersInText(const QString &text);

QStringList splitFocusTarget(const QString &text, const QString &marker, int parts);
QString focusAdviceText(const QString &signal);

struct AnalysisColumn
{
    QString label;
    int flex;
    bool alignRight = false;
};
QList<AnalysisColumn> analysisFocusColumns(BusinessAnalysisKind kind);
struct FocusRow
{
    QStringList cells;
    QString actionPath;  // empty: not tappable
};
FocusRow focusRowCells(const Json &item, BusinessAnalysisKind kind);

// Where an action path leads; none for an empty path, a path that fits no pattern (unknown) or
// an id that does not fit 64 bits.
struct AnalysisTarget
{
    enum class Kind { customer, salesOrder, project, unknown } kind;
    qint64 id = 0;
};
std::optional<AnalysisTarget> parseAnalysisTarget(const QString &actionPath);

// Reply readers.
struct AnalysisMetric
{
    QString label;
    QString value;
    QString subValue;
    QColor accent;
};
QString analysisRefreshTime(const Json &reply);
QList<AnalysisMetric> analysisMetricCards(const Json &reply);
QList<Json> analysisList(const Json &reply, const char *key);
QStringList analysisInsights(const Json &reply);
qint64 readIntOrZero(const Json &value);
QString formatAnalysisRate(double rate);
QString joinRankDetails(const QString &subtitle, const QString &secondary, const QString &note);

// Text of a failed analysis load.
QString analysisFailureText(std::exception_ptr error);

QString analysisPartyLabel(const Json &record);
QList<SelectOption> parsePartyOptions(const Json &reply);

// The customer search of the analysis filters (fetchUserOptions searches the owners).
QCoro::Task<QList<SelectOption>> fetchAnalysisPartyOptions(backend::ApiClientPtr client, QString keyword);

}  // namespace kestrin::business
