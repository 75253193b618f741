/*
 * Builds the widget for one card block of a reply. buildAiBlockCard picks the kind and sends
 * generic or empty blocks to genericCard, which prints plain lines; the other kinds get a header
 * with icon, title and status, then a result card per item from resultItem. Since items are loose
 * JSON, each displayed field is looked up through a list of candidate keys, and a field that is
 * not found is left out or replaced by a fallback. Widgets are built once from the block and hold
 * no link back to it.
 */
#include "app/assistant/views/ai_block_cards.h"

#include "app/assistant/ai_card_rules.h"
#include "app/messaging/views/assistant_views.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrin::assistant {

namespace {

// Limits both card forms; further items are dropped without a hint that there are more.
constexpr int kShownItems = 3;

// What sets one kind apart on screen. key becomes part of the card's object name, and rowTitle is
// the title of an item that has none of its own.
struct KindLook {
    const char *key;
    QString icon;
    QColor accent;
    QColor tint;
    QString rowTitle;
};

KindLook lookOf(AiCardKind kind)
{
    switch (kind) {
    case AiCardKind::approval:
        return {"approval", QStringLiteral("checklist"), QColor(0x25, 0x63, 0xEB), QColor(0xE8, 0xF0, 0xFF), QStringLiteral("审批项")};
    case AiCardKind::budget:
        return {"budget", QStringLiteral("bar_chart"), QColor(0x7C, 0x3A, 0xED), QColor(0xF1, 0xEA, 0xFF), QStringLiteral("预算项")};
    // Generic blocks are turned away before lookOf is called, so this branch serves the business
    // kind.
    default:
        return {"business", QStringLiteral("receipt_long"), QColor(0x05, 0x96, 0x69), QColor(0xE6, 0xF7, 0xF0), QStringLiteral("业务项")};
    }
}

QLabel *textLabel(const QString &text, qreal size, int weight, const QColor &colour, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(messaging::style::messageViewFont(size, weight));
    QPalette palette = label->palette();
    // WindowText is the palette role a QLabel draws its text in, so the colour needs no style
    // sheet that could clash with the card's own.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A label in a 58 px column beside its value; nothing for a blank value.
QWidget *aiLabelRow(const QString &label, const std::optional<QString> &value, QWidget *parent)
{
    if (!value || value->trimmed().isEmpty())
        return nullptr;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ai-label-row"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel *name = textLabel(label, 12, QFont::Normal, QColor(0x66, 0x70, 0x85), row);
    name->setFixedWidth(58);
    // Aligned to the top so that the name stays beside the first line when the value wraps over
    // several.
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(textLabel(value->trimmed(), 12, QFont::Normal, QColor(0x1D, 0x29, 0x39), row), 1);
    return row;
}

QString itemLine(const Json &item)
{
    // One part from each group of keys, with absent ones leaving no stray separator: title "差旅",
    // value "1200" and no status give "差旅 · 1200". An item with none of the keys gives an empty
    // string, which genericCard skips.
    QStringList parts;
    if (const auto name = firstAiItemText(item, {QStringLiteral("label"), QStringLiteral("title"), QStringLiteral("name")}))
        parts.append(*name);
    if (const auto value = firstAiItemText(item, {QStringLiteral("value"), QStringLiteral("text"), QStringLiteral("subtitle")}))
        parts.append(*value);
    if (const auto status = firstAiItemText(item, {QStringLiteral("status")}))
        parts.append(*status);
    return parts.join(QStringLiteral(" · "));
}

QWidget *genericCard(const AiCardBlock &block, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("ai-card-generic"));
    // The rule names the object because style sheets reach child widgets too: a plain QFrame rule
    // would put a border around each label, as QLabel is itself a QFrame.
    card->setStyleSheet(QStringLiteral("#ai-card-generic { background: white; border: 1px solid #E5E7EB; border-radius: 10px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    if (block.title && !block.title->trimmed().isEmpty())
        column->addWidget(textLabel(*block.title, 13, QFont::Bold, QColor(0x1D, 0x29, 0x39), card));
    if (block.subtitle && !block.subtitle->trimmed().isEmpty())
        column->addWidget(textLabel(*block.subtitle, 12, QFont::Normal, QColor(0x66, 0x70, 0x85), card));
    // The cut to three comes before blank lines are skipped, so an empty item uses up a place:
    // with the first of five items blank, two lines appear.
    for (const Json &item : block.items.mid(0, kShownItems))
        if (const QString line = itemLine(item); !line.isEmpty())
            column->addWidget(textLabel(line, 12, QFont::Normal, QColor(0x34, 0x40, 0x54), card));
    return card;
}

// A horizontal bar that shows how much of a budget is used. The rate is fixed at construction; a
// new value needs a new bar.
class BudgetBar : public QWidget {
public:
    // Clamped so that an overspent budget fills the bar and does not paint past it: 1.2 gives a
    // full bar named "100%". The badge in resultItem is made from the unclamped rate.
    BudgetBar(double rate, const QColor &accent, QWidget *parent) : QWidget(parent), m_rate(std::clamp(rate, 0.0, 1.0)), m_accent(accent)
    {
        setObjectName(QStringLiteral("ai-budget-bar"));
        setFixedHeight(8);
        setProperty("fill", m_rate);  // the share painted, for tests and accessibility
        setAccessibleName(QString::number(qRound(m_rate * 100)) + u'%');
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xEE, 0xF0, 0xF4));
        // The grey track goes first and the accent is painted over it. At a rate of 0.25 a bar 200
        // px wide gets 50 px of accent.
        painter.drawRoundedRect(rect(), 4, 4);
        painter.setBrush(m_accent);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_rate, height()), 4, 4);
    }

