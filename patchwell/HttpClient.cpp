// SPDX-License-Identifier: MIT
#include "patchwell/HttpClient.h"

#include "support/SystemErrorText.h"

#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// curl_global_init has to finish before any easy handle is created; call_once runs it for the
// first THttpClient built on any thread, and a constructor on another thread waits until that
// first call has returned.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets TCurl own an easy handle, so every early return in Head and Get releases it through
// curl_easy_cleanup.
struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using TCurl = std::unique_ptr<CURL, TCurlDeleter>;

/// State shared with the curl callbacks of one request.
struct TTransfer {
    // Needed by onBody, which asks this handle for the response code while the body is arriving.
    CURL* curl = nullptr;
    THttpResponse* response = nullptr;
    // Sink, progress and cancel point at Get's arguments, which outlive curl_easy_perform; Head
    // leaves all three null.
    const THttpClient::TSink* sink = nullptr;
    const THttpClient::TProgress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    // Counts only bytes the sink accepted, so progress never reports a piece that was refused.
    qint64 received = 0;
    // Kept so Get can report the sink's own reason instead of the write error curl returns once
    // onBody refuses a piece.
    QString sinkError;
    // Set when a body arrives under a status other than 200.
    bool wrongStatus = false;
};

// A null cancel pointer means the request cannot be cancelled.
bool cancelled(const TTransfer& transfer) {
    return transfer.cancel != nullptr && transfer.cancel->load();
}

// curl hands over one header line per call, with its line ending and without a terminating NUL, so
// it is copied with its length and trimmed; returning anything but `length` would abort the
// transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t length = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(length)).trimmed();
    // Every response (also an interim "100 Continue") starts with its status line; the last one counts.
    if (line.startsWith("HTTP/")) {
        transfer->response->StatusLine = QString::fromLatin1(line);
    }
    return length;
}

// Returning anything but `length` makes curl stop with a write error; Get then checks cancel,
// sinkError and wrongStatus before curl's code, so the real reason is reported.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t length = size * count;
    if (cancelled(*transfer)) {
        return 0;
    }
    // Checked for every piece; by the time body data arrives the headers are complete, so the code
    // is already known.
    long status = 0;
    curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        // An error page is no file: nothing of it reaches the sink.
        transfer->wrongStatus = true;
        return 0;
    }
    if (transfer->sink != nullptr &&
        !(*transfer->sink)(QByteArrayView(data, static_cast<qsizetype>(length)), &transfer->sinkError)) {
        return 0;
    }
    // Example: pieces of 16384 and then 1000 bytes report 16384 and then 17384.
    transfer->received += static_cast<qint64>(length);
    // `progress` may hold an empty std::function, which must not be called.
    if (transfer->progress != nullptr && *transfer->progress) {
        (*transfer->progress)(transfer->received);
    }
    return length;
}

// curl calls this regularly, also while no data arrives, so a set cancel flag ends a stalled
// transfer too; a non-zero return aborts it.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return cancelled(*static_cast<TTransfer*>(user)) ? 1 : 0;
}

/// Milliseconds left until `limits`' deadline (at least 1, as 0 would mean none to curl); 0 without one.
long remainingMilliseconds(const THttpLimits& limits) {
    if (!limits.Deadline) {
        return 0;
    }
    // Example: a deadline 2500 ms ahead gives 2500; one already passed gives a negative count,
    // clamped to 1 so curl times out at once instead of running without a limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*limits.Deadline -
                                                                            std::chrono::steady_clock::now());
    return std::max<long>(1, static_cast<long>(left.count()));
}

// The proxy strings are converted into the caller's buffers, which live until curl_easy_perform
// has returned.
void applyCommonOptions(CURL* curl, const QByteArray& url, const THttpProxy& proxy, const THttpLimits& limits,
                        TTransfer* transfer, QByteArray* proxyHost, QByteArray* proxyUser,
                        QByteArray* proxyPassword) {
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Any other scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which networkReason words for the
    // user.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx answer stays the final response; Get reports it as a status other than 200.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl's timeouts from using signals, which matters because the client runs on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.ConnectSeconds));
    // Computed once, when the request is set up; 0 means no overall limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remainingMilliseconds(limits));
    // Below LowSpeedBytes a second for StallSeconds, curl ends with a timeout: with the defaults,
    // under 512 bytes a second for 60 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.LowSpeedBytes));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.StallSeconds));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer);
    // Without this, onProgress would never be called and a cancel would only be noticed when data
    // arrives.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
    // UseProxy with an empty host falls through to the direct connection below.
    if (proxy.UseProxy && !proxy.Host.isEmpty()) {
        *proxyHost = proxy.Host.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost->constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        // Port 0 leaves the port to curl's default for the proxy.
        if (proxy.Port > 0) {
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port));
        }
        if (!proxy.UserName.isEmpty()) {
            *proxyUser = proxy.UserName.toUtf8();
            *proxyPassword = proxy.Password.toUtf8();
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser->constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword->constData());
        }
    } else {
        // An empty proxy also switches off curl's own reading of http_proxy and friends.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
}

