/*
 * Builds the shared frame of a form page: a scrolling column with header, busy strip, two notice
 * rows and a content area, and below it an action bar that does not scroll. The constructor
 * creates these widgets once; the setters then change texts, visibility and four state flags.
 * Setters that touch a flag or the body end in applyLocks, which works out from the flags what may
 * be used. The side panel is placed again whenever its cards or the content width change. Clicks
 * leave the page through the callbacks in m_actions.
 */
#include "app/finance/spending/views/finance_create_page.h"

#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace kestrin::finance {

using namespace kestrin::ui;

namespace {

// The lambda keeps its own copy of the action, and the button is its context object, so the
// connection ends with the button. An empty action gives a button that does nothing when clicked.
QPushButton *barButton(const QString &text, const char *key, ButtonKind kind, const std::function<void()> &action,
                       QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(key));
    setButtonKind(button, kind);
    QObject::connect(button, &QPushButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

// The Ignored horizontal policy drops the text width from the layout's minimum. Without it a long
// title would make the column wider than the viewport, and with the horizontal scroll bar off the
// excess could not be reached.
QLabel *oneLineLabel(TextRole role, QWidget *parent)
{
    auto *label = plainTextLabel(QString(), parent);
    applyTextStyle(label, role);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

FinanceCreatePage::FinanceCreatePage(const QString &keySuffix, FinanceCreateActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("desktop-finance-create-") + keySuffix);
    // A plain child widget does not paint its palette's Window colour by itself; this flag makes
    // the colour set below visible.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, appTheme().base.pageBackground);
    setPalette(palette);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-finance-create-scroll"));
    // The inner widget follows the viewport's width, and that is what makes m_content resize and
    // the side panel move.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *header = new QWidget(inner);
    header->setObjectName(QStringLiteral("desktop-finance-create-header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *back = m_back = new QToolButton(header);
    back->setObjectName(QStringLiteral("desktop-finance-create-back"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), IconStyle::outlined, appTheme().scheme.onSurface, 22));
    back->setToolTip(m_actions.backTooltip);
    back->setAccessibleName(m_actions.backTooltip);
    setButtonKind(back, ButtonKind::icon);
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_actions.onBack)
            m_actions.onBack();
    });
    headerRow->addWidget(back, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = oneLineLabel(TextRole::titleLarge, header);
    m_title->setObjectName(QStringLiteral("desktop-finance-create-title"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = oneLineLabel(TextRole::bodySmall, header);
    m_subtitle->setObjectName(QStringLiteral("desktop-finance-create-subtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    headerRow->addLayout(texts, 1);
    column->addWidget(header);

    m_progress = new QProgressBar(inner);
    m_progress->setObjectName(QStringLiteral("desktop-finance-create-loading"));
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_progress->hide();
    column->addWidget(m_progress);

    m_loadError = new QWidget(inner);
    m_loadError->setObjectName(QStringLiteral("desktop-finance-create-load-error"));
    auto *errorRow = new QHBoxLayout(m_loadError);
    errorRow->setContentsMargins(0, 0, 0, 0);
    m_loadErrorText = oneLineLabel(TextRole::bodySmall, m_loadError);
    m_loadErrorText->setObjectName(QStringLiteral("desktop-finance-create-load-error-text"));
    // Wrapping is switched back on here: the helper is used for its style and width policy, and a
    // long message should grow downwards.
    m_loadErrorText->setWordWrap(true);
    errorRow->addWidget(m_loadErrorText, 1);
    auto *retry = new QPushButton(QStringLiteral("重新加载"), m_loadError);
    retry->setObjectName(QStringLiteral("desktop-finance-create-retry-load"));
    retry->setAccessibleName(QStringLiteral("重新加载"));
    setButtonKind(retry, ButtonKind::outlined);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_actions.onRetryLoad)
            m_actions.onRetryLoad();
    });
    errorRow->addWidget(retry);
    m_loadError->hide();
    column->addWidget(m_loadError);

    m_held = new QWidget(inner);
    m_held->setObjectName(QStringLiteral("desktop-finance-create-held"));
    auto *heldRow = new QHBoxLayout(m_held);
    heldRow->setContentsMargins(0, 0, 0, 0);
    m_heldText = oneLineLabel(TextRole::bodySmall, m_held);
    m_heldText->setObjectName(QStringLiteral("desktop-finance-create-held-text"));
    m_heldText->setWordWrap(true);
    heldRow->addWidget(m_heldText, 1);
    auto *check = new QPushButton(QStringLiteral("重新核对"), m_held);
    check->setObjectName(QStringLiteral("desktop-finance-create-check"));
    check->setAccessibleName(QStringLiteral("重新核对"));
    setButtonKind(check, ButtonKind::outlined);
    connect(check, &QPushButton::clicked, this, [this] {
        if (m_actions.onCheckHeld)
            m_actions.onCheckHeld();
    });
    heldRow->addWidget(check);
    m_held->hide();
    column->addWidget(m_held);

    m_content = new QWidget(inner);
    m_content->setObjectName(QStringLiteral("desktop-finance-create-content"));
    // A QBoxLayout rather than a QVBoxLayout, because placeSidePanel flips its direction at run
    // time.
    m_contentLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(16);
    m_side = new QWidget(m_content);
    m_side->setObjectName(QStringLiteral("desktop-finance-create-side"));
    m_sideLayout = new QVBoxLayout(m_side);
    m_sideLayout->setContentsMargins(0, 0, 0, 0);
    m_sideLayout->setSpacing(12);
    m_side->hide();
    // The panel is the sole item until setBody inserts the body at index 0, in front of it.
    m_contentLayout->addWidget(m_side, 0, Qt::AlignTop);
    // Installed after the layout and the panel exist, since the filter's placeSidePanel uses both.
    // It watches m_content, not the page, because the margins take 40: a page 880 wide leaves at
    // most 840 for the content, which is below the 860 limit.
    m_content->installEventFilter(this);
    column->addWidget(m_content);
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    // Without a draft or submit action there is no bar at all, so m_cancel, m_saveDraft and
    // m_submit can each stay null and must be checked before use.
    if (m_actions.onSaveDraft || m_actions.onSubmit) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("desktop-finance-create-action-bar"));
        bar->setAutoFillBackground(true);
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window, appTheme().base.card);
        bar->setPalette(barPalette);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(20, 10, 20, 10);
        row->setSpacing(10);
        row->addStretch(1);
        m_cancel = barButton(QStringLiteral("取消"), "desktop-finance-create-cancel", ButtonKind::outlined,
                             m_actions.onBack, bar);
        row->addWidget(m_cancel);
        if (m_actions.onSaveDraft) {
            m_saveDraft = barButton(QStringLiteral("保存草稿"), "desktop-finance-create-save-draft", ButtonKind::outlined,
                                    m_actions.onSaveDraft, bar);
            row->addWidget(m_saveDraft);
        }
        if (m_actions.onSubmit) {
            m_submit = barButton(QStringLiteral("提交审批"), "desktop-finance-create-submit", ButtonKind::filled,
                                 m_actions.onSubmit, bar);
            row->addWidget(m_submit);
        }
        // Added to the outer layout, not the scrolled column, so the bar stays in view however
        // long the form is.
        outer->addWidget(bar);
    }
}

