/*
 * Builds the parts of the filing workbench around its task list: a placeholder of empty bars, a
 * header with the page's actions, a strip of three summary cards and a side panel. The strip and
 * the panel are plain functions that turn records into finished widgets, so new data means
 * building them again. The placeholder and the header are classes because they react to their
 * width: one shows or hides its side card, the other switches between one row and a wrapped form.
 * At each switch the header makes its controls anew from m_inputs, whose callbacks they call.
 */
#include "app/finance/tax_filing/views/filing_workbench_sections.h"

#include "app/finance/tax_filing/tax_login_records.h"
#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

namespace {

// A width of 0 leaves the bar free to stretch. The height is fixed in either case, which
// placeholderCard() undoes for its block.
QWidget *placeholderBar(int height, int width, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(style::kPlaceholderBar.name()));
    bar->setFixedHeight(height);
    if (width > 0)
        bar->setFixedWidth(width);
    return bar;
}

// A card with a short bar, a full-width bar and, without a fixed height, a block filling the rest.
QFrame *placeholderCard(int fixedHeight, QWidget *parent)
{
    QFrame *card = filingCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(placeholderBar(14, 180, card));
    column->addWidget(placeholderBar(10, 0, card));
    // With a fixed height the stretch holds the two bars at the top; 0 selects the card that grows
    // with its place.
    if (fixedHeight > 0) {
        card->setFixedHeight(fixedHeight);
        column->addStretch(1);
    } else {
        auto *block = placeholderBar(10, 0, card);
        // placeholderBar() fixed both the minimum and the maximum height at 10. The maximum has to
        // be lifted for the stretch factor below to have an effect, and the minimum for the block
        // to shrink.
        block->setMinimumHeight(0);
        block->setMaximumHeight(QWIDGETSIZE_MAX);
        column->addWidget(block, 1);
    }
    return card;
}

QLabel *sectionIcon(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(name, ui::IconStyle::outlined, colour, size));
    label->setFixedSize(size, size);
    return label;
}

// The index goes into the object names of the value and hint labels, so each card of a strip needs
// its own number.
QWidget *summaryCard(const QString &icon, const QString &label, const QString &value, const QString &hint, int index, QWidget *parent)
{
    QFrame *card = filingCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(sectionIcon(icon, style::kProgress, 18, card));
    top->addWidget(filingLabel(label, style::kSecondaryText, 12, false, card), 1);
    column->addLayout(top);
    QLabel *valueLabel = filingElidedLabel(value, style::kDarkText, 18, true, card);
    valueLabel->setObjectName(QStringLiteral("desktop-tax-filing-summary-value-%1").arg(index));
    column->addWidget(valueLabel);
    QLabel *hintLabel = filingElidedLabel(hint, style::kSecondaryText, 12, false, card);
    hintLabel->setObjectName(QStringLiteral("desktop-tax-filing-summary-hint-%1").arg(index));
    column->addWidget(hintLabel);
    return card;
}

// A button showing a small spinner before its label while busy.
QPushButton *syncButton(bool syncing, bool enabled, QWidget *parent)
{
    // While syncing, the button gets no text or icon of its own, because the ring and the label
    // laid out on it take their place.
    QPushButton *button = filingButton(syncing ? QString() : QStringLiteral("同步清册"), syncing ? QString() : QStringLiteral("autorenew"),
                                       QStringLiteral("desktop-tax-filing-sync"), parent);
    if (syncing) {
        auto *row = new QHBoxLayout(button);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(6);
        auto *ring = new ui::ProgressRing(14, button);
        ring->setObjectName(QStringLiteral("desktop-tax-filing-sync-spinner"));
        row->addWidget(ring);
        QLabel *text = filingLabel(QStringLiteral("同步中"), style::kSecondaryText, 13, false, button);
        // Mouse events over the label go straight to the button, as if the label were not there.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text);
        // A push button works out its size from its own text and icon, both empty here, and not
        // from a layout placed on it. Without this minimum the ring and the label could be cut
        // off.
        button->setMinimumWidth(96);
        // With no button text, assistive tools would have no name to read out.
        button->setAccessibleName(QStringLiteral("同步中"));
    }
    button->setEnabled(enabled);
    return button;
}

}  // namespace

