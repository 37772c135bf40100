#include "mainwindow/greeting.h"

#include "core/containment.h"
#include "mainwindow/registry_reader.h"
#include "reading/agent/inline_tags.h"

QString greetingText(const QString& speed, const QString& pitch, RegistryBackend& registry) {
    // The names are the account's, not ours: they reach the agent as the document's text does.
    QString owner = withoutSpeechTags(GetRegisteredOwner(registry));
    const QString organization = withoutSpeechTags(GetRegisteredOrganization(registry));
    // Linux registers no organization: "Привет Иван из организации " would end on nothing.
    if (organization.isEmpty()) {
        QString greeting = QStringLiteral("Привет ") + owner;
        while (greeting.endsWith(QLatin1Char(' ')))
            greeting.chop(1);
        return speed + pitch + greeting;
    }
    // "Иван" must not run into "из организации".
    if (!owner.isEmpty() && !owner.endsWith(QLatin1Char(' ')))
        owner += QLatin1Char(' ');
    return speed + pitch + QStringLiteral("Привет ") + owner + QStringLiteral("из организации ") +
           organization;
}

bool speakGreeting(const QString& speed, const QString& pitch, RegistryBackend& registry,
                   const std::function<void(const QString&)>& speak) {
    return contained([&] { speak(greetingText(speed, pitch, registry)); });
}
