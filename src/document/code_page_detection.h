#pragma once

#include <QString>

class TextView;

// Tells a DOS (CP866) text read as Windows-1251 from a Windows one by its first characters: "DOS" when
// one of the first 200 characters has the Windows-1251 byte 160, 165, 173 or 174 (the CP866 letters
// а, е, н, о), else "WIN".
QString DetectCodePage(const QString& text);
// Reads only the first 200 characters of the view.
QString DetectCodePage(const TextView& view);

constexpr int CodePageSampleLength = 200;
