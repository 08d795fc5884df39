// SPDX-License-Identifier: MIT
#include "patchwell/SystemProxy.h"

#include <QUrl>

QString ReduceProxyAddress(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // Without a scheme QUrl would read "host:3128" as scheme and path.
    const QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("http://") + trimmed);
    if (!url.isValid() || url.host().isEmpty()) {
        return {};
    }
    return url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
}

QString GetSystemProxy() {
    QString address = qEnvironmentVariable("http_proxy");
    if (address.trimmed().isEmpty()) {
        address = qEnvironmentVariable("HTTP_PROXY");
    }
    return ReduceProxyAddress(address);
}
