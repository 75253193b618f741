// The inventory vocabulary by table: envelope readers, exact number texts and arithmetic, labels,
// paths, options, stock figures, line drafts, request queries and byte-exact bodies, and the width
// thresholds of the inventory layouts.
#include "app/backend/json_wire.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_dialogs.h"
#include "app/business/inventory/inventory_line_drafts.h"
#include "app/business/inventory/inventory_repository.h"
#include "app/business/inventory/inventory_values.h"
#include "app/business/inventory/inventory_views.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <gtest/gtest.h>

using namespace kestrin::business;
using kestrin::backend::Json;
using kestrin::ui::Quantity;

namespace inventory_values_test {

// Takes bare scalars as well as objects, which lets the tables below tell the number 3 from the
// text "3".
Json parsed(const char *text) { return Json::parse(text); }

// For literals that are known to parse: the result is dereferenced without a check, so text such
// as "abc" must not be passed in.
Quantity q(const char *text) { return *Quantity::parse(text); }

// Joins the entries in the map's own order, which is how the tests below pin the parameter order.
// Null and blank values are skipped, so a filter stored as null looks the same as an absent one.
// Values are neither trimmed nor percent-encoded, so a trimmed keyword in the result was trimmed
// by the query builder.
QString queryText(const kestrin::backend::QueryMap &query)
{
    QStringList parts;
    for (const auto &[key, value] : query)
        if (value && !value->trimmed().isEmpty())
            parts.append(key + "=" + *value);
    return parts.join('&');
}

}  // namespace inventory_values_test

using namespace inventory_values_test;

TEST(InventoryReaders, PagesListsAndPayloads)
{
    // Both readers find records nested under data. With records at the top level, as in the next
    // envelope, only readRecordsFromResponse finds them, because readDataList looks no further
    // than data.
    const Json nested = parsed(R"({"code":0,"data":{"records":[{"id":1}]}})");
    EXPECT_EQ(readRecordsFromResponse(nested).size(), 1);
    EXPECT_EQ(readDataList(nested).size(), 1);
    const Json topLevel = parsed(R"({"code":0,"records":[{"id":1}]})");
    EXPECT_EQ(readRecordsFromResponse(topLevel).size(), 1);
    EXPECT_EQ(readDataList(topLevel).size(), 0);
    // A data object without records yields an empty list; the object itself is not taken for a
    // record.
    const Json onlyTotal = parsed(R"({"code":0,"data":{"total":3}})");
    EXPECT_TRUE(readRecordsFromResponse(onlyTotal).isEmpty());
    EXPECT_TRUE(readDataList(onlyTotal).isEmpty());
    // unwrapDataMap returns the data object when there is one and otherwise the whole envelope, so
    // a caller gets an object in both cases.
    EXPECT_EQ(unwrapDataMap(onlyTotal), parsed(R"({"total":3})"));
    EXPECT_EQ(unwrapDataMap(parsed(R"({"code":0})")), parsed(R"({"code":0})"));
    // Entries that are not objects become empty objects instead of being dropped, so the count
    // stays 3 and the positions match the response.
    const QList<Json> mixed = readDataList(parsed(R"({"data":[{"id":2},5,"x"]})"));
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed[1], Json::object());
    // The total inside data wins over the one beside it, 120 over 9. When data is a list, the
    // outer total is used, and it may be a number written as text.
    EXPECT_EQ(readInventoryPageTotal(parsed(R"({"data":{"total":120},"total":9})")), 120);
    EXPECT_EQ(readInventoryPageTotal(parsed(R"({"data":[],"total":"9"})")), 9);
}

