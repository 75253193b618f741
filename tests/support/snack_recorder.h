// Every snack bar text shown over a window, in the order shown. A snack bar goes after a few
// seconds or when a newer one replaces it, so a check of what is visible now can miss a notice that
// was shown while the machine was busy; a test that waits for a notice waits on this record instead:
//
//     SnackRecorder snacks{&window};
//     ... press ...
//     EVENTUALLY_TRUE(snacks.takeShown("已保存"), 3000) << snacks.shownList().toStdString();
#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace kestrin::testing {

class SnackRecorder : public QObject
{
public:
    // Records the bars shown over window; over any window when it is null.
    explicit SnackRecorder(QWidget *window = nullptr) : m_window(window), m_anyWindow(window == nullptr)
    {
        qApp->installEventFilter(this);
    }
    ~SnackRecorder() override { qApp->removeEventFilter(this); }
    SnackRecorder(const SnackRecorder &) = delete;
    SnackRecorder &operator=(const SnackRecorder &) = delete;

    // The texts shown so far, oldest first.
    const QStringList &shown() const { return m_shown; }
    QString shownList() const { return QStringLiteral("snack bars shown: [") + m_shown.join(QStringLiteral(" | ")) + QLatin1Char(']'); }
    // A point in the record for shownSince: what is shown after it.
    int mark() const { return int(m_shown.size()); }
    bool shownSince(int mark, const QString &text) const { return m_shown.mid(mark).contains(text); }
    // Whether text was shown after the bar the previous take found, and if so moves past it:
    // checks in a row each find their own bar, so a notice shown twice is found twice.
    bool takeShown(const QString &text)
    {
        return takeShownWhere([&text](const QString &shown) { return shown == text; });
    }
    bool takeShown(const char *text) { return takeShown(QString::fromUtf8(text)); }
    // The same for the first later text that matches; taken() then reads it.
    template <typename Matches>
    bool takeShownWhere(Matches matches)
    {
        for (qsizetype at = m_taken; at < m_shown.size(); ++at) {
            if (matches(m_shown.at(at))) {
                m_taken = at + 1;
                return true;
            }
        }
        return false;
    }
    // The text the last successful take found.
    QString taken() const { return m_taken > 0 ? m_shown.at(m_taken - 1) : QString(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched->objectName() == QLatin1String("desktop-snack-bar-text")) {
            auto *label = qobject_cast<QLabel *>(watched);
            if (label && (m_anyWindow || (m_window && label->window() == m_window.data())))
                m_shown.append(label->text());
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_anyWindow;
    QStringList m_shown;
    qsizetype m_taken = 0;
};

}  // namespace kestrin::testing
