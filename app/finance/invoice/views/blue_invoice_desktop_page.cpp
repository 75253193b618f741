/*
 * Builds the wide form for issuing a blue invoice: a fixed title bar above a scrolling,
 * width-limited column of section panels. The constructor creates all panels at once, and refresh
 * then writes the form state into them on each change; user actions travel the other way, as calls
 * on that state. Text editors are tied to it by the field binder and the goods table works on it
 * directly, so refresh leaves the contents of both alone. A failure to load the options shows as a
 * banner above the panels, which stay in place. The buyer and seller panels stand side by side or
 * stacked depending on the width they get.
 */
#include "app/finance/invoice/views/blue_invoice_desktop_page.h"

#include "app/finance/invoice/views/blue_invoice_form_texts.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/invoice_field_binder.h"
#include "app/finance/invoice/views/invoice_item_table.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::finance {

namespace {

// Shared by the buyer and seller rows, so that their controls start at the same distance from the
// panel's edge.
constexpr int kPartyLabelWidth = 108;
// The column stops growing here and the rest becomes equal space left and right: if 1840 pixels
// are available inside the margins, 140 stay free on each side.
constexpr int kDesktopColumnMaxWidth = 1560;

// Unlike the texts of the banners, these labels do not wrap unless the caller turns it on, so
// captions keep to one line.
QLabel *deskLabel(const QString &text, const char *style, QWidget *parent)
{
    QLabel *label = ui::plainTextLabel(text, parent);
    label->setStyleSheet(QString::fromUtf8(style));
    return label;
}

// One labelled row: the label column (a red "*" when required) and the control.
QWidget *labeledFormRow(const QString &label, QWidget *control, bool required, int labelWidth, QLabel **labelOut = nullptr,
                        QLabel **requiredOut = nullptr)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // The gap between rows is the bottom margin of 12 in each row. Layouts that stack these rows
    // therefore use a spacing of 0, and a row used on its own has to clear the margin.
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(8);
    auto *labelBox = new QWidget(row);
    labelBox->setFixedWidth(labelWidth);
    auto *labelRow = new QHBoxLayout(labelBox);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(2);
    // The star is created for optional rows too and just hidden, so that a field can become
    // required later without rebuilding the row.
    QLabel *star = deskLabel(QStringLiteral("*"), "color:#C83B36;", labelBox);
    star->setVisible(required);
    labelRow->addWidget(star);
    QLabel *text = deskLabel(label, "font-size:12px;color:#667085;", labelBox);
    labelRow->addWidget(text, 1);
    layout->addWidget(labelBox);
    control->setParent(row);
    layout->addWidget(control, 1);
    // A caller that needs to change the caption or the star afterwards passes pointers to receive
    // them; the row keeps owning both labels.
    if (labelOut)
        *labelOut = text;
    if (requiredOut)
        *requiredOut = star;
    return row;
}

// The variant with the caption above the control, for panels that set several fields side by side.
// The returned widget owns the control.
QWidget *stackedFormField(const QString &label, QWidget *control)
{
    auto *field = new QWidget;
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(deskLabel(label, "font-size:12px;color:#667085;", field));
    control->setParent(field);
    column->addWidget(control);
    return field;
}

// A label that looks like an input field. Its text format is fixed to plain text, so markup
// characters in a seller's name or address are shown literally.
QLabel *readOnlyValueBox(QWidget *parent = nullptr)
{
    auto *box = new QLabel(parent);
    box->setTextFormat(Qt::PlainText);
    box->setMinimumHeight(38);
    box->setMaximumHeight(56);  // two lines at most
    // With the Maximum policy the box does not grow past the height its text needs, so spare
    // height in a panel goes to the stretch at the end of the rows.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    box->setWordWrap(true);
    box->setStyleSheet(QStringLiteral("background:#F8FAFC;border:1px solid #DDE4ED;border-radius:8px;padding:0 11px;color:#1D2939;"));
    return box;
}

void showValueOrPlaceholder(QLabel *box, const QString &value, const QString &placeholder)
{
    // Empty text, blanks and a lone "-" all count as no value and give way to the placeholder. The
    // trimming serves this test; a real value is shown as it came.
    const bool shown = !value.trimmed().isEmpty() && value != QLatin1String("-");
    box->setText(shown ? value : placeholder);
    // The text colour is part of the sheet, so the whole sheet is set again: dark for a value,
    // grey for a placeholder.
    box->setStyleSheet(QStringLiteral("background:#F8FAFC;border:1px solid #DDE4ED;border-radius:8px;padding:0 11px;color:%1;")
                           .arg(shown ? QStringLiteral("#1D2939") : QStringLiteral("#98A2B3")));
}

QLabel *headerBadge(const QString &text, const char *color, const char *background, QWidget *parent = nullptr)
{
    // The bytes behind constData() belong to a temporary that lives until this full expression
    // ends. That is long enough, because deskLabel converts them to a QString before it returns;
    // storing the pointer would not work.
    return deskLabel(text,
                     QStringLiteral("color:%1;background:%2;border-radius:10px;padding:3px 10px;font-size:11px;font-weight:600;")
                         .arg(QLatin1String(color), QLatin1String(background))
                         .toUtf8()
                         .constData(),
                     parent);
}

