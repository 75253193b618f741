#include "app/business/analysis/analysis_data.h"
#include "app/ui/format/amount_format.h"

#include <QRegularExpression>
#include <QSet>

namespace kestrin::business {

namespace {

using backend::jsonAt;

const QString kEmDash = QStringLiteral("—");

}  // namespace

const AnalysisKindInfo &analysisKindInfo(BusinessAnalysisKind kind)
{
    static const AnalysisKindInfo infos[] = {
        {QStringLiteral("客户分析"), QStringLiteral("/biz/analysis/party"), QStringLiteral("##CU##"), QStringLiteral("客户总数"),
         QStringLiteral("家"), 2, QStringLiteral("客户分层结构"), QStringLiteral("头部客户贡献"), QStringLiteral("头部客户贡献"),
         QStringLiteral("重点客户"), 840},
        {QStringLiteral("销售分析"), QStringLiteral("/biz/analysis/sales"), QStringLiteral("##SF##"), QStringLiteral("订单总数"),
         QStringLiteral("单"), 3, QStringLiteral("订单阶段分布"), QStringLiteral("销售负责人排行"), QStringLiteral("销售负责人排行"),
         QStringLiteral("重点订单"), 840},
        {QStringLiteral("项目分析"), QStringLiteral("/biz/analysis/project"), QStringLiteral("##PJ##"), QStringLiteral("项目总数"),
         QStringLiteral("个"), 3, QStringLiteral("项目阶段分布"), QStringLiteral("重点关注项目"), QStringLiteral("项目经理排行"),
         QStringLiteral("重点项目"), 840},
        {QStringLiteral("回款分析"), QStringLiteral("/biz/analysis/receivable"), QStringLiteral("##RC##"), QStringLiteral("回款笔数"),
         QStringLiteral("笔"), 5, QStringLiteral("回款状态分布"), QStringLiteral("待收款客户"), QStringLiteral("待收款客户"),
         QStringLiteral("重点回款计划"), 980},
    };
    return infos[int(kind)];
}

AnalysisQuery buildAnalysisQuery(BusinessAnalysisKind kind, const AnalysisFilters &f)
{
    auto id = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QString(); };
    auto code = [](const std::optional<int> &v) { return v ? QString::number(*v) : QString(); };
    AnalysisQuery entries;
    switch (kind) {
    case BusinessAnalysisKind::sales:
        entries = {{"partyId", id(f.partyId)}, {"ownerId", id(f.ownerId)}, {"orderNo", f.orderNo.trimmed()}};
        break;
    case BusinessAnalysisKind::project:
        if (!f.projectName.trimmed().isEmpty())
            entries.append({"projectName", f.projectName.trimmed()});
        entries += AnalysisQuery{{"partyId", id(f.partyId)}, {"managerId", id(f.managerId)}, {"projectNo", f.projectNo.trimmed()}};
        break;
    case BusinessAnalysisKind::customer:
        entries = {{"customerType", code(f.customerType)}, {"status", code(f.partyStatus)}, {"partyName", f.partyName.trimmed()}};
        break;
    case BusinessAnalysisKind::receivable:
        entries = {{"partyId", id(f.partyId)}, {"status", code(f.receivableStatus)}};
        break;
    }
    entries.removeIf([](const QPair<QString, QString> &e) { return e.first.isEmpty() || e.second.trimmed().isEmpty(); });
    return entries;
}

int countActiveAnalysisFilters(const AnalysisFilters &f)
{
    int count = 0;
    for (const QString *text : {&f.orderNo, &f.projectNo, &f.projectName, &f.partyName})
        count += text->trimmed().isEmpty() ? 0 : 1;
    for (const auto *id : {&f.partyId, &f.ownerId, &f.managerId})
        count += id->has_value() ? 1 : 0;
    for (const auto *code : {&f.customerType, &f.partyStatus, &f.receivableStatus})
        count += code->has_value() ? 1 : 0;
    return count;
}

QList<QPair<int, QString>> customerTypeChoices()
{
    return {{1, QStringLiteral("企业单位")}, {2, QStringLiteral("个人个体")}, {3, QStringLiteral("其他")},
            {4, QStringLiteral("行政单位")}, {5, QStringLiteral("事业单位")}, {6, QStringLiteral("行业协会")},
            {7, QStringLiteral("社会团体")}, {8, QStringLiteral("农村组织")}};
}

QList<QPair<int, QString>> partyStatusChoices()
{
    return {{1, QStringLiteral("合作中")}, {2, QStringLiteral("暂停合作")}, {3, QStringLiteral("终止合作")}};
}

