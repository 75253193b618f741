// The branch conditions: operand comparison, structured rules with every operator, expression
// texts, and the choice of branches at a condition node.
#include "app/approval/process/condition_rules.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

namespace {

const Json kValues = json(R"({
    "amount": 20000, "amountText": " 1200 ", "small": 5000, "name": "Alpha Beta", "empty": "  ", "list": [],
    "items": [1], "flag": true, "flagText": "true", "date": "2026-05-01", "shortDate": "2026-5-1", "nothing": null,
    "zero": 0, "map": {}})");

QString resultText(const ConditionResult &result)
{
    return result ? (*result ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("undecided");
}

}  // namespace

TEST(ConditionRules, ComparesNumbersDatesAndTexts)
{
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    const Case cases[] = {
        {"10", R"(" 9 ")", 1},                 // a text that parses is a number
        {R"("10")", R"("9")", 1},
        {R"("0x10")", "15", 1},
        {R"("1e3")", "999.5", 1},
        {"2", "2.0", 0},
        {R"("abc")", R"("abd")", -1},
        {R"("B")", R"("a")", -1},              // code units: upper case first
        {"null", "100", 1},                    // "null" sorts after "100"
        {"null", "null", 0},
        {R"("true")", "true", 0},
        {"true", R"("trued")", -1},
        {R"("2026-05-01")", R"("2026-04-30T23:59")", 1},
        {R"("2026-05-01T08:00:00+08:00")", R"("2026-05-01T00:00:00Z")", 0},  // same instant
        {R"("2026-5-1")", R"("2026-10-01")", 1},  // one-digit month: compared as text ("5" > "1")
        {"[1]", R"("[1]")", 0},
    };
    for (const Case &c : cases) {
        const int result = compareConditionOperands(json(c.a), json(c.b));
        EXPECT_EQ(result < 0 ? -1 : (result > 0 ? 1 : 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(ConditionRules, RuleOperators)
{
    struct Case {
        const char *rule;
        const char *result;
    };
    const Case cases[] = {
        {R"({"fieldKey":"amount","operator":"GT","value":10000})", "true"},
        {R"({"fieldKey":"amount","operator":"gt","value":"20000"})", "false"},
        {R"({"fieldKey":"amount","operator":"GTE","value":"20000"})", "true"},
        {R"({"fieldKey":"small","operator":"LT","value":10000})", "true"},
        {R"({"fieldKey":"small","operator":"LTE","value":4999.99})", "false"},
        {R"({"fieldKey":"amountText","operator":"EQ","value":1200})", "true"},
        {R"({"fieldKey":"amountText","operator":"NE","value":"1200.0"})", "false"},
        {R"({"fieldKey":"amount","operator":"BETWEEN","value":20000,"valueTo":30000})", "true"},
        {R"({"fieldKey":"amount","operator":"between","value":1,"valueTo":19999})", "false"},
        {R"({"fieldKey":"missing","operator":"GT","value":100})", "true"},   // "null" against "100"
        {R"({"fieldKey":"missing","operator":"EQ"})", "true"},              // "null" against "null"
        {R"({"fieldKey":"flagText","operator":"EQ","value":true})", "true"},
        {R"({"fieldKey":"date","operator":"LT","value":"2026-05-02"})", "true"},
        {R"({"fieldKey":"empty","operator":"EMPTY"})", "true"},
        {R"({"fieldKey":"list","operator":"empty"})", "true"},
        {R"({"fieldKey":"nothing","operator":"EMPTY"})", "true"},
        {R"({"fieldKey":"missing","operator":"EMPTY"})", "true"},
        {R"({"fieldKey":"zero","operator":"EMPTY"})", "false"},
        {R"({"fieldKey":"map","operator":"EMPTY"})", "false"},
        {R"({"fieldKey":"items","operator":"NOT_EMPTY"})", "true"},
        {R"({"fieldKey":"name","operator":"CONTAINS","value":"a B"})", "true"},
        {R"({"fieldKey":"name","operator":"CONTAINS","value":"alpha"})", "false"},   // not case-folded
        {R"({"fieldKey":"name","operator":"CONTAINS"})", "true"},                    // missing value: ""
        {R"({"fieldKey":"name","operator":"NOT_CONTAINS","value":"Gamma"})", "true"},
        {R"({"fieldKey":"name","operator":"STARTS_WITH","value":"Alpha "})", "true"},
        {R"({"fieldKey":"name","operator":"ENDS_WITH","value":"Beta"})", "true"},
        {R"({"fieldKey":"name","operator":"ENDS_WITH","value":"Alpha Beta!"})", "false"},
        {R"({"fieldKey":"missing","operator":"STARTS_WITH","value":"nu"})", "true"},  // missing reads "null"
        {R"({"fieldKey":"amount","operator":"CONTAINS","value":200})", "true"},
        {R"({"fieldKey":"amount","operator":"LIKE","value":1})", "undecided"},
        {R"({"fieldKey":" ","operator":"EQ","value":1})", "undecided"},
        {R"({"fieldKey":"amount"})", "undecided"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resultText(evaluateConditionRule(json(c.rule), kValues)), QString::fromUtf8(c.result)) << c.rule;
}

TEST(ConditionRules, RuleSetsCombineDecidedRules)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"rules":[{"fieldKey":"amount","operator":"GT","value":1},{"fieldKey":"small","operator":"GT","value":9999}]})", "false"},
        {R"({"logic":"or","rules":[{"fieldKey":"amount","operator":"GT","value":1},{"fieldKey":"small","operator":"GT","value":9999}]})", "true"},
        {R"({"logic":"XOR","rules":[{"fieldKey":"amount","operator":"GT","value":1}]})", "true"},
        {R"({"rules":[{"fieldKey":"amount","operator":"LIKE"},{"fieldKey":"amount","operator":"GT","value":1}]})", "true"},
        {R"({"rules":[{"fieldKey":"amount","operator":"LIKE"}]})", "undecided"},
        {R"({"rules":[]})", "undecided"},
        {R"({"logic":"AND"})", "undecided"},
        {R"({"rules":"[{\"fieldKey\":\"amount\",\"operator\":\"GT\",\"value\":1}]"})", "true"},
    };
    for (const auto &[config, result] : cases)
        EXPECT_EQ(resultText(evaluateConditionConfig(json(config), kValues)), QString::fromUtf8(result)) << config;
}

TEST(ConditionRules, Expressions)
{
    const std::pair<const char *, const char *> cases[] = {
        {"${form.amountText >= 1000}", "true"},
        {"  ${ form.amount == 20000 }  ", "true"},
        {"form.amount!=20000", "false"},
        {"form.small<5000", "false"},
        {"form.small<=5000", "true"},
        {"form.small>4999", "true"},
        {"form['name'] == 'Alpha Beta'", "true"},
        {"form[\"name\"]=='Alpha'", "false"},
        {"form['amountText'] == '1200'", "true"},      // a quoted number still compares as a number
        {"form['name'].trim() == 'Alpha Beta'", "true"},  // text after the bracket is ignored
        {"form.flag == true", "true"},
        {"form.name == \"Alpha Beta\"", "false"},      // double quotes stay part of the text
        {"form.missing > 100", "true"},
        {"form.missing == '", "false"},                 // one quote is a one-character text
        {"amount > 1", "undecided"},                    // a bare field name
        {"vars.amount > 1", "undecided"},
        {"form.amount", "undecided"},
        {"isEmpty(form.empty)", "true"},
        {"${isEmpty(form['items'])}", "false"},
        {"isNotEmpty(form.items)", "true"},
        {"isNotEmpty(form.missing)", "false"},
        {"isEmpty(amount)", "undecided"},
        {"IsEmpty(form.empty)", "undecided"},
        {"   ", "undecided"},
    };
    for (const auto &[expression, result] : cases) {
        EXPECT_EQ(resultText(evaluateConditionExpression(QString::fromUtf8(expression), kValues)), QString::fromUtf8(result))
            << expression;
    }
    EXPECT_EQ(resultText(evaluateConditionExpression(std::nullopt, kValues)), QStringLiteral("undecided"));
    EXPECT_EQ(parseConditionLiteral(QStringLiteral("'1200'")), Json("1200"));
    EXPECT_EQ(parseConditionLiteral(QStringLiteral(" 12.5 ")), Json(12.5));
    EXPECT_EQ(formFieldKeyOfPath(QStringLiteral("form[\"a b\"]")), QStringLiteral("a b"));
    EXPECT_EQ(formFieldKeyOfPath(QStringLiteral("form.a-b")), std::nullopt);
}

TEST(ConditionRules, BranchChoiceAtAConditionNode)
{
    auto edge = [](const char *target, std::optional<qint64> priority, const char *config, const char *expression = nullptr) {
        ProcessGraphEdge e;
        e.source = QStringLiteral("c");
        e.target = QString::fromUtf8(target);
        e.priority = priority;
        e.conditionConfig = json(config);
        if (expression)
            e.expression = QString::fromUtf8(expression);
        return e;
    };
    auto targets = [](const QList<ProcessGraphEdge> &edges) {
        QStringList ids;
        for (const ProcessGraphEdge &e : edges)
            ids.append(e.target);
        return ids.join(QLatin1Char(','));
    };
    const char *bigAmount = R"({"rules":[{"fieldKey":"amount","operator":"GT","value":10000}]})";
    const Json big = json(R"({"amount":20000})");
    const Json small = json(R"({"amount":5000})");

    // A single edge is followed unevaluated.
    EXPECT_EQ(targets(selectConditionEdges({edge("x", 1, bigAmount)}, small)), QStringLiteral("x"));
    // The first edge matches; the second has nothing to decide.
    EXPECT_EQ(targets(selectConditionEdges({edge("x", 1, bigAmount), edge("y", 2, "{}")}, big)), QStringLiteral("x"));
    // Nothing matches: the edge of the smallest priority.
    EXPECT_EQ(targets(selectConditionEdges({edge("y", 2, "{}"), edge("x", 1, bigAmount)}, small)), QStringLiteral("x"));
    // Every matching edge by priority, a missing one counted as 2^30; undecided rules fall back to the expression.
    EXPECT_EQ(targets(selectConditionEdges({edge("p", std::nullopt, "{}", "form.amount > 1"), edge("q", 2, bigAmount),
                                            edge("r", 1, R"({"rules":[{"fieldKey":"amount","operator":"LIKE"}]})", "form.amount > 1"),
                                            edge("s", 0, "{}", "form.amount < 1")},
                                           big)),
              QStringLiteral("r,q,p"));
    // Ties keep document order.
    EXPECT_EQ(targets(selectConditionEdges({edge("b", 5, "{}"), edge("a", 5, "{}")}, big)), QStringLiteral("b"));
}
