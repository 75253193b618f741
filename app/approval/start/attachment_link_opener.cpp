#include "app/approval/start/attachment_link_opener.h"

#include <QPointer>

namespace kestrin::approval {

using kestrin::backend::UrlLaunchMode;

namespace {

QString extensionAfterLastDot(const QString &text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return text.mid(dot + 1).section(QLatin1Char('?'), 0, 0).toLower();
}

}  // namespace

QString attachmentExtensionOf(const QString &fileName, const QUrl &url)
{
    const QString fromName = extensionAfterLastDot(fileName);
    return fromName.isEmpty() ? extensionAfterLastDot(url.toString()) : fromName;
}

AttachmentLinkOpener::AttachmentLinkOpener(Launcher launcher, MessageSink showMessage, QObject *parent)
    : QObject(parent), m_launcher(std::move(launcher)), m_showMessage(std::move(showMessage))
{
}

AttachmentLinkOpener::Launcher AttachmentLinkOpener::desktopLauncher()
{
    return [](QUrl url, UrlLaunchMode mode) -> QCoro::Task<bool> { co_return kestrin::backend::launchUrl(url, mode); };
}

QCoro::Task<bool> AttachmentLinkOpener::tryLaunch(QUrl url, UrlLaunchMode mode)
{
    try {
        co_return co_await m_launcher(url, mode);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> AttachmentLinkOpener::openAttachmentLink(QString title, QString url)
{
    const QPointer<AttachmentLinkOpener> self(this);
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid()) {
        m_showMessage(QStringLiteral("附件地址无效"));
        co_return;
    }
    m_opening = true;
    Q_EMIT changed();
    static const QStringList inAppExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                             QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("pdf")};
    const UrlLaunchMode first = inAppExtensions.contains(attachmentExtensionOf(title, parsed)) ? UrlLaunchMode::inAppBrowserView
                                                                                              : UrlLaunchMode::externalApplication;
    bool launched = co_await tryLaunch(parsed, first);
    if (self && !launched) {
        const UrlLaunchMode second =
            first == UrlLaunchMode::externalApplication ? UrlLaunchMode::platformDefault : UrlLaunchMode::externalApplication;
        launched = co_await tryLaunch(parsed, second);
    }
    if (!self)
        co_return;
    if (!launched)
        m_showMessage(QStringLiteral("当前设备暂时无法打开该附件"));
    m_opening = false;
    Q_EMIT changed();
}

}  // namespace kestrin::approval
