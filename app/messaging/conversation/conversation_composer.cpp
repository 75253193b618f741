/*
 * Lets the user write a message, attach files and send, in a desktop or a compact layout. The
 * widgets hold little of their own: text, reply target, attachments and height live in the page
 * state, which user input changes and from which refresh() redraws. Enter and the send button
 * share one path that checks the length first. Pasting and the dialogs are coroutines or deferred
 * callbacks, so they check that the widget still exists before using it. The page state must
 * outlive these widgets, as they hold it by reference.
 */
#include "app/messaging/conversation/conversation_composer.h"

#include "app/desktop/desktop_integration.h"
#include "app/messaging/conversation/composer_rules.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/views/composer_views.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/text_length_limit.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace kestrin::messaging {

namespace {

// A text longer than one message takes is refused at the composer; nothing goes, not even the
// pending attachments, and the text stays to be shortened.
void sendUnlessOverlong(ConversationPageState &state, QPlainTextEdit *input)
{
    if (ui::refuseOverlongTextField(input->parentWidget()))
        return;
    state.sendFromComposer(input->hasFocus());
}

// Only the path is kept and the contents are not read here. QFileInfo reports size 0 for a file
// that does not exist, which validatePendingAttachment refuses as empty.
QList<PickedFile> pickedFilesOf(const QStringList &paths)
{
    QList<PickedFile> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        files.append(PickedFile{info.fileName(), info.size(), path, std::nullopt});
    }
    return files;
}

}  // namespace

ComposerInput::ComposerInput(ConversationPageState &state, bool interceptPaste, QWidget *parent)
    : QPlainTextEdit(parent), m_state(state), m_interceptPaste(interceptPaste)
{
    // The text lives in the state's document, not in this widget, so a draft is there again when a
    // new input is built on the same state.
    setDocument(&state.composerDocument());
    setPlaceholderText(QStringLiteral("输入消息"));
    setFrameShape(QFrame::NoFrame);
    // Tab moves to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    ui::limitTextLength(this, kComposerTextMax, QStringLiteral("消息"));
}

void ComposerInput::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier; unless it is masked out, that key would match
    // neither branch below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        // During a send the key is still consumed, so Enter neither sends twice nor adds a line
        // break.
        if (!m_state.sending())
            sendUnlessOverlong(m_state, this);
        return;
    }
    if (enter && modifiers == Qt::ShiftModifier) {
        // A newline starts a new text block, where the base class would insert a line separator
        // character for Shift+Enter.
        textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    if (m_interceptPaste && event->matches(QKeySequence::Paste)) {
        // The task is not awaited: it runs up to its first suspension here and finishes later from
        // the event loop.
        pasteIntoComposer();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerInput::insertComposerText(const QString &text)
{
    // textCursor() returns a copy. Inserting through it replaces a selection, and setting it back
    // puts the caret behind the new text.
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}

QCoro::Task<> ComposerInput::pasteIntoComposer()
{
    if (m_state.sending())
        co_return;
    QPointer<ComposerInput> self(this);
    QList<desktop::ClipboardAttachment> items;
    try {
        items = co_await desktop::DesktopIntegration::instance().readClipboardAttachments();
    } catch (...) {
        // A failed clipboard read counts as no attachments, so the paste goes on with plain text.
        items.clear();
    }
    // self comes first because m_state is a member and can be reached only while the widget
    // exists.
    if (!self || m_state.isDisposed())
        co_return;
    // Attachments win over text: when the clipboard offers both, the files are added and the text
    // is left out.
    if (!items.isEmpty()) {
        QList<PickedFile> files;
        // An item without a path gets an empty one, the form that pendingAttachmentKey identifies
        // by name and size.
        for (const desktop::ClipboardAttachment &item : items)
            files.append(PickedFile{item.name, item.size, item.path.value_or(QString()), item.bytes});
        m_state.addPendingAttachments(files);
        co_return;
    }
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        insertComposerText(text);
}

ComposerResizeHandle::ComposerResizeHandle(ConversationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-conversation-composer-resize-handle"));
    setFixedHeight(10);
    setCursor(Qt::SizeVerCursor);
}

void ComposerResizeHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD5, 0xDB, 0xE3));
    painter.drawRoundedRect(QRectF(width() / 2.0 - 18, 4, 36, 3), 1.5, 1.5);
}

void ComposerResizeHandle::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates are needed because the handle moves with the composer's edge as the
    // height changes; local ones would shift under the pointer.
    m_pressY = event->globalPosition().y();
    m_pressHeight = m_state.composerHeight();
}

void ComposerResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging up enlarges: pressed at y 800 with height 216, a move to 740 gives 216 - (740 -
    // 800) = 276. Working from the press values keeps rounding from adding up over many moves.
    if (event->buttons() & Qt::LeftButton)
        m_state.setComposerHeight(m_pressHeight - (event->globalPosition().y() - m_pressY));
}

void ComposerResizeHandle::mouseDoubleClickEvent(QMouseEvent *)
{
    m_state.setComposerHeight(kComposerDefaultHeight);
}

ConversationComposer::ConversationComposer(ConversationPageState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_desktop(state.isDesktop())
{
    setAttribute(Qt::WA_StyledBackground);
    // The layout is chosen once and stays. Both builders must create m_input, m_emoji, m_send and
    // m_extras, which refresh() uses without a null check; the other buttons may stay null.
    if (m_desktop)
        buildDesktop();
    else
        buildCompact();
    refresh();
}

void ConversationComposer::buildDesktop()
{
    setObjectName(QStringLiteral("desktop-conversation-composer"));
    setStyleSheet(QStringLiteral("#desktop-conversation-composer { background: white; border-top: 1px solid #E5E9F0; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(new ComposerResizeHandle(m_state, this));
    // Left empty here; rebuildAttachmentViews() puts the quote bar and the attachment strip into
    // it.
    m_extras = new QVBoxLayout;
    m_extras->setContentsMargins(12, 0, 12, 0);
    m_extras->setSpacing(4);
    column->addLayout(m_extras);
    m_input = new ComposerInput(m_state, true, this);
    m_input->setObjectName(QStringLiteral("desktop-conversation-input"));
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; font-size: 14px; padding: 4px 8px; }"));
    // The only stretching item in the column: the composer's total height is fixed by refresh(),
    // and the input takes what the other rows leave.
    column->addWidget(m_input, 1);
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(12, 0, 12, 0);
    tools->setSpacing(4);
    m_emoji = new ComposerToolbarButton(QStringLiteral("表情"), QStringLiteral("mood"), [this] { showEmojiPicker(); }, this);
    m_emoji->setObjectName(QStringLiteral("desktop-conversation-emoji"));
    // Created without a tooltip because the text contains the hotkey, which refresh() fills in
    // from the state.
    m_screenshot = new ComposerToolbarButton(QString(), QStringLiteral("content_cut"), [this] { captureScreenshot(); }, this);
    m_screenshot->setObjectName(QStringLiteral("desktop-conversation-screenshot"));
    m_image = new ComposerToolbarButton(QStringLiteral("发送图片"), QStringLiteral("image"), [this] { pickAttachmentImages(); }, this);
    m_image->setObjectName(QStringLiteral("desktop-conversation-image"));
    m_file = new ComposerToolbarButton(QStringLiteral("发送文件"), QStringLiteral("attach_file"), [this] { pickAttachmentFiles(); }, this);
    m_file->setObjectName(QStringLiteral("desktop-conversation-file"));
    m_sendingText = new QLabel(QStringLiteral("正在发送..."), this);
    m_sendingText->setStyleSheet(QStringLiteral("color: #8A94A6; font-size: 12px;"));
    auto *hint = new QLabel(QStringLiteral("Enter 发送 · Shift+Enter 换行"), this);
    hint->setStyleSheet(QStringLiteral("color: #9AA4B2; font-size: 12px;"));
    m_send = new QPushButton(QStringLiteral("发送"), this);
    m_send->setObjectName(QStringLiteral("desktop-conversation-send"));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1F4B8F; color: white; border: none; border-radius: 6px; padding: 6px 18px; font-size: 13px; }"
        "QPushButton:disabled { background: #C9D2DE; }"));
    connect(m_send, &QPushButton::clicked, this, [this] { sendUnlessOverlong(m_state, m_input); });
    for (QWidget *button : {static_cast<QWidget *>(m_emoji), static_cast<QWidget *>(m_screenshot),
                            static_cast<QWidget *>(m_image), static_cast<QWidget *>(m_file)})
        tools->addWidget(button);
    tools->addWidget(m_sendingText);
    tools->addStretch(1);
    tools->addWidget(hint);
    tools->addSpacing(10);
    tools->addWidget(m_send);
    column->addLayout(tools);
}

