/*
 * Shows the search form and its results as a view of RedInvoicePageState. Input goes one way, from
 * the controls into the state's setters and search calls; the display comes back the other way,
 * when the state's changed signal runs follow, which refreshes the form and then the result list.
 * Result cards act on the state directly. The state is held in a QPointer and can disappear before
 * the pane, so slots, follow and the date picker test it before use.
 */
#include "app/finance/red_invoice/views/blue_invoice_search_pane.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/views/blue_invoice_candidate_card.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// The same colour as the validation text's style in searchBox; the icon and the text match only
// while both are changed together.
const QColor kValidationRed(200, 59, 54);

// A white box with a light border; the key names it and its style.
QWidget *borderedBox(const QString &key, QWidget *parent)
{
    // The id selector keeps the border off child widgets, but it also ties the style to the object
    // name: renaming the box later would drop its look.
    auto *box = new QWidget(parent);
    box->setObjectName(key);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #E8EDF4;border-radius:16px;}").arg(key));
    return box;
}

// Adding the field to the column moves it from its first parent into the new box, so the label and
// the field are laid out and destroyed together.
QWidget *searchFieldWithLabel(const QString &label, QLineEdit *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(invoiceWrappedText(label, QStringLiteral("font-size:12px;color:#475467;"), box));
    column->addWidget(field);
    return box;
}

QLabel *greyLine(const QString &text, QWidget *parent)
{
    return invoiceWrappedText(text, QStringLiteral("font-size:13px;color:#98A2B3;"), parent);
}

}  // namespace

BlueInvoiceSearchPane::BlueInvoiceSearchPane(RedInvoicePageState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-invoice-red-flush-search-pane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(InvoiceSectionHeading(QStringLiteral("查询区域"), nullptr, this));
    // Fills the form's member pointers, which follow uses without testing them.
    column->addWidget(searchBox());
    column->addWidget(InvoiceSectionHeading(QStringLiteral("查询结果"), nullptr, this));
    QWidget *results = borderedBox(QStringLiteral("desktop-invoice-red-flush-results"), this);
    results->setMinimumHeight(96);
    m_resultsColumn = new QVBoxLayout(results);
    m_resultsColumn->setContentsMargins(16, 16, 16, 16);
    column->addWidget(results);
    // Connected only after the form and m_resultsColumn exist, since follow writes to both. The
    // direct call after it shows the state as it is now, without waiting for a first signal.
    connect(state, &RedInvoicePageState::changed, this, &BlueInvoiceSearchPane::follow);
    follow();
}

QWidget *BlueInvoiceSearchPane::searchBox()
{
    QWidget *box = borderedBox(QStringLiteral("desktop-invoice-red-flush-search-box"), this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_subjectBanner = invoiceWrappedText(QString(), QStringLiteral("background:#EEF4FF;color:#3538CD;border-radius:10px;padding:8px 12px;font-size:12px;"), box);
    m_subjectBanner->setObjectName(QStringLiteral("desktop-invoice-red-flush-subject"));
    column->addWidget(m_subjectBanner);

    auto *row = new QWidget(box);
    row->setObjectName(QStringLiteral("desktop-invoice-red-flush-search-row"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    m_number = new QLineEdit(row);
    m_number->setObjectName(QStringLiteral("desktop-invoice-red-flush-electronic-no"));
    m_number->setAccessibleName(QStringLiteral("数电发票号码"));
    outlinedFieldDecoration(m_number, QStringLiteral("请输入数电发票号码"));
    m_number->setMaxLength(kFinanceLineTextMax);  // a search: what the field shows is what is sent
    // textEdited fires for typing and not for setText, so the write-back in follow does not return
    // to the state as a new edit.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_state)
            m_state->setElectronicInvoiceNoText(text);
    });
    rowLayout->addWidget(searchFieldWithLabel(QStringLiteral("数电发票号码"), m_number, row), 1, Qt::AlignBottom);

    m_date = new QLineEdit(row);
    m_date->setObjectName(QStringLiteral("desktop-invoice-red-flush-invoice-date"));
    m_date->setAccessibleName(QStringLiteral("蓝字发票开票日期"));
    // The date cannot be typed. It comes from the picker, opened by the calendar icon or, through
    // the event filter, by a click or a key on the field.
    m_date->setReadOnly(true);
    m_date->setCursor(Qt::PointingHandCursor);
    outlinedFieldDecoration(m_date, QStringLiteral("请选择开票日期"));
    QAction *calendar = m_date->addAction(ui::materialIcon(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor("#8B98A9"), 18),
                                          QLineEdit::TrailingPosition);
    connect(calendar, &QAction::triggered, this, [this] { pickBlueInvoiceDate(); });
    m_date->installEventFilter(this);
    QWidget *dateField = searchFieldWithLabel(QStringLiteral("蓝字发票开票日期"), m_date, row);
    dateField->setFixedWidth(260);
    rowLayout->addWidget(dateField, 0, Qt::AlignBottom);

    m_search = new QPushButton(QStringLiteral("查询"), row);
    m_search->setObjectName(QStringLiteral("desktop-invoice-red-flush-search"));
    m_search->setFixedSize(96, 42);
    m_search->setStyleSheet(QStringLiteral("QPushButton{background:#1D4ED8;color:white;border:none;border-radius:10px;font-weight:600;}"
                                           "QPushButton:disabled{background:#9DB5EF;}"));
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->searchBlueInvoice();
    });
    rowLayout->addWidget(m_search, 0, Qt::AlignBottom);
    m_reset = new QPushButton(QStringLiteral("重置"), row);
    m_reset->setObjectName(QStringLiteral("desktop-invoice-red-flush-reset"));
    m_reset->setFixedSize(84, 42);
    m_reset->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#344054;border:1px solid #D0D5DD;border-radius:10px;}"
                                          "QPushButton:disabled{color:#98A2B3;}"));
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->resetBlueInvoiceSearch();
    });
    rowLayout->addWidget(m_reset, 0, Qt::AlignBottom);
    column->addWidget(row);

    m_validation = new QWidget(box);
    m_validation->setObjectName(QStringLiteral("desktop-invoice-red-flush-validation"));
    m_validation->setAttribute(Qt::WA_StyledBackground);
    m_validation->setStyleSheet(QStringLiteral("#desktop-invoice-red-flush-validation{background:rgb(255,244,242);border-radius:10px;}"));
    auto *validationRow = new QHBoxLayout(m_validation);
    validationRow->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel(m_validation);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, kValidationRed, 18, devicePixelRatioF()));
    validationRow->addWidget(icon, 0, Qt::AlignTop);
    m_validationText = invoiceWrappedText(QString(), QStringLiteral("color:rgb(200,59,54);font-size:13px;"), m_validation);
    m_validationText->setObjectName(QStringLiteral("desktop-invoice-red-flush-validation-text"));
    validationRow->addWidget(m_validationText, 1);
    column->addWidget(m_validation);
    return box;
}

