/*
 * Holds the form's rules as free functions over typed texts and detail JSON, apart from the
 * widgets. For a save, encodePreApplyRowTables() has to run first and put the row tables into the
 * detail as JSON text; buildPreApplyBody() then calls buildPreApplyDetail(), which copies those
 * strings out for the type at hand. Loading goes the other way through decodeJsonRowList() and
 * preApplyFieldsFromDetail(). No state is kept but constant tables. Input that does not read
 * mostly becomes null, an empty optional or empty text instead of an error, so a form with bad
 * figures has to be refused before its body is built.
 */
#include "app/business/item_applications/pre_apply_form_rules.h"

#include "app/backend/json_wire.h"
#include "app/business/item_applications/pre_apply_rules.h"
#include "app/business/shared/receivable_plans.h"
#include "app/ui/format/date_format.h"
#include "app/ui/format/money.h"
#include "app/ui/format/typed_number.h"

namespace kestrin::business::preapply {

using backend::jsonAt;
using backend::nullIfBlank;
using backend::textOrFallback;

// Counts both end days: from the 1st to the 3rd is a difference of 2 plus 1, so 3, and a single
// day counts as 1. There is no count when a date does not read or the end lies before the start.
std::optional<qint64> countPreApplyDays(const QString &start, const QString &end)
{
    const auto from = parseServerDate(start);
    const auto to = parseServerDate(end);
    if (!from || !to || *to < *from)
        return std::nullopt;
    return from->date().daysTo(to->date()) + 1;
}

std::optional<QString> datePartOfText(const QString &text)
{
    if (const auto parsed = parseServerDateTime(text))
        return ui::formatDateYmd(*parsed);
    // Text that does not parse as a date and time but has at least ten characters, the length of a
    // year-month-day date, gives its first ten as they stand; shorter text gives no date.
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 10)
        return trimmed.left(10);
    return std::nullopt;
}

// Gives whole minutes with left-over seconds dropped, so 90 seconds are 1 minute. Equal times give
// 0, while an end before the start gives no value, which keeps negative durations away from
// formatHoursText().
std::optional<qint64> minutesBetween(const QString &start, const QString &end)
{
    const auto from = parseServerDateTime(start);
    const auto to = parseServerDateTime(end);
    if (!from || !to || *to < *from)
        return std::nullopt;
    return from->secsTo(*to) / 60;
}

// Works in integers so that no floating-point error can shift a half. 93 minutes are 15.5 tenths:
// (186 + 6) / 12 is 16, shown as "1.6", while 92 minutes give 190 / 12 = 15, shown as "1.5". 120
// minutes give 20 tenths and print as "2", without a decimal. The rounding holds for zero or more
// minutes, since integer division cuts toward zero.
QString formatHoursText(qint64 minutes)
{
    // Tenths of an hour, half-up: minutes / 6 rounded.
    const qint64 tenths = (minutes * 2 + 6) / 12;
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += QLatin1Char('.') + QString::number(tenths % 10);
    return text;
}

Json overtimeHoursValue(const QString &hoursText)
{
    const QString trimmed = hoursText.trimmed();
    // A whole number is tried first and goes out as a JSON integer. Other figures are rounded half
    // up to one decimal, 7.25 to 7.3, and text that is no number gives null.
    if (const auto whole = backend::parseDecimalInteger(trimmed))
        return *whole;
    // Parsing the decimal text as JSON makes it a number in the body; the bare string would go out
    // in quotes.
    if (const auto quantity = ui::Quantity::parse(trimmed.toStdString()))
        return Json::parse(quantity->rounded(1, ui::Rounding::halfUp).toString().toStdString());
    return nullptr;
}

