// The card in which a moment is written or changed: header, the weather-and-place strip, the
// optional title, the text, mood and tags, the photo strip, and the photo and save buttons. It
// is rebuilt from the page state's editor fields on every change.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrin::chronicle {

class ChroniclePageState;
class EditorPhotoStrip;

class MomentEditorCard : public QWidget
{
    Q_OBJECT
public:
    explicit MomentEditorCard(ChroniclePageState *state, QWidget *parent = nullptr);

private:
    void sync();
    void openMoodSheet();
    void openTagSheet();

    QPointer<ChroniclePageState> m_state;
    QLabel *m_heading;
    QPushButton *m_titleToggle;
    QPushButton *m_cancelEdit;
    QPushButton *m_date;
    QPushButton *m_weather;
    QPushButton *m_place;
    QWidget *m_titleBox;
    QLineEdit *m_title;
    QLabel *m_titleCounter;
    QPlainTextEdit *m_content;
    QLabel *m_contentCounter;
    QPushButton *m_mood;
    QPushButton *m_tags;
    EditorPhotoStrip *m_photos;
    QPushButton *m_addPhoto;
    QPushButton *m_save;
};

}  // namespace kestrin::chronicle
