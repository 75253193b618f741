// The building blocks of the compact approval detail: white cards, section cards with their
// accent bar, empty notes, the field grid (two columns from 320 px, wide fields across) and the
// line-item cards with their status badge and chips.
#pragma once

#include "app/approval/card/business_card.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace kestrin::approval {

// White, bordered, rounded, with a faint shadow and 14 px padding around the content.
QWidget *newCompactCard(QWidget *content, const QString &viewKey = QString());
// A card with the accent bar and title over the content.
QWidget *newCompactSectionCard(const QString &title, const QColor &accent, QWidget *content,
                               const QString &viewKey = QString());
QWidget *newCompactEmptyNote(const QString &text);

// The field tiles ("mobile-approval-field-" + index) in one or two columns by the width given.
class CompactFieldGrid : public QWidget
{
    Q_OBJECT

public:
    explicit CompactFieldGrid(const QList<BusinessCardField> &fields, QWidget *parent = nullptr);

    static int columnsForWidth(int width);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool place) const;

    QList<QWidget *> m_tiles;
    QList<bool> m_wide;
};

QWidget *newCompactLineItemCard(const BusinessCardItem &item);

}  // namespace kestrin::approval