namespace {

// The choice fields by their key in the detail JSON, each with its label, its choices and its
// default. A default has to be among the choices too, or shownOptionChoice() would show the first
// choice while the default is what gets sent. The list is built once and returned by reference,
// because preApplyOptionField() hands out references to its entries.
const QList<PreApplyOptionFieldInfo> &preApplyOptionFields()
{
    static const QList<PreApplyOptionFieldInfo> fields = {
        {QStringLiteral("leaveType"), QStringLiteral("请假类型"),
         {QStringLiteral("年假"), QStringLiteral("调休"), QStringLiteral("事假"), QStringLiteral("病假"), QStringLiteral("婚假"),
          QStringLiteral("产假"), QStringLiteral("其他")},
         QStringLiteral("事假")},
        {QStringLiteral("overtimeType"), QStringLiteral("加班类型"),
         {QStringLiteral("工作日加班"), QStringLiteral("周末加班"), QStringLiteral("节假日值守"), QStringLiteral("其他")},
         QStringLiteral("工作日加班")},
        {QStringLiteral("travelType"), QStringLiteral("出差类型"),
         {QStringLiteral("商务出差"), QStringLiteral("客户拜访"), QStringLiteral("项目驻场"), QStringLiteral("培训会议"),
          QStringLiteral("其他")},
         QStringLiteral("商务出差")},
        {QStringLiteral("crossProvince"), QStringLiteral("是否跨省"), {QStringLiteral("否"), QStringLiteral("是")}, QStringLiteral("否")},
        {QStringLiteral("carUseType"), QStringLiteral("用车类型"),
         {QStringLiteral("公务用车"), QStringLiteral("客户接待"), QStringLiteral("项目外勤"), QStringLiteral("物品运送"),
          QStringLiteral("其他")},
         QStringLiteral("公务用车")},
        {QStringLiteral("driverRequired"), QStringLiteral("是否需要司机"), {QStringLiteral("否"), QStringLiteral("是")},
         QStringLiteral("否")},
        {QStringLiteral("sealType"), QStringLiteral("印章类型"),
         {QStringLiteral("公章"), QStringLiteral("合同章"), QStringLiteral("财务章"), QStringLiteral("法人章"), QStringLiteral("其他")},
         QStringLiteral("公章")},
        {QStringLiteral("sealFileType"), QStringLiteral("文件类型"),
         {QStringLiteral("合同协议"), QStringLiteral("证明文件"), QStringLiteral("介绍信"), QStringLiteral("对外公文"),
          QStringLiteral("投标文件"), QStringLiteral("其他")},
         QStringLiteral("合同协议")},
        {QStringLiteral("sealMethod"), QStringLiteral("用印方式"), {QStringLiteral("纸质盖章"), QStringLiteral("电子签章")},
         QStringLiteral("纸质盖章")},
        {QStringLiteral("carryOut"), QStringLiteral("是否外带"), {QStringLiteral("否"), QStringLiteral("是")}, QStringLiteral("否")},
        {QStringLiteral("purchaseCategory"), QStringLiteral("采购分类"),
         {QStringLiteral("办公采购"), QStringLiteral("设备采购"), QStringLiteral("服务采购"), QStringLiteral("项目采购"),
          QStringLiteral("其他")},
         QStringLiteral("办公采购")},
    };
    return fields;
}

QString preApplyRowText(const Json &row, const char *key) { return textOrFallback(jsonAt(row, key)); }

// A typed figure as the JSON number of the value the shared rule reads, with its own digits (12.5,
// 3, 9999999999999.12345678); null when blank. The form refuses a row whose figures do not read
// before it encodes the rows.
Json preApplyDecimalJson(const QString &text, ui::NumberKind kind)
{
    const auto value = ui::typedNumberValue(text, kind);
    if (!value)
        return nullptr;
    return decimalJson(*value);
}

}  // namespace

const PreApplyOptionFieldInfo &preApplyOptionField(const QString &key)
{
    // Returned for an unknown key. It is static because the caller gets a reference that must
    // outlive the call; its list of choices is empty, which shownOptionChoice() has to allow for.
    static const PreApplyOptionFieldInfo none;
    for (const PreApplyOptionFieldInfo &field : preApplyOptionFields())
        if (field.key == key)
            return field;
    return none;
}

