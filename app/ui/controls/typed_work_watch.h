// Tells whether the user changed a form since first touching it. The fields' values are taken
// the moment the first key, click or wheel reaches the form, so what the program filled in before
// (a loaded record, options, a prefill) is not typed work; later they are compared with what the
// fields hold now. Added or removed fields count as a change.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace kestrin::ui {

class TypedWorkWatch : public QObject
{
    Q_OBJECT
public:
    // Watches the fields inside form; it goes with the form.
    explicit TypedWorkWatch(QWidget *form);
    ~TypedWorkWatch() override;

    bool hasTypedWork() const;
    // What the fields hold now counts as untouched again (after a save kept the form open).
    void forgetTypedWork();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FieldValue {
        QPointer<QWidget> field;
        QString value;
        bool operator==(const FieldValue &other) const { return field == other.field && value == other.value; }
    };
    QList<FieldValue> fieldValues() const;
    void startWatching();

    QWidget *m_form;
    std::optional<QList<FieldValue>> m_touched;
};

}  // namespace kestrin::ui
