#include "app/backend/agreements/html_to_plain_text.h"

#include <QRegularExpression>

namespace kestrin::backend {

namespace {

QRegularExpression caseless(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

QString htmlToPlainText(const QString &html)
{
    static const QRegularExpression styles = caseless(R"(<style[^>]*>[\s\S]*?</style>)");
    static const QRegularExpression breaks = caseless(R"(<br\s*/?>)");
    static const QRegularExpression paragraphOpen = caseless(R"(<p[^>]*>)");
    static const QRegularExpression headingOpen = caseless(R"(<h[1-6][^>]*>)");
    static const QRegularExpression headingClose = caseless(R"(</h[1-6]>)");
    static const QRegularExpression anyTag = caseless(R"(<[^>]+>)");
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));

    QString text = html;
    text.remove(styles);
    text.replace(breaks, QStringLiteral("\n"));
    text.remove(paragraphOpen);
    text.replace(QStringLiteral("</p>"), QStringLiteral("\n\n"), Qt::CaseSensitive);
    text.replace(headingOpen, QStringLiteral("\n"));
    text.replace(headingClose, QStringLiteral("\n\n"));
    text.remove(anyTag);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(manyBreaks, QStringLiteral("\n\n"));
    return text.trimmed();
}

}  // namespace kestrin::backend
