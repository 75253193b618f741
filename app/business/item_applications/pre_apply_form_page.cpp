/*
 * Builds the entry form for an item application, new or existing, and saves it as a draft or for
 * approval. Edits go straight into page members (m_texts by field key, m_detail, the row tables,
 * the dates), so rebuild() can drop the widgets and make them again from those values. The
 * constructor starts loadPreApplyDetailForForm(), which fills the members; rebuild() then draws
 * them and syncFlags() sets what can be pressed. savePreApplyForm() validates, derives dates and
 * durations and sends one body. If the answer is lost, that body stays in m_lostBody and locks the
 * fields until checkLostPreApply() learns whether it was written.
 */
#include "app/business/item_applications/pre_apply_form_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/backend/space_display.h"
#include "app/business/item_applications/pre_apply_form_rules.h"
#include "app/business/item_applications/pre_apply_repository.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/form_save_report.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/controls/typed_work_watch.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business::preapply {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

// The form's items in a desktop field grid, or one under the other in the compact presentation.
class PreApplyItemColumn
{
public:
    // Sets exactly one of m_grid and m_column, and add() chooses by m_grid. The container starts
    // without a parent: widget() hands it to the section built around it, and this helper deletes
    // nothing.
    explicit PreApplyItemColumn(bool grid)
    {
        if (grid) {
            m_grid = new PreApplyFieldGrid;
            m_widget = m_grid;
        } else {
            m_widget = new QWidget;
            m_column = new QVBoxLayout(m_widget);
            m_column->setContentsMargins(0, 0, 0, 0);
            m_column->setSpacing(4);
        }
    }
    // fullWidth matters only in the grid; in the compact column the items are simply stacked and
    // the flag is ignored.
    void add(QWidget *item, bool fullWidth = false)
    {
        if (m_grid)
            m_grid->addItem(item, fullWidth);
        else
            m_column->addWidget(item);
    }
    QWidget *widget() const { return m_widget; }

private:
    PreApplyFieldGrid *m_grid = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_widget = nullptr;
};

}  // namespace