QLineEdit *compactField(const QString &hint)
{
    auto *field = new QLineEdit;
    compactFieldDecoration(field, hint);
    return field;
}

// Fills a drop-down with (label, value) items when they changed, and selects the value.
void syncChoices(QComboBox *combo, const QList<std::pair<QString, QString>> &items, const QString &selected)
{
    // The present entries are read back from the box and compared in order, labels and values
    // both. Since refresh runs on each change of the form, this avoids clearing and refilling a
    // list that is the same as before.
    QList<std::pair<QString, QString>> current;
    for (int i = 0; i < combo->count(); ++i)
        current.append({combo->itemText(i), combo->itemData(i).toString()});
    if (current != items) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const auto &[label, value] : items)
            combo->addItem(label, value);
    }
    // The blocker above ended with its block, so the selection needs one of its own. A value that
    // is not in the list gives -1, which clears the selection and brings up the placeholder.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(combo->findData(selected));
}

}  // namespace

// The form must not be null here: its signals are connected and buildInvoicePanel reads its
// inputs. All panels have to be built before the refresh at the end, because that writes to their
// widgets without checking most of them.
BlueInvoiceDesktopPage::BlueInvoiceDesktopPage(BlueInvoiceFormState *form, QWidget *parent)
    : QWidget(parent), m_form(form), m_binder(new InvoiceFieldBinder(form, this))
{
    setObjectName(QStringLiteral("desktop-invoice-issue-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-invoice-issue-page{background:#F1F4F8;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTitleBar());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-invoice-issue-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *centring = new QHBoxLayout(holder);
    centring->setContentsMargins(20, 16, 20, 24);
    auto *column = new QWidget(holder);
    column->setObjectName(QStringLiteral("desktop-invoice-issue-column"));
    column->setMaximumWidth(kDesktopColumnMaxWidth);
    // Aligned to the top, so the column keeps its natural height in a tall window instead of
    // stretching its panels.
    centring->addWidget(column, 1, Qt::AlignTop);
    auto *panels = new QVBoxLayout(column);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(16);

    // Sits in the same column as the panels instead of replacing them, so what was typed remains
    // visible and editable while the options are missing. Refresh decides on its visibility and
    // text.
    m_errorBanner = new QWidget(column);
    m_errorBanner->setObjectName(QStringLiteral("desktop-invoice-initialization-error"));
    m_errorBanner->setAttribute(Qt::WA_StyledBackground);
    m_errorBanner->setStyleSheet(QStringLiteral("#desktop-invoice-initialization-error{background:#FFF7E8;border:1px solid #F5C26B;border-radius:10px;}"));
    auto *errorRow = new QHBoxLayout(m_errorBanner);
    auto *errorIcon = new QLabel(m_errorBanner);
    errorIcon->setPixmap(ui::materialIcon(QStringLiteral("info"), ui::IconStyle::outlined, QColor("#F57C00"), 18).pixmap(18, 18));
    errorRow->addWidget(errorIcon);
    m_errorText = deskLabel(QString(), "color:#8A4B08;font-size:13px;", m_errorBanner);
    m_errorText->setWordWrap(true);
    errorRow->addWidget(m_errorText, 1);
    m_reload = new QPushButton(QStringLiteral("重新加载"), m_errorBanner);
    m_reload->setObjectName(QStringLiteral("desktop-invoice-reload"));
    ui::setButtonKind(m_reload, ui::ButtonKind::outlined);
    connect(m_reload, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->retryIssueFormOptions();
    });
    errorRow->addWidget(m_reload);
    panels->addWidget(m_errorBanner);

    m_contextBanner = new QWidget(column);
    m_contextBanner->setObjectName(QStringLiteral("desktop-invoice-business-context"));
    m_contextBanner->setAttribute(Qt::WA_StyledBackground);
    m_contextBanner->setStyleSheet(QStringLiteral("#desktop-invoice-business-context{background:#EEF4FF;border:1px solid #C7D7FE;border-radius:10px;}"));
    auto *contextRow = new QHBoxLayout(m_contextBanner);
    auto *linkIcon = new QLabel(m_contextBanner);
    linkIcon->setPixmap(ui::materialIcon(QStringLiteral("link_off"), ui::IconStyle::outlined, QColor("#1565C0"), 18).pixmap(18, 18));
    contextRow->addWidget(linkIcon);
    m_contextText = deskLabel(QString(), "color:#1D3A7A;font-size:13px;", m_contextBanner);
    m_contextText->setObjectName(QStringLiteral("desktop-invoice-business-context-text"));
    m_contextText->setWordWrap(true);
    contextRow->addWidget(m_contextText, 1);
    panels->addWidget(m_contextBanner);

    m_parties = new QWidget(column);
    m_parties->setObjectName(QStringLiteral("desktop-invoice-parties"));
    // A plain QBoxLayout is used because its direction can be switched at run time, which turns
    // the two columns into two rows without moving any widget.
    m_partiesLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_parties);
    m_partiesLayout->setContentsMargins(0, 0, 0, 0);
    m_partiesLayout->setSpacing(16);
    // The buyer panel has to be built before the seller panel. Each appends its expand button to
    // m_partyMoreButtons, and refresh addresses the buyer's as number 0 and the seller's as number
    // 1.
    m_partiesLayout->addWidget(buildBuyerPanel(), 1);
    m_partiesLayout->addWidget(buildSellerPanel(), 1);
    // The choice between beside and below depends on the width of this widget, not of the page, so
    // its own resize events are watched.
    m_parties->installEventFilter(this);
    panels->addWidget(m_parties);
    m_naturalPanel = buildNaturalPersonPanel();
    panels->addWidget(m_naturalPanel);
    panels->addWidget(buildInvoicePanel());
    panels->addWidget(buildRemarkPanel());
    panels->addWidget(buildPaymentPanel());
    panels->addWidget(buildHandlerPanel());
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addStretch(1);
    // A second submit button for the end of a long form. It comes from the same helper as the one
    // in the title bar, so refresh keeps both in the same state.
    QPushButton *bottomSubmit = submitButton(QStringLiteral("desktop-invoice-submit-bottom"), column);
    bottomSubmit->setFixedWidth(132);
    bottomRow->addWidget(bottomSubmit);
    panels->addLayout(bottomRow);
    panels->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);

    connect(form, &BlueInvoiceFormState::changed, this, &BlueInvoiceDesktopPage::refresh);
    // A reset of the rows may also change the tax basis. The full refresh is run just when the
    // switch no longer agrees with the form; otherwise there is nothing to correct here.
    connect(form, &BlueInvoiceFormState::itemRowsReset, this, [this] {
        if (m_form && m_basisSwitch->isChecked() != m_form->itemsIncludeTax())
            refresh();
    });
    refresh();
}