void BlueInvoiceSearchPane::follow()
{
    if (!m_state)
        return;
    const RedInvoicePageState &state = *m_state;
    const QString taxpayerNum = state.currentSubjectTaxpayerNum();
    // Without a taxpayer number there is no subject to show, so the banner is hidden; with a
    // number but no name, the number stands in for the name.
    m_subjectBanner->setVisible(!taxpayerNum.isEmpty());
    if (!taxpayerNum.isEmpty()) {
        const QString name = state.currentSubjectName();
        ui::setPlainText(m_subjectBanner, QStringLiteral("当前开票主体：") + (name.isEmpty() ? taxpayerNum : name) +
                                              QStringLiteral(" · 系统蓝票未命中时将自动继续查询税局结果"));
    }
    // Only a change from elsewhere (a reset) is written back: the field being typed in is left alone.
    if (m_number->text() != state.electronicInvoiceNoText())
        m_number->setText(state.electronicInvoiceNoText());
    if (m_date->text() != state.blueInvoiceDateText())
        m_date->setText(state.blueInvoiceDateText());
    // While a search runs both buttons are disabled, so neither a second search nor a reset can be
    // started from here.
    m_search->setText(state.searchRunning() ? QStringLiteral("查询中...") : QStringLiteral("查询"));
    m_search->setEnabled(!state.searchRunning());
    m_reset->setEnabled(!state.searchRunning());
    m_validation->setVisible(state.searchValidationText().has_value());
    ui::setPlainText(m_validationText, state.searchValidationText().value_or(QString()));
    showResults();
}

void BlueInvoiceSearchPane::showResults()
{
    // The rows are rebuilt only when what they show changes.
    QStringList shown{QString::number(m_state->searchStarted()), QString::number(m_state->taxBureauLookupRunning())};
    const auto describe = [](const IssuedInvoiceResult &invoice) {
        return invoice.invoiceReqSerialNo + QLatin1Char('|') + blueInvoiceCandidateSummary(invoice);
    };
    if (const auto &external = m_state->externalBlueInvoice())
        shown << describe(external->result);
    for (const IssuedInvoiceResult &invoice : m_state->systemBlueInvoices())
        shown << describe(invoice);
    if (m_resultsContent && shown == m_shownResults)
        return;
    m_shownResults = shown;
    if (m_resultsContent) {
        // deleteLater removes the old rows only once control is back in the event loop, so they
        // are hidden now to keep them from showing beside the new ones. Deleting at once could
        // destroy a card whose own click handler is still running, if its action led to this
        // rebuild.
        m_resultsContent->hide();
        m_resultsContent->deleteLater();
    }
    m_resultsContent = buildResults();
    // buildResults returns a widget without a parent. The layout adopts it first; calling show
    // before that would open it as a window of its own.
    m_resultsColumn->addWidget(m_resultsContent);
    m_resultsContent->show();
}

