#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

// The private channel between the application and the block editor's own
// process (velmora-blocks): the child's standard input carries the
// application's orders, its standard output the answers, one JSON object per
// line. The application is the child's only peer.
//
// Orders ("op"):
//   "embed"  window: the native window (decimal text) that the page's window joins
//   "resize" width, height: the page's size in logical pixels
//   "load"   language: loads the page in that language
//   "eval"   id, script: evaluates a script; answered by "result" with that id
//   "yield"  window: a control of the application's window took the keyboard:
//            the page's window gives up the keys, and the window system's input
//            focus where it holds it, to that window (decimal text)
//   "quit"   ends the child (so does the end of its input)
// Answers ("ev"):
//   "requested" address: the page's address, without its query, is loading
//   "loaded"    ok: the page finished loading (or could not start)
//   "result"    id, value: a script's result (encodeValue)
//   "key"       key: a key pressed in the page that is the application's ("Escape"
//               with nothing of the page's open)
//   "focus"     in: the page's window took the keys (a click into it), or gave them up
namespace brenlow::blockchannel {

inline constexpr char kEmbed[] = "embed";
inline constexpr char kResize[] = "resize";
inline constexpr char kLoad[] = "load";
inline constexpr char kEval[] = "eval";
inline constexpr char kYield[] = "yield";
inline constexpr char kQuit[] = "quit";
inline constexpr char kRequested[] = "requested";
inline constexpr char kLoaded[] = "loaded";
inline constexpr char kResult[] = "result";
inline constexpr char kKey[] = "key";
inline constexpr char kFocus[] = "focus";

// One message as a line.
QByteArray frame(const QJsonObject &message);
// The complete lines at the front of `buffer` as messages (removed from it);
// a line that is no JSON object is dropped.
QList<QJsonObject> take(QByteArray &buffer);

// A script's result as text and back, with its exact type (a whole number
// stays an int, no value stays an invalid QVariant).
QString encodeValue(const QVariant &value);
QVariant decodeValue(const QString &text);

} // namespace brenlow::blockchannel