QList<QPair<int, QString>> receivableStatusChoices()
{
    return {{1, QStringLiteral("未开始")}, {2, QStringLiteral("待收款")}, {3, QStringLiteral("部分收款")},
            {4, QStringLiteral("已收款")}, {5, QStringLiteral("已逾期")}};
}

QString groupLongNumbersInText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral("-") || t.contains(QLatin1Char('%')))
        return text;
    static const QRegularExpression longNumber(QStringLiteral("-?[0-9]{4,}(?:\\.[0-9]+)?"));
    QString out;
    qsizetype last = 0;
    auto it = longNumber.globalMatch(t);
    while (it.hasNext()) {
        const auto match = it.next();
        out += t.mid(last, match.capturedStart() - last);
        out += ui::groupThousands(match.captured());
        last = match.capturedEnd();
    }
    out += t.mid(last);
    return out;
}

QStringList splitFocusTarget(const QString &text, const QString &marker, int parts)
{
    const QStringList pieces = text.trimmed().split(marker);
    QStringList out;
    for (int i = 0; i < parts; ++i) {
        const QString piece = i < pieces.size() ? pieces[i].trimmed() : QString();
        out.append(piece.isEmpty() ? kEmDash : piece);
    }
    return out;
}

QString focusAdviceText(const QString &signal)
{
    const QString s = signal.trimmed();
    auto any = [&](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (s.contains(QString::fromUtf8(w)))
                return true;
        return false;
    };
    if (any({"项目逾期"}) || (s.contains(QStringLiteral("验收")) && s.contains(QStringLiteral("回款")) && s.contains(QStringLiteral("拖"))))
        return QStringLiteral("项目已逾期，请确认交付、验收与回款计划。");
    if (any({"还没到账", "未到账", "没到账"}))
        return QStringLiteral("款项未到账，请确认回款进展。");
    if (any({"回款逾期", "逾期回款", "尽快催", "催一下", "去催"}))
        return QStringLiteral("回款已逾期，请及时跟进处理。");
    if (any({"最近没有在谈的业务", "主动联系"}))
        return QStringLiteral("近期无跟进记录，建议确认维护计划。");
    return s;
}

QList<AnalysisColumn> analysisFocusColumns(BusinessAnalysisKind kind)
{
    switch (kind) {
    case BusinessAnalysisKind::customer:
        return {{"客户编号", 2}, {"客户名称", 3}, {"说明", 4}, {"负责人", 2}};
    case BusinessAnalysisKind::sales:
        return {{"订单编号", 2}, {"客户名称", 3}, {"订单内容", 3}, {"说明", 4}, {"负责人", 2}};
    case BusinessAnalysisKind::project:
        return {{"项目编号", 2}, {"客户名称", 3}, {"项目名称", 3}, {"说明", 4}, {"负责人", 2}};
    case BusinessAnalysisKind::receivable:
        return {{"客户编号", 2}, {"客户名称", 3}, {"来源分类", 2}, {"来源单据", 3},
                {"计划回款", 2}, {"金额", 2, true}, {"说明", 3}};
    }
    return {};
}

FocusRow focusRowCells(const Json &item, BusinessAnalysisKind kind)
{
    const AnalysisKindInfo &info = analysisKindInfo(kind);
    const QStringList part = splitFocusTarget(textOr(jsonAt(item, "target")), info.focusMarker, info.focusParts);
    QString advice = focusAdviceText(textOr(jsonAt(item, "signal")));
    if (advice.isEmpty())
        advice = kEmDash;
    const QString owner = textOr(jsonAt(item, "owner"), kEmDash);
    FocusRow row;
    row.actionPath = textOr(jsonAt(item, "actionPath"));
    switch (kind) {
    case BusinessAnalysisKind::customer:
        row.cells = {part[0], part[1], advice, owner};
        break;
    case BusinessAnalysisKind::sales:
    case BusinessAnalysisKind::project:
        row.cells = {part[0], part[1], part[2], advice, owner};
        break;
    case BusinessAnalysisKind::receivable:
        row.cells = {part[0], owner, part[1], part[2], part[3], groupLongNumbersInText(part[4]), advice};
        break;
    }
    return row;
}

