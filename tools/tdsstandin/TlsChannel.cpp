// SPDX-License-Identifier: Apache-2.0
#include "TlsChannel.h"

#include <gnutls/x509.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString tlsError(const char *what, int code)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(gnutls_strerror(code)));
}

struct Key
{
    gnutls_x509_privkey_t key = nullptr;
    ~Key()
    {
        if (key)
            gnutls_x509_privkey_deinit(key);
    }
};

struct Certificate
{
    gnutls_x509_crt_t crt = nullptr;
    ~Certificate()
    {
        if (crt)
            gnutls_x509_crt_deinit(crt);
    }
};

} // namespace

TlsCredentials::~TlsCredentials()
{
    if (m_credentials)
        gnutls_certificate_free_credentials(m_credentials);
}

bool TlsCredentials::create(bool weak, QString *error)
{
    Key key;
    Certificate cert;
    int rc = gnutls_x509_privkey_init(&key.key);
    if (rc == 0)
        rc = gnutls_x509_privkey_generate(key.key, GNUTLS_PK_RSA, weak ? 1024 : 2048, 0);
    if (rc != 0) {
        return fail(error, tlsError("key", rc));
    }
    rc = gnutls_x509_crt_init(&cert.crt);
    const unsigned char serial[] = {0x01, 0x5e, 0x7a, 0xd1};
    const time_t now = std::time(nullptr);
    static const char name[] = "tds_standin";
    if (rc == 0)
        rc = gnutls_x509_crt_set_version(cert.crt, 3);
    if (rc == 0)
        rc = gnutls_x509_crt_set_serial(cert.crt, serial, sizeof serial);
    if (rc == 0)
        rc = gnutls_x509_crt_set_activation_time(cert.crt, now - 3600);
    if (rc == 0)
        rc = gnutls_x509_crt_set_expiration_time(cert.crt, now + 24 * 3600);
    if (rc == 0)
        rc = gnutls_x509_crt_set_dn_by_oid(cert.crt, GNUTLS_OID_X520_COMMON_NAME, 0, name,
                                           sizeof name - 1);
    if (rc == 0)
        rc = gnutls_x509_crt_set_key(cert.crt, key.key);
    if (rc == 0)
        rc = gnutls_x509_crt_sign2(cert.crt, cert.crt, key.key,
                                   weak ? GNUTLS_DIG_SHA1 : GNUTLS_DIG_SHA256, 0);
    if (rc == 0)
        rc = gnutls_certificate_allocate_credentials(&m_credentials);
    if (rc == 0)
        rc = gnutls_certificate_set_x509_key(m_credentials, &cert.crt, 1, key.key);
    if (rc < 0) {
        return fail(error, tlsError("certificate", rc));
    }
    return true;
}

TlsChannel::TlsChannel(const TlsCredentials &credentials, const QString &maxVersion)
{
    // No session tickets: after the handshake a ticket would arrive outside the PRELOGIN
    // packets that clients still read it from.
    gnutls_init(&m_session, GNUTLS_SERVER | GNUTLS_NO_TICKETS);
    QByteArray priority = "NORMAL:-VERS-TLS1.3:+VERS-TLS1.2:+VERS-TLS1.1:+VERS-TLS1.0:+SHA1:+RSA";
    if (maxVersion == QLatin1String("1.0"))
        priority += ":-VERS-TLS1.2:-VERS-TLS1.1";
    else if (maxVersion == QLatin1String("1.1"))
        priority += ":-VERS-TLS1.2";
    gnutls_priority_set_direct(m_session, priority.constData(), nullptr);
    gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, credentials.get());
    gnutls_certificate_server_set_request(m_session, GNUTLS_CERT_IGNORE);
    gnutls_transport_set_ptr(m_session, this);
    gnutls_transport_set_pull_function(m_session, &TlsChannel::pull);
    gnutls_transport_set_push_function(m_session, &TlsChannel::push);
}

TlsChannel::~TlsChannel()
{
    gnutls_deinit(m_session);
}

ssize_t TlsChannel::pull(gnutls_transport_ptr_t self, void *data, size_t size)
{
    auto *channel = static_cast<TlsChannel *>(self);
    if (channel->m_in.isEmpty()) {
        gnutls_transport_set_errno(channel->m_session, EAGAIN);
        return -1;
    }
    const size_t n = qMin(size, size_t(channel->m_in.size()));
    std::memcpy(data, channel->m_in.constData(), n);
    channel->m_in.remove(0, qsizetype(n));
    return ssize_t(n);
}

ssize_t TlsChannel::push(gnutls_transport_ptr_t self, const void *data, size_t size)
{
    auto *channel = static_cast<TlsChannel *>(self);
    channel->m_out.append(static_cast<const char *>(data), qsizetype(size));
    return ssize_t(size);
}

bool TlsChannel::handshake(bool *done, QString *error)
{
    const int rc = gnutls_handshake(m_session);
    *done = rc == 0;
    if (rc == 0) {
        m_ready = true;
        return true;
    }
    if (rc == GNUTLS_E_AGAIN || rc == GNUTLS_E_INTERRUPTED || !gnutls_error_is_fatal(rc))
        return true;
    return fail(error, tlsError("handshake", rc));
}

QByteArray TlsChannel::takeOutput()
{
    QByteArray out;
    out.swap(m_out);
    return out;
}

bool TlsChannel::decrypt(QByteArray *plaintext, QString *error)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = gnutls_record_recv(m_session, buffer, sizeof buffer);
        if (n > 0) {
            plaintext->append(buffer, qsizetype(n));
            continue;
        }
        if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED)
            return true;
        if (n == 0) {
            return fail(error, QStringLiteral("closed by the client"));
        }
        return fail(error, tlsError("record", int(n)));
    }
}

bool TlsChannel::encrypt(const QByteArray &plaintext, QString *error)
{
    qsizetype done = 0;
    while (done < plaintext.size()) {
        const ssize_t n = gnutls_record_send(m_session, plaintext.constData() + done,
                                             size_t(plaintext.size() - done));
        if (n < 0) {
            return fail(error, tlsError("record", int(n)));
        }
        done += n;
    }
    return true;
}

QString TlsChannel::version() const
{
    if (!m_ready)
        return QString();
    const char *name = gnutls_protocol_get_name(gnutls_protocol_get_version(m_session));
    return name ? QString::fromLatin1(name) : QStringLiteral("TLS");
}
