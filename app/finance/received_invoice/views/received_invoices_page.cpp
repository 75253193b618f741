/*
 * Shows one of three views, loading, error or the invoice body, and keeps it in step with the
 * state object m_state. The frame of widgets is built once in the constructor. After that, clicks
 * go to the state or open a dialog, and the state's changed signal leads back to refresh(), which
 * reads the values anew. Summary cards, error card and list view are replaced only when what they
 * show differs from what was remembered. The openers are coroutines that the page may not outlive,
 * so those that need it after an await test a QPointer first.
 */
#include "app/finance/received_invoice/views/received_invoices_page.h"

#include "app/backend/files/local_file_preview.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/received_invoice/received_invoice_rules.h"
#include "app/finance/received_invoice/views/deduction_statistics_dialog.h"
#include "app/finance/received_invoice/views/received_invoice_detail_dialog.h"
#include "app/finance/received_invoice/views/received_invoice_dialog_parts.h"
#include "app/finance/received_invoice/views/received_invoice_sync_dialog.h"
#include "app/finance/received_invoice/views/received_invoice_sync_log_dialog.h"
#include "app/finance/received_invoice/views/received_invoice_table.h"
#include "app/finance/spending/views/finance_cards.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

constexpr int kReceivedSnackWidth = 420;
constexpr int kReceivedSnackLines = 3;

// The key becomes the object name, by which the button can be found. A primary button is filled
// and so needs a white icon; the others are outlined and take a blue one.
QPushButton *receivedActionButton(const QString &text, const QString &icon, const QString &key, bool primary, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    const QColor iconColor = primary ? QColor(Qt::white) : QColor("#1565C0");
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, iconColor, 16));
    ui::setButtonKind(button, primary ? ui::ButtonKind::filled : ui::ButtonKind::outlined);
    return button;
}

QComboBox *receivedFilterCombo(const QString &hint, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setPlaceholderText(hint);
    combo->setMinimumWidth(150);
    combo->setMaximumWidth(260);
    // The size hint follows the ten characters set below and not the longest item, so a long
    // option label cannot widen the filter bar, and refilling the kinds does not make the combo
    // jump.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    return combo;
}

void receivedFillCombo(QComboBox *combo, const QList<ReceivedFilterOption> &options)
{
    // Clearing and adding items moves the current index; the blocker keeps that from looking like
    // a change to a listener.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ReceivedFilterOption &option : options)
        combo->addItem(option.label, option.value);
}

void receivedSelectValue(QComboBox *combo, const QString &value)
{
    const QSignalBlocker blocker(combo);
    // findData gives -1 for a value that is not among the items, for example a kind the current
    // category does not offer. qMax turns that into 0, so the first option is shown and not a
    // blank box.
    combo->setCurrentIndex(qMax(0, combo->findData(value)));
}

// Returns the text for the caller to set and, on the way, gives the button the same text as its
// tooltip, so the date can still be read when the button is too narrow for it.
QString receivedDateButtonText(QPushButton *button, const QDateTime &date)
{
    const QString text = ui::formatDateYmd(date);
    button->setToolTip(text);
    return text;
}

// A coroutine of its own (not a lambda's body): its arguments live in its frame, so a download
// goes on after the dialog that asked for it, and its callback, are gone.
QCoro::Task<> downloadThroughPage(QPointer<ReceivedInvoicesPageState> state, ReceivedInvoice invoice, QString format)
{
    // The pointer is tested once, before the download starts. If the page's state is already gone,
    // the task ends without doing anything, and after the await nothing here touches the state
    // again.
    if (state)
        co_await state->downloadReceivedInvoiceFile(invoice, format);
}

}  // namespace