// m_type is read from m_inputs because the parameter has already been moved from. This relies on
// m_inputs being declared before m_type in the class, since members are initialised in declaration
// order.
PreApplyFormPage::PreApplyFormPage(PreApplyFormInputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_type(m_inputs.applyType), m_typedWork(new ui::TypedWorkWatch(this))
{
    setObjectName(QStringLiteral("desktop-pre-apply-form"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this widget, so the background does not spread to child widgets. A
    // QWidget subclass paints a style sheet background only with WA_StyledBackground, set above.
    setStyleSheet(QStringLiteral("QWidget#%1{background:%2;}").arg(objectName(), m_inputs.embedded ? "#F1F4F8" : "#F5F7FB"));
    // Without a store or a client m_repository stays null: the load then only draws the form from
    // its defaults, and savePreApplyForm() returns at once.
    if (backend::ApiClientPtr client = m_inputs.store ? backend::createSessionApiClient(*m_inputs.store) : nullptr)
        m_repository = std::make_unique<PreApplyRepository>(client);
    // A new application starts with one blank row in each table; loading an existing one replaces
    // both lists.
    m_itineraryRows = {emptyItineraryRow()};
    m_purchaseRows = {emptyPurchaseRow()};

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only one presentation's widgets are created. rebuild() and syncFlags() test the pointers of
    // the other one, so new code must do the same before using m_header, m_actionBar or the
    // compact buttons.
    if (m_inputs.embedded) {
        m_headerBack = new QPushButton(m_inputs.backLabel);
        m_headerBack->setObjectName(QStringLiteral("desktop-pre-apply-form-back"));
        m_headerBack->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor("#344054"), 18));
        ui::setButtonKind(m_headerBack, ui::ButtonKind::outlined);
        // false leaves through goBack(), which prefers the opener's onBack; the compact bar passes
        // true and closes the page on its stack directly.
        connect(m_headerBack, &QPushButton::clicked, this, [this] { goBackWhenLeft(false); });
        m_header = new ui::PageHeaderBar(QString(), QString(), {m_headerBack}, this);
        column->addWidget(m_header);
    } else {
        auto *bar = new PreApplyBackBar(QStringLiteral("pre-apply-form-close"),
                                        m_inputs.id ? QStringLiteral("编辑事项申请") : QStringLiteral("新建事项申请"), this);
        connect(bar, &PreApplyBackBar::backRequested, this, [this] { goBackWhenLeft(true); });
        m_compactTitle = bar->title();
        column->addWidget(bar);
    }
    // The progress view stays in the stack for the life of the page, while the form content beside
    // it is replaced at each rebuild().
    m_body = new QStackedWidget(this);
    m_progress = new ui::LoadingStateView(QString(), m_body);
    m_body->addWidget(m_progress);
    column->addWidget(m_body, 1);
    if (m_inputs.embedded) {
        m_actionBar = new PreApplyFormActionBar(this);
        connect(m_actionBar, &PreApplyFormActionBar::cancelRequested, this, [this] { goBackWhenLeft(false); });
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle. Nothing waits for it here, so the coroutine itself must refuse a second
        // press and handle its own errors.
        connect(m_actionBar, &PreApplyFormActionBar::saveDraftRequested, this, [this] { savePreApplyForm(false); });
        connect(m_actionBar, &PreApplyFormActionBar::submitRequested, this, [this] { savePreApplyForm(true); });
        column->addWidget(m_actionBar);
    } else {
        auto *bottom = new QWidget(this);
        bottom->setObjectName(QStringLiteral("pre-apply-form-bottom-bar"));
        bottom->setAttribute(Qt::WA_StyledBackground);
        bottom->setStyleSheet(QStringLiteral("#pre-apply-form-bottom-bar{background:white;border-top:1px solid #E6EAF2;}"));
        auto *row = new QHBoxLayout(bottom);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(12);
        m_compactDraft = new QPushButton(QStringLiteral("保存草稿"), bottom);
        m_compactDraft->setObjectName(QStringLiteral("pre-apply-form-save-draft"));
        ui::setButtonKind(m_compactDraft, ui::ButtonKind::outlined);
        m_compactSubmit = new QPushButton(QStringLiteral("提交审批"), bottom);
        m_compactSubmit->setObjectName(QStringLiteral("pre-apply-form-submit"));
        ui::setButtonKind(m_compactSubmit, ui::ButtonKind::filled);
        for (QPushButton *button : {m_compactDraft, m_compactSubmit}) {
            button->setMinimumHeight(40);
            row->addWidget(button, 1);
        }
        connect(m_compactDraft, &QPushButton::clicked, this, [this] { savePreApplyForm(false); });
        connect(m_compactSubmit, &QPushButton::clicked, this, [this] { savePreApplyForm(true); });
        column->addWidget(bottom);
    }
    // Must stay last: the coroutine runs synchronously up to its first wait and calls rebuild(),
    // which already needs m_body, m_progress and the bars.
    loadPreApplyDetailForForm();
}

// Suspended coroutines hold their own copy of this shared flag. It outlives the page and tells
// them on resuming that members may no longer be touched.
PreApplyFormPage::~PreApplyFormPage() { *m_alive = false; }

QString PreApplyFormPage::userName() const
{
    return m_inputs.store && m_inputs.store->user() ? m_inputs.store->user()->name : QString();
}

// First fills the applicant and department from the session, then, for an existing application,
// replaces them with what the backend returns. Without an id or a repository the form is drawn
// straight away from the defaults.
QCoro::Task<> PreApplyFormPage::loadPreApplyDetailForForm()
{
    m_texts.insert(QStringLiteral("applicantName"), userName());
    m_texts.insert(QStringLiteral("deptName"),
                   m_inputs.store ? backend::currentSpaceName(*m_inputs.store) : QStringLiteral("未选择空间"));
    if (!m_inputs.id || !m_repository) {
        rebuild();
        co_return;
    }
    m_loading = true;
    rebuild();
    // The copy lives in the coroutine frame, so it can be read after the wait even if the page,
    // and m_alive with it, has been destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const Json data = co_await m_repository->fetchDetail(*m_inputs.id);
        if (!*alive)
            co_return;
        const auto text = [&data](const char *key) { return textOrFallback(jsonAt(data, key)); };
        m_texts.insert(QStringLiteral("title"), text("title"));
        // The loaded type replaces the one passed by the opener, and the title, the sections and
        // the date handling all follow it.
        m_type = normalizePreApplyType(data);
        // An application without a stored applicant name keeps the signed-in user's name; the next
        // line likewise keeps the current space's name as the department.
        m_texts.insert(QStringLiteral("applicantName"), textOrFallback(jsonAt(data, "applicantName"), userName()));
        m_texts.insert(QStringLiteral("deptName"), textOrFallback(jsonAt(data, "deptName"), m_texts.value(QStringLiteral("deptName"))));
        m_texts.insert(QStringLiteral("summary"), text("summary"));
        m_texts.insert(QStringLiteral("relatedProject"), text("relatedProject"));
        // An empty date is kept as no value rather than as an empty string, so the date fields and
        // the saved body see one form of "not set".
        m_startDate = text("startDate").isEmpty() ? std::nullopt : std::optional<QString>(text("startDate"));
        m_endDate = text("endDate").isEmpty() ? std::nullopt : std::optional<QString>(text("endDate"));
        m_dayCount = readOptionalInt(jsonAt(data, "dayCount"));
        m_detail = backend::asStringKeyedMap(jsonAt(data, "detail"));
        m_attachments = Json::array();
        for (const Json &entry : backend::readJsonMapList(jsonAt(data, "attachments"), [](const Json &map) { return map; }))
            m_attachments.push_back(entry);
        // The two tables travel inside m_detail. They are decoded into row lists for editing, and
        // savePreApplyForm() encodes them back before it builds the body.
        m_itineraryRows = decodeJsonRowList(jsonAt(m_detail, "travelItineraryJson"), emptyItineraryRow());
        m_purchaseRows = decodeJsonRowList(jsonAt(m_detail, "purchaseItemsJson"), emptyPurchaseRow());
        // The type's own fields go into the same m_texts map as the common ones, under the keys
        // that textInput() and timeRange() use to show them.
        const QHash<QString, QString> fields = preApplyFieldsFromDetail(m_detail);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            m_texts.insert(it.key(), it.value());
        m_texts.insert(QStringLiteral("remark"), textOrFallback(jsonAt(m_detail, "remark")));
    } catch (...) {
        if (!*alive)
            co_return;
        showPreApplyMessage(preApplyErrorText(std::current_exception()));
    }
    m_loading = false;
    rebuild();
}

