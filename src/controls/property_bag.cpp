/*
 * Holds the properties in a vector of pairs searched from the front, which keeps their order.
 * writeProperty looks for the key before adding, so a key has at most one entry.
 */
#include "controls/property_bag.h"

#include <QStringList>

QVariant PropertyBag::readProperty(const QString& name, const QVariant& defaultValue) const {
    for (const auto& [key, value] : entries_) {
        if (key == name)
            return value;
    }
    return defaultValue;
}

void PropertyBag::writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) {
    auto entry = entries_.begin();
    while (entry != entries_.end() && entry->first != name)
        ++entry;
    // A value at its default leaves no entry, so a stale one must go too.
    if (value == defaultValue || (!value.isValid() && !defaultValue.isValid())) {
        if (entry != entries_.end())
            entries_.erase(entry);
        return;
    }
    // Overwriting keeps the key's place. A key erased by its default goes to the end when written
    // again: A, B, A at its default, then A anew gives B, A.
    if (entry != entries_.end())
        entry->second = value;
    else
        entries_.emplace_back(name, value);
}

bool PropertyBag::contains(const QString& name) const {
    for (const auto& entry : entries_) {
        if (entry.first == name)
            return true;
    }
    return false;
}

QStringList PropertyBag::keys() const {
    QStringList names;
    for (const auto& entry : entries_)
        names << entry.first;
    return names;
}