// The order in which the stack is filled matters: loading is index 0, the error holder 1 and the
// scrolled body 2, and refresh() switches to the last two by number.
ReceivedInvoicesPage::ReceivedInvoicesPage(InvoiceRepositoryPtr repository, QWidget *parent)
    : QWidget(parent), m_state(new ReceivedInvoicesPageState(std::move(repository), this, this))
{
    setObjectName(QStringLiteral("desktop-received-invoices"));
    m_stack = new QStackedLayout(this);
    m_loading = new ui::LoadingStateView(QString(), this);
    m_stack->addWidget(m_loading);
    m_errorHolder = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(m_errorHolder);
    errorColumn->setContentsMargins(24, 24, 24, 24);
    // The stretch stays the last item of this column. refresh() inserts the error card at position
    // 0, above it, so the card keeps to the top.
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorHolder);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-received-invoice-page"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = buildBody();
    scroll->setWidget(m_body);
    m_stack->addWidget(scroll);

    // Connected before the state is started, so a change reported during its start already reaches
    // refresh(). The direct call to refresh() gives the page a valid view even before the first
    // signal, and it needs the widgets built above.
    connect(m_state, &ReceivedInvoicesPageState::changed, this, &ReceivedInvoicesPage::refresh);
    refresh();
    m_state->initReceivedInvoicesPage();
}

ReceivedInvoicesPage::~ReceivedInvoicesPage()
{
    // The state goes first: its timers stop and no step of it reaches this host any more.
    delete m_state;
    // refresh() tests for null before it reads the state, so the pointer must not be left
    // dangling.
    m_state = nullptr;
}

// Building ------------------------------------------------------------------------------------------

