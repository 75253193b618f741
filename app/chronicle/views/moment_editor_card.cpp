/*
 * Builds the moment form once, in the constructor, and from then on only updates it. What the user
 * does goes from a widget's signal to a setter or action on ChroniclePageState; when the state
 * emits editorChanged, sync() copies its editor fields back into the widgets. The state therefore
 * holds the draft, and the widgets only mirror it. sync() has to be harmless while the user types,
 * so it writes the text fields only where they differ from the state. The state is held through a
 * QPointer and tested before each use, because it may be destroyed before the card.
 */
#include "app/chronicle/views/moment_editor_card.h"

#include "app/chronicle/chronicle_page_state.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/chronicle/views/editor_photo_strip.h"
#include "app/chronicle/views/moment_pickers.h"
#include "app/ui/controls/button_text.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin::chronicle {

namespace {

const QString kChipStyle = QStringLiteral(
    "QPushButton,QLabel{background:#F6F0E6;color:#5A5247;border:none;border-radius:13px;padding:4px 10px;"
    "text-align:left;font-size:12px;}QPushButton:enabled:hover{background:#EFE6D8;}");

// The chip is created without a parent; the layout it is added to gives it one, and with that an
// owner. The key becomes the object name.
QPushButton *stripChip(const QString &key, int maximumWidth)
{
    auto *chip = new QPushButton;
    chip->setObjectName(key);
    chip->setStyleSheet(kChipStyle);
    chip->setMaximumWidth(maximumWidth);
    chip->setIconSize(QSize(14, 14));
    return chip;
}

QIcon accentIcon(const QString &name, int size = 14)
{
    return ui::materialIcon(name, ui::IconStyle::outlined, QColor(style::kAccent), size);
}

QLabel *counterLabel(const QString &key)
{
    auto *label = new QLabel;
    label->setObjectName(key);
    label->setAlignment(Qt::AlignRight);
    label->setStyleSheet(QStringLiteral("color:#807565;font-size:11px;"));
    return label;
}

QString chipText(const QString &text, const QFontMetrics &metrics, int width)
{
    // Cut after two lines: the chip shows one line of its width, a second one elided.
    return metrics.elidedText(text, Qt::ElideRight, width * 2);
}

}  // namespace

