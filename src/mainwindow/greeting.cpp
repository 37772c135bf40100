#include "mainwindow/greeting.h"

#include "core/containment.h"
#include "mainwindow/registry_reader.h"

QString GreetingText(const QString& speed, const QString& pitch, RegistryBackend& registry) {
    QString owner = GetRegisteredOwner(registry);
    // "Иван" must not run into "из организации".
    if (!owner.isEmpty() && !owner.endsWith(QLatin1Char(' ')))
        owner += QLatin1Char(' ');
    const QString organization = GetRegisteredOrganization(registry);
    return speed + pitch + QStringLiteral("Привет ") + owner + QStringLiteral("из организации ") +
           organization;
}

bool SpeakGreeting(const QString& speed, const QString& pitch, RegistryBackend& registry,
                   const std::function<void(const QString&)>& speak) {
    return Contained([&] { speak(GreetingText(speed, pitch, registry)); });
}
