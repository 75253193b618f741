#pragma once
// The frame of the registration and password-reset pages: a title bar with a back arrow and a
// narrow form (at most 560 wide, top centre) of labelled fields.

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kestrin::ui {
class ScrollableFormLayout;
}

namespace kestrin::backend {

class AccountFormPage : public QWidget
{
    Q_OBJECT
public:
    // keyPrefix names the page's views: keyPrefix + "-back", + "-title".
    AccountFormPage(const QString &title, const QString &keyPrefix, QWidget *parent = nullptr);

    bool isCompact() const { return m_compact; }
    const QString &keyPrefix() const { return m_keyPrefix; }

Q_SIGNALS:
    // The page asks to be closed; result is true after a successful submission.
    void closeRequested(bool result);

protected:
    // A field with its label inside at the left; view key keyPrefix + "-" + key. trailing (optional)
    // goes beside the field.
    QLineEdit *addField(const QString &key, const QString &label, const QString &hint, QWidget *trailing = nullptr);
    // Adds a view under the fields.
    void addFormWidget(QWidget *widget, Qt::Alignment alignment = {});
    void addFormSpacing(int pixels);
    // Enter in each field moves to the next; Enter in the last runs submit.
    void chainFields(const QList<QLineEdit *> &fields, const std::function<void()> &submit);

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyCompact(bool compact);

    QString m_keyPrefix;
    bool m_compact = false;
    QLabel *m_title;
    ui::ScrollableFormLayout *m_scroll;
    QWidget *m_form;
    QVBoxLayout *m_column;
    QList<QWidget *> m_fieldBoxes;
};

}  // namespace kestrin::backend
