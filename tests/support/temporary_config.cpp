/*
 * Redirects settings twice over: the variable serves code and children that read it, setPath
 * serves QSettings in this process for both formats.
 */
#include "support/temporary_config.h"

#include <QSettings>

TemporaryConfig::TemporaryConfig()
    : previousXdg_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
}

TemporaryConfig::~TemporaryConfig() {
    // An empty earlier value counts as unset, so the variable is then removed.
    if (previousXdg_.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previousXdg_);
}

QProcessEnvironment TemporaryConfig::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
    return env;
}