std::optional<AnalysisTarget> parseAnalysisTarget(const QString &actionPath)
{
    const QString path = actionPath.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    static const std::pair<QRegularExpression, AnalysisTarget::Kind> patterns[] = {
        {QRegularExpression(QStringLiteral("/biz-manage/customer-detail/([0-9]+)$")), AnalysisTarget::Kind::customer},
        {QRegularExpression(QStringLiteral("/biz-manage/ledger/sales-order-detail/([0-9]+)$")), AnalysisTarget::Kind::salesOrder},
        {QRegularExpression(QStringLiteral("/biz-manage/ledger/project-detail/([0-9]+)$")), AnalysisTarget::Kind::project},
    };
    for (const auto &[pattern, kind] : patterns) {
        const auto match = pattern.match(path);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 id = match.captured(1).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return AnalysisTarget{kind, id};
    }
    return AnalysisTarget{AnalysisTarget::Kind::unknown, 0};
}

QString analysisRefreshTime(const Json &reply)
{
    QString time = textOr(jsonAt(reply, "refreshTime"));
    const qsizetype t = time.indexOf(QLatin1Char('T'));
    if (t >= 0)
        time.replace(t, 1, QLatin1Char(' '));
    return time;
}

QList<Json> analysisList(const Json &reply, const char *key)
{
    QList<Json> out;
    const Json &list = jsonAt(reply, key);
    if (list.is_array())
        for (const Json &element : list)
            out.append(backend::asStringKeyedMap(element));
    return out;
}

QList<AnalysisMetric> analysisMetricCards(const Json &reply)
{
    static const QColor accents[] = {QColor("#245493"), QColor("#16845B"), QColor("#D47A10"), QColor("#7C3AED")};
    QList<AnalysisMetric> cards;
    const QList<Json> items = analysisList(reply, "metricCards");
    for (int i = 0; i < items.size(); ++i)
        cards.append({textOr(jsonAt(items[i], "label"), QStringLiteral("-")),
                      groupLongNumbersInText(textOr(jsonAt(items[i], "value"), QStringLiteral("-"))),
                      groupLongNumbersInText(textOr(jsonAt(items[i], "subValue"))), accents[i % 4]});
    return cards;
}

QStringList analysisInsights(const Json &reply)
{
    QStringList out;
    const Json &list = jsonAt(reply, "insights");
    if (list.is_array())
        for (const Json &element : list)
            if (QString text = textOr(element); !text.isEmpty())
                out.append(text);
    return out;
}

qint64 readIntOrZero(const Json &value) { return backend::readIntValue(value).value_or(0); }

QString formatAnalysisRate(double rate)
{
    if (!(rate > 0))
        return QStringLiteral("0%");
    const double v = rate <= 1 ? rate * 100 : rate;
    const bool whole = std::fmod(v, 1.0) == 0.0;
    return QString::number(v, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

QString joinRankDetails(const QString &subtitle, const QString &secondary, const QString &note)
{
    QStringList parts;
    for (const QString *text : {&subtitle, &secondary, &note}) {
        const QString grouped = groupLongNumbersInText(text->trimmed());
        if (!grouped.isEmpty() && grouped != kEmDash)
            parts.append(grouped);
    }
    return parts.join(QStringLiteral(" · "));
}

QString analysisFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &apiError) {
        return apiError.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what()).remove(QLatin1Char(')'));
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString analysisPartyLabel(const Json &record)
{
    const QString name = firstNonBlankText({jsonAt(record, "partyName"), jsonAt(record, "name")}, QStringLiteral("客户"));
    const QString code = textOr(jsonAt(record, "partyCode"));
    return code.isEmpty() ? name : name + QStringLiteral("（") + code + QStringLiteral("）");
}

QList<SelectOption> parsePartyOptions(const Json &reply)
{
    QList<SelectOption> out;
    for (const Json &record : readResponseRecords(reply)) {
        const qint64 id = readIntOrZero(jsonAt(record, "id"));
        const QString label = analysisPartyLabel(record);
        if (id > 0 && !label.isEmpty())
            out.append({id, label});
    }
    return out;
}

QCoro::Task<QList<SelectOption>> fetchAnalysisPartyOptions(backend::ApiClientPtr client, QString keyword)
{
    if (!client)
        co_return QList<SelectOption>{};
    backend::QueryMap query{{QStringLiteral("current"), QStringLiteral("1")}, {QStringLiteral("size"), QStringLiteral("100")}};
    if (!keyword.trimmed().isEmpty())
        query.emplace_back(QStringLiteral("keyword"), keyword.trimmed());
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/party/page"), query);
    co_return parsePartyOptions(reply);
}

}  // namespace kestrin::business
