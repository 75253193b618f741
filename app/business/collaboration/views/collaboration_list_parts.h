// The small views of a collaboration record list: the thin busy bar, the load-more footer, the
// compact presentation's status chip, summary pill and loading skeleton.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace kestrin::business {

// "rgba(r,g,b,a)" of the colour at the given opacity, for style sheets.
QString collaborationRgba(const QColor &colour, qreal alpha);
// An endless progress bar of the given height (view key "collaboration-list-progress").
QProgressBar *collaborationThinProgress(int height, QWidget *parent);
// The load-more footer of both presentations.
QPushButton *collaborationLoadMoreButton(const QString &key, qint64 total, bool hasMore, bool loadingMore, const QColor &colour,
                                         std::function<void()> onLoadMore);
// A status filter of the compact chip grid: a dot in the kind colour and the label.
QPushButton *collaborationFilterChip(const QString &label, const QColor &colour, bool selected, std::function<void()> onTap);
QLabel *collaborationSummaryPill(const QString &text, const QString &ground, const QString &colour);
// Three grey cards standing in for the compact list while its first page loads.
QWidget *collaborationListSkeleton();

}  // namespace kestrin::business
