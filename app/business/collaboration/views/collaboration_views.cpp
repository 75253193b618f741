/*
 * Builds the widget trees of the collaboration pages from plain input structs: the overview page,
 * the frame of a subpage and an information dialog. Nothing is kept between calls, so a change of
 * selection, counts or loading state reaches the screen when the owner builds the widgets again
 * from new inputs. Presses leave through callbacks copied out of the inputs, so the structs may be
 * gone by then. The overview page stacks header, scope chips, kind tiles, an optional error banner
 * and the section cards. A section card decides between skeleton, record list and empty message,
 * and hands the rows to a painted list view rather than making widgets for them.
 */
#include "app/business/collaboration/views/collaboration_views.h"

#include "app/business/analysis/analysis_views.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/collaboration/views/collaboration_row_list.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Scales alpha from 0..1 to 0..255 and cuts the fraction: 0.12 gives 30.6, so 30, and 0.08 gives
// 20. The colour's own alpha is ignored.
QString collabRgba(const QColor &colour, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(int(alpha * 255));
}

// Derives corner and glyph from the side by integer division: 42 gives a radius of 10 and an icon
// of 23, 34 gives 8 and 19. The ground is the icon's colour at 0.12 alpha, so one colour sets the
// whole square.
QLabel *collabIconSquare(const QString &icon, const QColor &colour, int size, QWidget *parent)
{
    auto *square = new QLabel(parent);
    square->setFixedSize(size, size);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;border:none;").arg(collabRgba(colour, 0.12)).arg(size / 4));
    square->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, colour, size / 2 + 2, 2.0));
    return square;
}

// The button has no text, so the tooltip doubles as its accessible name. Object name and click
// handler are left to the caller.
QPushButton *collabIconButton(const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor(0x344054), 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    ui::setButtonKind(button, ui::ButtonKind::icon);
    return button;
}

// A placeholder bar or block in the skeleton grey.
QWidget *collabPlaceholder(int width, int height, int radius, QWidget *parent = nullptr)
{
    auto *bar = new QWidget(parent);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background:#EEF1F5;border-radius:%1px;").arg(radius));
    // A width of 0 leaves the bar to its layout, as the skeleton's full-width blocks need; the
    // height is fixed in both cases.
    if (width > 0)
        bar->setFixedWidth(width);
    bar->setFixedHeight(height);
    return bar;
}

// The kind tiles, their column count following the width.
class KindGrid : public ui::ColumnGrid
{
public:
    // The item height must match the fixed height collaborationKindTileView gives its buttons,
    // also 68; change both together.
    KindGrid() : ui::ColumnGrid(collaborationKindColumns, 8, 8) { setItemHeight(68); }
};

}  // namespace

// Both limits are inclusive: 1160 gives six columns, 1159 and 680 give three, 679 gives two.
int collaborationKindColumns(int width) { return width >= 1160 ? 6 : width >= 680 ? 3 : 2; }

// Wraps the rows one for one and in order, so item i stands for rows[i]. Chip grounds stay empty
// and the actions stay at the bottom, as these items are meant for the desktop row form; the held
// text is left for the model to fill.
QList<CollaborationRowItem> collaborationRowItems(const QList<CollaborationRecordRow> &rows)
{
    QList<CollaborationRowItem> items;
    for (const CollaborationRecordRow &row : rows)
        items.append({row, {}, false});
    return items;
}

// Takes the value as text, so that the header can pass "--" while it loads. The tile has no parent
// until the caller's layout adopts it, and its object name contains the label, so a new label also
// changes the name it is found by.
QWidget *collaborationStatTile(const QString &label, const QString &value)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("desktop-business-collaboration-stat-") + label);
    tile->setMinimumWidth(92);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(2);
    auto *number = bizText(value, QStringLiteral("font-size:22px;font-weight:800;color:#1D2939;"), tile);
    number->setObjectName(QStringLiteral("desktop-business-collaboration-stat-value"));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    auto *caption = bizText(label, QStringLiteral("font-size:12px;color:#667085;"), tile);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return tile;
}

