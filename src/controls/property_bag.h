#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

// The host's store of a control's properties: values under keys, kept in the order written. Keys are
// case-sensitive, so "Font" and "FONT" are two entries. A value equal to its default is not written,
// and reading a key that is absent gives the default.
class PropertyBag {
public:
    QVariant readProperty(const QString& name, const QVariant& defaultValue = {}) const;
    void writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = {});

    bool contains(const QString& name) const;
    // The keys in the order they were first written.
    QStringList keys() const;
    void clear() { entries_.clear(); }

private:
    std::vector<std::pair<QString, QVariant>> entries_;
};
