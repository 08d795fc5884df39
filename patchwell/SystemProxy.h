// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// The proxy of the system's Internet settings as "host:port" (or "host"); empty when the system is set
/// to direct access. On systems other than Windows that is the http_proxy (or HTTP_PROXY) variable.
QString GetSystemProxy();

/// A proxy address as the variables hold it ("http://user:secret@proxy.local:3128/") reduced to
/// "host:port", or "host" without a port; empty for an empty or unreadable address.
QString ReduceProxyAddress(const QString& address);
