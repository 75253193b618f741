// One item of a business document section: an item row (text, optionally a link that opens in
// the browser) or, in an attachment section, an attachment tile with its open button.
#pragma once

#include "app/approval/card/business_card.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::approval {

QWidget *newBusinessEntryView(const BusinessCardItem &item, bool attachmentSection, QWidget *parent = nullptr);

// The row of a non-attachment item; pressable (opens its link) only with a link.
class BusinessEntryRow : public QWidget
{
    Q_OBJECT

public:
    explicit BusinessEntryRow(const BusinessCardItem &item, QWidget *parent = nullptr);
    bool pressable() const { return m_pressable; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    BusinessCardItem m_item;
    bool m_pressable;
    bool m_hovered = false;
};

class ApprovalAttachmentTile : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalAttachmentTile(const BusinessCardItem &item, QWidget *parent = nullptr);
    bool opening() const { return m_opening; }
    QPushButton *openButton() const { return m_open; }
    void setOpening(bool opening);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateButton();

    BusinessCardItem m_item;
    bool m_opening = false;
    QPushButton *m_open;
    kestrin::ui::ProgressRing *m_ring;
};

}  // namespace kestrin::approval
