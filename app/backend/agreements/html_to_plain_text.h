#pragma once
// The published agreements arrive as HTML; the agreement page shows them as plain text.

#include <QString>

namespace kestrin::backend {

// Styles removed, line breaks for <br>, paragraphs and headings, other tags removed, six entities
// replaced (&nbsp; first, &amp; last but one), runs of three or more line breaks cut to two,
// trimmed.
QString htmlToPlainText(const QString &html);

}  // namespace kestrin::backend