// The constructor creates every widget that sync() touches and calls sync() last, because the
// member pointers have no value until they are assigned here.
MomentEditorCard::MomentEditorCard(ChroniclePageState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-chronicle-editor"));
    // A QWidget subclass does not paint a style sheet's background or border by itself; this
    // attribute makes it do so.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so the border and white fill do not spread to the child
    // widgets.
    setStyleSheet(QStringLiteral("#desktop-chronicle-editor{background:white;border:1px solid #EDE4D6;border-radius:18px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("desktop-chronicle-editor-heading"));
    m_heading->setStyleSheet(QStringLiteral("color:#342F28;font-size:17px;font-weight:700;"));
    header->addWidget(m_heading, 1);
    m_titleToggle = new QPushButton;
    m_titleToggle->setObjectName(QStringLiteral("desktop-chronicle-editor-title-toggle"));
    ui::setButtonKind(m_titleToggle, ui::ButtonKind::text);
    // The click only flips the flag in the state. Label, icon and the title box's visibility
    // follow in sync(), so they cannot drift from the flag.
    connect(m_titleToggle, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->setTitleExpanded(!m_state->titleExpanded());
    });
    header->addWidget(m_titleToggle);
    m_cancelEdit = new QPushButton(QStringLiteral("取消修改"));
    m_cancelEdit->setObjectName(QStringLiteral("desktop-chronicle-editor-cancel-edit"));
    ui::setButtonKind(m_cancelEdit, ui::ButtonKind::text);
    connect(m_cancelEdit, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->cancelEditing();
    });
    header->addWidget(m_cancelEdit);
    column->addLayout(header);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(8);
    m_date = stripChip(QStringLiteral("desktop-chronicle-editor-date"), 280);
    m_date->setIcon(accentIcon(QStringLiteral("calendar_today")));
    m_date->setAttribute(Qt::WA_TransparentForMouseEvents);  // never tappable
    // Ignoring the mouse does not stop the keyboard: without this the chip could still be reached
    // with Tab and pressed with Space.
    m_date->setFocusPolicy(Qt::NoFocus);
    strip->addWidget(m_date);
    m_weather = stripChip(QStringLiteral("desktop-chronicle-editor-weather"), 280);
    m_place = stripChip(QStringLiteral("desktop-chronicle-editor-place"), 360);
    // Both chips make the same call, so it does not matter which of them is pressed.
    for (QPushButton *chip : {m_weather, m_place}) {
        connect(chip, &QPushButton::clicked, this, [this] {
            if (m_state)
                m_state->ensureWeatherAndLocation(true);
        });
        strip->addWidget(chip);
    }
    strip->addStretch(1);
    column->addLayout(strip);

    // Field and counter share one box, so sync() shows or hides them together with a single call.
    m_titleBox = new QWidget;
    auto *titleColumn = new QVBoxLayout(m_titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("desktop-chronicle-editor-title-field"));
    m_title->setPlaceholderText(QStringLiteral("给这一刻起个名字（可选）"));
    ui::limitTextLength(m_title, kMaxTitleLength, QStringLiteral("标题"));
    titleColumn->addWidget(m_title);
    m_titleCounter = counterLabel(QStringLiteral("desktop-chronicle-editor-title-counter"));
    titleColumn->addWidget(m_titleCounter);
    // textChanged, unlike textEdited, also fires for the setText() in sync(). The counter then
    // follows by itself, and the state is handed back the title it already holds.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_titleCounter->setText(QStringLiteral("%1/%2").arg(ui::textCharacterCount(text)).arg(kMaxTitleLength));
        if (m_state)
            m_state->setTitleText(text);
    });
    column->addWidget(m_titleBox);

    m_content = new QPlainTextEdit;
    m_content->setObjectName(QStringLiteral("desktop-chronicle-editor-content"));
    m_content->setPlaceholderText(QStringLiteral("写一点此刻的声音、气味、心情或人。"));
    // The field may be between three and seven lines high, plus 16 pixels for its frame and
    // margins: a line spacing of 20 gives 76 to 156. The font is measured once, here, so a later
    // font change does not move these limits.
    const int line = m_content->fontMetrics().lineSpacing();
    m_content->setMinimumHeight(3 * line + 16);
    m_content->setMaximumHeight(7 * line + 16);
    ui::limitTextLength(m_content, kMaxContentLength, QStringLiteral("内容"));
    column->addWidget(m_content);
    m_contentCounter = counterLabel(QStringLiteral("desktop-chronicle-editor-content-counter"));
    column->addWidget(m_contentCounter);
    // This runs for the user's edits only. sync() blocks the signal while it replaces the text and
    // therefore sets the counter itself.
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_content->toPlainText();
        m_contentCounter->setText(QStringLiteral("%1/%2").arg(ui::textCharacterCount(text)).arg(kMaxContentLength));
        if (m_state)
            m_state->setContentText(text);
    });

    auto *moodTags = new QHBoxLayout;
    m_mood = new QPushButton;
    m_mood->setObjectName(QStringLiteral("desktop-chronicle-editor-mood"));
    m_tags = new QPushButton;
    m_tags->setObjectName(QStringLiteral("desktop-chronicle-editor-tags"));
    for (QPushButton *item : {m_mood, m_tags}) {
        ui::setButtonKind(item, ui::ButtonKind::text);
        // Keeps the icon to the left of the text even when the application runs in a right-to-left
        // layout.
        item->setLayoutDirection(Qt::LeftToRight);
    }
    m_tags->setIcon(accentIcon(QStringLiteral("local_offer"), 18));
    connect(m_mood, &QPushButton::clicked, this, &MomentEditorCard::openMoodSheet);
    connect(m_tags, &QPushButton::clicked, this, &MomentEditorCard::openTagSheet);
    // Mood and tags get the same stretch, so they share the row evenly on both sides of the
    // one-pixel divider.
    moodTags->addWidget(m_mood, 1);
    auto *divider = new QWidget;
    divider->setFixedSize(1, 22);
    divider->setStyleSheet(QStringLiteral("background:#EDE4D6;"));
    moodTags->addWidget(divider);
    moodTags->addWidget(m_tags, 1);
    column->addLayout(moodTags);

    // The strip reports only the index of the photo to remove. The list itself belongs to the
    // state, and the strip gets the shortened one through setPhotos() in sync().
    m_photos = new EditorPhotoStrip([this](int index) {
        if (m_state)
            m_state->removeMomentPhoto(index);
    });
    column->addWidget(m_photos);

    auto *bottom = new QHBoxLayout;
    m_addPhoto = new QPushButton;
    m_addPhoto->setObjectName(QStringLiteral("desktop-chronicle-editor-add-photo"));
    ui::setButtonKind(m_addPhoto, ui::ButtonKind::outlined);
    connect(m_addPhoto, &QPushButton::clicked, this, [this] {
        if (m_state)
            m_state->addMomentPhotos(window());
    });
    bottom->addWidget(m_addPhoto);
    bottom->addStretch(1);
    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("desktop-chronicle-editor-save"));
    ui::setButtonKind(m_save, ui::ButtonKind::filled);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A text beyond its limit is refused at its field, never cut.
        if (m_state && !ui::refuseOverlongTextField(this))
            m_state->saveMoment();
    });
    bottom->addWidget(m_save);
    column->addLayout(bottom);

    // The card is the receiver, so Qt drops the connection when either side is destroyed. The
    // direct call after it is needed because the signal reports changes only and the new widgets
    // are still blank.
    connect(state, &ChroniclePageState::editorChanged, this, &MomentEditorCard::sync);
    sync();
}

