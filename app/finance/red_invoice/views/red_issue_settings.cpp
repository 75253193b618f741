/*
 * Shows the kind, the reason and the tax basis held by a shared page state and passes the user's
 * choices back to it. Picking a reason or pressing the switch only calls the state; refresh, run
 * on the state's changed signal, then brings the controls in line. The widget keeps no copy of
 * these values, so the state decides what is shown. The constructor must create the controls
 * before it calls applyWidth and refresh, which use them without a null check.
 */
#include "app/finance/red_invoice/views/red_issue_settings.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/finance/red_invoice/views/red_tax_basis_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// The value becomes the combo item's data, which findData matches against the state's code; the
// label is display text.
struct RedChoiceOption
{
    const char *value;
    const char *label;
};

const RedChoiceOption kRedReasonOptions[] = {
    {"01", "01 - 开票有误"}, {"02", "02 - 销货退回"}, {"03", "03 - 服务中止"}, {"04", "04 - 销售折让"}};
const RedChoiceOption kRedInvoiceKindOptions[] = {{"82", "电子发票"}, {"81", "与原蓝票一致票种的纸质发票"}};

// The hint shows while no item is current, which is the case after refresh finds no option for the
// state's code.
QComboBox *redSettingsChoice(const QString &key, const QString &label, const QString &hint,
                             std::initializer_list<RedChoiceOption> options, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(key);
    combo->setAccessibleName(label);
    combo->setPlaceholderText(hint);
    // The long kind label must not hold the form wide on a narrow window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    // Labels hold Chinese text and are read as UTF-8; the values are plain digits, so Latin-1 is
    // enough.
    for (const RedChoiceOption &option : options)
        combo->addItem(QString::fromUtf8(option.label), QString::fromLatin1(option.value));
    combo->setStyleSheet(QStringLiteral("QComboBox{background:white;border:1px solid #E8EDF4;border-radius:10px;padding:10px 12px;"
                                        "font-size:13px;color:#1F2937;}"
                                        "QComboBox:focus{border:1px solid #4C6FFF;}"
                                        "QComboBox::drop-down{border:none;width:24px;}"
                                        "QComboBox:disabled{background:#F9FAFB;color:#667085;}"));
    return combo;
}

// The field's label over the choice.
QWidget *labelledRedChoice(const QString &label, QComboBox *combo, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label, box);
    caption->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    caption->setBuddy(combo);
    column->addWidget(caption);
    // The combo was created as a child of the settings widget; from here the box owns it and
    // deletes it.
    combo->setParent(box);
    column->addWidget(combo);
    return box;
}

}  // namespace