// Answers from the direction the layout has now, so it reflects the last resize handled and not a
// fresh calculation.
bool BlueInvoiceDesktopPage::partiesSideBySide() const { return m_partiesLayout->direction() == QBoxLayout::LeftToRight; }

// Looks at the event and passes it on: the base class result is returned, so the watched widget
// still handles its own resize.
bool BlueInvoiceDesktopPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parties && event->type() == QEvent::Resize)
        layoutParties(m_parties->width());
    return QWidget::eventFilter(watched, event);
}

void BlueInvoiceDesktopPage::layoutParties(int width)
{
    // partyPanelsSideBySide holds the width rule; this method just turns its answer into a layout
    // direction.
    const auto direction = partyPanelsSideBySide(width) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // A new direction starts another layout pass, and this runs in the middle of a resize, so the
    // layout is touched just when the answer has changed.
    if (m_partiesLayout->direction() != direction)
        m_partiesLayout->setDirection(direction);
}

// Title and status line are created empty and get their text from refresh. The title column has
// the stretch, which pushes the workbench and submit buttons to the right edge.
QWidget *BlueInvoiceDesktopPage::buildTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("desktop-invoice-issue-title-bar"));
    bar->setFixedHeight(64);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#desktop-invoice-issue-title-bar{background:white;border-bottom:1px solid #DDE4ED;}"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 20, 8);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("desktop-invoice-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 20));
    back->setToolTip(QStringLiteral("返回发票工作台"));
    ui::setButtonKind(back, ui::ButtonKind::icon);
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = deskLabel(QString(), "font-size:17px;font-weight:700;color:#1D2939;", bar);
    m_title->setObjectName(QStringLiteral("desktop-invoice-issue-title"));
    m_status = deskLabel(QString(), "font-size:11px;color:#667085;", bar);
    m_status->setObjectName(QStringLiteral("desktop-invoice-issue-status"));
    titles->addWidget(m_title);
    titles->addWidget(m_status);
    row->addLayout(titles, 1);
    auto *workbench = new QPushButton(QStringLiteral("返回发票工作台"), bar);
    workbench->setObjectName(QStringLiteral("desktop-invoice-back-to-workbench"));
    workbench->setIcon(ui::materialIcon(QStringLiteral("receipt_long"), ui::IconStyle::outlined, QColor("#1565C0"), 18));
    ui::setButtonKind(workbench, ui::ButtonKind::outlined);
    row->addWidget(workbench);
    row->addWidget(submitButton(QStringLiteral("desktop-invoice-submit"), bar));
    // The arrow and the labelled button are two ways to the same action, so they share one handler
    // that closes the form.
    for (QPushButton *button : {back, workbench})
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_form)
                m_form->close();
        });
    return bar;
}

// Both submit buttons are made here and collected in m_submits. They have no text or icon at
// first; refresh sets label, icon and enabled state for the whole list, so a button created
// elsewhere would miss those updates.
QPushButton *BlueInvoiceDesktopPage::submitButton(const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    ui::setButtonKind(button, ui::ButtonKind::filled);
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->submit();
    });
    m_submits.append(button);
    return button;
}

// Connected with the page as context, so the toggle stops being called once the page is destroyed.
// The caller must keep the returned button and have refresh set its text, which is empty here.
QPushButton *BlueInvoiceDesktopPage::moreButton(const QString &key, std::function<void()> toggle, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    ui::setButtonKind(button, ui::ButtonKind::text);
    connect(button, &QPushButton::clicked, this, std::move(toggle));
    return button;
}