// What buildPreApplyDetail() sends for a choice: the stored value, or the default when none is
// stored, so a field nobody touched still goes out with a value.
QString optionValueOrDefault(const Json &detail, const QString &key)
{
    const QString value = textOrFallback(jsonAt(detail, key.toStdString()));
    return value.isEmpty() ? preApplyOptionField(key).defaultChoice : value;
}

// Decides what the form shows and leaves the detail alone. A stored value outside the list is
// shown as the first choice, but optionValueOrDefault() still returns the stored one for sending.
QString shownOptionChoice(const Json &detail, const QString &key)
{
    const PreApplyOptionFieldInfo &field = preApplyOptionField(key);
    const QString value = optionValueOrDefault(detail, key);
    // The test for an empty list guards first() below, which must not be called on a list without
    // entries.
    if (field.choices.contains(value) || field.choices.isEmpty())
        return value;
    return field.choices.first();
}

QString preApplyReasonLabel(const QString &type)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("LEAVE"), QStringLiteral("请假事由")},    {QStringLiteral("OVERTIME"), QStringLiteral("加班事由")},
        {QStringLiteral("TRAVEL"), QStringLiteral("行程说明")},   {QStringLiteral("CAR_USE"), QStringLiteral("用车事由")},
        {QStringLiteral("SEAL_USE"), QStringLiteral("用印事由")}, {QStringLiteral("PURCHASE"), QStringLiteral("采购原因")},
    };
    return labels.value(type, QStringLiteral("申请说明"));
}

bool preApplyTypeHasAttachments(const QString &type)
{
    return type == QLatin1String("LEAVE") || type == QLatin1String("SEAL_USE") || type == QLatin1String("PURCHASE");
}

// Figures start as empty text because the inputs write text into the row;
// encodePreApplyRowTables() turns them into numbers and drops a row that stays blank.
Json emptyPurchaseRow()
{
    return Json{{"name", ""}, {kPurchaseItemDetailsKey, ""}, {"unitPrice", ""}, {"quantity", ""}, {"subtotal", ""}, {"useDept", ""}};
}

Json emptyItineraryRow() { return Json{{"description", ""}, {"time", ""}, {"location", ""}, {"remark", ""}}; }

