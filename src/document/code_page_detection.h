#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

class TextView;

// Tells a DOS (CP866) text read as Windows-1251 from a Windows one by its first characters: "DOS" when
// one of the first 200 characters has the Windows-1251 byte 160, 165, 173 or 174 (the CP866 letters
// а, е, н, о), else "WIN".
QString detectCodePage(const QString& text);
// Reads only the first 200 characters of the view.
QString detectCodePage(const TextView& view);

constexpr int CodePageSampleLength = 200;

// The text of a file's bytes when they are taken for UTF-8; nothing when they are left to the single-byte
// code pages. They are UTF-8 when they begin with the UTF-8 byte order mark (which is dropped), or when
// they hold multi-byte sequences and
// - at most a few bytes that are not UTF-8 (one, and one more per eight multi-byte characters): a file cut
//   in the middle of a character, or a stray byte, is still UTF-8, each bad byte shown as U+FFFD;
// - the characters they give are plausible for a Russian or Latin text (at most a quarter of them from
//   other scripts than Cyrillic and Latin, signs and emoji being at home anywhere), or there are so many
//   multi-byte characters that no single-byte text holds them by accident. A short CP866 text in lower
//   case can be valid UTF-8 ("сам сон" reads as two characters of far-off scripts); it is not taken.
std::optional<QString> decodeUtf8Text(QByteArrayView bytes);
