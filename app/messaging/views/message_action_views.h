// The small views of the message actions: a row of the action sheet, the label of a context-menu
// item and the "已复制" toast.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace kestrin::messaging {

// A row of the message action sheet: icon in its colour and the label; the tap highlight is rounded
// (radius 14) at the top corners of the first row and the bottom corners of the last.
class MessageActionSheetRow : public QWidget {
    Q_OBJECT
public:
    MessageActionSheetRow(const QString &iconName, const QColor &iconColour, const QString &label,
                          std::function<void()> onTap, bool firstRow, bool lastRow, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    QColor m_iconColour;
    QString m_label;
    std::function<void()> m_onTap;
    bool m_firstRow;
    bool m_lastRow;
    bool m_pressed = false;
    bool m_hovered = false;
};

// The icon and label of a desktop context-menu item; both red (#C83B36) when destructive.
class MessageMenuItemLabel : public QWidget {
    Q_OBJECT
public:
    MessageMenuItemLabel(const QString &iconName, const QString &label, bool destructive, QWidget *parent = nullptr);
    QColor labelColour() const;
};

// A 96 × 34 box (view key "desktop-copy-toast") with a dark card, a check icon and "已复制";
// it lets pointer input through.
class CopiedToast : public QWidget {
    Q_OBJECT
public:
    explicit CopiedToast(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace kestrin::messaging
