/*
 * Runs the tabbed business area: a strip reports clicks, and the section decides whether the tab
 * may change. A click goes through the leave question for pushed pages, and only after a yes does
 * showTab pop them, build the tab if it is new and move strip and host together. Slots, host pages
 * and strip items share one index, which the replacement of a placeholder has to keep. All tab
 * pages work on the same session, which the section owns.
 */
#include "app/business/section/business_section.h"

#include "app/business/analysis/analysis_entry_page.h"
#include "app/business/collaboration/collaboration_centre.h"
#include "app/business/inventory/inventory_home_page.h"
#include "app/business/section/business_pages.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/workbench/business_workbench_page.h"
#include "app/ui/controls/leave_guard.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/page_stack.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

constexpr int kTabLookChangeMs = 200;
constexpr QRgb kTabSelectedText = 0xFF245493;
constexpr QRgb kTabSelectedGround = 0xFFEAF2FC;
constexpr QRgb kTabText = 0xFF5F6C7B;
constexpr QRgb kTabHoverGround = 0xFFF3F6FA;

// Linear blend per channel: t = 0 gives from, t = 1 gives to, and t = 0.5 the midpoint of red,
// green and blue.
QColor mixedColor(QRgb from, QRgb to, qreal t)
{
    const QColor a = QColor::fromRgb(from), b = QColor::fromRgb(to);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// One tab: its look moves between plain and selected over 200 ms.
class SectionTabItem : public QPushButton {
public:
    SectionTabItem(const QString &label, bool selected, QWidget *parent)
        : QPushButton(label, parent), m_selected(selected), m_progress(selected ? 1.0 : 0.0)
    {
        setMinimumWidth(76);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        m_animation.setDuration(kTabLookChangeMs);
        // Each animation step stores the progress and asks for a repaint; paintEvent derives both
        // ground and text colour from that one value.
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toReal();
            update();
        });
        // Needed here because setSelected returns early when the state is unchanged, so the
        // initial weight would otherwise not be set.
        applyWeight();
    }

    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        applyWeight();
        // Starting from the progress reached so far lets a change in mid-course turn round without
        // a jump: a tab at 0.4 that is deselected fades from 0.4 to 0, not from 1.
        m_animation.stop();
        m_animation.setStartValue(m_progress);
        m_animation.setEndValue(selected ? 1.0 : 0.0);
        m_animation.start();
    }
    qreal lookProgress() const { return m_progress; }

    QSize sizeHint() const override
    {
        // Leaves 14 pixels on either side of the text, with a floor of 76: a 40 wide label gives
        // 68 and is raised to 76, a 60 wide one gives 88.
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        return {std::max(76, text.width() + 28), text.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = QColor::fromRgb(kTabSelectedGround);
        // The progress serves as opacity, so a plain tab has no ground of its own and a selected
        // one has the full colour.
        ground.setAlphaF(m_progress);
        // The hover ground replaces the fading one at once, so a tab just deselected under the
        // mouse does not show the rest of its fade in the ground.
        if (!m_selected && underMouse() && m_progress < 1.0)
            ground = QColor::fromRgb(kTabHoverGround);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setPen(mixedColor(kTabText, kTabSelectedText, m_progress));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            painter.setPen(QPen(QColor::fromRgb(kTabSelectedText), 1.5));
            painter.setBrush(Qt::NoBrush);
            // The inset of 1 keeps the 1.5 wide line, which reaches 0.75 outwards, within the
            // widget, where it would otherwise be cut off.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
        }
    }

private:
    void applyWeight()
    {
        // Bold text is wider than normal text and sizeHint measures with the current font, so the
        // layout has to be told to ask again.
        QFont bold = font();
        bold.setWeight(m_selected ? QFont::Bold : QFont::Normal);
        setFont(bold);
        updateGeometry();
    }

    bool m_selected;
    qreal m_progress;
    QVariantAnimation m_animation;
};

}  // namespace