QWidget *BlueInvoiceDesktopPage::buildBuyerPanel()
{
    auto *panel = new InvoiceSectionPanel(QStringLiteral("购买方信息"));
    panel->setObjectName(QStringLiteral("desktop-invoice-buyer-section"));
    panel->setMinimumHeight(220);
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->addWidget(deskLabel(QStringLiteral("自然人"), "font-size:12px;color:#667085;", trailing));
    m_naturalSwitch = new QCheckBox(trailing);
    m_naturalSwitch->setObjectName(QStringLiteral("desktop-invoice-natural-person"));
    // toggled fires for changes made by code as well. Comparing with the form first means that a
    // switch already in agreement with it causes no further call.
    connect(m_naturalSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_form && m_form->isNaturalPerson() != on)
            m_form->setNaturalPerson(on);
    });
    trailingRow->addWidget(m_naturalSwitch);
    // One press opens or closes the buyer and seller details together, through the same call as
    // the seller's button, so two panels standing side by side keep matching sets of rows.
    QPushButton *more = moreButton(QStringLiteral("desktop-invoice-buyer-more"), [this] {
        if (m_form)
            m_form->toggleBuyerAndSeller();
    }, trailing);
    m_partyMoreButtons.append(more);
    trailingRow->addWidget(more);
    panel->setTrailing(trailing);

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Adds one bound row to the panel. With more set, the row is remembered in m_buyerMoreRows and
    // is visible just while the section is expanded; name, tax number and mailbox are not in that
    // list and stay visible.
    auto field = [&](const QString &label, InvoiceFormText text, const QString &hint, bool more, bool required = false) {
        QLineEdit *editor = compactField(hint);
        editor->setObjectName(QStringLiteral("desktop-invoice-field-%1").arg(int(text)));
        m_binder->bind(editor, text);
        QWidget *row = labeledFormRow(label, editor, required, kPartyLabelWidth);
        rows->addWidget(row);
        if (more)
            m_buyerMoreRows.append(row);
        return editor;
    };
    field(QStringLiteral("名称"), InvoiceFormText::buyerName, QStringLiteral("请输入购买方名称"), false, true);
    // Built without the helper above because refresh changes three things on this row: the
    // caption, the star and the hint. The first two are reached through the pointers passed below,
    // the editor by its object name, so that name has to match the one refresh looks for.
    QLineEdit *taxNo = compactField(QString());
    taxNo->setObjectName(QStringLiteral("desktop-invoice-buyer-tax-no"));
    m_binder->bind(taxNo, InvoiceFormText::buyerTaxpayerNum);
    rows->addWidget(labeledFormRow(QStringLiteral("购方税号"), taxNo, false, kPartyLabelWidth, &m_buyerTaxLabel, &m_buyerTaxRequired));
    field(QStringLiteral("购买方地址"), InvoiceFormText::buyerAddress, QStringLiteral("请输入购买方地址"), true);
    field(QStringLiteral("电话"), InvoiceFormText::buyerPhone, QStringLiteral("请输入联系电话"), true);
    field(QStringLiteral("购方开户银行"), InvoiceFormText::buyerBankName, QStringLiteral("请输入开户银行"), true);
    field(QStringLiteral("银行账号"), InvoiceFormText::buyerBankAccount, QStringLiteral("请输入银行账号"), true);
    field(QStringLiteral("收票邮箱"), InvoiceFormText::takerEmail, QStringLiteral("请输入收票邮箱"), false);
    rows->addStretch(1);
    panel->setBody(body);
    return panel;
}

