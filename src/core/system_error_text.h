#pragma once

#include <QFileDevice>
#include <QString>

// What the operating system's error numbers mean, in the program's own language: the C library's texts
// follow the system's locale, which is English on many machines, and would put English words into the
// program's Russian messages. A number without a text of its own is named by its number.
QString systemErrorText(int error);

// The same for an error the toolkit found without one of the system's numbers.
QString fileDeviceErrorText(QFileDevice::FileError error);
