#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

// A long XML document cut into pieces that are read side by side, for FB2: the cuts fall inside the
// first element named container directly under the root (the book's body), before an element named
// one of at, all of whose ancestors below the container are named within (sections). Each piece is
// closed with the elements open at its cut, and the next one reopens them (the root and the container
// with their own start tags), so the reader sees at every cut the structure it would have seen there.
// When all pieces are well-formed, so is the whole, and their texts in order are the whole's text.
//
// The tags are found by a light scan (comments, CDATA, processing instructions and quoted attribute
// values passed over). Nothing comes back when the document cannot be cut safely: a DTD with an
// internal subset (its entities must meet the XML reader whole), UTF-16, no place to cut, or anything
// the scan does not understand.
std::optional<std::vector<QByteArray>> cutXmlIntoPieces(const QByteArray& document, QByteArrayView container,
                                                        const std::vector<QByteArrayView>& at,
                                                        QByteArrayView within, int pieces);