QWidget *BlueInvoiceDesktopPage::buildSellerPanel()
{
    auto *panel = new InvoiceSectionPanel(QStringLiteral("销售方信息"));
    panel->setObjectName(QStringLiteral("desktop-invoice-seller-section"));
    panel->setMinimumHeight(220);
    // The badge belongs beside the panel title and is shown while the options or the configuration
    // are loading.
    m_sellerLoadingBadge = new QWidget;
    auto *badgeRow = new QHBoxLayout(m_sellerLoadingBadge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(new ui::ProgressRing(12, m_sellerLoadingBadge));
    badgeRow->addWidget(deskLabel(QStringLiteral("配置加载中"), "font-size:11px;color:#667085;", m_sellerLoadingBadge));
    panel->setAfterTitle(m_sellerLoadingBadge);
    QPushButton *more = moreButton(QStringLiteral("desktop-invoice-seller-more"), [this] {
        if (m_form)
            m_form->toggleBuyerAndSeller();
    }, nullptr);
    m_partyMoreButtons.append(more);
    panel->setTrailing(more);

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_subjects = new QComboBox;
    // The item data is the taxpayer number, not the displayed name, so two subjects with the same
    // name remain distinct choices. activated reports choices of the user, which leaves the
    // selection made by syncChoices without effect on the form.
    connect(m_subjects, &QComboBox::activated, this, [this](int index) {
        if (m_form)
            m_form->chooseSubject(m_subjects->itemData(index).toString());
    });
    rows->addWidget(labeledFormRow(QStringLiteral("名称"), m_subjects, false, kPartyLabelWidth));
    auto valueRow = [&](const QString &label, const QString &placeholder, std::function<QString()> value, bool more) {
        QLabel *box = readOnlyValueBox();
        // Value and placeholder travel as one text with a line break between them, and refresh
        // splits them again. For a seller without an address the text is a line break followed by
        // the placeholder; the split yields an empty first part, and so the placeholder is
        // displayed.
        m_sellerValues.append({box, [value, placeholder] { return value() + QLatin1Char('\n') + placeholder; }});
        QWidget *row = labeledFormRow(label, box, false, kPartyLabelWidth);
        rows->addWidget(row);
        if (more)
            m_sellerMoreRows.append(row);
    };
    // These functions use m_form without a check. That is sound as long as they are called from
    // refresh alone, which returns early when the form is gone.
    valueRow(QStringLiteral("纳税人识别号"), QStringLiteral("选择开票主体后自动带出"), [this] { return m_form->taxpayerNum(); }, false);
    valueRow(QStringLiteral("销售方地址"), QStringLiteral("自动带出"), [this] { return m_form->sellerAddress(); }, true);
    valueRow(QStringLiteral("电话"), QStringLiteral("自动带出"), [this] { return m_form->sellerPhone(); }, true);
    valueRow(QStringLiteral("销方开户银行"), QStringLiteral("自动带出"), [this] { return m_form->sellerBankName(); }, true);
    valueRow(QStringLiteral("银行账号"), QStringLiteral("自动带出"), [this] { return m_form->sellerBankAccount(); }, true);
    m_shops = new QComboBox;
    m_shops->setPlaceholderText(QStringLiteral("可选，默认门店优先"));
    connect(m_shops, &QComboBox::activated, this, [this](int index) {
        if (m_form)
            m_form->chooseShop(m_shops->itemData(index).toString());
    });
    QWidget *shopRow = labeledFormRow(QStringLiteral("门店编码"), m_shops, false, kPartyLabelWidth);
    rows->addWidget(shopRow);
    // The shop row joins the collapsible rows although it holds a choice and not a value, so it is
    // hidden together with the address and bank rows.
    m_sellerMoreRows.append(shopRow);
    rows->addStretch(1);
    panel->setBody(body);
    return panel;
}

// The panel is built whatever the buyer is, and refresh shows it for natural persons.
QWidget *BlueInvoiceDesktopPage::buildNaturalPersonPanel()
{
    auto *panel = new InvoiceSectionPanel(QStringLiteral("自然人购买方补充信息"));
    panel->setObjectName(QStringLiteral("desktop-invoice-natural-person-section"));
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The handler panel binds the same three form texts again. Both sets of editors therefore
    // stand for one stored value each, and a change to one of these texts concerns both panels.
    const std::tuple<const char *, InvoiceFormText, const char *> fields[] = {
        {"证件类型", InvoiceFormText::certType, "如：居民身份证"},
        {"证件号码", InvoiceFormText::certNo, "请输入证件号码"},
        {"国籍（地区）", InvoiceFormText::handlerCountry, "请输入国籍或地区"}};
    for (const auto &[label, text, hint] : fields) {
        QLineEdit *editor = compactField(QString::fromUtf8(hint));
        m_binder->bind(editor, text);
        row->addWidget(stackedFormField(QString::fromUtf8(label), editor), 1);
    }
    panel->setBody(body);
    return panel;
}

// Holds the kind of invoice, the tax basis and the goods lines. It reads the form's inputs while
// building, so the decision whether the kind can be chosen is made once for the life of the page.
QWidget *BlueInvoiceDesktopPage::buildInvoicePanel()
{
    auto *panel = new InvoiceSectionPanel(QStringLiteral("开票信息"));
    panel->setObjectName(QStringLiteral("desktop-invoice-issue-main-section"));
    auto *badges = new QWidget;
    auto *badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(headerBadge(QStringLiteral("电子发票"), "#16845B", "#E7F6EF", badges));
    // Created without a text because the kind can change; refresh writes its label.
    m_kindBadge = headerBadge(QString(), "#D47A10", "#FFF3E0", badges);
    m_kindBadge->setObjectName(QStringLiteral("desktop-invoice-kind-badge"));
    badgeRow->addWidget(m_kindBadge);
    panel->setAfterTitle(badges);
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    auto *templates = new QPushButton(QStringLiteral("开票模板"), trailing);
    templates->setObjectName(QStringLiteral("desktop-invoice-templates"));
    auto *reset = new QPushButton(QStringLiteral("清空重填"), trailing);
    reset->setObjectName(QStringLiteral("desktop-invoice-reset-items"));
    for (QPushButton *button : {templates, reset}) {
        ui::setButtonKind(button, ui::ButtonKind::outlined);
        trailingRow->addWidget(button);
    }
    connect(templates, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->openGoodsTemplatePicker();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->resetItemRows();
    });
    panel->setTrailing(trailing);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *controls = new QHBoxLayout;
    QWidget *kindControl = nullptr;
    // When the caller fixed the kind in advance, a read-only box shows it and no drop-down is
    // created. m_kindChoice gets a widget in the other branch alone, which is why refresh tests it
    // before use.
    if (m_form->inputs().initialKind) {
        QLabel *locked = readOnlyValueBox();
        locked->setObjectName(QStringLiteral("desktop-invoice-kind-locked"));
        locked->setText(invoiceKindLabel(*m_form->inputs().initialKind));
        kindControl = locked;
    } else {
        m_kindChoice = new QComboBox;
        m_kindChoice->setPlaceholderText(QStringLiteral("选择票种"));
        // The numeric code is stored beside its label; chooseKind receives that number, and
        // refresh uses it to find the entry.
        for (const int code : {81, 82})
            m_kindChoice->addItem(invoiceKindLabel(code), code);
        connect(m_kindChoice, &QComboBox::activated, this, [this](int index) {
            if (m_form)
                m_form->chooseKind(m_kindChoice->itemData(index).toInt());
        });
        kindControl = m_kindChoice;
    }
    QWidget *kindRow = labeledFormRow(QStringLiteral("票种"), kindControl, false, 72);
    // Clears the bottom margin that labeledFormRow sets for stacked rows. Here the row shares a
    // line with the switch and the add button, and the margin would lift it out of line with them.
    kindRow->layout()->setContentsMargins(0, 0, 0, 0);
    kindRow->setFixedWidth(360);
    controls->addWidget(kindRow);
    controls->addStretch(1);
    m_basisText = deskLabel(QString(), "font-size:12px;color:#475467;", body);
    controls->addWidget(m_basisText);
    m_basisSwitch = new QCheckBox(body);
    m_basisSwitch->setObjectName(QStringLiteral("desktop-invoice-include-tax"));
    // As with the natural person switch, the form is asked first, so a state that merely mirrors
    // the form does not set the basis a second time.
    connect(m_basisSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_form && m_form->itemsIncludeTax() != on)
            m_form->setItemsIncludeTax(on);
    });
    controls->addWidget(m_basisSwitch);
    auto *add = new QPushButton(QStringLiteral("增行"), body);
    add->setObjectName(QStringLiteral("desktop-invoice-add-item"));
    add->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, Qt::white, 18));
    ui::setButtonKind(add, ui::ButtonKind::filled);
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_form)
            m_form->addItemRow();
    });
    controls->addWidget(add);
    column->addLayout(controls);
    // The table receives the form itself and looks after the rows; refresh in this class passes
    // nothing to it.
    m_table = new InvoiceItemTable(m_form, body);
    column->addWidget(m_table);
    panel->setBody(body);
    return panel;
}

