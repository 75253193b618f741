#pragma once
// Line icons of the sign-in pages, painted in a given colour.

#include <QColor>
#include <QIcon>

namespace kestrin::backend {

enum class LoginGlyph { server, phone, lock, eyeOpen, eyeClosed, back, error };

QIcon loginGlyphIcon(LoginGlyph glyph, const QColor &color, int size);

}  // namespace kestrin::backend
