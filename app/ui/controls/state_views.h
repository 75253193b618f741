// Shared loading, error and empty states of pages and lists.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrin::ui {

// Spinning progress ring in the theme's progress colours.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 32, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Draws the ring in this colour (its track faint) instead of the theme's, e.g. white on a filled button.
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    int m_angle = 0;
    int m_timer = 0;
};

// A progress ring in the centre, with an optional line under it.
class LoadingStateView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingStateView(const QString &text = {}, QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text;
};

// The error text and a "重试" button; the button's view key is "state-view-retry".
class ErrorStateView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorStateView(const QString &message = {}, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_message;
    QPushButton *m_retry;
};

// A quiet centred text for an empty list or page.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(const QString &text, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};

}  // namespace kestrin::ui