// Recreates the whole form from the members, so a value that lives only in a widget is lost here.
// Every editable field therefore has to write its changes to a member at once.
void PreApplyFormPage::rebuild()
{
    const PreApplyOption &type = preApplyTypeOption(m_type);
    if (m_header) {
        m_header->setTitle((m_inputs.id ? QStringLiteral("编辑") : QStringLiteral("新建")) + type.label + QStringLiteral("申请"));
        m_header->setSubtitle(preApplyTypeDescription(m_type));
    }
    // These point at widgets of the content about to go. Cleared first, they cannot be validated
    // or updated after deletion, and the builders below fill them again.
    m_shownInputs.clear();
    m_infoRows.clear();
    m_attachmentField = nullptr;
    if (m_content) {
        m_body->removeWidget(m_content);
        // Deletion waits for the event loop, so an old widget whose signal is still being handled
        // stays valid until its handler returns. Taking it out of the stack does not delete it.
        m_content->deleteLater();
        m_content = nullptr;
    }
    // While loading there is no content, and m_content stays null; syncFlags() allows for that.
    if (m_loading) {
        m_body->setCurrentWidget(m_progress);
        syncFlags();
        return;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-pre-apply-form-scroll-view"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("pre-apply-form-content"));
    inner->setStyleSheet(QStringLiteral("#pre-apply-form-content{background:%1;}").arg(m_inputs.embedded ? "#F1F4F8" : "#F5F7FB"));
    auto *outer = new QHBoxLayout(inner);
    outer->setContentsMargins(m_inputs.embedded ? 24 : 16, 16, m_inputs.embedded ? 24 : 16, 16);
    auto *columnHost = new QWidget(inner);
    columnHost->setMaximumWidth(1180);
    auto *column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_inputs.embedded ? 16 : 12);
    if (!m_inputs.embedded)
        column->addWidget(preApplyTypeBanner(type, columnHost));
    column->addWidget(buildBaseSection());
    column->addWidget(buildTypeSection());
    column->addStretch(1);
    outer->addWidget(columnHost, 1, Qt::AlignTop);
    scroll->setWidget(inner);
    m_content = scroll;
    m_body->addWidget(m_content);
    m_body->setCurrentWidget(m_content);
    // Runs after m_content is set because new widgets start enabled: if the form is locked by a
    // save, the lock has to be applied to the new content as well.
    syncFlags();
}

// Turns the state flags into enabled widgets and button texts. Call it after changing m_saving,
// m_uploading, m_loading or m_lostBody, or the page keeps showing the old state. m_lostBody locks
// the fields but not the save buttons, since pressing one is how the check is run again.
void PreApplyFormPage::syncFlags()
{
    if (m_headerBack)
        m_headerBack->setEnabled(!m_saving);
    // A save runs, or one whose answer was lost is undecided: the form stays as it was sent.
    if (m_content)
        m_content->setEnabled(!m_saving && !m_lostBody);
    // An attachment on its way is saved with the form: the save buttons wait for it.
    if (m_actionBar)
        m_actionBar->setState(m_saving, true, !m_loading && !m_uploading);
    // The two compact buttons are created together, so testing one covers both.
    if (m_compactDraft) {
        m_compactDraft->setEnabled(!m_saving && !m_uploading);
        m_compactSubmit->setEnabled(!m_saving && !m_uploading);
        m_compactDraft->setText(m_saving ? QStringLiteral("保存中...") : QStringLiteral("保存草稿"));
        m_compactSubmit->setText(m_saving ? QStringLiteral("提交中...") : QStringLiteral("提交审批"));
    }
    Q_EMIT stateChanged();
}

// Creates a text field bound to m_texts under key. The text is set before the signal is connected,
// so filling the field does not write back. Keys must be unique among the fields shown: a second
// insert into m_shownInputs replaces the first, which would then escape validation on save.
PreApplyTextInput *PreApplyFormPage::textInput(const QString &key, const QString &label, bool required, int maxLines,
                                               int keyboard)
{
    auto *input = new PreApplyTextInput(label, required, maxLines, PreApplyKeyboard(keyboard));
    input->setObjectName(QStringLiteral("pre-apply-field-") + key);
    input->setText(m_texts.value(key));
    connect(input, &PreApplyTextInput::textChanged, this, [this, key](const QString &text) { m_texts.insert(key, text); });
    m_shownInputs.insert(key, input);
    return input;
}