void FinanceCreatePage::setTitle(const QString &title)
{
    setPlainText(m_title, title);
}

void FinanceCreatePage::setSubtitle(const QString &subtitle)
{
    setPlainText(m_subtitle, subtitle);
}

// Takes ownership of body, which must be non-null and not the one already set, as the previous
// body is scheduled for deletion. Deletion is deferred so that a control inside the old body can
// be the one that triggered the swap. Ending in applyLocks gives the new body the current state:
// set during a load, it starts disabled.
void FinanceCreatePage::setBody(QWidget *body)
{
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    body->setParent(m_content);
    m_contentLayout->insertWidget(0, body, 1);
    // Changing a widget's parent hides it, so it has to be shown again.
    body->show();
    applyLocks();
}

// The cards pass to the panel. Those shown before are deleted first, so the list must hold new
// widgets, not ones still in the panel.
void FinanceCreatePage::setSideCards(const QList<QWidget *> &cards)
{
    while (QLayoutItem *item = m_sideLayout->takeAt(0)) {
        delete item->widget();  // cards hold no control that could be the sender
        delete item;
    }
    for (QWidget *card : cards)
        m_sideLayout->addWidget(card);
    // Visibility is set before placing, because placeSidePanel reads isHidden.
    m_side->setVisible(!cards.isEmpty());
    placeSidePanel();
}

