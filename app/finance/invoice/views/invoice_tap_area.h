// A clickable area with rounded corners (12) that the invoice cards are built on: a left click
// inside it or Enter / Space while focused emits tapped().
#pragma once

#include <QFrame>

namespace kestrin::finance {

class InvoiceTapArea : public QFrame
{
    Q_OBJECT
public:
    explicit InvoiceTapArea(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace kestrin::finance
