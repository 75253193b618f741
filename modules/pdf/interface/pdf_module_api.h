// What the PDF module (data/libkestrin_pdf.so) offers the application: one document with its
// viewer, made by one C entry point. The module is loaded when the first PDF preview opens, so the
// application itself never links the PDF engine; this header is all the two share.
#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

class QWidget;

namespace kestrin::backend {

enum class PdfModuleStatus { Loading, Ready, Error };
enum class PdfModuleError { None, FileNotFound, InvalidFileFormat, IncorrectPassword, UnsupportedSecurityScheme, Other };

struct PdfModuleEvents
{
    std::function<void()> statusChanged;
    std::function<void(int)> currentPageChanged;  // 0-based
};

// Deleting it deletes its view as well (quietly: no events reach the application once it goes).
class PdfModuleViewer
{
public:
    virtual ~PdfModuleViewer() = default;
    // The multi-page view fitted to its width, with no parent until the caller gives it one.
    virtual QWidget *view() = 0;
    virtual void load(const QString &path) = 0;
    virtual PdfModuleStatus status() const = 0;
    virtual PdfModuleError error() const = 0;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    // The page drawn at the given size, turned clockwise by quarter turns (0..3).
    virtual QImage render(int page, QSize size, int quarterTurns) = 0;
};

inline constexpr const char *kPdfModuleFile = "libkestrin_pdf.so";
inline constexpr const char *kPdfModuleEntry = "kestrinCreatePdfViewer";
using PdfModuleFactory = PdfModuleViewer *(*)(PdfModuleEvents events);

}  // namespace kestrin::backend
