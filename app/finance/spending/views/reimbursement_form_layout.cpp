#include "app/finance/spending/views/reimbursement_form_layout.h"

#include <QHash>

namespace kestrin::finance {

namespace {

QString codeOrDaily(const QString &code, const QStringList &known)
{
    return known.contains(code) ? code : QStringLiteral("EXP01");
}

const QStringList kCodes = {"EXP01", "EXP02", "EXP03", "EXP04", "EXP05", "EXP06", "EXP07", "EXP08"};

}  // namespace

QString reimbursementCategoryGuide(const QString &code)
{
    static const QHash<QString, QString> guides = {
        {"EXP01", "办公用品、快递费、打印复印费、低值易耗品等小额高频支出。"},
        {"EXP02", "因公出差的交通、住宿、补助等，必须关联已审批通过的出差申请。"},
        {"EXP03", "宴请客户、赠送礼品、商务接待等，需说明招待对象及事由。"},
        {"EXP04", "市内办事产生的打车、公交、地铁等交通费用。"},
        {"EXP05", "手机话费、网络费等补贴或实报实销，通常存在月度限额。"},
        {"EXP06", "员工培训课程、会议场地、会议餐饮等，建议关联培训/会议申请。"},
        {"EXP07", "私车公用油费、停车费、过路费或公车维修保养费用。"},
        {"EXP08", "小额零星采购，需说明采购用途和物品明细，非合同采购。"},
    };
    return guides.value(codeOrDaily(code, kCodes));
}

QStringList reimbursementCategoryRules(const QString &code)
{
    static const QHash<QString, QStringList> rules = {
        {"EXP01", {"小额高频支出", "无需事前申请", "至少上传一张发票或收据"}},
        {"EXP02", {"必须关联出差申请单", "支持交通/住宿/餐补混合报销", "差旅补助可单独计入"}},
        {"EXP03", {"需说明招待对象", "需记录招待人数", "支持人均标准提示"}},
        {"EXP04", {"起点终点清晰", "适合零散办事交通", "支持与差旅独立核算"}},
        {"EXP05", {"按月份归集", "支持月度限额校验", "一般单月单号码报销"}},
        {"EXP06", {"培训/会议名称明确", "参加时间与地点必填", "可关联事前申请单"}},
        {"EXP07", {"需记录车牌号", "建议补充里程记录", "可上传加油票或 ETC 记录"}},
        {"EXP08", {"说明采购用途", "支持数量×单价自动计算", "适用于非合同小额采购"}},
    };
    return rules.value(codeOrDaily(code, kCodes));
}

QString businessSectionTitle(const QString &code)
{
    static const QHash<QString, QString> titles = {
        {"EXP02", "差旅信息"},     {"EXP03", "招待信息"}, {"EXP04", "市内交通信息"}, {"EXP05", "通讯信息"},
        {"EXP06", "会议/培训信息"}, {"EXP07", "车辆信息"}, {"EXP08", "采购信息"},
    };
    return titles.value(code, QStringLiteral("日常费用信息"));
}

QList<BusinessFieldLayout> businessFieldLayout(const QString &code)
{
    static const QHash<QString, QList<BusinessFieldLayout>> layouts = {
        {"EXP02",
         {{"关联出差申请", "travelApplicationNo", true, "从已审批通过的出差申请中填写或粘贴单号"},
          {"出差起止时间", "travelRange", true, "例如：2026-04-18 08:00 至 2026-04-19 22:30"},
          {"出差地点", "travelLocation", true, "例如：深圳 → 上海 → 苏州"},
          {"差旅补助", "travelAllowance", false, "如有补助可填写", FinanceInputKind::amount},
          {"报销事由", "summary", true, "例如：华东客户拜访差旅费用，含高铁、住宿及市内交通", std::nullopt, 4}}},
        {"EXP03",
         {{"招待对象", "hospitalityObject", true, "客户名称 / 单位名称"},
          {"招待地点", "hospitalityLocation", true, "如：福田香格里拉大酒店"},
          {"招待人数", "hospitalityCount", true, "请输入招待人数", FinanceInputKind::count},
          {"陪同人数", "companionCount", false, "请输入陪同人数", FinanceInputKind::count},
          {"人均标准", "hospitalityStandard", false, "如有标准可填写", FinanceInputKind::amount},
          {"招待事由", "summary", true, "例如：宴请华南区域重点客户，沟通年度合作方案", std::nullopt, 4}}},
        {"EXP04", {{"办事说明", "cityReason", true, "例如：前往税务局办事 / 客户现场支持", std::nullopt, 4}}},
        {"EXP05",
         {{"费用月份", "feeMonth", true, "例如：2026-04"},
          {"手机号码", "phoneNumber", true, "请输入报销对应号码"},
          {"报销事由", "summary", true, "说明费用月份、号码归属及是否补贴/实报实销", std::nullopt, 4}}},
        {"EXP06",
         {{"培训/会议名称", "meetingName", true, "请输入培训课程或会议名称"},
          {"主办单位", "organizer", false, "可选，填写主办单位"},
          {"参加时间", "meetingRange", true, "例如：2026-04-10 至 2026-04-12"},
          {"参加地点", "meetingLocation", true, "请输入会议/培训地点"},
          {"关联申请单", "meetingApplicationNo", false, "如有事前申请可填写申请单号"}}},
        {"EXP07",
         {{"车牌号", "carPlateNo", true, "例如：粤B12345"},
          {"车辆用途", "vehicleUsage", true, "例如：拜访客户 / 外出办事"},
          {"起止里程", "mileageRange", false, "例如：13250km - 13410km"}}},
        {"EXP08",
         {{"采购事由", "summary", true, "说明采购什么、用于何处、为什么走零星报销", std::nullopt, 4},
          {"供应商/商家", "supplierName", true, "请输入供应商或商家名称"}}},
    };
    return layouts.value(code, {{"报销事由", "summary", true, "概括说明本次日常费用的发生背景", std::nullopt, 4}});
}

QList<LineColumnLayout> expenseLineColumns(const QString &code)
{
    const LineColumnLayout amount{LineColumn::amount, "金额", true, "请输入金额"};
    const LineColumnLayout remark{LineColumn::remark, "明细说明", false, "请输入明细说明"};
    const auto date = [](const char *label) { return LineColumnLayout{LineColumn::date, label}; };
    const auto choice = [](const char *label, QStringList options) {
        return LineColumnLayout{LineColumn::itemChoice, label, true, QString(), std::move(options)};
    };
    if (code == "EXP02")
        return {date("费用日期"), choice("费用类型", {"机票", "火车票", "高铁", "住宿", "市内交通", "餐补", "其他"}),
                {LineColumn::route, "出发地 → 目的地", false, "交通类填写"},
                {LineColumn::nights, "住宿天数", false, "住宿类填写"}, amount};
    if (code == "EXP03")
        return {date("费用日期"), choice("费用项目", {"餐饮", "礼品", "娱乐", "其他"}), amount, remark};
    if (code == "EXP04")
        return {date("出行日期"), {LineColumn::route, "起点 - 终点", true, "如：公司 → 税务局"},
                {LineColumn::transportMode, "交通方式", true, QString(), {"出租车", "网约车", "地铁", "公交"}}, amount};
    if (code == "EXP05")
        return {choice("费用项目", {"月租费", "流量费", "通话费"}), amount};
    if (code == "EXP06")
        return {choice("费用项目", {"培训费", "会议费", "资料费", "餐费", "住宿"}), amount, remark};
    if (code == "EXP07")
        return {date("费用日期"), choice("费用类型", {"燃油费", "过路费", "停车费", "维修保养", "保险"}), amount, remark};
    if (code == "EXP08")
        return {date("采购日期"), {LineColumn::itemText, "物品名称", true, "请输入物品名称"},
                {LineColumn::quantity, "数量", true, "请输入数量"}, {LineColumn::unitPrice, "单价", true, "请输入单价"},
                {LineColumn::computedAmount, "金额", true, "自动计算"}};
    return {date("费用日期"), {LineColumn::itemText, "费用项目", true, "如：打印纸 / 快递费"}, amount, remark};
}

CategoryTileLook categoryTileLook(const QString &code)
{
    static const QHash<QString, CategoryTileLook> looks = {
        {"EXP01", {"receipt_long", QColor(0x1e, 0x6f, 0xd9), QColor(0xe8, 0xf1, 0xfd)}},
        {"EXP02", {"flight_takeoff", QColor(0x0e, 0x9f, 0x6e), QColor(0xe6, 0xf6, 0xef)}},
        {"EXP03", {"groups", QColor(0xd9, 0x6c, 0x1e), QColor(0xfd, 0xf0, 0xe6)}},
        {"EXP04", {"route", QColor(0x6b, 0x4e, 0xd9), QColor(0xef, 0xeb, 0xfc)}},
        {"EXP05", {"phone_iphone", QColor(0x00, 0x8c, 0xa8), QColor(0xe5, 0xf5, 0xf8)}},
        {"EXP06", {"slideshow", QColor(0xc2, 0x3b, 0x6b), QColor(0xfa, 0xe9, 0xef)}},
        {"EXP07", {"directions_car", QColor(0x4f, 0x6b, 0x2e), QColor(0xee, 0xf3, 0xe8)}},
        {"EXP08", {"shopping_bag", QColor(0xa8, 0x6b, 0x00), QColor(0xfb, 0xf3, 0xe2)}},
    };
    return looks.value(code, looks.value(QStringLiteral("EXP01")));
}

int categoryPickerColumns(int width)
{
    if (width >= 980)
        return 4;
    if (width >= 680)
        return 3;
    return width >= 420 ? 2 : 1;
}

}  // namespace kestrin::finance
