/*
 * Builds the payroll management page and keeps it in step with one PayrollPageState that its sheet
 * tab and tax tab share. The constructor creates the tabs, two failure bars and both pages once;
 * their buttons call the state and compute nothing themselves. showState is the way back: it
 * copies the state into the tabs and failure bars, then into the selected tab's page only. The
 * month selectors and the sheet's empty placeholder do not exist until showSheet or showTax first
 * needs them, so the page is complete only after showState has run.
 */
#include "app/finance/payroll/views/payroll_management_view.h"

#include "app/finance/payroll/views/payroll_elements.h"
#include "app/finance/payroll/views/payroll_grid.h"
#include "app/finance/payroll/views/payroll_sheet_model.h"
#include "app/finance/payroll/views/payroll_style.h"
#include "app/finance/payroll/views/payroll_tax_model.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace ps = payroll_style;
using kestrin::ui::ButtonKind;

namespace {

// An empty icon name leaves the button with text alone. The icon is drawn in the link colour
// whatever the kind, and the key becomes the object name, which a caller may still replace.
QPushButton *toolbarButton(const QString &label, const QString &icon, const QString &key, ButtonKind kind,
                           QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(key);
    if (!icon.isEmpty())
        button->setIcon(kestrin::ui::materialIcon(icon, kestrin::ui::IconStyle::outlined, ps::kLink, 16));
    kestrin::ui::setButtonKind(button, kind);
    return button;
}

// Used for commands that can be running. The show methods drive such a button through setBusy and
// setAllowed, one for the running state and one for permission, where plain toolbar buttons get
// setEnabled.
PayrollBusyButton *busyButton(const QString &label, const QString &icon, const QString &key, bool filled,
                              QWidget *parent)
{
    auto *button = new PayrollBusyButton(label, icon, filled, parent);
    button->setObjectName(key);
    return button;
}

// The card's layout must stay a WrappingRowLayout: buildSheetPage, buildTaxPage and
// replaceMonthSelector fetch it with layout() and static_cast it to that type without a check.
QFrame *toolbarCard(const QString &key, QWidget *parent)
{
    QFrame *card = payrollCard(parent);
    card->setObjectName(key);
    // The selector names this one frame, so the border and background do not spread to the child
    // widgets. QLabel is a QFrame too, so a bare QFrame rule would draw a box around each label on
    // the card.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:#FFFFFF;border:1px solid #DDE4ED;border-radius:12px;}").arg(key));
    auto *flow = new kestrin::ui::WrappingRowLayout(8, card);
    flow->setContentsMargins(12, 10, 12, 10);
    return card;
}

void setStatusChipLook(QLabel *chip, const QString &label, const QString &code)
{
    // Restyling repolishes the chip: only when it shows something else.
    const QString shown = label + QLatin1Char('\n') + code;
    // A new chip has no such property, which reads as an empty string, while the combined text
    // holds at least the line break. The first call therefore gets past this test even with an
    // empty label and code.
    if (chip->property("payrollShown").toString() == shown)
        return;
    chip->setProperty("payrollShown", shown);
    const PayrollChipColours colours = payrollStatusColours(code);
    kestrin::ui::setPlainText(chip, label);
    chip->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:0 11px;"
                                       "font-size:12px;font-weight:600;}")
                            .arg(colours.text.name(), colours.background.name()));
}

}  // namespace

