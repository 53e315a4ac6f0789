/*
 * Turns a QScintilla widget into the Python editor: theme, gutter, find bar and its own handling
 * of some keys. Typed changes leave through userEdited, while setProgram and replaceProgram hold
 * m_programmatic up so that a text put in by code is not reported as the user's. keyPressEvent
 * decides what each key does and leaves the text rules for indenting, unindenting and commenting
 * to helpers that work on plain strings. The rectangles of lines, text and caret are given in the
 * editor's own coordinates, for placing things that stand over it.
 */
#include "PythonEditor.h"

#include "settings/Translations.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/PlaceKeeper.h"

#include <Qsci/qscilexerpython.h>

#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>

namespace brenlow {

namespace {

const QColor kText(QStringLiteral("#000000"));
const QColor kPaper(QStringLiteral("#F3F3F3"));
const QColor kKeyword(QStringLiteral("#F92672"));
const QColor kString(QStringLiteral("#E6DB74"));
const QColor kNumber(QStringLiteral("#AE81FF"));
const QColor kTitle(QStringLiteral("#A6E22E"));
const QColor kSymbol(QStringLiteral("#66D9EF"));
const QColor kComment(QStringLiteral("#75715E"));
constexpr int kFontSize = 16;
constexpr int kNumberFontSize = 16;
// Margins of the gutter: line numbers, error marks, folding handles.
constexpr int kNumbersMargin = 0;
constexpr int kMarksMargin = 1;
constexpr int kFoldMargin = 2;
constexpr int kMarksWidth = 12;
constexpr int kFoldWidth = 16;

// The size is in points, so the pixel height follows the screen's resolution.
QFont codeFont(int size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(size);
    return font;
}

} // namespace

PythonEditor::PythonEditor(QWidget *parent) : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("PythonEditor"));
    setAccessibleName(translate(QStringLiteral("Python")));
    // Hidden until setReadOnly(true) shows it.
    m_readOnlyRing = new FocusRingLayer(this, 0);
    m_readOnlyRing->hide();
    setUtf8(true);
    applyTheme();
    setIndentationsUseTabs(false);
    setIndentationWidth(kIndent);
    setTabWidth(kIndent);
    setAutoIndent(true);
    setBackspaceUnindents(false);
    setTabIndents(true);
    setCaretForegroundColor(Qt::black);
    setCaretWidth(2);
    setWrapMode(QsciScintilla::WrapNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // The horizontal scroll bar only for lines wider than the editor.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    // Tracking only ever widens the scroll range, so it has to start from the smallest width: the
    // bar then comes with the first line displayed that is too wide.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);

    // The gutter: right-aligned line numbers, error marks, folding handles.
    setMarginType(kNumbersMargin, QsciScintilla::NumberMargin);
    setMarginLineNumbers(kNumbersMargin, true);
    // The line numbers get what the other two margins leave (12 and 16 pixels), so the three
    // together are kGutterWidth wide.
    setMarginWidth(kNumbersMargin, kGutterWidth - kMarksWidth - kFoldWidth);
    setMarginType(kMarksMargin, QsciScintilla::SymbolMargin);
    setMarginWidth(kMarksMargin, kMarksWidth);
    // Marker 0 is the error mark that markErrorLine sets and clears.
    markerDefine(QsciScintilla::Circle, 0);
    setMarkerBackgroundColor(QColor(QStringLiteral("#DD2121")), 0);
    setFolding(QsciScintilla::BoxedTreeFoldStyle, kFoldMargin);
    // setFolding gives its margin a default width, so this width must be set after it.
    setMarginWidth(kFoldMargin, kFoldWidth);
    setMarginsFont(codeFont(kNumberFontSize));
    setMarginsBackgroundColor(kPaper);
    setMarginsForegroundColor(QColor(QStringLiteral("#8A8A8A")));
    setFoldMarginColors(kPaper, kPaper);

    // The find bar, over the editor's top right corner.
    m_findBar = new QFrame(this);
    m_findBar->setObjectName(QStringLiteral("PythonFindBar"));
    m_findBar->setStyleSheet(QStringLiteral("#PythonFindBar { background: white; border: 1px solid #BDBDBD; "
                                            "border-radius: 6px; }"));
    auto *row = new QHBoxLayout(m_findBar);
    row->setContentsMargins(6, 4, 6, 4);
    m_findField = new QLineEdit(m_findBar);
    m_findField->setObjectName(QStringLiteral("PythonFindField"));
    m_findField->setAccessibleName(translate(QStringLiteral("Find")));
    m_findField->setPlaceholderText(translate(QStringLiteral("Find")));
    m_findField->setMinimumWidth(220);
    row->addWidget(m_findField);
    m_findBar->hide();
    connect(m_findField, &QLineEdit::returnPressed, this, [this] { findNextMatch(); });
    m_findField->installEventFilter(this);

    // textChanged comes while the text is being replaced, which is why a flag held up during the
    // replacement is enough to tell code from typing. An undo or redo counts as the user's edit.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (!m_programmatic)
            emit userEdited(text());
    });

    // A message may stand over the editor where its page leaves no other
    // place: it is placed again as the caret goes to another line or the
    // lines scroll, so that it never covers the line being typed.
    setProperty(MessageBar::kCoverableProperty, true);
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) {
        if (line == m_caretLine)
            return;
        m_caretLine = line;
        PlaceKeeper::contentsMoved(this);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceKeeper::contentsMoved(this); });
}