// Choices are kept in m_detail, not in m_texts. The shown choice comes from shownOptionChoice(),
// and m_detail changes only when the user picks one.
QWidget *PreApplyFormPage::optionField(const QString &key)
{
    const PreApplyOptionFieldInfo &choices = preApplyOptionField(key);
    auto *field = new PreApplyOptionField(choices.label, shownOptionChoice(m_detail, key), choices.choices);
    field->setObjectName(QStringLiteral("pre-apply-field-") + key);
    connect(field, &PreApplyOptionField::chosen, this, [this, key](const QString &text) {
        Json copy = m_detail;
        copy[key.toStdString()] = text.toStdString();
        m_detail = copy;
    });
    return field;
}

// Derives the hours text from the two stored times: 09:00 to 11:00 on one day is 120 minutes,
// which formatHoursText() turns into text. If no minutes can be computed the hours are emptied, so
// an old duration does not outlive its times.
void PreApplyFormPage::refreshDurationHours(const QString &startKey, const QString &endKey, const QString &hoursKey)
{
    const auto minutes = minutesBetween(m_texts.value(startKey), m_texts.value(endKey));
    m_texts.insert(hoursKey, minutes ? formatHoursText(*minutes) : QString());
}

// Builds a start and end picker with a read-only duration row under it. All three values live in
// m_texts under the given keys, so the duration cannot be typed and follows the times.
QWidget *PreApplyFormPage::timeRange(const QString &startKey, const QString &endKey, const QString &hoursKey,
                                     const QString &hoursLabel)
{
    const auto valueOf = [this](const QString &key) -> std::optional<QString> {
        const QString text = m_texts.value(key);
        return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    auto *range = new PreApplyRangeField(true, valueOf(startKey), valueOf(endKey));
    range->setObjectName(QStringLiteral("pre-apply-field-") + startKey);
    // Reads m_texts at each call rather than capturing the value, so the handler below can use it
    // again after the hours have changed.
    const auto hoursText = [this, hoursKey] {
        const QString hours = m_texts.value(hoursKey).trimmed();
        return hours.isEmpty() ? QStringLiteral("-") : hours + QStringLiteral(" 小时");
    };
    auto *hours = new PreApplyInfoRow({{hoursLabel, hoursText()}});
    hours->setObjectName(QStringLiteral("pre-apply-field-") + hoursKey);
    m_infoRows.insert(hoursKey, hours);
    connect(range, &PreApplyRangeField::rangeChanged, this,
            [this, range, hours, startKey, endKey, hoursKey, hoursLabel, hoursText](const std::optional<QString> &start,
                                                                                     const std::optional<QString> &end) {
                // The order matters: both times are stored first, refreshDurationHours() computes
                // from the stored times, and only then is the row filled from the stored hours.
                m_texts.insert(startKey, start.value_or(QString()));
                m_texts.insert(endKey, end.value_or(QString()));
                range->startField()->setValue(start);
                range->endField()->setValue(end);
                refreshDurationHours(startKey, endKey, hoursKey);
                hours->setPairs({{hoursLabel, hoursText()}});
            });
    auto *box = new QWidget;
    box->setProperty("preApplyFullWidth", true);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    column->addWidget(range);
    column->addWidget(hours);
    return box;
}

// Does nothing when the current type has no day row, because value() then returns null. A missing
// count is shown as "-".
void PreApplyFormPage::updateDayCount()
{
    if (PreApplyInfoRow *row = m_infoRows.value(QStringLiteral("dayCount")))
        row->setPairs({{m_type == QLatin1String("TRAVEL") ? QStringLiteral("出行天数") : QStringLiteral("申请天数"),
                        m_dayCount ? QStringLiteral("%1 天").arg(*m_dayCount) : QStringLiteral("-")}});
}

// Builds the part common to the types. LEAVE and TRAVEL show a start, an end and a day count,
// PURCHASE a single date; the other types show no date here, and derivePreApplyDates() settles
// theirs on save.
QWidget *PreApplyFormPage::buildBaseSection()
{
    PreApplyItemColumn items(m_inputs.embedded);
    const auto dash = [](const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; };
    auto *who = new PreApplyInfoRow({{QStringLiteral("申请人"), dash(m_texts.value(QStringLiteral("applicantName")))},
                                     {QStringLiteral("所在部门"), dash(m_texts.value(QStringLiteral("deptName")))}});
    who->setObjectName(QStringLiteral("pre-apply-applicant-row"));
    items.add(who);
    items.add(textInput(QStringLiteral("title"), QStringLiteral("申请标题"), true), true);
    if (m_type == QLatin1String("LEAVE") || m_type == QLatin1String("TRAVEL")) {
        auto *range = new PreApplyRangeField(false, m_startDate, m_endDate);
        range->setObjectName(QStringLiteral("pre-apply-field-dates"));
        connect(range, &PreApplyRangeField::rangeChanged, this,
                [this, range](const std::optional<QString> &start, const std::optional<QString> &end) {
                    m_startDate = start;
                    m_endDate = end;
                    range->startField()->setValue(start);
                    range->endField()->setValue(end);
                    // A cleared end is passed as an empty string. The result replaces the stored
                    // count, including one that came from the backend, so the count follows the
                    // dates shown.
                    m_dayCount = countPreApplyDays(start.value_or(QString()), end.value_or(QString()));
                    updateDayCount();
                });
        items.add(range);
        // Created with an empty pair because updateDayCount() finds the row through m_infoRows and
        // gives it both label and value.
        auto *days = new PreApplyInfoRow({{QString(), QString()}});
        days->setObjectName(QStringLiteral("pre-apply-field-dayCount"));
        m_infoRows.insert(QStringLiteral("dayCount"), days);
        updateDayCount();
        items.add(days);
    } else if (m_type == QLatin1String("PURCHASE")) {
        // PURCHASE keeps its wished completion date in m_startDate; the SEAL_USE field with the
        // same label is stored in m_texts instead.
        auto *date = new PreApplyDateField(QStringLiteral("期望完成时间"), m_startDate, false);
        date->setObjectName(QStringLiteral("pre-apply-field-startDate"));
        connect(date, &PreApplyDateField::picked, this, [this, date](const QString &text) {
            m_startDate = text;
            date->setValue(text);
        });
        items.add(date);
    }
    // relatedProject is a separate value from relatedBusiness in the type section, although the
    // labels match; editing one does not change the other.
    if (m_type == QLatin1String("OVERTIME") || m_type == QLatin1String("TRAVEL"))
        items.add(textInput(QStringLiteral("relatedProject"), QStringLiteral("关联项目/客户")));
    if (m_inputs.embedded)
        return new PreApplySectionCard(QStringLiteral("基础信息"), QStringLiteral("申请人和所在部门由当前登录空间自动带出。"),
                                       QColor("#245493"), items.widget());
    return new PreApplyCompactSection(QStringLiteral("基础信息"), QString(), items.widget());
}

// Adds the fields of the current type, then the reason and remark that every type has. A type
// matching no branch gets only those, plus attachments if it takes them. Keys may be shared
// between types, as destination is by TRAVEL and CAR_USE, and then name the same entry in m_texts.
QWidget *PreApplyFormPage::buildTypeSection()
{
    PreApplyItemColumn items(m_inputs.embedded);
    // Shorthand for an optional single-line field. The labels hold Chinese text and must be read
    // as UTF-8; the keys are plain ASCII.
    const auto text = [this](const char *key, const char *label, int keyboard = 0) {
        return textInput(QString::fromLatin1(key), QString::fromUtf8(label), false, 1, keyboard);
    };
    const QString related = QStringLiteral("relatedBusiness");
    if (m_type == QLatin1String("LEAVE")) {
        items.add(optionField(QStringLiteral("leaveType")));
        items.add(text("emergencyContact", "紧急联系人"));
        items.add(text("contactPhone", "联系电话", int(PreApplyKeyboard::phone)));
    } else if (m_type == QLatin1String("OVERTIME")) {
        items.add(optionField(QStringLiteral("overtimeType")));
        items.add(timeRange(QStringLiteral("overtimeStartTime"), QStringLiteral("overtimeEndTime"),
                            QStringLiteral("overtimeHours"), QStringLiteral("加班时长")));
        items.add(textInput(related, QStringLiteral("关联项目/客户")));
    } else if (m_type == QLatin1String("TRAVEL")) {
        items.add(optionField(QStringLiteral("travelType")));
        items.add(optionField(QStringLiteral("crossProvince")));
        items.add(text("destination", "目的地"));
        items.add(text("travelTransportMode", "交通方式"));
        items.add(text("hotelStandard", "住宿标准"));
        items.add(text("companionUsers", "同行人员"));
        items.add(textInput(related, QStringLiteral("关联项目/客户")));
        items.add(text("travelBudgetTransport", "交通费预算", int(PreApplyKeyboard::amount)));
        items.add(text("travelBudgetAccommodation", "住宿费预算", int(PreApplyKeyboard::amount)));
        items.add(text("travelBudgetOther", "其他预算", int(PreApplyKeyboard::amount)));
        items.add(buildItineraryTable());
    } else if (m_type == QLatin1String("CAR_USE")) {
        items.add(optionField(QStringLiteral("carUseType")));
        items.add(timeRange(QStringLiteral("carUseStartTime"), QStringLiteral("carUseEndTime"),
                            QStringLiteral("carUseDurationHours"), QStringLiteral("用车时长")));
        items.add(text("pickupLocation", "出发地点"));
        items.add(text("destination", "目的地"));
        items.add(text("passengerCount", "同行人数", int(PreApplyKeyboard::count)));
        items.add(optionField(QStringLiteral("driverRequired")));
    } else if (m_type == QLatin1String("SEAL_USE")) {
        items.add(optionField(QStringLiteral("sealType")));
        items.add(optionField(QStringLiteral("sealFileType")));
        items.add(text("sealDocumentName", "用印文件"));
        items.add(text("sealFileVersion", "文件版本/编号"));
        items.add(text("sealUsageCount", "份数", int(PreApplyKeyboard::count)));
        items.add(optionField(QStringLiteral("sealMethod")));
        // This time is a field of the type itself, so it is read from and written to m_texts
        // rather than the application's start date.
        const QString expectedKey = QStringLiteral("expectedCompletionTime");
        const QString expected = m_texts.value(expectedKey);
        auto *when = new PreApplyDateField(QStringLiteral("期望完成时间"),
                                           expected.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(expected), true);
        when->setObjectName(QStringLiteral("pre-apply-field-") + expectedKey);
        connect(when, &PreApplyDateField::picked, this, [this, when, expectedKey](const QString &chosen) {
            m_texts.insert(expectedKey, chosen);
            when->setValue(chosen);
        });
        items.add(when);
        items.add(text("counterpartCompany", "对方单位"));
        items.add(optionField(QStringLiteral("carryOut")));
        items.add(textInput(related, QStringLiteral("关联合同/项目")));
        items.add(text("sealPurpose", "用途说明"));
    } else if (m_type == QLatin1String("PURCHASE")) {
        items.add(optionField(QStringLiteral("purchaseCategory")));
        items.add(text("purchasePaymentMethod", "付款方式"));
        items.add(buildPurchaseTable());
        items.add(text("supplierName", "建议供应商"));
        items.add(text("supplierContact", "供应商联系人"));
    }
    // The reason is required for every type; only its label changes with the type.
    items.add(textInput(QStringLiteral("summary"), preApplyReasonLabel(m_type), true, 4));
    items.add(textInput(QStringLiteral("remark"), QStringLiteral("补充说明"), false, 3));
    if (preApplyTypeHasAttachments(m_type))
        items.add(buildAttachmentField());
    const PreApplyOption &type = preApplyTypeOption(m_type);
    const QString title = type.label + QStringLiteral("信息");
    if (m_inputs.embedded)
        return new PreApplySectionCard(title, preApplyTypeDescription(m_type), type.color, items.widget());
    return new PreApplyCompactSection(title, preApplyTypeDescription(m_type), items.widget());
}

// Runs the checks from top to bottom and stops at the first that fails, before anything is sent.
// After that it freezes the form, builds the body and saves it. It returns silently if a save or
// load is running, so a repeated press has no effect.
QCoro::Task<> PreApplyFormPage::savePreApplyForm(bool submit)
{
    if (!m_repository || m_saving || m_loading)
        co_return;
    // While an earlier save is undecided, a press of either button only checks that one. Sending
    // again could store the application twice.
    if (m_lostBody) {
        co_await checkLostPreApply();
        co_return;
    }
    if (m_uploading) {
        showPreApplyMessage(QStringLiteral("附件还在上传，上传完成后再保存。"));
        co_return;
    }
    bool valid = true;
    // validate() stands on the left of && so that it runs for each field. With the title and the
    // reason both empty, both get marked; the other order would stop calling it after the first
    // failure.
    for (PreApplyTextInput *input : std::as_const(m_shownInputs))
        valid = !input->validate().has_value() && valid;
    // A figure that does not read, on a field or a purchase row, is named and focused first, as
    // every form does; the other fields keep their words under them.
    if (const QString marked = ui::focusFirstMarkedNumberField(this); !marked.isEmpty()) {
        showPreApplyMessage(marked);
        co_return;
    }
    if (!valid)
        co_return;
    if (const QString overlong = ui::focusFirstOverlongTextField(this); !overlong.isEmpty()) {
        showPreApplyMessage(overlong);
        co_return;
    }
    // A subtotal beyond what an amount holds is refused at its row's quantity, never sent as null.
    if (m_type == QLatin1String("PURCHASE")) {
        const QList<PreApplyTextInput *> quantities = findChildren<PreApplyTextInput *>(QStringLiteral("pre-apply-purchase-quantity"));
        // Row i is matched with the i-th quantity field. If there are fewer fields than rows, the
        // message is still shown and the save still stops. Rows are counted from 1 for the user,
        // so index 1 is reported as "明细 2".
        for (qsizetype i = 0; i < m_purchaseRows.size(); ++i) {
            const std::optional<QString> problem = purchaseSubtotalProblem(
                textOrFallback(jsonAt(m_purchaseRows[i], "unitPrice")), textOrFallback(jsonAt(m_purchaseRows[i], "quantity")));
            if (!problem)
                continue;
            if (i < quantities.size()) {
                quantities[i]->showProblem(*problem);
                quantities[i]->editor()->setFocus(Qt::OtherFocusReason);
            }
            showPreApplyMessage(QStringLiteral("明细 %1：").arg(i + 1) + *problem);
            co_return;
        }
    }
    // Set before the first wait, so a press that arrives while the request is running is turned
    // away at the top.
    m_saving = true;
    syncFlags();
    m_detail = encodePreApplyRowTables(m_detail, m_itineraryRows, m_purchaseRows);
    PreApplyFormTexts texts;
    texts.title = m_texts.value(QStringLiteral("title"));
    texts.applicantName = m_texts.value(QStringLiteral("applicantName"));
    texts.deptName = m_texts.value(QStringLiteral("deptName"));
    texts.summary = m_texts.value(QStringLiteral("summary"));
    texts.relatedProject = m_texts.value(QStringLiteral("relatedProject"));
    texts.remark = m_texts.value(QStringLiteral("remark"));
    // The duration is computed again from the times about to be sent, so hours loaded with an
    // older record cannot disagree with them. This has to come before m_texts is copied into
    // texts.fields.
    if (m_type == QLatin1String("OVERTIME"))
        refreshDurationHours(QStringLiteral("overtimeStartTime"), QStringLiteral("overtimeEndTime"), QStringLiteral("overtimeHours"));
    else if (m_type == QLatin1String("CAR_USE"))
        refreshDurationHours(QStringLiteral("carUseStartTime"), QStringLiteral("carUseEndTime"), QStringLiteral("carUseDurationHours"));
    texts.fields = m_texts;
    // The derived dates are also written back to the members, so the page holds the same dates as
    // the body it sends.
    const PreApplyDates dates = derivePreApplyDates(m_type, {m_startDate, m_endDate, m_dayCount}, texts);
    m_startDate = dates.startDate;
    m_endDate = dates.endDate;
    m_dayCount = dates.dayCount;
    PreApplyBodyInput input;
    input.id = m_inputs.id;
    input.type = m_type;
    const QString userId = m_inputs.store && m_inputs.store->user() ? m_inputs.store->user()->id : QString();
    // The session holds the user id as text; with no user, or an id that does not read as a
    // number, the applicant id is 0.
    input.applicantId = readOptionalInt(Json(userId.toStdString())).value_or(0);
    input.startDate = dates.startDate;
    input.endDate = dates.endDate;
    input.dayCount = dates.dayCount;
    input.attachments = m_attachments;
    input.submit = submit;
    const Json body = buildPreApplyBody(input, texts, m_detail);
    // The flag and the callback are copied before the wait because m_inputs cannot be read once
    // the page is gone.
    const std::shared_ptr<bool> alive = m_alive;
    const auto lateResult = m_inputs.onLateResult;
    const ui::PreApplySaveOutcome outcome = submit ? ui::PreApplySaveOutcome::submitted : ui::PreApplySaveOutcome::draftSaved;
    // C++ does not allow co_await inside a catch handler, so the handler only records that a check
    // is needed and the check runs after the try block.
    bool lostCheck = false;
    try {
        // An opener that tells a late outcome itself waits for it; else the window is told.
        co_await m_repository->save(body, m_changeScope.keyFor(u"pre-apply", m_inputs.id),
                                    lateResult ? nullptr : this);
        // *alive is tested first: m_closed belongs to the page and may be read only while the page
        // exists. A closed page can still be alive here, and then the opener is told instead of
        // the page.
        if (!*alive || m_closed) {
            if (lateResult)
                lateResult(outcome, QString());
            co_return;
        }
        // This may end the page, because the opener handles the outcome inside it; that is why
        // *alive is tested again before m_saving is cleared.
        co_await finishSaved(submit);
    } catch (...) {
        // Only a lost answer leaves it open whether the application was stored. Other errors count
        // as failed saves: they are reported, and the fields are unlocked for another try.
        if (backend::isAnswerLost(std::current_exception())) {
            if (!*alive || m_closed) {
                finishAfterLostAnswer(alive, lateResult);
                co_return;
            }
            // It may have been saved: the form stays as sent until a read tells.
            showPreApplyMessage(kLostSaveCheckingNotice);
            // From here on the fields stay locked. The list remembered for an earlier lost save is
            // dropped so that it is not compared with this one, and m_saving is set again as soon
            // as the check starts.
            m_lostBody = body;
            m_lostListedBefore.reset();
            m_saving = false;
            lostCheck = true;
        } else {
            const QString failure = preApplyErrorText(std::current_exception());
            if (!*alive || m_closed) {
                if (lateResult)
                    lateResult(std::nullopt, failure);
                if (!*alive)
                    co_return;
            } else {
                showPreApplyMessage(failure);
            }
        }
    }
    if (lostCheck) {
        co_await checkLostPreApply();
        co_return;
    }
    if (!*alive)
        co_return;
    m_saving = false;
    syncFlags();
}

// Without an onOutcome handler the page announces the result itself and closes with true. With
// one, the opener decides what happens to the form, and the page shows nothing.
QCoro::Task<> PreApplyFormPage::finishSaved(bool submit)
{
    if (!m_inputs.onOutcome) {
        showPreApplyMessage(submit ? QStringLiteral("事项申请已提交审批。") : QStringLiteral("事项申请草稿已保存。"));
        m_saving = false;
        closeWithResult(true);
        co_return;
    }
    // The opener may end this form while it handles the outcome.
    const PreApplyOutcomeHandler handler = m_inputs.onOutcome;
    co_await handler(submit ? ui::PreApplySaveOutcome::submitted : ui::PreApplySaveOutcome::draftSaved);
}

// Reads the backend to learn whether the body in m_lostBody was stored. Call it only with
// m_lostBody and m_repository set. It ends in one of three ways: written, which finishes like a
// normal save; not written, which unlocks the form; or not readable, which leaves it locked.
QCoro::Task<> PreApplyFormPage::checkLostPreApply()
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto lateResult = m_inputs.onLateResult;
    const backend::ApiClientPtr client = m_repository->client();
    const QString key = m_changeScope.keyFor(u"pre-apply", m_inputs.id);
    // A local copy, since the body is still needed after the read, when the page may be gone.
    const Json sent = *m_lostBody;
    // What the ledger gives is kept in a member, so a later check for which the ledger has no list
    // can still use the earlier one.
    if (std::optional<QSet<QString>> seen = listedBeforeOf(*client->changes(), key))
        m_lostListedBefore = std::move(seen);
    const std::optional<QSet<QString>> listedBefore = m_lostListedBefore;
    // What was sent decides the outcome told, whichever button asked for the check.
    const bool sentSubmit = backend::jsonAt(sent, "submit") == Json(true);
    m_saving = true;
    syncFlags();
    // Taken before the read starts, because settle() has to be told when the read began, not when
    // it finished.
    const quint64 begunAt = client->changes()->readBegins();
    std::optional<HeldWriteCheck> check;
    // A failed read is not reported here: check stays empty, and the code below treats that as
    // "still unknown", not as "not written".
    try {
        check = co_await readWriteOutcome(client, sent, preApplyReads(), m_inputs.id, listedBefore);
    } catch (...) {
    }
    // Done before the page is tested, through the local client and key, so the ledger is settled
    // even if the form has gone in the meantime.
    if (check)
        client->changes()->settle(key, begunAt);
    const bool written = check && check->verdict == HeldWriteVerdict::written;
    // A late result carries an outcome and no text if the save was written, no outcome and the
    // not-written text if it was not, and the lost-answer notice if the read failed.
    if (!*alive || m_closed) {
        if (lateResult)
            lateResult(written ? std::optional(sentSubmit ? ui::PreApplySaveOutcome::submitted : ui::PreApplySaveOutcome::draftSaved)
                               : std::nullopt,
                       written ? QString() : check ? kLostSaveNotWrittenText : kAnswerLostNotice);
        co_return;
    }
    // Either verdict ends the uncertainty and releases the fields. Without a verdict m_lostBody
    // stays, so the next press of a save button comes back to this check.
    if (check) {
        m_lostBody.reset();
        m_lostListedBefore.reset();
    }
    if (written) {
        co_await finishSaved(sentSubmit);
        co_return;
    }
    m_saving = false;
    showPreApplyMessage(check ? kLostSaveNotWrittenText : QStringLiteral("暂时无法核对保存结果，请再次点击保存或提交，重新核对"));
    syncFlags();
}

