#include "app/ui/controls/external_link_label.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

namespace kestrin::ui {

bool openExternalLink(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    // Only web addresses leave the client: a file:, smb: or custom-scheme link from a message
    // could otherwise open local programs or files.
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(parsed);
}

ExternalLinkLabel::ExternalLinkLabel(const QString &text, const QString &url, QWidget *parent)
    : QLabel(text, parent), m_url(url)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ExternalLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated(openExternalLink(m_url));
    else
        QLabel::mouseReleaseEvent(event);
}

void ExternalLinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        Q_EMIT activated(openExternalLink(m_url));
    else
        QLabel::keyPressEvent(event);
}

}  // namespace kestrin::ui