private:
    double m_rate;
    QColor m_accent;
};

// The body of a budget item: the bar if a rate was found, then the amount tiles or, when no amount
// was found, a summary line. With none of these the box comes back empty, never null.
QWidget *budgetMetrics(const Json &item, std::optional<double> rate, const QColor &accent, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("ai-budget-metrics"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (rate) {
        column->addWidget(new BudgetBar(*rate, accent, box));
    }
    // Has no parent yet: it is either handed to the column below or deleted. The tiles themselves
    // belong to box from the start.
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // Each tile has its own list of keys because items may name the same amount differently. A
    // metric without a value gets no tile, and the remaining ones share the width equally.
    const struct {
        QString label;
        QStringList keys;
    } metrics[] = {
        {QStringLiteral("预算"), {QStringLiteral("budgetAmount"), QStringLiteral("totalBudget"), QStringLiteral("totalAmount")}},
        {QStringLiteral("已用"), {QStringLiteral("usedAmount"), QStringLiteral("expenseAmount"), QStringLiteral("actualAmount")}},
        {QStringLiteral("剩余"), {QStringLiteral("remainAmount"), QStringLiteral("remainingAmount"), QStringLiteral("availableAmount")}},
    };
    int shown = 0;
    for (const auto &metric : metrics)
        if (const auto value = readAiAmountText(item, metric.keys)) {
            tiles->addWidget(new messaging::MetricTile(metric.label, *value, box), 1);
            ++shown;
        }
    if (shown > 0) {
        column->addLayout(tiles);
    } else {
        // Never added to a parent layout, so nothing else would free it.
        delete tiles;
        const auto summary = firstAiItemText(item, {QStringLiteral("summary"), QStringLiteral("description"), QStringLiteral("remark")});
        if (QWidget *row = aiLabelRow(QStringLiteral("概况"), summary, box))
            column->addWidget(row);
    }
    return box;
}

// Fills one ResultCardInput from an item and builds the card at the end. Each kind decides its
// title, badge and rows; the row loop after the branches is shared and leaves out those without a
// value.
QWidget *resultItem(AiCardKind kind, const KindLook &look, const AiCardBlock &block, const Json &item, QWidget *parent)
{
    messaging::ResultCardInput input;
    input.badgeBackground = look.tint;
    input.badgeForeground = look.accent;
    // The item's own status comes first, then the status of the whole block, then an empty text.
    const auto status = [&](const QStringList &keys) { return firstAiItemText(item, keys).value_or(block.status.value_or(QString())); };
    QList<std::pair<QString, std::optional<QString>>> rows;
    if (kind == AiCardKind::approval) {
        input.title = firstAiItemText(item, {QStringLiteral("sourceTitle"), QStringLiteral("title"), QStringLiteral("name"),
                                             QStringLiteral("workflowDefName")}).value_or(look.rowTitle);
        input.badgeText = status({QStringLiteral("approvalStatus"), QStringLiteral("status"), QStringLiteral("currentStage")});
        rows = {{QStringLiteral("编号"), firstAiItemText(item, {QStringLiteral("sourceNo"), QStringLiteral("bizSourceNo"), QStringLiteral("id")})},
                {QStringLiteral("流程"), firstAiItemText(item, {QStringLiteral("workflowDefName"), QStringLiteral("workflowName")})},
                {QStringLiteral("当前处理"), firstAiItemText(item, {QStringLiteral("currentAssigneeName"), QStringLiteral("currentAssignee"),
                                                               QStringLiteral("ownerName")})},
                {QStringLiteral("金额"), readAiAmountText(item, {QStringLiteral("amount"), QStringLiteral("totalAmount"), QStringLiteral("applyAmount")})}};
    } else if (kind == AiCardKind::budget) {
        input.title = firstAiItemText(item, {QStringLiteral("deptName"), QStringLiteral("projectName"), QStringLiteral("subjectName"),
                                             QStringLiteral("title"), QStringLiteral("name")}).value_or(look.rowTitle);
        const auto rate = readAiRate(item, {QStringLiteral("executionRate"), QStringLiteral("useRate"), QStringLiteral("usageRate")});
        // A budget badge shows the rate and does not fall back to the block's status, so without a
        // rate its text is left unset.
        if (rate)
            input.badgeText = aiRatePercentText(*rate);
        // Created without a parent, like the label rows below, and passed on through input; the
        // card that receives them has to take them over, or they would be left without an owner.
        input.extra = budgetMetrics(item, rate, look.accent, nullptr);
    } else {
        input.title = firstAiItemText(item, {QStringLiteral("contractName"), QStringLiteral("sourceTitle"), QStringLiteral("projectName"),
                                             QStringLiteral("sourceNo"), QStringLiteral("name"), QStringLiteral("title")}).value_or(look.rowTitle);
        input.badgeText = status({QStringLiteral("status"), QStringLiteral("approvalStatus")});
        input.highlightLabel = QStringLiteral("金额");
        // An empty text stands for an amount that was not found, as the highlight is a plain
        // string and not an optional.
        input.highlightValue = readAiAmountText(item, {QStringLiteral("amount"), QStringLiteral("planAmount"), QStringLiteral("receivedAmount"),
                                                       QStringLiteral("totalAmount"), QStringLiteral("unreceivedAmount")}).value_or(QString());
        rows = {{QStringLiteral("编号"), firstAiItemText(item, {QStringLiteral("contractNo"), QStringLiteral("sourceNo"), QStringLiteral("orderNo")})},
                {QStringLiteral("客户"), firstAiItemText(item, {QStringLiteral("partyName"), QStringLiteral("partyCode")})},
                {QStringLiteral("计划日期"), firstAiItemText(item, {QStringLiteral("planDate"), QStringLiteral("signDate"),
                                                               QStringLiteral("effectiveDate"), QStringLiteral("expireDate")})},
                {QStringLiteral("回款/已收"), readAiAmountText(item, {QStringLiteral("receivedAmount"), QStringLiteral("recognizedAmount"),
                                                                   QStringLiteral("paidAmount")})}};
    }
    // Rows keep the order in which the branch listed them, so blank ones close up without gaps.
    for (const auto &[label, value] : rows)
        if (QWidget *row = aiLabelRow(label, value, nullptr))
            input.children.append(row);
    return new messaging::ResultCard(input, parent);  // view key "assistant-result-card"
}

}  // namespace