void PreApplyFormPage::finishAfterLostAnswer(const std::shared_ptr<bool> &alive, const LateResultHandler &lateResult)
{
    // The application may have been saved or submitted: the form stays locked and leaves, so no
    // second press sends it again, and the reloaded list tells.
    if (!*alive || m_closed) {
        if (lateResult)
            lateResult(std::nullopt, kAnswerLostNotice);
        return;
    }
    showPreApplyMessage(kAnswerLostNotice);
    if (m_inputs.onOutcome)
        goBack();
    else
        closeWithResult(true);
}

void PreApplyFormPage::showPreApplyMessage(const QString &text)
{
    if (m_inputs.embedded)
        ui::showSnackNotice(this, text, 380, 2, ui::kSnackBarDefaultMs);
    else
        ui::showSnackText(this, text);
}

// m_closed is set before the pop, so a save that resumes while the page object still exists
// reports through onLateResult instead of the page. Outside a PageStack nothing happens and
// m_closed stays false.
void PreApplyFormPage::closeWithResult(bool saved)
{
    if (auto *stack = ui::PageStack::of(this)) {
        m_closed = true;
        stack->pop(this, saved ? QVariant(true) : QVariant());
    }
}

// An opener that supplies onBack takes over leaving completely; the stack is popped only without
// it.
void PreApplyFormPage::goBack()
{
    if (m_inputs.onBack)
        m_inputs.onBack();
    else
        closeWithResult(false);
}

// An upload in progress counts as typed work, because its attachment is not part of a saved
// application yet.
QCoro::Task<bool> PreApplyFormPage::mayLeavePage()
{
    // After a lost answer the application may or may not have been stored: what was sent goes only when asked.
    return askBeforeFormGoes(this, QStringLiteral("desktop-business-form-leave"),
                             {.saving = m_saving, .sentOutcomeUnknown = m_lostBody.has_value(),
                              .typed = m_uploading || m_typedWork->hasTypedWork()});
}

// The page may be destroyed while the question is open, so the guarded pointer is tested before
// any member is used. Nothing happens if the user chooses to stay.
QCoro::Task<> PreApplyFormPage::goBackWhenLeft(bool compact)
{
    QPointer<PreApplyFormPage> self(this);
    const bool leave = co_await mayLeavePage();
    if (!self || !leave)
        co_return;
    if (compact)
        closeWithResult(false);
    else
        goBack();
}

}  // namespace kestrin::business::preapply
