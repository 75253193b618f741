/*
 * Fills two bottom sheets with checkable chips in a grid and hands the choice back through a
 * callback. The mood sheet answers and dismisses itself on the first tap. The tag sheet keeps its
 * state in m_working: toggle() and addTypedTag() change that list, rebuild() redraws the chips,
 * counter and input from it, and the finished() signal carries it out. Both callbacks may tear
 * down the sheet, so it is reached through a QPointer afterwards.
 */
#include "app/chronicle/views/moment_pickers.h"

#include "app/chronicle/chronicle_records.h"
#include "app/ui/controls/button_text.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::chronicle {

namespace {

// Choices sit in a grid of this many columns (at most 12 options and 4 chosen tags: four rows).
constexpr int kChipColumns = 4;

// The chip has no parent yet; adding it to a grid whose widget exists gives it one. It is
// checkable, so a click flips its look before any handler runs.
QPushButton *choiceChip(const QString &text, bool selected, const QString &key)
{
    auto *chip = new QPushButton(ui::plainButtonText(text));
    chip->setObjectName(key);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral(
        "QPushButton{background:#F6F0E6;color:#342F28;border:1px solid #EDE4D6;border-radius:15px;padding:5px 14px;}"
        "QPushButton:checked{background:#E6EFEA;border-color:#78908B;color:#2F4A44;font-weight:600;}"));
    return chip;
}

}  // namespace

void showMoodPicker(QWidget *anchor, const QString &current, std::function<void(const QString &)> choose)
{
    auto *body = new QWidget;
    auto *flow = new QGridLayout(body);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(8);
    auto *panel = new ui::SheetPanel(body, QStringLiteral("选择心情"));
    ui::BottomSheet *sheet = ui::BottomSheet::show(anchor, panel);
    // No sheet means no chips and no call of choose.
    if (!sheet)
        return;
    sheet->setObjectName(QStringLiteral("desktop-chronicle-mood-sheet"));
    QPointer<ui::BottomSheet> guard = sheet;
    for (const QString &mood : chronicleMoods()) {
        auto *chip = choiceChip(mood, mood == current, QStringLiteral("desktop-chronicle-mood-") + mood);
        // The sheet is the context object, so the connection ends with it. mood and choose are
        // copied because the chip outlives this loop and this function.
        QObject::connect(chip, &QPushButton::clicked, sheet, [guard, mood, choose] {
            if (choose)
                choose(mood);
            // choose() has already run and may have destroyed the sheet, hence the test.
            if (guard)
                guard->dismiss();
        });
        // The count before adding gives the cell: the sixth chip sees 5 and lands in row 1, column
        // 1.
        flow->addWidget(chip, int(flow->count()) / kChipColumns, int(flow->count()) % kChipColumns);
    }
}

// Copies the incoming tags in order without duplicates, but does not cut them to the limit here.
// Five different tags show as "5/4" and block further additions until two are removed.
TagPickerBody::TagPickerBody(QStringList options, QStringList tags, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    for (const QString &tag : tags) {
        if (!m_working.contains(tag))
            m_working.append(tag);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("选择标签"));
    QFont font = ui::appTheme().baseFont;
    font.setPixelSize(16);
    font.setBold(true);
    title->setFont(font);
    titleRow->addWidget(title, 1);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("desktop-chronicle-tag-count"));
    titleRow->addWidget(m_count);
    column->addLayout(titleRow);

    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("desktop-chronicle-tag-chips"));
    auto *grid = new QGridLayout(m_chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    column->addWidget(m_chips);

    auto *inputRow = new QHBoxLayout;
    m_input = new QLineEdit;
    m_input->setObjectName(QStringLiteral("desktop-chronicle-tag-input"));
    ui::limitTextLength(m_input, kMaxCustomTagLength, QStringLiteral("自定义标签"));
    connect(m_input, &QLineEdit::returnPressed, this, &TagPickerBody::addTypedTag);
    inputRow->addWidget(m_input, 1);
    m_add = new QPushButton(QStringLiteral("添加"));
    m_add->setObjectName(QStringLiteral("desktop-chronicle-tag-add"));
    ui::setButtonKind(m_add, ui::ButtonKind::outlined);
    connect(m_add, &QPushButton::clicked, this, &TagPickerBody::addTypedTag);
    inputRow->addWidget(m_add);
    column->addLayout(inputRow);

    auto *done = new QPushButton(QStringLiteral("完成"));
    done->setObjectName(QStringLiteral("desktop-chronicle-tag-done"));
    ui::setButtonKind(done, ui::ButtonKind::filled);
    // Cuts to the limit on the way out, so the earliest tags in m_working win when there are too
    // many.
    connect(done, &QPushButton::clicked, this, [this] { Q_EMIT finished(m_working.mid(0, kMaxMomentTags)); });
    column->addWidget(done);
    // Has to stay last: it uses the counter, the chip area, the input and the add button created
    // above.
    rebuild();
}