QWidget *buildAiBlockCard(const AiCardBlock &block, QWidget *parent)
{
    const AiCardKind kind = aiCardKind(block);
    // A block of a known kind but without items also takes this path, since the structured card
    // would have nothing below its header. The generic card does not show the block's status.
    if (kind == AiCardKind::generic || block.items.isEmpty())
        return genericCard(block, parent);
    const KindLook look = lookOf(kind);
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("ai-card-") + QLatin1String(look.key));
    // Reads the object name back, so the name must be set first. For a budget block the rule
    // becomes "#ai-card-budget { ... }", which again keeps the border off the children.
    card->setStyleSheet(QStringLiteral("#%1 { background: #FBFCFE; border: 1px solid #E5E7EB; border-radius: 12px; }").arg(card->objectName()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel(card);
    icon->setFixedSize(26, 26);
    icon->setAlignment(Qt::AlignCenter);
    // QColor::name() gives the "#rrggbb" form a style sheet accepts, "#e8f0ff" for the approval
    // tint. The rule can do without a selector because this label has no children.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(look.tint.name()));
    // Rendered for the card's pixel ratio at this moment so that the icon is sharp on dense
    // screens; it is not redrawn if the ratio changes later.
    icon->setPixmap(ui::materialPixmap(look.icon, ui::IconStyle::outlined, look.accent, 16, card->devicePixelRatioF()));
    header->addWidget(icon);
    QLabel *title = textLabel(block.title.value_or(QStringLiteral("结构结果")), 14, QFont::Bold, QColor(0x1D, 0x29, 0x39), card);
    title->setObjectName(QStringLiteral("ai-card-title"));
    header->addWidget(title, 1);
    if (block.status && !block.status->trimmed().isEmpty())
        header->addWidget(new messaging::PillBadge(block.status->trimmed(), look.tint, look.accent, card));
    // Gives the header layout its owner. Its place in the column is set here too, above the
    // subtitle and the items.
    column->addLayout(header);
    if (block.subtitle && !block.subtitle->trimmed().isEmpty())
        column->addWidget(textLabel(*block.subtitle, 12, QFont::Normal, QColor(0x66, 0x70, 0x85), card));
    for (const Json &item : block.items.mid(0, kShownItems))
        column->addWidget(resultItem(kind, look, block, item, card));
    return card;
}

}  // namespace kestrin::assistant