// Puts the icon and the texts at the left and the two figures and the refresh button at the right;
// the texts have the only stretch, so they take up the spare width.
QWidget *collaborationOverviewHeader(const CollaborationOverviewView &view)
{
    QWidget *card = bizCard(QStringLiteral("desktop-business-collaboration-header"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    row->addWidget(collabIconSquare(QStringLiteral("hub"), QColor(0x245493), 42, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(bizText(QStringLiteral("协同处理"), QStringLiteral("font-size:17px;font-weight:800;color:#1D2939;"), card));
    auto *line = bizText(view.title + QStringLiteral(" · ") + view.description, QStringLiteral("font-size:12px;color:#667085;"), card);
    line->setObjectName(QStringLiteral("desktop-business-collaboration-title"));
    line->setWordWrap(true);
    // Caps the wrapped line at two text lines plus 4 pixels: a font height of 16 gives 36. Longer
    // descriptions are cut off instead of making the card taller.
    line->setMaximumHeight(line->fontMetrics().height() * 2 + 4);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    // While loading, the figures show "--", so a total of 0 or one from an earlier load isn't read
    // as the current result.
    const auto number = [&](qint64 value) { return view.loading ? QStringLiteral("--") : QString::number(value); };
    row->addWidget(collaborationStatTile(QStringLiteral("协同事项"), number(view.total)));
    row->addWidget(collaborationStatTile(QStringLiteral("涉及类型"), number(view.kindsWithRecords)));
    QWidget *refresh = nullptr;
    // Both branches give the button the same object name, tooltip, accessible name and 36 pixel
    // size, so the header doesn't shift when loading starts or ends and the button is found under
    // one name in either state.
    if (view.loading) {
        auto *holder = new QPushButton(card);  // disabled: keeps the button's place and name while the spinner turns
        holder->setObjectName(QStringLiteral("desktop-business-collaboration-refresh"));
        holder->setToolTip(QStringLiteral("刷新协同数据"));
        holder->setAccessibleName(QStringLiteral("刷新协同数据"));
        holder->setFixedSize(36, 36);
        holder->setEnabled(false);
        ui::setButtonKind(holder, ui::ButtonKind::icon);
        auto *spin = new QHBoxLayout(holder);
        // Margins of 8 on both sides of the 36 pixel button leave exactly the 20 pixels of the
        // ring.
        spin->setContentsMargins(8, 8, 8, 8);
        spin->addWidget(new ui::ProgressRing(20, holder));
        refresh = holder;
    } else {
        auto *button = collabIconButton(QStringLiteral("refresh"), QStringLiteral("刷新协同数据"), card);
        button->setObjectName(QStringLiteral("desktop-business-collaboration-refresh"));
        // The callback is copied into the handler because the view may not outlive this call, and
        // an empty one makes the press do nothing. The button is also the connection's context, so
        // the connection ends with it.
        QObject::connect(button, &QPushButton::clicked, button, [onRefresh = view.onRefresh] {
            if (onRefresh)
                onRefresh();
        });
        refresh = button;
    }
    row->addWidget(refresh);
    return card;
}

QPushButton *collaborationChoiceChip(const CollaborationScopeChip &chip)
{
    auto *button = new QPushButton(chip.label);
    button->setObjectName(QStringLiteral("desktop-business-collaboration-chip-") + chip.label);
    button->setCheckable(true);
    button->setChecked(chip.selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(82, 34);
    // The radius of 17 is half the minimum height of 34, which makes the ends round. Change the
    // two together.
    button->setStyleSheet(chip.selected ? QStringLiteral("QPushButton{color:#245493;border:1px solid #245493;background:#EAF2FC;"
                                                         "font-weight:700;border-radius:17px;padding:0 14px;}")
                                        : QStringLiteral("QPushButton{color:#667085;border:1px solid #D0D5DD;background:white;"
                                                         "font-weight:400;border-radius:17px;padding:0 14px;}"
                                                         "QPushButton:focus{border:2px solid #245493;}"));
    // A press always calls back, selected or not; the owner's rebuild sets the checked look.
    QObject::connect(button, &QPushButton::clicked, button, [button, selected = chip.selected, onTap = chip.onTap] {
        // Qt has already toggled a checkable button when clicked arrives, so a press on the
        // selected chip would leave it unchecked without this. It comes before the callback
        // because onTap may rebuild the bar and delete this button, which must not be touched
        // afterwards. setChecked doesn't emit clicked, so the handler isn't entered again.
        button->setChecked(selected);
        if (onTap)
            onTap();
    });
    return button;
}

// Lays the chips out on a single line that never wraps; the closing stretch keeps them at the left
// at their own width.
QWidget *collaborationScopeBar(const QList<CollaborationScopeChip> &chips)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("desktop-business-collaboration-scope-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(bizText(QStringLiteral("查看范围"), QStringLiteral("font-size:13px;font-weight:600;color:#344054;"), bar));
    for (const CollaborationScopeChip &chip : chips)
        row->addWidget(collaborationChoiceChip(chip));
    row->addStretch(1);
    return bar;
}

// Unlike the scope bar, lets its chips wrap onto further lines, with the caption staying beside
// the first one.
QWidget *collaborationStatusFilterBar(const QList<CollaborationScopeChip> &chips)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("desktop-business-collaboration-list-filter"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *label = bizText(QStringLiteral("状态筛选"), QStringLiteral("font-size:13px;font-weight:600;color:#344054;"), bar);
    // The same height as a chip's minimum, so that with the top alignment the caption's text stays
    // level with the first line of chips however many lines follow.
    label->setMinimumHeight(34);
    row->addWidget(label, 0, Qt::AlignTop);
    // The chips need a widget of their own for the wrapping layout; its stretch gives it the width
    // left by the caption, which decides where the lines break.
    auto *wrap = new QWidget(bar);
    auto *flow = new ui::WrappingRowLayout(8, wrap);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const CollaborationScopeChip &chip : chips)
        flow->addWidget(collaborationChoiceChip(chip));
    row->addWidget(wrap, 1);
    return bar;
}

// Builds the tile as a real button with labels laid out inside it, which keeps focus, keyboard
// press and accessibility. The button's own text stays empty, so the accessible name has to be set
// by hand. As with the chips, the selected look is chosen once, at build time.
QPushButton *collaborationKindTileView(const CollaborationKindTile &tile)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("desktop-business-collaboration-kind-") + tile.label);
    button->setCheckable(true);
    button->setChecked(tile.selected);
    button->setAccessibleName(tile.label);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(68);
    button->setStyleSheet(tile.selected ? QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:12px;}")
                                              .arg(collabRgba(tile.colour, 0.08), tile.colour.name())
                                        : QStringLiteral("QPushButton{background:white;border:1px solid #DDE4ED;border-radius:12px;}"
                                                         "QPushButton:focus{border:2px solid #245493;}"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 10, 8);
    row->setSpacing(10);
    auto *icon = collabIconSquare(tile.icon, tile.colour, 34, button);
    // Labels lying on the button would otherwise be the target of the mouse; letting events
    // through means a press or hover over the icon counts for the tile. The text labels below do
    // the same.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *label = bizText(tile.label, QStringLiteral("font-size:13px;font-weight:600;color:#1D2939;border:none;background:transparent;"), button);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(label);
    // The grey bar stands in for the count only. The tile keeps its label, its fixed height and
    // its press while the counts load.
    if (tile.loading) {
        QWidget *bar = collabPlaceholder(36, 12, 6, button);
        bar->setObjectName(QStringLiteral("desktop-business-collaboration-kind-placeholder"));
        texts->addWidget(bar, 0, Qt::AlignLeft);
    } else {
        auto *count = bizText(QString::number(tile.count) + QStringLiteral(" 项"),
                              QStringLiteral("font-size:13px;font-weight:800;color:%1;border:none;background:transparent;").arg(tile.colour.name()),
                              button);
        count->setObjectName(QStringLiteral("desktop-business-collaboration-kind-count"));
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(count);
    }
    row->addLayout(texts, 1);
    QObject::connect(button, &QPushButton::clicked, button, [button, selected = tile.selected, onTap = tile.onTap] {
        // Undoes Qt's toggle before calling out, for the same reasons as in
        // collaborationChoiceChip.
        button->setChecked(selected);
        if (onTap)
            onTap();
    });
    return button;
}

QWidget *collaborationKindGrid(const QList<CollaborationKindTile> &tiles)
{
    auto *grid = new KindGrid;
    grid->setObjectName(QStringLiteral("desktop-business-collaboration-kind-grid"));
    for (const CollaborationKindTile &tile : tiles)
        grid->addItem(collaborationKindTileView(tile));
    return grid;
}

// Shows three blocks whatever number of rows will come. Its natural height is 264: three times 72,
// two gaps of 10 and margins of 14 above and below.
QWidget *collaborationLoadingSkeleton()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("desktop-business-collaboration-skeleton"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    for (int i = 0; i < 3; ++i) {
        QWidget *block = collabPlaceholder(0, 72, 10, box);
        // setStyleSheet replaces the sheet collabPlaceholder has set instead of adding to it, so
        // the radius has to be given again.
        block->setStyleSheet(QStringLiteral("background:#F6F8FB;border:1px solid #E4E9F0;border-radius:10px;"));
        column->addWidget(block);
    }
    return box;
}

// The fixed height gives empty sections the same size whatever their texts; the messages don't
// wrap here, so they should be short.
QWidget *collaborationSectionEmpty(const QString &title, const QString &message)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("desktop-business-collaboration-empty"));
    box->setFixedHeight(116);
    auto *column = new QVBoxLayout(box);
    column->setSpacing(4);
    column->setAlignment(Qt::AlignCenter);
    auto *icon = new QLabel(box);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("inbox"), ui::IconStyle::outlined, QColor(0x98A2B3), 28, 2.0));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *heading = bizText(title, QStringLiteral("font-size:14px;font-weight:700;color:#344054;"), box);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *text = bizText(message, QStringLiteral("font-size:12px;color:#8B98A9;"), box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return box;
}

