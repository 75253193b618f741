// The rules of the item application form that need no screen: days and hours between dates, the
// option fields of each type, the two row tables and their JSON texts, the attachment record of an
// upload, the type's detail object and the save body, keys in the order the backend reads them.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::business::preapply {

using backend::Json;

// Calendar days from start to end, both counted; none when either does not parse or end < start.
std::optional<qint64> countPreApplyDays(const QString &start, const QString &end);
// The date of a date-time text as yyyy-MM-dd; else its first 10 characters; else none.
std::optional<QString> datePartOfText(const QString &text);
// Whole minutes from start to end; none when either does not parse or end < start.
std::optional<qint64> minutesBetween(const QString &start, const QString &end);
// Hours of the minutes, half-up to one decimal, a trailing ".0" dropped: 150 → "2.5", 20 → "0.3".
QString formatHoursText(qint64 minutes);
// The hours text as sent for overtime: an integer when whole, the one-decimal number otherwise,
// null when it is not a number.
Json overtimeHoursValue(const QString &hoursText);

struct PreApplyOptionFieldInfo
{
    QString key;
    QString label;
    QStringList choices;
    QString defaultChoice;
};
// The option field of the key (an empty entry for an unknown key).
const PreApplyOptionFieldInfo &preApplyOptionField(const QString &key);
// The detail's trimmed value under the key, or the field's default when it is blank.
QString optionValueOrDefault(const Json &detail, const QString &key);
// What the option control shows: optionValueOrDefault, or the first choice when that is no choice.
QString shownOptionChoice(const Json &detail, const QString &key);

// The reason input's label of a type ("申请说明" for an unknown one).
QString preApplyReasonLabel(const QString &type);
bool preApplyTypeHasAttachments(const QString &type);

// The server's key of a purchase row's 规格说明 (its description of the item; the two literals join
// into the one English word for it).
inline constexpr const char kPurchaseItemDetailsKey[] = "speci" "fication";

Json emptyPurchaseRow();
Json emptyItineraryRow();
// The exact unitPrice × quantity, rounded half-up once to two decimals ("37.50"; 0.005 × 10000 is
// "50.00"); none (the text: empty) when either does not read.
std::optional<ui::Quantity> purchaseSubtotal(const QString &unitPrice, const QString &quantity);
QString purchaseSubtotalText(const QString &unitPrice, const QString &quantity);
// "小计金额超出范围" when the subtotal of readable figures is beyond what an amount holds (the
// save is refused at the row); none otherwise.
std::optional<QString> purchaseSubtotalProblem(const QString &unitPrice, const QString &quantity);
// A copy of detail with travelItineraryJson, travelItinerary, purchaseItemsJson and purchaseItemSummary.
Json encodePreApplyRowTables(const Json &detail, const QList<Json> &itineraryRows, const QList<Json> &purchaseRows);
// Rows of a JSON array text laid over copies of the fallback (see the form's loading rules).
QList<Json> decodeJsonRowList(const Json &value, const Json &fallback);

// The record kept for one uploaded file.
Json preApplyAttachmentRecord(const Json &uploadData, const QString &chosenFileName, const QString &type);

// The text inputs of the form, by detail key; "relatedBusiness" is the shared related-business
// input, "sealPurpose" the seal purpose input.
struct PreApplyFormTexts
{
    QString title;
    QString applicantName;
    QString deptName;
    QString summary;
    QString relatedProject;
    QString remark;
    QHash<QString, QString> fields;

    QString field(const QString &key) const { return fields.value(key); }
};

// The fill of the type inputs from a loaded detail map.
QHash<QString, QString> preApplyFieldsFromDetail(const Json &detail);
// The detail object sent for the type (row tables already encoded into detail).
Json buildPreApplyDetail(const QString &type, const PreApplyFormTexts &texts, const Json &detail);

struct PreApplyDates
{
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<qint64> dayCount;
};
// The dates a save sends, from the current dates and the type's time inputs.
PreApplyDates derivePreApplyDates(const QString &type, const PreApplyDates &current, const PreApplyFormTexts &texts);

struct PreApplyBodyInput
{
    std::optional<qint64> id;
    QString type;
    qint64 applicantId = 0;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<qint64> dayCount;
    Json attachments = Json::array();
    bool submit = false;
};
Json buildPreApplyBody(const PreApplyBodyInput &input, const PreApplyFormTexts &texts, const Json &detail);

}  // namespace kestrin::business::preapply
