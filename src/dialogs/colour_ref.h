#pragma once

#include <QColor>
#include <QtGlobal>

// The program's colours are 0x00BBGGRR: red in the low byte. The top byte is ignored on the way in.
inline QColor colourFromRef(quint32 ref) {
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

inline quint32 refFromColour(const QColor& colour) {
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}