TEST(InventoryNumbers, QuantityAndAmountTexts)
{
    // value is JSON text, so quotes inside it make a string. The other fields are the display
    // quantity, the fixed two-decimal text and the text put into an edit field.
    struct Case
    {
        const char *value;
        const char *quantity;
        const char *twoDecimals;
        const char *editText;
    };
    // The display quantity drops the decimals of a whole number and rounds others to two places,
    // while the edit text keeps the exact figure: 0.125 shows as 0.13 but is edited as 0.125.
    // Null, true and unreadable text count as 0.
    const Case cases[] = {
        {"3", "3", "3.00", "3"},
        {"\"3\"", "3", "3.00", "3"},
        {"\"3.0\"", "3", "3.00", "3"},
        {"2.5", "2.50", "2.50", "2.5"},
        {"\"12\"", "12", "12.00", "12"},
        {"null", "0", "0.00", "0"},
        {"\"abc\"", "0", "0.00", "0"},
        {"1234567", "1234567", "1234567.00", "1234567"},
        {"-3", "-3", "-3.00", "-3"},
        {"0.125", "0.13", "0.13", "0.125"},
        {"2.005", "2.01", "2.01", "2.005"},  // exact decimals, half up
        {"\" 7.50 \"", "7.50", "7.50", "7.5"},
        {"\"\u30008\u3000\"", "8", "8.00", "8"},  // full-width blanks
        {"\"1e3\"", "1000", "1000.00", "1000"},
        {"true", "0", "0.00", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const Json value = parsed(c.value);
        EXPECT_EQ(formatQuantity(value), c.quantity);
        EXPECT_EQ(formatTwoDecimals(inventoryNumber(value)), c.twoDecimals);
        EXPECT_EQ(formatQuantityText(value), c.editText);
    }
    // The second argument stands in for a null value only. A real 0 stays "0" and does not turn
    // into the fallback.
    EXPECT_EQ(formatQuantityText(Json(), "1"), "1");
    EXPECT_EQ(formatQuantityText(parsed("0"), "1"), "0");
}

TEST(InventoryNumbers, QuantityArithmeticIsExactAndChecked)
{
    // In binary floating point 0.1 × 3 gives 0.30000000000000004, so an exact 0.3 shows that the
    // arithmetic is decimal.
    EXPECT_EQ((q("0.1") * q("3")).shortestText(), "0.3");
    EXPECT_EQ((q("2") * q("3.5")).fixedText(2), "7.00");
    EXPECT_EQ((q("0.1") + q("0.2")).shortestText(), "0.3");
    // Comparison goes by value and ignores trailing zeros, so 1.50 equals 1.5.
    EXPECT_EQ(q("1.50").compareTo(q("1.5")), std::strong_ordering::equal);
    EXPECT_EQ(q("-0.01").compareTo(Quantity{}), std::strong_ordering::less);
    EXPECT_EQ(q("100").compareTo(q("99.999")), std::strong_ordering::greater);
    EXPECT_EQ(q("2.345").fixedText(2), "2.35");
    // A half is rounded away from zero on both sides: 2.345 gives 2.35 and -2.345 gives -2.35.
    EXPECT_EQ(q("-2.345").fixedText(2), "-2.35");
    EXPECT_EQ(q("12").fixedText(2), "12.00");
    EXPECT_EQ((q("9223372036854775807") * q("2")).shortestText(), "18446744073709551614");  // 128 bits
    EXPECT_EQ(inventoryNumberText("not a number", kestrin::ui::NumberKind::quantity), Quantity{});
    EXPECT_EQ(Quantity::fromJsonOrZero(parsed("true")), Quantity{});
    // The exact product is 1.5e-18. With 18 decimal places to hold it, the half is rounded up to
    // 2e-18.
    EXPECT_EQ((q("0.000000001") * q("0.0000000015")).shortestText(), "0.000000000000000002");  // 18 places, half up
    // A whole quantity is written with ".0", which is why the byte-exact bodies below expect 2.0
    // and 7.0.
    EXPECT_EQ(q("2").toJsonNumber().dump(), "2.0");
    EXPECT_EQ((q("0.1") * q("3")).toJsonNumber().dump(), "0.3");
}

TEST(InventoryLabels, BillTypesStatusesAndPaths)
{
    // The type is trimmed but matched with its case: " SALE " has a label, while "sale" comes back
    // as it stands, like the unknown MOVE. Empty text gets the general word 单据.
    EXPECT_EQ(inventoryBillTypeLabel(Json(" SALE ")), "销售出库");
    EXPECT_EQ(inventoryBillTypeLabel(Json("sale")), "sale");
    EXPECT_EQ(inventoryBillTypeLabel(Json("MOVE")), "MOVE");
    EXPECT_EQ(inventoryBillTypeLabel(Json("")), "单据");
    EXPECT_EQ(inventoryBillTypeLabel(Json("CHECK")), "库存盘点");
    // CHECK has a label but no entry screen, so callers must handle an empty result even for a
    // type that can be named.
    EXPECT_FALSE(inventoryEntryForBillType(Json("CHECK")).has_value());
    EXPECT_EQ(inventoryEntryForBillType(Json("PURCHASE_RETURN")), InventoryEntryKind::purchaseReturn);
    // Draft is the fallback status: 0, unreadable text and null give the same label and colour as
    // 1. Status 2 counts as audited, whether number or text.
    for (const char *status : {"1", "0", "\"x\"", "null"}) {
        EXPECT_EQ(inventoryStatusLabel(parsed(status)), "草稿") << status;
        EXPECT_EQ(inventoryStatusColour(parsed(status)), QColor("#D47A10"));
    }
    EXPECT_EQ(inventoryStatusLabel(parsed("\"2\"")), "已审核");
    EXPECT_EQ(inventoryStatusColour(parsed("2")), QColor("#16845B"));
    EXPECT_EQ(inventoryBillPath(InventoryDocumentKind::sale, 7), "/financial/inventory/sales/7");
    EXPECT_EQ(inventoryBillDeletePath(InventoryDocumentKind::purchase, 7), "/financial/inventory/purchases/7/delete");
    EXPECT_EQ(inventoryReturnAuditPath(InventoryReturnKind::sale, 9), "/financial/inventory/sale-returns/9/audit");
    EXPECT_EQ(inventoryReturnPagePath(InventoryReturnKind::purchase), "/financial/inventory/purchase-returns/page");
    EXPECT_EQ(inventoryReportPath(InventoryReportKind::stockFlow), "/financial/inventory/reports/stock-flow/page");
}

TEST(InventoryOptions, JoinsIdsAndPartnerFallback)
{
    const Json warehouse = parsed(R"({"id":" 3 ","code":"W1","name":"主仓"})");
    // The id is trimmed, and code and name are joined with a blank. Without a code the name stands
    // alone with no leading blank, and a numeric id becomes text.
    EXPECT_EQ(inventoryOptionFromJson(warehouse), (InventoryOption{"3", "W1 主仓"}));
    EXPECT_EQ(inventoryOptionFromJson(parsed(R"({"id":4,"name":"副仓"})")), (InventoryOption{"4", "副仓"}));
    EXPECT_EQ(productOptionFromJson(parsed(R"({"id":7,"code":"P7","name":"螺丝","spec":"M3"})")), (InventoryOption{"7", "P7 / 螺丝 / M3"}));
    // An option without a usable id is dropped, whether the id is empty or absent, since choosing
    // it could not identify anything.
    EXPECT_TRUE(inventoryOptionsOf({parsed(R"({"id":"","name":"无"})"), parsed(R"({"name":"无"})")}, inventoryOptionFromJson).isEmpty());
    // A partner that is already offered keeps its own label, so 乙 does not rename 甲, and a blank
    // id changes nothing. An unknown id is put in front of the list, labelled with the name or,
    // when that is empty, with the id itself.
    const QList<InventoryOption> offered{{"1", "甲"}};
    EXPECT_EQ(ensurePartnerOption(offered, "乙", "1"), offered);
    EXPECT_EQ(ensurePartnerOption(offered, "乙", "  "), offered);
    EXPECT_EQ(ensurePartnerOption(offered, "", "9"), (QList<InventoryOption>{{"9", "9"}, {"1", "甲"}}));
    EXPECT_EQ(ensurePartnerOption(offered, "乙", "9").first(), (InventoryOption{"9", "乙"}));
}

TEST(InventoryValues, IdsAndBillDates)
{
    // Text made of a whole number is sent as a JSON number, other text stays text, and blank
    // becomes null. "12.5" is not a whole number and so remains a string.
    EXPECT_EQ(toIdValue(" 12 "), Json(12));
    EXPECT_EQ(toIdValue("W-1"), Json("W-1"));
    EXPECT_EQ(toIdValue("12.5"), Json("12.5"));
    EXPECT_TRUE(toIdValue("  ").is_null());
    // Built from local time, so the expected day holds in any time zone. The milliseconds are
    // accepted as a number and as text.
    const qint64 millis = QDateTime(QDate(2026, 5, 10), QTime(8, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(parseBillDate(Json(QString::number(millis).toStdString())), QDate(2026, 5, 10));
    EXPECT_EQ(parseBillDate(Json(millis)), QDate(2026, 5, 10));
    EXPECT_EQ(parseBillDate(Json("2026-05-10")), QDate(2026, 5, 10));
    EXPECT_EQ(parseBillDate(Json("2026-05-10T23:10:00")), QDate(2026, 5, 10));
    // Text in another date layout gives no date at all, so day and month are not guessed at.
    EXPECT_FALSE(parseBillDate(Json("10/05/2026")).has_value());
    EXPECT_FALSE(parseBillDate(Json(" ")).has_value());
    EXPECT_EQ(kestrin::ui::dateOnly(QDateTime(QDate(2026, 5, 10), QTime(13, 5, 7))), QDateTime(QDate(2026, 5, 10), QTime(0, 0)));
}

TEST(InventoryStock, SharesLevelsAndAsOf)
{
    struct Share
    {
        qint64 normal, abnormal;
        int normalShare, abnormalShare;
    };
    // The normal share is rounded half up and the abnormal share is what remains to 100. For 1 and
    // 7 the exact shares are 12.5 and 87.5; rounding both would give 13 + 88 = 101, so the result
    // is 13 and 87. Two zeros give 0 and 0 without a division, and the last pair has a sum that
    // does not fit in qint64.
    for (const Share &s : {Share{2, 1, 67, 33}, Share{1, 2, 33, 67}, Share{0, 0, 0, 0}, Share{1, 7, 13, 87}, Share{5, 0, 100, 0}, Share{1, 1, 50, 50}, Share{1, 199, 1, 99},
                           Share{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 50, 50}}) {
        const StockShares shares = stockShares(s.normal, s.abnormal);
        EXPECT_EQ(shares.normal, s.normalShare) << s.normal << "/" << s.abnormal;
        EXPECT_EQ(shares.abnormal, s.abnormalShare);
    }
    struct Level
    {
        const char *row;
        const char *label;
    };
    // The checks have an order: nothing in stock, then too little, then too much. 101 with minimum
    // 200 and maximum 100 meets both limits and is reported as 库存不足. Reaching a limit already
    // counts, as 5 of 5 and 100 of 100 show, and a maximum of 0 means no limit.
    for (const Level &l : {Level{R"({"quantity":0})", "缺货"}, Level{R"({"quantity":-1})", "缺货"},
                           Level{R"({"quantity":5,"minStock":5})", "库存不足"},
                           Level{R"({"quantity":5,"minStock":0,"maxStock":0})", "正常"},
                           Level{R"({"quantity":100,"maxStock":100})", "库存过高"},
                           Level{R"({"quantity":101,"minStock":200,"maxStock":100})", "库存不足"},
                           Level{R"({"quantity":"0.5","minStock":"0.25"})", "正常"}})
        EXPECT_EQ(stockLevelStatus(parsed(l.row)).label, l.label) << l.row;
    // The pinned day decides what today is. No date counts as today, while tomorrow does not.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(10, 0)));
    EXPECT_TRUE(isStockDateToday(std::nullopt));
    EXPECT_TRUE(isStockDateToday(QDate(2026, 5, 10)));
    EXPECT_FALSE(isStockDateToday(QDate(2026, 5, 11)));
    EXPECT_EQ(stockAsOfMillis(QDate(2026, 5, 9)), QDateTime(QDate(2026, 5, 9), QTime(23, 59, 59, 0)).toMSecsSinceEpoch());
}

TEST(InventoryQueries, OnlyChosenFiltersTravelInOrder)
{
    InventoryListFilters list;
    list.status = 2;
    list.keyword = "   ";
    // Status is set before the keyword and the dates in this test but comes last in the query, so
    // the order is fixed by the builder and not by the assignments.
    EXPECT_EQ(queryText(inventoryListQuery(list)), "current=1&size=50&status=2");
    list.keyword = " B-1 ";
    list.startDate = QDate(2026, 5, 1);
    list.endDate = QDate(2026, 5, 31);
    EXPECT_EQ(queryText(inventoryListQuery(list)), "current=1&size=50&keyword=B-1&startDate=2026-05-01&endDate=2026-05-31&status=2");

    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(10, 0)));
    StockQueryFilters stock;
    // An as-of date equal to today adds no parameter. The day before is sent as the milliseconds
    // of its last second, after the warehouse.
    stock.asOfDate = QDate(2026, 5, 10);
    EXPECT_EQ(queryText(stockQuery(stock)), "current=1&size=50&groupBy=warehouse");
    stock.asOfDate = QDate(2026, 5, 9);
    stock.warehouseId = "3";
    EXPECT_EQ(queryText(stockQuery(stock)),
              "current=1&size=50&groupBy=warehouse&warehouseId=3&asOf=" +
                  QString::number(QDateTime(QDate(2026, 5, 9), QTime(23, 59, 59)).toMSecsSinceEpoch()));

    // A fresh ReportFilters has no dates, so none are sent. The month-to-date range seen on the
    // report page is therefore not a default of this struct.
    ReportFilters report;
    report.bizType = QStringLiteral("采购退货");
    EXPECT_EQ(queryText(reportQuery(report)), "current=1&size=50&bizType=采购退货");
}

TEST(InventoryBodies, NewPurchaseBillIsByteExact)
{
    auto line = std::make_shared<InventoryLineDraft>();
    line->productId = "7";
    line->productCode = "P7";
    line->productName = "螺丝";
    line->unit = "个";
    line->quantity = "2";
    line->price = "3.5";
    auto blank = std::make_shared<InventoryLineDraft>();  // no product: not sent, not summed
    blank->price = "9";
    // The header is filled by position: bill id, partner, warehouse, date, remark. No bill id
    // means no id key in the body. "12" becomes a number and "W-1" stays text, while the blank
    // remark and the unset spec are written as null. The total is 2 × 3.5 = 7.0.
    const Json body = inventoryBillBody({std::nullopt, "12", "W-1", QDate(2026, 5, 10), "  "}, {line, blank});
    EXPECT_EQ(QString::fromStdString(body.dump()),
              R"({"partnerId":12,"warehouseId":"W-1","billDate":"2026-05-10","remark":null,"details":[{"productId":7,"productCode":"P7","productName":"螺丝","spec":null,"unit":"个","quantity":2.0,"price":3.5,"amount":7.0,"remark":null}],"totalAmount":7.0})");
}

TEST(InventoryBodies, EditedBillKeepsIdsAndCostsAndSumsExactly)
{
    // The detail's own id and costPrice must survive the round trip, or saving an edited bill
    // would lose them. The null costAmount is not written back. The amount is 3 × 0.1 = 0.3
    // exactly.
    auto line = lineDraftFromBillDetail(parsed(R"({"id":41,"productId":"7","quantity":"3","price":0.1,"costPrice":1.25,"costAmount":null})"));
    EXPECT_EQ(line->quantity, "3");
    EXPECT_EQ(line->price, "0.1");
    const Json body = inventoryBillBody({88, "12", "5", QDate(2026, 5, 10), "备注"}, {line});
    EXPECT_EQ(QString::fromStdString(body.dump()),
              R"({"id":88,"partnerId":12,"warehouseId":5,"billDate":"2026-05-10","remark":"备注","details":[{"id":41,"productId":7,"productCode":null,"productName":null,"spec":null,"unit":null,"quantity":3.0,"price":0.1,"amount":0.3,"remark":null,"costPrice":1.25}],"totalAmount":0.3})");
    // A detail without a quantity starts at 1, not at 0.
    EXPECT_EQ(lineDraftFromBillDetail(parsed(R"({"productId":"7"})"))->quantity, "1");
    EXPECT_EQ(QString::fromStdString(salesOrderWriteBackBody(31, 8).dump()), R"({"saleId":31,"collaborationTaskId":8})");
    // A task id of 0 stands for no task, so its key is left out instead of being sent as 0.
    EXPECT_EQ(QString::fromStdString(salesOrderWriteBackBody(31, 0).dump()), R"({"saleId":31})");
}

TEST(InventoryBodies, SalesOrderLinesAndReturnBody)
{
    // Of the three items just the first survives: the second has no product and the third has
    // quantity 0. The order's unitPrice becomes the line's price.
    const QList<InventoryLinePtr> lines = linesFromSalesOrder(parsed(R"({"items":[
        {"id":3,"productId":"7","productName":"螺丝","quantity":4,"unitPrice":"2.5","costAmount":6},
        {"productId":"","quantity":2},{"productId":"8","quantity":0}]})"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->price, "2.5");
    EXPECT_EQ(QString::fromStdString(lines[0]->toDetailJson().dump()),
              R"({"id":3,"productId":7,"productCode":null,"productName":"螺丝","spec":null,"unit":null,"quantity":4.0,"price":2.5,"amount":10.0,"remark":null,"costAmount":6})");
    // When no item is usable the result is one blank line rather than an empty list, so callers
    // can count on having a line.
    const QList<InventoryLinePtr> none = linesFromSalesOrder(parsed(R"({"items":[{"productId":"8","quantity":0}]})"));
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0]->productId.isEmpty());

    // The starting quantity is the figure passed in, here 5, as the source detail carries none. It
    // is then lowered to 1.5, which makes the amount 1.5 × 3 = 4.5.
    ReturnLinePtr returned = returnLineFromSourceDetail(parsed(R"({"productId":"7","productCode":"P7","productName":"螺丝","price":3,"costPrice":2})"), q("5"));
    EXPECT_EQ(returned->quantity, "5");
    returned->quantity = "1.5";
    const Json body = inventoryReturnBody(InventoryReturnKind::sale,
                                          {std::nullopt, "31", "S-31", "12", "甲公司", "W-1", "主仓", QDate(2026, 5, 10), ""}, {returned});
    EXPECT_EQ(QString::fromStdString(body.dump()),
              R"({"sourceSaleId":31,"sourceBillNo":"S-31","partnerId":12,"partnerName":"甲公司","warehouseId":"W-1","warehouseName":"主仓","billDate":"2026-05-10","remark":null,"details":[{"productId":7,"productCode":"P7","productName":"螺丝","spec":null,"unit":null,"quantity":1.5,"price":3.0,"amount":4.5,"costPrice":2}],"totalAmount":4.5})");
}

