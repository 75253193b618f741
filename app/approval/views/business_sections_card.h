// A business document in the wide approval detail: its sections, each a title, a grid of
// label/value fields and the list of its items (rows, or attachment tiles in an attachment
// section).
#pragma once

#include "app/approval/card/business_card.h"

#include <QWidget>

namespace kestrin::approval {

// The card holding every section of the document, with dividers between sections.
QWidget *newBusinessSectionsCard(const ApprovalBusinessCard &card, QWidget *parent = nullptr);
QWidget *newBusinessSectionView(const BusinessCardSection &section, QWidget *parent = nullptr);
// The fields: two columns from 620 px, a long-text field on a line of its own.
QWidget *newBusinessFieldGrid(const QList<BusinessCardField> &fields, QWidget *parent = nullptr);
QWidget *newBusinessFieldCell(const BusinessCardField &field, int index, QWidget *parent = nullptr);

}  // namespace kestrin::approval
