// The editor's two choice sheets. The mood sheet sets the mood with one tap. The tag sheet works
// on its own copy of the tags (at most 4; the options, then chosen tags outside them; a custom tag
// of at most 8 characters) and hands it back only through "完成".
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrin::chronicle {

// Shows the mood sheet ("desktop-chronicle-mood-sheet"); choose runs with the tapped mood.
void showMoodPicker(QWidget *anchor, const QString &current, std::function<void(const QString &)> choose);

class TagPickerBody : public QWidget
{
    Q_OBJECT
public:
    TagPickerBody(QStringList options, QStringList tags, QWidget *parent = nullptr);
    const QStringList &workingSet() const { return m_working; }
    // Adds the trimmed input when it is new, not blank and there is room; clears the field then.
    void addTypedTag();

Q_SIGNALS:
    void finished(const QStringList &tags);

private:
    void toggle(const QString &tag);
    void rebuild();

    QStringList m_options;
    QStringList m_working;
    QLabel *m_count;
    QWidget *m_chips;
    QLineEdit *m_input;
    QPushButton *m_add;
};

// Shows the tag sheet ("desktop-chronicle-tag-sheet"); done runs with the first four of the
// working set when "完成" is pressed.
void showTagPicker(QWidget *anchor, const QStringList &options, const QStringList &tags,
                   std::function<void(const QStringList &)> done);

}  // namespace kestrin::chronicle