// The state is held by reference and the button handlers use it for as long as the view lives, so
// it must outlive the view. openDetail is stored before the body runs because buildSheetPage
// copies it into the sheet model's actions.
PayrollManagementView::PayrollManagementView(PayrollPageState &state,
                                             std::function<void(const PayrollRecord &)> openDetail, QWidget *parent)
    : QWidget(parent), m_state(state), m_openDetail(std::move(openDetail))
{
    setObjectName(QStringLiteral("desktop-payroll-management-view"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildTabs(), 0, Qt::AlignLeft);
    // buildFailureBar sets the text and button members through its reference parameters, so the
    // connection to the retry button has to come after this call.
    m_taxReadFailure = buildFailureBar(QStringLiteral("desktop-payroll-tax-read"), QStringLiteral("重新读取个税数据"),
                                       m_taxReadFailureText, m_taxReadRetry);
    connect(m_taxReadRetry, &QPushButton::clicked, this, [this] { m_state.retryYearToDateRead(); });
    column->addWidget(m_taxReadFailure);
    m_uncheckedSave = buildFailureBar(QStringLiteral("desktop-payroll-save-unchecked"), QStringLiteral("重新核对"),
                                      m_uncheckedSaveText, m_recheckSave);
    // Replaces the name ending in "-retry" that buildFailureBar has just given this button.
    m_recheckSave->setObjectName(QStringLiteral("desktop-payroll-save-recheck"));
    connect(m_recheckSave, &QPushButton::clicked, this, [this] { m_state.recheckLostSave(); });
    column->addWidget(m_uncheckedSave);
    // Only the shown tab takes height.
    m_sheetPage = buildSheetPage();
    m_taxPage = buildTaxPage();
    column->addWidget(m_sheetPage);
    column->addWidget(m_taxPage);
}

// The two buttons are checkable but share no button group. Which one is checked comes from the
// state by way of showTabs, which also gives them their icons and style.
QWidget *PayrollManagementView::buildTabs()
{
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("desktop-payroll-management-tabs"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral(
        "QFrame#desktop-payroll-management-tabs{background:#EFF3F8;border:1px solid #DDE4ED;border-radius:8px;}"));
    strip->setFixedHeight(36);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    // The lambda captures by reference because it runs only within this function. The click
    // handler inside it lives on, so it takes its tab value by copy.
    const auto tab = [&](const QString &label, const QString &icon, DesktopPayrollManagementTab value, const char *key) {
        auto *button = new QPushButton(label, strip);
        button->setObjectName(QString::fromLatin1(key));
        // The icon name is kept on the button because showTabs draws the icon again in another
        // colour when the selection changes.
        button->setProperty("payrollIcon", icon);
        button->setCheckable(true);
        button->setFixedHeight(28);
        button->setCursor(Qt::PointingHandCursor);
        // A click on the tab already selected makes Qt uncheck the button; showTabs checks it
        // again from the state. showTabs only swaps the pages, and the contents of the newly shown
        // one are filled by showState.
        connect(button, &QPushButton::clicked, this, [this, value] {
            m_state.switchManagementTab(value);
            showTabs();
        });
        row->addWidget(button);
        return button;
    };
    m_tableTab = tab(QStringLiteral("工资表"), QStringLiteral("table_chart"), DesktopPayrollManagementTab::table,
                     "desktop-payroll-tab-table");
    m_taxTab = tab(QStringLiteral("个税计算器"), QStringLiteral("calculate"), DesktopPayrollManagementTab::tax,
                   "desktop-payroll-tab-tax");
    return strip;
}

// Returns a hidden bar and hands its label and button back through the two references. All object
// names derive from the given name: "desktop-payroll-tax-read" yields
// "desktop-payroll-tax-read-failure" for the bar, the same with "-text" added for the label, and
// "desktop-payroll-tax-read-retry" for the button.
QWidget *PayrollManagementView::buildFailureBar(const QString &name, const QString &buttonText, QLabel *&text,
                                                QPushButton *&button)
{
    auto *bar = new QFrame(this);
    const QString barName = name + QStringLiteral("-failure");
    bar->setObjectName(barName);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QFrame#%1{background:#FFF4F2;border:1px solid #F3C8C2;border-radius:8px;}").arg(barName));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    text = payrollLabel(QString(), 12, 400, QColor(0xC8, 0x3B, 0x36), bar);
    text->setObjectName(barName + QStringLiteral("-text"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    button = toolbarButton(buttonText, QStringLiteral("refresh"), name + QStringLiteral("-retry"), ButtonKind::outlined, bar);
    row->addWidget(button);
    bar->hide();
    return bar;
}

// The warning belongs to one month. If May's save is unchecked and the user moves to June, the bar
// hides; back in May it shows again as long as the state still reports that month. An empty month
// means there is nothing to check.
void PayrollManagementView::showUncheckedSave()
{
    const QString month = m_state.uncheckedSaveMonth();
    const bool shown = !month.isEmpty() && month == m_state.selectedMonth();
    m_uncheckedSave->setVisible(shown);
    if (!shown)
        return;
    kestrin::ui::setPlainText(m_uncheckedSaveText,
                              month + QStringLiteral(" 的上次保存未收到答复，核对失败，结果未知。已填写的内容会保留；"
                                                     "请点击“重新核对”，核对后再保存。"));
    // A locked month keeps the message visible but blocks the button, so no recheck can be started
    // from here until the lock ends.
    m_recheckSave->setEnabled(!m_state.monthLocked());
}

// Whether the bar shows depends on the error being present, not on its text: a present but empty
// error still brings it up. With no error the old text stays in the hidden label and is replaced
// before the bar is next shown.
void PayrollManagementView::showTaxReadFailure()
{
    const std::optional<QString> &error = m_state.yearToDateError();
    m_taxReadFailure->setVisible(error.has_value());
    if (!error)
        return;
    kestrin::ui::setPlainText(m_taxReadFailureText, QStringLiteral("个税数据读取失败：") + *error
                                                        + QStringLiteral("。个税无法计算，工资表暂不能保存；已填写的内容会保留。"));
    // While a tax read is running or the month is locked, the button cannot start another read.
    m_taxReadRetry->setEnabled(!m_state.loadingTaxData() && !m_state.monthLocked());
}

void PayrollManagementView::showTabs()
{
    for (QPushButton *button : {m_tableTab, m_taxTab}) {
        // Compares two yes/no answers: is this the tax button, and is the tax tab selected. With
        // the tax tab selected, the tax button gives true == true and is checked, while the table
        // button gives false == true and is not. With the table tab selected both results turn
        // round.
        const bool selected = (button == m_taxTab) == (m_state.managementTab() == DesktopPayrollManagementTab::tax);
        button->setChecked(selected);
        const QColor colour = selected ? ps::kLink : ps::kSecondary;
        button->setIcon(kestrin::ui::materialIcon(button->property("payrollIcon").toString(),
                                                  kestrin::ui::IconStyle::outlined, colour, 16));
        // Each arg call fills the lowest numbered places still left, so the weight must go in
        // first as %1; the pair then lands in %2 and %3. Swapping the calls would put the colour
        // where the weight belongs.
        button->setStyleSheet(QStringLiteral("QPushButton{font-size:12px;font-weight:%1;color:%2;background:%3;"
                                             "border:none;border-radius:6px;padding:0 13px;}")
                                  .arg(selected ? 700 : 500)
                                  .arg(colour.name(), selected ? QStringLiteral("#FFFFFF") : QStringLiteral("transparent")));
    }
    const bool tax = m_state.managementTab() == DesktopPayrollManagementTab::tax;
    m_sheetPage->setVisible(!tax);
    m_taxPage->setVisible(tax);
}

// The selector is built around a fixed label and month, so a new month means a new widget. The
// slot is the caller's own member pointer, passed by reference so that it ends up pointing at the
// replacement.
void PayrollManagementView::replaceMonthSelector(QWidget *&slot, const QString &label, QWidget *toolbar)
{
    auto *flow = static_cast<kestrin::ui::WrappingRowLayout *>(toolbar->layout());
    // On the first call the slot is null and delete does nothing. Afterwards it destroys the old
    // selector, so a pointer to it or to its children must not be kept elsewhere.
    delete slot;
    PayrollMonthSelectorActions actions;
    actions.previous = [this] { m_state.shiftPayrollMonth(-1); };
    actions.next = [this] { m_state.shiftPayrollMonth(1); };
    slot = payrollMonthSelector(label, m_state.selectedMonth(), actions, toolbar);
    // The other toolbar items were added when the page was built, so the selector has to be
    // inserted at position 0 to stand first.
    flow->insertWidget(0, slot);
}

// The column holds the toolbar, the table and the status line, in that order. showSheet inserts
// the empty placeholder by position, so a widget added in front of the status line means changing
// the index there.
QWidget *PayrollManagementView::buildSheetPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QFrame *toolbar = toolbarCard(QStringLiteral("desktop-payroll-toolbar"), page);
    auto *flow = static_cast<kestrin::ui::WrappingRowLayout *>(toolbar->layout());
    m_sheetToolbar = toolbar;
    m_search = new kestrin::ui::SearchBox(QStringLiteral("搜索员工或部门"), toolbar);
    m_search->setObjectName(QStringLiteral("desktop-payroll-search"));
    m_search->setFixedWidth(190);
    connect(m_search, &kestrin::ui::SearchBox::changed, this, [this](const QString &text) { m_state.setKeyword(text); });
    // Clearing empties both the box and the state's keyword. If only the box were emptied, the
    // next showSheet would see the difference and write the old keyword back.
    connect(m_search, &kestrin::ui::SearchBox::clearRequested, this, [this] {
        m_search->setText(QString());
        m_state.setKeyword(QString());
    });
    flow->addWidget(m_search);
    m_copy = busyButton(QStringLiteral("复制上月"), QStringLiteral("content_copy"), QStringLiteral("desktop-payroll-copy-previous"), false, toolbar);
    connect(m_copy, &QPushButton::clicked, this, [this] { m_state.copyPreviousMonthPayroll(); });
    flow->addWidget(m_copy);
    m_add = toolbarButton(QStringLiteral("新增员工"), QStringLiteral("person_add"), QStringLiteral("desktop-payroll-add-employee"),
                          ButtonKind::outlined, toolbar);
    connect(m_add, &QPushButton::clicked, this, [this] { m_state.addPayrollEmployees(); });
    flow->addWidget(m_add);
    m_configure = busyButton(QStringLiteral("设置工资项"), QStringLiteral("settings"), QStringLiteral("desktop-payroll-configure-items"), false, toolbar);
    connect(m_configure, &QPushButton::clicked, this, [this] { m_state.configurePayrollItems(); });
    flow->addWidget(m_configure);
    m_refresh = payrollIconButton(QStringLiteral("refresh"), QStringLiteral("刷新"), ps::kLink, toolbar);
    m_refresh->setObjectName(QStringLiteral("desktop-payroll-refresh"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_state.reloadPayrollSheet(); });
    flow->addWidget(m_refresh);
    m_statusChip = new QLabel(toolbar);
    m_statusChip->setObjectName(QStringLiteral("desktop-payroll-status-chip"));
    m_statusChip->setFixedHeight(30);
    flow->addWidget(m_statusChip);
    m_sheetUnsaved = payrollUnsavedChip(toolbar);
    flow->addWidget(m_sheetUnsaved);
    m_submissionHeld = payrollLabel(QString(), 12, 600, ps::kSlate, toolbar);
    m_submissionHeld->setObjectName(QStringLiteral("desktop-payroll-submission-held"));
    m_submissionHeld->hide();
    flow->addWidget(m_submissionHeld);
    m_approvals = toolbarButton(QStringLiteral("查看审批"), QStringLiteral("approval"), QStringLiteral("desktop-payroll-view-approvals"),
                                ButtonKind::text, toolbar);
    connect(m_approvals, &QPushButton::clicked, this, [this] { m_state.openPayrollApprovals(); });
    flow->addWidget(m_approvals);
    m_export = busyButton(QStringLiteral("导出 CSV"), QStringLiteral("download"), QStringLiteral("desktop-payroll-export"), false, toolbar);
    connect(m_export, &QPushButton::clicked, this, [this] { m_state.exportPayrollCsv(); });
    flow->addWidget(m_export);
    m_save = busyButton(QStringLiteral("保存"), QString(), QStringLiteral("desktop-payroll-save"), false, toolbar);
    connect(m_save, &QPushButton::clicked, this, [this] { m_state.savePayrollChanges(); });
    flow->addWidget(m_save);
    m_submit = busyButton(QStringLiteral("提交审批"), QString(), QStringLiteral("desktop-payroll-submit"), true, toolbar);
    connect(m_submit, &QPushButton::clicked, this, [this] { m_state.submitPayrollSheet(); });
    flow->addWidget(m_submit);
    column->addWidget(toolbar);

    // Row actions take two routes: opening a detail goes to the callback given to the constructor,
    // while removing an employee goes to the state.
    PayrollSheetModel::Actions actions;
    actions.openDetail = m_openDetail;
    actions.remove = [this](const PayrollRecord &record) { m_state.removePayrollEmployee(record); };
    m_sheetModel = new PayrollSheetModel(m_state, actions);
    m_sheetTable = new PayrollGridTable(m_sheetModel, QStringLiteral("desktop-payroll-management-table"),
                                        QStringLiteral("desktop-payroll-horizontal-scroll"), page);
    column->addWidget(m_sheetTable);

    m_statusLine = new QWidget(page);
    m_statusLine->setObjectName(QStringLiteral("desktop-payroll-status-line"));
    auto *statusRow = new QHBoxLayout(m_statusLine);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    auto *info = new QLabel(m_statusLine);
    info->setPixmap(kestrin::ui::materialPixmap(QStringLiteral("info"), kestrin::ui::IconStyle::outlined, ps::kMuted, 16));
    statusRow->addWidget(info);
    m_statusText = payrollLabel(QString(), 12, 400, ps::kSecondary, m_statusLine);
    m_statusText->setObjectName(QStringLiteral("desktop-payroll-status-text"));
    // The stretch gives this label all the spare width, which pushes the latest action text to the
    // right edge.
    statusRow->addWidget(m_statusText, 1);
    m_statusLatest = payrollLabel(QString(), 12, 400, ps::kSlate, m_statusLine);
    m_statusLatest->setObjectName(QStringLiteral("desktop-payroll-status-latest"));
    statusRow->addWidget(m_statusLatest);
    column->addWidget(m_statusLine);
    return page;
}

// The skeleton, the table and the empty placeholder take turns in one place of the column: showTax
// shows at most one of them. The note below them stays visible in each case.
QWidget *PayrollManagementView::buildTaxPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("desktop-payroll-tax-view"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QFrame *toolbar = toolbarCard(QStringLiteral("desktop-payroll-tax-toolbar"), page);
    auto *flow = static_cast<kestrin::ui::WrappingRowLayout *>(toolbar->layout());
    m_taxToolbar = toolbar;
    m_taxReload = busyButton(QStringLiteral("刷新数据"), QStringLiteral("refresh"), QStringLiteral("desktop-payroll-tax-refresh"), false, toolbar);
    // The same reload as the sheet tab's refresh button, so it is not limited to the tax figures.
    connect(m_taxReload, &QPushButton::clicked, this, [this] { m_state.reloadPayrollSheet(); });
    flow->addWidget(m_taxReload);
    m_taxCopy = toolbarButton(QStringLiteral("复制上月"), QStringLiteral("content_copy"), QStringLiteral("desktop-payroll-tax-copy-previous"),
                              ButtonKind::outlined, toolbar);
    connect(m_taxCopy, &QPushButton::clicked, this, [this] { m_state.copyPreviousMonthDeductions(); });
    flow->addWidget(m_taxCopy);
    m_taxInitial = toolbarButton(QStringLiteral("初始化累计数"), QStringLiteral("checklist"),
                                 QStringLiteral("desktop-payroll-tax-initial-values"), ButtonKind::outlined, toolbar);
    connect(m_taxInitial, &QPushButton::clicked, this, [this] { m_state.writeInitialCumulativeValues(); });
    flow->addWidget(m_taxInitial);
    QPushButton *rates = toolbarButton(QStringLiteral("个税税率表"), QStringLiteral("calculate"), QStringLiteral("desktop-payroll-tax-rate-table"),
                                       ButtonKind::text, toolbar);
    connect(rates, &QPushButton::clicked, this, [this] { m_state.showTaxRateTable(); });
    flow->addWidget(rates);
    m_taxUnsaved = payrollUnsavedChip(toolbar);
    flow->addWidget(m_taxUnsaved);
    m_taxSave = busyButton(QStringLiteral("保存"), QStringLiteral("save"), QStringLiteral("desktop-payroll-tax-save"), true, toolbar);
    // Both tabs save through the same state call; only the busy flag differs, savingTax here and
    // saving on the sheet. That is why showTax counts unsaved changes of either tab.
    connect(m_taxSave, &QPushButton::clicked, this, [this] { m_state.savePayrollChanges(); });
    flow->addWidget(m_taxSave);
    column->addWidget(toolbar);

    QFrame *skeleton = payrollCard(page);
    skeleton->setObjectName(QStringLiteral("desktop-payroll-tax-skeleton"));
    skeleton->setFixedHeight(230);
    auto *skeletonColumn = new QVBoxLayout(skeleton);
    skeletonColumn->addWidget(new kestrin::ui::ProgressRing(20, skeleton), 0, Qt::AlignCenter);
    m_taxSkeleton = skeleton;
    column->addWidget(skeleton);
    m_taxModel = new PayrollTaxModel(m_state);
    m_taxTable = new PayrollGridTable(m_taxModel, QStringLiteral("desktop-payroll-tax-table"),
                                      QStringLiteral("desktop-payroll-tax-horizontal-scroll"), page);
    column->addWidget(m_taxTable);
    // One connection serves both tables. The view is the context object of the connection and of
    // the timer, so a call still waiting when the view is destroyed is dropped.
    connect(&m_state, &PayrollPageState::cellRefused, this, [this](const QString &cellKey) {
        // Once the refused save has ended: while it runs the cells take no editor, and its end
        // may rebuild the grid.
        QTimer::singleShot(0, this, [this, cellKey] {
            // The visibility test keeps the focus on the tab the user is looking at. If the sheet
            // is showing but has no row for the key, focusCell returns false and the tax table,
            // hidden with its page, is passed over as well, so nothing moves.
            if (m_sheetTable && m_sheetTable->isVisible() && m_sheetTable->focusCell(cellKey))
                return;
            if (m_taxTable && m_taxTable->isVisible())
                m_taxTable->focusCell(cellKey);
        });
    });
    m_taxEmpty = payrollEmptyState(QStringLiteral("当前月份暂无个税计算数据"),
                                   QStringLiteral("请先在工资表中新增员工并填写应付工资及扣除项目。"), {}, {}, page);
    column->addWidget(m_taxEmpty);
    QLabel *note = payrollLabel(QStringLiteral("按累计预扣法自动计算：每月法定减除 5,000 元；专项扣除来自工资表中标记为“计入专项扣除”的项目。"),
                                12, 400, ps::kSecondary, page);
    note->setWordWrap(true);
    column->addWidget(note);
    return page;
}

// The failure bars stand above both pages and are updated whichever tab is selected. The hidden
// page is not touched and may hold old figures until its tab is selected and this runs again.
void PayrollManagementView::showState()
{
    showTabs();
    showTaxReadFailure();
    showUncheckedSave();
    if (m_state.managementTab() == DesktopPayrollManagementTab::tax)
        showTax();
    else
        showSheet();
}

void PayrollManagementView::showSheet()
{
    // The selector is rebuilt only when the month differs from the one it was built for. The null
    // test covers the first call, when the selected month could happen to equal the initial value
    // of m_sheetMonthShown.
    if (m_sheetMonthShown != m_state.selectedMonth() || !m_sheetMonth) {
        m_sheetMonthShown = m_state.selectedMonth();
        replaceMonthSelector(m_sheetMonth, QStringLiteral("发放月份"), m_sheetToolbar);
    }
    // Text the user types reaches the state through the changed signal, so box and keyword usually
    // agree already. Writing only on a difference avoids setting the text again under the user's
    // cursor.
    if (m_search->text() != m_state.keyword())
        m_search->setText(m_state.keyword());
    // Comes after the possible rebuild, since a new selector has to receive the current lock too,
    // and runs on each call because the lock can change while the month does not.
    lockMonthSelector(m_sheetMonth, m_state.monthLocked());
    const PayrollSheetToolbarControls controls = sheetToolbarControls(sheetToolbarInputs(m_state));
    m_copy->setBusy(m_state.copyingPreviousMonth());
    m_copy->setAllowed(controls.copyEnabled);
    m_add->setEnabled(controls.addEnabled);
    m_configure->setBusy(m_state.applyingItemConfig());
    m_configure->setAllowed(controls.configureEnabled);
    m_export->setBusy(m_state.exporting());
    m_export->setAllowed(controls.exportEnabled);
    m_save->setBusy(m_state.saving());
    m_save->setAllowed(controls.saveEnabled);
    m_submit->setBusy(m_state.submitting());
    m_submit->setAllowed(controls.submitEnabled);
    m_sheetUnsaved->setVisible(controls.unsavedShown);
    const QString held = m_state.submissionHeldText();
    m_submissionHeld->setVisible(!held.isEmpty());
    if (!held.isEmpty())
        kestrin::ui::setPlainText(m_submissionHeld, QStringLiteral("提交审批：") + held);
    m_approvals->setVisible(controls.approvalsShown);
    // Moves that leave or reload the sheet wait for a running save.
    m_approvals->setEnabled(!m_state.monthLocked());
    m_refresh->setEnabled(!m_state.monthLocked());
    const std::optional<PayrollSheetSummary> &summary = m_state.sheetSummary();
    // Without a summary the chip falls back to the draft label and code, while the status line
    // further down is hidden.
    setStatusChipLook(m_statusChip, summary ? summary->approvalStatusLabel : QStringLiteral("草稿"),
                      summary ? summary->approvalStatus : QStringLiteral("DRAFT"));

    // The model must be refreshed before its rows are counted; otherwise the choice between table
    // and placeholder would rest on the previous state.
    m_sheetModel->refresh();
    const bool rowsShown = m_sheetModel->employeeRowCount() > 0;
    m_sheetTable->setVisible(rowsShown);
    if (!rowsShown) {
        // The grid can be without rows although the state has records, so the texts depend on
        // whether there are records at all as well as on whether the sheet can be edited.
        const PayrollEmptyTexts texts = sheetEmptyTexts(m_state.records().isEmpty(), m_state.sheetEditable());
        // The signature stands for what the placeholder was built with: its title, plus "+" when
        // it has the add button. If the sheet stops being editable and the button goes, the
        // signature changes even under the same title and the placeholder is rebuilt.
        const QString signature = texts.title + (texts.offerAddEmployees ? QStringLiteral("+") : QString());
        if (!m_sheetEmpty || m_sheetEmptyShown != signature) {
            delete m_sheetEmpty;
            m_sheetEmptyShown = signature;
            m_sheetEmpty = payrollEmptyState(texts.title, texts.text,
                                             texts.offerAddEmployees ? QStringLiteral("新增员工") : QString(),
                                             texts.offerAddEmployees ? std::function<void()>([this] { m_state.addPayrollEmployees(); })
                                                                     : std::function<void()>(),
                                             m_sheetTable->parentWidget());
            // Toolbar and table hold positions 0 and 1, so position 2 puts the placeholder right
            // below the table and moves the status line down. The cast relies on buildSheetPage
            // giving the page a QVBoxLayout.
            static_cast<QVBoxLayout *>(m_sheetTable->parentWidget()->layout())->insertWidget(2, m_sheetEmpty);
        }
    }
    // Once built, the placeholder is kept and only hidden when rows return. It is null as long as
    // the sheet has never been empty.
    if (m_sheetEmpty)
        m_sheetEmpty->setVisible(!rowsShown);
    m_statusLine->setVisible(summary.has_value());
    if (summary) {
        kestrin::ui::setPlainText(m_statusText, payrollStatusLineText(*summary));
        const QString latest = payrollLatestActionText(*summary);
        kestrin::ui::setPlainText(m_statusLatest, latest);
        m_statusLatest->setVisible(!latest.isEmpty());
    }
}

void PayrollManagementView::showTax()
{
    if (m_taxMonthShown != m_state.selectedMonth() || !m_taxMonth) {
        m_taxMonthShown = m_state.selectedMonth();
        replaceMonthSelector(m_taxMonth, QStringLiteral("所属月份"), m_taxToolbar);
    }
    // Unsaved changes on either tab count here, because the save button on this page saves through
    // the same call as the sheet's.
    const PayrollTaxToolbarControls controls =
        taxToolbarControls(m_state.sheetEditable(), !m_state.records().isEmpty(), m_state.taxDataReady(),
                           m_state.loadingTaxData(), m_state.monthLocked(), m_state.sheetDirty() || m_state.taxDirty());
    lockMonthSelector(m_taxMonth, m_state.monthLocked());
    m_taxReload->setBusy(m_state.loadingTaxData());
    m_taxReload->setAllowed(controls.reloadEnabled);
    m_taxCopy->setEnabled(controls.copyEnabled);
    m_taxInitial->setEnabled(controls.initialValuesEnabled);
    m_taxUnsaved->setVisible(controls.unsavedShown);
    m_taxSave->setBusy(m_state.savingTax());
    m_taxSave->setAllowed(controls.saveEnabled);

    // Lines computed from a year to date that is missing or stale are not shown.
    const bool current = m_state.isYearToDateCached();
    // The ring appears only when a read is running and there is nothing current to show. With
    // current figures already cached, a reload leaves the table up and only the reload button
    // turns busy.
    const bool skeleton = m_state.loadingTaxData() && !current;
    m_taxSkeleton->setVisible(skeleton);
    // With no current figures and no read running, for instance after a failed read, the skeleton,
    // table and placeholder are all hidden. Returning here also skips the model refresh, so no
    // lines are shown from old figures.
    if (skeleton || !current) {
        m_taxTable->hide();
        m_taxEmpty->hide();
        return;
    }
    // As on the sheet, the refresh has to come before the count that decides between the table and
    // the empty placeholder.
    m_taxModel->refresh();
    const bool rows = m_taxModel->lineCount() > 0;
    m_taxTable->setVisible(rows);
    m_taxEmpty->setVisible(!rows);
}

}  // namespace kestrin::finance
