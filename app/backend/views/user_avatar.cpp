/*
 * Shows a round avatar by stacking two child widgets of equal size, one painting the initial and
 * one the picture, and switching which is visible. setImageUrl returns to the initial and calls
 * startLoad, which takes the picture from the cache or starts a download; onReplyFinished then has
 * it decoded and swaps the widgets. m_reply and m_decoding mark the two stages of a load, and
 * m_resolvedUrl decides whether a late result is still wanted.
 */
#include "app/backend/views/user_avatar.h"

#include "app/backend/api_url.h"
#include "app/backend/views/network_image_cache.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/theme_colors.h"

#include <QCoreApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QUrl>

namespace kestrin::backend {

namespace {

QPainterPath circle(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

class AvatarFallback : public QWidget {
public:
    AvatarFallback(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-user-avatar-fallback"));
        // Mouse events pass through the child to the avatar beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString initial;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(ui::colors::kPrimaryContainer));
        p.drawEllipse(QRectF(rect()));
        QFont font = ui::appTheme().baseFont;
        // A 40 pixel disc gets a 17 pixel font (16.8 rounded); the floor of 1 is there because
        // QFont rejects a pixel size of 0.
        font.setPixelSize(qMax(1, qRound(0.42 * width())));
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(QColor::fromRgb(ui::colors::kPrimary));
        p.drawText(rect(), Qt::AlignCenter, initial);
    }
};

class AvatarImage : public QWidget {
public:
    AvatarImage(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-user-avatar-image"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QPixmap pixmap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A null pixmap has zero size, which the scale below would divide by.
        if (pixmap.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target(rect());
        p.setClipPath(circle(target));
        // Cover: scale to fill the square, centre, crop the overflow.
        const QSizeF source = pixmap.deviceIndependentSize();
        // The larger ratio fills both directions: a 128 × 64 picture in a 40 pixel square scales
        // by 0.625 to 80 × 40, and the clip drops 20 pixels on each side.
        const qreal scale = qMax(target.width() / source.width(), target.height() / source.height());
        const QSizeF drawn = source * scale;
        const QRectF dest(target.center().x() - drawn.width() / 2, target.center().y() - drawn.height() / 2,
                          drawn.width(), drawn.height());
        p.drawPixmap(dest, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
    }
};

}  // namespace

UserAvatar::UserAvatar(const QString &name, const QString &imageUrl, int size, QWidget *parent)
    : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    auto *fallback = new AvatarFallback(this);
    fallback->setGeometry(0, 0, size, size);
    m_fallback = fallback;
    auto *image = new AvatarImage(this);
    image->setGeometry(0, 0, size, size);
    image->hide();
    m_image = image;
    // Both setters write into the child widgets, so they come after those are made.
    setName(name);
    setImageUrl(imageUrl);
}

UserAvatar::~UserAvatar()
{
    if (m_reply) {
        // abort() emits finished at once, so the connection is cut first; otherwise
        // onReplyFinished would run on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString UserAvatar::initialFor(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("用");
    // A character outside the BMP takes two QChars, and keeping only the first would leave half a
    // character.
    if (trimmed.size() >= 2 && trimmed.at(0).isHighSurrogate() && trimmed.at(1).isLowSurrogate())
        return trimmed.left(2);
    return trimmed.left(1);
}

void UserAvatar::setName(const QString &name)
{
    m_name = name;
    static_cast<AvatarFallback *>(m_fallback)->initial = initialFor(name);
    m_fallback->update();
}

// isVisibleTo ignores whether the avatar itself is on screen. isVisible would be false in a hidden
// window, and setImageUrl would then load the same picture again.
bool UserAvatar::showsImage() const { return m_image->isVisibleTo(this); }

void UserAvatar::setImageUrl(const QString &imageUrl)
{
    QString resolved = imageUrl.trimmed();
    if (!resolved.isEmpty())
        resolved = resolveResourceUrl(resolved).trimmed();
    // An address already shown or loading is left alone. After a failure none of the three
    // conditions holds, so setting the same address again retries it.
    if (resolved == m_resolvedUrl && (showsImage() || m_reply || m_decoding))
        return;
    m_resolvedUrl = resolved;
    // A decode of the previous address is not cancelled; its result is dropped later, when its
    // address no longer matches.
    m_decoding = false;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply = nullptr;
    }
    showPlaceholder();
    if (!m_resolvedUrl.isEmpty())
        startLoad();
}

void UserAvatar::showPlaceholder()
{
    m_image->hide();
    static_cast<AvatarImage *>(m_image)->pixmap = QPixmap();
    m_fallback->show();
}

void UserAvatar::startLoad()
{
    // A cache hit finishes within this call, so during construction the signal goes out before a
    // caller can connect to it.
    if (const std::optional<QPixmap> cached = findCachedNetworkImage(m_resolvedUrl)) {
        static_cast<AvatarImage *>(m_image)->pixmap = *cached;
        m_fallback->hide();
        m_image->show();
        Q_EMIT imageStateChanged();
        return;
    }
    m_reply = fetchNetworkImage(m_resolvedUrl);
    if (!m_reply) {
        Q_EMIT imageStateChanged();  // stays on the placeholder
        return;
    }
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void UserAvatar::onReplyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Only the current reply may change the avatar; another one is just released.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    // Set together with clearing m_reply, so the load still counts as under way between download
    // and decode.
    m_decoding = true;
    // The coroutine outlives this local lambda, so it captures nothing: captures would die with
    // the lambda, while parameters are kept in the coroutine's own frame. The QPointer lets it
    // notice that the avatar has been destroyed.
    auto decode = [](QPointer<UserAvatar> self, QString url, QByteArray bytes) -> QCoro::Task<> {
        QCoro::Task<QPixmap> cached = cacheNetworkImage(url, std::move(bytes));
        const QPixmap pixmap = co_await std::move(cached);
        if (!self || self->m_resolvedUrl != url)
            co_return;  // closed, or showing another address by now
        self->m_decoding = false;
        // Failed downloads and undecodable bytes both arrive as a null pixmap; the initial stays
        // and the signal is still emitted.
        if (!pixmap.isNull()) {
            static_cast<AvatarImage *>(self->m_image)->pixmap = pixmap;
            self->m_fallback->hide();
            self->m_image->show();
            self->m_image->update();
        }
        Q_EMIT self->imageStateChanged();
    };
    // The body is read here, before the reply's deferred deletion. QCoro tasks start when created
    // and run on after the returned object is dropped, so nothing has to hold it.
    decode(QPointer<UserAvatar>(this), m_resolvedUrl, networkImageBytes(reply));
}

}  // namespace kestrin::backend
