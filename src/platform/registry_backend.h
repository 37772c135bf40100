#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <map>
#include <set>
#include <vector>

// The Windows registry calls the program uses (RegOpenKeyExA, RegQueryValueExA, RegCloseKey), with their
// semantics: numeric answers, a caller's buffer with the size passed in and out, ERROR_MORE_DATA when
// the buffer is too small. String values are bytes in the ANSI code page, Windows-1251 here, with their
// terminating zero byte(s) counted in the size.
class RegistryBackend {
public:
    using Handle = quintptr;

    static constexpr Handle HKEY_CLASSES_ROOT = 0x80000000;
    static constexpr Handle HKEY_CURRENT_USER = 0x80000001;
    static constexpr Handle HKEY_LOCAL_MACHINE = 0x80000002;
    static constexpr quint32 KEY_READ = 0x20019;

    static constexpr long ERROR_SUCCESS = 0;
    static constexpr long ERROR_FILE_NOT_FOUND = 2;
    static constexpr long ERROR_INVALID_HANDLE = 6;
    static constexpr long ERROR_MORE_DATA = 234;

    enum ValueType : quint32 {
        REG_NONE = 0,
        REG_SZ = 1,
        REG_EXPAND_SZ = 2,
        REG_BINARY = 3,
        REG_DWORD = 4,
        REG_DWORD_BIG_ENDIAN = 5,
        REG_LINK = 6,
        REG_MULTI_SZ = 7,
        REG_QWORD = 11,
    };

    virtual ~RegistryBackend() = default;

    // Opens subKey under root; ERROR_SUCCESS and *result set, or an error code and *result untouched.
    virtual long openKey(Handle root, const QString& subKey, quint32 access, Handle* result) = 0;
    // Reads a value. On entry *size is the size of data (data may be null to ask for the size only).
    // On success *type and *size hold the value's type and size in bytes. When the buffer is too small
    // the answer is ERROR_MORE_DATA with *type and *size (the size needed) set; the buffer's contents are
    // then unspecified. A missing value answers ERROR_FILE_NOT_FOUND with *type and *size untouched.
    virtual long queryValue(Handle key, const QString& valueName, quint32* type, char* data,
                            quint32* size) = 0;
    virtual long closeKey(Handle key) = 0;
};

// The Linux stand-in. Only "Software\Microsoft\Windows NT\CurrentVersion" under HKEY_LOCAL_MACHINE opens;
// it holds "RegisteredOwner", the account's full name (the first comma field of its GECOS entry, the
// login name when that is empty), and "RegisteredOrganization", an empty string. Both are type REG_SZ,
// encoded to Windows-1251 with "?" for characters the code page lacks. An account without a password
// entry has no "RegisteredOwner".
class LinuxRegistryBackend : public RegistryBackend {
public:
    LinuxRegistryBackend();
    long openKey(Handle root, const QString& subKey, quint32 access, Handle* result) override;
    long queryValue(Handle key, const QString& valueName, quint32* type, char* data, quint32* size) override;
    long closeKey(Handle key) override;

    // The full name as given by a GECOS field and a login name (both as the system stores them, UTF-8).
    static QString fullNameFromGecos(const QByteArray& gecos, const QByteArray& login);
    // Text in Windows-1251, "?" for each character (a surrogate pair is one) that the code page lacks.
    static QByteArray toAnsi(const QString& text);

private:
    std::map<QString, QByteArray> values_; // by lower-cased name, terminator included
    std::set<Handle> open_;
    Handle next_ = 1;
};

// Test double: keys and values in memory, values of any type and raw contents. Keeps count of the
// handles it gave out and of those closed, so tests can see that every opened key was closed.
class MemoryRegistryBackend : public RegistryBackend {
public:
    struct Value {
        quint32 type = REG_NONE;
        QByteArray data;
    };

    // Creates the key (empty) when absent. Keys are matched case-insensitively, as on Windows.
    void setKey(Handle root, const QString& subKey);
    void setValue(Handle root, const QString& subKey, const QString& valueName, quint32 type,
                  const QByteArray& data);
    // REG_SZ in Windows-1251 with its terminating zero.
    void setString(Handle root, const QString& subKey, const QString& valueName, const QString& text);

    long openKey(Handle root, const QString& subKey, quint32 access, Handle* result) override;
    long queryValue(Handle key, const QString& valueName, quint32* type, char* data, quint32* size) override;
    long closeKey(Handle key) override;

    int opened() const { return opened_; }
    int closed() const { return closed_; }
    int openKeys() const { return int(open_.size()); }
    // Every queryValue call, in order: the buffer size it was given (0 without a buffer).
    std::vector<quint32> querySizes;
    quint32 lastAccess = 0;

private:
    using Values = std::map<QString, Value>;
    static QString keyName(Handle root, const QString& subKey);
    std::map<QString, Values> keys_;
    std::map<Handle, QString> open_;
    Handle next_ = 1;
    int opened_ = 0;
    int closed_ = 0;
};
