#pragma once

#include <QString>
#include <functional>

class RegistryBackend;

// The spoken greeting: Speed, Pitch, "Привет ", the owner, "из организации ", the organization. A
// space follows a non-empty owner that does not already end with one. The names carry no speech tags of
// their own (a backslash in them is spoken as a space). An empty organization (Linux registers none)
// leaves out "из организации " as well: "Привет Иван". Raises RuntimeError 1001 when either value is
// missing or unreadable.
QString greetingText(const QString& speed, const QString& pitch, RegistryBackend& registry);

// Startup's greeting step: speaks the greeting, or nothing at all when either value cannot be read.
// Returns whether it spoke.
bool speakGreeting(const QString& speed, const QString& pitch, RegistryBackend& registry,
                   const std::function<void(const QString&)>& speak);
