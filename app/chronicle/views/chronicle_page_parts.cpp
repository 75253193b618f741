/*
 * Builds the fixed widgets around the moment list and refills them from values the page hands in.
 * The constructors lay out labels and buttons once; the page's sync then calls setOverview,
 * setMoment and setState, which change just texts, icons and visibility. User actions go the other
 * way, through std::function callbacks given at construction and tested for emptiness before each
 * call. The look-back card and the saved-moments header also remember what was last set, because a
 * later click depends on it.
 */
#include "app/chronicle/views/chronicle_page_parts.h"

#include "app/chronicle/chronicle_page_state.h"
#include "app/chronicle/chronicle_records.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/painting/wrapped_text_lines.h"
#include "app/ui/theme/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::chronicle {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

// Makes a rounded label without text; callers fill it in. The default fill is the sage tint, while
// the hero passes the paper colour so that its pills stand out from its gradient.
QLabel *pill(const QString &key, const QString &background = QStringLiteral("#E6EFEA"))
{
    auto *label = new QLabel;
    label->setObjectName(key);
    label->setStyleSheet(QStringLiteral("background:%1;color:#2F4A44;border-radius:12px;padding:3px 10px;"
                                        "font-size:12px;font-weight:600;")
                             .arg(background));
    return label;
}

}  // namespace

QWidget *chronicleHeaderBar(std::function<void()> back)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("desktop-chronicle-header"));
    // The height is fixed, so the bar keeps its size while the page body below it takes the
    // remaining space.
    bar->setFixedHeight(style::kHeaderHeight);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#desktop-chronicle-header{background:#FFFAF3;border-bottom:1px solid #EDE4D6;}"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 20, 0);
    row->setSpacing(10);
    auto *backButton = new QPushButton(QStringLiteral("返回个人工作台"));
    backButton->setObjectName(QStringLiteral("desktop-chronicle-back"));
    backButton->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(style::kInk), 18));
    ui::setButtonKind(backButton, ui::ButtonKind::text);
    // The callback is copied into the connection because the parameter ends with this function.
    // Using the bar as context drops the connection when the bar is destroyed.
    QObject::connect(backButton, &QPushButton::clicked, bar, [back] {
        if (back)
            back();
    });
    row->addWidget(backButton);
    auto *divider = new QWidget;
    divider->setFixedSize(1, 20);
    divider->setStyleSheet(QStringLiteral("background:#E2D8C8;"));
    row->addWidget(divider);
    auto *title = new QLabel(QStringLiteral("Tessel·编年史"));
    title->setObjectName(QStringLiteral("desktop-chronicle-title"));
    title->setStyleSheet(QStringLiteral("color:#342F28;font-size:18px;font-weight:700;"));
    row->addWidget(title, 1);
    row->addWidget(pill(QStringLiteral("desktop-chronicle-space-pill")), 0, Qt::AlignVCenter);
    // The pill was created inline above, so it is found again through its object name. The two
    // names must match, or the lookup gives null and this call dereferences it.
    bar->findChild<QLabel *>(QStringLiteral("desktop-chronicle-space-pill"))->setText(QStringLiteral("个人空间"));
    return bar;
}

