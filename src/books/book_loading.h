#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class BookReader;

// The book in the file at path, or nothing when it is no book (a plain text, or not a regular file: the
// text loading deals with those). A ".txt" file is always a plain text, whatever it holds. A book that
// cannot be read (damaged, encrypted, hostile, without text) raises a bookRefusal, whose description
// says why in Russian.
std::optional<Book> readBook(const QString& path, const BookLimits& limits = {});

// The same for bytes already read, under the given file name.
std::optional<Book> readBookBytes(const QString& fileName, const QByteArray& bytes,
                                  const BookLimits& limits = {});

// Every reader, in the order they are asked.
const std::vector<std::unique_ptr<BookReader>>& bookReaders();
