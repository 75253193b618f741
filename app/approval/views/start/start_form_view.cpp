/*
 * Builds the page on which a user fills in and submits one approval, and keeps it in step with a
 * shared StartApprovalFormState. The state's changed signal runs onStateChanged, which updates the
 * header and held notice, then swaps the body when phase() gives a new answer. Input goes the
 * other way: the cards write to the state, and the submit button checks the widgets before calling
 * submitStartForm. The state is held by reference, so it must outlive the view.
 */
#include "app/approval/views/start/start_form_view.h"

#include "app/approval/start/start_approval_form_state.h"
#include "app/approval/views/start/start_field_views.h"
#include "app/approval/views/start/start_state_views.h"
#include "app/approval/views/approval_paint.h"
#include "app/ui/controls/button_text.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/surface_panel.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace kestrin::approval {

namespace {

namespace ui = kestrin::ui;
namespace colors = kestrin::ui::colors;

// At the 920 px switch this leaves the form card 920 - 350 - 16 = 554 px, and at the 1180 px cap
// 814 px.
constexpr int kStartFormSideColumn = 350;
constexpr int kStartFormGap = 16;
constexpr int kStartFormMaxWidth = 1180;
constexpr int kStartErrorMaxWidth = 520;

QWidget *startCard(const QString &heading, QWidget *content, const QString &key)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(approvalLabel(heading, 15, 700, colors::kTextPrimary));
    column->addWidget(content);
    auto *panel = new ui::SurfacePanel(inner);
    panel->setObjectName(key);
    panel->setPadding(QMargins(20, 18, 20, 20));
    return panel;
}

// The cards side by side (a 350 px column of basic information and approver, then the form card)
// from 920 px of width, else stacked; rearranged when the width crosses that line.
class StartFormArrangement : public QWidget
{
public:
    // The basic and approver cards share one side widget, so either arrangement places just m_side
    // and m_form. A null approver is allowed and leaves no gap.
    StartFormArrangement(QWidget *basic, QWidget *approver, QWidget *form)
        : m_side(new QWidget(this)), m_form(form)
    {
        auto *side = new QVBoxLayout(m_side);
        side->setContentsMargins(0, 0, 0, 0);
        side->setSpacing(kStartFormGap);
        side->addWidget(basic);
        if (approver)
            side->addWidget(approver);
        side->addStretch(1);
        form->setParent(this);
        arrange(false);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Measures this widget, not the window: 919 px stacks the cards, 920 px sets them side by
        // side. The layout is replaced just when that answer changes, not on every step of a drag.
        const bool wide = width() >= kStartFormTwoColumnWidth;
        if (wide != m_wide)
            arrange(wide);
    }

private:
    void arrange(bool wide)
    {
        m_wide = wide;
        // A widget takes one layout at a time, so the old one must go before the new one is
        // created. Deleting a layout leaves its widgets alive as children of this, ready to be
        // added again.
        delete layout();
        QBoxLayout *box = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(kStartFormGap);
        // Equal minimum and maximum pin the column at 350 px; stacked, 0 and QWIDGETSIZE_MAX lift
        // both limits so it can fill the width.
        m_side->setMinimumWidth(wide ? kStartFormSideColumn : 0);
        m_side->setMaximumWidth(wide ? kStartFormSideColumn : QWIDGETSIZE_MAX);
        // Side by side, top alignment lets the shorter one keep its own height; without it both
        // would be stretched to the height of the row.
        box->addWidget(m_side, 0, wide ? Qt::AlignTop : Qt::Alignment());
        box->addWidget(m_form, 1, wide ? Qt::AlignTop : Qt::Alignment());
    }

    QWidget *m_side;
    QWidget *m_form;
    bool m_wide = true;
};

}  // namespace

