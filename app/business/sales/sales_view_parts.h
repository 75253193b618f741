// Small views of the project and sales-order pages: the grey hint caption and the milestone
// figure tile.
#pragma once
#include <QLabel>
#include <QWidget>

class QPushButton;

namespace kestrin::business {

// A grey caption (12 px, #667085, line height 1.5); plain text.
class HintCaption : public QLabel
{
    Q_OBJECT

public:
    explicit HintCaption(const QString &text, QWidget *parent = nullptr);
};

// An icon button of a compact page header (36 × 36), its text as tooltip and accessible name.
QPushButton *salesHeaderButton(const QString &icon, const QString &text, QWidget *parent);

// A titled white card of the compact detail pages' section list, holding one view.
class CompactSectionCard : public QWidget
{
    Q_OBJECT

public:
    CompactSectionCard(const QString &title, QWidget *child, QWidget *parent = nullptr);
};

// A small tile: a grey caption above a bold value in the given colour.
class MilestoneStatTile : public QWidget
{
    Q_OBJECT

public:
    MilestoneStatTile(const QString &caption, const QString &value, const QColor &colour, QWidget *parent = nullptr);
    QString value() const { return m_value->text(); }

private:
    QLabel *m_value;
};

}  // namespace kestrin::business
