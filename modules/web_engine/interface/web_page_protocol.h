// What the application and the platform page program (data/kestrin_web_page) say to each other.
// The program runs the web engine in a process of its own, so the client never loads the engine
// or its OpenGL stack, and a crashed engine cannot take the client down. One compact JSON object
// per line, at most kWebPageMaxLineBytes with its newline: commands on the program's standard
// input, events on its standard output. The program keeps both pipes on descriptors of its own
// that the engine's processes do not inherit; the client ends a program that writes a longer line,
// and the program drops a message that would make one.
//
// Commands ("op"):
//   "init"        {window: native id of the client's host window, width, height, origin}:
//                 the page view goes into that window; navigation stays on the origin
//   "resize"      {width, height}
//   "background"  {colour: "#rrggbb"}
//   "denyPopups"  {}
//   "load"        {html}: the entry document
//   "focus"       {next: bool}: the keyboard goes to the page, at its first element (next) or last
//   "quit"        {} (end of input too)
// Events ("event"):
//   "ready"       {version}: the engine has started and loaded an empty page
//   "loading"     {value: bool}
//   "loadFailed"  {}
//   "message"     {value: object or text}: posted by a page of the platform's origin
//   "stopped"     {}: the page's renderer ended
//   "focusLeft"   {next: bool}: Tab (next) or Backtab went past the page's last or first element
//   "ended"       {cause: "quit", "endOfInput", "signal" or "clientGone"}: the program's last word.
//                 It ends within kWebPageEndingMs of the cause, and its engine's processes after it:
//                 it waits for nothing longer, and its main thread's own work of ending is far shorter
//                 (its tests allow twice that, for the sanitizers).
#pragma once

#include <QString>
#include <QUrl>

namespace kestrin::web_page {

inline constexpr const char *kWebPageProgram = "kestrin_web_page";
inline constexpr qsizetype kWebPageMaxLineBytes = 1024 * 1024;
inline constexpr int kWebPageEndingMs = 1000;

// "scheme://host:port" of an http(s) address, with the scheme's default port when none is
// written; empty for any other address. Two addresses are on one origin when these are equal.
inline QString webOrigin(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    if (defaultPort < 0 || url.host().isEmpty())
        return {};
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

}  // namespace kestrin::web_page
