// A vertical scroll view for forms: a short form fills the available height, a tall one scrolls.
#pragma once

#include <QMargins>
#include <QScrollArea>

class QVBoxLayout;

namespace kestrin::ui {

// The narrow-form variant used by the registration and password-reset pages.
inline constexpr int kFormMaxContentWidth = 560;

class ScrollableFormLayout : public QScrollArea {
    Q_OBJECT
public:
    // maxContentWidth 0 lets the child take the full width; otherwise the child, at most that
    // wide, sits at the top centre.
    explicit ScrollableFormLayout(QWidget *child = nullptr, const QMargins &padding = {},
                                  int maxContentWidth = 0, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    void setPadding(const QMargins &padding);
    void setMaxContentWidth(int width);

    // Height the content area takes at least: viewport height less the vertical padding, not below 0.
    int minimumContentHeight() const;

private:
    void placeChild();

    QWidget *m_canvas;
    QVBoxLayout *m_layout;
    QWidget *m_child = nullptr;
    int m_maxContentWidth;
};

}  // namespace kestrin::ui