RedIssueSettings::RedIssueSettings(RedInvoicePageState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-red-invoice-form-settings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_kind = redSettingsChoice(QStringLiteral("desktop-red-invoice-form-kind"), QStringLiteral("数电发票票种"), QStringLiteral("选择票种"),
                               {kRedInvoiceKindOptions[0], kRedInvoiceKindOptions[1]}, this);
    // The user cannot change the kind; only refresh moves this choice.
    m_kind->setEnabled(false);
    column->addWidget(labelledRedChoice(QStringLiteral("数电发票票种"), m_kind, this));

    // Created without a parent; addLayout below hands it to the column.
    m_reasonRow = new QHBoxLayout;
    m_reasonRow->setContentsMargins(0, 0, 0, 0);
    m_reason = redSettingsChoice(QStringLiteral("desktop-red-invoice-form-reason"), QStringLiteral("开具红字发票原因"),
                                 QStringLiteral("选择红冲原因"),
                                 {kRedReasonOptions[0], kRedReasonOptions[1], kRedReasonOptions[2], kRedReasonOptions[3]}, this);
    // activated fires for a user's pick and not for setCurrentIndex, so refresh cannot send a
    // reason back to the state.
    connect(m_reason, &QComboBox::activated, this, [this](int index) {
        if (m_state)
            m_state->changeRedReason(m_reason->itemData(index).toString());
    });
    // The reason takes the spare width, as the basis box beside it is fixed at 94 pixels.
    m_reasonRow->addWidget(labelledRedChoice(QStringLiteral("开具红字发票原因"), m_reason, this), 1);

    auto *basisBox = new QWidget(this);
    basisBox->setObjectName(QStringLiteral("desktop-red-invoice-form-tax-basis-box"));
    basisBox->setAttribute(Qt::WA_StyledBackground);
    basisBox->setStyleSheet(QStringLiteral("#desktop-red-invoice-form-tax-basis-box{background:#F6F8FC;border:1px solid #E6ECF5;"
                                           "border-radius:8px;}"));
    basisBox->setFixedWidth(94);
    basisBox->setMinimumHeight(42);
    auto *basisRow = new QHBoxLayout(basisBox);
    basisRow->setContentsMargins(6, 3, 6, 3);
    basisRow->setSpacing(2);
    m_switch = new RedTaxBasisSwitch(basisBox);
    m_switch->setObjectName(QStringLiteral("desktop-red-invoice-form-tax-basis"));
    m_switch->setAccessibleName(QStringLiteral("金额含税"));
    // The press asks the state to flip its basis; refresh then compares the switch with the state
    // and corrects it if they differ.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        if (m_state)
            m_state->togglePricesIncludeTax();
    });
    basisRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_basisLabel = new QLabel(basisBox);
    m_basisLabel->setObjectName(QStringLiteral("desktop-red-invoice-form-tax-basis-label"));
    m_basisLabel->setStyleSheet(QStringLiteral("font-size:10px;font-weight:700;color:#1F2937;"));
    basisRow->addWidget(m_basisLabel, 1);
    // Bottom alignment puts the box level with the combo and not with the caption above it.
    m_reasonRow->addWidget(basisBox, 0, Qt::AlignBottom);
    column->addLayout(m_reasonRow);

    applyWidth(width());
    refresh();
    // Set after the first refresh, so that this one calls setOn even if the switch already agrees,
    // and with false as its second argument.
    m_shownOnce = true;
    if (state)
        connect(state, &RedInvoicePageState::changed, this, &RedIssueSettings::refresh);
}

void RedIssueSettings::refresh()
{
    // Without a state, or once it has been destroyed, the controls stay as they are.
    if (!m_state)
        return;
    const QSignalBlocker blockReason(m_reason);
    m_reason->setCurrentIndex(m_reason->findData(m_state->redReasonCode()));
    // Zero covers both no selected blue invoice and an invoice without a kind; the default kind is
    // then shown. A kind of 81 becomes the text "81" and selects the second option, while a kind
    // in neither option gives index -1 and an empty choice.
    const qint64 kind = m_state->selectedBlueInvoice() ? m_state->selectedBlueInvoice()->invoiceKind : 0;
    m_kind->setCurrentIndex(m_kind->findData(QString::number(kind == 0 ? kDefaultInvoiceKind : kind)));
    const bool includeTax = m_state->pricesIncludeTax();
    // Leaving an agreeing switch alone keeps unrelated state changes from setting it again. The
    // second argument is true only after construction and while the widget is visible.
    if (m_switch->isChecked() != includeTax || !m_shownOnce)
        m_switch->setOn(includeTax, m_shownOnce && isVisible());
    m_basisLabel->setText(includeTax ? QStringLiteral("含税") : QStringLiteral("不含税"));
}

void RedIssueSettings::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(width());
}

// At 559 pixels the row counts as narrow, with spacing 10 and the label on the right; at 560 it
// gets spacing 12 and the label on the left.
void RedIssueSettings::applyWidth(int width)
{
    m_narrow = width < kRedSettingsNarrowBelow;
    m_reasonRow->setSpacing(m_narrow ? 10 : 12);
    m_basisLabel->setAlignment((m_narrow ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// The settings connect to the state themselves, so a caller has nothing to refresh.
QWidget *buildRedIssueSettings(RedInvoicePageState *state, QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("开具设置"), content);
    title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:#243042;"));
    column->addWidget(title);
    column->addWidget(new RedIssueSettings(state, content));
    return InvoiceSectionCard(content, parent);
}

}  // namespace kestrin::finance
