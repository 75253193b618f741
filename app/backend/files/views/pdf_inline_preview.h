#pragma once
// A PDF file shown inside the preview, with a page indicator and a reload after a load failure.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedLayout;

namespace kestrin::backend {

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void releaseDocument();
    void onStatusChanged();
    void placeIndicator();
    void updateIndicator();

    QString m_path;
    int m_currentPage = 1;
    int m_pageCount = 0;
    int m_generation = 0;
    QString m_errorText;
    QStackedLayout *m_stack;
    QPointer<QPdfDocument> m_document;
    QPointer<QPdfView> m_view;
    QPointer<QWidget> m_error;
    QLabel *m_indicator;
};

}  // namespace kestrin::backend