QWidget *collaborationLoadErrorBanner(const QString &message, std::function<void()> retry)
{
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("desktop-business-collaboration-error"));
    banner->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name, so the border and ground stay on the banner and aren't
    // inherited by the icon, text and button inside. The name in the sheet must stay equal to the
    // one set above; the section and subpage headers rely on the same pairing.
    banner->setStyleSheet(QStringLiteral("#desktop-business-collaboration-error{background:#FEF3F2;border:1px solid #FDA29B;border-radius:10px;}"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    auto *icon = new QLabel(banner);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), ui::IconStyle::outlined, QColor(0xB42318), 18, 2.0));
    row->addWidget(icon);
    auto *text = bizText(message, QStringLiteral("font-size:13px;font-weight:600;color:#B42318;border:none;background:transparent;"), banner);
    text->setObjectName(QStringLiteral("desktop-business-collaboration-error-text"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *button = new QPushButton(QStringLiteral("重新加载"), banner);
    button->setObjectName(QStringLiteral("desktop-business-collaboration-retry"));
    ui::setButtonKind(button, ui::ButtonKind::text);
    // The handler keeps its own copy of retry; an empty one leaves the button visible but without
    // effect.
    QObject::connect(button, &QPushButton::clicked, button, [retry] {
        if (retry)
            retry();
    });
    row->addWidget(button);
    return banner;
}

// Builds the card around one of two row sources: a list view the caller keeps and passes as rows,
// or, when rows is null, a view made here from section.rows. A passed view counts alone: if its
// model is empty, the card shows the empty message even when section.rows has entries.
QWidget *collaborationKindSectionCard(const CollaborationKindSection &section, std::function<void()> refresh,
                                      CollaborationRowListView *rows)
{
    QWidget *card = bizCard(QStringLiteral("desktop-business-collaboration-group-") + section.label);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(1, 0, 1, 8);  // the rows stay inside the rounded corners
    column->setSpacing(0);
    auto *header = new QWidget(card);
    header->setObjectName(QStringLiteral("collaboration-section-header"));
    header->setMinimumHeight(52);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#collaboration-section-header{background:transparent;border:none;border-bottom:1px solid #EEF1F5;}"));
    auto *bar = new QHBoxLayout(header);
    bar->setContentsMargins(16, 8, 12, 8);
    bar->setSpacing(10);
    QWidget *accent = collabPlaceholder(4, 16, 2, header);
    // Replaces the placeholder's grey with the section's colour; only the bar's size is kept from
    // the helper.
    accent->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;border:none;").arg(section.colour.name()));
    bar->addWidget(accent);
    bar->addWidget(bizText(section.label, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;border:none;"), header));
    auto *count = bizText(QString::number(section.count) + QStringLiteral(" 条"),
                          QStringLiteral("font-size:12px;font-weight:700;color:%1;background:%2;border:none;border-radius:10px;padding:2px 9px;")
                              .arg(section.colour.name(), collabRgba(section.colour, 0.1)),
                          header);
    count->setObjectName(QStringLiteral("desktop-business-collaboration-section-count"));
    bar->addWidget(count);
    bar->addStretch(1);
    // Without a callback there is no refresh button at all; with one it is disabled while the
    // section loads, so a second refresh can't be started from here.
    if (refresh) {
        auto *button = collabIconButton(QStringLiteral("refresh"), QStringLiteral("刷新"), header);
        button->setObjectName(QStringLiteral("desktop-business-collaboration-section-refresh"));
        button->setEnabled(!section.loading);
        // The function is connected directly, without the usual empty check in a lambda, because
        // the surrounding condition has already proved it is set. The same holds for onViewAll
        // below.
        QObject::connect(button, &QPushButton::clicked, button, refresh);
        bar->addWidget(button);
    }
    if (section.onViewAll) {
        auto *all = new QPushButton(QStringLiteral("查看全部"), header);
        all->setObjectName(QStringLiteral("desktop-business-collaboration-view-all"));
        ui::setButtonKind(all, ui::ButtonKind::text);
        QObject::connect(all, &QPushButton::clicked, all, section.onViewAll);
        bar->addWidget(all);
    }
    column->addWidget(header);
    // The order of the tests matters: loading wins over rows that are already there. In the
    // loading and empty cases a passed view isn't added to the card, so its parent and visibility
    // stay as they were and it remains the caller's to manage.
    if (section.loading) {
        column->addWidget(collaborationLoadingSkeleton());
    } else if (rows && rows->rowModel()->rowCount() > 0) {
        // Adding the view to the layout makes it a child of the card, so deleting the card deletes
        // the view too unless it is given another parent first.
        column->addWidget(rows);
        // A layout doesn't show a widget that was explicitly hidden, so a view the caller had put
        // away needs this call to reappear.
        rows->show();
    } else if (!rows && !section.rows.isEmpty()) {
        auto *model = new CollaborationRowModel(QStringLiteral("desktop-business-collaboration-row-"));
        // Tells the model of the ledger before it gets its rows, so the ledger is known when they
        // arrive. A section without a ledger shows nothing as held.
        model->followChanges(section.changes);
        model->setItems(collaborationRowItems(section.rows));
        auto *view = new CollaborationRowListView(model, CollaborationRowForm::desktopRow, card);
        // The view's constructor needs the model first, so the model starts without a parent. A Qt
        // view doesn't own its model; this makes it go when the view goes.
        model->setParent(view);
        // A press of a held button runs nothing, so the reason is shown to the user here;
        // otherwise the press would seem to be ignored. This is wired only for the view made here,
        // and a view passed in needs its own handler.
        QObject::connect(view, &CollaborationRowListView::actionRefused, view,
                         [view](const QString &reason) { showCollaborationSnack(view, reason); });
        view->setObjectName(QStringLiteral("desktop-business-collaboration-rows"));
        column->addWidget(view);
    } else {
        column->addWidget(collaborationSectionEmpty(section.emptyTitle, section.emptyMessage));
    }
    return card;
}

QWidget *collaborationOverviewView(const CollaborationOverviewView &view)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("desktop-business-collaboration-overview"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(collaborationOverviewHeader(view));
    column->addWidget(collaborationScopeBar(view.scopeChips));
    column->addWidget(collaborationKindGrid(view.kindTiles));
    // A text of blanks alone counts as no error. The banner is added above the sections and
    // doesn't replace them, and its retry runs the same callback as the header's refresh button.
    if (!view.errorText.trimmed().isEmpty())
        column->addWidget(collaborationLoadErrorBanner(view.errorText, view.onRefresh));
    // The sections get a layout of their own because they stand 20 apart, while the blocks of the
    // page stand 16 apart.
    auto *sections = new QVBoxLayout;
    sections->setSpacing(20);
    // Passing only the section leaves out the section's own refresh button and has the card build
    // its list view from section.rows.
    for (const CollaborationKindSection &section : view.sections)
        sections->addWidget(collaborationKindSectionCard(section));
    column->addLayout(sections);
    // Takes up the spare height, so a page with few sections stays at the top instead of being
    // spread out.
    column->addStretch(1);
    return page;
}

// The back button is always there; the scope label and the action button appear only when their
// inputs are filled.
QWidget *collaborationSubpageHeader(const CollaborationSubpageHeaderInputs &inputs)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("desktop-business-collaboration-subpage-header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#desktop-business-collaboration-subpage-header{background:white;border-bottom:1px solid #DDE4ED;}"));
    header->setMinimumHeight(62);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 20, 8);
    row->setSpacing(10);
    auto *back = collabIconButton(QStringLiteral("arrow_back"), QStringLiteral("返回协同"), header);
    back->setObjectName(QStringLiteral("desktop-business-collaboration-back"));
    QObject::connect(back, &QPushButton::clicked, back, [onBack = inputs.onBack] {
        if (onBack)
            onBack();
    });
    row->addWidget(back);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = bizText(inputs.title, QStringLiteral("font-size:17px;font-weight:800;color:#1D2939;"), header);
    title->setObjectName(QStringLiteral("desktop-business-collaboration-subpage-title"));
    texts->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    if (!inputs.scopeLabel.trimmed().isEmpty()) {
        auto *scope = bizText(inputs.scopeLabel, QStringLiteral("font-size:11px;font-weight:700;color:#245493;background:#EAF2FC;"
                                                                "border-radius:9px;padding:1px 8px;"),
                              header);
        scope->setObjectName(QStringLiteral("desktop-business-collaboration-scope-label"));
        line->addWidget(scope, 0, Qt::AlignTop);
    }
    auto *subtitle = bizText(inputs.subtitle, QStringLiteral("font-size:12px;color:#667085;"), header);
    subtitle->setObjectName(QStringLiteral("desktop-business-collaboration-subpage-subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setMaximumHeight(subtitle->fontMetrics().height() * 2 + 4);
    line->addWidget(subtitle, 1);
    texts->addLayout(line);
    row->addLayout(texts, 1);
    // Needs both a label that isn't blank and a callback, so no button appears that has no name or
    // does nothing; this also allows the direct connection below.
    if (!inputs.actionLabel.trimmed().isEmpty() && inputs.onAction) {
        auto *action = new QPushButton(inputs.actionLabel, header);
        action->setObjectName(QStringLiteral("desktop-business-collaboration-start"));
        action->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, Qt::white, 18));
        ui::setButtonKind(action, ui::ButtonKind::filled);
        QObject::connect(action, &QPushButton::clicked, action, inputs.onAction);
        row->addWidget(action);
    }
    return header;
}