/// Why a request failed, in German: libcurl's own texts are English.
QString networkReason(CURL* curl, CURLcode code) {
    // The system error of the last failed connect or transfer; it is appended only for connect,
    // send/receive and unknown codes.
    long systemError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &systemError);
    const QString system = systemError != 0
                               ? QStringLiteral(" (%1)").arg(SystemErrorText(static_cast<int>(systemError)))
                               : QString();
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Zeitlimit überschritten: Der Server antwortet nicht oder sendet zu langsam.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Der Name des Servers ist unbekannt.");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Der Name des Proxys ist unbekannt.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Keine Verbindung zum Server%1.").arg(system);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("Die Adresse beginnt nicht mit http:// oder https://.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Die Adresse ist ungültig.");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Der Server hat nichts geantwortet.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("Die Verbindung wurde unterbrochen%1.").arg(system);
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Die Übertragung endete vor dem angekündigten Ende.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Das Zertifikat des Servers ist nicht gültig.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Die verschlüsselte Verbindung konnte nicht aufgebaut werden.");
    case CURLE_PROXY:
        return QStringLiteral("Der Proxy hat die Verbindung abgelehnt.");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("Zu wenig Arbeitsspeicher.");
    // Unlisted codes show curl's number together with any system text.
    default:
        return QStringLiteral("Netzwerkfehler Nr. %1%2.").arg(static_cast<int>(code)).arg(system);
    }
}

QString transportError(const QString& url, CURL* curl, CURLcode code) {
    return QStringLiteral("Die Adresse %1 ist nicht erreichbar: %2").arg(url, networkReason(curl, code));
}

// Always returns false, so callers can fail with one `return setError(...)`; `error` may be null.
bool setError(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

/// The address as curl wants it: non-ASCII characters and spaces percent-encoded, the rest untouched.
QByteArray encodedUrl(const QString& url) {
    return QUrl(url, QUrl::TolerantMode).toEncoded();
}

} // namespace

// Every client makes sure the global initialisation has happened before its first handle.
THttpClient::THttpClient() {
    initialiseCurlOnce();
}

THttpClient::~THttpClient() = default;

// The response is reset first, so a failed request never leaves values from an earlier one behind.
bool THttpClient::Head(const QString& url, THttpResponse* response, QString* error) {
    *response = THttpResponse{};
    TCurl curl(curl_easy_init());
    if (!curl) {
        return setError(error, QStringLiteral("Die Verbindung konnte nicht vorbereitet werden."));
    }
    TTransfer transfer;
    transfer.curl = curl.get();
    transfer.response = response;
    QByteArray host, user, password;
    const QByteArray address = encodedUrl(url);
    applyCommonOptions(curl.get(), address, mProxy, mLimits, &transfer, &host, &user, &password);
    // Turns the request into HEAD; no write callback is set because no body is expected.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);

    const CURLcode code = curl_easy_perform(curl.get());
    // Read even on failure; it stays 0 when no response arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response->StatusCode);
    if (code != CURLE_OK) {
        return setError(error, transportError(url, curl.get(), code));
    }
    curl_off_t length = -1;
    // curl reports -1 when no length was announced, which is kept as -1.
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        response->ContentLength = length >= 0 ? static_cast<qint64>(length) : -1;
    }
    return true;
}

// The response is reset first for the same reason as in Head.
bool THttpClient::Get(const QString& url, const TSink& sink, const TProgress& progress,
                      const std::atomic<bool>* cancel, THttpResponse* response, QString* error) {
    *response = THttpResponse{};
    TCurl curl(curl_easy_init());
    if (!curl) {
        return setError(error, QStringLiteral("Die Verbindung konnte nicht vorbereitet werden."));
    }
    TTransfer transfer;
    transfer.curl = curl.get();
    transfer.response = response;
    // Stored by address: both references stay valid for the whole curl_easy_perform call.
    transfer.sink = &sink;
    transfer.progress = &progress;
    transfer.cancel = cancel;
    QByteArray host, user, password;
    const QByteArray address = encodedUrl(url);
    applyCommonOptions(curl.get(), address, mProxy, mLimits, &transfer, &host, &user, &password);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response->StatusCode);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        response->ContentLength = length >= 0 ? static_cast<qint64>(length) : -1;
    }
    // Order matters: cancel, sink error and wrong status all surface from curl as an aborted or
    // failed write, so they are checked before the transport code. Example: a 404 with an error
    // page sets wrongStatus and the user reads "Der Server meldet für … HTTP/1.1 404 Not Found".
    if (cancelled(transfer)) {
        return setError(error, QStringLiteral("Der Download von %1 wurde abgebrochen.").arg(url));
    }
    if (!transfer.sinkError.isEmpty()) {
        return setError(error, transfer.sinkError);
    }
    // The second half catches a non-200 answer with an empty body, where onBody never ran.
    if (transfer.wrongStatus || (code == CURLE_OK && response->StatusCode != 200)) {
        return setError(error, QStringLiteral("Der Server meldet für %1: %2").arg(url, response->StatusLine));
    }
    if (code != CURLE_OK) {
        return setError(error, transportError(url, curl.get(), code));
    }
    return true;
}
