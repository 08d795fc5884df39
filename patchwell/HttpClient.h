// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

/// Proxy for the requests of one client. Only `UseProxy` switches it on; an empty host leaves the
/// request direct. The system's proxy variables are never consulted behind the caller's back.
struct THttpProxy {
    bool UseProxy = false;
    QString Host;
    int Port = 0; ///< 0: the proxy's default port
    QString UserName;
    QString Password;
};

/// What a server answered.
struct THttpResponse {
    long StatusCode = 0;       ///< 0 when no response arrived
    QString StatusLine;        ///< e.g. "HTTP/1.1 404 Not Found"; empty when no response arrived
    qint64 ContentLength = -1; ///< the announced Content-Length, -1 when missing or not a number
};

/// How long a request may take. A request that breaks a limit ends with a failure, so no server can keep
/// the updater waiting for good, however slowly it sends.
struct THttpLimits {
    int ConnectSeconds = 30;
    /// The end of the whole request, whatever was received by then; none when empty. Several requests
    /// may share one deadline (all requests of a check).
    std::optional<std::chrono::steady_clock::time_point> Deadline;
    /// A transfer slower than this many bytes a second over StallSeconds ends.
    int LowSpeedBytes = 512;
    int StallSeconds = 60;
};

/// Plain HTTP requests on libcurl: HEAD for status and announced length, GET streamed into a sink.
/// Redirects are not followed and only http and https are spoken. One client per thread.
class THttpClient {
public:
    /// Receives the body in pieces; false (with a German reason) ends the transfer.
    using TSink = std::function<bool(QByteArrayView piece, QString* error)>;
    /// Called after every piece with the number of body bytes received so far.
    using TProgress = std::function<void(qint64 received)>;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void SetProxy(const THttpProxy& proxy) { mProxy = proxy; }
    const THttpProxy& Proxy() const { return mProxy; }
    void SetLimits(const THttpLimits& limits) { mLimits = limits; }
    const THttpLimits& Limits() const { return mLimits; }

    /// HEAD request. True when a response arrived (whatever its status); false with a German reason when
    /// the server could not be reached.
    bool Head(const QString& url, THttpResponse* response, QString* error);

    /// GET request whose body goes to `sink`. True only for status 200 with the whole body received and
    /// accepted by the sink. `cancel` (may be nullptr) is read while the transfer runs and while it waits
    /// for data; once set the transfer ends within about a second with a failure.
    bool Get(const QString& url, const TSink& sink, const TProgress& progress,
             const std::atomic<bool>* cancel, THttpResponse* response, QString* error);

private:
    THttpProxy mProxy;
    THttpLimits mLimits;
};