void ConversationComposer::buildCompact()
{
    setObjectName(QStringLiteral("mobile-conversation-composer"));
    setStyleSheet(QStringLiteral("#mobile-conversation-composer { background: white; border-top: 1px solid #E5E9F0; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    m_extras = new QVBoxLayout;
    m_extras->setSpacing(4);
    column->addLayout(m_extras);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_input = new ComposerInput(m_state, false, this);
    m_input->setObjectName(QStringLiteral("mobile-conversation-input"));
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F3F5F8; border-radius: 8px; padding: 4px 6px; }"));
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont inputFont = m_input->font();
    inputFont.setPixelSize(15);
    m_input->setFont(inputFont);
    const int line = QFontMetrics(inputFont).lineSpacing();
    const auto fitLines = [this, line] {
        // For a plain text document the layout reports its height in lines, not pixels. With a
        // line spacing of 20, six lines are capped at 4 and give 4 * 20 + 22 = 102 px.
        const int lines = std::clamp(int(m_input->document()->size().height()), 1, 4);
        m_input->setFixedHeight(lines * line + 22);
    };
    // The input is the context object, so the connection ends with it although the document
    // belongs to the page state.
    connect(m_input->document(), &QTextDocument::contentsChanged, m_input, fitLines);
    // Needed once up front, since the document may already hold a draft and has not signalled a
    // change.
    fitLines();
    row->addWidget(m_input, 1);
    m_emoji = new MobileComposerIconButton(QStringLiteral("mood"), [this] { showEmojiPicker(); }, this);
    m_emoji->setObjectName(QStringLiteral("mobile-conversation-emoji"));
    m_more = new MobileComposerIconButton(QStringLiteral("add"), [this] { showAttachmentMenu(); }, this);
    m_more->setObjectName(QStringLiteral("mobile-conversation-more"));
    m_send = new QPushButton(QStringLiteral("发送"), this);
    m_send->setObjectName(QStringLiteral("mobile-conversation-send"));
    m_send->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1F4B8F; color: white; border: none; border-radius: 6px; padding: 6px 14px; font-size: 14px; }"
        "QPushButton:disabled { background: #C9D2DE; }"));
    connect(m_send, &QPushButton::clicked, this, [this] { sendUnlessOverlong(m_state, m_input); });
    row->addWidget(m_emoji);
    row->addWidget(m_more);
    row->addWidget(m_send);
    column->addLayout(row);
}

void ConversationComposer::rebuildAttachmentViews()
{
    const bool sending = m_state.sending();
    const bool hasReply = m_state.replyTarget().has_value();
    QList<QString> ids;
    // The "+" marks an attachment that has preview bytes, so a preview added later changes the
    // list and triggers a rebuild.
    for (const PendingAttachment &attachment : m_state.pendingAttachments())
        ids.append(attachment.id + (attachment.previewBytes ? QStringLiteral("+") : QString()));
    // Refreshes that change nothing here keep the existing widgets instead of recreating them.
    if (hasReply == m_shownReply && ids == m_shownAttachmentIds && sending == m_shownSending && (m_replyBar || !hasReply))
        return;
    m_shownReply = hasReply;
    m_shownAttachmentIds = ids;
    m_shownSending = sending;
    // Deleting a child widget also takes it out of m_extras. The pointers are cleared at once
    // because the new widgets are created only under conditions.
    delete m_replyBar;
    m_replyBar = nullptr;
    delete m_strip;
    m_strip = nullptr;
    if (hasReply) {
        // Stays empty during a send, so the bar gets no way to cancel. This is why the sending
        // flag is part of the comparison above: its change must rebuild both views.
        std::function<void()> cancel;
        if (!sending)
            cancel = [this] { m_state.setReplyTarget(std::nullopt); };
        m_replyBar = new ComposerQuoteBar(*m_state.replyTarget(), cancel, this);
        m_extras->addWidget(m_replyBar);
    }
    if (!m_state.pendingAttachments().isEmpty()) {
        std::function<void(const QString &)> remove;
        if (!sending)
            remove = [this](const QString &id) { m_state.removePendingAttachment(id); };
        m_strip = new ComposerAttachmentStrip(m_state.pendingAttachments(), m_desktop, remove, this);
        m_extras->addWidget(m_strip);
    }
}

void ConversationComposer::refresh()
{
    // Everything is read anew from the state and nothing here subscribes to it, so refresh() has
    // to be called after the state changes.
    const bool sending = m_state.sending();
    rebuildAttachmentViews();
    m_emoji->setEnabled(!sending);
    if (m_more)
        m_more->setEnabled(!sending);
    if (m_image)
        m_image->setEnabled(!sending);
    if (m_file)
        m_file->setEnabled(!sending);
    if (m_screenshot) {
        // The screenshot button is also disabled while a capture is running, matching the check in
        // captureScreenshot().
        m_screenshot->setEnabled(!sending && !m_state.captureBusy());
        m_screenshot->setToolTip(QStringLiteral("截图 (") + m_state.hotkeyLabel() + QStringLiteral(")"));
    }
    if (m_sendingText)
        m_sendingText->setVisible(sending);
    m_send->setEnabled(!sending && m_state.composerCanSend());
    if (!m_desktop)
        m_input->setPlaceholderText(m_state.replyTarget() ? QStringLiteral("输入回复内容") : QStringLiteral("输入消息"));
    // Only the desktop layout takes its height from the state; the compact one grows with its
    // input through fitLines.
    if (m_desktop)
        setFixedHeight(qRound(m_state.effectiveComposerHeight()));
}