// The line's rectangle right of the gutter, in the editor's coordinates. Scintilla answers in
// viewport coordinates, hence the shift at the end. A line scrolled off the top gets a negative
// top; nothing is clipped here, so callers cut the result to the viewport.
QRect PythonEditor::lineRect(int line) const
{
    const long start = positionFromLineIndex(line, 0);
    const int top = int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, start));
    const int height = int(SendScintilla(SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    int gutter = 0;
    for (int margin = 0; margin < margins(); ++margin)
        gutter += marginWidth(margin);
    const QRect inViewport(gutter, top, std::max(0, viewport()->width() - gutter), height);
    return inViewport.translated(viewport()->pos());
}

QList<QRect> PythonEditor::paintedTextRects() const
{
    QList<QRect> rects;
    const int first = firstVisibleLine();
    // LINESONSCREEN counts whole lines only; one more takes in a line cut off at the bottom.
    const int shown = int(SendScintilla(SCI_LINESONSCREEN)) + 1;
    for (int line = first; line < std::min(lines(), first + shown); ++line) {
        if (text(line).trimmed().isEmpty())
            continue;
        QRect place = lineRect(line);
        const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const int right = int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, end)) + viewport()->x();
        // The rectangle ends where the line's text ends, not at the editor's edge. Text scrolled
        // out to the left ends before the rectangle begins, which leaves it empty and drops it.
        place.setRight(std::min(place.right(), right));
        if (!place.isEmpty())
            rects.append(place & viewport()->geometry());
    }
    return rects;
}

// The band around the caret that has to stay readable while typing: the caret's line and
// kTypingContext lines on either side. With a line height of 20 and a context of 2, it would start
// 40 pixels above the caret's line and be 100 high, before it is cut to the viewport. A read-only
// editor takes no typing and keeps nothing free.
QList<QRect> PythonEditor::keptTextRects() const
{
    if (isReadOnly())
        return {};
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const QRect caret = lineRect(line);
    const int height = std::max(1, caret.height());
    const QRect band(caret.left(), caret.top() - kTypingContext * height, caret.width(),
                     (2 * kTypingContext + 1) * height);
    return {band & viewport()->geometry()};
}

void PythonEditor::applyTheme()
{
    // setLexer does not take ownership; the editor as parent deletes the lexer.
    auto *lexer = new QsciLexerPython(this);
    lexer->setDefaultPaper(kPaper);
    lexer->setDefaultColor(kText);
    lexer->setDefaultFont(codeFont(kFontSize));
    lexer->setFont(codeFont(kFontSize));
    lexer->setPaper(kPaper);
    // Without a style, setColor paints every style, so the colours of single styles must follow
    // it.
    lexer->setColor(kText);
    lexer->setIndentationWarning(QsciLexerPython::NoWarning);
    lexer->setColor(kKeyword, QsciLexerPython::Keyword);
    lexer->setColor(kString, QsciLexerPython::DoubleQuotedString);
    lexer->setColor(kString, QsciLexerPython::SingleQuotedString);
    lexer->setColor(kString, QsciLexerPython::TripleSingleQuotedString);
    lexer->setColor(kString, QsciLexerPython::TripleDoubleQuotedString);
    lexer->setColor(kString, QsciLexerPython::UnclosedString);
    lexer->setColor(kString, QsciLexerPython::HighlightedIdentifier);
    lexer->setColor(kString, QsciLexerPython::DoubleQuotedFString);
    lexer->setColor(kString, QsciLexerPython::SingleQuotedFString);
    lexer->setColor(kNumber, QsciLexerPython::Number);
    lexer->setColor(kTitle, QsciLexerPython::ClassName);
    lexer->setColor(kTitle, QsciLexerPython::FunctionMethodName);
    lexer->setColor(kSymbol, QsciLexerPython::Operator);
    lexer->setColor(kSymbol, QsciLexerPython::Decorator);
    lexer->setColor(kComment, QsciLexerPython::Comment);
    lexer->setColor(kComment, QsciLexerPython::CommentBlock);
    // Built-ins among the highlighted names, coloured like strings.
    setLexer(lexer);
    setPaper(kPaper);
    setColor(kText);
    // A line height of about 1.47 times the font size.
    SendScintilla(SCI_SETEXTRAASCENT, 3);
    SendScintilla(SCI_SETEXTRADESCENT, 3);
}

