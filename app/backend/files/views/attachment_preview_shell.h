#pragma once
// The frame of every attachment preview: header with name, kind and size and the actions, the body,
// and in info mode a footer with "另存为" and "打开".

#include "app/backend/files/attachment_preview_file.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QAbstractButton;

namespace kestrin::backend {

class AttachmentPreviewShell : public QWidget
{
    Q_OBJECT
public:
    // View key "message-attachment-preview-shell". The shell takes ownership of body.
    AttachmentPreviewShell(AttachmentPreviewFile file, bool asDialog, bool infoMode, QWidget *body,
                           QWidget *parent = nullptr);

    const AttachmentPreviewFile &previewFile() const { return m_file; }
    bool asDialog() const { return m_asDialog; }
    bool infoMode() const { return m_infoMode; }
    bool busy() const { return m_busy; }
    QWidget *body() const { return m_body; }

    // The two actions ("打开" and "另存为" in header or footer).
    QCoro::Task<> saveAttachmentAs();
    QCoro::Task<> openAttachmentWithSystem();

Q_SIGNALS:
    // Back or close was pressed.
    void closeRequested();
    void busyChanged(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setBusy(bool busy);

    AttachmentPreviewFile m_file;
    bool m_asDialog;
    bool m_infoMode;
    bool m_busy = false;
    QWidget *m_body;
    QList<QAbstractButton *> m_actions;
};

}  // namespace kestrin::backend
