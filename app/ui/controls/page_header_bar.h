// Header bar of a wide page: title, optional subtitle, and actions at the right end.
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace kestrin::ui {

class PageHeaderBar : public QWidget {
    Q_OBJECT
public:
    explicit PageHeaderBar(const QString &title, const QString &subtitle = {},
                           const QList<QWidget *> &actions = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // A subtitle that is empty after trimming hides the subtitle line and its gap.
    void setSubtitle(const QString &subtitle);
    // Replaces the actions (the bar takes ownership of the new ones; old ones are deleted).
    void setActions(const QList<QWidget *> &actions);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_gap;
    QHBoxLayout *m_actions;
};

}  // namespace kestrin::ui