// The remark stays visible at all times, while payee and reviewer sit in a widget of their own
// that refresh hides when the section is collapsed.
QWidget *BlueInvoiceDesktopPage::buildRemarkPanel()
{
    auto *panel = new InvoiceSectionPanel(QStringLiteral("备注信息"));
    panel->setObjectName(QStringLiteral("desktop-invoice-remark-section"));
    m_remarkToggle = moreButton(QStringLiteral("desktop-invoice-remark-more"), [this] {
        if (m_form)
            m_form->toggleSection(InvoiceFormSection::remark);
    }, nullptr);
    panel->setTrailing(m_remarkToggle);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *remark = new QPlainTextEdit;
    remark->setObjectName(QStringLiteral("desktop-invoice-remark"));
    remark->setPlaceholderText(QStringLiteral("填写备注信息（将显示在发票备注栏）"));
    // Three lines of text plus 20 pixels for the frame: a line spacing of 16 gives a height of 68.
    remark->setFixedHeight(remark->fontMetrics().lineSpacing() * 3 + 20);
    m_binder->bind(remark, InvoiceFormText::remark);
    column->addWidget(stackedFormField(QStringLiteral("备注"), remark));
    m_remarkMore = new QWidget(body);
    auto *more = new QHBoxLayout(m_remarkMore);
    more->setContentsMargins(0, 0, 0, 0);
    more->setSpacing(16);
    // The two fields differ just in caption, form text and hint, so they are built from tuples and
    // share the width equally.
    for (const auto &[label, field, hint] : {std::tuple{"收款人", InvoiceFormText::payee, "请输入收款人"},
                                             std::tuple{"复核人", InvoiceFormText::reviewer, "请输入复核人"}}) {
        QLineEdit *editor = compactField(QString::fromUtf8(hint));
        m_binder->bind(editor, field);
        more->addWidget(stackedFormField(QString::fromUtf8(label), editor), 1);
    }
    column->addWidget(m_remarkMore);
    panel->setBody(body);
    return panel;
}

QWidget *BlueInvoiceDesktopPage::buildPaymentPanel()
{
    m_paymentPanel = new InvoiceSectionPanel(QStringLiteral("支付信息"));
    m_paymentPanel->setObjectName(QStringLiteral("desktop-invoice-payment-section"));
    m_paymentToggle = moreButton(QStringLiteral("desktop-invoice-payment-more"), [this] {
        if (m_form)
            m_form->toggleSection(InvoiceFormSection::payment);
    }, nullptr);
    m_paymentPanel->setTrailing(m_paymentToggle);
    // The body is kept in a member because refresh reaches the widget to hide through it.
    m_paymentBody = new QWidget;
    auto *row = new QHBoxLayout(m_paymentBody);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_payChannel = new QComboBox;
    m_payChannel->setPlaceholderText(QStringLiteral("请选择支付渠道"));
    // The right-hand text is what choosePayChannel receives, and it must match the form's
    // payChannel() for refresh to select the entry; the left-hand one is for display.
    for (const auto &[label, value] : {std::pair{"银行卡", "bank"}, std::pair{"微信支付", "wechat"}, std::pair{"支付宝", "alipay"}})
        m_payChannel->addItem(QString::fromUtf8(label), QString::fromLatin1(value));
    connect(m_payChannel, &QComboBox::activated, this, [this](int index) {
        if (m_form)
            m_form->choosePayChannel(m_payChannel->itemData(index).toString());
    });
    row->addWidget(stackedFormField(QStringLiteral("支付渠道"), m_payChannel), 1);
    QLineEdit *transaction = compactField(QStringLiteral("请输入交易单号"));
    m_binder->bind(transaction, InvoiceFormText::transactionNo);
    // The transaction number gets twice the width of the channel, 2 parts against 1.
    row->addWidget(stackedFormField(QStringLiteral("交易单号"), transaction), 2);
    m_paymentPanel->setBody(m_paymentBody);
    return m_paymentPanel;
}