// The one calculation behind the shown subtotal, its check and the encoded row, so the three
// cannot differ. There is no result when either figure does not read.
std::optional<ui::Quantity> purchaseSubtotal(const QString &unitPrice, const QString &quantity)
{
    // The exact product of what was typed, rounded once: 0.005 × 10000 is 50.00, not 0.01 × 10000.
    const auto price = ui::typedNumberValue(unitPrice, ui::NumberKind::unitPrice);
    const auto count = ui::typedNumberValue(quantity, ui::NumberKind::quantity);
    if (!price || !count)
        return std::nullopt;
    try {
        // The multiplication or the rounding can throw MoneyOverflow; caught here, it counts as no
        // subtotal, so callers need no handler while the user types.
        return (*price * *count).rounded(2);
    } catch (const ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

// Keeps two decimals, so 2 × 3 reads "6.00". Without a product the text is empty, which the
// purchase table shows as "-".
QString purchaseSubtotalText(const QString &unitPrice, const QString &quantity)
{
    const std::optional<ui::Quantity> subtotal = purchaseSubtotal(unitPrice, quantity);
    return subtotal ? subtotal->fixedText(2) : QString();
}

// Checks the product, not the figures behind it: price and quantity may each be acceptable while
// their product breaks the rules for an amount. Without a product there is nothing to check here,
// so the two figures need checks of their own.
std::optional<QString> purchaseSubtotalProblem(const QString &unitPrice, const QString &quantity)
{
    const std::optional<ui::Quantity> subtotal = purchaseSubtotal(unitPrice, quantity);
    if (!subtotal)
        return std::nullopt;
    // Reads the formatted product back as if it had been typed, so it meets the same rules as an
    // amount entered by hand.
    const ui::TypedNumberProblem problem = ui::readTypedNumber(subtotal->fixedText(2), ui::NumberKind::amount).problem;
    if (problem == ui::TypedNumberProblem::none)
        return std::nullopt;
    return QStringLiteral("小计") + ui::typedNumberProblemText(ui::NumberKind::amount, problem);
}

// Returns a copy of the detail with both tables written in as JSON text, each beside a short text
// joined from its descriptions or names. Both tables are encoded whatever the type;
// buildPreApplyDetail() later takes the keys its type needs. Rows without content are left out, so
// an untouched table becomes an empty array.
Json encodePreApplyRowTables(const Json &detail, const QList<Json> &itineraryRows, const QList<Json> &purchaseRows)
{
    Json itinerary = Json::array();
    QStringList descriptions;
    for (const Json &row : itineraryRows) {
        // Built anew from the four known keys, so other keys that decodeJsonRowList() kept from
        // stored text are not written back.
        Json kept;
        bool filled = false;
        for (const char *key : {"description", "time", "location", "remark"}) {
            const QString text = preApplyRowText(row, key);
            filled = filled || !text.isEmpty();
            kept[key] = backend::toJsonString(text);
        }
        if (!filled)
            continue;
        // A row with just a time or place stays in the table but adds nothing to the joined text,
        // which would otherwise get an empty part.
        if (!preApplyRowText(kept, "description").isEmpty())
            descriptions.append(preApplyRowText(kept, "description"));
        itinerary.push_back(kept);
    }
    Json purchases = Json::array();
    QStringList names;
    for (const Json &row : purchaseRows) {
        const QString unitPrice = preApplyRowText(row, "unitPrice");
        const QString quantity = preApplyRowText(row, "quantity");
        // The product wins over the subtotal held in the row: 12.5 × 3 is sent as 37.5 whatever
        // the row says. The held subtotal is read when there is no product, as for a stored row
        // that has a total but no quantity.
        const std::optional<ui::Quantity> product = purchaseSubtotal(unitPrice, quantity);
        const Json subtotal = product ? decimalJson(*product)
                                      : preApplyDecimalJson(preApplyRowText(row, "subtotal"), ui::NumberKind::amount);
        Json kept = {{"name", backend::toJsonString(preApplyRowText(row, "name"))},
                     {kPurchaseItemDetailsKey, backend::toJsonString(preApplyRowText(row, kPurchaseItemDetailsKey))},
                     {"unitPrice", preApplyDecimalJson(unitPrice, ui::NumberKind::unitPrice)},
                     {"quantity", preApplyDecimalJson(quantity, ui::NumberKind::quantity)},
                     {"subtotal", subtotal},
                     {"useDept", backend::toJsonString(preApplyRowText(row, "useDept"))}};
        // A number counts as content even when it is 0, so a row with just a quantity is kept.
        // Figures that were blank are null by now and do not count.
        bool filled = false;
        for (const auto &entry : kept.items())
            filled = filled || entry.value().is_number() || !textOrFallback(entry.value()).isEmpty();
        if (!filled)
            continue;
        if (!preApplyRowText(kept, "name").isEmpty())
            names.append(preApplyRowText(kept, "name"));
        purchases.push_back(kept);
    }
    Json encoded = backend::asStringKeyedMap(detail);
    encoded["travelItineraryJson"] = itinerary.dump();
    encoded["travelItinerary"] = backend::toJsonString(descriptions.join(QLatin1Char('?')));
    // Written with each figure's own digits, never through a double.
    encoded["purchaseItemsJson"] = backend::writeWireJson(purchases);
    encoded["purchaseItemSummary"] = backend::toJsonString(names.join(QLatin1Char('?')));
    return encoded;
}

// Reads back what encodePreApplyRowTables() wrote. Blank text, text that is not a JSON array and
// an empty array each give one fallback row, so a table saved without rows opens with a blank one.
QList<Json> decodeJsonRowList(const Json &value, const Json &fallback)
{
    const QString text = textOrFallback(value);
    if (text.isEmpty())
        return {fallback};
    const auto decoded = backend::decodeJsonText(text.toStdString());
    if (!decoded || !decoded->is_array() || decoded->empty())
        return {fallback};
    QList<Json> rows;
    for (const Json &element : *decoded) {
        if (!element.is_object())
            continue;
        // Starts from the fallback and lays the stored values over it, so a key the stored row
        // lacks is still there with its fallback value. Stored {"name":"A"} over an empty purchase
        // row keeps "quantity" as "".
        Json row = fallback;
        for (const auto &entry : element.items())
            row[entry.key()] = entry.value();
        rows.append(row);
    }
    return rows;
}

// Turns one upload's answer into an entry of the attachments list. The name is the first filled
// one of the answer's originName, its name and the name of the picked file, so a reply without a
// name still shows the file's own. The id is copied as the JSON value that came.
Json preApplyAttachmentRecord(const Json &uploadData, const QString &chosenFileName, const QString &type)
{
    const Json data = backend::asStringKeyedMap(uploadData);
    const QString fileName = backend::firstFilledText(
        {textOrFallback(jsonAt(data, "originName")), textOrFallback(jsonAt(data, "name"))}, chosenFileName);
    return Json{{"fileId", jsonAt(data, "id")},
                {"fileName", backend::toJsonString(fileName)},
                {"fileUrl", backend::toJsonString(textOrFallback(jsonAt(data, "url")))},
                {"category", type == QLatin1String("LEAVE") ? "LEAVE_SUPPORT" : "PRE_APPLY_SUPPORT"}};
}

// Loads the text fields of all types at once; a key the detail lacks gives empty text. A key that
// buildPreApplyDetail() reads from the texts belongs in this list too, or a stored value would not
// reach its input and the next save would send it as null.
QHash<QString, QString> preApplyFieldsFromDetail(const Json &detail)
{
    static const char *const keys[] = {
        "destination",         "contactPhone",         "emergencyContact",     "companionUsers",
        "supplierName",        "supplierContact",      "pickupLocation",       "sealDocumentName",
        "sealPurpose",         "overtimeHours",        "passengerCount",       "overtimeStartTime",
        "overtimeEndTime",     "travelTransportMode",  "hotelStandard",        "travelBudgetTransport",
        "travelBudgetAccommodation", "travelBudgetOther", "carUseStartTime",   "carUseEndTime",
        "carUseDurationHours", "sealUsageCount",       "sealFileVersion",      "expectedCompletionTime",
        "counterpartCompany",  "purchasePaymentMethod",
    };
    QHash<QString, QString> fields;
    for (const char *key : keys)
        fields.insert(QString::fromLatin1(key), textOrFallback(jsonAt(detail, key)));
    // One input stands for three keys, of which each type uses its own. The first filled one is
    // shown, and buildPreApplyDetail() writes the text back under the key of the current type.
    fields.insert(QStringLiteral("relatedBusiness"),
                  backend::firstFilledText({textOrFallback(jsonAt(detail, "travelRelatedBusiness")),
                                            textOrFallback(jsonAt(detail, "overtimeRelatedBusiness")),
                                            textOrFallback(jsonAt(detail, "relatedBusinessRef"))},
                                           QString()));
    return fields;
}

// Writes the remark and the keys of the given type, so values left from another type do not go
// out; an unknown type sends the remark alone. The detail must have come through
// encodePreApplyRowTables(), because the row tables are copied from it and not from the rows.
Json buildPreApplyDetail(const QString &type, const PreApplyFormTexts &texts, const Json &detail)
{
    const auto text = [&texts](const char *key) { return nullIfBlank(texts.field(QString::fromLatin1(key))); };
    // The shared reader checks the text as a count, and its shortest form is then parsed as an
    // integer. If either step fails the field goes out as null.
    const auto integer = [&texts](const char *key) -> Json {
        const auto value = ui::typedNumberValue(texts.field(QString::fromLatin1(key)), ui::NumberKind::count);
        const auto whole = value ? backend::parseDecimalInteger(value->shortestText()) : std::nullopt;
        return whole ? Json(*whole) : Json(nullptr);
    };
    // A budget goes out as text, in the plain form the shared rule read ("1,000" as "1000").
    const auto amountText = [&texts](const char *key) {
        const QString typed = texts.field(QString::fromLatin1(key));
        return nullIfBlank(ui::typedNumberPlainText(typed.trimmed(), ui::NumberKind::amount));
    };
    const auto option = [&detail](const char *key) { return backend::toJsonString(optionValueOrDefault(detail, QString::fromLatin1(key))); };
    // Passes on text already in the detail. The encoded tables stay strings and are not parsed
    // again, so their figures keep the digits they were written with.
    const auto stored = [&detail](const char *key) { return backend::toJsonString(textOrFallback(jsonAt(detail, key))); };
    const std::string reason = backend::toJsonString(texts.summary.trimmed());
    const Json related = nullIfBlank(texts.field(QStringLiteral("relatedBusiness")));

    Json out;
    out["remark"] = nullIfBlank(texts.remark);
    if (type == QLatin1String("LEAVE")) {
        out["leaveType"] = option("leaveType");
        out["emergencyContact"] = text("emergencyContact");
        out["contactPhone"] = text("contactPhone");
    } else if (type == QLatin1String("OVERTIME")) {
        out["overtimeType"] = option("overtimeType");
        out["overtimeHours"] = overtimeHoursValue(texts.field(QStringLiteral("overtimeHours")));
        out["overtimeReason"] = reason;
        out["overtimeRelatedBusiness"] = related;
        out["overtimeStartTime"] = text("overtimeStartTime");
        out["overtimeEndTime"] = text("overtimeEndTime");
    } else if (type == QLatin1String("TRAVEL")) {
        out["travelType"] = option("travelType");
        out["destination"] = text("destination");
        out["companionUsers"] = text("companionUsers");
        out["travelRelatedBusiness"] = related;
        const QString itinerary = textOrFallback(jsonAt(detail, "travelItinerary"));
        // Without a described itinerary row the joined text is empty, and the reason from the
        // summary stands in for it.
        out["travelItinerary"] = itinerary.isEmpty() ? reason : backend::toJsonString(itinerary);
        out["travelItineraryJson"] = stored("travelItineraryJson");
        out["crossProvince"] = option("crossProvince");
        for (const char *key : {"travelTransportMode", "hotelStandard"})
            out[key] = text(key);
        for (const char *key : {"travelBudgetTransport", "travelBudgetAccommodation", "travelBudgetOther"})
            out[key] = amountText(key);
    } else if (type == QLatin1String("CAR_USE")) {
        out["carUseType"] = option("carUseType");
        out["vehicleUsage"] = reason;
        out["pickupLocation"] = text("pickupLocation");
        out["destination"] = text("destination");
        out["passengerCount"] = integer("passengerCount");
        out["carUseStartTime"] = text("carUseStartTime");
        out["carUseEndTime"] = text("carUseEndTime");
        // Sent as the text in the field, unlike overtimeHours, which goes out as a number.
        out["carUseDurationHours"] = text("carUseDurationHours");
        out["driverRequired"] = option("driverRequired");
    } else if (type == QLatin1String("SEAL_USE")) {
        out["sealType"] = option("sealType");
        out["sealDocumentName"] = text("sealDocumentName");
        const QString purpose = texts.field(QStringLiteral("sealPurpose")).trimmed();
        // A blank purpose is filled from the summary, as the itinerary text is for a trip.
        out["sealPurpose"] = purpose.isEmpty() ? reason : backend::toJsonString(purpose);
        out["sealUsageCount"] = integer("sealUsageCount");
        out["sealFileType"] = option("sealFileType");
        out["sealFileVersion"] = text("sealFileVersion");
        out["sealMethod"] = option("sealMethod");
        out["expectedCompletionTime"] = text("expectedCompletionTime");
        out["counterpartCompany"] = text("counterpartCompany");
        out["carryOut"] = option("carryOut");
        out["relatedBusinessRef"] = related;
    } else if (type == QLatin1String("PURCHASE")) {
        out["purchaseCategory"] = option("purchaseCategory");
        out["purchaseReason"] = reason;
        out["purchaseItemSummary"] = stored("purchaseItemSummary");
        out["purchaseItemsJson"] = stored("purchaseItemsJson");
        out["supplierName"] = text("supplierName");
        out["supplierContact"] = text("supplierContact");
        out["purchasePaymentMethod"] = text("purchasePaymentMethod");
    }
    return out;
}

// Works out the application's dates by type. Overtime and car use take them from their time
// fields, a seal takes its start from the expected completion time, and a purchase keeps its start
// alone; none of these sets a day count. The remaining types keep the dates they have and get the
// count worked out again, so a stale one does not survive a change of date.
PreApplyDates derivePreApplyDates(const QString &type, const PreApplyDates &current, const PreApplyFormTexts &texts)
{
    const auto timed = [&texts](const char *startKey, const char *endKey) {
        PreApplyDates dates;
        dates.startDate = datePartOfText(texts.field(QString::fromLatin1(startKey)));
        dates.endDate = datePartOfText(texts.field(QString::fromLatin1(endKey)));
        // With the end time still blank the application counts as ending on its start date.
        if (!dates.endDate)
            dates.endDate = dates.startDate;
        return dates;
    };
    if (type == QLatin1String("OVERTIME"))
        return timed("overtimeStartTime", "overtimeEndTime");
    if (type == QLatin1String("CAR_USE"))
        return timed("carUseStartTime", "carUseEndTime");
    if (type == QLatin1String("SEAL_USE"))
        return {datePartOfText(texts.field(QStringLiteral("expectedCompletionTime"))), std::nullopt, std::nullopt};
    if (type == QLatin1String("PURCHASE"))
        return {current.startDate, std::nullopt, std::nullopt};
    PreApplyDates dates = current;
    // A missing date is passed as empty text, which does not parse, so the count is left unset.
    dates.dayCount = countPreApplyDays(current.startDate.value_or(QString()), current.endDate.value_or(QString()));
    return dates;
}

// Builds the request body for drafts and submissions alike; the submit flag is what tells them
// apart. An unset date or day count is sent as null, so its key is present in either case.
Json buildPreApplyBody(const PreApplyBodyInput &input, const PreApplyFormTexts &texts, const Json &detail)
{
    const auto optionalText = [](const std::optional<QString> &text) -> Json {
        return text ? Json(backend::toJsonString(*text)) : Json(nullptr);
    };
    Json body;
    // The key is left out for a new application instead of being sent as null.
    if (input.id)
        body["id"] = *input.id;
    body["title"] = backend::toJsonString(texts.title.trimmed());
    body["applyType"] = backend::toJsonString(input.type);
    body["applicantId"] = input.applicantId;
    body["applicantName"] = backend::toJsonString(texts.applicantName.trimmed());
    body["deptName"] = backend::toJsonString(texts.deptName.trimmed());
    body["startDate"] = optionalText(input.startDate);
    body["endDate"] = optionalText(input.endDate);
    body["dayCount"] = input.dayCount ? Json(*input.dayCount) : Json(nullptr);
    body["summary"] = backend::toJsonString(texts.summary.trimmed());
    body["relatedProject"] = nullIfBlank(texts.relatedProject);
    body["detail"] = buildPreApplyDetail(input.type, texts, detail);
    // A value that is not an array, such as null, is replaced so that the body carries a list in
    // each case.
    body["attachments"] = input.attachments.is_array() ? input.attachments : Json::array();
    body["submit"] = input.submit;
    return body;
}

}  // namespace kestrin::business::preapply