// Starts afresh with this program: the undo history goes too, so no undo can lead back to the text
// before it. To keep that way back, use replaceProgram.
void PythonEditor::setProgram(const QString &program)
{
    m_programmatic = true;
    setText(program);
    m_programmatic = false;
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void PythonEditor::replaceProgram(const QString &program)
{
    // setText() would empty the undo history: the whole text is replaced as
    // a selection instead, which a read-only editor refuses.
    const bool readOnly = isReadOnly();
    // The base class is called directly, so lifting the lock for a moment does not touch the
    // read-only ring.
    QsciScintilla::setReadOnly(false);
    m_programmatic = true;
    // Grouped, removing the old text and inserting the new are a single undo step. That undo runs
    // with m_programmatic down, so the text it brings back is reported through userEdited.
    beginUndoAction();
    selectAll();
    replaceSelectedText(program);
    endUndoAction();
    m_programmatic = false;
    QsciScintilla::setReadOnly(readOnly);
    setCursorPosition(0, 0);
}

void PythonEditor::setReadOnly(bool readOnly)
{
    QsciScintilla::setReadOnly(readOnly);
    m_readOnlyRing->setVisible(readOnly);
}

bool PythonEditor::isFindBarShown() const { return m_findBar->isVisible(); }

void PythonEditor::markErrorLine(int line)
{
    if (line == m_errorLine)
        return;
    markerDeleteAll(0);
    m_errorLine = line > 0 && line <= lines() ? line : 0;
    if (m_errorLine > 0)
        markerAdd(m_errorLine - 1, 0);
}

// Tells whether there was a bar to close, so that the page can spend an Escape on it and leave
// only on the next one.
bool PythonEditor::closeFindBar()
{
    if (m_findBar->isHidden())
        return false;
    hideFindBar();
    return true;
}

// How many blanks a Backspace removes beyond its usual one. Only a caret with nothing but blanks
// before it, below the first line, gets extra: after 4 blanks the answer is 3 and all four go,
// after 6 it is 3 and two stay, after 3 it is 0 and a single one goes.
int PythonEditor::extraBackspace(int caretLine, const QString &prefixBeforeKey)
{
    if (caretLine <= 0 || prefixBeforeKey.isEmpty())
        return 0;
    for (const QChar c : prefixBeforeKey)
        if (!c.isSpace())
            return 0;
    return prefixBeforeKey.size() - 1 >= 3 ? 3 : 0;
}

// The blanks that open the line after Enter: as many as the line began with, each tab counted as
// one space, and kIndent more when the text before the caret ends in ':' or '{'. Trailing blanks
// are ignored, so "  if x:  " gives 2 + kIndent; "if x: # note" gives 0, since it ends in the
// comment.
QString PythonEditor::newLineIndent(const QString &lineBeforeCaret)
{
    qsizetype blanks = 0;
    while (blanks < lineBeforeCaret.size() && (lineBeforeCaret[blanks] == QLatin1Char(' ') ||
                                               lineBeforeCaret[blanks] == QLatin1Char('\t')))
        ++blanks;
    QString indent(blanks, QLatin1Char(' '));
    QString trimmed = lineBeforeCaret;
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    if (trimmed.endsWith(QLatin1Char(':')) || trimmed.endsWith(QLatin1Char('{')))
        indent += QString(kIndent, QLatin1Char(' '));
    return indent;
}

// Uncomments only when every line with text is commented; otherwise each such line gets a "# ",
// the commented ones too. That makes a second toggle restore a mixed block: "a", "# b" becomes "#
// a", "# # b" and then "a", "# b" again. Blank lines pass unchanged, and the result has as many
// lines as the input, which commentSelection relies on.
QStringList PythonEditor::toggleComments(const QStringList &lines)
{
    bool allCommented = true;
    bool anyText = false;
    for (const QString &line : lines) {
        const QString body = line.trimmed();
        if (body.isEmpty())
            continue;
        anyText = true;
        if (!body.startsWith(QLatin1Char('#')))
            allCommented = false;
    }
    if (!anyText)
        return lines;
    QStringList result;
    for (const QString &line : lines) {
        // The number of leading blanks: "    x = 1" has 9 characters, 5 without them, so start is
        // 4 and the mark goes in front of the x.
        const qsizetype start = line.size() - QString(line).remove(QRegularExpression(QStringLiteral("^\\s+"))).size();
        if (line.trimmed().isEmpty()) {
            result.append(line);
        } else if (allCommented) {
            QString rest = line.mid(start + 1);
            if (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
            result.append(line.left(start) + rest);
        } else {
            result.append(line.left(start) + QStringLiteral("# ") + line.mid(start));
        }
    }
    return result;
}

void PythonEditor::keyPressEvent(QKeyEvent *event)
{
    // Other modifiers are masked out: Enter on the number pad carries the keypad modifier and
    // would otherwise not compare equal to NoModifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event->key();
    if (mods == Qt::ControlModifier && key == Qt::Key_F) {
        showFindBar();
        return;
    }
    if (key == Qt::Key_Escape && isFindBarShown()) {
        hideFindBar();
        return;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_Z) {
        undo();
        return;
    }
    if ((mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_Z) ||
        (mods == Qt::ControlModifier && key == Qt::Key_Y)) {
        redo();
        return;
    }
    // The branches below change the text themselves, so a read-only editor stops here and the base
    // class handles the key.
    if (isReadOnly()) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    // The second test takes in layouts where '/' sits on a key with another code.
    if (mods == Qt::ControlModifier && (key == Qt::Key_Slash || event->text() == QLatin1String("/"))) {
        commentSelection();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        int line = 0;
        int index = 0;
        getCursorPosition(&line, &index);
        if (hasSelectedText()) {
            removeSelectedText();
            // The removal may have moved the caret to another line, and the indent must come from
            // the line it is on now.
            getCursorPosition(&line, &index);
        }
        const QString before = text(line).left(index);
        replaceSelectedText(QStringLiteral("\n") + newLineIndent(before));
        return;
    }
    if (key == Qt::Key_Backspace && mods == Qt::NoModifier && !hasSelectedText()) {
        int line = 0;
        int index = 0;
        getCursorPosition(&line, &index);
        const QString prefix = text(line).left(index);
        const int extra = extraBackspace(line, prefix);
        if (extra == 0) {
            QsciScintilla::keyPressEvent(event);
            return;
        }
        beginUndoAction();
        // The key's own blank and the extra ones go together: with the caret at 6 and 3 extra,
        // columns 2 to 6 are removed.
        setSelection(line, index - 1 - extra, line, index);
        removeSelectedText();
        endUndoAction();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void PythonEditor::commentSelection()
{
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
    if (hasSelectedText()) {
        getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
        // A selection that ends before the first character of a line does not include that line.
        if (toIndex == 0 && toLine > fromLine)
            --toLine;
    } else {
        getCursorPosition(&fromLine, &fromIndex);
        toLine = fromLine;
    }
    QStringList lines;
    for (int l = fromLine; l <= toLine; ++l) {
        QString t = text(l);
        // Line ends stay out of the replacement, so the line numbers hold through the loop below.
        while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        lines.append(t);
    }
    const QStringList changed = toggleComments(lines);
    beginUndoAction();
    for (int l = fromLine; l <= toLine; ++l) {
        const QString old = lines[l - fromLine];
        setSelection(l, 0, l, old.size());
        replaceSelectedText(changed[l - fromLine]);
    }
    endUndoAction();
    // The changed lines are left selected whole, so pressing the keys again toggles the same
    // lines.
    setSelection(fromLine, 0, toLine, int(changed.back().size()));
}

void PythonEditor::resizeEvent(QResizeEvent *event)
{
    QsciScintilla::resizeEvent(event);
    placeFindBar();
}

// Keeps the bar 24 pixels from the right edge: an editor 600 wide with a bar of 240 puts it at
// 336. In an editor too narrow for that it starts at the left edge.
void PythonEditor::placeFindBar()
{
    m_findBar->adjustSize();
    m_findBar->move(std::max(0, width() - m_findBar->width() - 24), 8);
}

// A selection within one line becomes the search text; otherwise the last search stays in the
// field. The field's text is selected, so typing replaces it.
void PythonEditor::showFindBar()
{
    if (hasSelectedText() && !selectedText().contains(QLatin1Char('\n')))
        m_findField->setText(selectedText());
    m_findBar->show();
    placeFindBar();
    m_findBar->raise();
    m_findField->setFocus();
    m_findField->selectAll();
}

void PythonEditor::hideFindBar()
{
    m_findBar->hide();
    setFocus();
}

// A plain-text search that ignores case, matches inside words and goes on from the top after the
// last match. It starts at the caret, which a match leaves at its end, so each Enter moves on to
// the next one.
void PythonEditor::findNextMatch()
{
    const QString needle = m_findField->text();
    if (needle.isEmpty())
        return;
    findFirst(needle, false, false, false, true, true);
}

// While the user types in the find field, Escape arrives there and not at the editor; it is caught
// before the field sees it, and returning true ends it here.
bool PythonEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_findField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        hideFindBar();
        return true;
    }
    return QsciScintilla::eventFilter(watched, event);
}

} // namespace brenlow