QCoro::Task<> ConversationComposer::showEmojiPicker()
{
    if (m_state.sending())
        co_return;
    // The dialog can stay open for long, and the composer may be destroyed meanwhile.
    QPointer<ConversationComposer> self(this);
    const auto chosen = co_await ui::showCenteredDialog(
        this,
        [](ui::CenteredDialog *dialog) -> QWidget * {
            auto *grid = new QWidget;
            auto *layout = new QGridLayout(grid);
            layout->setSpacing(6);
            const QStringList &emoji = composerEmoji();
            for (int i = 0; i < emoji.size(); ++i) {
                auto *cell = new QToolButton(grid);
                cell->setObjectName(QStringLiteral("conversation-emoji-cell"));
                cell->setText(emoji[i]);
                cell->setAutoRaise(true);
                cell->setFixedSize(44, 44);
                QFont font = cell->font();
                font.setPixelSize(24);
                cell->setFont(font);
                const QString value = emoji[i];
                QObject::connect(cell, &QToolButton::clicked, dialog, [dialog, value] { dialog->closeWith(value); });
                // Eight to a row: index 10 lands in row 1, column 2, and the 70 emoji fill eight
                // rows and six cells of a ninth.
                layout->addWidget(cell, i / 8, i % 8);
            }
            return new ui::SheetPanel(grid, QStringLiteral("常用表情"), nullptr, 0.72);
        },
        560);
    // chosen is empty when the dialog closes without a pick; then the text stays as it is.
    if (self && chosen && !m_state.isDisposed())
        m_input->insertComposerText(chosen->toString());
}

QCoro::Task<> ConversationComposer::showAttachmentMenu()
{
    if (m_state.sending())
        co_return;
    QPointer<ConversationComposer> self(this);
    const auto chosen = co_await ui::showCenteredDialog(this, [](ui::CenteredDialog *dialog) -> QWidget * {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        for (const auto &[label, value] : {std::pair{QStringLiteral("发送图片"), QStringLiteral("image")},
                                           std::pair{QStringLiteral("发送文件"), QStringLiteral("file")}}) {
            auto *entry = new QPushButton(label, body);
            // The value serves both as the end of the object name and as the dialog's result,
            // which is compared after the await.
            entry->setObjectName(QStringLiteral("conversation-attachment-") + value);
            entry->setFlat(true);
            // A plain copy for the lambda, since capturing a structured binding directly is not
            // allowed before C++20.
            const QString chosenValue = value;
            QObject::connect(entry, &QPushButton::clicked, dialog, [dialog, chosenValue] { dialog->closeWith(chosenValue); });
            column->addWidget(entry);
        }
        return new ui::SheetPanel(body, QStringLiteral("发送附件"), nullptr, 0.72);
    });
    if (!self || !chosen || m_state.isDisposed())
        co_return;
    if (chosen->toString() == QStringLiteral("image"))
        pickAttachmentImages();
    else
        pickAttachmentFiles();
}

void ConversationComposer::pickAttachmentFiles()
{
    auto *dialog = new QFileDialog(window(), QStringLiteral("发送文件"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ConversationComposer> self(this);
    connect(dialog, &QFileDialog::filesSelected, this, [self](const QStringList &paths) {
        // The forced kind skips detection by extension: a JPG chosen here goes as a file, under
        // the 100 MB limit.
        if (self && !paths.isEmpty())
            self->m_state.addPendingAttachments(pickedFilesOf(paths), QStringLiteral("file"));
    });
    // open() returns at once; the choice arrives through filesSelected, and the dialog deletes
    // itself on closing.
    dialog->open();
}

void ConversationComposer::pickAttachmentImages()
{
    auto *dialog = new QFileDialog(window(), QStringLiteral("发送图片"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // The patterns match the eight extensions of isComposerImageExtension, so a format added to
    // one belongs in the other as well.
    dialog->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ConversationComposer> self(this);
    connect(dialog, &QFileDialog::filesSelected, this, [self](const QStringList &paths) {
        if (self && !paths.isEmpty())
            self->m_state.addPendingAttachments(pickedFilesOf(paths), QStringLiteral("image"));
    });
    dialog->open();
}

QCoro::Task<> ConversationComposer::captureScreenshot()
{
    if (m_state.sending() || m_state.captureBusy())
        co_return;
    // Only the offer is awaited; no picture is returned to this method or added to the attachments
    // here.
    co_await desktop::DesktopIntegration::instance().offerCaptureToConversation();
}

}  // namespace kestrin::messaging
