#pragma once

#include "shell/widgets/PaintedTexts.h"

#include <Qsci/qsciscintilla.h>

#include <QString>

class QFrame;
class QLineEdit;

namespace brenlow {

// The coding page's Python editor: Python colouring on a light page, a
// gutter with line numbers, error marks and folding handles, indentation by
// two blanks. Its own keys: Enter indents the new line like the current one
// (two more after ":" or "{"), Tab / Shift+Tab indent and outdent, Ctrl+/
// comments or uncomments the selected lines, Ctrl+F opens a find bar (Enter
// finds the next match, Escape closes it), Ctrl+Z / Ctrl+Shift+Z undo and
// redo. Backspace in the blanks that begin a line removes four of them at once
// (extraBackspace). Only what the user types is an edit (userEdited); a
// program set by setProgram is not.
// A message that finds no other place may stand over the editor, clear of
// its lines of text where it can, and never over the lines the caret stands
// in while the user may type (PaintedTexts).
class PythonEditor : public QsciScintilla, public PaintedTexts {
    Q_OBJECT
public:
    static constexpr int kGutterWidth = 80;
    static constexpr int kIndent = 2;
    // The lines before and after the caret's that count as being typed.
    static constexpr int kTypingContext = 2;

    explicit PythonEditor(QWidget *parent = nullptr);

    // Replaces the text without counting as an edit; the undo history starts anew.
    void setProgram(const QString &text);
    // Replaces the text without counting as an edit, as one step that undo
    // takes back.
    void replaceProgram(const QString &text);
    bool isFindBarShown() const;
    // Marks the line (from 1) that an error report names in the gutter;
    // 0 clears the mark.
    void markErrorLine(int line);
    int errorLine() const { return m_errorLine; }
    // Closes the find bar; false when it was not open.
    bool closeFindBar();
    QLineEdit *findField() const { return m_findField; }
    // Read only (the program the blocks make, beside them), the editor shows
    // no caret of its own to mark the keyboard's focus: it draws the focus
    // ring then.
    void setReadOnly(bool readOnly) override;

    // How many more characters a Backspace removes before the caret, given
    // the caret's line and the line's text from its start to the caret before
    // the key: 3 when the line is not the first, everything up to and
    // including the character Backspace removes is white space and at least
    // three characters remain before the caret; otherwise 0.
    static int extraBackspace(int caretLine, const QString &prefixBeforeKey);
    // The indentation of a new line after `lineBeforeCaret`: its leading
    // blanks, two more when it ends (trailing blanks aside) with ":" or "{".
    static QString newLineIndent(const QString &lineBeforeCaret);
    // The lines with "# " added after their indentation, or removed when every
    // non-empty line already has it.
    static QStringList toggleComments(const QStringList &lines);

    // The lines in sight that hold text, from the text's start to its end.
    QList<QRect> paintedTextRects() const override;
    // While the editor takes typing: the caret's line and kTypingContext
    // lines either side of it, across the editor's width.
    QList<QRect> keptTextRects() const override;
    // The place of line `line` (from 0) in the editor, as wide as the text area.
    QRect lineRect(int line) const;

signals:
    // The user changed the text.
    void userEdited(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    void showFindBar();
    void hideFindBar();
    void findNextMatch();
    void commentSelection();
    void placeFindBar();

    bool m_programmatic = false;
    int m_caretLine = 0;
    int m_errorLine = 0;
    QFrame *m_findBar = nullptr;
    QLineEdit *m_findField = nullptr;
    QWidget *m_readOnlyRing = nullptr;
};

} // namespace brenlow