// A click calls onBack unchecked, so it must hold a callable. The widgets onStateChanged touches
// have to exist before the direct call at the end.
StartFormView::StartFormView(StartApprovalFormState &state, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-approval-start-form"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_back = new QPushButton(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(colors::kPrimary), 18),
                             QStringLiteral("返回流程选择"));
    m_back->setObjectName(QStringLiteral("desktop-approval-start-form-back"));
    connect(m_back, &QPushButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    m_submit = new QPushButton(QStringLiteral("提交审批"));
    m_submit->setObjectName(QStringLiteral("desktop-approval-start-submit"));
    m_submit->setProperty("kind", QStringLiteral("filled"));
    m_submitRing = new ui::ProgressRing(14);
    m_submitRing->setColor(QColor(colors::kOnPrimary));
    m_submitRing->hide();
    auto *ringRow = new QHBoxLayout(m_submit);
    ringRow->setContentsMargins(14, 0, 0, 0);
    ringRow->addWidget(m_submitRing, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Both checks search from this view, not the state. A bad figure is told before an overlong
    // text, and the start is submitted when neither turns up.
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // A figure that does not read stops the start at its field, the first one as the form shows them.
        if (const QString marked = ui::focusFirstMarkedNumberField(this); !marked.isEmpty()) {
            m_state.refuse(marked);
            return;
        }
        // A text beyond its limit is refused at its field, told as the form's other refusals are.
        if (const QString overlong = ui::focusFirstOverlongTextField(this); !overlong.isEmpty()) {
            m_state.refuse(overlong);
            return;
        }
        m_state.submitStartForm();
    });
    outer->addWidget(new ui::PageHeaderBar(m_state.definition().name, QStringLiteral("填写审批信息并提交，字段和流程规则与网页端保持一致。"),
                                           {m_back, m_submit}));
    m_held = new QWidget(this);
    m_held->setObjectName(QStringLiteral("desktop-approval-start-held"));
    auto *heldRow = new QHBoxLayout(m_held);
    heldRow->setContentsMargins(24, 8, 24, 8);
    m_heldText = new QLabel(m_held);
    m_heldText->setObjectName(QStringLiteral("desktop-approval-start-held-text"));
    m_heldText->setTextFormat(Qt::PlainText);
    m_heldText->setWordWrap(true);
    heldRow->addWidget(m_heldText, 1);
    auto *check = new QPushButton(QStringLiteral("重新核对"), m_held);
    check->setObjectName(QStringLiteral("desktop-approval-start-check"));
    check->setProperty("kind", QStringLiteral("outlined"));
    connect(check, &QPushButton::clicked, this, [this] { m_state.checkEarlierStart(); });
    heldRow->addWidget(check);
    m_held->hide();
    outer->addWidget(m_held);
    connect(&m_state, &StartApprovalFormState::changed, this, &StartFormView::onStateChanged);
    // No signal has come yet, so this draws the first state. m_shownPhase is still empty, which
    // differs from any phase and makes rebuildBody run.
    onStateChanged();
}

// The order decides when several conditions hold: loading hides an error text that is still set,
// and an error hides a detail. Phase::form implies that a detail exists, which the card builders
// rely on when they dereference it.
StartFormView::Phase StartFormView::phase() const
{
    if (m_state.loading())
        return Phase::loading;
    if (m_state.errorText())
        return Phase::error;
    if (!m_state.detail())
        return Phase::empty;
    return Phase::form;
}

void StartFormView::onStateChanged()
{
    const bool submitting = m_state.submitting();
    m_back->setEnabled(!submitting);
    const QString held = m_state.heldNotice();
    // Needs a detail, no submit under way and no held notice; while a notice has text, the strip
    // with the check button shows and submitting stays off.
    m_submit->setEnabled(m_state.detail().has_value() && !submitting && held.isEmpty());
    m_heldText->setText(held);
    m_held->setVisible(!held.isEmpty());
    m_submit->setIcon(submitting ? QIcon()
                                 : ui::materialIcon(QStringLiteral("send"), ui::IconStyle::outlined, QColor(colors::kOnPrimary), 18));
    m_submitRing->setVisible(submitting);
    // A change within one phase keeps the existing inputs, with their cursor and focus; rebuilding
    // on every signal would lose both.
    if (m_shownPhase != phase())
        rebuildBody();
    // Comes after the rebuild, so a button just made gets its names in the same pass.
    if (m_approverButton) {
        QStringList names;
        // Names follow the order of the candidates, not of the choice: with candidates A, B, C and
        // the ids of C and A chosen, the text is A、C. A chosen id without a candidate adds
        // nothing.
        for (const ApproverCandidate &candidate : m_state.candidates()) {
            if (m_state.nextApprovers.contains(candidate.id))
                names << candidate.name;
        }
        m_approverButton->setText(names.isEmpty() ? QStringLiteral("选择审批人")
                                                   : ui::plainButtonText(names.join(QStringLiteral("、"))));
    }
}

void StartFormView::rebuildBody()
{
    m_shownPhase = phase();
    // The old button goes with the body deleted next. Cleared here, the pointer stays null unless
    // newApproverCard makes a new button.
    m_approverButton = nullptr;
    delete m_body;
    switch (*m_shownPhase) {
    case Phase::loading:
        m_body = new ui::LoadingStateView;
        break;
    case Phase::error: {
        m_body = new QWidget;
        auto *centre = new QVBoxLayout(m_body);
        QWidget *error = newStartLoadErrorView(*m_state.errorText(), [this] { m_state.loadStartForm(); });
        error->setMaximumWidth(kStartErrorMaxWidth);
        centre->addWidget(error, 0, Qt::AlignCenter);
        break;
    }
    case Phase::empty: {
        m_body = new QWidget;
        auto *centre = new QVBoxLayout(m_body);
        QWidget *empty = newStartEmptyView(QStringLiteral("加载失败"), QStringLiteral("未获取到流程详情，请稍后重试。"));
        empty->setMaximumWidth(kStartErrorMaxWidth);
        centre->addWidget(empty, 0, Qt::AlignCenter);
        break;
    }
    case Phase::form:
        m_body = newFormBody();
        break;
    }
    // The cast matches the QVBoxLayout set in the constructor. Header and held strip are already
    // in it, so the body lands last and its stretch takes the remaining height.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_body, 1);
}