ChronicleHero::ChronicleHero(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-chronicle-hero"));
    // Needed for the gradient and rounded corners: a QWidget subclass doesn't paint its style
    // sheet background without it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-chronicle-hero{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                 "stop:0 #F4EEE2,stop:1 #E6EFEA);border-radius:20px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    auto *line = new QLabel(QStringLiteral("愿多年后的你，翻到这里，还能闻到那天的风，听见那时的笑。"));
    line->setObjectName(QStringLiteral("desktop-chronicle-hero-line"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color:#342F28;font-size:16px;font-weight:600;"));
    column->addWidget(line);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    // These three pills are kept as members because setOverview rewrites their texts; the line
    // above them is never changed.
    m_days = pill(QStringLiteral("desktop-chronicle-hero-days"), QStringLiteral("#FFFAF3"));
    m_total = pill(QStringLiteral("desktop-chronicle-hero-total"), QStringLiteral("#FFFAF3"));
    m_today = pill(QStringLiteral("desktop-chronicle-hero-today"), QStringLiteral("#FFFAF3"));
    for (QLabel *label : {m_days, m_total, m_today})
        pills->addWidget(label);
    pills->addStretch(1);
    column->addLayout(pills);
    row->addLayout(column, 1);

    // A decorative picture of our own, drawn faint.
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("desktop-chronicle-hero-picture"));
    picture->setFixedSize(style::kHeroPictureEdge, style::kHeroPictureEdge);
    const QPixmap art(QStringLiteral(":/assets/images/tessel_hero_memory.jpg"));
    picture->setPixmap(art.scaled(picture->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    picture->setScaledContents(true);
    // The opacity goes through a graphics effect, which fades just this label and leaves the
    // card's text and gradient at full strength. The label takes ownership of the effect.
    auto *faint = new QGraphicsOpacityEffect(picture);
    faint->setOpacity(style::kHeroPictureOpacity);
    picture->setGraphicsEffect(faint);
    picture->setAccessibleName(QString());
    row->addWidget(picture, 0, Qt::AlignTop);
    // An empty object runs the normal path once, so the pills carry their wording before the page
    // passes a real overview.
    setOverview(backend::Json::object());
}

// Each counter is read by its own key and put into its phrase. A recordedDayCount of 12, for
// example, reads "12 天痕迹", provided countText renders the number plainly.
void ChronicleHero::setOverview(const backend::Json &overview)
{
    m_days->setText(countText(jsonAt(overview, "recordedDayCount")) + QStringLiteral(" 天痕迹"));
    m_total->setText(countText(jsonAt(overview, "totalCount")) + QStringLiteral(" 条记录"));
    m_today->setText(QStringLiteral("今日 ") + countText(jsonAt(overview, "todayCount")) + QStringLiteral(" 条"));
}

// Holds two alternative bodies under one title row, a note and a summary, of which setMoment shows
// exactly one. The shuffle callback lives in the button's connection, while the open callback is a
// member because mouseReleaseEvent needs it.
RandomMomentCard::RandomMomentCard(std::function<void()> shuffle, std::function<void(const backend::Json &)> open,
                                   QWidget *parent)
    : QWidget(parent), m_open(std::move(open))
{
    setObjectName(QStringLiteral("desktop-chronicle-random"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-chronicle-random{background:white;border:1px solid #EDE4D6;border-radius:18px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(ui::materialPixmap(QStringLiteral("history"), ui::IconStyle::outlined, QColor(style::kAccent), 20));
    top->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("回望片刻"));
    title->setStyleSheet(QStringLiteral("color:#342F28;font-size:16px;font-weight:700;"));
    top->addWidget(title, 1);
    auto *shuffleButton = new QPushButton(QStringLiteral("随便看看"));
    shuffleButton->setObjectName(QStringLiteral("desktop-chronicle-random-shuffle"));
    ui::setButtonKind(shuffleButton, ui::ButtonKind::text);
    connect(shuffleButton, &QPushButton::clicked, this, [shuffle] {
        if (shuffle)
            shuffle();
    });
    top->addWidget(shuffleButton);
    column->addLayout(top);

    m_note = new QLabel(QStringLiteral("留下几条记录后，这里会轻轻翻出某个片刻。"));
    m_note->setObjectName(QStringLiteral("desktop-chronicle-random-note"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color:#807565;"));
    column->addWidget(m_note);

    // The three texts share one container, so they can be shown, hidden and hit-tested as a unit,
    // and the pointing hand covers the whole clickable area.
    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("desktop-chronicle-random-summary"));
    m_summary->setCursor(Qt::PointingHandCursor);
    auto *summary = new QVBoxLayout(m_summary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(4);
    // The date, title and content come from stored moments, so they use plain text labels, in
    // which markup is shown as typed.
    m_date = ui::plainTextLabel(QString());
    m_date->setStyleSheet(QStringLiteral("color:#807565;font-size:12px;"));
    m_title = ui::plainTextLabel(QString());
    m_title->setObjectName(QStringLiteral("desktop-chronicle-random-title"));
    m_title->setStyleSheet(QStringLiteral("color:#342F28;font-size:15px;font-weight:700;"));
    m_content = ui::plainTextLabel(QString());
    m_content->setObjectName(QStringLiteral("desktop-chronicle-random-content"));
    m_content->setStyleSheet(QStringLiteral("color:#5A5247;"));
    for (QLabel *label : {m_date, m_title, m_content})
        summary->addWidget(label);
    column->addWidget(m_summary);
    // Starts in the empty state, so the note shows and the blank summary doesn't until a moment
    // arrives.
    setMoment(std::nullopt);
}

void RandomMomentCard::setMoment(const std::optional<backend::Json> &moment)
{
    // Stored before anything else because mouseReleaseEvent opens this copy. Setting an empty
    // value also clears the former moment, so a click can't open one that is no longer shown.
    m_moment = moment;
    m_note->setVisible(!moment);
    m_summary->setVisible(bool(moment));
    if (!moment)
        return;
    // The 40 covers the side margins of 18 each plus the border, with a little to spare. A card
    // 600 wide wraps at 560; one narrower than 240 still wraps at 200, which keeps the text usable
    // when the card has no proper width yet.
    const int width = qMax(200, this->width() - 40);
    m_date->setText(momentDateLabel(*moment));
    // The title gets at most two lines and the content four, broken with each label's own font.
    // The breaks are fixed for the width the card has at this call.
    m_title->setText(ui::wrappedTextLines(momentTitleLabel(*moment), m_title->font(), width, 2).join('\n'));
    m_content->setText(
        ui::wrappedTextLines(textOrFallback(jsonAt(*moment, "content")), m_content->font(), width, 4).join('\n'));
}

void RandomMomentCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The summary is a direct child of the card, so its geometry and the event position share the
    // same coordinates. Releases over the title row or the margins open nothing.
    if (m_moment && m_summary->geometry().contains(event->position().toPoint()) && m_open)
        m_open(*m_moment);
}

// One button serves both for choosing a date and for clearing it, with m_filtered deciding which.
SavedMomentsHeader::SavedMomentsHeader(std::function<void()> pickDate, std::function<void()> clearDate, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-chronicle-saved-header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("已保存记录"));
    title->setStyleSheet(QStringLiteral("color:#342F28;font-size:17px;font-weight:700;"));
    row->addWidget(title);
    m_pill = pill(QStringLiteral("desktop-chronicle-saved-pill"));
    row->addWidget(m_pill);
    row->addStretch(1);
    m_filter = new QPushButton;
    m_filter->setObjectName(QStringLiteral("desktop-chronicle-date-filter"));
    ui::setButtonKind(m_filter, ui::ButtonKind::text);
    connect(m_filter, &QPushButton::clicked, this, [this, pickDate, clearDate] {
        // The choice is made at click time, so the action follows the latest setState rather than
        // the state at construction.
        const auto &action = m_filtered ? clearDate : pickDate;
        if (action)
            action();
    });
    row->addWidget(m_filter);
}

void SavedMomentsHeader::setState(const ChroniclePageState &state)
{
    // Set first, since the pill, the button's text and its icon all follow it, as does the next
    // click.
    m_filtered = state.dateFilter().has_value();
    // The filter is dereferenced just when it is set. With a filter the pill shows that day;
    // without one and a total of 35 it reads "35 条", and the button offers the date choice again.
    m_pill->setText(m_filtered ? formatDateKey(*state.dateFilter()) : QStringLiteral("%1 条").arg(state.total()));
    m_filter->setText(m_filtered ? QStringLiteral("查看全部") : QStringLiteral("按日期"));
    m_filter->setIcon(ui::materialIcon(m_filtered ? QStringLiteral("list") : QStringLiteral("calendar_month"),
                                       ui::IconStyle::outlined, QColor(style::kAccent), 18));
}

}  // namespace kestrin::chronicle