// Copies the state's whole editor into the widgets; it may run at any time and as often as needed.
// A set editingId() means a stored moment is being changed, otherwise a new one is being written.
// If the state is gone, the card keeps what it last showed.
void MomentEditorCard::sync()
{
    if (!m_state)
        return;
    const ChroniclePageState &state = *m_state;
    const bool editing = state.editingId().has_value();
    const bool saving = state.saving();
    m_heading->setText(editing ? QStringLiteral("修改这一刻") : QStringLiteral("写下此刻"));
    m_titleToggle->setVisible(!editing);
    m_titleToggle->setText(state.titleExpanded() ? QStringLiteral("收起标题") : QStringLiteral("添加标题"));
    m_titleToggle->setIcon(accentIcon(state.titleExpanded() ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("add"), 18));
    m_cancelEdit->setVisible(editing);
    // Read-only while saving: the save sends what the editor held when it was pressed.
    m_cancelEdit->setEnabled(!saving && !state.uploading());  // a photo on its way belongs to this draft
    // Read-only instead of disabled: the text can still be selected and copied during the save.
    m_title->setReadOnly(saving);
    m_content->setReadOnly(saving);
    m_mood->setEnabled(!saving);
    m_tags->setEnabled(!saving);
    m_photos->setEnabled(!saving);

    m_date->setText(formatDateKey(ui::currentDateTime().date()));
    // One flag governs both chips: during a lookup, during a save or while a stored moment is
    // edited they are disabled and lose their ↻ sign.
    const bool tappable = !editing && !state.lookupRunning() && !saving;
    // A running lookup takes precedence over any weather. Otherwise an edited moment shows the
    // weather stored with it, and a new one shows the state's current weather. A stored moment
    // without weather is looked up with an empty code.
    const QString weatherIcon = state.lookupRunning() ? QStringLiteral("autorenew")
                                                      : weatherIconOf(editing ? state.entryWeather().value_or(QString())
                                                                              : state.weatherCode());
    m_weather->setIcon(accentIcon(weatherIcon));
    const QString weatherText =
        editing ? weatherLabel(state.entryWeather().value_or(QString())) : state.weatherText();
    const QString placeText = editing ? state.entryLocation().value_or(QStringLiteral("未记录位置")) : state.locationText();
    const QString refresh = tappable ? QStringLiteral("  ↻") : QString();
    m_weather->setText(ui::plainButtonText(chipText(weatherText, m_weather->fontMetrics(), 240)) + refresh);
    m_place->setIcon(accentIcon(QStringLiteral("place")));
    m_place->setText(ui::plainButtonText(chipText(placeText, m_place->fontMetrics(), 320)) + refresh);
    // The tooltips take the full texts, so whatever was elided on the chip can still be read.
    m_weather->setToolTip(ui::plainToolTip(weatherText));
    m_place->setToolTip(ui::plainToolTip(placeText));
    m_weather->setEnabled(tappable);
    m_place->setEnabled(tappable);

    // This depends on the flag alone, also while editing, when the toggle button is hidden; the
    // state then decides whether the title is open.
    m_titleBox->setVisible(state.titleExpanded());
    // setText() moves the cursor to the end and clears the undo history. After a keystroke the
    // state already holds the same text, so the comparison skips the call and the cursor stays in
    // the middle of a word.
    if (m_title->text() != state.titleText())
        m_title->setText(state.titleText());
    // Set even when the title did not change: on the first run with an empty title no textChanged
    // is emitted, and the counter would stay blank instead of starting at 0.
    m_titleCounter->setText(QStringLiteral("%1/%2").arg(ui::textCharacterCount(m_title->text())).arg(kMaxTitleLength));
    if (m_content->toPlainText() != state.contentText()) {
        // setPlainText() emits textChanged, which would write into the state while it is still
        // being read here. As the blocked handler also sets the counter, the counter has to be set
        // below.
        const QSignalBlocker blocker(m_content);
        m_content->setPlainText(state.contentText());
    }
    m_contentCounter->setText(
        QStringLiteral("%1/%2").arg(ui::textCharacterCount(m_content->toPlainText())).arg(kMaxContentLength));

    m_mood->setIcon(accentIcon(moodIconOf(state.mood()), 18));
    m_mood->setText(ui::plainButtonText(QStringLiteral("心情：%1 ▾").arg(state.mood())));
    m_tags->setText(ui::plainButtonText(QStringLiteral("标签：%1 ▾").arg(tagSummary(state.tags()))));

    m_photos->setPhotos(state.photos());
    // A hidden strip takes no room in the column, so no gap is left when there are no photos.
    m_photos->setVisible(!state.photos().isEmpty());

    const int photos = int(state.photos().size());
    // The 4 is part of the label's text, while the enabling below compares with kMaxMomentPhotos;
    // change both together.
    m_addPhoto->setText(state.uploading() ? QStringLiteral("上传中") : QStringLiteral("图片 %1/4").arg(photos));
    m_addPhoto->setIcon(accentIcon(state.uploading() ? QStringLiteral("autorenew") : QStringLiteral("image"), 18));
    m_addPhoto->setEnabled(!state.uploading() && !state.picking() && !saving && photos < kMaxMomentPhotos);
    m_save->setText(state.saving() ? QStringLiteral("保存中")
                                   : (editing ? QStringLiteral("保存修改") : QStringLiteral("刻入编年史")));
    m_save->setEnabled(!saving && !state.uploading() && !state.picking());  // a photo on its way is saved with the moment
}

void MomentEditorCard::openMoodSheet()
{
    if (!m_state)
        return;
    // The callback holds its own QPointer and not the card, so a choice made after the state is
    // gone does nothing, and the callback never touches a card that may be gone too.
    QPointer<ChroniclePageState> state = m_state;
    showMoodPicker(this, m_state->mood(), [state](const QString &mood) {
        if (state)
            state->setMood(mood);
    });
}

// Works like openMoodSheet(): the picker starts from the state's present tags, and the list it
// returns is handed to setTags() as a whole. The button's summary changes through sync().
void MomentEditorCard::openTagSheet()
{
    if (!m_state)
        return;
    QPointer<ChroniclePageState> state = m_state;
    showTagPicker(this, tagOptions(m_state->suggestedTags()), m_state->tags(), [state](const QStringList &tags) {
        if (state)
            state->setTags(tags);
    });
}

}  // namespace kestrin::chronicle
