#include "books/book_refusal.h"

RuntimeError BookRefusal(const QString& reason) {
    return RuntimeError(RuntimeError::InvalidFileFormat, reason);
}
