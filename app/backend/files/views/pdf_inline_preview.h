#pragma once
// A PDF file shown inside the preview, with a page indicator and a reload after a load failure.
// It reports when the file has loaded or failed (after the event loop turns, so whoever made it
// can listen first); an owner that shows failures itself turns the own error view off. It can
// show the pages turned by quarter turns. The PDF engine is a module loaded by the first preview.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedLayout;

namespace kestrin::backend {

class PdfModuleViewer;

class PdfInlinePreview : public QWidget
{
    Q_OBJECT
public:
    // View key "message-pdf-inline-preview"; the viewer inside it "message-pdf-inline-preview-" +
    // generation, so a reload makes a new one.
    explicit PdfInlinePreview(QString path, QWidget *parent = nullptr);
    ~PdfInlinePreview() override;

    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    int generation() const { return m_generation; }
    QString errorText() const { return m_errorText; }

    void reload();
    // Off: a failure shows nothing here and is left to the owner (the failed signal).
    void setShowsOwnFailure(bool on) { m_showsOwnFailure = on; }
    // Clockwise quarter turns (0..3) of the pages shown.
    void setQuarterTurns(int turns);
    int quarterTurns() const { return m_quarterTurns; }

Q_SIGNALS:
    void loaded();
    // A description of the failure (may be empty) and the error text.
    void failed(const QString &description, const QString &errorText);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void releaseDocument();
    void onStatusChanged();
    void placeIndicator();
    void updateIndicator();
    void report(bool ok, const QString &description = {});
    void showTurnedPages();

    QString m_path;
    int m_currentPage = 1;
    int m_pageCount = 0;
    int m_generation = 0;
    QString m_errorText;
    QStackedLayout *m_stack;
    // The document and its view, from the PDF module; none when the module cannot be loaded.
    std::unique_ptr<PdfModuleViewer> m_viewer;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_error;
    QLabel *m_indicator;
    bool m_showsOwnFailure = true;
    int m_quarterTurns = 0;
    QPointer<QWidget> m_turned;
};

}  // namespace kestrin::backend
