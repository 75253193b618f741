// One attachment of a business document in the compact detail: type icon and colour, name, the
// facts line, and a chevron; pressing it opens the address (a spinner meanwhile).
#pragma once

#include "app/approval/card/business_card.h"
#include "app/approval/start/attachment_link_opener.h"

#include <QWidget>

class QLabel;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::approval {

class CompactAttachmentTile : public QWidget
{
    Q_OBJECT

public:
    // View key "mobile-approval-attachment-" + the item title. An empty launcher is the desktop's.
    CompactAttachmentTile(const BusinessCardItem &item, kestrin::ui::ApprovalBusinessScene scene,
                          AttachmentLinkOpener::Launcher launcher = {}, QWidget *parent = nullptr);

    bool pressable() const;
    const AttachmentLinkOpener &opener() const { return *m_opener; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showOpening();

    BusinessCardItem m_item;
    AttachmentLinkOpener *m_opener;
    QLabel *m_trailing;
    kestrin::ui::ProgressRing *m_ring;
};

}  // namespace kestrin::approval