// Stacks two cards of fixed height above a region that takes the rest. The gaps and the side
// card's width come from the same constants that filingProgressStrip() and filingSidePanel() use,
// so both line up.
FilingWorkbenchPlaceholder::FilingWorkbenchPlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-tax-filing-placeholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(style::kPageMargin, style::kPageMargin, style::kPageMargin, style::kPageMargin);
    column->setSpacing(style::kSectionGap);
    column->addWidget(placeholderCard(style::kPlaceholderHeaderHeight, this));
    column->addWidget(placeholderCard(style::kPlaceholderStripHeight, this));
    auto *region = new QHBoxLayout;
    region->setSpacing(style::kSectionGap);
    region->addWidget(placeholderCard(0, this), 1);
    m_side = placeholderCard(0, this);
    m_side->setObjectName(QStringLiteral("desktop-tax-filing-placeholder-side"));
    m_side->setFixedWidth(style::kSidePanelWidth);
    region->addWidget(m_side);
    column->addLayout(region, 1);
    // Stays hidden until resizeEvent() knows the real width and decides.
    m_side->setVisible(false);
}

void FilingWorkbenchPlaceholder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_side->setVisible(event->size().width() >= style::kSidePanelMinimumPageWidth);
}

FilingWorkbenchHeader::FilingWorkbenchHeader(WorkbenchHeaderInputs inputs, QWidget *parent)
    : QFrame(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("desktop-tax-filing-header"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-tax-filing-header { background: white; border: 1px solid %1; border-radius: %2px; }")
                      .arg(style::kBorder.name())
                      .arg(style::kCardRadius));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    // A first arrangement made before the width is known; resizeEvent() changes it if the frame
    // turns out too narrow. The column layout has to exist already, because arrange() adds to
    // layout().
    arrange(true);
}

void FilingWorkbenchHeader::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The width left for the content: the inside of the frame less the layout's margins of 16 on
    // each side. With 900 inside the frame that is 868, which is then compared with the one-row
    // minimum.
    const int inner = contentsRect().width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    const bool oneRow = inner >= style::kHeaderOneRowMinimumWidth;
    // arrange() discards all controls and makes new ones, so it runs when the answer changes and
    // not at each step of a resize.
    if (oneRow != m_oneRow)
        arrange(oneRow);
}