QWidget *ReceivedInvoicesPage::buildBody()
{
    // Created without a parent because the scroll area takes ownership in setWidget(). The texts,
    // cards and list view are still missing when this returns; the refresh methods fill them in.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    column->addWidget(buildHeader());

    // Stays empty here. refreshSummary() puts the cards into its layout and keeps the key of what
    // they show in a property of this widget.
    m_summaryRow = new QWidget(body);
    m_summaryRow->setObjectName(QStringLiteral("desktop-received-invoice-summary"));
    auto *summaryLayout = new QHBoxLayout(m_summaryRow);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(12);
    column->addWidget(m_summaryRow);

    auto *section = new QWidget;
    auto *sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(12);
    sectionColumn->addWidget(buildFilterBar());
    m_thinProgress = new QProgressBar(section);
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage, as there is no known
    // progress to report.
    m_thinProgress->setRange(0, 0);
    m_thinProgress->setFixedHeight(3);
    m_thinProgress->setTextVisible(false);
    sectionColumn->addWidget(m_thinProgress);
    // Holds the one current list view: spinner, error panel, empty notice or table. refreshList()
    // swaps it, while the progress bar above and the error line below stay in place.
    m_listArea = new QVBoxLayout;
    m_listArea->setContentsMargins(0, 0, 0, 0);
    sectionColumn->addLayout(m_listArea);
    m_listError = new QLabel(section);
    m_listError->setObjectName(QStringLiteral("desktop-received-invoice-list-error"));
    // Error texts can come from outside the page, and a QLabel would otherwise guess whether they
    // are rich text. As plain text, any markup in them is shown as written.
    m_listError->setTextFormat(Qt::PlainText);
    m_listError->setWordWrap(true);
    m_listError->setStyleSheet(QStringLiteral("color:#C83B36;font-size:13px;"));
    sectionColumn->addWidget(m_listError);

    auto *pagination = new QWidget(section);
    pagination->setObjectName(QStringLiteral("desktop-received-invoice-pagination"));
    auto *pageRow = new QHBoxLayout(pagination);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->addStretch(1);
    m_pageText = new QLabel(pagination);
    m_pageText->setObjectName(QStringLiteral("desktop-received-invoice-page-text"));
    m_pageText->setStyleSheet(QStringLiteral("color:#5F6C7B;font-size:13px;"));
    pageRow->addWidget(m_pageText);
    m_previous = receivedActionButton(QStringLiteral("上一页"), QStringLiteral("chevron_left"),
                              QStringLiteral("desktop-received-invoice-previous"), false, pagination);
    m_next = receivedActionButton(QStringLiteral("下一页"), QStringLiteral("chevron_right"), QStringLiteral("desktop-received-invoice-next"),
                          false, pagination);
    // Page indexes count from 0. The handlers do not check the range themselves; they rely on
    // refreshPagination() disabling a button at the first or last page and during a load.
    connect(m_previous, &QPushButton::clicked, this, [this] { m_state->goToReceivedInvoicePage(m_state->pageIndex() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_state->goToReceivedInvoicePage(m_state->pageIndex() + 1); });
    pageRow->addWidget(m_previous);
    pageRow->addWidget(m_next);
    sectionColumn->addWidget(pagination);

    auto *note = new QLabel(QStringLiteral("默认显示本月 1 日至今天"));
    note->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:12px;"));
    column->addWidget(new FinanceSectionCard(QStringLiteral("入库发票列表"), section, note, body));
    column->addStretch(1);
    return body;
}

QWidget *ReceivedInvoicesPage::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_subjectName = new QLabel(header);
    m_subjectName->setObjectName(QStringLiteral("desktop-received-invoice-subject"));
    m_subjectName->setTextFormat(Qt::PlainText);
    m_subjectName->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;color:#1D2939;"));
    row->addWidget(m_subjectName);
    // An empty holder for the taxpayer type pill, which refreshHeader() replaces when the type
    // changes. The slot keeps its place between the name and the stretch.
    m_badgeSlot = new QWidget(header);
    auto *badgeLayout = new QHBoxLayout(m_badgeSlot);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_badgeSlot, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto *buttons = new QWidget(header);
    auto *wrap = new QHBoxLayout(buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setSpacing(8);
    m_syncButton = receivedActionButton(QStringLiteral("同步税局"), QStringLiteral("cloud_queue"), QStringLiteral("received-invoice-sync"),
                                true, buttons);
    m_certificationButton = receivedActionButton(QStringLiteral("刷新抵扣状态"), QStringLiteral("refresh"),
                                         QStringLiteral("received-invoice-certification-sync"), false, buttons);
    m_statisticsButton = receivedActionButton(QStringLiteral("本期抵扣确认"), QStringLiteral("checklist"),
                                      QStringLiteral("received-invoice-statistics"), false, buttons);
    m_logsButton = receivedActionButton(QStringLiteral("同步记录"), QStringLiteral("history"), QStringLiteral("received-invoice-sync-logs"),
                                false, buttons);
    for (QPushButton *button : {m_syncButton, m_certificationButton, m_statisticsButton, m_logsButton})
        wrap->addWidget(button);
    // The openers return a task that is dropped here. A QCoro task starts at once and runs on
    // without its handle, so the dialog still opens and its result is still handled.
    connect(m_syncButton, &QPushButton::clicked, this, [this] { openReceivedInvoiceSync(); });
    connect(m_certificationButton, &QPushButton::clicked, this, [this] { m_state->refreshDeductionStatus(); });
    connect(m_statisticsButton, &QPushButton::clicked, this, [this] { openDeductionStatistics(); });
    connect(m_logsButton, &QPushButton::clicked, this, [this] { openReceivedInvoiceSyncLogs(); });
    row->addWidget(buttons, 0, Qt::AlignRight | Qt::AlignVCenter);
    return header;
}

QWidget *ReceivedInvoicesPage::buildFilterBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("desktop-received-invoice-filters"));
    auto *wrap = new ui::WrappingRowLayout(10, bar);
    m_category = receivedFilterCombo(QStringLiteral("全部类别"), bar);
    receivedFillCombo(m_category, invoiceCategoryOptions());
    // Left without items, because the kinds depend on the category. The first refreshFilters()
    // sees count() == 0 and fills it.
    m_kind = receivedFilterCombo(QStringLiteral("全部票种"), bar);
    m_deduction = receivedFilterCombo(QStringLiteral("全部抵扣状态"), bar);
    receivedFillCombo(m_deduction, deductionStatusOptions());
    // activated is sent only when the user picks an item, not when code sets the index.
    // refreshFilters() can therefore select values without calling these setters again and
    // starting a loop. The item's data is passed on, never its label.
    connect(m_category, &QComboBox::activated, this, [this](int index) { m_state->setCategory(m_category->itemData(index).toString()); });
    connect(m_kind, &QComboBox::activated, this, [this](int index) { m_state->setKindCode(m_kind->itemData(index).toString()); });
    connect(m_deduction, &QComboBox::activated, this,
            [this](int index) { m_state->setDeductionStatusFilter(m_deduction->itemData(index).toString()); });
    // The dates start without text; refreshFilters() writes them from the state, also after a
    // pick.
    m_startDate = InvoiceDateButton(QString(), [this] { pickReceivedInvoiceDate(true); }, bar);
    m_startDate->setObjectName(QStringLiteral("desktop-received-invoice-start-date"));
    m_endDate = InvoiceDateButton(QString(), [this] { pickReceivedInvoiceDate(false); }, bar);
    m_endDate->setObjectName(QStringLiteral("desktop-received-invoice-end-date"));
    auto *to = new QLabel(QStringLiteral("至"), bar);
    to->setFixedHeight(42);
    m_search = receivedActionButton(QStringLiteral("查询"), QStringLiteral("search"), QStringLiteral("desktop-received-invoice-search"), true, bar);
    m_reset = new QPushButton(QStringLiteral("重置"), bar);
    m_reset->setObjectName(QStringLiteral("desktop-received-invoice-reset"));
    ui::setButtonKind(m_reset, ui::ButtonKind::outlined);
    // Has no text yet and is hidden by refreshFilters() as long as nothing is ticked.
    m_deductionButton = receivedActionButton(QString(), QStringLiteral("check_circle"), QStringLiteral("desktop-received-invoice-deduction"),
                                     true, bar);
    connect(m_search, &QPushButton::clicked, this, [this] { m_state->reloadReceivedInvoiceList(true); });
    connect(m_reset, &QPushButton::clicked, this, [this] { m_state->resetReceivedInvoiceFilters(); });
    connect(m_deductionButton, &QPushButton::clicked, this, [this] { m_state->submitSelectedForDeduction(); });
    for (QWidget *control : std::initializer_list<QWidget *>{m_category, m_kind, m_deduction, m_startDate, to, m_endDate, m_search,
                                                             m_reset, m_deductionButton})
        wrap->addWidget(control);
    return bar;
}

