#include "app/ui/controls/text_length_cap.h"

#include <QPlainTextEdit>

namespace kestrin::ui {

void capPlainTextLength(QPlainTextEdit *edit, int maxLength)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
        const QString text = edit->toPlainText();
        if (text.size() > maxLength) {
            edit->setPlainText(text.left(maxLength));
            edit->moveCursor(QTextCursor::End);
        }
    });
}

}  // namespace kestrin::ui
