#pragma once

#include <QStringView>

class MarkupSink;

enum class TolerantDialect {
    // Names lower-cased; script, style and the like hold raw text up to their end tag; old entity forms.
    Html,
    // Names as written (FB2 that is not well-formed XML).
    Xml,
};

// Reads markup as a browser would, without requiring well-formedness: unclosed and stray tags, bare
// "&" and "<", unquoted attributes. Comments, declarations and processing instructions are passed over.
// Builds no tree, so nesting costs nothing here.
void readTolerantMarkup(QStringView text, MarkupSink& sink, TolerantDialect dialect);
