// A spend form's attached files: one row per file with its name and a delete button, or a notice
// while there is none.
#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

class SpendAttachmentList : public QWidget
{
    Q_OBJECT

public:
    // keyPrefix + index names each row, keyPrefix + "delete-" + index its delete button.
    SpendAttachmentList(const QString &keyPrefix, const QString &emptyNotice, QWidget *parent = nullptr);
    // Rebuilds the rows when the names changed.
    void setNames(const QStringList &names);

Q_SIGNALS:
    void removeRequested(int index);

private:
    QString m_keyPrefix;
    QString m_emptyNotice;
    QStringList m_names;
    QVBoxLayout *m_rows;
    bool m_built = false;
};

// The "选择附件" button of a section's title row.
QPushButton *newPickAttachmentButton(const QString &key);

}  // namespace kestrin::finance
