#pragma once
// The small views the attachment preview is built from: a header action, the inline text view,
// the file card and the error view with its reload button.

#include "app/backend/files/attachment_preview_file.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QTextEdit;

namespace kestrin::backend {

// As a dialog a text button with the icon (an outlined icon of the set) and the label; as a page
// an icon button with the label as tooltip and accessible name. The caller connects clicked and
// enables or disables it.
QAbstractButton *makePreviewHeaderAction(const QString &iconName, const QString &label, bool asDialog,
                                         QWidget *parent = nullptr);

// Selectable text on white in a monospace face; view key "message-text-inline-preview".
class TextPreviewView : public QWidget
{
    Q_OBJECT
public:
    explicit TextPreviewView(const QString &text, QWidget *parent = nullptr);
    QString text() const;

private:
    QTextEdit *m_edit;
};

// The card of a file that is not shown inline: kind icon, name, kind and size, and a hint.
// View key "message-file-card".
class PreviewFileCard : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewFileCard(const AttachmentPreviewFile &file, QWidget *parent = nullptr);
};

// An error icon, the message and "重新加载". View keys "message-preview-error" and
// "message-preview-error-retry".
class PreviewErrorView : public QWidget
{
    Q_OBJECT
public:
    PreviewErrorView(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
    QString message() const;

private:
    QLabel *m_message;
};

// The hint under the file card for a kind, and its colour.
QString previewKindHint(MessageAttachmentPreviewKind kind);
QRgb previewKindColor(MessageAttachmentPreviewKind kind);

}  // namespace kestrin::backend