// Frames body under a subpage header. The page becomes the parent of body and gives it all the
// height the header leaves.
QWidget *collaborationSubpage(const QString &title, const QString &subtitle, std::function<void()> onBack, QWidget *body)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("desktop-business-collaboration-subpage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#desktop-business-collaboration-subpage{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The inputs are filled by position, so the order of the struct's fields matters. The last
    // three stay empty, which leaves out the scope label and the action button.
    column->addWidget(collaborationSubpageHeader({title, subtitle, std::move(onBack), {}, {}, {}}));
    column->addWidget(body, 1);
    return page;
}

// Takes the strings and content by value because the coroutine can be suspended while the dialog
// is open, when references to the caller's variables might no longer hold. It finishes when the
// awaited dialog task does. content is called without a check, so it must be set.
QCoro::Task<> showCollaborationInfoDialog(QWidget *context, QString title, QString subtitle, std::function<QWidget *()> content,
                                          int maxWidth)
{
    co_await showAnalysisFullList(
        context, title, subtitle,
        [content] {
            // Wraps the content in a margin of 20 and a closing stretch, so short content stays at
            // the top. The layout makes the widget from content() a child of inset, so content
            // should return a new widget each time it is called.
            auto *inset = new QWidget;
            auto *column = new QVBoxLayout(inset);
            column->setContentsMargins(20, 20, 20, 20);
            column->addWidget(content());
            column->addStretch(1);
            return inset;
        },
        maxWidth, QStringLiteral("desktop-business-collaboration-dialog"));
}

}  // namespace kestrin::business