// Builds the whole content again. Subject and controls are made the same way for both forms, and
// just the layout at the end differs. Nothing is carried over from the old widgets; what is shown
// comes from m_inputs.
void FilingWorkbenchHeader::arrange(bool oneRow)
{
    m_oneRow = oneRow;
    if (m_content) {
        // Hiding takes the old content out of the layout at once, while its deletion waits for the
        // event loop. Otherwise old and new would share the frame until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    layout()->addWidget(m_content);

    auto *subject = new QWidget(m_content);
    subject->setObjectName(QStringLiteral("desktop-tax-filing-subject"));
    auto *subjectRow = new QHBoxLayout(subject);
    subjectRow->setContentsMargins(0, 0, 0, 0);
    subjectRow->setSpacing(10);
    subjectRow->addWidget(sectionIcon(QStringLiteral("business"), style::kProgress, 28, subject));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name = filingElidedLabel(m_inputs.session.subjectName, style::kDarkText, 16, true, subject);
    name->setObjectName(QStringLiteral("desktop-tax-filing-subject-name"));
    names->addWidget(name);
    // The label gets the result of maskTaxpayerNumber(), not the number as stored in the session.
    QLabel *number = filingElidedLabel(QStringLiteral("税号 ") + maskTaxpayerNumber(m_inputs.session.taxpayerNum), style::kSecondaryText, 12,
                                       false, subject);
    number->setObjectName(QStringLiteral("desktop-tax-filing-taxpayer"));
    names->addWidget(number);
    subjectRow->addLayout(names, 1);

    // The order of appending is the order on screen, in one row as well as wrapped.
    QList<QWidget *> controls;
    controls.append(filingPeriodField(m_inputs.period, m_inputs.choosePeriod, m_content));
    // The 3 is a fixed text for the three access checks that filingSidePanel() lists; two ready
    // ones read 2/3.
    QPushButton *accounts = filingButton(QStringLiteral("办税账号 %1/3").arg(readyCheckCount(m_inputs.access)), QStringLiteral("manage_accounts"),
                                         QStringLiteral("desktop-tax-filing-accounts"), m_content);
    QObject::connect(accounts, &QPushButton::clicked, accounts, m_inputs.openAccounts);
    controls.append(accounts);
    QPushButton *records = filingButton(QStringLiteral("申报记录"), QStringLiteral("receipt_long"), QStringLiteral("desktop-tax-filing-records"), m_content);
    QObject::connect(records, &QPushButton::clicked, records, m_inputs.openRecords);
    controls.append(records);
    QPushButton *sync = syncButton(m_inputs.syncing, m_inputs.syncEnabled, m_content);
    QObject::connect(sync, &QPushButton::clicked, sync, m_inputs.sync);
    controls.append(sync);
    // reload and openBureauLogin are optional, and an empty one leaves out its button.
    // openAccounts, openRecords and sync are connected without such a test, so the caller has to
    // set them.
    if (m_inputs.reload) {
        QPushButton *reload = filingButton(QStringLiteral("刷新"), QStringLiteral("refresh"), QStringLiteral("desktop-tax-filing-refresh"),
                                           m_content);
        reload->setToolTip(QStringLiteral("重新读取事项的申报、缴款和数据状态"));
        QObject::connect(reload, &QPushButton::clicked, reload, m_inputs.reload);
        controls.append(reload);
    }
    if (m_inputs.openBureauLogin) {
        QPushButton *bureau = filingButton(QStringLiteral("税局登录"), QStringLiteral("shield"), QStringLiteral("desktop-tax-filing-bureau-login"),
                                           m_content);
        bureau->setAccessibleName(QStringLiteral("税局登录"));
        bureau->setToolTip(QStringLiteral("登录本企业的开票税局账号"));
        QObject::connect(bureau, &QPushButton::clicked, bureau, m_inputs.openBureauLogin);
        controls.append(bureau);
    }

    if (oneRow) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // The stretch gives the subject the spare width, so the controls keep to the right.
        row->addWidget(subject, 1);
        for (QWidget *control : controls)
            row->addWidget(control);
    } else {
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(subject);
        auto *wrap = new QWidget(m_content);
        wrap->setObjectName(QStringLiteral("desktop-tax-filing-header-controls"));
        auto *flow = new ui::WrappingRowLayout(10, wrap);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *control : controls) {
            // The controls were created as children of m_content, but the flow places them in the
            // coordinates of wrap, so they have to move there.
            control->setParent(wrap);
            flow->addWidget(control);
        }
        column->addWidget(wrap);
    }
}