// Refreshing ----------------------------------------------------------------------------------------

void ReceivedInvoicesPage::refresh()
{
    if (!m_state)
        return;
    // The order of the tests decides what is shown: loading wins over an error left from an
    // earlier try, and the body comes last because refreshHeader() dereferences the subject
    // without a test of its own.
    if (m_state->loadingSubjects()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (m_state->subjects().isEmpty() || !m_state->subject()) {
        // A missing subject without an error text means that none is set up, so a fixed sentence
        // says that instead.
        const QString text = m_state->errorText().value_or(QStringLiteral("当前企业空间尚未配置可用的发票主体"));
        // The card is rebuilt only for a new text or when there is none yet, so repeated changes
        // with the same error leave it and its retry button alone.
        if (text != m_shownError || m_errorHolder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()) {
            // deleteLater and not delete, because the click on the old card's retry button may be
            // what led here, and a widget must not be destroyed while it is still handling its own
            // event.
            for (QWidget *old : m_errorHolder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                old->deleteLater();
            QWidget *card = InvoiceErrorCard(text, [this] { m_state->loadReceivedInvoices(); }, m_errorHolder);
            card->setObjectName(QStringLiteral("desktop-received-invoice-error"));
            static_cast<QVBoxLayout *>(m_errorHolder->layout())->insertWidget(0, card);
            m_shownError = text;
        }
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    refreshHeader();
    refreshSummary();
    refreshFilters();
    refreshList();
    refreshPagination();
}

void ReceivedInvoicesPage::refreshHeader()
{
    // Precondition: a subject is set. refresh() returns before this call when there is none.
    const TaxpayerSubject &subject = *m_state->subject();
    m_subjectName->setText(subject.subjectName);
    m_subjectName->setToolTip(ui::plainToolTip(subject.subjectName));
    const bool general = isGeneralTaxpayer(subject);
    // The grey "to be confirmed" look stays for a subject that is neither general nor small-scale,
    // so an unknown type is not shown as one of the two.
    ReceivedStatusLook type{QStringLiteral("纳税人类型待确认"), received_colors::grey};
    if (general)
        type = {QStringLiteral("一般纳税人"), received_colors::green};
    else if (isSmallScaleTaxpayer(subject))
        type = {QStringLiteral("小规模纳税人"), received_colors::blue};
    QLabel *badge = m_badgeSlot->findChild<QLabel *>(QStringLiteral("desktop-received-invoice-taxpayer-type"));
    // The color is given to the pill when it is made, so a new type needs a new pill. Comparing
    // the label is enough, since each of the three labels goes with one color.
    if (!badge || badge->text() != type.label) {
        if (badge)
            badge->deleteLater();
        badge = InvoiceStatusPill(type.label, type.color, m_badgeSlot);
        badge->setObjectName(QStringLiteral("desktop-received-invoice-taxpayer-type"));
        m_badgeSlot->layout()->addWidget(badge);
    }
    // A collection held in the ledger (sent from a page left meanwhile, or its answer lost) says so,
    // and is not offered again until its outcome is known.
    const QString syncHeld = m_state->syncHeldText();
    // A running sync takes precedence over a held one: the held text appears only when syncing()
    // is false, and the usual label only when neither applies. The button is enabled in that last
    // case alone.
    m_syncButton->setText(m_state->syncing() ? QStringLiteral("同步中")
                          : syncHeld.isEmpty() ? QStringLiteral("同步税局")
                                               : syncHeld);
    m_syncButton->setEnabled(!m_state->syncing() && syncHeld.isEmpty());
    m_syncButton->setToolTip(syncHeld.isEmpty() ? QString() : QStringLiteral("请打开“同步记录”查看上次同步是否已开始"));
    setReceivedButtonBusy(m_syncButton, m_state->syncing(), QStringLiteral("cloud_queue"), Qt::white);
    // Deduction concerns general taxpayers only, so for other subjects this button and the
    // statistics button are hidden and not merely disabled.
    m_certificationButton->setVisible(general);
    m_certificationButton->setEnabled(!m_state->refreshingDeduction());
    setReceivedButtonBusy(m_certificationButton, m_state->refreshingDeduction(), QStringLiteral("refresh"), QColor("#1565C0"));
    m_statisticsButton->setVisible(general);
}

void ReceivedInvoicesPage::refreshSummary()
{
    const ReceivedInvoiceSummary &summary = m_state->summary();
    const QList<std::array<QString, 3>> cards{
        {QStringLiteral("入库发票张数"), QString::number(summary.invoiceCount), QStringLiteral("当前筛选入库总数")},
        {QStringLiteral("不含税金额"), ui::formatAmount(summary.noTaxAmount), QStringLiteral("当前筛选不含税金额（元）")},
        {QStringLiteral("税额"), ui::formatAmount(summary.taxAmount), QStringLiteral("当前筛选税额（元）")},
        {QStringLiteral("价税合计"), ui::formatAmount(summary.amountWithTax), QStringLiteral("当前筛选价税合计（元）")},
    };
    // The key joins the four values; titles and captions are fixed and need not be in it. With
    // three invoices it begins with "3|". It is never empty because of the four bars, so the first
    // call, where the property is still unset, does build the cards.
    QString key;
    for (const auto &card : cards)
        key += card[1] + QLatin1Char('|');
    if (m_summaryRow->property("shown").toString() == key)
        return;
    m_summaryRow->setProperty("shown", key);
    // Deleting at once also takes the cards out of the layout, so old and new ones do not share
    // the row for a moment.
    for (QWidget *old : m_summaryRow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    for (const auto &card : cards)
        static_cast<QHBoxLayout *>(m_summaryRow->layout())->addWidget(InvoiceSummaryCard(card[0], card[1], card[2], m_summaryRow), 1);
}

void ReceivedInvoicesPage::refreshFilters()
{
    const bool idle = !m_state->loadingList();
    // The kinds are refilled when the category has changed. The count test covers the first call,
    // when the remembered category may already equal the state's although the combo is still
    // empty.
    if (m_kindCategory != m_state->category() || m_kind->count() == 0) {
        QList<ReceivedFilterOption> kinds{{QString(), QStringLiteral("全部票种")}};
        kinds.append(invoiceKindOptions(m_state->category()));
        receivedFillCombo(m_kind, kinds);
        m_kindCategory = m_state->category();
    }
    // Selecting must follow the refill above, because it looks the kind code up among the items
    // now in the combo.
    receivedSelectValue(m_category, m_state->category());
    receivedSelectValue(m_kind, m_state->kindCode());
    receivedSelectValue(m_deduction, m_state->deductionStatus());
    // The object names carry the current values, so they change with each selection and a control
    // can be found by what it shows. Code that looks one up must build the name the same way.
    m_category->setObjectName(QStringLiteral("desktop-received-category-") + m_state->category());
    m_kind->setObjectName(QStringLiteral("desktop-received-kind-") + m_state->category() + QLatin1Char('-') + m_state->kindCode());
    m_deduction->setObjectName(QStringLiteral("desktop-received-deduction-") + m_state->deductionStatus());
    const bool general = m_state->subjectIsGeneralTaxpayer();
    m_deduction->setVisible(general);
    m_startDate->setText(receivedDateButtonText(m_startDate, m_state->startDate()));
    m_endDate->setText(receivedDateButtonText(m_endDate, m_state->endDate()));
    // The controls are locked while a list loads, so no second query can be started from them. The
    // deduction button is left out because it follows submittingSelection() instead.
    for (QWidget *control : std::initializer_list<QWidget *>{m_category, m_kind, m_deduction, m_startDate, m_endDate, m_search, m_reset})
        control->setEnabled(idle);
    m_deductionButton->setText(QStringLiteral("勾选抵扣（%1）").arg(m_state->selectedIds().size()));
    // With three ticked rows the button reads 勾选抵扣（3）; with none, or for a subject that is not a
    // general taxpayer, it is hidden.
    m_deductionButton->setVisible(general && !m_state->selectedIds().isEmpty());
    m_deductionButton->setEnabled(!m_state->submittingSelection());
    setReceivedButtonBusy(m_deductionButton, m_state->submittingSelection(), QStringLiteral("check_circle"), Qt::white);
}

void ReceivedInvoicesPage::refreshList()
{
    const bool hasRecords = !m_state->records().isEmpty();
    // Rows already on screen stay there during a reload or after a failure, with the thin bar or
    // the error line beside them. Without rows the same conditions replace the whole list view
    // further down.
    m_thinProgress->setVisible(m_state->loadingList() && hasRecords);
    m_listError->setVisible(m_state->errorText().has_value() && hasRecords);
    m_listError->setText(m_state->errorText().value_or(QString()));

    // The key describes what the list area should show. Without rows, loading comes before error
    // and error before empty; the view is later chosen from this key, so both places must use the
    // same words.
    QString key;
    if (m_state->loadingList() && !hasRecords)
        key = QStringLiteral("loading");
    else if (m_state->errorText() && !hasRecords)
        key = QStringLiteral("error:") + *m_state->errorText();
    else if (!hasRecords)
        key = QStringLiteral("empty");
    else {
        // A row whose lock goes after the list was shown changes the key too.
        QStringList ids;
        // A selectable record adds its bare id, say 7; any other adds "7-" and its held text.
        // Gaining or losing a lock, or a new held text, thus gives a different key and redraws the
        // row's box and status.
        for (const ReceivedInvoice &record : m_state->records())
            ids.append(m_state->canSelectForDeduction(record) ? record.id
                                                              : record.id + QLatin1Char('-') + m_state->deductionHeldText(record));
        // A QSet has no fixed order. Without sorting, the same selection could give two different
        // keys and rebuild the table for nothing.
        QStringList selected(m_state->selectedIds().begin(), m_state->selectedIds().end());
        selected.sort();
        // For a general taxpayer with selectable records 7 and 9, of which 9 is ticked, the key is
        // "rows:1:7,9:9:" followed by the address of the first record. The address stands for the
        // list's storage, so a reload into new storage redraws the table even when the ids are the
        // same. constFirst() needs a list that is not empty, which this branch ensures.
        key = QStringLiteral("rows:%1:%2:%3:%4")
                  .arg(int(m_state->subjectIsGeneralTaxpayer()))
                  .arg(ids.join(QLatin1Char(',')), selected.join(QLatin1Char(',')))
                  .arg(quintptr(&m_state->records().constFirst()));
    }
    // An unchanged key keeps the present view, so a change elsewhere on the page does not reset
    // the table's sideways scrolling.
    if (key == m_listKey)
        return;
    m_listKey = key;
    if (m_listView) {
        // The old view may be the sender of the change (a ticked box): it goes once the event is done.
        m_listView->hide();
        // Until it is deleted, the old view is still in the layout. Hidden, it takes no room
        // there, so the new view can be added right away.
        m_listView->deleteLater();
    }
    if (key == QLatin1String("loading")) {
        m_listView = new ui::LoadingStateView;
    } else if (key.startsWith(QLatin1String("error:"))) {
        // The error text can be dereferenced because a key starting with "error:" is only built
        // when there is one.
        m_listView = InvoiceErrorCard(*m_state->errorText(), [this] { m_state->reloadReceivedInvoiceList(); });
        m_listView->setObjectName(QStringLiteral("desktop-received-invoice-list-error-panel"));
    } else if (key == QLatin1String("empty")) {
        auto *empty = new QFrame;
        empty->setObjectName(QStringLiteral("desktop-received-invoice-empty"));
        // The selector names this one frame. A bare border rule would also be inherited by the
        // labels inside and draw a box around each.
        empty->setStyleSheet(QStringLiteral("#desktop-received-invoice-empty{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
        auto *column = new QVBoxLayout(empty);
        column->setContentsMargins(24, 36, 24, 36);
        column->setSpacing(8);
        auto *icon = new QLabel(empty);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("inbox"), ui::IconStyle::outlined, QColor("#8B98A9"), 40));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto *title = new QLabel(QStringLiteral("当前没有符合条件的已取得发票"), empty);
        title->setStyleSheet(QStringLiteral("font-weight:600;color:#243042;font-size:14px;"));
        column->addWidget(title, 0, Qt::AlignHCenter);
        auto *hint = new QLabel(QStringLiteral("可以调整筛选条件，或先同步税局发票"), empty);
        hint->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:13px;"));
        column->addWidget(hint, 0, Qt::AlignHCenter);
        m_listView = empty;
    } else {
        // The callbacks are kept by the table, so they test self before they use the page: once it
        // is gone they answer false or an empty text, or do nothing.
        QPointer<ReceivedInvoicesPage> self = this;
        // A tick goes to the state and not into the table. When the selection changes, the ids in
        // the key differ and the next refresh builds a new table from the state.
        m_listView = new ReceivedInvoiceTable(
            m_state->records(), m_state->subjectIsGeneralTaxpayer(), m_state->selectedIds(),
            [self](const ReceivedInvoice &invoice) { return self && self->m_state->canSelectForDeduction(invoice); },
            [self](const ReceivedInvoice &invoice, bool ticked) {
                if (self)
                    self->m_state->toggleDeductionSelection(invoice, ticked);
            },
            [self](const ReceivedInvoice &invoice) {
                if (self)
                    self->openReceivedInvoiceDetail(invoice);
            },
            [self](const ReceivedInvoice &invoice) { return self ? self->m_state->deductionHeldText(invoice) : QString(); });
    }
    // The views made without a parent get one here, as the layout hands them to the widget it
    // manages, which then owns them.
    m_listArea->addWidget(m_listView);
}

void ReceivedInvoicesPage::refreshPagination()
{
    const int pages = m_state->pageCount();
    // The index is raised by one for display only. At index 0 of 3 the text says page 1 / 3, and
    // only the next button is enabled, since 0 + 1 < 3; at index 2 the test 3 < 3 fails and next
    // is disabled. A page count of 0 disables both.
    m_pageText->setText(QStringLiteral("共 %1 条 · 第 %2 / %3 页").arg(m_state->total()).arg(m_state->pageIndex() + 1).arg(pages));
    m_previous->setEnabled(m_state->pageIndex() >= 1 && !m_state->loadingList());
    m_next->setEnabled(m_state->pageIndex() + 1 < pages && !m_state->loadingList());
}

// Host and openers ---------------------------------------------------------------------------------

void ReceivedInvoicesPage::showReceivedInvoiceMessage(const QString &text, bool isError)
{
    // A text of nothing but spaces counts as no message, so callers may pass an empty one without
    // showing a blank notice.
    if (text.trimmed().isEmpty())
        return;
    ui::showSnackNotice(this, text, kReceivedSnackWidth, kReceivedSnackLines, ui::kSnackBarDefaultMs,
                        isError ? ui::SnackTone::error : ui::SnackTone::neutral);
}

QCoro::Task<std::optional<bool>> ReceivedInvoicesPage::confirmDeductionSelection(QString text)
{
    // The answer is passed on unchanged, so a caller has to deal with an empty optional as well as
    // with true and false.
    co_return co_await askReceivedInvoiceQuestion(this, QStringLiteral("desktop-received-invoice-selection-dialog"),
                                                  QStringLiteral("确认勾选抵扣"), text, QStringLiteral("确认勾选"));
}

QCoro::Task<> ReceivedInvoicesPage::previewReceivedInvoiceFile(QString name, QString path, QString mimeType)
{
    // The texts are parameters by value, so they live in the coroutine's frame and stay valid
    // while the preview is awaited.
    co_await backend::openLocalFilePreview(this, true, name, path, mimeType);
}

QCoro::Task<> ReceivedInvoicesPage::openReceivedInvoiceSync()
{
    if (!m_state->subject()) {
        showReceivedInvoiceMessage(QStringLiteral("当前没有可用的开票主体"), false);
        co_return;
    }
    // The page can be closed while the dialog is open. self must be tested before m_state is read
    // again, as m_state is a member of the page.
    QPointer<ReceivedInvoicesPage> self = this;
    const std::optional<ReceivedInvoiceSyncRequest> request =
        co_await showReceivedInvoiceSyncDialog(this, m_state->subject()->taxpayerNum, m_state->endDate().date());
    if (!self || !request)
        co_return;
    // The request is a local of this coroutine, so it stays alive until the sync has finished,
    // even if the sync takes it by reference.
    co_await m_state->runReceivedInvoiceSync(*request);
}

QCoro::Task<> ReceivedInvoicesPage::openReceivedInvoiceSyncLogs()
{
    // The subject is dereferenced below, so without one the click does nothing. After the await
    // the page is not used again, which is why no QPointer is needed here.
    if (!m_state->subject())
        co_return;
    co_await showReceivedInvoiceSyncLogDialog(this, m_state->repository(), m_state->subject()->taxpayerNum);
}

QCoro::Task<> ReceivedInvoicesPage::openDeductionStatistics()
{
    // The dereference of subject() below relies on this answer being true only when a subject is
    // set.
    if (!m_state->subjectIsGeneralTaxpayer())
        co_return;
    co_await showDeductionStatisticsDialog(this, m_state->repository(), m_state->subject()->taxpayerNum);
}

QCoro::Task<> ReceivedInvoicesPage::openReceivedInvoiceDetail(ReceivedInvoice invoice)
{
    // The callback holds the state through a QPointer and the invoice as a copy, so it does not
    // depend on the page or on this coroutine's frame. If the page goes first, a later request for
    // a download finds a null state and ends.
    QPointer<ReceivedInvoicesPageState> state = m_state;
    co_await showReceivedInvoiceDetailDialog(this, invoice, [state, invoice](QString format) {
        return downloadThroughPage(state, invoice, format);
    });
}

QCoro::Task<> ReceivedInvoicesPage::pickReceivedInvoiceDate(bool isStart)
{
    QPointer<ReceivedInvoicesPage> self = this;
    // The picker opens on the date the state has now. It is read before the await, while the page
    // is certain to exist.
    const QDate initial = (isStart ? m_state->startDate() : m_state->endDate()).date();
    ui::DatePickerTexts texts{isStart ? QStringLiteral("选择起始日期") : QStringLiteral("选择结束日期"), QStringLiteral("确定"),
                              QStringLiteral("取消")};
    const std::optional<QDate> chosen =
        co_await ui::pickDate(this, QDate(2010, 1, 1), initial, ui::currentDateTime().date(), texts);
    // An empty result leaves the date as it was.
    if (!self || !chosen)
        co_return;
    // Only the state is given the new date. The button's text is not set here but by
    // refreshFilters(), so the two cannot drift apart.
    if (isStart)
        m_state->setStartDate(*chosen);
    else
        m_state->setEndDate(*chosen);
}

}  // namespace kestrin::finance
