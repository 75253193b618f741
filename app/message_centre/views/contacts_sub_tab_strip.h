#pragma once
// The contacts tab's category strip: "企业通讯录", "我的好友", "好友申请" in an enterprise space,
// "我的好友", "好友申请" in a personal one; the requests chip carries the pending count and turns
// to its attention colours while requests wait.

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace kestrin::message_centre {

// One chip (view key "contacts-sub-tab-<index>").
class ContactsSubTabChip : public QAbstractButton {
    Q_OBJECT
public:
    ContactsSubTabChip(const QString &label, QWidget *parent = nullptr);
    void setState(bool selected, const QString &badge, bool attention);
    bool isSelected() const { return m_selected; }
    bool isAttention() const { return m_attention; }
    QString badge() const { return m_badge; }
    // The chip's background, border (invalid for none) and text colours for its state.
    QColor backgroundColour() const;
    QColor borderColour() const;
    QColor textColour() const;
    QSize sizeHint() const override { return {100, 34}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
    bool m_attention = false;
    QString m_badge;
};

class ContactsSubTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit ContactsSubTabStrip(QWidget *parent = nullptr);
    void setState(int selectedIndex, int pendingCount, bool personalSpace);
    QList<ContactsSubTabChip *> chips() const { return m_chips; }

Q_SIGNALS:
    void selected(int index);

private:
    QList<ContactsSubTabChip *> m_chips;
    bool m_personal = false;
    bool m_built = false;
};

}  // namespace kestrin::message_centre