// Returns one of three contents: the instructions before any search, a single hint when nothing is
// listed, or a card for each invoice. The caller takes ownership through the layout.
QWidget *BlueInvoiceSearchPane::buildResults()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    const RedInvoicePageState &state = *m_state;
    const auto addHint = [&](const QString &text) {
        QLabel *line = greyLine(text, content);
        line->setObjectName(QStringLiteral("desktop-invoice-red-flush-results-hint"));
        column->addWidget(line);
    };
    if (!state.searchStarted()) {
        // The two instruction lines belong together, so they replace the wide spacing meant for
        // cards.
        column->setSpacing(4);
        addHint(QStringLiteral("请先填写数电发票号码并选择开票日期后点击“查询”。"));
        addHint(QStringLiteral("系统会先查询本系统蓝票，未命中时自动继续查询税局结果。"));
        return content;
    }
    if (!state.externalBlueInvoice() && state.systemBlueInvoices().isEmpty()) {
        // An empty list is not final while the tax bureau lookup runs, so the not-found text waits
        // until it has ended.
        addHint(state.taxBureauLookupRunning() ? QStringLiteral("本系统未命中，正在继续查询税局结果...")
                                               : QStringLiteral("未查询到可直接开具红字发票的蓝票。请核对发票号码后重试。"));
        return content;
    }
    // The card callbacks capture this pointer instead of the pane, and test it when clicked,
    // because the state may be gone by then.
    QPointer<RedInvoicePageState> target = m_state;
    int index = 0;
    // The callback keeps its own copies of the invoice and the lookup. The reference passed in
    // points into the state's data, which may change while the card is still on screen.
    const auto addCard = [&](const IssuedInvoiceResult &invoice, std::optional<BlueInvoiceLookup> lookup) {
        auto *card = new BlueInvoiceCandidateCard(
            invoice,
            [target, invoice, lookup] {
                // Once a blue invoice is selected, further clicks on this or another card do
                // nothing.
                if (target && !target->selectedBlueInvoice())
                    target->startRedFlushForResult(invoice, lookup);
            },
            QStringLiteral("开始红冲"), content);
        // One counter runs through both sources: with an external invoice that card gets 0 and the
        // first system invoice 1; without it the system invoices start at 0.
        card->setObjectName(QStringLiteral("desktop-invoice-red-flush-candidate-%1").arg(index++));
        column->addWidget(card);
    };
    if (const auto &external = state.externalBlueInvoice())
        addCard(external->result, external->lookup);
    // System invoices carry no lookup; the external one passes its own along.
    for (const IssuedInvoiceResult &invoice : state.systemBlueInvoices())
        addCard(invoice, std::nullopt);
    return content;
}

bool BlueInvoiceSearchPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_date) {
        const bool tapped = event->type() == QEvent::MouseButtonRelease &&
                            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        // Stays 0 for everything but a key press, so the value also tells a key from a click
        // further down.
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
        if (tapped || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            pickBlueInvoiceDate();
            // An opening key is consumed here, while a click still reaches the field for its
            // normal handling. The picker call returns at its first wait, so the filter does not
            // block until a date is chosen.
            return key != 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs the picker as a coroutine in three steps: check that picking is allowed, wait for the user,
// then check again before writing. Both the pane and the state can go away during the wait, so
// nothing tested before it still counts after it.
QCoro::Task<> BlueInvoiceSearchPane::pickBlueInvoiceDate()
{
    QPointer<BlueInvoiceSearchPane> self = this;
    // m_picking keeps a second click or key from opening another picker while one is open.
    if (m_picking || !m_state || m_state->isClosed() || m_state->searchRunning())
        co_return;
    m_picking = true;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // The picker is given 1 January 2000, the state's initial date and today's date.
    const std::optional<QDate> picked =
        co_await ui::pickDate(this, QDate(2000, 1, 1), m_state->initialBlueInvoiceDate(), ui::currentDateTime().date(),
                              {QStringLiteral("选择蓝字发票开票日期"), QStringLiteral("确定"), QStringLiteral("取消")});
    // Must come before any member is touched, since the pane may have been destroyed during the
    // wait.
    if (!self)
        co_return;
    // Reset before the result is looked at, so that cancelling also lets the picker open again.
    m_picking = false;
    if (!picked || !m_state || m_state->isClosed())
        co_return;
    // Only the state is written; the field gets its text from follow. A pick of 5 March 2024 is
    // stored as "2024-03-05".
    m_state->setBlueInvoiceDateText(picked->toString(QStringLiteral("yyyy-MM-dd")));
    m_state->clearSearchValidation();
}

}  // namespace kestrin::finance