TEST(InventoryBodies, AReturnLineAmountIsRoundedOnceAndEveryAcceptedFigureIsWritten)
{
    struct Case {
        const char *quantity;
        const char *price;
        const char *sent;
    };
    // The exact product is rounded once, to two places: 3 × 0.335 = 1.005 gives 1.01. Quantity and
    // price are written in full, and the last price has 21 significant digits, more than a double
    // can hold, so it has to be written as a decimal.
    const Case cases[] = {
        {"3", "0.335", R"("quantity":3.0,"price":0.335,"amount":1.01}],"totalAmount":1.01})"},
        {"12.12345678", "12.12345678", R"("quantity":12.12345678,"price":12.12345678,"amount":146.98}],"totalAmount":146.98})"},
        {"1", "9999999999999.12345678",
         R"("quantity":1.0,"price":9999999999999.12345678,"amount":9999999999999.12}],"totalAmount":9999999999999.12})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        // The source detail has no costPrice, so amount is the last key of the line and the
        // expected tails can run straight into the closing brackets.
        auto line = returnLineFromSourceDetail(parsed(R"({"productId":"7","productName":"螺丝"})"), q("99"));
        line->quantity = c.quantity;
        line->price = c.price;
        // Declared outside the macro, because the assignment happens inside EXPECT_NO_THROW and
        // the text is compared afterwards. A figure the writer refuses then fails its own case,
        // and the loop goes on.
        std::string text;
        EXPECT_NO_THROW(text = kestrin::backend::writeWireJson(inventoryReturnBody(
                            InventoryReturnKind::sale, {std::nullopt, "31", "S-31", "12", "甲", "W-1", "主仓", QDate(2026, 5, 10), ""},
                            {line})));
        EXPECT_TRUE(QString::fromStdString(text).endsWith(QString::fromUtf8(c.sent))) << text;
    }
}

TEST(InventoryBodies, ReturnLimitIsCheckedPerProduct)
{
    auto make = [](const char *id, const char *name, const char *quantity) {
        auto line = std::make_shared<ReturnLineDraft>();
        line->productId = id;
        line->productName = name;
        line->quantity = quantity;
        return line;
    };
    // Quantities are added up per product id before they are compared. Product 8 asks for exactly
    // its 1 and passes, while 3 + 2.5 = 5.5 of product 7 exceeds 5.
    const QMap<QString, Quantity> available{{"7", q("5")}, {"8", q("1")}};
    EXPECT_FALSE(firstExceedingReturnProduct({make("7", "螺丝", "3"), make("8", "垫片", "1")}, available).has_value());
    // Two lines of one product together ask for more than is returnable.
    EXPECT_EQ(firstExceedingReturnProduct({make("7", "螺丝", "3"), make("7", "螺丝", "2.5")}, available), "螺丝");
    // A product that is not in the map has nothing to return, so 1 is already too much. The result
    // is the product's name, and an empty name still counts as a finding: callers must test
    // has_value(), not the text.
    EXPECT_EQ(firstExceedingReturnProduct({make("9", "", "1")}, available), "");
    EXPECT_EQ(firstExceedingReturnProduct({make("7", "螺丝", "9999999999999"), make("7", "螺丝", "9999999999999")}, available),
              "螺丝");

    // Numbers the decimal type cannot hold name their line before anything is sent.
    struct Case {
        const char *quantity;
        const char *price;
        std::optional<QString> message;
    };
    // Quantity is judged before price, so "abc" with "x" reports the quantity. Text that cannot be
    // read gets a different message from a figure that reads but is too large. For the amount,
    // 10000000 × 1000000 = 1e13 is refused, while 1000000 × 9999999, just below it, passes.
    const Case cases[] = {
        {"2", "3.5", std::nullopt},
        {"1e30", "3.5", "第 2 行请输入有效数量"},
        {"2", "-1e30", "第 2 行请输入有效单价"},
        {"99999999999999999999", "2", "第 2 行数量超出可处理范围"},
        {"2", "1.123456789", "第 2 行单价最多保留八位小数"},
        {"abc", "x", "第 2 行请输入有效数量"},  // refused, never read as 0
        // Figures that read whose product is beyond what an amount holds: never sent as one.
        {"9999999999999", "9999999999999", "第 2 行金额超出可处理范围"},
        {"10000000", "1000000", "第 2 行金额超出可处理范围"},
        {"1000000", "9999999", std::nullopt},
    };
    for (const Case &c : cases) {
        // The first line is valid, so a message about 第 2 行 also proves that lines are numbered
        // from 1 and that the check goes on past a good line.
        auto first = make("7", "螺丝", "5");
        first->price = "1";
        auto second = make("8", "垫片", c.quantity);
        second->price = c.price;
        EXPECT_EQ(lineFigureProblem(QList<ReturnLinePtr>{first, second}), c.message) << c.quantity;
        // Bill lines go through the same cases. The first draft is blank and has no product, yet
        // the line after it is still number 2, so blank lines count in the numbering.
        auto billLine = std::make_shared<InventoryLineDraft>();
        billLine->quantity = c.quantity;
        billLine->price = c.price;
        EXPECT_EQ(lineFigureProblem(QList<InventoryLinePtr>{std::make_shared<InventoryLineDraft>(), billLine}),
                  c.message == "合计金额超出可处理范围" ? std::nullopt : c.message)
            << c.quantity;
    }
}

TEST(InventoryLayout, WidthThresholds)
{
    // The thresholds belong to the wider layout: 880 gives four columns and 879 two. Two groups
    // stay side by side even at 500.
    EXPECT_EQ(inventoryGroupColumns(879, 4), 2);
    EXPECT_EQ(inventoryGroupColumns(880, 4), 4);
    EXPECT_EQ(inventoryGroupColumns(500, 2), 2);
    // Metrics step from 4 to 2 columns below 850 and to 1 below 520. There are never more columns
    // than metrics, so a single one gets one column even at 1200.
    EXPECT_EQ(inventoryMetricColumns(850, 8), 4);
    EXPECT_EQ(inventoryMetricColumns(849, 8), 2);
    EXPECT_EQ(inventoryMetricColumns(520, 8), 2);
    EXPECT_EQ(inventoryMetricColumns(519, 8), 1);
    EXPECT_EQ(inventoryMetricColumns(1200, 1), 1);
    // The fields add up to 520, and 732 is the first width that fits, so 212 goes to whatever
    // stands beside and between them.
    EXPECT_TRUE(InventoryFilterBar::fitsOneRow({200, 160, 160}, 732));
    EXPECT_FALSE(InventoryFilterBar::fitsOneRow({200, 160, 160}, 731));
    // In a small window the dialog keeps 48 pixels clear in each direction, 800 - 48 = 752 and 600
    // - 48 = 552, even when more height is asked for. In a large one the requested height holds
    // and the width stops at 860.
    EXPECT_EQ(inventoryDialogSize(QSize(800, 600), 650), QSize(752, 552));
    EXPECT_EQ(inventoryDialogSize(QSize(800, 600), 560), QSize(752, 552));
    EXPECT_EQ(inventoryDialogSize(QSize(1400, 900), 560), QSize(860, 560));
    // The widths come to 500 of the 524 given, shared 1 : 3 : 1, so 24 pixels stay outside the
    // columns.
    const QList<int> widths = inventoryColumnWidths({{"a", 1}, {"b", 3}, {"c", 1, 100}}, 524);
    EXPECT_EQ(widths, (QList<int>{100, 300, 100}));
}