void FinanceCreatePage::setLoading(bool loading)
{
    m_progress->setVisible(loading);
    m_loading = loading;
    applyLocks();
}

// The presence of a value decides, not its text: an empty string still shows the row and locks the
// form, and nullopt clears both. The loading flag is separate, so ending a load does not clear an
// earlier failure.
void FinanceCreatePage::setLoadFailure(const std::optional<QString> &failure)
{
    m_loadFailed = failure.has_value();
    setPlainText(m_loadErrorText, failure.value_or(QString()));
    m_loadError->setVisible(m_loadFailed);
    applyLocks();
}

void FinanceCreatePage::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    if (m_submit)
        m_submit->setText(submitting ? QStringLiteral("提交中...") : QStringLiteral("提交审批"));
    applyLocks();
}

void FinanceCreatePage::setSendLocked(bool locked)
{
    m_sendLocked = locked;
    applyLocks();
}

// Changes the notice alone; the save buttons are locked separately through setSendLocked.
void FinanceCreatePage::setHeldNotice(const QString &text)
{
    setPlainText(m_heldText, text);
    m_held->setVisible(!text.isEmpty());
}

void FinanceCreatePage::applyLocks()
{
    // Typing before the stored document is read would be overwritten by it, or saved over it; a
    // change made while a save runs (a deleted line or file, a typed figure) would not be in what
    // it sends, and a save that ends the form would drop it without a word.
    const bool unread = m_loading || m_loadFailed;
    // The result depends on the flags alone, so the setters may run in any order. With just
    // m_loading set, the body and both save buttons are off while back and cancel still work; with
    // just m_sendLocked set, the save buttons alone are off.
    if (m_body)
        m_body->setEnabled(!unread && !m_submitting);
    // A running save keeps its form: a failure leaves the text for another try.
    m_back->setEnabled(!m_submitting);
    if (m_cancel)
        m_cancel->setEnabled(!m_submitting);
    for (QPushButton *button : {m_saveDraft, m_submit})
        if (button)
            button->setEnabled(!m_submitting && !unread && !m_sendLocked);
}

// Reads the layout's direction instead of a separate flag. A hidden panel gives false, because
// placeSidePanel then stacks the content.
bool FinanceCreatePage::sidePanelBeside() const
{
    return m_contentLayout->direction() == QBoxLayout::LeftToRight;
}

void FinanceCreatePage::placeSidePanel()
{
    // isHidden tells whether the panel itself was hidden, so the answer is right even before the
    // page is shown. At 860 the panel stands beside and leaves the body 860 - 276 - 16 = 568; at
    // 859 it goes below.
    const bool beside = !m_side->isHidden() && m_content->width() >= kSideBySideWidth;
    m_contentLayout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_side->setMinimumWidth(beside ? kSidePanelWidth : 0);
    // Equal minimum and maximum fix the width at 276. Both are released when stacked, or the panel
    // would stay narrow under the body.
    m_side->setMaximumWidth(beside ? kSidePanelWidth : QWIDGETSIZE_MAX);
    m_contentLayout->setAlignment(m_side, beside ? Qt::AlignTop : Qt::Alignment());
}

bool FinanceCreatePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        placeSidePanel();
    // The resize is observed, not consumed, so the content widget still receives it.
    return QWidget::eventFilter(watched, event);
}

}  // namespace kestrin::finance
