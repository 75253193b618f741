// Small views of the project and sales-order pages: the grey hint caption and the milestone
// figure tile.
#pragma once
#include <QLabel>
#include <QList>
#include <QPair>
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

// A titled white card of the compact pages' section list, holding one view; an optional trailing
// control stands at the end of the title row. The title label's view key is "section-title".
class CompactSectionCard : public QWidget
{
    Q_OBJECT

public:
    CompactSectionCard(const QString &title, QWidget *child, QWidget *parent = nullptr);
    CompactSectionCard(const QString &title, QWidget *child, QWidget *trailing, QWidget *parent);
    void setTitle(const QString &title);

private:
    QLabel *m_title;
};

// The compact page's header card: a blue gradient with the title, the meta line and, when given,
// a tonal button at the end of the meta line.
QWidget *detailHeroHeader(const QString &title, const QString &meta, QPushButton *action, QWidget *parent = nullptr);
// A small tonal button for the hero header.
QPushButton *headerActionButton(const QString &label, QWidget *parent = nullptr);
// An amber banner with the message and the link "重试".
QWidget *detailRetryBanner(const QString &message, QPushButton **retry, QWidget *parent = nullptr);
// Label (92 wide, grey) and value (wrapping) rows, 10 apart.
QWidget *infoRowsCard(const QList<QPair<QString, QString>> &rows, QWidget *parent = nullptr);
// One product line: name and variant, then quantity, unit price and amount.
QWidget *orderLineCard(const QString &name, const QString &variant, const QString &quantity, const QString &unitPrice,
                       const QString &amount, QWidget *parent = nullptr);
// A white card with a bold title over a grey message.
QWidget *detailTextCard(const QString &title, const QString &message, QWidget *parent = nullptr);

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