// The figures are taken as given and not recounted, so they have to stem from the same tasks. With
// 5 tasks and a doneCount of 2 the first card reads 2/5 已完成 and 3 项待完成; a doneCount above the
// number of tasks would make the remainder negative.
QWidget *filingProgressStrip(const QList<FilingTask> &tasks, const WorkbenchFigures &figures, QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("desktop-tax-filing-progress-strip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style::kSectionGap);
    const int total = int(tasks.size());
    row->addWidget(summaryCard(QStringLiteral("checklist"), QStringLiteral("本期申报进度"),
                               QStringLiteral("%1/%2 已完成").arg(figures.doneCount).arg(total),
                               QStringLiteral("%1 项待完成").arg(total - figures.doneCount), 1, strip), 1);
    row->addWidget(summaryCard(QStringLiteral("wallet"), QStringLiteral("本期待缴税款"),
                               formatTaxAmount(figures.outstandingTotal) + QStringLiteral(" 元"), QStringLiteral("按税局最新状态汇总"), 2, strip),
                   1);
    row->addWidget(summaryCard(QStringLiteral("hourglass_empty"), QStringLiteral("待处理事项"), QStringLiteral("%1 项").arg(figures.pendingCount),
                               figures.pendingCount != 0 ? QStringLiteral("含待取数、待核对、税局提示及申报中") : QStringLiteral("本期暂无待处理事项"),
                               3, strip),
                   1);
    return strip;
}

namespace {

// statusLabel is shown when the check is not ready; a ready one gets the fixed text 可用 and its
// statusLabel is ignored.
QWidget *accessRow(const QString &label, const TaxAccessCheck &check, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(filingLabel(label, style::kDarkText, 13, false, rowWidget), 1);
    const style::Tone tone = check.ready ? style::kGreenTone : style::kAmberTone;
    const QColor foreground = check.ready ? style::kSuccess : style::kAttention;
    row->addWidget(filingStatusChip(check.ready ? QStringLiteral("可用") : check.statusLabel, tone.background, foreground, rowWidget));
    return rowWidget;
}

QWidget *amountRow(const QString &label, const Quantity &amount, bool emphasised, QWidget *parent)
{
    auto *rowWidget = new QWidget(parent);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(filingLabel(label, style::kSecondaryText, 13, false, rowWidget), 1);
    row->addWidget(filingLabel(formatTaxAmount(amount) + QStringLiteral(" 元"), emphasised ? style::kAttention : style::kDarkText, 13,
                               emphasised, rowWidget));
    return rowWidget;
}

}  // namespace

// Puts three cards below one another: the access checks, the status of each task and the tax
// totals. Payable and paid amounts are worked out from tasks here, but outstandingTotal is handed
// in and not checked against them, so the caller has to pass the figure that belongs to the same
// tasks.
QWidget *filingSidePanel(const FilingBusinessAccess &access, const QList<FilingTask> &tasks, const Quantity &outstandingTotal, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("desktop-tax-filing-side-panel"));
    panel->setFixedWidth(style::kSidePanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style::kSectionGap);

    auto *environment = new QWidget(panel);
    auto *environmentRows = new QVBoxLayout(environment);
    environmentRows->setContentsMargins(0, 0, 0, 0);
    environmentRows->addWidget(accessRow(QStringLiteral("企业税"), access.enterpriseTaxAccess, environment));
    environmentRows->addWidget(accessRow(QStringLiteral("个人所得税"), access.individualIncomeTaxAccess, environment));
    environmentRows->addWidget(accessRow(QStringLiteral("社会保险费"), access.socialSecurityAccess, environment));
    column->addWidget(titledFilingCard(QStringLiteral("申报环境"), environment, panel));

    auto *progress = new QWidget(panel);
    auto *progressRows = new QVBoxLayout(progress);
    progressRows->setContentsMargins(0, 0, 0, 0);
    // The loop below adds nothing for an empty list, so this text keeps the card from being blank.
    if (tasks.isEmpty())
        progressRows->addWidget(filingLabel(QStringLiteral("当前所属期暂无申报事项"), style::kSecondaryText, 13, false, progress));
    for (const FilingTask &task : tasks) {
        const QString label = filingStatusLabel(task);
        // The colour is looked up from the label text, and the dot and the status text share it.
        const QColor colour = statusTone(label).foreground;
        auto *rowWidget = new QWidget(progress);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *dot = new QWidget(rowWidget);
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colour.name()));
        row->addWidget(dot);
        row->addWidget(filingElidedLabel(task.taxType, style::kDarkText, 13, false, rowWidget), 1);
        row->addWidget(filingLabel(label, colour, 12, false, rowWidget));
        progressRows->addWidget(rowWidget);
    }
    column->addWidget(titledFilingCard(QStringLiteral("本期申报进度"), progress, panel));

    const TaxTotals totals = taxTotals(tasks);
    auto *summary = new QWidget(panel);
    auto *summaryRows = new QVBoxLayout(summary);
    summaryRows->setContentsMargins(0, 0, 0, 0);
    summaryRows->addWidget(amountRow(QStringLiteral("本期应缴"), totals.payable, false, summary));
    summaryRows->addWidget(amountRow(QStringLiteral("已缴税额"), totals.paid, false, summary));
    summaryRows->addWidget(amountRow(QStringLiteral("待缴税额"), outstandingTotal, true, summary));
    column->addWidget(titledFilingCard(QStringLiteral("本期税款汇总"), summary, panel));
    // Takes up the height left over, so the cards stay at the top instead of being pulled apart.
    column->addStretch(1);
    return panel;
}

}  // namespace kestrin::finance::tax_filing