QWidget *StartFormView::newFormBody()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-approval-start-form-scroll-view"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *canvas = new QWidget;
    // C++ does not fix the order in which these three calls run, so no card builder may depend on
    // another having run.
    auto *arrangement = new StartFormArrangement(newBasicInfoCard(), newApproverCard(), newFormCard());
    arrangement->setObjectName(QStringLiteral("desktop-approval-start-form-columns"));
    arrangement->setMaximumWidth(kStartFormMaxWidth);
    centreInCanvas(canvas, arrangement);
    scroll->setWidget(canvas);
    return scroll;
}

QWidget *StartFormView::newBasicInfoCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Both inputs read the state once, here, and from then on write to it; later changes to title
    // or comment in the state are not copied back until the body is rebuilt.
    auto *title = new QLineEdit(m_state.title);
    title->setObjectName(QStringLiteral("desktop-approval-start-title"));
    title->setPlaceholderText(QStringLiteral("请输入流程标题"));
    ui::limitTextLength(title, ui::kLineTextMax, QStringLiteral("流程标题"));
    connect(title, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.title = text; });
    auto *comment = new QPlainTextEdit(m_state.comment);
    comment->setObjectName(QStringLiteral("desktop-approval-start-comment"));
    comment->setPlaceholderText(QStringLiteral("可补充备注信息"));
    const int line = comment->fontMetrics().lineSpacing();
    // Four to six text lines plus 16 px: a line spacing of 18 px gives 88 to 124 px.
    comment->setMinimumHeight(line * 4 + 16);
    comment->setMaximumHeight(line * 6 + 16);
    ui::limitTextLength(comment, ui::kNoteTextMax, QStringLiteral("发起说明"));
    connect(comment, &QPlainTextEdit::textChanged, this, [this, comment] { m_state.comment = comment->toPlainText(); });
    for (auto [label, input] : {std::pair<QString, QWidget *>{QStringLiteral("流程标题"), title},
                                std::pair<QString, QWidget *>{QStringLiteral("发起说明"), comment}}) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(approvalLabel(label, 13, 600, colors::kTextPrimary));
        box->addWidget(input);
        column->addLayout(box);
    }
    return startCard(QStringLiteral("基本信息"), content, QStringLiteral("desktop-approval-start-basic-card"));
}

QWidget *StartFormView::newApproverCard()
{
    // Null is a valid answer: the arrangement skips the card, and onStateChanged skips the button.
    if (!m_state.detail()->requiresNextApprover)
        return nullptr;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // A missing name and one of blanks both end up empty and get the general sentence.
    const QString node = m_state.detail()->nextApproverNodeName.value_or(QString()).trimmed();
    column->addWidget(wrappingLabel(approvalLabel(node.isEmpty() ? QStringLiteral("当前流程要求发起人手动指定下一审批人。")
                                                  : QStringLiteral("节点：") + node, 12, 400, colors::kTextTertiary)));
    m_approverButton = new QPushButton(ui::materialIcon(QStringLiteral("people"), ui::IconStyle::outlined,
                                                        QColor(colors::kPrimary), 18),
                                       QStringLiteral("选择审批人"));
    m_approverButton->setObjectName(QStringLiteral("desktop-approval-start-approver"));
    connect(m_approverButton, &QPushButton::clicked, this, [this] { m_state.chooseNextApprovers(); });
    column->addWidget(m_approverButton, 0, Qt::AlignLeft);
    return startCard(QStringLiteral("下一审批人"), content, QStringLiteral("desktop-approval-start-approver-card"));
}

QWidget *StartFormView::newFormCard()
{
    const QList<WorkflowFormField> &fields = m_state.detail()->formFields;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (fields.isEmpty())
        column->addWidget(wrappingLabel(approvalLabel(QStringLiteral("该流程未配置开始表单，可直接填写标题后提交。"), 13, 400, colors::kTextSecondary)));
    for (const WorkflowFormField &field : fields)
        column->addWidget(newStartFieldView(m_state, field));
    return startCard(fields.isEmpty() ? QStringLiteral("开始表单") : QStringLiteral("表单内容"), content,
                     QStringLiteral("desktop-approval-start-form-card"));
}

}  // namespace kestrin::approval
