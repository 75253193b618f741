// The small switch of the red lines' tax basis: a 28 × 16 fully rounded track, blue with the knob
// at the right when on, grey with the knob at the left when off; colour and knob move over 180 ms.
#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace kestrin::finance {

class RedTaxBasisSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RedTaxBasisSwitch(QWidget *parent = nullptr);

    // Shows the state without animating (the first show, or a state set from outside).
    void setOn(bool on, bool animated);
    QSize sizeHint() const override { return {28, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_motion;
    qreal m_position = 0;  // 0 off … 1 on
};

}  // namespace kestrin::finance