QWidget *BlueInvoiceDesktopPage::buildHandlerPanel()
{
    m_handlerPanel = new InvoiceSectionPanel(QStringLiteral("经办人信息"));
    m_handlerPanel->setObjectName(QStringLiteral("desktop-invoice-handler-section"));
    m_handlerToggle = moreButton(QStringLiteral("desktop-invoice-handler-more"), [this] {
        if (m_form)
            m_form->toggleSection(InvoiceFormSection::handler);
    }, nullptr);
    m_handlerPanel->setTrailing(m_handlerToggle);
    m_handlerBody = new QWidget;
    auto *grid = new QGridLayout(m_handlerBody);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // The last number is the fixed width in pixels; the taxpayer number is given more room than
    // the others.
    const std::tuple<const char *, InvoiceFormText, const char *, int> fields[] = {
        {"姓名", InvoiceFormText::handlerName, "请输入姓名", 260},
        {"国籍（地区）", InvoiceFormText::handlerCountry, "请输入国籍（地区）", 260},
        {"证件类型", InvoiceFormText::certType, "请输入证件类型", 260},
        {"证件号码", InvoiceFormText::certNo, "请输入证件号码", 260},
        {"自然人纳税人识别号", InvoiceFormText::naturalTaxNo, "请输入自然人纳税人识别号", 420}};
    int index = 0;
    for (const auto &[label, field, hint, width] : fields) {
        QLineEdit *editor = compactField(QString::fromUtf8(hint));
        m_binder->bind(editor, field);
        QWidget *stacked = stackedFormField(QString::fromUtf8(label), editor);
        stacked->setFixedWidth(width);
        // Four fields to a line: indexes 0 to 3 fill row 0, and index 4 gives 4 / 4 = 1 and 4 % 4
        // = 0, so the wide field opens row 1 in the first column.
        grid->addWidget(stacked, index / 4, index % 4);
        ++index;
    }
    // Column 4 holds no field and takes all the spare width, so the fixed-width fields stay
    // together on the left.
    grid->setColumnStretch(4, 1);
    m_handlerPanel->setBody(m_handlerBody);
    return m_handlerPanel;
}

