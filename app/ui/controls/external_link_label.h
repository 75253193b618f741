// A clickable entry that opens its link in the default browser.
#pragma once

#include <QLabel>

namespace kestrin::ui {

// Hands url to the desktop's URL launcher when it is an absolute http or https address;
// anything else (blank, unparsable, file:, custom schemes) does nothing. Returns whether the desktop
// took the link.
bool openExternalLink(const QString &url);

class ExternalLinkLabel : public QLabel {
    Q_OBJECT
public:
    ExternalLinkLabel(const QString &text, const QString &url, QWidget *parent = nullptr);

    void setUrl(const QString &url) { m_url = url; }
    QString url() const { return m_url; }

Q_SIGNALS:
    void activated(bool opened);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_url;
};

}  // namespace kestrin::ui
