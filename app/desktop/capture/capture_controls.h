// The small views of the screenshot overlay: the error view, the dark hint chip, the tool button
// and the colour swatch of the toolbar, the toolbar's separator, the filled and plain text buttons
// and the white spinner. They hold no state of the capture; the overlay wires their actions.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;

namespace kestrin::desktop {

class CaptureActionButton;

// "截图读取失败" with the message (hidden when empty) and the filled button "返回".
class CaptureErrorView : public QWidget {
    Q_OBJECT
public:
    explicit CaptureErrorView(const QString &message, QWidget *parent = nullptr);
    QString message() const;
    CaptureActionButton *backButton() const { return m_back; }

Q_SIGNALS:
    void backRequested();

private:
    QLabel *m_message;
    CaptureActionButton *m_back;
};

// White text on a dark rounded chip.
class CaptureHintChip : public QWidget {
    Q_OBJECT
public:
    explicit CaptureHintChip(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// 34 × 42 button with a white 20 px icon (a round icon of the set); the selected one sits on a
// lighter ground. name is its accessible name and, unless a tooltip is given, its tooltip.
class CaptureToolButton : public QAbstractButton {
    Q_OBJECT
public:
    CaptureToolButton(const QString &iconName, const QString &name, const QString &tooltip = QString(),
                      QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    bool m_selected = false;
};

// An 18 px disc of the colour: a white ring when selected, else a faint grey ring. Its accessible
// name is "标注颜色：" and the colour's name.
class CaptureColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    CaptureColorSwatch(const QColor &color, const QString &colorName, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_selected = false;
};

// 14 × 24 with a 1 px vertical line between the toolbar's groups.
class CaptureToolbarSeparator : public QWidget {
    Q_OBJECT
public:
    explicit CaptureToolbarSeparator(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A text button of the overlay, filled or plain, with an optional leading icon (a round icon of
// the set).
class CaptureActionButton : public QAbstractButton {
    Q_OBJECT
public:
    CaptureActionButton(const QString &text, bool filled, QWidget *parent = nullptr);
    void setLeadingIcon(const QString &iconName);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_filled;
    QString m_iconName;
};

// White spinning ring shown while the capture is decoded.
class CaptureSpinner : public QWidget {
    Q_OBJECT
public:
    explicit CaptureSpinner(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_angle = 0;
    int m_timer = 0;
};

} // namespace kestrin::desktop
