// The cards the spend forms put into their body and side panel. Each shows what it is given; the
// form rebuilds the side cards after every change.
#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace kestrin::finance {

// A white rounded card: accent bar and bold title, an optional trailing view, then the body.
class FinanceFormSectionCard : public QFrame
{
    Q_OBJECT

public:
    FinanceFormSectionCard(const QString &title, QWidget *body, QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

// "当前类型": name, description and tags as pills.
QWidget *newFinanceTypeCard(const QString &name, const QString &description, const QStringList &tags);
// Label and value lines with a divider between consecutive ones.
QWidget *newFinanceOverviewCard(const QString &title, const QList<QPair<QString, QString>> &rows);
struct SubmissionCheck
{
    QString label;
    bool passed = false;
};
// "提交检查": a green check when passed, a red cross and red text when not.
QWidget *newSubmissionCheckCard(const QList<SubmissionCheck> &items);
QWidget *newFinanceNoticeBox(const QString &text);

struct FinanceChoice
{
    QString title;
    QString description;
    QString icon;
    QColor iconColour;
    QColor iconBackground;
};
// One tap target: icon square, title and forward arrow, the description in at most two lines.
class FinanceChoiceCard : public QFrame
{
    Q_OBJECT

public:
    explicit FinanceChoiceCard(const FinanceChoice &choice, QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace kestrin::finance
