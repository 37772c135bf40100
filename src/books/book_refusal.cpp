/*
 * Wraps a reason as an error of the invalid file format kind.
 */
#include "books/book_refusal.h"

RuntimeError bookRefusal(const QString& reason) {
    return RuntimeError(RuntimeError::InvalidFileFormat, reason);
}
