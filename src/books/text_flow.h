#pragma once

#include <QString>
#include <QStringView>

// Builds the view's plain text from the pieces a reader finds: a paragraph per line, no empty lines,
// no spaces at either end of a line. Characters that show nothing (soft hyphens, zero-width marks, the
// byte order mark, control characters) are left out; a no-break space and a tab become a space.
class TextFlow {
public:
    // Markup text: every run of white space counts as one space, as in HTML and XML documents.
    void addText(QStringView text);
    // Text whose spaces are its own (RTF, PDF, preformatted HTML); line breaks in it end lines.
    void addLiteral(QStringView text);
    // Room for about this many characters, when the reader can tell.
    void reserve(qsizetype characters);
    // Ends the current line; nothing when it is empty.
    void endLine();

    // The text so far with the open line ended; the flow is empty afterwards.
    QString take();
    bool isEmpty() const { return text_.isEmpty(); }

private:
    void appendRun(QStringView run);

    // The lines so far, the open one last (without the spaces it may end in once it ends).
    QString text_;
    bool lineOpen_ = false;
    bool pendingSpace_ = false;
};
