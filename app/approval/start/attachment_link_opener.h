// Opening an attachment link of the compact approval detail: the in-app view for images and PDF
// files, an external application for the rest, the other way when the first fails; the tile shows
// that it is opening meanwhile.
#pragma once

#include "app/backend/files/attachment_opening.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>

namespace kestrin::approval {

// The lower-cased text after the last "." of the file name, any "?" part cut off; when that is
// empty, the same of the address.
QString attachmentExtensionOf(const QString &fileName, const QUrl &url);

class AttachmentLinkOpener : public QObject
{
    Q_OBJECT

public:
    // Completes with whether the platform took the address; an exception counts as a failure.
    using Launcher = std::function<QCoro::Task<bool>(QUrl, kestrin::backend::UrlLaunchMode)>;
    using MessageSink = std::function<void(const QString &)>;

    AttachmentLinkOpener(Launcher launcher, MessageSink showMessage, QObject *parent = nullptr);

    bool opening() const { return m_opening; }
    // "附件地址无效" for an address that does not parse; "当前设备暂时无法打开该附件" when neither
    // mode takes it.
    QCoro::Task<> openAttachmentLink(QString title, QString url);

    // The desktop launcher (the shared launchUrl).
    static Launcher desktopLauncher();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> tryLaunch(QUrl url, kestrin::backend::UrlLaunchMode mode);

    Launcher m_launcher;
    MessageSink m_showMessage;
    bool m_opening = false;
};

}  // namespace kestrin::approval
