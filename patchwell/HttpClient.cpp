// SPDX-License-Identifier: MIT
#include "patchwell/HttpClient.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A server that sends nothing for this long is given up, so no transfer can hang the updater for good.
constexpr long kStallSeconds = 60;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using TCurl = std::unique_ptr<CURL, TCurlDeleter>;

/// State shared with the curl callbacks of one request.
struct TTransfer {
    CURL* curl = nullptr;
    THttpResponse* response = nullptr;
    const THttpClient::TSink* sink = nullptr;
    const THttpClient::TProgress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    qint64 received = 0;
    QString sinkError;
    bool wrongStatus = false;
};

bool cancelled(const TTransfer& transfer) {
    return transfer.cancel != nullptr && transfer.cancel->load();
}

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

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    const size_t length = size * count;
    if (cancelled(*transfer)) {
        return 0;
    }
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
    transfer->received += static_cast<qint64>(length);
    if (transfer->progress != nullptr && *transfer->progress) {
        (*transfer->progress)(transfer->received);
    }
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return cancelled(*static_cast<TTransfer*>(user)) ? 1 : 0;
}

void applyCommonOptions(CURL* curl, const QByteArray& url, const THttpProxy& proxy, TTransfer* transfer,
                        QByteArray* proxyHost, QByteArray* proxyUser, QByteArray* proxyPassword) {
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
    if (proxy.UseProxy && !proxy.Host.isEmpty()) {
        *proxyHost = proxy.Host.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost->constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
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

QString transportError(const QString& url, CURLcode code, const char* detail) {
    const QString reason = detail != nullptr && *detail != '\0' ? QString::fromUtf8(detail)
                                                                : QString::fromUtf8(curl_easy_strerror(code));
    return QStringLiteral("Die Adresse %1 ist nicht erreichbar: %2").arg(url, reason);
}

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

THttpClient::THttpClient() {
    initialiseCurlOnce();
}

THttpClient::~THttpClient() = default;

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
    applyCommonOptions(curl.get(), address, mProxy, &transfer, &host, &user, &password);
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response->StatusCode);
    if (code != CURLE_OK) {
        return setError(error, transportError(url, code, detail));
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        response->ContentLength = length >= 0 ? static_cast<qint64>(length) : -1;
    }
    return true;
}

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
    transfer.sink = &sink;
    transfer.progress = &progress;
    transfer.cancel = cancel;
    QByteArray host, user, password;
    const QByteArray address = encodedUrl(url);
    applyCommonOptions(curl.get(), address, mProxy, &transfer, &host, &user, &password);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response->StatusCode);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        response->ContentLength = length >= 0 ? static_cast<qint64>(length) : -1;
    }
    if (cancelled(transfer)) {
        return setError(error, QStringLiteral("Der Download von %1 wurde abgebrochen.").arg(url));
    }
    if (!transfer.sinkError.isEmpty()) {
        return setError(error, transfer.sinkError);
    }
    if (transfer.wrongStatus || (code == CURLE_OK && response->StatusCode != 200)) {
        return setError(error, QStringLiteral("Der Server meldet für %1: %2").arg(url, response->StatusLine));
    }
    if (code != CURLE_OK) {
        return setError(error, transportError(url, code, detail));
    }
    return true;
}