SectionTabStrip::SectionTabStrip(const QStringList &labels, int selectedIndex, QWidget *parent)
    : QWidget(parent), m_selected(selectedIndex)
{
    setObjectName(QStringLiteral("desktop-business-navigation-strip"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-business-navigation-strip{background:white;border-bottom:1px solid #DDE4ED;}"));
    setFixedHeight(48);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 6, 20, 6);
    row->setSpacing(8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *item = new SectionTabItem(labels[i], i == selectedIndex, this);
        item->setObjectName(QStringLiteral("desktop-business-tab-item-%1").arg(i));
        // A click only reports the index. The look changes through setSelectedIndex, so the old
        // tab stays marked when a form refuses to be left.
        connect(item, &QPushButton::clicked, this, [this, i] { Q_EMIT tabSelected(i); });
        m_items.append(item);
        row->addWidget(item);
    }
    row->addStretch(1);
}

void SectionTabStrip::setSelectedIndex(int index)
{
    // The cast below holds because the constructor fills m_items with SectionTabItem objects only;
    // items whose state stays the same ignore the call.
    m_selected = index;
    for (int i = 0; i < m_items.size(); ++i)
        static_cast<SectionTabItem *>(m_items[i])->setSelected(i == index);
}

qreal SectionTabStrip::lookProgress(int index) const
{
    return static_cast<const SectionTabItem *>(m_items.value(index))->lookProgress();
}

BusinessSection::BusinessSection(std::shared_ptr<backend::SessionStore> store, const QString &scopeKey, QWidget *parent)
    : QWidget(parent), m_session(new BusinessSession(std::move(store), scopeKey, this))
{
    // Comes before any tab page is built, so the registry is filled by the time a page is opened
    // from one.
    registerBusinessPages();
    setObjectName(QStringLiteral("desktop-business-frame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui::PageHeaderBar(QStringLiteral("业务"), QStringLiteral("客户、合同、销售订单、项目与业务协同"), {}, this));
    m_strip = new SectionTabStrip({QStringLiteral("工作台"), QStringLiteral("协同"), QStringLiteral("分析"), QStringLiteral("存货")}, 0, this);
    connect(m_strip, &SectionTabStrip::tabSelected, this, &BusinessSection::selectTab);
    column->addWidget(m_strip);
    m_stack = new ui::PageStack(this);
    m_stack->setObjectName(QStringLiteral("desktop-business-navigator"));
    m_host = new QStackedWidget;
    m_host->setObjectName(QStringLiteral("desktop-business-content-navigator-root"));
    // The placeholders give the host all four positions from the start, so a tab's number is its
    // host index even when tabs are opened out of order.
    for (int i = 0; i < 4; ++i) {
        auto *slot = new QWidget;  // empty until the tab is first selected
        m_slots.append(slot);
        m_host->addWidget(slot);
    }
    m_stack->setRootPage(m_host);
    column->addWidget(m_stack, 1);
    // Called directly, without the leave question, as nothing has been pushed yet. It uses the
    // strip, the host and the stack's root page, so all three must be in place.
    showTab(0);
    m_current = 0;
}

// Gives null for a tab not opened yet, so callers don't get the empty placeholder.
QWidget *BusinessSection::tabPage(int index) const
{
    return m_opened.contains(index) ? m_slots.value(index) : nullptr;
}

void BusinessSection::selectTab(int index)
{
    if (index < 0 || index > 3)
        return;
    // Choosing the current tab again leaves its pushed pages open and asks nothing.
    if (m_opened.contains(index) && index == m_current)
        return;
    selectTabOnceLeft(index);
}

QCoro::Task<> BusinessSection::selectTabOnceLeft(int index)
{
    // The section may be destroyed while the question is open; the guarded pointer is checked
    // before any member is touched after the wait.
    QPointer<BusinessSection> self(this);
    const bool mayLeave = co_await ui::mayLeavePages(pushedPages(false));
    if (!self || !mayLeave)
        co_return;
    showTab(index);
}

void BusinessSection::showTab(int index)
{
    // Pops without asking, so callers with pushed pages must have had the leave question answered
    // first.
    m_stack->popToRoot();
    if (!m_opened.contains(index)) {
        QWidget *page = buildTabPage(index);
        page->setObjectName(QStringLiteral("desktop-business-tab-%1").arg(index));
        // The placeholder is taken out and the page inserted at the same index, which keeps the
        // later tabs in position. Removal can change the host's current page; setCurrentIndex at
        // the end settles it.
        m_host->removeWidget(m_slots[index]);
        delete m_slots[index];
        m_slots[index] = page;
        m_host->insertWidget(index, page);
        m_opened.append(index);
    }
    m_current = index;
    m_strip->setSelectedIndex(index);
    m_host->setCurrentIndex(index);
}

QList<QPointer<QWidget>> BusinessSection::pushedPages(bool formsOnly) const
{
    // Walks from the top of the stack down and skips the root page, which holds the tabs and must
    // stay.
    QList<QPointer<QWidget>> pages;
    for (int i = m_stack->count() - 1; i >= 0; --i)
        if (QWidget *page = m_stack->widget(i); page != m_stack->rootPage() && (!formsOnly || ui::leaveGuardOf(page)))
            pages.append(page);
    return pages;
}

void BusinessSection::closeFormsOfOldSpace()
{
    // Asks no questions itself. The list is a copy of guarded pointers, so a form destroyed by an
    // earlier pop reads as null and is skipped.
    for (const QPointer<QWidget> &form : pushedPages(true))
        if (form)
            m_stack->pop(form);
}

QWidget *BusinessSection::buildTabPage(int index)
{
    // The workbench goes into the host as it is; the other tabs get a scroll area with a 20 pixel
    // margin around their content.
    if (index == 0)
        return new BusinessWorkbenchPage(m_session);
    QWidget *content = nullptr;
    if (index == 1)
        content = new CollaborationCentre(m_session);
    else if (index == 2)
        content = new BusinessAnalysisEntryPage(m_session);
    else
        content = new InventoryHomePage(m_session);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *padded = new QWidget;
    padded->setObjectName(QStringLiteral("desktop-business-tab-padding"));
    // Selecting by object name keeps the background from spreading to the widgets inside.
    padded->setStyleSheet(QStringLiteral("#desktop-business-tab-padding{background:#F1F4F8;}"));
    auto *box = new QVBoxLayout(padded);
    box->setContentsMargins(20, 20, 20, 20);
    box->addWidget(content);
    scroll->setWidget(padded);
    return scroll;
}

}  // namespace kestrin::business