// Removing works even when the list is full; adding then has no effect. A fifth tag tapped with
// four chosen leaves m_working as it was.
void TagPickerBody::toggle(const QString &tag)
{
    if (m_working.contains(tag))
        m_working.removeAll(tag);
    else if (m_working.size() < kMaxMomentTags)
        m_working.append(tag);
    // Needed even when the tap was refused: the click has already checked the chip, and only new
    // chips made from m_working undo that.
    rebuild();
}

void TagPickerBody::addTypedTag()
{
    if (ui::refuseOverlongTextField(this))
        return;
    const QString tag = m_input->text().trimmed();
    // Room is tested here as well as by disabling the button, because Enter in the field still
    // arrives when the list is full. A refused text stays in the field.
    if (tag.isEmpty() || m_working.contains(tag) || m_working.size() >= kMaxMomentTags)
        return;
    m_working.append(tag);
    m_input->clear();
    rebuild();
}

// Brings all that depends on m_working up to date, so each change of the list must be followed by
// a call.
void TagPickerBody::rebuild()
{
    const bool room = m_working.size() < kMaxMomentTags;
    m_count->setText(QStringLiteral("%1/%2").arg(m_working.size()).arg(kMaxMomentTags));
    m_input->setPlaceholderText(room ? QStringLiteral("输入自定义标签") : QStringLiteral("最多 4 个标签"));
    m_add->setEnabled(room);
    // Holds because the constructor gives m_chips a QGridLayout.
    auto *flow = static_cast<QGridLayout *>(m_chips->layout());
    // Deleting a widget also takes its item out of the layout, so flow->count() starts again from
    // 0 and the cells below come out right.
    qDeleteAll(m_chips->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly));
    // A custom tag lives only in m_working, so its chip vanishes once it is toggled off, while an
    // option stays.
    QStringList shown = m_options;
    for (const QString &tag : m_working) {
        if (!shown.contains(tag))
            shown.append(tag);
    }
    for (const QString &tag : shown) {
        auto *chip = choiceChip(tag, m_working.contains(tag), QStringLiteral("desktop-chronicle-tag-") + tag);
        // Queued because toggle() leads to rebuild(), which deletes the chip that was clicked; a
        // direct call would destroy it while it is still emitting.
        connect(chip, &QPushButton::clicked, this, [this, tag] { toggle(tag); }, Qt::QueuedConnection);
        flow->addWidget(chip, int(flow->count()) / kChipColumns, int(flow->count()) % kChipColumns);
    }
}

void showTagPicker(QWidget *anchor, const QStringList &options, const QStringList &tags,
                   std::function<void(const QStringList &)> done)
{
    auto *body = new TagPickerBody(options, tags);
    auto *panel = new ui::SheetPanel(body, std::nullopt, nullptr, 0.8, QMargins(20, 16, 20, 20));
    ui::BottomSheet *sheet = ui::BottomSheet::show(anchor, panel);
    if (!sheet)
        return;
    sheet->setObjectName(QStringLiteral("desktop-chronicle-tag-sheet"));
    QPointer<ui::BottomSheet> guard = sheet;
    // done runs before the dismissal and may itself end the sheet, so the guard is tested after
    // it.
    QObject::connect(body, &TagPickerBody::finished, sheet, [guard, done](const QStringList &chosen) {
        if (done)
            done(chosen);
        if (guard)
            guard->dismiss();
    });
}

}  // namespace kestrin::chronicle
