#pragma once

#include <QString>
#include <stdexcept>

// The one failure type of the program: a number and a description.
class RuntimeError : public std::runtime_error {
public:
    enum Number {
        InvalidCall = 5,
        TypeMismatch = 13,
        Overflow = 6,
        FileNotFound = 53,
        PathFileAccess = 75,
        InvalidFileFormat = 321,
        InvalidPropertyValue = 380,
        UnsupportedValueType = 1001,
    };

    RuntimeError(int number, const QString& description);

    int number() const { return number_; }
    QString description() const { return description_; }
    // "Error 53: File not found: /x", the form messages show.
    QString message() const;

private:
    int number_;
    QString description_;
};