// Writes the whole form state to the widgets and can be repeated at will. Checkboxes and
// drop-downs are set under signal blockers, so that showing the state is not mistaken for input by
// the user.
void BlueInvoiceDesktopPage::refresh()
{
    if (!m_form)
        return;
    BlueInvoiceFormState &form = *m_form;
    m_title->setText(form.title());
    m_status->setText(form.statusLine());
    // Both conditions count: the form has to report itself ready, and no submission may be under
    // way.
    const bool canSubmit = form.isReadyToSubmit() && !form.submitting();
    for (QPushButton *submit : m_submits) {
        submit->setEnabled(canSubmit);
        submit->setText(form.submitLabel());
        // The icon is taken away during submission and returns afterwards, in step with the label
        // the form supplies.
        submit->setIcon(form.submitting() ? QIcon()
                                          : ui::materialIcon(QStringLiteral("send"), ui::IconStyle::outlined, Qt::white, 16));
    }
    // The banner depends on the error alone. If the form keeps the error during a retry, the
    // banner stays up and just its button is disabled below.
    m_errorBanner->setVisible(form.optionsError().has_value());
    if (form.optionsError())
        m_errorText->setText(QStringLiteral("开票配置暂未准备完成：") + *form.optionsError() +
                             QStringLiteral("。已填写内容会保留，请重试后提交。"));
    // A second load cannot be started from here while the options or the configuration are still
    // loading.
    m_reload->setEnabled(!form.loadingOptions() && !form.loadingConfiguration());
    const auto prefill = form.issueFormPrefill();
    m_contextBanner->setVisible(prefill.has_value());
    if (prefill)
        m_contextText->setText(desktopBusinessContextText(*prefill, form.applicationDetail()));

    const bool partiesOpen = form.expanded(InvoiceFormSection::buyer);
    for (QWidget *row : m_buyerMoreRows)
        row->setVisible(partiesOpen);
    // The seller rows follow the seller's own flag and the buyer rows the buyer's. The buttons on
    // this page toggle both at once, but the form keeps them separately.
    for (QWidget *row : m_sellerMoreRows)
        row->setVisible(form.expanded(InvoiceFormSection::seller));
    m_partyMoreButtons[0]->setText(partiesOpen ? QStringLiteral("收起更多") : QStringLiteral("查看更多"));
    m_partyMoreButtons[1]->setText(form.expanded(InvoiceFormSection::seller) ? QStringLiteral("收起更多") : QStringLiteral("查看更多"));
    {
        const QSignalBlocker block(m_naturalSwitch);
        m_naturalSwitch->setChecked(form.isNaturalPerson());
    }
    m_buyerTaxLabel->setText(form.isNaturalPerson() ? QStringLiteral("自然人税号") : QStringLiteral("购方税号"));
    // Code 81 requires the buyer's tax number: the star appears and the hint says so. With any
    // other code the star is hidden and the field is described as optional.
    const bool special = form.invoiceIssueKindCode() == 81;
    m_buyerTaxRequired->setVisible(special);
    if (auto *taxNo = findChild<QLineEdit *>(QStringLiteral("desktop-invoice-buyer-tax-no")))
        taxNo->setPlaceholderText(special ? QStringLiteral("专票必填") : QStringLiteral("普票可按需填写"));
    m_naturalPanel->setVisible(form.isNaturalPerson());

    QList<std::pair<QString, QString>> subjectItems;
    // Subjects that share a taxpayer number appear once, since that number is the value by which
    // one is chosen.
    for (const TaxpayerSubject &subject : distinctByKey(form.subjects(), [](const TaxpayerSubject &s) { return s.taxpayerNum; }))
        subjectItems.append({subject.subjectName, subject.taxpayerNum});
    syncChoices(m_subjects, subjectItems, form.taxpayerNum());
    // The name carries the selected number, or "null" when nothing is selected. It has to be set
    // after syncChoices, because currentIndex() tells whether the form's number was really found
    // in the list. The shop box below follows the same pattern.
    m_subjects->setObjectName(QStringLiteral("desktop-subject-") +
                              (m_subjects->currentIndex() >= 0 ? form.taxpayerNum() : QStringLiteral("null")));
    m_subjects->setPlaceholderText(form.loadingOptions() ? QStringLiteral("正在加载销售方...") : QStringLiteral("请选择开票主体"));
    // Locked while the options load, while a submission runs and when there is no subject to
    // choose.
    m_subjects->setEnabled(!form.loadingOptions() && !form.submissionRunning() && !form.subjects().isEmpty());
    QList<std::pair<QString, QString>> shopItems;
    for (const SellerShop &shop : distinctByKey(form.shops(), [](const SellerShop &s) { return s.shopNum; }))
        shopItems.append({shop.shopNum + QStringLiteral(" / ") + shop.shopName, shop.shopNum});
    syncChoices(m_shops, shopItems, form.shopNum());
    m_shops->setObjectName(QStringLiteral("desktop-shop-") + (m_shops->currentIndex() >= 0 ? form.shopNum() : QStringLiteral("null")));
    for (const auto &[box, value] : m_sellerValues) {
        // Undoes the joining done in buildSellerPanel: part 0 is the value, part 1 the
        // placeholder. value(i) on the list returns an empty string for a part that does not
        // exist, so a short list does no harm.
        const QStringList parts = value().split(QLatin1Char('\n'));
        showValueOrPlaceholder(box, parts.value(0), parts.value(1));
    }
    m_shops->setEnabled(!form.submissionRunning());
    m_sellerLoadingBadge->setVisible(form.loadingOptions() || form.loadingConfiguration());

    m_kindBadge->setText(invoiceKindLabel(form.invoiceIssueKindCode()));
    // Null when the kind was fixed in advance; the locked box already has its text and needs no
    // update.
    if (m_kindChoice) {
        const QSignalBlocker block(m_kindChoice);
        m_kindChoice->setCurrentIndex(m_kindChoice->findData(form.invoiceIssueKindCode()));
        m_kindChoice->setObjectName(QStringLiteral("desktop-invoice-kind-%1").arg(form.invoiceIssueKindCode()));
        m_kindChoice->setEnabled(!form.loadingOptions() && !form.submissionRunning());
    }
    m_basisText->setText(form.itemsIncludeTax() ? QStringLiteral("金额按含税计算") : QStringLiteral("金额按不含税计算"));
    {
        const QSignalBlocker block(m_basisSwitch);
        m_basisSwitch->setChecked(form.itemsIncludeTax());
    }
    m_remarkMore->setVisible(form.expanded(InvoiceFormSection::remark));
    m_remarkToggle->setText(form.expanded(InvoiceFormSection::remark) ? QStringLiteral("收起更多") : QStringLiteral("查看更多"));
    // Visibility is set on the widget the body was placed in, not on the body itself, so whatever
    // surrounds the body there disappears with it. The handler section does the same.
    m_paymentBody->parentWidget()->setVisible(form.expanded(InvoiceFormSection::payment));
    m_paymentToggle->setText(form.expanded(InvoiceFormSection::payment) ? QStringLiteral("收起更多") : QStringLiteral("查看更多"));
    {
        const QSignalBlocker block(m_payChannel);
        // A channel that is not among the three entries, such as an empty one, gives -1 and leaves
        // the placeholder showing.
        m_payChannel->setCurrentIndex(m_payChannel->findData(form.payChannel()));
        m_payChannel->setObjectName(QStringLiteral("desktop-pay-channel-") + form.payChannel());
    }
    m_handlerBody->parentWidget()->setVisible(form.expanded(InvoiceFormSection::handler));
    m_handlerToggle->setText(form.expanded(InvoiceFormSection::handler) ? QStringLiteral("收起更多") : QStringLiteral("查看更多"));
}

}  // namespace kestrin::finance
