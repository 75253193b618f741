// Small stateless views of the item-application pages: the approval record list "审批记录", a
// label/value row, tinted and neutral chips and their strip, an icon line, a pill-shaped text
// button and a panel with a reload button. Every input is given by the page that builds them.
#pragma once

#include "app/approval/approval_value_readers.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace kestrin::approval {

// One row per record map ("nodeName", "actor", "actionTime", "comment"), in list order.
class ApprovalRecordList : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalRecordList(const QList<Json> &records, QWidget *parent = nullptr);
};

// The label in a 92 px column, the value taking the rest.
class DetailInfoRow : public QWidget
{
    Q_OBJECT

public:
    DetailInfoRow(const QString &label, const QString &value, QWidget *parent = nullptr);
};

// A fully rounded chip: the colour at 10 % behind, at 18 % as border, the text in the colour.
class TintedChip : public QLabel
{
    Q_OBJECT

public:
    TintedChip(const QString &text, const QColor &colour, QWidget *parent = nullptr);
};

class NeutralChip : public QLabel
{
    Q_OBJECT

public:
    explicit NeutralChip(const QString &text, QWidget *parent = nullptr);
};

// A full-width light panel holding its views in a wrapping row.
class ChipStrip : public QWidget
{
    Q_OBJECT

public:
    explicit ChipStrip(const QList<QWidget *> &views, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class IconTextLine : public QWidget
{
    Q_OBJECT

public:
    IconTextLine(const QString &iconName, const QString &text, QWidget *parent = nullptr);
};

// A fully rounded pressable text; #315B9A when no colour is given.
class PillTextButton : public QLabel
{
    Q_OBJECT

public:
    PillTextButton(const QString &text, std::function<void()> onPress, std::optional<QColor> colour = std::nullopt,
                   QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onPress;
};

// The message centred and an outlined "重新加载" (view key "approval-reload-panel-retry").
class ReloadPanel : public QWidget
{
    Q_OBJECT

public:
    ReloadPanel(const QString &message, std::function<void()> onRetry, QWidget *parent = nullptr);
};

}  // namespace kestrin::approval
